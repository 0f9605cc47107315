#pragma once

#include <QByteArray>
#include <QString>

#include "CellValue.h"

namespace platform::excel {

// A cell's text, decided here for every reader of the model: the renderer (a link's text), the
// pivot table (its items) and the Range's formula property. A cell shows a text without the
// characters no workbook holds, a number with up to 15 digits, a truth value as the Russian
// spreadsheet names it, a date and time as "dd.MM.yyyy hh:mm:ss" and a formula as written (the model
// does not calculate it).
class CellText final
{
public:
    static constexpr char16_t kTrue[] = u"ИСТИНА";
    static constexpr char16_t kFalse[] = u"ЛОЖЬ";

    static QString shown(const CellValue& value);
    // Nothing for a cell that holds nothing.
    static QString shown(const CellValue* value);

    // A date and time outside the spreadsheet's calendar, kept readable as text.
    static QString dateTime(const QDateTime& value);

    // A text as the package holds it in a cell, in UTF-8: cleaned, with a literal "_xHHHH_" written
    // as "_x005F_xHHHH_", and cut to what a cell holds (never inside such a sequence nor inside a
    // surrogate pair). libxlsxwriter would refuse a longer text, and with it the whole workbook.
    static QByteArray encoded(const QString& text);
};

} // namespace platform::excel
