/*
 * Builds, reads and compares keys of nodes in the organisation tree. A key is an organisation key
 * plus a list of department ids. text() joins them with "|dep", and parse() splits that text back
 * into the same parts. department() and parent() make a copy one level deeper or shallower, and
 * isWithin() tests whether one chain of ids begins with another.
 */
#include "NodeKey.h"

using namespace Qt::StringLiterals;

namespace engine {

namespace {
const QString kDepartmentMark = u"|dep"_s;
}

NodeKey NodeKey::organisation(const QString& inn, const QString& kpp)
{
    NodeKey key;
    key.m_organisation = u"org"_s + inn + u'/' + kpp;
    return key;
}

NodeKey NodeKey::department(const QString& departmentId) const
{
    NodeKey key = *this;
    key.m_departments.append(departmentId);
    return key;
}

NodeKey NodeKey::parse(const QString& text)
{
    NodeKey key;
    if (!text.startsWith(u"org"_s))
        return key;
    // Because the text starts with "org", the split gives at least one part. For example,
    // "org1/2|depA|depB" gives the organisation "org1/2" and the departments A and B.
    QStringList parts = text.split(kDepartmentMark);
    key.m_organisation = parts.takeFirst();
    key.m_departments = parts;
    return key;
}

QString NodeKey::departmentId() const
{
    return m_departments.isEmpty() ? QString() : m_departments.constLast();
}

NodeKey NodeKey::parent() const
{
    if (isOrganisation())
        return {};
    NodeKey key = *this;
    key.m_departments.removeLast();
    return key;
}

bool NodeKey::isWithin(const NodeKey& other) const
{
    if (m_organisation != other.m_organisation || m_departments.size() < other.m_departments.size())
        return false;
    // The other key's chain must be a prefix of this one. For example, org/A/B lies within org/A
    // and within org, but org/A does not lie within org/A/B.
    return m_departments.mid(0, other.m_departments.size()) == other.m_departments;
}

QString NodeKey::text() const
{
    QString key = m_organisation;
    for (const QString& id : m_departments)
        key += kDepartmentMark + id;
    return key;
}

QString NodeKey::storedName() const
{
    return isOrganisation() ? m_organisation : u"dep"_s + m_departments.constLast();
}

} // namespace engine
