#include "XlsxPackageCheck.h"

#include <memory>

#include <QByteArray>
#include <QRegularExpression>

#include <zip.h>

#include "XlsxWriteFailure.h"
#include "base/Error.h"
#include "base/FailureTexts.h"
#include "base/LocalPath.h"

using namespace Qt::StringLiterals;

namespace platform::excel {

namespace {

constexpr qint64 kChunk = 256 * 1024;
// The beginning of a part kept for its root element, and its end for the root's end.
constexpr qsizetype kHeadLength = 64 * 1024;
constexpr qsizetype kTailLength = 256;
constexpr char kSheetDataStart[] = "<sheetData>";
constexpr char kSheetDataEnd[] = "</sheetData>";
constexpr qsizetype kSheetDataStartLength = sizeof kSheetDataStart - 1;
constexpr qsizetype kSheetDataEndLength = sizeof kSheetDataEnd - 1;

struct ArchiveCloser
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

struct EntryCloser
{
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// What a part holds where the check looks: its beginning, its end and, for a sheet whose rows are
// known, the bytes where </sheetData> stands when the sheet holds all its rows.
class PartView final
{
public:
    // `rows`: the bytes of the sheet's rows, 0 or less where none are looked for.
    explicit PartView(qint64 rows)
        : m_rows(rows)
    {
    }

    void add(const char* data, qint64 size)
    {
        if (m_rows > 0 && m_probeAt < 0)
            findSheetData(data, size);
        if (m_head.size() < kHeadLength)
            m_head.append(data, std::min<qint64>(size, kHeadLength - m_head.size()));
        if (m_probeAt >= 0 && m_probe.size() < kSheetDataEndLength) {
            const qint64 from = m_probeAt + m_probe.size() - m_size;
            if (from >= 0 && from < size)
                m_probe.append(data + from, std::min<qint64>(size - from, kSheetDataEndLength - m_probe.size()));
        }
        m_tail.append(data + std::max<qint64>(size - kTailLength, 0), std::min<qint64>(size, kTailLength));
        if (m_tail.size() > kTailLength)
            m_tail.remove(0, m_tail.size() - kTailLength);
        m_size += size;
    }

    const QByteArray& head() const { return m_head; }
    const QByteArray& tail() const { return m_tail; }
    // Whether the rows, when looked for, stand whole between <sheetData> and </sheetData>.
    bool rowsWhole() const { return m_rows <= 0 || m_probe == kSheetDataEnd; }

private:
    // libxlsxwriter writes the columns and the views before <sheetData>, never rows.
    void findSheetData(const char* data, qint64 size)
    {
        const QByteArray window = m_carry + QByteArray::fromRawData(data, size);
        const qsizetype at = window.indexOf(kSheetDataStart);
        if (at < 0) {
            m_carry = window.right(kSheetDataStartLength - 1);
            return;
        }
        m_probeAt = m_size - m_carry.size() + at + kSheetDataStartLength + m_rows;
        m_carry.clear();
    }

    qint64 m_rows;
    qint64 m_probeAt = -1;
    qint64 m_size = 0;
    QByteArray m_carry;
    QByteArray m_head;
    QByteArray m_tail;
    QByteArray m_probe;
};

// The name of the root element: the first element after the declaration.
QByteArray rootName(const QByteArray& head)
{
    qsizetype at = 0;
    while ((at = head.indexOf('<', at)) >= 0) {
        if (at + 1 < head.size() && head[at + 1] != '?' && head[at + 1] != '!')
            break;
        ++at;
    }
    if (at < 0)
        return {};
    qsizetype end = at + 1;
    while (end < head.size() && head[end] != ' ' && head[end] != '>' && head[end] != '/' && head[end] != '\n'
           && head[end] != '\r' && head[end] != '\t')
        ++end;
    return head.mid(at + 1, end - at - 1);
}

bool endsWhole(const QByteArray& head, const QByteArray& tail)
{
    const QByteArray root = rootName(head);
    if (root.isEmpty())
        return false;
    const QByteArray end = tail.trimmed();
    if (end.endsWith(QByteArray("</" + root + '>')))
        return true;
    // A root element without content: the part is its one tag.
    const qsizetype opened = head.indexOf(QByteArray('<' + root));
    return end.endsWith("/>") && head.size() < kHeadLength && head.indexOf('<', opened + 1) < 0;
}

// The position of a sheet's part ("xl/worksheets/sheet3.xml" is 3), or 0 for another part.
int sheetNumber(const QString& name)
{
    static const QRegularExpression pattern(u"^xl/worksheets/sheet([0-9]+)\\.xml$"_s);
    const QRegularExpressionMatch match = pattern.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// libxlsxwriter's writes into a file of its own, in a folder of this render's own, that took the
// bytes before: what refuses the rest is the disk running out of room.
[[noreturn]] void raiseNotWhole(const QString& path, const QString& part)
{
    throw core::Error(core::failure::kDiskFullNumber, QString::fromUtf16(core::failure::kDiskFull),
                      path + u": the part "_s + part + u" was not written whole"_s);
}

[[noreturn]] void raiseZip(const QString& path, zip_error_t* error)
{
    XlsxWriteFailure::raise(path, error ? zip_error_code_system(error) : 0,
                            QString::fromLocal8Bit(error ? zip_error_strerror(error) : ""));
}

} // namespace

void XlsxPackageCheck::check(const QString& path, const std::vector<qint64>& sheetDataBytes)
{
    int openError = 0;
    const std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open(core::LocalPath::encoded(path).constData(), ZIP_RDONLY, &openError));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, openError);
        const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
        const int system = zip_error_code_system(&error);
        zip_error_fini(&error);
        XlsxWriteFailure::raise(path, system, text);
    }
    QByteArray chunk(kChunk, Qt::Uninitialized);
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t index = 0; index < entries; ++index) {
        const char* rawName = zip_get_name(archive.get(), zip_uint64_t(index), ZIP_FL_ENC_RAW);
        if (!rawName)
            raiseZip(path, zip_get_error(archive.get()));
        const QString name = QString::fromUtf8(rawName);
        if (!name.endsWith(u".xml"_s) && !name.endsWith(u".rels"_s))
            continue;

        const int sheet = sheetNumber(name);
        const qint64 rows =
            sheet > 0 && std::size_t(sheet) <= sheetDataBytes.size() ? sheetDataBytes[std::size_t(sheet - 1)] : -1;
        const std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive.get(), zip_uint64_t(index), 0));
        if (!entry)
            raiseZip(path, zip_get_error(archive.get()));
        PartView view(rows);
        zip_int64_t read = 0;
        while ((read = zip_fread(entry.get(), chunk.data(), zip_uint64_t(chunk.size()))) > 0)
            view.add(chunk.constData(), read);
        if (read < 0)
            raiseZip(path, zip_file_get_error(entry.get()));
        if (!endsWhole(view.head(), view.tail()) || !view.rowsWhole())
            raiseNotWhole(path, name);
    }
}

} // namespace platform::excel
