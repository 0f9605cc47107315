/*
 * Shows the records of a task list or a document list as read-only text cells, read from the list
 * given to showList each time a cell is asked for. QueueTableModel holds the column captions, the
 * row count and the selected tab key. Each subclass supplies listCount and cellText, and its
 * static text turns one record and a column into a string; some columns are filled only for
 * certain tab keys. The model copies no rows and keeps only a count, so setRowCount and
 * rowsChanged are what tell views which rows to insert, remove or repaint. A failure while
 * building a cell is logged once per showing, and that cell shows empty.
 */
#include "QueueModels.h"

#include <algorithm>
#include <exception>

#include "base/Error.h"
#include "core/DateText.h"
#include "diadoc/AsyncDocRecord.h"
#include "diadoc/AsyncTskRecord.h"
#include "diadoc/PersonRecord.h"
#include "diadoc/RecordList.h"
#include "diadoc/VbDate.h"
#include "diadoc/mDiadocDocuments.h"
#include "diadoc/mDiadocStatusTexts.h"
#include "engine/ProtocolTexts.h"
#include "platform/diadoc/Variant.h"

using namespace Qt::StringLiterals;

namespace mainwindow {

namespace {

// Joins the error fields of a record into the single text of the reason column.
const QString kErrorSeparator = u" | "_s;

// Turns a tab key constant into a QString so it can be compared with the keys held as strings;
// fromUtf16 reads up to the terminating null.
QString key(const char16_t* tabKey)
{
    return QString::fromUtf16(tabKey);
}

// VB's Trim: blanks only.
QString trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Only the space character is stripped; tabs and line breaks stay. Example: "  Org " gives
    // "Org", and an all-blank text gives an empty one because first reaches last.
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return text.mid(first, last - first);
}

// Throws when there is no collection, so that data() logs the failure and shows an empty cell
// instead.
diadoc::PersonRecord& personOf(const diadoc::PersonsCollection* persons, const QString& organisationKey)
{
    if (persons == nullptr)
        throw core::objectNotSet();
    return *persons->Item(organisationKey);
}

// With a department, the name is trimmed of blanks and followed by ", " and the department;
// without one, the name is returned untrimmed. Example: "Org  " with "Sales" gives "Org, Sales".
QString organisationText(const diadoc::PersonsCollection* persons, const QString& organisationKey, bool withDepartment,
                         const QString& departmentName)
{
    const QString& name = personOf(persons, organisationKey).Name;
    return withDepartment ? trimBlanks(name) + u", "_s + departmentName : name;
}

// Converts the day number through VbDate and formats it with the shared date format.
QString dayText(double day)
{
    return diadoc::VbDate::toDateTime(day).toString(QString::fromUtf16(core::kDateFormat));
}

// Rethrows the captured exception to read its text: a core::Error gives its description, a
// std::exception gives its what() in the local 8-bit encoding, and anything else gives a fixed
// fallback text.
QString describe(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const core::Error& e) {
        return e.description();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return u"неизвестная ошибка"_s;
    }
}

} // namespace

// The captions fix the number of columns. With no log function given, failures go to qWarning.
QueueTableModel::QueueTableModel(QStringList captions, CellLog log, QObject* parent)
    : QAbstractTableModel(parent)
    , m_captions(std::move(captions))
    , m_log(std::move(log))
{
    if (!m_log)
        m_log = [](const QString& line) { qWarning("%s", qUtf8Printable(line)); };
}

int QueueTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : m_rows;
}

int QueueTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_captions.size());
}

QVariant QueueTableModel::data(const QModelIndex& index, int role) const
{
    // Rows past the list's current count give nothing. m_rows changes only through setRowCount, so
    // the view can still hold more rows than a list that shrank before the next refresh.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= listCount())
        return {};
    try {
        return cellText(index.row(), index.column());
    } catch (...) {
        // Only the first failure since startShowing is logged, so that a broken column does not
        // repeat at every repaint. The row is reported counted from 1 and the column from 0.
        if (!m_logged) {
            m_logged = true;
            m_log(objectName() + u": строка "_s + QString::number(index.row() + 1) + u", столбец "_s
                  + QString::number(index.column()) + u": "_s + describe(std::current_exception()));
        }
        return QString();
    }
}

