/*
 * Implements `RunWindow` over `frmDiadocUnloadDocs`: most methods forward to the window's own
 * methods, the rest read or write its controls in `m_c` directly. `runChoices` and `signedIn`
 * gather the form's state into the values a start needs, and the show methods write results back
 * into the form's boxes, labels and status panels.
 */
#include "RunWindowAdapter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include "DateBox.h"
#include "RunStatus.h"
#include "frmDiadocUnloadDocs.h"

namespace mainwindow {

namespace {

// A box counts as ticked when its value is 1; the greyed value does not.
bool ticked(const QCheckBox* box)
{
    return box->checkState() == Qt::Checked;
}

void selectTabByKey(QTabBar& tabs, const QString& key)
{
    // Selects the first tab whose data equals the key; a key no tab carries leaves the current tab
    // unchanged.
    for (int i = 0; i < tabs.count(); ++i) {
        if (tabs.tabData(i).toString() == key) {
            tabs.setCurrentIndex(i);
            return;
        }
    }
}

} // namespace

int RunWindowAdapter::busyMode() const
{
    return m_window.busyMode();
}

void RunWindowAdapter::SetBusyMode(int mode)
{
    m_window.SetBusyMode(mode);
}

void RunWindowAdapter::SaveParameters()
{
    m_window.SaveParameters();
}

run::RunRequest RunWindowAdapter::runChoices() const
{
    const MainWindowControls& c = m_window.m_c;
    run::RunRequest request;
    request.unloadFolder = c.thePath->text();
    request.from = c.theDateFrom->date();
    request.to = c.theDateTo->date();
    // `currentIndex` is -1 when the combo box has no selection; the clamp turns that into type 0.
    request.dateType = std::max(0, c.theComboBoxTypeDate->currentIndex());
    request.flags.withProtocol = ticked(c.theCheckProtocol);
    request.flags.withNoSended = ticked(c.theCheckNoSended);
    request.flags.withDeleted = ticked(c.theCheckDeleted);
    request.flags.withRevoked = ticked(c.theCheckRevoked);
    request.flags.withInternal = ticked(c.theCheckInternal);
    request.flags.withSignatureRejected = ticked(c.theCheckSignatureRejected);
    request.flags.onlyFinished = ticked(c.theCheckFinished);
    request.nodes = m_window.treeNodes();
    request.programCaption = m_window.MeCaption();
    // The dates the form has replaced go along with the request.
    request.replacedDates = m_window.m_replacedDates;
    return request;
}

run::Organisations RunWindowAdapter::signedIn() const
{
    run::Organisations organisations;
    // Persons are set only when the window holds some; otherwise the default of `Organisations`
    // stays.
    if (m_window.fPersons)
        organisations.persons = m_window.fPersons;
    organisations.nodes = m_window.treeNodes();
    return organisations;
}

void RunWindowAdapter::showUnloadFolder(const QString& folder)
{
    m_window.m_c.thePath->setText(folder);
}

void RunWindowAdapter::showNextStart(const QDate& from)
{
    // An invalid date, such as a default `QDate`, leaves the from box as it is.
    if (from.isValid())
        m_window.m_c.theDateFrom->setDate(from);
}

void RunWindowAdapter::setExecuteEnabled(bool enabled)
{
    m_window.m_c.theButtonExecute->setEnabled(enabled);
}

void RunWindowAdapter::selectQueueTabs(const QString& tasksKey, const QString& docsKey)
{
    selectTabByKey(*m_window.m_c.theTabsTasks, tasksKey);
    selectTabByKey(*m_window.m_c.theTabsDocs, docsKey);
}

void RunWindowAdapter::showTaskCounts(int empty, int documents)
{
    m_window.m_c.theEmptyTasks->setText(RunStatus::countText(empty));
    m_window.m_c.theDocsCountAll->setText(RunStatus::countText(documents));
}

void RunWindowAdapter::showFailureCounts(int listFailures, int downloadFailures)
{
    // Each counter is rewritten only when its value differs from the window's stored count, so an
    // unchanged count causes no update.
    if (listFailures != m_window.fTasksFailureCount)
        m_window.UpdateTasksFailureCounter(listFailures);
    if (downloadFailures != m_window.fDocsFailureCount)
        m_window.UpdateDocsFailureCounter(downloadFailures);
}

void RunWindowAdapter::showStatusText(int panel, const QString& text)
{
    // Panels are numbered from 1, so panel 1 is `statusPanels[0]`; a number outside 1 to 4 is
    // ignored.
    if (panel >= 1 && panel <= 4)
        m_window.m_c.statusPanels[panel - 1]->setText(text);
}

QString RunWindowAdapter::statusText(int panel) const
{
    // Reading is left to the window, with no range check here.
    return m_window.statusPanelText(panel);
}

bool RunWindowAdapter::takeTypedDates()
{
    return m_window.takeTypedDates();
}

core::DProgressBar& RunWindowAdapter::progressBar()
{
    return *m_window.m_c.theProgressBar;
}

void RunWindowAdapter::UpdateMaxDocsCountInOneList(int count)
{
    m_window.UpdateMaxDocsCountInOneList(count);
}

void RunWindowAdapter::resetCounters()
{
    m_window.resetCounters();
}

QueueViews& RunWindowAdapter::queueViews()
{
    return *m_window.m_queueViews;
}

} // namespace mainwindow
