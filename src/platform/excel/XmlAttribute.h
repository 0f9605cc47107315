#pragma once

#include <QByteArray>

namespace platform::excel {

// A UTF-8 text as the value of an XML attribute in a part of the workbook. Line ends and tabs are
// written as character references: written raw, a reader would take each for a blank.
QByteArray xmlAttribute(const QByteArray& text);

} // namespace platform::excel
