/*
 * Turns a folder structure pattern into each document's folder path below the unload folder.
 * setPattern splits the pattern, and startRun resets the per-run caches. For each document,
 * DateForPathFolder gives the date that MoldPath renders into the year, quarter and month levels.
 * MoldPath walks the elements and gathers text into a level that each "\\" element closes, then
 * hands the document folder to documentFolder, which picks the shortest identifier suffix that no
 * other document holds. Three per-run hashes are shared between these steps: packages asked of the
 * service, owners of document folders, and whether levels stood on disk.
 */
#include "FolderLayout.h"

#include <QDir>
#include <QFileInfo>

#include "base/Error.h"
#include "base/Graphemes.h"
#include "core/mErrorHandling.h"
#include "core/mFetchlingOptions.h"
#include "core/mIO.h"
#include "diadoc/AsyncTskRecord.h"
#include "diadoc/OwnFileNames.h"
#include "diadoc/PersonRecord.h"
#include "diadoc/VbDate.h"
#include "diadoc/mDiadocDocuments.h"
#include "platform/diadoc/DiadocDepartment.h"
#include "platform/diadoc/DiadocDocument.h"
#include "platform/diadoc/DiadocOrganization.h"
#include "platform/family/GlobalUtility.h"

using namespace Qt::StringLiterals;
using diadoc::mDiadocDocuments;
using platform::diadoc::DiadocDocument;
using platform::diadoc::Variant;

