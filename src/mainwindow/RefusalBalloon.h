#pragma once

#include <QLabel>

namespace mainwindow {

// The reason a box refused what the person typed or pasted, shown under the box inside its own
// window, so that no change of the focus and no move of the mouse takes it away. It goes when its
// box changes or takes a date, or when the person clicks it.
class RefusalBalloon final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RefusalBalloon)

public:
    explicit RefusalBalloon(QWidget* parent);

    // Shows the reason under the box, as wide as the box's container allows.
    void showUnder(const QWidget& box, const QString& reason);

signals:
    // The person clicked the balloon away.
    void dismissed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace mainwindow
