/*
 * Emulates one document of a sandbox over a DocumentData record, holding the service through a
 * shared pointer and reading the record through a raw pointer it does not own. Each accessor looks
 * up related objects in the service by the record's organisation id. Most operations first
 * describe the call as a FaultQuery and ask the service for a matching fault rule; a rule with the
 * Nothing effect makes the call return null. The two save calls register an asynchronous operation
 * with the service and hand SandboxAsyncResult a work function that writes the content through
 * SandboxContentWriter, damaged when the result rule asks for it.
 */
#include "SandboxDocument.h"

#include <utility>

#include "SandboxAsyncResult.h"
#include "SandboxContentWriter.h"
#include "SandboxList.h"
#include "SandboxOrganization.h"
#include "SandboxService.h"
#include "SandboxValues.h"

using namespace Qt::StringLiterals;

namespace platform::diadoc {

SandboxDocument::SandboxDocument(std::shared_ptr<SandboxService> service, const DocumentData* data)
    : m_service(std::move(service))
    , m_data(data)
{
}

// From and to are both the document's timestamp, so the query covers a single moment, and a rule's
// period matches only when it includes that moment.
FaultQuery SandboxDocument::query(const QString& operation) const
{
    FaultQuery q;
    q.operation = operation;
    q.organization = m_service->organization(m_data->organizationId);
    q.documentId = m_data->documentId;
    q.type = m_data->type;
    q.documentClass = m_data->direction;
    q.from = m_data->timestamp;
    q.to = m_data->timestamp;
    return q;
}

Variant SandboxDocument::Department() const
{
    return SandboxDepartment::find(m_service->organization(m_data->organizationId), m_data->departmentId);
}

Variant SandboxDocument::Department2() const
{
    return Department();
}

std::shared_ptr<DiadocDocflowStatus> SandboxDocument::DocflowStatus() const
{
    return std::make_shared<SandboxDocflowStatus>(m_data->docflow);
}

Variant SandboxDocument::Counteragent() const
{
    // Each of the three presences maps to its own result: nothing, null, or a new counteragent
    // object copied from the record.
    switch (m_data->counteragentPresence) {
    case Presence::Nothing:
        return Variant::nothing();
    case Presence::Null:
        return Variant::null();
    case Presence::Present:
        break;
    }
    return Variant(std::make_shared<SandboxCounteragent>(m_data->counteragent));
}

Variant SandboxDocument::Organization() const
{
    return Variant(std::make_shared<SandboxOrganization>(m_service, m_service->organization(m_data->organizationId)));
}

Variant SandboxDocument::FromDepartment() const
{
    return SandboxDepartment::find(m_service->organization(m_data->organizationId), m_data->fromDepartmentId);
}

Variant SandboxDocument::ToDepartment() const
{
    return SandboxDepartment::find(m_service->organization(m_data->organizationId), m_data->toDepartmentId);
}

std::shared_ptr<DiadocList> SandboxDocument::Metadata() const
{
    // Not metered: reading the clock costs more than the few objects made here, which count as
    // the program's own time.
    const auto rule = m_service->checkFault(query(u"Metadata"_s));
    // Null either when the rule empties the result or when the record has no metadata at all;
    // metadata that is present but empty gives an empty list.
    if ((rule && rule->effect == FaultEffect::Nothing) || !m_data->metadata)
        return nullptr;
    QList<std::shared_ptr<SandboxMetadataItem>> items;
    for (const MetadataData& item : *m_data->metadata)
        items.append(std::make_shared<SandboxMetadataItem>(item));
    return SandboxList::of(items);
}

std::shared_ptr<DiadocDocumentPackage> SandboxDocument::GetDocumentPackage()
{
    // Unlike Metadata, this call is metered for its whole scope, since it may build one object for
    // each package member.
    const SandboxMeter::Call call(m_service->meter());
    const auto rule = m_service->checkFault(query(u"GetDocumentPackage"_s));
    if (rule && rule->effect == FaultEffect::Nothing)
        return nullptr;
    // A document outside any package gets a package object with no list, which differs from the
    // null that a rule yields.
    if (m_data->packageId.isEmpty())
        return std::make_shared<SandboxDocumentPackage>(nullptr);
    QList<std::shared_ptr<SandboxDocument>> members;
    for (const DocumentData* doc : m_service->packageOf(m_data->organizationId, m_data->packageId))
        members.append(std::make_shared<SandboxDocument>(m_service, doc));
    return std::make_shared<SandboxDocumentPackage>(SandboxList::of(members));
}

std::shared_ptr<DiadocList> SandboxDocument::GetPowersOfAttorney()
{
    // Not metered: reading the clock costs more than the few objects made here, which count as
    // the program's own time.
    const auto rule = m_service->checkFault(query(u"GetPowersOfAttorney"_s));
    if ((rule && rule->effect == FaultEffect::Nothing) || !m_data->powersOfAttorney)
        return nullptr;
    QList<std::shared_ptr<SandboxAttachedPowerOfAttorney>> items;
    for (const PowerOfAttorneyData& item : *m_data->powersOfAttorney)
        items.append(std::make_shared<SandboxAttachedPowerOfAttorney>(item));
    return SandboxList::of(items);
}

std::shared_ptr<DiadocAsyncResult> SandboxDocument::SaveAllContentAsync(const QString& folder, bool withProtocol)
{
    return startSave(u"SaveAllContentAsync"_s, folder, false, withProtocol);
}

std::shared_ptr<DiadocAsyncResult> SandboxDocument::SaveAllContentZipAsync(const QString& zipPath)
{
    return startSave(u"SaveAllContentZipAsync"_s, zipPath, true, false);
}

std::shared_ptr<DiadocAsyncResult> SandboxDocument::startSave(const QString& operation, const QString& target, bool zip,
                                                              bool withProtocol)
{
    const SandboxMeter::Call call(m_service->meter());
    // The service judges two queries, one for starting the save and one for its later result,
    // under the sandbox's content policy; a refused start returns nullptr.
    const auto start =
        m_service->startAsync(query(operation), query(u"SaveContentResult"_s), m_service->data().contentPolicy);
    if (!start)
        return nullptr;
    const std::optional<FaultRule>& resultRule = start->resultRule;
    const AsyncTiming& timing = start->timing;
    const DocumentData* data = m_data;
    // The operation holds the service for as long as it runs.
    SandboxService* service = m_service.get();
    auto work = [data, service, target, zip, withProtocol, resultRule]() -> Variant {
        // Late serves here as the undamaged default: the writer alters output only for Corrupt,
        // Truncated and Hostile, so any other effect writes intact content.
        FaultEffect damage = FaultEffect::Late;
        if (resultRule) {
            // A fixed result set by the rule replaces the write entirely.
            if (auto ruled = SandboxService::ruledResult(*resultRule))
                return *ruled;
            switch (resultRule->effect) {
            // NoFiles reports success without writing anything.
            case FaultEffect::NoFiles:
                return Variant(true);
            case FaultEffect::Corrupt:
            case FaultEffect::Truncated:
            case FaultEffect::Hostile:
                damage = resultRule->effect;
                break;
            default:
                break;
            }
        }
        // Damage applies only to the ZIP save; a folder save always writes the content as it is,
        // plus the protocol file when withProtocol is set.
        if (zip)
            SandboxContentWriter::writeZip(*data, target, damage, *service);
        else
            SandboxContentWriter::writeFolder(*data, target, withProtocol, *service);
        return Variant(true);
    };
    // The result object gets the shared pointer to the service along with the poll count, the
    // delay and the never flag from the start's timing, which control how the result is reported
    // back.
    return std::make_shared<SandboxAsyncResult>(m_service, SandboxMeter::Operation::Content, timing.polls,
                                                timing.delayMs, timing.never, std::move(work));
}

} // namespace platform::diadoc