namespace engine {

namespace {

// Module name passed, with the routine's name, to error propagation.
constexpr char16_t kModule[] = u"Fetchling";

// Used as the level text when the document has no department, or one whose trimmed name is empty.
const QString kHeadDepartment = u"Головная организация"_s;
// Used in place of an empty counterparty INN or INN-KPP; the name below replaces an empty
// counterparty name, so the level never loses that element's text.
const QString kNoCounterpartyInn = u"0000000000"_s;
const QString kNoCounterpartyName = u"__________"_s;

// The lengths of the identifier suffix that tell document folders apart; 0 stands for the whole
// identifier.
constexpr int kSuffixLengths[] = {4, 8, 0};

// Throws objectNotSet when the organization is not set or is not a DiadocOrganization, so callers
// never receive null.
std::shared_ptr<platform::diadoc::DiadocOrganization> organizationOf(const DiadocDocument& doc)
{
    auto organization = doc.Organization().as<platform::diadoc::DiadocOrganization>();
    if (!organization)
        throw core::objectNotSet();
    return organization;
}

// Any failure gives the zero text, whether the date is empty, fails to convert to a valid date
// time, or throws, so a bad date never stops a folder name from being built.
QString dateText(const Variant& date, const QString& format, const QString& zero)
{
    try {
        if (mDiadocDocuments::IsDateEmpty(date))
            return zero;
        const QDateTime value = diadoc::VbDate::fromVariant(date);
        return value.isValid() ? value.toString(format) : zero;
    } catch (...) {
        return zero;
    }
}

// Example: for length 4 and a cleaned identifier ending in "c9f2", the result is " ~c9f2"; for
// length 0 it is " ~" followed by the whole cleaned identifier.
QString suffixOf(const QString& id, int length)
{
    // Cleaned before it is cut, so that its characters are counted as they are written.
    const QString cleaned = NameCleaning::cleanElement(id);
    return u" ~"_s + (length > 0 ? core::Graphemes::last(cleaned, length) : cleaned);
}

} // namespace

FolderLayout::FolderLayout(const core::mFetchlingOptions& options)
    : m_utility(options.utility())
    , m_cleaning(options.utility())
{
}

// Splitting an empty text would give one empty element rather than none, hence the check.
void FolderLayout::setPattern(const QString& structurePath)
{
    m_elements = structurePath.isEmpty() ? QStringList() : structurePath.split(u'?');
}

// Must be called before each run. Without the clears, package dates and folder owners from the
// previous run would carry over, and the request counter would not count per run.
void FolderLayout::startRun(int maxFolderNameLength, bool excludeNegligible, bool groupIntoPackages)
{
    m_maxLength = maxFolderNameLength;
    m_excludeNegligible = excludeNegligible;
    m_groupIntoPackages = groupIntoPackages;
    m_packages.clear();
    m_folderOwners.clear();
    m_levelStood.clear();
    m_packageRequests = 0;
}

QString FolderLayout::FolderYear(const Variant& date)
{
    return dateText(date, u"yyyy"_s, u"0000"_s);
}

// Follows the same rules as the other date parts. The number comes from the utility's quarter of
// the date, and "0кв" is used for an empty or unreadable date.
QString FolderLayout::FolderQuarter(const Variant& date) const
{
    try {
        if (mDiadocDocuments::IsDateEmpty(date))
            return u"0кв"_s;
        const QDateTime value = diadoc::VbDate::fromVariant(date);
        if (!value.isValid())
            return u"0кв"_s;
        return QString::number(m_utility.QuarterOfDate(value.date())) + u"кв"_s;
    } catch (...) {
        return u"0кв"_s;
    }
}

QString FolderLayout::FolderMonth(const Variant& date)
{
    return dateText(date, u"MM"_s, u"00"_s);
}

QString FolderLayout::FolderDay(const Variant& date)
{
    return dateText(date, u"dd"_s, u"00"_s);
}

// Example: "C:\out\" and "a/b" give "C:\out/a/b", with the trailing backslash swapped for "/". An
// empty base gives the relative path unchanged.
QString FolderLayout::joinPath(const QString& base, const QString& relative)
{
    if (base.isEmpty() || base.endsWith(u'/'))
        return base + relative;
    if (base.endsWith(u'\\'))
        return base.chopped(1) + u'/' + relative;
    return base + u'/' + relative;
}

// Drops negligible words only when the run asks for it, then cuts the name to the run's length
// limit.
QString FolderLayout::clean(const QString& text) const
{
    const QString name = m_excludeNegligible ? m_cleaning.ExcludeNegligible(text) : text;
    return NameCleaning::cutName(name, m_maxLength);
}

// The key joins box and package identifier with a newline. The service is asked, and the counter
// raised, only on a miss. A package with no document list is kept with count 0.
FolderLayout::Package& FolderLayout::packageOf(DiadocDocument& doc)
{
    // A package is asked for once per run: every document of it would otherwise ask again.
    const TextDigest key(QString(doc.OrganizationId() + u'\n' + doc.PackageId()));
    auto found = m_packages.find(key);
    if (found == m_packages.end()) {
        Package package;
        ++m_packageRequests;
        if (const auto documentPackage = doc.GetDocumentPackage())
            package.documents = documentPackage->Documents();
        package.count = package.documents ? package.documents->Count() : 0;
        found = m_packages.insert(key, package);
    }
    return found.value();
}

// Grouping must be on and the document must have a package; otherwise its own date is used. A
// package's date is the latest of its documents' dates. It is worked out on first use and reused
// after that, and the document list is then released.
Variant FolderLayout::DateForPathFolder(DiadocDocument& doc)
{
    try {
        if (doc.PackageId().isEmpty() || !m_groupIntoPackages)
            return mDiadocDocuments::DocDateForPathFolder(doc);
        Package& package = packageOf(doc);
        if (!package.folderDate) {
            Variant latest;
            for (int i = 0; package.documents && i < package.documents->Count(); ++i) {
                if (const auto item = package.documents->itemAs<DiadocDocument>(i))
                    latest = mDiadocDocuments::ThisMaxOfDates(latest, mDiadocDocuments::DocDateForPathFolder(*item));
            }
            package.folderDate = latest;
            package.documents.reset();
        }
        return *package.folderDate;
    } catch (...) {
        core::PropagateError(kModule, u"DateForPathFolder");
    }
}

// Each element is matched by its full text, and an element that matches none adds nothing.
// Example: the elements "Год", "\\", "Документ" give "2024/" once the separator closes the year
// level. The document folder is then appended at the end, with no trailing "/".
QString FolderLayout::MoldPath(const diadoc::AsyncTskRecord& record, DiadocDocument& doc, const Variant& folderDate)
{
    try {
        QString path;
        QString level;
        QString department;
        // The document folder's name before its suffix, while elements after the document element
        // may still add to that name: it is made when its level closes, so that the whole name is
        // cut to the limit with the suffix kept.
        std::optional<QString> document;
        for (const QString& element : m_elements) {
            if (element == u"ИНН организации"_s) {
                level += NameCleaning::cleanElement(organizationOf(doc)->Inn());
            } else if (element == u"ИНН-КПП организации"_s) {
                const auto organization = organizationOf(doc);
                level += NameCleaning::cleanElement(organization->Inn());
                if (const QString kpp = organization->Kpp(); !kpp.isEmpty())
                    level += u'-' + NameCleaning::cleanElement(kpp);
            } else if (element == u"Наименование организации"_s) {
                level += clean(organizationOf(doc)->Name());
            } else if (element == u"Отдел/подразделение организации"_s) {
                // The department is remembered across elements; a missing or empty name becomes
                // the head organization text.
                if (const auto unit = doc.Department().as<platform::diadoc::DiadocDepartment>())
                    department = NameCleaning::TrimNegligible(unit->Name());
                if (department.isEmpty())
                    department = kHeadDepartment;
                level += department;
            } else if (element == u"ИНН контрагента"_s) {
                const QString inn = mDiadocDocuments::ИНН_ВторойСтороны(doc, QString());
                level += inn.isEmpty() ? kNoCounterpartyInn : NameCleaning::cleanElement(inn);
            } else if (element == u"ИНН-КПП контрагента"_s) {
                const QString innKpp = mDiadocDocuments::ИНН_КПП_ВторойСтороны(doc, QString());
                level += innKpp.isEmpty() ? kNoCounterpartyInn : NameCleaning::cleanElement(innKpp);
            } else if (element == u"Наименование контрагента"_s) {
                const QString name = mDiadocDocuments::НазваниеВторойСтороны(doc, QString());
                level += clean(name.isEmpty() ? kNoCounterpartyName : name);
            } else if (element == u"Тип документа"_s) {
                // The type name comes from the person at the record's organization key, so
                // setPersons must be called before a pattern using this element.
                if (m_persons == nullptr)
                    throw core::objectNotSet();
                const auto& person = m_persons->Item(record.KeyОрганизацииВКоллекции);
                level += NameCleaning::cleanElement(person->GetDocTypeName(doc.TypeNamedId()));
            } else if (element == u"Входящие/Исходящие/Внутренние"_s) {
                level += NameCleaning::cleanElement(mDiadocDocuments::GetDocClass(record.CategoryClass).Name);
            } else if (element == u"Год"_s) {
                level += FolderYear(folderDate);
            } else if (element == u"Квартал"_s) {
                level += FolderQuarter(folderDate);
            } else if (element == u"Месяц"_s) {
                level += FolderMonth(folderDate);
            } else if (element == u"Документ"_s || element == u"[Пакет\\]Документ"_s) {
                // A second document element continues the name of the first, suffix and all.
                if (document)
                    level = *document + suffixOf(doc.DocumentId(), 4) + level;
                // A package folder is made only for packages of more than one document; a
                // one-document package leaves the level to the document folder. Example name:
                // "Пакет_2024-03-05 3 ~" plus four characters of the package identifier, fitted
                // together with any text the level already holds.
                if (!doc.PackageId().isEmpty() && m_groupIntoPackages) {
                    if (const int count = packageOf(doc).count; count > 1) {
                        const QString packageName = u"Пакет_"_s + FolderYear(folderDate) + u'-'
                                                    + FolderMonth(folderDate) + u'-' + FolderDay(folderDate) + u' '
                                                    + QString::number(count) + suffixOf(doc.PackageId(), 4);
                        path += NameCleaning::closeLevel(NameCleaning::fitFolderName(level, packageName)) + u'/';
                        level.clear();
                    }
                }
                // The title is cut here on its own, and cut again with its suffix in
                // documentFolder. The text the level held before the element becomes part of the
                // document name.
                const QString title = NameCleaning::cutName(core::mIO::FixBadChars(doc.Title()), m_maxLength);
                document = level + title;
                level.clear();
            } else if (element == u"-"_s || element == u"_"_s || element == u" "_s) {
                // Separators are skipped at the start of a level, so a level whose earlier
                // elements added nothing never begins with "-", "_" or a space.
                if (!level.isEmpty())
                    level += element;
            } else if (element == u"\\"_s) {
                // With a pending document and an empty level, the document is not closed here. It
                // stays pending, so a later separator or the end of the pattern still closes it.
                if (document && !level.isEmpty()) {
                    path += documentFolder(path, *document, level, doc) + u'/';
                    document.reset();
                } else if (const QString name = NameCleaning::closeLevel(level); !name.isEmpty()) {
                    // A level that cleaning empties closes nothing, as an empty level does.
                    path += name + u'/';
                }
                level.clear();
            }
        }
        // What the last level still holds after the document element is dropped.
        if (document)
            path += documentFolder(path, *document, QString(), doc);
        return path;
    } catch (...) {
        core::PropagateError(kModule, u"MoldPath");
    }
}

// Suffix lengths are tried in order: four characters, then eight, then the whole identifier. The
// first name whose folder is free is used, and the whole identifier is kept if none is free.
// Example: two documents whose identifiers share their last four characters are told apart by the
// second one's eight-character suffix.
QString FolderLayout::documentFolder(const QString& parent, const QString& prefix, const QString& tail,
                                     DiadocDocument& doc)
{
    const QString id = doc.DocumentId();
    // The owner joins box and document identifier, so the same document met again in this run gets
    // its own folder back.
    const TextDigest owner(QString(doc.OrganizationId() + u'\n' + id));
    // The disk is consulted only when every level of the parent already stood. Under a level this
    // run created, only this run's owners can hold folders.
    const bool earlierRun = !isNewLevel(parent);
    QString name;
    for (const int length : kSuffixLengths) {
        name = NameCleaning::closeLevel(NameCleaning::fitFolderName(prefix, suffixOf(id, length), tail));
        if (folderIsFree(joinPath(m_unloadFolder, parent + name), owner, id, earlierRun))
            break;
    }
    // The folder is registered even when no suffix was free, so later documents find it taken.
    m_folderOwners.insert(folderKey(joinPath(m_unloadFolder, parent + name)), owner);
    return name;
}

TextDigest FolderLayout::folderKey(const QString& folder)
{
    // Case is ignored: the tree may lie on a file system that ignores it.
    return TextDigest(QDir::cleanPath(folder).toCaseFolded());
}

// For an empty parent no level is checked and false is returned, so a folder directly under the
// unload folder is looked up on disk unless this run already owns it.
bool FolderLayout::isNewLevel(const QString& parent)
{
    // Looked at from the top down, each level once a run: a tree made by this run costs a look
    // at its first level, not one at every document's folder.
    for (qsizetype end = parent.indexOf(u'/'); end > 0; end = parent.indexOf(u'/', end + 1)) {
        const TextDigest key = folderKey(joinPath(m_unloadFolder, parent.left(end)));
        const auto known = m_levelStood.constFind(key);
        const bool stood =
            known != m_levelStood.cend()
                ? known.value()
                : *m_levelStood.insert(key, QFileInfo::exists(joinPath(m_unloadFolder, parent.left(end))));
        // Levels below one that was absent when first looked at are not checked, so the first new
        // level ends the walk.
        if (!stood)
            return true;
    }
    return false;
}

// This run's ownership decides first, and the disk is read only for folders no document of this
// run has taken and only where earlier folders may stand.
bool FolderLayout::folderIsFree(const QString& folder, const TextDigest& owner, const QString& documentId,
                                bool earlierRun) const
{
    const auto taken = m_folderOwners.constFind(folderKey(folder));
    if (taken != m_folderOwners.cend())
        return taken.value() == owner;
    if (!earlierRun)
        return true;
    // A folder of an earlier run belongs to the document whose shortcut it holds.
    const QDir dir(folder);
    // A path that is not a directory holds no shortcut and counts as free.
    if (!QFileInfo(folder).isDir())
        return true;
    const QStringList links = dir.entryList({u"diadoc.documentID=*.url"_s}, QDir::Files | QDir::Hidden);
    // A folder with no document shortcut is free. One that has shortcuts is free only when this
    // document's own shortcut is among them.
    return links.isEmpty() || links.contains(diadoc::OwnFileNames::documentLinkName(documentId));
}

} // namespace engine
