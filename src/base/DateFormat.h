#pragma once

namespace core {

// The one form of a day wherever the program writes one (the settings, the date boxes, the run's
// period, the protocols, the names of certificates): two-digit day, two-digit month, four-digit
// year, never the locale's. Here at the floor, so that the platform stand-ins write it as well.
inline constexpr char16_t kDateFormat[] = u"dd.MM.yyyy";

} // namespace core
