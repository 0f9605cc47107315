/*
 * Keeps a sheet's rows out of memory in a scratch file: each SheetRow is turned into plain bytes,
 * appended to a pending buffer and written with pwrite when the buffer would overflow. Entries,
 * kept sorted by row, record each row's size and offset in the stream of all bytes ever appended,
 * so a row is read from the buffer while it is still there and from the file after. File reads
 * fill a read-ahead block with pread, and a short read or a row that does not decode raises the
 * path and file access error. The file is created lazily by the first put, and clear drops it
 * along with every entry.
 */
#include "RowSpill.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <type_traits>

#include <unistd.h>

#include <QDataStream>
#include <QTemporaryFile>

#include "ScratchSpace.h"
#include "base/Error.h"
#include "base/FailureTexts.h"

using namespace Qt::StringLiterals;

namespace platform::excel {

namespace {

// The rows are written as plain bytes in the machine's order: the file lives only as long as the
// sheet, on this machine. A stream of Qt's own took most of the time of spilling and reading rows.
class RowWriter final
{
public:
    // Appends to the caller's array through a reference, so that array must outlive the writer.
    explicit RowWriter(QByteArray& bytes)
        : m_bytes(bytes)
    {
    }

    // Copies the value's raw bytes in the machine's order, with no length or tag.
    template <typename T> void put(T value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        m_bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void put(const QString& text)
    {
        // -1 keeps a null text apart from an empty one.
        put(qint32(text.isNull() ? -1 : text.size()));
        // The length as qint32 and then the UTF-16 units; a null text adds no units after its -1.
        m_bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
    }
    void put(const QDateTime& dateTime)
    {
        // Rare in a sheet, and with a time zone to keep: Qt's own form.
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The version is fixed so that the reader, which sets the same one, decodes exactly what
        // was written.
        out.setVersion(QDataStream::Qt_6_4);
        out << dateTime;
        // The length goes first so the reader can slice out exactly these bytes.
        put(qint32(bytes.size()));
        m_bytes.append(bytes);
    }

private:
    QByteArray& m_bytes;
};

class RowReader final
{
public:
    // Only points into the given bytes, which must stay alive and unchanged while reading.
    explicit RowReader(const QByteArray& bytes)
        : m_next(bytes.constData())
        , m_end(bytes.constData() + bytes.size())
    {
    }

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_next == m_end; }
    std::size_t remaining() const { return std::size_t(m_end - m_next); }

    // After a failed read the result is a value-initialized T, and every later read fails too.
    template <typename T> T get()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T value{};
        if (const char* data = take(sizeof value))
            std::memcpy(&value, data, sizeof value);
        return value;
    }
    QString getText()
    {
        // A length of -1 gives a null text; a length beyond the remaining bytes gives an empty
        // text and marks the reader failed.
        const qint32 size = get<qint32>();
        if (size < 0)
            return {};
        const char* data = take(qsizetype(size) * qsizetype(sizeof(char16_t)));
        if (!data)
            return {};
        QString text(size, Qt::Uninitialized);
        std::memcpy(text.data(), data, std::size_t(size) * sizeof(char16_t));
        return text;
    }
    QDateTime getDateTime()
    {
        const qint32 size = get<qint32>();
        // A negative or oversized length fails in take, and the date-time then stays invalid.
        const char* data = take(size);
        QDateTime dateTime;
        if (!data)
            return dateTime;
        QDataStream in(QByteArray::fromRawData(data, size));
        in.setVersion(QDataStream::Qt_6_4);
        in >> dateTime;
        // A stream that could not decode the bytes also marks the whole row as broken.
        m_ok = m_ok && in.status() == QDataStream::Ok;
        return dateTime;
    }

private:
    const char* take(qsizetype size)
    {
        // Once failed, stays failed; the size is checked against the bytes left, so no read goes
        // past the end.
        if (!m_ok || size < 0 || size > m_end - m_next) {
            m_ok = false;
            return nullptr;
        }
        const char* data = m_next;
        m_next += size;
        return data;
    }

