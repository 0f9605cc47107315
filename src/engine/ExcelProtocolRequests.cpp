/*
 * Lays out and fills the request list sheets of the Excel protocol, the counterpart of the
 * document sheets for the list requests of the request queue. columns gives five shared columns
 * plus the ones each kind adds. writeRow fills a row in that order and looks the person up with
 * protocolPerson. The small text helpers build the organisation, period and error cells.
 */
#include "ExcelProtocolRequests.h"

#include "ExcelProtocolDocuments.h"
#include "base/DateFormat.h"
#include "core/VbText.h"
#include "diadoc/AsyncTskRecord.h"
#include "diadoc/PersonRecord.h"
#include "diadoc/VbDate.h"
#include "diadoc/mDiadocDocuments.h"
#include "diadoc/mDiadocStatusTexts.h"
#include "platform/excel/Range.h"
#include "platform/excel/Worksheet.h"

using namespace Qt::StringLiterals;
using diadoc::AsyncTskRecord;

namespace engine {

namespace {

QString dayText(double day)
{
    // The day is a VbDate number, converted to a date-time and shown in the program's common date
    // format.
    return diadoc::VbDate::toDateTime(day).toString(core::kDateFormat);
}

} // namespace

ExcelProtocolRequests::ExcelProtocolRequests(const PersonsCollection* persons)
    : m_persons(persons)
{
}

QString ExcelProtocolRequests::sheetName(Sheet sheet)
{
    switch (sheet) {
    case Sheet::Executed:
        return u"Запросы списков Выполнены"_s;
    case Sheet::Executing:
        return u"Запросы списков Выполненяются"_s;
    case Sheet::SecondaryQueue:
        return u"Запросы списков На повтор"_s;
    case Sheet::MainQueue:
        return u"Запросы списков На запуск"_s;
    }
    return {};
}

ExcelProtocolColumns ExcelProtocolRequests::columns(Sheet sheet)
{
    // Unlike on the document sheets, the organisation caption here has no line break.
    ExcelProtocolColumns result{
        {u"Организация, подразделение"_s, 23, false, true},
        {u"Период"_s, 11, false, true},
        {u"Тип\r\nдокументов"_s, 23, false, true},
        {u"Вх. / исх. /\r\nвнутренний"_s, 11, false, true},
        {u"Статусы"_s, 30, false, true},
    };
    switch (sheet) {
    case Sheet::Executed:
        result.append({u"Количество\r\nдокументов"_s, 13, true, true});
        break;
    case Sheet::Executing:
    case Sheet::SecondaryQueue:
        result.append({u"Причина\r\nповтора"_s, 50, false, true});
        break;
    case Sheet::MainQueue:
        break;
    }
    return result;
}

void ExcelProtocolRequests::writeRow(platform::excel::Worksheet& sheet, int row, Sheet kind,
                                     const AsyncTskRecord& record) const
{
    diadoc::PersonRecord& person = protocolPerson(m_persons, record.KeyОрганизацииВКоллекции);
    const auto cell = [&](int column) { return sheet.Cells(row, column); };

    cell(1).setValue(core::Trim(OrganisationText(record, person)));
    cell(2).setValue(core::Trim(PeriodText(record)));
    cell(3).setValue(core::Trim(person.GetDocTypeName(record.CategoryType)));
    cell(4).setValue(core::Trim(diadoc::mDiadocDocuments::GetDocClass(record.CategoryClass).Name));
    QString statuses = diadoc::mDiadocStatusTexts::TranslateStatus(record.CategoryStatus);
    // When the status translates to nothing, the cell shows kAnyStatus instead of staying blank.
    if (statuses.isEmpty())
        statuses = QString::fromUtf16(kAnyStatus);
    cell(5).setValue(core::Trim(statuses));

    switch (kind) {
    case Sheet::Executed:
        // The count is written as text made by QString::number, not as a numeric value.
        cell(6).setValue(QString::number(record.DocumentsCount));
        break;
    case Sheet::Executing:
        cell(6).setValue(core::Trim(record.LastErrorDescription));
        break;
    case Sheet::SecondaryQueue:
        // On the retry sheet the cell stays blank when no error part is set.
        if (const QString error = ErrorText(record); !error.isEmpty())
            cell(6).setValue(core::Trim(error));
        break;
    case Sheet::MainQueue:
        break;
    }
}

QString ExcelProtocolRequests::OrganisationText(const AsyncTskRecord& record, const diadoc::PersonRecord& person)
{
    // With a department, the trimmed person name is followed by a comma and the department name;
    // without one, only the person name is returned, and writeRow trims it.
    if (!record.DepartmentId.isEmpty())
        return core::Trim(person.Name) + u", "_s + record.DepartmentName;
    return person.Name;
}

QString ExcelProtocolRequests::PeriodText(const AsyncTskRecord& record)
{
    // Both dates zero means no period and an empty cell; equal dates show a single day, and
    // different dates show the first, " - " and the last.
    if (record.DateFrom == 0.0 && record.DateTo == 0.0)
        return {};
    QString text = dayText(record.DateFrom);
    if (record.DateFrom != record.DateTo)
        text += u" - "_s + dayText(record.DateTo);
    return text;
}

QString ExcelProtocolRequests::ErrorText(const AsyncTskRecord& record)
{
    const QString text = record.ErrorNumber + u" | "_s + record.ErrorDescription + u" | "_s + record.ErrorSource
                         + u" | "_s + record.ErrorPlace;
    // When all four parts are empty, the joined text is only the separators, which is taken as no
    // error.
    return text == u" |  |  | "_s ? QString() : text;
}

} // namespace engine
