#include <QApplication>
#include <QTabBar>
#include <QToolButton>

#include "MainWindowFixture.h"

using namespace Qt::StringLiterals;

namespace mainwindow::test {

namespace {

// Lets Qt carry out the layout requests that a change of size or of a caption posts.
void settle()
{
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

// Every caption with the count's place filled by a count of five digits.
void showFiveDigitCounts(QTabBar& tabs)
{
    for (int i = 0; i < tabs.count(); ++i) {
        const QString caption = tabs.tabText(i);
        tabs.setTabText(i, caption.left(caption.lastIndexOf(u'(') + 1) + u"99999)"_s);
    }
}

// Every tab lies whole within the part of the strip that its pane shows, its caption has the
// room its text takes, and no scroll arrow covers any of them.
void expectEveryTabReadable(const QTabBar& tabs)
{
    const QWidget& pane = *tabs.parentWidget();
    const QRect shown = QRect(QPoint(0, 0), tabs.size()).intersected(QRect(-tabs.pos(), pane.size()));
    for (int i = 0; i < tabs.count(); ++i) {
        const QRect tab = tabs.tabRect(i);
        EXPECT_TRUE(shown.contains(tab)) << tabs.objectName().toStdString() << ": " << tabs.tabText(i).toStdString();
        EXPECT_GE(tab.width(), tabs.fontMetrics().horizontalAdvance(tabs.tabText(i))) << tabs.tabText(i).toStdString();
    }
    for (const QToolButton* arrow : tabs.findChildren<QToolButton*>())
        EXPECT_FALSE(arrow->isVisible()) << tabs.objectName().toStdString() << ": a scroll arrow is shown";
}

using QueueTabsFitTest = MainWindowFixture;

// At the window's opening size every tab of both queue strips shows its whole caption, also with
// counts of five digits.
TEST_F(QueueTabsFitTest, EveryTabShowsWholeWithFiveDigitCountsAtTheOpeningSize)
{
    const auto window = load();
    window->show();
    settle();
    ASSERT_EQ(window->size(), QSize(942, 598)) << "the opening size";
    const MainWindowControls& c = window->controls();
    for (QTabBar* tabs : {c.theTabsTasks, c.theTabsDocs}) {
        showFiveDigitCounts(*tabs);
        // The last tab selected: a strip too narrow would scroll the first ones out of sight.
        tabs->setCurrentIndex(tabs->count() - 1);
    }
    settle();
    ASSERT_EQ(c.theTabsDocs->tabText(3), u"Выгружены (99999)"_s);
    expectEveryTabReadable(*c.theTabsTasks);
    expectEveryTabReadable(*c.theTabsDocs);
    testsupport::screenshot(*window, u"mainwindow-tabs-five-digits"_s);
}

} // namespace

} // namespace mainwindow::test
