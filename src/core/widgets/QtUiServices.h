#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "core/UiServices.h"

class QMessageBox;
class QWidget;

namespace core {

// UiServices on Qt's widgets. Unattended, no box is shown: its title and text go to standard
// error and to the sink that the run sets (the run log), and the default answer is taken. Once
// the program is ending, the boxes open are answered as a person who stops or declines would, and
// later ones are not shown: they are written out as unattended, with that answer.
class QtUiServices final : public UiServices
{
public:
    explicit QtUiServices(bool unattended, QWidget* parent = nullptr);
    ~QtUiServices() override;

    void setParentWindow(QWidget* parent) { m_parent = parent; }
    void setUnattendedSink(std::function<void(const QString&)> sink) { m_sink = std::move(sink); }

    bool isUnattended() const override { return m_unattended; }
    int msgBox(const QString& prompt, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString browseForFolder(const QString& title, const QString& startFolder) override;
    MousePointer mousePointer() const override { return m_pointer; }
    void setMousePointer(MousePointer pointer) override;
    void processEvents() override;
    void stopWaiting() override;
    std::unique_ptr<platform::family::ErrorDialog> createErrorDialog() override;
    std::unique_ptr<platform::family::SplashWindow> createSplashWindow() override;

private:
    void writeUnattended(const QString& title, const QString& text, const QString& answer) const;

    bool m_unattended = false;
    bool m_stopWaiting = false;
    QWidget* m_parent = nullptr;
    // The message boxes on screen, innermost last, with their styles.
    std::vector<std::pair<QMessageBox*, int>> m_openBoxes;
    MousePointer m_pointer = MousePointer::Default;
    std::function<void(const QString&)> m_sink;
};

} // namespace core
