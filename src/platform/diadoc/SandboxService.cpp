/*
 * Serves a loaded sandbox from memory: the constructor takes the SandboxData and a clock, copies
 * the fault rules, and index builds lookups by organisation, package, document id and list kind
 * that hold pointers into m_data.documents, so those documents must not change after index runs.
 * Requests pass a FaultQuery to checkFault or findFault, which count attempts per rule under
 * m_mutex and return the first rule that fires; raise turns a rule into a thrown core::Error.
 * startAsync and timing combine an AsyncPolicy with the start and result rules into polls and
 * delays. contentBytes and archiveOf keep file contents and archives under a separate mutex.
 */
#include "SandboxService.h"

#include <algorithm>
#include <limits>
#include <utility>

#include <QFile>

#include "DiadocClient.h"
#include "base/Error.h"

namespace platform::diadoc {

namespace {

constexpr int kCannotOpenNumber = -2147467259; // the client's general failure

} // namespace

// m_attempts starts with one zero per loaded rule and stays parallel to m_faults by index.
SandboxService::SandboxService(SandboxData data, std::function<qint64()> clockMs)
    : m_data(std::move(data))
    , m_clockMs(std::move(clockMs))
    , m_faults(m_data.faults)
    , m_attempts(m_data.faults.size(), 0)
{
    index();
}

void SandboxService::index()
{
    // Grouped by organisation first so each group is sorted once by send time before being spread
    // over its kinds.
    QHash<QString, std::vector<ListedDocument>> listOrder; // of each organisation
    for (const DocumentData& doc : std::as_const(m_data.documents)) {
        m_documentsOf[doc.organizationId].append(&doc);
        if (!doc.packageId.isEmpty())
            m_packagesOf[doc.organizationId][doc.packageId].append(&doc);
        // The first document with a given id is the one document() finds; later ones with the same
        // id are still listed.
        if (!m_documentById.contains(doc.documentId))
            m_documentById.insert(doc.documentId, &doc);
        // The day stays invalid when the date cannot be read, whether parseDateText returns an
        // invalid value or throws.
        QDate day;
        try {
            const QDateTime date =
                doc.documentDate.isDate() ? doc.documentDate.toDate() : parseDateText(doc.documentDate.toText());
            if (date.isValid())
                day = date.date();
        } catch (const core::Error&) {
            // A date that cannot be read matches no period of document dates.
        }
        listOrder[doc.organizationId].push_back({wallClockMs(doc.timestamp), day, &doc});
    }
    for (auto organization = listOrder.begin(); organization != listOrder.end(); ++organization) {
        std::vector<ListedDocument>& listed = organization.value();
        // Stable, so documents sent in the same millisecond keep their order in the file.
        std::stable_sort(listed.begin(), listed.end(),
                         [](const ListedDocument& a, const ListedDocument& b) { return a.sentMs < b.sentMs; });
        for (const ListedDocument& entry : listed) {
            const DocumentData& doc = *entry.data;
            // A document without a type or a status is listed once under "any".
            const QStringList types = doc.type.isEmpty() ? QStringList{QString()} : QStringList{QString(), doc.type};
            const QStringList statuses =
                doc.status.isEmpty() ? QStringList{QString()} : QStringList{QString(), doc.status};
            for (const QString& type : types) {
                for (const QString& status : statuses)
                    m_listOrderOfKind[kindKey(organization.key(), doc.direction, type, status)].listed.push_back(entry);
            }
        }
    }
    for (ListOrder& order : m_listOrderOfKind) {
        // byDay holds places in listed of entries that have a day, sorted by day; the stable sort
        // keeps send order within one day.
        for (std::size_t place = 0; place < order.listed.size(); ++place) {
            if (order.listed[place].documentDay.isValid())
                order.byDay.push_back(static_cast<quint32>(place));
        }
        std::stable_sort(order.byDay.begin(), order.byDay.end(), [&order](quint32 a, quint32 b) {
            return order.listed[a].documentDay < order.listed[b].documentDay;
        });
    }
}

QString SandboxService::kindKey(const QString& organizationId, const QString& direction, const QString& type,
                                const QString& status)
{
    // An empty type or status in the key stands for any.
    return organizationId + u'\n' + direction + u'\n' + type + u'\n' + status;
}

qint64 SandboxService::wallClockMs(const QDateTime& value)
{
    // A time that cannot be read comes before every other.
    if (!value.date().isValid())
        return std::numeric_limits<qint64>::min();
    // Milliseconds from the Julian day count, used only for ordering: day 2 at 00:00:01 gives 2 *
    // 86400000 + 1000 = 172801000.
    return value.date().toJulianDay() * 86400000 + value.time().msecsSinceStartOfDay();
}

void SandboxService::addFault(FaultRule rule)
{
    // Same mutex as findFault, so a rule and its attempt counter are always added together.
    const std::lock_guard lock(m_mutex);
    m_faults.append(std::move(rule));
    m_attempts.append(0);
}

void SandboxService::clearFaults()
{
    const std::lock_guard lock(m_mutex);
    // Removes the loaded rules too, not only those added later.
    m_faults.clear();
    m_attempts.clear();
}

bool SandboxService::matches(const FaultRule& rule, const FaultQuery& query)
{
    // Empty filters match any request; an organisation filter accepts the id, INN or guid, and
    // fails a query with no organisation.
    if (rule.operation != query.operation)
        return false;
    if (!rule.organization.isEmpty()) {
        const OrganizationData* org = query.organization;
        if (!org || (rule.organization != org->id && rule.organization != org->inn && rule.organization != org->guid))
            return false;
    }
    if (!rule.document.isEmpty() && rule.document != query.documentId)
        return false;
    if (!rule.type.isEmpty() && rule.type != query.type)
        return false;
    if (!rule.documentClass.isEmpty() && rule.documentClass != query.documentClass)
        return false;
    // A period rule hits a request whose period overlaps it; a request without dates is hit too.
    if (rule.from.isValid() && query.to.isValid() && query.to < rule.from)
        return false;
    if (rule.to.isValid() && query.from.isValid() && query.from > rule.to)
        return false;
    return true;
}

std::optional<FaultRule> SandboxService::findFault(const FaultQuery& query)
{
    const std::lock_guard lock(m_mutex);
    std::optional<FaultRule> hit;
    for (int i = 0; i < m_faults.size(); ++i) {
        const FaultRule& rule = m_faults.at(i);
        if (!matches(rule, query))
            continue;
        // Every matching rule's counter goes up, even after a hit, so each counts all its matching
        // requests; attempt 2 fires only on the second such request, firstAttempts 3 on the first
        // three.
        const int attempt = ++m_attempts[i];
        if (rule.attempt > 0 && attempt != rule.attempt)
            continue;
        if (rule.firstAttempts > 0 && attempt > rule.firstAttempts)
            continue;
        // The earliest rule in the list that fires wins, and a copy is returned so the lock need
        // not be held.
        if (!hit)
            hit = rule;
    }
    return hit;
}

std::optional<FaultRule> SandboxService::checkFault(const FaultQuery& query)
{
    std::optional<FaultRule> rule = findFault(query);
    // Only the error effect throws here; any other effect goes back to the caller to act on.
    if (rule && rule->effect == FaultEffect::Error)
        raise(*rule);
    return rule;
}

void SandboxService::raise(const FaultRule& rule)
{
    raise(rule.text, rule.number);
}

void SandboxService::raise(const QString& text, int number)
{
    throw core::Error(number, text, QString::fromUtf16(kProgId));
}

const OrganizationData* SandboxService::organization(const QString& id) const
{
    for (const OrganizationData& org : m_data.organizations) {
        if (org.id == id)
            return &org;
    }
    return nullptr;
}

const QList<const DocumentData*>& SandboxService::documentsOf(const QString& organizationId) const
{
    static const QList<const DocumentData*> none;
    const auto found = m_documentsOf.constFind(organizationId);
    return found != m_documentsOf.cend() ? found.value() : none;
}

const ListOrder& SandboxService::listOrderOf(const QString& organizationId, const QString& direction,
                                             const QString& type, const QString& status) const
{
    static const ListOrder none;
    const auto found = m_listOrderOfKind.constFind(kindKey(organizationId, direction, type, status));
    return found != m_listOrderOfKind.cend() ? found.value() : none;
}

const QList<const DocumentData*>& SandboxService::packageOf(const QString& organizationId,
                                                            const QString& packageId) const
{
    static const QList<const DocumentData*> none;
    const auto organization = m_packagesOf.constFind(organizationId);
    if (organization == m_packagesOf.cend())
        return none;
    const auto found = organization->constFind(packageId);
    return found != organization->cend() ? found.value() : none;
}

const DocumentData* SandboxService::document(const QString& documentId) const
{
    return m_documentById.value(documentId, nullptr);
}

AsyncTiming SandboxService::timing(const AsyncPolicy& policy, const std::optional<FaultRule>& startRule,
                                   const std::optional<FaultRule>& resultRule)
{
    AsyncTiming timing{policy.polls, policy.delayMs, false};
    // Never from either rule sets never; a Late rule adds its extras, so both rules can stretch
    // the wait: policy polls 3 plus a Late rule's 2 gives 5.
    for (const auto* rule : {&startRule, &resultRule}) {
        if (!*rule)
            continue;
        timing.never = timing.never || (*rule)->effect == FaultEffect::Never;
        if ((*rule)->effect == FaultEffect::Late) {
            timing.polls += (*rule)->extraPolls;
            timing.delayMs += (*rule)->extraDelayMs;
        }
    }
    return timing;
}

std::optional<SandboxService::AsyncStart> SandboxService::startAsync(const FaultQuery& start, const FaultQuery& result,
                                                                     const AsyncPolicy& policy)
{
    // The start rule may throw through checkFault, and Nothing starts no operation. The result
    // rule is only looked up, which already counts its attempt, and is carried to the later
    // result.
    const auto startRule = checkFault(start);
    if (startRule && startRule->effect == FaultEffect::Nothing)
        return std::nullopt;
    auto resultRule = findFault(result);
    const AsyncTiming asyncTiming = timing(policy, startRule, resultRule);
    return AsyncStart{std::move(resultRule), asyncTiming};
}

std::optional<Variant> SandboxService::ruledResult(const FaultRule& rule)
{
    // Effects that decide a result on their own give it here; any other effect gives nullopt so
    // the caller goes on.
    switch (rule.effect) {
    case FaultEffect::Error:
        raise(rule);
    case FaultEffect::Nothing:
        return Variant::nothing();
    case FaultEffect::False:
        return Variant(false);
    case FaultEffect::Value:
        return rule.value;
    default:
        return std::nullopt;
    }
}

QByteArray SandboxService::contentBytes(const QString& path)
{
    // Enough for any sandbox made for tests and benchmarks; a larger one is read file by file.
    constexpr qsizetype kMostKept = 64 * 1024 * 1024;
    {
        const std::lock_guard lock(m_contentMutex);
        // Files are cached by path up to 64 MiB in all, first come first kept; once full, later
        // files are read anew each time.
        if (const auto kept = m_contentBytes.constFind(path); kept != m_contentBytes.cend())
            return kept.value();
    }
    // Read outside the lock, so one slow file does not hold up other requests.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        raise(QString::fromUtf16(sandboxtext::kCannotOpenFile), kCannotOpenNumber);
    QByteArray bytes = file.readAll();
    const std::lock_guard lock(m_contentMutex);
    if (m_contentKept + bytes.size() <= kMostKept) {
        m_contentKept += bytes.size();
        m_contentBytes.insert(path, bytes);
    }
    return bytes;
}

QByteArray SandboxService::archiveOf(const QStringList& contentPaths, qint64 second,
                                     const std::function<QByteArray()>& build)
{
    // The archives of one second only: a few files' worth.
    constexpr qsizetype kMostKept = 64;
    {
        const std::lock_guard lock(m_contentMutex);
        // Archives are kept only for the second the caller passes and are keyed by their list of
        // content paths.
        if (second == m_archivesSecond) {
            if (const auto kept = m_archives.constFind(contentPaths); kept != m_archives.cend())
                return kept.value();
        }
    }
    // Built outside the lock; a call for a newer second then empties the cache, and at most 64
    // archives are kept per second.
    QByteArray bytes = build();
    const std::lock_guard lock(m_contentMutex);
    if (second != m_archivesSecond) {
        m_archives.clear();
        m_archivesSecond = second;
    }
    if (m_archives.size() < kMostKept)
        m_archives.insert(contentPaths, bytes);
    return bytes;
}

} // namespace platform::diadoc
