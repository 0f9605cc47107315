#pragma once

class QMainWindow;

namespace platform::family {
class GlobalUtility;
}

namespace mainwindow {

class SSSplitter;

// Where the main window stands on the screen: its position, size and state and the sizes of its
// two remembered panes, in twips under the window's key of the store; read at the load, written
// at the close.
class WindowPlacement final
{
public:
    WindowPlacement(QMainWindow& window, SSSplitter& splitter, platform::family::GlobalUtility& utility);

    // The stored placement, each missing value taking the design's (the window centred on the
    // primary screen). A window that opens minimised takes no stored state. Answers the width the
    // filter pane is to keep.
    double apply(bool minimised);
    // The design's placement: centred, at the design sizes, in the normal state.
    void applyDefault();
    // The panes always; the state of a visible window unless it is minimised; its position and
    // size only in the normal state.
    void store();

private:
    int centredLeft() const;
    int centredTop() const;
    // 0 normal, 1 minimised, 2 maximised.
    int stateNumber() const;

    QMainWindow& m_window;
    SSSplitter& m_splitter;
    platform::family::GlobalUtility& m_utility;
};

} // namespace mainwindow
