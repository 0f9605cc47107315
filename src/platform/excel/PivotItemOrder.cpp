/*
 * Sets up one case-insensitive Russian collator, with digits and punctuation compared as
 * characters, and breaks its ties by code points so that only identical texts compare equal.
 */
#include "PivotItemOrder.h"

#include <QLocale>

namespace platform::excel {

PivotItemOrder::PivotItemOrder()
    : m_collator(QLocale(QLocale::Russian, QLocale::Russia))
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(false);
    m_collator.setIgnorePunctuation(false);
}

int PivotItemOrder::compare(const QString& a, const QString& b) const
{
    if (const int order = m_collator.compare(a, b); order != 0)
        return order;
    return a.compare(b);
}

} // namespace platform::excel
