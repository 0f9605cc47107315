#pragma once

#include <QString>
#include <QStringList>

namespace platform::excel {

// A pivot table as its sheet holds it, placed at A1: a range of another sheet as its source (the
// header row first), its fields named by the source's header texts, and one data field that counts
// the filled cells of its field per row and column item.
struct PivotTableSpec
{
    QString name;
    QString sourceSheet;
    int sourceRows = 0; // the header row included
    int sourceColumns = 0;
    QStringList rowFields; // outermost first
    QString columnField;
    bool columnDescending = false;
    QString countField;
    QString countCaption;
    // The captions above the row items and of the grand totals; empty for the application's own.
    QString rowHeaderCaption;
    QString grandTotalCaption;
};

} // namespace platform::excel
