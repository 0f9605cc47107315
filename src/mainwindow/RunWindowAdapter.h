#pragma once

#include "RunWindow.h"

namespace mainwindow {

class frmDiadocUnloadDocs;

// The main window as the window's side of a run reaches it: the choices it shows, its busy mode,
// the queue tabs, the counters and the status texts. It only reads and writes the window's
// controls and state; the window's own procedures (the busy mode, the stored choices, the
// counters) stay the window's.
class RunWindowAdapter final : public RunWindow
{
public:
    explicit RunWindowAdapter(frmDiadocUnloadDocs& window)
        : m_window(window)
    {
    }

    int busyMode() const override;
    void SetBusyMode(int mode) override;
    void SaveParameters() override;
    run::RunRequest runChoices() const override;
    run::Organisations signedIn() const override;
    void showUnloadFolder(const QString& folder) override;
    void showNextStart(const QDate& from) override;
    void setExecuteEnabled(bool enabled) override;
    void selectQueueTabs(const QString& tasksKey, const QString& docsKey) override;
    void showTaskCounts(int empty, int documents) override;
    void showFailureCounts(int listFailures, int downloadFailures) override;
    void UpdateMaxDocsCountInOneList(int count) override;
    void resetCounters() override;
    void showStatusText(int panel, const QString& text) override;
    QString statusText(int panel) const override;
    bool takeTypedDates() override;
    core::DProgressBar& progressBar() override;
    QueueViews& queueViews() override;

private:
    frmDiadocUnloadDocs& m_window;
};

} // namespace mainwindow
