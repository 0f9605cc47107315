#include "mLogFile.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "BeneathFolder.h"
#include "MsgBox.h"
#include "base/LocalPath.h"
#include "base/SystemErrorText.h"
#include "base/WholeWrite.h"
#include "mOther.h"
#include "platform/zip/EntryName.h"

using namespace Qt::StringLiterals;

namespace core {

namespace {

QString padded(int value, int width)
{
    return u"%1"_s.arg(value, width, 10, QChar(u'0'));
}

// The text's UTF-16 code units as they are, low byte first, without a byte-order mark.
QByteArray utf16le(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar unit : text) {
        bytes.append(static_cast<char>(unit.unicode() & 0xFF));
        bytes.append(static_cast<char>(unit.unicode() >> 8));
    }
    return bytes;
}

// Closes the descriptor however the write ends.
class Descriptor final
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

mLogFile::mLogFile(UiServices& ui, Clock localNow)
    : m_ui(ui)
    , m_localNow(std::move(localNow))
{
}

QString mLogFile::StartLogFile(const QString& folder, const QString& fileName,
                               const std::shared_ptr<const BeneathFolder>& held)
{
    m_folder.reset();
    if (held && !folder.isEmpty())
        m_folder = held->enter(folder).handle;
    const bool open = m_folder && m_folder->isOpen();
    // A held folder that cannot be entered takes no log: nothing is written by the name instead.
    const bool entered = !held || folder.isEmpty() || open;
    const QString written = held && open ? QString(m_folder->path() + u'/') : folder;
    QString name = fileName;
    if (name.isEmpty()) {
        const QString stamped = u"Log_"_s + TimeStampText(false, u"-"_s, u"_"_s, u"-"_s) + u".txt"_s;
        // The log of an earlier run of the same second stands under the name: this run's lines go
        // to the first free numbered name, as a second content file of one name does, never
        // among the other run's.
        // A link stands there too, even one that leads nowhere: the log is never written through it.
        const auto taken = [&written](const QString& candidate) {
            const QFileInfo standing(written + candidate);
            return standing.exists() || standing.isSymLink();
        };
        name = stamped;
        for (int copy = 2; !folder.isEmpty() && taken(name); ++copy)
            name = platform::zip::EntryName::numbered(stamped, copy);
    }
    m_fileName = folder + name;
    m_writtenName = entered ? QString(written + name) : QString();
    m_logging = !folder.isEmpty();
    WriteLogFile(u"Начало процесса"_s, true, true);
    return m_fileName;
}

void mLogFile::WriteLogFile(const QString& text, bool withTime, bool withLineEnd)
{
    if (!m_logging || m_writtenName.isEmpty())
        return;
    QString line = text;
    if (withTime)
        line.prepend(TimeStampText(true, u"-"_s, u" "_s, u":"_s) + u": "_s);
    if (withLineEnd)
        line += u"\r\n"_s;
    AppendToFile(line);
}

QString mLogFile::TimeStampText(bool withMilliseconds, const QString& dateSeparator, const QString& dateTimeSeparator,
                                const QString& timeSeparator) const
{
    const QDateTime now = m_localNow();
    const QDate date = now.date();
    const QTime time = now.time();
    QString text = padded(date.year(), 4) + dateSeparator + padded(date.month(), 2) + dateSeparator
                   + padded(date.day(), 2) + dateTimeSeparator + padded(time.hour(), 2) + timeSeparator
                   + padded(time.minute(), 2) + timeSeparator + padded(time.second(), 2);
    if (withMilliseconds)
        text += u'.' + padded(time.msec(), 3);
    return text;
}

void mLogFile::AppendToFile(const QString& text)
{
    // Opened for each line and written through, so that the line is on the disk when the call
    // returns and other programs may read the log meanwhile. A link put in the log's place
    // meanwhile is refused, never written through, and a FIFO there is not waited on.
    const Descriptor file(::open(core::LocalPath::encoded(m_writtenName).constData(),
                                 O_WRONLY | O_CREAT | O_DSYNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    if (file.get() < 0) {
        const int code = errno;
        showCritical(u"Не удалось открыть или создать файл. Ошибка: "_s + QString::number(code) + causeOf(code));
        return;
    }
    if (::lseek(file.get(), 0, SEEK_END) < 0) {
        const int code = errno;
        showCritical(u"Не удалось переместить указатель в конец файла."_s + causeOf(code));
        return;
    }
    const QByteArray bytes = utf16le(text);
    if (const int code =
            WholeWrite::toDescriptor(file.get(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
        code != 0)
        showCritical(u"Ошибка при записи в файл."_s + causeOf(code));
}

QString mLogFile::causeOf(int code) const
{
    // After the failure's message, each on a line of its own: which file, and the system's reason.
    return u"\r\nФайл журнала: \""_s + m_writtenName + u"\"\r\nПричина: "_s + systemErrorText(code);
}

void mLogFile::showCritical(const QString& message)
{
    if (m_reportingFailure)
        return;
    m_reportingFailure = true;
    try {
        mOther::iMsgBox(m_ui, message, msgbox::vbCritical | msgbox::vbOKOnly);
    } catch (...) {
        // A log that cannot tell about its own failure must still not stop the run.
    }
    m_reportingFailure = false;
}

} // namespace core
