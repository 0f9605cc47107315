#pragma once

#include <QCollator>
#include <QString>

namespace platform::excel {

// The order of a pivot table's items, as a Russian reader sorts them ("Ё" beside "Е", not after
// "Я"), whatever the machine's locale: the collation of the Russian language, without regard to
// case, asked for by name (Qt takes it from ICU, not from the process's locale). Texts the
// collation holds equal are ordered by their code points, so that the order is total.
class PivotItemOrder final
{
public:
    PivotItemOrder();

    // Below zero, zero or above zero as a comes before, with or after b.
    int compare(const QString& a, const QString& b) const;

private:
    QCollator m_collator;
};

} // namespace platform::excel
