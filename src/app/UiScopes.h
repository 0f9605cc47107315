#pragma once

#include <functional>

#include <QString>

#include "core/widgets/QtUiServices.h"

class QWidget;

namespace app {

// The ui's hooks into objects of the window's start hold only as long as those objects: each is
// set for the life of one of these and taken back when it ends, by whatever way the start is left,
// so that a failure reported after the start never reaches an object that is gone.

// What a box would show goes to this sink too (unattended, the run log) while this lives.
class ScopedUnattendedSink final
{
public:
    ScopedUnattendedSink(core::QtUiServices& ui, std::function<void(const QString&)> sink)
        : m_ui(ui)
    {
        m_ui.setUnattendedSink(std::move(sink));
    }
    ~ScopedUnattendedSink() { m_ui.setUnattendedSink({}); }
    ScopedUnattendedSink(const ScopedUnattendedSink&) = delete;
    ScopedUnattendedSink& operator=(const ScopedUnattendedSink&) = delete;

private:
    core::QtUiServices& m_ui;
};

// The ui's boxes open over this window while this lives.
class ScopedParentWindow final
{
public:
    ScopedParentWindow(core::QtUiServices& ui, QWidget* window)
        : m_ui(ui)
    {
        m_ui.setParentWindow(window);
    }
    ~ScopedParentWindow() { m_ui.setParentWindow(nullptr); }
    ScopedParentWindow(const ScopedParentWindow&) = delete;
    ScopedParentWindow& operator=(const ScopedParentWindow&) = delete;

private:
    core::QtUiServices& m_ui;
};

} // namespace app