QVariant QueueTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Horizontal display captions come from m_captions; any other section, orientation or role
    // falls back to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_captions.size())
        return m_captions.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags QueueTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void QueueTableModel::setRowCount(int count)
{
    // Negative counts clamp to 0. Growth is announced as rows inserted at the end, shrinking as
    // rows removed from the end, and equal counts signal nothing. Example: 5 to 8 inserts rows
    // 5..7; 8 to 3 removes rows 3..7.
    count = std::max(0, count);
    if (count > m_rows) {
        beginInsertRows({}, m_rows, count - 1);
        m_rows = count;
        endInsertRows();
    } else if (count < m_rows) {
        beginRemoveRows({}, count, m_rows - 1);
        m_rows = count;
        endRemoveRows();
    }
}

void QueueTableModel::rowsChanged(int first, int last)
{
    // Clips the range to the existing rows and repaints all columns of it; an empty or inverted
    // range, such as last = -1, signals nothing.
    first = std::max(0, first);
    last = std::min(last, m_rows - 1);
    if (first <= last)
        emit dataChanged(index(first, 0), index(last, columnCount() - 1), {Qt::DisplayRole});
}

void QueueTableModel::setColumnCaption(int column, const QString& caption)
{
    // Out-of-range columns and unchanged captions are ignored, so repeated tab updates emit no
    // header change.
    if (column < 0 || column >= m_captions.size() || m_captions.at(column) == caption)
        return;
    m_captions[column] = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void QueueTableModel::startShowing(const QString& tabKey)
{
    // Switching tabs resets the once-only log and fits the row count to the new list. The rows
    // that were there before and remain are then repainted, since they may now show other records.
    // Example: 10 rows before and 4 in the new list removes rows 4..9 and repaints 0..3.
    m_tabKey = tabKey;
    m_logged = false;
    const int before = m_rows;
    setRowCount(listCount());
    rowsChanged(0, std::min(before, m_rows) - 1);
}

// The order of the eight captions is the column numbering used by text().
TasksQueueModel::TasksQueueModel(PersonsSource persons, CellLog log, QObject* parent)
    : QueueTableModel({u"Количество документов"_s, u"Причина постановки в очередь на повторный запуск"_s,
                       u"Организация, подразделение"_s, u"Период"_s, u"Тип документов"_s, u"Вх., исх., внутренний"_s,
                       u"Статус документов"_s, u"Причина неудачи предыдущей попытки  запроса"_s},
                      std::move(log), parent)
    , m_persons(std::move(persons))
{
}

void TasksQueueModel::showList(const diadoc::AsyncTskList* list, const QString& tabKey)
{
    // Only the pointer is kept; the list must outlive its showing, or be replaced through
    // showList(nullptr, ...).
    m_list = list;
    startShowing(tabKey);
}

int TasksQueueModel::listCount() const
{
    // No list shows as zero rows.
    return m_list ? m_list->Count() : 0;
}

QString TasksQueueModel::cellText(int row, int column) const
{
    // Model rows count from 0 and Item counts from 1. The persons collection is fetched anew for
    // each cell and is null when no source is set.
    return text(*m_list->Item(row + 1), column, tabKey(), m_persons ? m_persons() : nullptr);
}

QString TasksQueueModel::text(const diadoc::AsyncTskRecord& rec, int column, const QString& tabKey,
                              const diadoc::PersonsCollection* persons)
{
    // Column 1 is filled only on the secondary queue tab and column 7 only on the executing list
    // tab.
    switch (column) {
    case 0:
        return QString::number(rec.DocumentsCount);
    case 1:
        if (tabKey != key(tabkey::kSecondaryQueue))
            return {};
        return QStringList{rec.ErrorNumber, rec.ErrorDescription, rec.ErrorSource, rec.ErrorPlace}.join(
            kErrorSeparator);
    case 2:
        // The department is appended only when the record has a department id.
        return organisationText(persons, rec.KeyОрганизацииВКоллекции, !rec.DepartmentId.isEmpty(), rec.DepartmentName);
    case 3: {
        // Two zero dates give an empty cell. Equal dates show one day, otherwise the cell shows
        // "from - to".
        if (rec.DateFrom == 0.0 && rec.DateTo == 0.0)
            return {};
        QString period = dayText(rec.DateFrom);
        if (rec.DateTo != rec.DateFrom)
            period += u" - "_s + dayText(rec.DateTo);
        return period;
    }
    case 4:
        // Throws like personOf when the persons collection is missing.
        return personOf(persons, rec.KeyОрганизацииВКоллекции).GetDocTypeName(rec.CategoryType);
    case 5:
        return diadoc::mDiadocDocuments::GetDocClass(rec.CategoryClass).Name;
    case 6: {
        const QString status = diadoc::mDiadocStatusTexts::TranslateStatus(rec.CategoryStatus);
        // An empty translation shows a fixed text in place of a status.
        return status.isEmpty() ? u"любой"_s : status;
    }
    case 7:
        return tabKey == key(tabkey::kExecutingList) ? rec.LastErrorDescription : QString();
    default:
        return {};
    }
}

DocsQueueModel::DocsQueueModel(PersonsSource persons, CellLog log, QObject* parent)
    : QueueTableModel({u"Id документа"_s, u"Причина постановки в очередь на повторную попытку выгрузки"_s,
                       u"Получен или отправлен"_s, u"Организация, подразделение"_s, u"Дата документа"_s, u"Номер"_s,
                       u"Название"_s, u"Тип"_s, u"Вх., исх., внутренний"_s, u"Статусы"_s,
                       u"Причина неудачи предыдущей попытки выгрузки"_s},
                      std::move(log), parent)
    , m_persons(std::move(persons))
{
}

void DocsQueueModel::showList(const diadoc::AsyncDocList* list, const QString& tabKey)
{
    m_list = list;
    startShowing(tabKey);
}

int DocsQueueModel::listCount() const
{
    return m_list ? m_list->Count() : 0;
}

QString DocsQueueModel::cellText(int row, int column) const
{
    // Same row mapping as the task model: the model row plus 1 gives the list item.
    return text(*m_list->Item(row + 1), column, tabKey(), m_persons ? m_persons() : nullptr);
}

QString DocsQueueModel::statusesText(const diadoc::AsyncDocRecord& rec)
{
    return engine::ProtocolTexts::statusesText(rec, u";\r\n", true);
}

QString DocsQueueModel::text(const diadoc::AsyncDocRecord& rec, int column, const QString& tabKey,
                             const diadoc::PersonsCollection* persons)
{
    switch (column) {
    case 0:
        return rec.DocumentId;
    case 1:
        // The secondary queue shows all four error fields. The ignored list shows the description
        // alone when there is no source, else number, description and source. Other tabs show
        // nothing.
        if (tabKey == key(tabkey::kSecondaryQueue))
            return QStringList{rec.ErrorNumber, rec.ErrorDescription, rec.ErrorSource, rec.ErrorPlace}.join(
                kErrorSeparator);
        if (tabKey == key(tabkey::kIgnoredList)) {
            if (rec.ErrorSource.isEmpty())
                return rec.ErrorDescription;
            return QStringList{rec.ErrorNumber, rec.ErrorDescription, rec.ErrorSource}.join(kErrorSeparator);
        }
        return {};
    case 2:
        // The timestamp is shown only when IsDateEmpty finds it not empty.
        return diadoc::mDiadocDocuments::IsDateEmpty(platform::diadoc::Variant(rec.Timestamp)) ? QString()
                                                                                               : rec.Timestamp;
    case 3:
        // Unlike the task model, the department is appended when its name, not its id, is
        // non-empty.
        return organisationText(persons, rec.KeyОрганизацииВКоллекции, !rec.DepartmentName.isEmpty(),
                                rec.DepartmentName);
    case 4:
        return rec.DocumentDate;
    case 5:
        return rec.DocumentNumber;
    case 6:
        return rec.DocumentName;
    case 7:
        return personOf(persons, rec.KeyОрганизацииВКоллекции).GetDocTypeName(rec.TypeNamedId);
    case 8:
        return diadoc::mDiadocDocuments::GetDocClass(rec.Direction).Name;
    case 9:
        return statusesText(rec);
    case 10:
        // The last error is shown only on the unloading list tab.
        return tabKey == key(tabkey::kUnloadingList) ? rec.LastErrorDescription : QString();
    default:
        return {};
    }
}

} // namespace mainwindow
