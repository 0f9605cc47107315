#pragma once

#include <QDate>
#include <QString>

#include "base/DateFormat.h"

namespace core {

QString dateText(const QDate& date);
// The day a text names; an invalid date for an empty text and for one that names no real day
// ("31.02.2024", "99.99.9999").
QDate readDate(const QString& text);

} // namespace core