    const char* m_next;
    const char* m_end;
    bool m_ok = true;
};

template <typename T> void writeStamped(RowWriter& out, const Stamped<T>& stamped)
{
    // A presence byte and the stamp always; the value follows only when present, an enum as
    // qint32, a bool as one byte, anything else through put.
    out.put(quint8(stamped.value ? 1 : 0));
    out.put(quint32(stamped.stamp));
    if (!stamped.value)
        return;
    if constexpr (std::is_enum_v<T>)
        out.put(qint32(*stamped.value));
    else if constexpr (std::is_same_v<T, bool>)
        out.put(quint8(*stamped.value ? 1 : 0));
    else
        out.put(*stamped.value);
}

// Mirrors writeStamped field by field; the last branch reads a text, so a stamped type that is
// neither enum nor bool is read as QString.
template <typename T> void readStamped(RowReader& in, Stamped<T>& stamped)
{
    const bool present = in.get<quint8>() != 0;
    stamped.stamp = in.get<quint32>();
    if (!present) {
        stamped.value.reset();
        return;
    }
    if constexpr (std::is_enum_v<T>)
        stamped.value = static_cast<T>(in.get<qint32>());
    else if constexpr (std::is_same_v<T, bool>)
        stamped.value = in.get<quint8>() != 0;
    else
        stamped.value = in.getText();
}

// The fields of a layer in their order in the file, one list for the writer and the reader alike.
template <typename Layer, typename Visit> void forEachField(Layer& layer, const Visit& visit)
{
    // Both writeLayer and readLayer walk this one list, so adding or moving a field changes the
    // file layout for both sides at once.
    visit(layer.horizontal);
    visit(layer.vertical);
    visit(layer.wrapText);
    visit(layer.bold);
    visit(layer.numberFormat);
    visit(layer.hyperlink);
}

void writeLayer(RowWriter& out, const FormatLayer& layer)
{
    forEachField(layer, [&out](const auto& field) { writeStamped(out, field); });
}

void readLayer(RowReader& in, FormatLayer& layer)
{
    forEachField(layer, [&in](auto& field) { readStamped(in, field); });
}

void writeValue(RowWriter& out, const CellValue& value)
{
    // The variant's index is the tag: readValue maps 1 to 5 back to text, number, truth value,
    // date-time and formula, so the alternatives must keep that order. An empty cell writes only
    // its tag.
    out.put(quint8(value.index()));
    if (const auto* text = std::get_if<QString>(&value))
        out.put(*text);
    else if (const auto* number = std::get_if<double>(&value))
        out.put(*number);
    else if (const auto* flag = std::get_if<bool>(&value))
        out.put(quint8(*flag ? 1 : 0));
    else if (const auto* dateTime = std::get_if<QDateTime>(&value))
        out.put(*dateTime);
    else if (const auto* formula = std::get_if<Formula>(&value))
        out.put(formula->r1c1);
}

CellValue readValue(RowReader& in)
{
    switch (in.get<quint8>()) {
    case 1:
        return in.getText();
    case 2:
        return in.get<double>();
    case 3:
        return in.get<quint8>() != 0;
    case 4:
        return in.getDateTime();
    case 5:
        return Formula{in.getText()};
    default:
        // Tag 0, an empty cell, lands here with nothing more to read.
        return Empty{};
    }
}

template <typename T, typename Write>
void writeList(RowWriter& out, const std::vector<std::pair<int, T>>& list, Write write)
{
    // A count, then for each entry its column as qint32 followed by the item.
    out.put(quint32(list.size()));
    for (const auto& [column, item] : list) {
        out.put(qint32(column));
        write(out, item);
    }
}

template <typename T, typename Read> void readList(RowReader& in, std::vector<std::pair<int, T>>& list, Read read)
{
    const quint32 count = in.get<quint32>();
    list.clear();
    // The reservation is capped by the bytes left divided by four, so a broken count cannot ask
    // for a huge allocation.
    list.reserve(std::min<std::size_t>(count, in.remaining() / sizeof(qint32)));
    // Each entry takes at least its column: a count beyond the bytes is a broken row.
    for (quint32 i = 0; i < count && in.ok(); ++i) {
        const int column = in.get<qint32>();
        list.emplace_back(column, read(in));
    }
}

// Room for the whole row at once: growing a row's bytes append by append cost more than writing them.
qsizetype serializedSize(const SheetRow& row)
{
    // Only an estimate for reserve: six stamped fields of up to nine bytes each (presence, stamp,
    // value); a cell takes its tag, column and length plus two bytes per UTF-16 unit, with
    // non-text values counted as four units.
    constexpr qsizetype kLayer = 6 * 9;
    qsizetype size = 16 + kLayer + 12 + qsizetype(row.cellFormats.size()) * (4 + kLayer);
    for (const auto& [column, value] : row.cells) {
        const auto* text = std::get_if<QString>(&value);
        const auto* formula = std::get_if<Formula>(&value);
        size += 9 + 2 * (text ? text->size() : formula ? formula->r1c1.size() : 4);
    }
    for (const auto& [column, link] : row.links)
        size += 8 + 2 * link.size();
    return size;
}

QByteArray serialize(const SheetRow& row)
{
    QByteArray bytes;
    bytes.reserve(serializedSize(row));
    RowWriter out(bytes);
    // Order: formatted flag, height flag, height (0 when none), the row's layer, cells, cell
    // formats, links; deserialize reads exactly this order.
    out.put(quint8(row.formatted ? 1 : 0));
    out.put(quint8(row.height ? 1 : 0));
    out.put(row.height.value_or(0));
    writeLayer(out, row.layer);
    writeList(out, row.cells, writeValue);
    writeList(out, row.cellFormats, writeLayer);
    writeList(out, row.links, [](RowWriter& stream, const QString& link) { stream.put(link); });
    return bytes;
}

SheetRow deserialize(const QByteArray& bytes, bool& ok)
{
    SheetRow row;
    RowReader in(bytes);
    row.formatted = in.get<quint8>() != 0;
    const bool hasHeight = in.get<quint8>() != 0;
    const double height = in.get<double>();
    if (hasHeight)
        row.height = height;
    readLayer(in, row.layer);
    readList(in, row.cells, readValue);
    readList(in, row.cellFormats, [](RowReader& stream) {
        FormatLayer layer;
        readLayer(stream, layer);
        return layer;
    });
    readList(in, row.links, [](RowReader& stream) { return stream.getText(); });
    // Good only when no read failed and every byte was used: leftover bytes mean the entry did not
    // hold one whole row.
    ok = in.ok() && in.atEnd();
    return row;
}

[[noreturn]] void raiseReadFailure(const QString& fileName)
{
    throw core::Error(core::failure::kPathFileAccessNumber, u"Path/File access error"_s, fileName);
}

} // namespace

