/*
 * Makes the texts that the protocols share for one document: statuses, organisation, relative
 * folder and sending date, plus the protocol file name and its failure message. ProtocolFolders
 * caches per folder whether it exists, so protocols of one run that share a cache ask the disk
 * about each folder only once. Dates in the record's own form "dd.mm.yyyy[ hh:mm:ss]" are checked
 * by hand. Any other text goes through the platform's general date reading.
 */
#include "ProtocolTexts.h"

#include "base/DateFormat.h"
#include "base/Error.h"
#include "base/FailureTexts.h"
#include "core/VbText.h"
#include "core/mN7Files.h"
#include "diadoc/AsyncDocRecord.h"
#include "diadoc/PersonRecord.h"
#include "diadoc/mDiadocDocuments.h"
#include "diadoc/mDiadocStatusTexts.h"
#include "platform/diadoc/Variant.h"

using namespace Qt::StringLiterals;
using diadoc::mDiadocStatusTexts;

namespace engine {

namespace {

// Reads count ASCII digits starting at from as a number, or gives -1 at the first non-digit; the
// caller keeps the range within the text. For example, "07" gives 7.
int digits(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The day of a text "dd.mm.yyyy" or "dd.mm.yyyy hh:mm:ss" with a valid date and time; an invalid
// date for any other text.
QDate recordDate(QStringView text)
{
    // Only the two lengths of the record's form are read, for example "05.03.2024" and "05.03.2024
    // 14:30:00"; any other length falls to the general reading.
    if (text.size() != 10 && text.size() != 19)
        return {};
    if (text[2] != u'.' || text[5] != u'.')
        return {};
    if (text.size() == 19) {
        if (text[10] != u' ' || text[13] != u':' || text[16] != u':')
            return {};
        // A -1 from digits() makes the time invalid, so "05.03.2024 1x:30:00" is refused here.
        if (!QTime::isValid(digits(text, 11, 2), digits(text, 14, 2), digits(text, 17, 2)))
            return {};
    }
    const int day = digits(text, 0, 2);
    const int month = digits(text, 3, 2);
    const int year = digits(text, 6, 4);
    if (day < 0 || month < 0 || year < 0)
        return {};
    // QDate gives an invalid date for an impossible day, so 31.02.2024 or 00.01.2024 still fails
    // the caller's isValid().
    return QDate(year, month, day);
}

} // namespace

QString ProtocolTexts::protocolBaseName(const QDateTime& localTime)
{
    return u"Протокол выгрузки документов из Диадок от "_s + localTime.toString(u"yyyy.MM.dd HH.mm.ss"_s);
}

QString ProtocolTexts::writeFailureText(const QString& fileName, const core::Error& error, const QString& details)
{
    const QString text = u"Не удалось записать файл протокола выгрузки \""_s + fileName + u'"';
    // A full disk and too many open files are named as the cause whatever details are given; for
    // other errors, details take the place of the error's own description.
    if (error.number() == core::failure::kDiskFullNumber)
        return text + u", т.к. на диске закончилось место."_s;
    if (error.number() == core::failure::kTooManyFilesNumber)
        return text + u", т.к. "_s + QString::fromUtf16(core::failure::kTooManyFilesCause);
    if (!details.isEmpty())
        return text + u'.' + details;
    // For example, description "Access denied" with source "Write" gives "Access denied: Write".
    const QString cause =
        error.source().isEmpty() ? error.description() : error.description() + u": "_s + error.source();
    if (error.number() == core::failure::kOutOfMemoryNumber)
        return text + u".\r\nПроизошла ошибка: "_s + cause + u". "_s
               + QString::fromUtf16(core::failure::kOutOfMemoryCause);
    return text + u".\r\nПроизошла ошибка: "_s + cause;
}

QString ProtocolTexts::statusesText(const diadoc::AsyncDocRecord& doc, QStringView separator, bool roamingDescription)
{
    return joinStatuses(statusParts(doc, roamingDescription), separator);
}

QStringList ProtocolTexts::statusParts(const diadoc::AsyncDocRecord& doc, bool roamingDescription)
{
    QString roaming = mDiadocStatusTexts::RoamingNotificationStatusRus(doc.RoamingNotificationStatus, false);
    // The description in brackets is added only when a roaming status text exists and the record
    // carries a description.
    if (roamingDescription && !roaming.isEmpty() && !doc.RoamingNotificationStatusDescription.isEmpty())
        roaming += u" ("_s + doc.RoamingNotificationStatusDescription + u')';
    return {
        roaming,
        mDiadocStatusTexts::RevocationStatusRus(doc.RevocationStatus),
        mDiadocStatusTexts::StatusRus(doc.TypeNamedId, doc.Status, true),
        mDiadocStatusTexts::RecipientResponseStatusRus(doc.RecipientResponseStatus, doc.Status),
        mDiadocStatusTexts::SenderSignatureStatusRus(doc.SenderSignatureStatus),
    };
}

QString ProtocolTexts::joinStatuses(const QStringList& parts, QStringView separator)
{
    QString text;
    for (const QString& part : parts) {
        // An empty part adds nothing, and a separator goes only after a non-empty text; for
        // example, "", "A", "", "B" with "; " gives "A; B".
        if (!text.isEmpty() && !part.isEmpty())
            text += separator;
        text += part;
    }
    return text;
}

QString ProtocolTexts::organisationText(const diadoc::PersonRecord& person, const diadoc::AsyncDocRecord& doc)
{
    // The department name wins over IsChildren, so a department's document never shows "Головное
    // подразделение".
    if (!doc.DepartmentName.isEmpty())
        return trimBlanks(person.Name) + u", "_s + doc.DepartmentName;
    if (person.IsChildren)
        return trimBlanks(person.Name) + u", Головное подразделение"_s;
    // Without a department, the name is returned untrimmed.
    return person.Name;
}

QString ProtocolTexts::organisationTextHtml(const diadoc::PersonRecord& person, const diadoc::AsyncDocRecord& doc)
{
    if (!doc.DepartmentName.isEmpty())
        return trimTrailingBlanks(person.Name) + u", "_s + doc.DepartmentName;
    return person.Name;
}

std::shared_ptr<diadoc::PersonRecord> ProtocolTexts::personOf(const PersonsCollection& persons,
                                                              const diadoc::AsyncDocRecord& doc)
{
    return persons.Item(doc.KeyОрганизацииВКоллекции);
}

bool ProtocolFolders::exists(const QString& folder)
{
    // The first question about a folder goes to the disk; a non-empty long path counts as present,
    // and the answer is kept for every later protocol of the run.
    const auto found = m_exists.constFind(folder);
    if (found != m_exists.constEnd())
        return found.value();
    const bool present = !core::mN7Files::GetLongPathName(folder).isEmpty();
    m_exists.insert(folder, present);
    return present;
}

QString ProtocolTexts::relativeFolder(const QString& pathForDownload, const QString& basePath, ProtocolFolders* folders)
{
    // With a cache, an existing folder keeps its text as given; without one, the text
    // GetLongPathName returns is used.
    const QString folder = folders ? (folders->exists(pathForDownload) ? pathForDownload : QString())
                                   : core::mN7Files::GetLongPathName(pathForDownload);
    // Only a folder that really lies below the base folder loses the base folder's part; cutting
    // a fixed count of characters off any other folder would show a wrong one.
    if (basePath.isEmpty() || !folder.startsWith(basePath))
        return folder;
    const QStringView rest = QStringView(folder).mid(basePath.size());
    // For example, with base "C:/Out": "C:/Out/A" gives "/A", while "C:/Outer" gives the whole
    // folder, because its rest "er" starts no new part. With base "C:/Out/", the same folder gives
    // "A".
    if (basePath.endsWith(u'/') || rest.isEmpty() || rest.startsWith(u'/'))
        return rest.toString();
    return folder;
}

QString ProtocolTexts::dateReceivedText(const QString& timestamp)
{
    // The form the document record writes is read by hand: the general date reading asks the
    // time zone for every value, which costs more than the rest of a protocol row.
    static const QString kMarker = diadoc::mDiadocDocuments::EmptyDateMarkerText();
    // The fast path gives the first ten characters "dd.mm.yyyy", or an empty text when the
    // timestamp is the empty-date marker itself.
    if (const QDate day = recordDate(timestamp); day.isValid())
        return timestamp == kMarker ? QString() : timestamp.left(10);
    // Any text not in the record's form is checked with mDiadocDocuments::IsDateEmpty and, when it
    // holds a date, is read and formatted with core::kDateFormat.
    const platform::diadoc::Variant value(timestamp);
    if (diadoc::mDiadocDocuments::IsDateEmpty(value))
        return {};
    return platform::diadoc::parseDateText(timestamp).toString(core::kDateFormat);
}

bool ProtocolTexts::isDateEmpty(const QString& timestamp)
{
    return isDateEmpty(timestamp, platform::diadoc::parseDateText(timestamp));
}

bool ProtocolTexts::isDateEmpty(const QString& timestamp, const QDateTime& read)
{
    // The marker's text is made once: making it for every row cost more than reading the date.
    static const QString kMarker = diadoc::mDiadocDocuments::EmptyDateMarkerText();
    // A date counts as empty when its text is the marker or when the reading gave no valid date.
    return timestamp == kMarker || !read.isValid();
}

QString ProtocolTexts::directionText(const diadoc::AsyncDocRecord& doc)
{
    return diadoc::mDiadocDocuments::GetDocClass(doc.Direction).Name;
}

QString ProtocolTexts::trimBlanks(const QString& text)
{
    return core::Trim(text);
}

QString ProtocolTexts::trimTrailingBlanks(const QString& text)
{
    return core::RTrim(text);
}

} // namespace engine
