/*
 * A workbook's name, sheets and active sheet, and how it is saved and closed. Every public member
 * first calls checkOpen, which raises while the application is not running or once markClosed has
 * run. SaveAs copies the bytes of a workbook opened from a file and renders any other, then takes
 * the new file's path and name.
 */
#include "Workbook.h"

#include <QFileInfo>

#include "Application.h"
#include "ExcelError.h"
#include "Sheets.h"
#include "WorkbookFile.h"
#include "Workbooks.h"
#include "Worksheet.h"

namespace platform::excel {

Workbook::Workbook(excel::Application& application, QString name)
    : m_application(application)
    , m_name(std::move(name))
    , m_sheets(std::make_unique<excel::Sheets>(*this))
{
}

Workbook::~Workbook() = default;

QString Workbook::Name() const
{
    checkOpen();
    return m_name;
}

QString Workbook::FullName() const
{
    checkOpen();
    // A workbook never saved has no full name yet, so its plain name stands in.
    return m_fullName.isEmpty() ? m_name : m_fullName;
}

excel::Sheets& Workbook::Sheets()
{
    checkOpen();
    return *m_sheets;
}

Worksheet& Workbook::ActiveSheet()
{
    checkOpen();
    if (!m_activeSheet)
        error::raiseApplicationDefined();
    return *m_activeSheet;
}

void Workbook::Activate()
{
    checkOpen();
    m_application.setActiveWorkbook(this);
}

void Workbook::SaveAs(const QString& fileName)
{
    checkOpen();
    // A workbook opened from a file keeps that flag after SaveAs: saving a.xlsx as b.xlsx and then
    // as c.xlsx copies b.xlsx.
    if (m_openedFromFile)
        WorkbookFile::copy(m_fullName, fileName);
    else
        WorkbookFile::save(*this, fileName);
    const QFileInfo info(fileName);
    m_fullName = info.absoluteFilePath();
    m_name = info.fileName();
}

void Workbook::Close(bool saveChanges)
{
    checkOpen();
    // Only a workbook made here and saved under a name before is saved again; a read-only one or
    // one opened from a file is closed unsaved.
    if (saveChanges && !m_fullName.isEmpty() && !m_readOnly && !m_openedFromFile)
        SaveAs(m_fullName);
    m_application.Workbooks().close(*this);
}

void Workbook::checkOpen() const
{
    m_application.checkRunning();
    if (m_closed)
        error::raise(error::kObjectDisconnected, QString::fromUtf16(error::kObjectDisconnectedText));
}

void Workbook::markClosed()
{
    // Sheets go first; with m_closed set, every later call on the workbook raises the disconnected
    // error.
    m_sheets->clear();
    m_activeSheet = nullptr;
    m_closed = true;
}

void Workbook::setOpenedFrom(const QString& fileName, bool readOnly)
{
    m_fullName = fileName;
    m_openedFromFile = true;
    m_readOnly = readOnly;
}

} // namespace platform::excel
