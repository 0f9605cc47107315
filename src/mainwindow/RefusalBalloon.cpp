#include "RefusalBalloon.h"

#include <algorithm>

#include <QLayout>
#include <QMouseEvent>
#include <QPalette>

#include "dialogs/Twips.h"

namespace mainwindow {

namespace {

constexpr int kMargin = 4; // pixels between the balloon and the edges of its container
constexpr int kGap = 2;    // pixels between the box and the balloon under it

} // namespace

RefusalBalloon::RefusalBalloon(QWidget* parent)
    : QLabel(parent)
{
    setWordWrap(true);
    // A note cut short by a small window still shows how its reason begins.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameShape(QFrame::Box);
    setMargin(3);
    setAutoFillBackground(true);
    // The colours of a tooltip: it reads as a note about the box, not as a part of the form.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::ToolTipText));
    setPalette(colours);
    setCursor(Qt::PointingHandCursor);
    hide();
}

void RefusalBalloon::showUnder(const QWidget& box, const QString& reason)
{
    setText(reason);
    setToolTip(reason);
    if (placing() != nullptr) {
        show();
        relayout();
        return;
    }
    const QWidget* container = parentWidget();
    const QPoint below = box.mapTo(container, QPoint(0, box.height() + kGap));
    const int width = std::max(box.width(), container->width() - 2 * kMargin);
    const int left = std::clamp(below.x(), kMargin, std::max(kMargin, container->width() - kMargin - width));
    setGeometry(left, below.y(), width, heightForWidth(width));
    show();
    raise();
}

void RefusalBalloon::withdraw()
{
    if (isHidden())
        return;
    hide();
    relayout();
}

int RefusalBalloon::heightIn(int width) const
{
    return isHidden() ? 0 : dialogs::pixelsToTwips(heightForWidth(dialogs::twipsToPixels(width)));
}

void RefusalBalloon::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    withdraw();
    emit dismissed();
}

QLayout* RefusalBalloon::placing() const
{
    QLayout* layout = parentWidget()->layout();
    return layout != nullptr && layout->indexOf(this) >= 0 ? layout : nullptr;
}

void RefusalBalloon::relayout() const
{
    if (QLayout* layout = placing()) {
        layout->invalidate();
        layout->activate();
    }
}

} // namespace mainwindow
