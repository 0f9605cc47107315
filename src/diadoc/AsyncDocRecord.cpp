/*
 * Fills a download-queue record from a Diadoc document and the task that asked for it, either as a
 * document to download or as one left out with a reason. Both fill paths go through
 * copyProperties, which copies the document's properties into the record's text fields, and then
 * through clearDownload, which empties the folders, the running result and the outcome. A record
 * reused for another document therefore keeps nothing of the previous download.
 */
#include "AsyncDocRecord.h"

#include "AsyncTskRecord.h"
#include "VbDate.h"
#include "base/DateFormat.h"
#include "base/Error.h"
#include "core/VbText.h"
#include "core/mErrorHandling.h"
#include "core/mIO.h"
#include "mDiadocDocuments.h"
#include "platform/diadoc/DiadocAsyncResult.h"
#include "platform/diadoc/DiadocDepartment.h"
#include "platform/diadoc/DiadocDocument.h"

using namespace Qt::StringLiterals;
using platform::diadoc::DiadocDepartment;
using platform::diadoc::Variant;

namespace diadoc {

namespace {

// Module name that every method here passes to core::PropagateError, together with its own name,
// when it catches an error.
constexpr char16_t kModule[] = u"AsyncDocRecord";

} // namespace

// Built from PathForDownload, which clearDownload empties, so until a download sets that folder
// the result is just "/content.zip".
QString AsyncDocRecord::ContentZipFile() const
{
    return PathForDownload + u"/content.zip"_s;
}

void AsyncDocRecord::copyProperties(const platform::diadoc::DiadocDocument& doc, const AsyncTskRecord& task)
{
    KeyОрганизацииВКоллекции = task.KeyОрганизацииВКоллекции;
    TypeNamedId = doc.TypeNamedId();
    OrganizationId = doc.OrganizationId();
    // Both helpers get an empty QString as their second argument, and the two parts are joined
    // with " | " into the "INN-KPP | name" form.
    Counteragent = mDiadocDocuments::ИНН_КПП_ВторойСтороны(doc, QString()) + u" | "_s
                   + mDiadocDocuments::НазваниеВторойСтороны(doc, QString());
    DocumentId = doc.DocumentId();
    Direction = doc.Direction();
    // The department fields are emptied first, so a document with no department, or one whose
    // Department() is not a DiadocDepartment, leaves nothing from an earlier fill.
    DepartmentName.clear();
    DepartmentId.clear();
    if (const auto department = doc.Department().as<DiadocDepartment>()) {
        DepartmentName = department->Name();
        DepartmentId = department->id();
    }
    Timestamp.clear();
    // The emptiness test looks at doc.Timestamp(), while the text written comes from
    // mDiadocDocuments::ForwardingDate(doc).
    if (!mDiadocDocuments::IsDateEmpty(doc.Timestamp()))
        Timestamp = VbDate::fromVariant(mDiadocDocuments::ForwardingDate(doc)).toString(u"dd.MM.yyyy HH:mm:ss"_s);
    DocumentDate.clear();
    if (const Variant date = doc.DocumentDate(); !mDiadocDocuments::IsDateEmpty(date))
        DocumentDate = VbDate::fromVariant(date).toString(core::kDateFormat);
    DocumentNumber = doc.DocumentNumber();
    DocumentName = core::Trim(core::mIO::FixBadChars(doc.Title()));
    FileName = doc.FileName();
    PathURL = doc.PathURL();
    PackageId = doc.PackageId();
    Status = doc.Status();
    RevocationStatus = doc.RevocationStatus();
    SenderSignatureStatus = doc.SenderSignatureStatus();
    RecipientResponseStatus = doc.RecipientResponseStatus();
    RoamingNotificationStatus = doc.RoamingNotificationStatus();
    RoamingNotificationStatusDescription = doc.RoamingNotificationStatusDescription();
    // A missing docflow status or primary status throws objectNotSet after the fields above have
    // already been overwritten, so the record is left partly filled and IsDeleted still holds its
    // earlier value.
    const auto docflow = doc.DocflowStatus();
    const auto primary = docflow ? docflow->PrimaryStatus() : nullptr;
    if (!primary)
        throw core::objectNotSet();
    DocflowStatus_PrimaryStatus_Severity = primary->Severity();
    DocflowStatus_PrimaryStatus_Text = primary->Text();
    IsDeleted = doc.IsDeleted();
}

void AsyncDocRecord::clearDownload()
{
    PathForDownload.clear();
    RenamedContentFiles.clear();
    AsyncResultContentDoc.reset();
    clearOutcome();
}

void AsyncDocRecord::fillForDownload(const std::shared_ptr<platform::diadoc::DiadocDocument>& doc,
                                     const AsyncTskRecord& task, bool withProtocol, const QString& path,
                                     bool loadContentByZip)
{
    // A null document throws before any field changes. The run's choices are stored after
    // copyProperties succeeds, and clearDownload runs last so the download state and outcome
    // always start empty.
    try {
        if (!doc)
            throw core::objectNotSet();
        copyProperties(*doc, task);
        DiadocDocument = doc;
        WithProtocol = withProtocol;
        Path = path;
        LoadContentByZip = loadContentByZip;
        clearDownload();
    } catch (...) {
        core::PropagateError(kModule, u"fillForDownload");
    }
}

void AsyncDocRecord::fillAsIgnored(const platform::diadoc::DiadocDocument& doc, const AsyncTskRecord& task,
                                   const QString& reason)
{
    try {
        copyProperties(doc, task);
        DiadocDocument.reset();
        WithProtocol = false;
        Path.clear();
        LoadContentByZip = false;
        clearDownload();
        // The reason is written after clearDownload, so its clearOutcome call runs first and the
        // reason is what the record ends with.
        ErrorDescription = reason;
    } catch (...) {
        core::PropagateError(kModule, u"fillAsIgnored");
    }
}

} // namespace diadoc
