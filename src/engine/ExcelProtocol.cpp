/*
 * Fills an Excel workbook with the protocol of a run through the platform::excel wrappers.
 * WriteProtocolExcel resets the run state, raises OnBegin, calls writeSheets and raises OnEnd, and
 * it turns any exception into the text built by failureText. writeSheets writes the summary onto
 * the first sheet. It then fills one list sheet per non-empty document and request list through
 * beginListSheet and writeRecords, and finally writes the statistics. The members m_sheet, m_row,
 * m_numberStep and m_cancel carry the current sheet, row and progress between these calls, and
 * mark records the place that a failure text reports.
 */
#include "ExcelProtocol.h"

#include "ExcelProtocolDocuments.h"
#include "ExcelProtocolRequests.h"
#include "ExcelProtocolStatistics.h"
#include "base/Error.h"
#include "platform/excel/Font.h"
#include "platform/excel/Range.h"
#include "platform/excel/Sheets.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Worksheet.h"

using namespace Qt::StringLiterals;
using platform::excel::Worksheet;
using platform::excel::XlHAlign;
using platform::excel::XlVAlign;

namespace engine {

namespace {

constexpr char16_t kCrLf[] = u"\r\n";
// The height given to the header row and to every record row of the list sheets.
constexpr double kListRowHeight = 30;

} // namespace

ExcelProtocol::ExcelProtocol(const ProtocolSource& source, ProtocolProgress& progress)
    : m_source(source)
    , m_progress(progress)
{
}

QString ExcelProtocol::failureText(int line, int number, const QString& description)
{
    // The text is the heading, a blank line, and then the failure place, number and description on
    // lines of their own, with the description in quotes.
    return QString::fromUtf16(kFailureHeading) + kCrLf + kCrLf + u"Произошла ошибка:"_s + kCrLf + u"Fetchling"_s
           + u".WriteProtocolExcel"_s + kCrLf + u"Строка = "_s + QString::number(line) + kCrLf + u".Number = "_s
           + QString::number(number) + kCrLf + u".Description = \""_s + description + u"\"."_s;
}

QString ExcelProtocol::WriteProtocolExcel(platform::excel::Workbook& aBook, const SummaryRows& aAddText)
{
    // Every field is reset, so the same object can fill another workbook; m_numberStep starts at 1
    // because the summary is the first step.
    m_stepCount = 0;
    m_numberStep = 1;
    m_cancel = false;
    m_sheet = nullptr;
    m_row = 0;
    m_departments = false;
    m_line = 0;
    try {
        mark();
        m_progress.OnBegin();
        writeSheets(aBook, aAddText);
        // A cancel leaves writeSheets early; the notice goes in column 1 of the row just below the
        // current row of the sheet being filled.
        if (m_cancel) {
            mark();
            m_sheet->Cells(m_row + 1, 1).setValue(QString::fromUtf16(kCancelledText));
        }
        m_sheet = nullptr;
        mark();
        m_progress.OnEnd();
        return {};
    } catch (...) {
        // What was written stays in the workbook; the caller shows the text and saves nothing.
        const core::Error error = core::currentError();
        m_sheet = nullptr;
        // m_line holds the last place marked before the throw, which may be a few statements
        // before the one that raised.
        return failureText(m_line, error.number(), error.description());
    }
}

bool ExcelProtocol::step()
{
    // The receiver may set m_cancel through the reference; WriteProtocolExcel checks the same
    // member afterwards to add the cancel notice.
    m_progress.StepChange(m_stepCount, m_numberStep, m_cancel);
    return m_cancel;
}

void ExcelProtocol::beginListSheet(platform::excel::Workbook& book, int position, const QString& name,
                                   const ExcelProtocolColumns& columns)
{
    platform::excel::Sheets& sheets = book.Sheets();
    mark();
    // A positive position reuses an existing sheet and keeps its name; position 0 adds a sheet
    // after the current last one and names it.
    if (position > 0) {
        m_sheet = &sheets.Item(position);
    } else {
        Worksheet& added = sheets.Add(platform::excel::After{sheets.Item(sheets.Count())});
        mark();
        added.setName(name);
        m_sheet = &added;
    }
    Worksheet& sheet = *m_sheet;
    mark();
    // Columns are 1-based on the sheet and 0-based in the list, hence column - 1.
    for (int column = 1; column <= columns.size(); ++column)
        sheet.Cells(1, column).setValue(columns[column - 1].header);
    for (int column = 1; column <= columns.size(); ++column) {
        sheet.Columns(column).setColumnWidth(columns[column - 1].width);
        if (columns[column - 1].centre)
            sheet.Columns(column).setHorizontalAlignment(XlHAlign::Center);
    }
    for (int column = 1; column <= columns.size(); ++column) {
        // The "@" number format makes the whole column text, so Excel keeps the values as written
        // instead of converting them.
        if (columns[column - 1].text)
            sheet.Columns(column).setNumberFormat(u"@"_s);
    }
    mark();
    sheet.Rows(1).setWrapText(true);
    sheet.Rows(1).setHorizontalAlignment(XlHAlign::Center);
    sheet.Rows(1).setVerticalAlignment(XlVAlign::Center);
    sheet.Rows(1).setRowHeight(kListRowHeight);
    sheet.Rows(1).Font().setBold(true);
}

int ExcelProtocol::nextRecordRow()
{
    // The row is advanced before it is formatted, so record rows start at 2, below the header row.
    ++m_row;
    mark();
    m_sheet->Rows(m_row).setWrapText(true);
    m_sheet->Rows(m_row).setRowHeight(kListRowHeight);
    m_sheet->Rows(m_row).setVerticalAlignment(XlVAlign::Center);
    return m_row;
}

template <class List, class WriteRow> bool ExcelProtocol::writeRecords(const List& list, const WriteRow& writeRow)
{
    // Row 1 is the header row; the first call to nextRecordRow moves to row 2.
    m_row = 1;
    for (const auto& record : list) {
        const int row = nextRecordRow();
        // The row is formatted before the null check, so an empty record pointer aborts the whole
        // protocol with objectNotSet after leaving one formatted blank row.
        if (!record)
            throw core::objectNotSet();
        mark();
        writeRow(row, *record);
        // The counter is raised before stepping, so the first record of the run reports step 3,
        // after the two summary steps.
        ++m_numberStep;
        if (step())
            return false;
    }
    return true;
}

bool ExcelProtocol::writeSheets(platform::excel::Workbook& book, const SummaryRows& summary)
{
    using DocSheet = ExcelProtocolDocuments::Sheet;
    using TaskSheet = ExcelProtocolRequests::Sheet;
    const ProtocolSource& s = m_source;

    struct DocumentSheet
    {
        DocSheet kind;
        const DocRecordList& list;
        int position; // 0: added after the last sheet
    };
    const DocumentSheet documentSheets[] = {
        {DocSheet::Unloaded, s.unloadedList, 2},   {DocSheet::Ignored, s.ignoredList, 3},
        {DocSheet::MainQueue, s.docsMainQueue, 0}, {DocSheet::SecondaryQueue, s.docsSecondaryQueue, 0},
        {DocSheet::Unloading, s.unloadingList, 0},
    };
    struct RequestSheet
    {
        TaskSheet kind;
        const TaskRecordList& list;
    };
    const RequestSheet requestSheets[] = {
        {TaskSheet::Executed, s.executedList},
        {TaskSheet::Executing, s.executingList},
        {TaskSheet::SecondaryQueue, s.tasksSecondaryQueue},
        {TaskSheet::MainQueue, s.tasksMainQueue},
    };

    qsizetype records = 0;
    for (const DocumentSheet& sheet : documentSheets)
        records += sheet.list.size();
    for (const RequestSheet& sheet : requestSheets)
        records += sheet.list.size();
    // Two extra steps cover the summary formatting and the summary rows. Example: 3 unloaded
    // documents and 2 executed requests give 7 steps, and the last record reports step 7.
    m_stepCount = static_cast<int>(records) + 2;
    m_cancel = false;

    // The summary sheet: captions and values side by side, written as they are.
    mark();
    // Sheet 1 of the workbook is the summary sheet, already present in the workbook.
    m_sheet = &book.Sheets().Item(1);
    m_sheet->Columns(1).setColumnWidth(61);
    m_sheet->Columns(2).setColumnWidth(65);
    m_sheet->Columns(2).setHorizontalAlignment(XlHAlign::Left);
    m_sheet->Columns(2).Font().setBold(true);
    m_sheet->Rows(1).Font().setBold(true);
    m_numberStep = 1;
    if (step())
        return false;
    for (int i = 1; i <= summary.size(); ++i) {
        mark();
        m_sheet->Cells(i, 1).setValue(summary[i - 1].caption);
        m_sheet->Cells(i, 2).setValue(summary[i - 1].value);
    }
    // m_row is left one past the summary, so a cancel at the next step writes its notice after a
    // blank row.
    m_row = static_cast<int>(summary.size()) + 1;
    m_numberStep = 2;
    if (step())
        return false;

    const ExcelProtocolDocuments documents(s.persons, s.path, s.folders);
    for (const DocumentSheet& sheet : documentSheets) {
        // An empty list gets no sheet. The unloaded and ignored lists write into the existing
        // sheets 2 and 3 only when they have records.
        if (sheet.list.isEmpty())
            continue;
        beginListSheet(book, sheet.position, ExcelProtocolDocuments::sheetName(sheet.kind),
                       documents.columns(sheet.kind));
        const bool written = writeRecords(sheet.list, [&](int row, const diadoc::AsyncDocRecord& record) {
            const bool withDepartments = documents.writeRow(*m_sheet, row, sheet.kind, record);
            // Only the unloaded sheet decides whether the statistics show departments; the flag
            // that writeRow returns is ignored on the other sheets.
            if (sheet.kind == DocSheet::Unloaded && withDepartments)
                m_departments = true;
        });
        if (!written)
            return false;
    }

    const ExcelProtocolRequests requests(s.persons);
    for (const RequestSheet& sheet : requestSheets) {
        if (sheet.list.isEmpty())
            continue;
        // Request sheets are always appended, in the order executed, executing, secondary queue,
        // main queue.
        beginListSheet(book, 0, ExcelProtocolRequests::sheetName(sheet.kind),
                       ExcelProtocolRequests::columns(sheet.kind));
        const bool written = writeRecords(sheet.list, [&](int row, const diadoc::AsyncTskRecord& record) {
            requests.writeRow(*m_sheet, row, sheet.kind, record);
        });
        if (!written)
            return false;
    }

    // Statistics are written only when something was unloaded, and they receive the unloaded count
    // and the departments flag gathered above.
    if (!s.unloadedList.isEmpty()) {
        mark();
        ExcelProtocolStatistics::write(book, summary, static_cast<int>(s.unloadedList.size()), m_departments);
    }
    return true;
}

} // namespace engine
