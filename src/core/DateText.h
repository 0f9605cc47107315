#pragma once

#include <QDate>
#include <QString>

#include "base/DateFormat.h"

namespace core {

QString dateText(const QDate& date);
// The day a text in the one form names: two digits, a dot, two digits, a dot, four digits, nothing
// around them. An invalid date for any other text and for one that names no real day
// ("31.02.2024", "99.99.9999").
QDate readDate(const QString& text);

} // namespace core