RowSpill::RowSpill(QString folder)
    : m_folder(std::move(folder))
{
}

RowSpill::~RowSpill() = default;

std::vector<RowSpill::Entry>::const_iterator RowSpill::find(int row) const
{
    // Binary search, so m_entries must stay sorted by row, which put keeps.
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), row,
                                     [](const Entry& entry, int r) { return entry.row < r; });
    return it != m_entries.end() && it->row == row ? it : m_entries.end();
}

bool RowSpill::open()
{
    const ScratchSpace scratch(m_folder);
    if (scratch.folder().isEmpty())
        return false;
    // Clears files a former run left in the scratch folder before the new file is made.
    scratch.removeLeftovers();
    m_file = std::make_unique<QTemporaryFile>(scratch.nameTemplate(u"rows"));
    if (!m_file->open())
        return false;
    // The descriptor is used directly with pwrite and pread at explicit offsets, so QFile's own
    // position and buffering are never involved.
    m_descriptor = m_file->handle();
    return m_descriptor >= 0;
}

bool RowSpill::flush()
{
    qint64 done = 0;
    // Writes at m_written + done, retrying a call interrupted by a signal, until the whole buffer
    // is in the file.
    while (done < m_pending.size()) {
        const ssize_t written = ::pwrite(m_descriptor, m_pending.constData() + done,
                                         std::size_t(m_pending.size() - done), off_t(m_written + done));
        if (written < 0 && errno == EINTR)
            continue;
        // The file took part of the buffer at most: every row of it stays in the buffer, and is
        // read from there.
        if (written <= 0)
            return false;
        done += written;
    }
    // Only after a complete write does the buffer's start move: entries below the new m_written
    // are now read from the file.
    m_written += m_pending.size();
    m_pending.resize(0); // keeps its room for the next rows
    return true;
}

