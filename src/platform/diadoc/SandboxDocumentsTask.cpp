/*
 * Builds the sandbox answer to a document list request. query() turns the task's category and date
 * bounds into a FaultQuery, so the service can match a configured fault. select() filters the
 * service's ready-ordered list of the organisation's documents by category, department, dates and
 * the 100-document cap. GetDocuments checks for a fault, then selects at once. GetDocumentsAsync
 * selects when the request is made and keeps either the list or select's error for the async
 * result, where a result rule can override both.
 */
#include "SandboxDocumentsTask.h"

#include <algorithm>
#include <utility>

#include <QSet>

#include "SandboxAsyncResult.h"
#include "SandboxDocument.h"
#include "SandboxList.h"
#include "SandboxService.h"

using namespace Qt::StringLiterals;

namespace platform::diadoc {

namespace {

constexpr int kTop = 100;

// 30 December 1899, the zero of VB dates, stands for no bound as well as an unset date.
bool isBound(const QDateTime& value)
{
    return value.isValid() && value.date() != QDate(1899, 12, 30);
}

struct ParsedCategory
{
    QString type;
    QString documentClass;
    QString status;
};

// Splits "Type.Class Status", e.g. "Nonformalized.Inbound WithRecipientSignature" gives type
// "Nonformalized", class "Inbound" and status "WithRecipientSignature". Without a dot the whole
// head becomes the type, and class and status stay empty, so select rejects it.
ParsedCategory parseCategory(const QString& text)
{
    ParsedCategory category;
    QString head = text;
    if (const qsizetype blank = text.indexOf(u' '); blank >= 0) {
        head = text.left(blank);
        category.status = text.mid(blank + 1);
    }
    const qsizetype dot = head.indexOf(u'.');
    if (dot < 0)
        return {head, {}, {}};
    category.type = head.left(dot);
    category.documentClass = head.mid(dot + 1);
    return category;
}

// Grows the set by repeated passes until a pass adds nothing, so a child listed before its parent
// is still reached, e.g. "dep-sever" pulls in "dep-sever-sklad". An unknown root yields only
// itself.
QSet<QString> departmentTree(const OrganizationData& org, const QString& rootId)
{
    QSet<QString> ids{rootId};
    bool grew = true;
    while (grew) {
        grew = false;
        for (const DepartmentData& d : org.departments) {
            if (ids.contains(d.parentId) && !ids.contains(d.id)) {
                ids.insert(d.id);
                grew = true;
            }
        }
    }
    return ids;
}

} // namespace

SandboxDocumentsTask::SandboxDocumentsTask(std::shared_ptr<SandboxService> service,
                                           const OrganizationData* organization)
    : m_service(std::move(service))
    , m_organization(organization)
{
}

FaultQuery SandboxDocumentsTask::query(const QString& operation) const
{
    const ParsedCategory category = parseCategory(m_category);
    FaultQuery q;
    q.operation = operation;
    q.organization = m_organization;
    q.type = category.type;
    q.documentClass = category.documentClass;
    // A document-date bound wins over a send-date bound. With neither set, the bound is an invalid
    // QDateTime.
    q.from =
        isBound(m_fromDocumentDate) ? m_fromDocumentDate : (isBound(m_fromSendDate) ? m_fromSendDate : QDateTime());
    q.to = isBound(m_toDocumentDate) ? m_toDocumentDate : (isBound(m_toSendDate) ? m_toSendDate : QDateTime());
    return q;
}

std::shared_ptr<DiadocList> SandboxDocumentsTask::select() const
{
    const ParsedCategory category = parseCategory(m_category);
    static const QStringList classes = {u"Inbound"_s, u"Outbound"_s, u"Internal"_s};
    // Only the three directions are accepted. An empty class from a category without a dot is
    // refused here.
    if (!classes.contains(category.documentClass))
        SandboxService::raise(u"COM1C.HTTP_ERROR[0x00000190]code 400: Category \""_s + m_category + u"\" is invalid"_s,
                              -2147467259);
    if (category.type != u"Any"_s) {
        const bool known = std::any_of(m_organization->documentTypes.cbegin(), m_organization->documentTypes.cend(),
                                       [&](const DocumentTypeData& t) { return t.name == category.type; });
        if (!known)
            SandboxService::raise(QString::fromUtf16(sandboxtext::kInvalidDocumentTypes), -2147467259);
    }
    // Starts with the given id even when it is empty. With an empty id and subdepartments
    // excluded, only documents whose departmentId is empty pass.
    QSet<QString> departments{m_departmentId};
    if (!m_departmentId.isEmpty()) {
        const bool known = std::any_of(m_organization->departments.cbegin(), m_organization->departments.cend(),
                                       [&](const DepartmentData& d) { return d.id == m_departmentId; });
        if (!known)
            SandboxService::raise(u"##100[Ошибка сервера Диадок]code:404, HTTP error: Department "_s + m_departmentId
                                      + u" not found"_s,
                                  -2147467259);
    }
    // Only when no department is named and subdepartments are not excluded is the department
    // filter skipped entirely.
    const bool everyDepartment = m_departmentId.isEmpty() && !m_excludeSubdepartments;
    if (!m_excludeSubdepartments && !m_departmentId.isEmpty())
        departments = departmentTree(*m_organization, m_departmentId);

    // The documents come in the service's list order: the first sent after the lower bound is
    // found at once, and the list ends at the upper bound or at its hundredth document. A request
    // by document dates reads only the documents of its dates, taken back into list order.
    const bool anyType = category.type == u"Any"_s;
    // The list key joins direction and status, e.g. "Inbound" + "Finished" gives
    // "InboundFinished". No status gives an empty key.
    const QString status = category.status.isEmpty() ? QString() : category.documentClass + category.status;
    const ListOrder& order =
        m_service->listOrderOf(m_organization->id, category.documentClass, anyType ? QString() : category.type, status);
    const std::vector<ListedDocument>& listed = order.listed;
    const bool byDocumentDate = isBound(m_fromDocumentDate) || isBound(m_toDocumentDate);
    std::vector<quint32> places;
    // byDay must be ordered by document day for partition_point. The two cuts keep days from the
    // lower bound through the upper bound inclusive. The chosen indexes are then sorted back into
    // list order.
    if (byDocumentDate) {
        const auto dayOf = [&listed](quint32 place) { return listed[place].documentDay; };
        auto first = order.byDay.begin();
        auto last = order.byDay.end();
        if (isBound(m_fromDocumentDate))
            first = std::partition_point(first, last, [&](quint32 p) { return dayOf(p) < m_fromDocumentDate.date(); });
        if (isBound(m_toDocumentDate))
            last = std::partition_point(first, last, [&](quint32 p) { return !(dayOf(p) > m_toDocumentDate.date()); });
        places.assign(first, last);
        std::sort(places.begin(), places.end());
    }
    const qint64 from = isBound(m_fromSendDate) ? SandboxService::wallClockMs(m_fromSendDate) : 0;
    const qint64 to = isBound(m_toSendDate) ? SandboxService::wallClockMs(m_toSendDate) : 0;
    std::size_t next = 0; // in list order, or in places
    // Needs listed to be ascending by sentMs. It is skipped for document dates, because next then
    // indexes places rather than listed.
    if (!byDocumentDate && isBound(m_fromSendDate)) {
        next = static_cast<std::size_t>(
            std::lower_bound(listed.begin(), listed.end(), from,
                             [](const ListedDocument& entry, qint64 ms) { return entry.sentMs < ms; })
            - listed.begin());
    }
    const std::size_t count = byDocumentDate ? places.size() : listed.size();
    QList<const DocumentData*> chosen;
    // The break on the upper send bound relies on ascending send order. The lower-bound check is
    // still needed on the document-date path, where no lower_bound skip was made.
    for (; next < count && !(m_top100 && chosen.size() >= kTop); ++next) {
        const ListedDocument& entry = listed[byDocumentDate ? places[next] : next];
        const DocumentData* doc = entry.data;
        if (isBound(m_toSendDate) && entry.sentMs > to)
            break;
        if (isBound(m_fromSendDate) && entry.sentMs < from)
            continue;
        // The direction, type and status are those of the list read.
        if (!everyDepartment && !departments.contains(doc->departmentId))
            continue;
        chosen.append(doc);
    }
    // Only trims when the cap was reached. The loop already stops at 100.
    if (m_top100 && chosen.size() > kTop)
        chosen.resize(kTop);
    QList<std::shared_ptr<SandboxDocument>> documents;
    documents.reserve(chosen.size());
    for (const DocumentData* doc : chosen)
        documents.append(std::make_shared<SandboxDocument>(m_service, doc));
    return SandboxList::of(documents);
}

std::shared_ptr<DiadocAsyncResult> SandboxDocumentsTask::GetDocumentsAsync()
{
    const SandboxMeter::Call call(m_service->meter());
    // Two queries let a fault be set on the start call and on the later result separately. An
    // empty start means the call yields no result at all.
    const auto start = m_service->startAsync(query(u"GetDocumentsAsync"_s), query(u"GetDocumentsResult"_s),
                                             m_service->data().listPolicy);
    if (!start)
        return nullptr;
    const std::optional<FaultRule>& resultRule = start->resultRule;
    const AsyncTiming& timing = start->timing;
    // The list is taken when the request is made, as the service would.
    std::shared_ptr<DiadocList> list;
    std::optional<core::Error> refusal;
    // select's error is held, not thrown now, so the failure surfaces only when the async result
    // is read.
    try {
        list = select();
    } catch (const core::Error& e) {
        refusal = e;
    }
    // Captures by value, since the task may be gone when the work runs. Order of precedence: a
    // ruled result, then an empty list for an Empty rule, then the held error, then the list.
    auto work = [list, refusal, resultRule]() -> Variant {
        if (resultRule) {
            if (auto ruled = SandboxService::ruledResult(*resultRule))
                return *ruled;
            if (resultRule->effect == FaultEffect::Empty)
                return Variant(std::make_shared<SandboxList>());
        }
        if (refusal)
            throw *refusal;
        return Variant(list);
    };
    return std::make_shared<SandboxAsyncResult>(m_service, SandboxMeter::Operation::List, timing.polls, timing.delayMs,
                                                timing.never, std::move(work));
}

std::shared_ptr<DiadocList> SandboxDocumentsTask::GetDocuments()
{
    const SandboxMeter::Call call(m_service->meter());
    // A Nothing rule gives no list and an Empty rule an empty one. Otherwise select runs and its
    // errors reach the caller.
    const auto rule = m_service->checkFault(query(u"GetDocuments"_s));
    if (rule && rule->effect == FaultEffect::Nothing)
        return nullptr;
    if (rule && rule->effect == FaultEffect::Empty)
        return std::make_shared<SandboxList>();
    return select();
}

} // namespace platform::diadoc
