/*
 * Remembers the main window's placement in the shared store, under the window's key and in twips.
 * The window, splitter and store are held by reference and must outlive this object. apply reads
 * each stored value, falling back to the design's value, and divides it by twips per pixel to
 * place the window. applyDefault sets the design values directly. store multiplies pixel geometry
 * back into twips and writes it.
 */
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QVariant>

#include "SSSplitter.h"
#include "core/VbNumbers.h"
#include "core/widgets/mN7GraphLight.h"
#include "frmDiadocUnloadDocs.h"
#include "platform/family/GlobalUtility.h"

using namespace Qt::StringLiterals;

namespace mainwindow {

namespace {

using Window = frmDiadocUnloadDocs;

QString pane(const char16_t* name)
{
    return QString::fromUtf16(name);
}

QString key()
{
    return QString::fromUtf16(Window::kPlacementKey);
}

// (whole − design) \ 2: the difference made whole, halves to even, then halved toward zero.
int centred(double whole, int design)
{
    // The integer division truncates toward zero. For example, whole 15360 and design 12000 give
    // 3360 / 2 = 1680. An odd difference of 1001 gives 500, and −1001 gives −500.
    return static_cast<int>(core::vbRoundHalfEven(whole - design)) / 2;
}

} // namespace

WindowPlacement::WindowPlacement(QMainWindow& window, SSSplitter& splitter, platform::family::GlobalUtility& utility)
    : m_window(window)
    , m_splitter(splitter)
    , m_utility(utility)
{
}

int WindowPlacement::centredLeft() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen the width counts as 0, so the left edge becomes minus half the design
    // width.
    const int screenWidth = screen == nullptr ? 0 : screen->geometry().width() * core::TwipsPerPixelX();
    return centred(screenWidth, Window::kDesignWidth);
}

int WindowPlacement::centredTop() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenHeight = screen == nullptr ? 0 : screen->geometry().height() * core::TwipsPerPixelY();
    return centred(screenHeight, Window::kDesignHeight);
}

double WindowPlacement::apply(bool minimised)
{
    const int tx = core::TwipsPerPixelX();
    const int ty = core::TwipsPerPixelY();
    // Left and Top are applied in separate moves, each keeping the other coordinate. Twips become
    // pixels by integer division: 1500 twips at 15 per pixel give 100 px.
    m_window.move(m_utility.RegistryGetLong(key(), u"Left"_s, centredLeft()) / tx, m_window.y());
    m_window.move(m_window.x(), m_utility.RegistryGetLong(key(), u"Top"_s, centredTop()) / ty);
    m_window.resize(m_utility.RegistryGetLong(key(), u"Width"_s, Window::kDesignWidth) / tx, m_window.height());
    m_window.resize(m_window.width(), m_utility.RegistryGetLong(key(), u"Height"_s, Window::kDesignHeight) / ty);
    if (minimised) {
        m_window.setWindowState(Qt::WindowMinimized);
        // Off screen nobody can restore the minimised window, and its painting would take memory
        // that the run needs: it is not painted at all, as a minimised window on a screen is not.
        if (QGuiApplication::platformName() == u"offscreen"_s)
            m_window.setUpdatesEnabled(false);
    } else {
        // Only a stored 2 maximises; any other value, including 1 (minimised), opens the window in
        // the normal state.
        const int state = m_utility.RegistryGetLong(key(), u"WindowState"_s, 0);
        m_window.setWindowState(state == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
    }
    const double filtersWidth =
        m_utility.RegistryGetLong(key(), u"PaneFiltersWidth"_s, Window::kDesignPaneFiltersWidth);
    m_splitter.setPaneWidth(pane(SSSplitter::kPaneFilters), filtersWidth);
    m_splitter.setPaneHeight(pane(SSSplitter::kPaneTasks),
                             m_utility.RegistryGetLong(key(), u"PaneTasksHeight"_s, Window::kDesignPaneTasksHeight));
    // The caller keeps this width so that resizing the window can give the filter pane its width
    // back.
    return filtersWidth;
}

void WindowPlacement::applyDefault()
{
    const int tx = core::TwipsPerPixelX();
    const int ty = core::TwipsPerPixelY();
    m_window.move(centredLeft() / tx, centredTop() / ty);
    m_window.resize(Window::kDesignWidth / tx, Window::kDesignHeight / ty);
    m_window.setWindowState(Qt::WindowNoState);
    m_splitter.setPaneWidth(pane(SSSplitter::kPaneFilters), Window::kDesignPaneFiltersWidth);
    m_splitter.setPaneHeight(pane(SSSplitter::kPaneTasks), Window::kDesignPaneTasksHeight);
}

int WindowPlacement::stateNumber() const
{
    // Minimised is tested first, so a maximised window that is minimised counts as 1.
    if (m_window.isMinimized())
        return 1;
    if (m_window.isMaximized())
        return 2;
    return 0;
}

void WindowPlacement::store()
{
    const int state = stateNumber();
    // A hidden or minimised window writes no state. A maximised one writes only its state, so the
    // stored geometry stays that of the last normal window.
    if (m_window.isVisible() && (state == 0 || state == 2)) {
        m_utility.RegistrySetValue(key(), u"WindowState"_s, QVariant::fromValue(static_cast<short>(state)));
        if (state == 0) {
            const float tx = float(core::TwipsPerPixelX());
            const float ty = float(core::TwipsPerPixelY());
            m_utility.RegistrySetValue(key(), u"Left"_s, QVariant::fromValue(float(m_window.x()) * tx));
            m_utility.RegistrySetValue(key(), u"Top"_s, QVariant::fromValue(float(m_window.y()) * ty));
            m_utility.RegistrySetValue(key(), u"Width"_s, QVariant::fromValue(float(m_window.width()) * tx));
            m_utility.RegistrySetValue(key(), u"Height"_s, QVariant::fromValue(float(m_window.height()) * ty));
        }
    }
    // The pane sizes are written whatever the window's state or visibility.
    m_utility.RegistrySetValue(key(), u"PaneTasksHeight"_s,
                               QVariant::fromValue(float(m_splitter.paneHeight(pane(SSSplitter::kPaneTasks)))));
    m_utility.RegistrySetValue(key(), u"PaneFiltersWidth"_s,
                               QVariant::fromValue(float(m_splitter.paneWidth(pane(SSSplitter::kPaneFilters)))));
}

} // namespace mainwindow