bool RowSpill::put(int row, const SheetRow& data)
{
    // Once a put has failed, every later one fails too until clear.
    if (m_failed)
        return false;
    if (!m_file && !open()) {
        m_failed = true;
        return false;
    }
    const QByteArray bytes = serialize(data);
    // A row counts as spilled once the buffer holds it: the buffer goes to the file before a row
    // would make it overflow, and a buffer the file refuses keeps its rows in memory.
    if (bytes.size() > std::numeric_limits<int>::max()
        || (!m_pending.isEmpty() && m_pending.size() + bytes.size() > kBufferSize && !flush())) {
        m_failed = true;
        return false;
    }
    if (m_pending.capacity() < kBufferSize)
        m_pending.reserve(kBufferSize);
    m_pending.append(bytes);
    // The offset is the row's place in the stream of all bytes appended, which equals m_written
    // plus the pending size.
    const Entry entry{row, int(bytes.size()), m_end};
    m_end += bytes.size();
    auto it =
        std::lower_bound(m_entries.begin(), m_entries.end(), row, [](const Entry& e, int r) { return e.row < r; });
    // A row put again points at its new bytes; the old ones stay in the file with nothing pointing
    // at them.
    if (it != m_entries.end() && it->row == row)
        *it = entry;
    else
        m_entries.insert(it, entry);
    return true;
}

bool RowSpill::contains(int row) const
{
    return find(row) != m_entries.end();
}

// Returns a view, not a copy: it is valid only until the next call that changes m_pending or
// m_read, which get respects by decoding at once.
QByteArray RowSpill::bytesOf(const Entry& entry) const
{
    if (entry.offset >= m_written)
        return QByteArray::fromRawData(m_pending.constData() + (entry.offset - m_written), entry.size);
    // The entry is not wholly inside the block read last, so a new block is read starting at the
    // entry.
    if (entry.offset < m_readAt || entry.offset + entry.size > m_readAt + m_read.size()) {
        // The block from the entry on: the rows spilled after it are mostly the rows read after it.
        const qint64 length = std::min<qint64>(std::max<qint64>(kBufferSize, entry.size), m_written - entry.offset);
        m_read.resize(length);
        m_readAt = entry.offset;
        qint64 done = 0;
        while (done < length) {
            const ssize_t read =
                ::pread(m_descriptor, m_read.data() + done, std::size_t(length - done), off_t(entry.offset + done));
            if (read < 0 && errno == EINTR)
                continue;
            // A read of zero bytes is the end of the file; the length check below decides whether
            // that is enough.
            if (read <= 0)
                break;
            done += read;
        }
        m_read.resize(done);
        // The cache is dropped so no partial block is reused later, then the read failure is
        // raised.
        if (done < entry.size) {
            m_read.clear();
            raiseReadFailure(m_file->fileName());
        }
    }
    return QByteArray::fromRawData(m_read.constData() + (entry.offset - m_readAt), entry.size);
}

SheetRow RowSpill::get(int row) const
{
    const auto it = find(row);
    // A row never spilled, or removed, reads as a default SheetRow.
    if (it == m_entries.end())
        return {};
    bool ok = false;
    SheetRow data = deserialize(bytesOf(*it), ok);
    if (!ok)
        raiseReadFailure(m_file->fileName());
    return data;
}

// Only the entry goes; its bytes stay in the file and in the size counters.
void RowSpill::remove(int row)
{
    const auto it = find(row);
    if (it != m_entries.end())
        m_entries.erase(it);
}

void RowSpill::clear()
{
    m_entries.clear();
    // Destroying the temporary file removes it from the disk; m_failed is reset too, so the next
    // put tries to open a new file.
    m_file.reset();
    m_descriptor = -1;
    m_written = 0;
    m_end = 0;
    m_pending = QByteArray();
    m_read = QByteArray();
    m_readAt = 0;
    m_failed = false;
}

} // namespace platform::excel
