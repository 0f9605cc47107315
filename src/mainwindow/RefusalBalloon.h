#pragma once

#include <QLabel>

namespace mainwindow {

// The reason a box refused what the person typed or pasted, shown under the box inside its own
// window, so that no change of the focus and no move of the mouse takes it away. It goes when its
// box changes or takes a date, or when the person clicks it. A container whose layout places the
// note makes room for it there; elsewhere the note lies under the box, over what is below.
class RefusalBalloon final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RefusalBalloon)

public:
    explicit RefusalBalloon(QWidget* parent);

    // Shows the reason: where the container's layout places the note, else right under the box,
    // as wide as the container allows.
    void showUnder(const QWidget& box, const QString& reason);
    // Hides the note and gives its room back.
    void withdraw();
    // The height in twips the note needs at this width in twips; 0 while it is hidden.
    int heightIn(int width) const;

signals:
    // The person clicked the balloon away.
    void dismissed();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The layout of the container when it places the note, else nullptr.
    QLayout* placing() const;
    // The container's layout places its controls anew at once, not at the event loop's next turn,
    // so that whoever reads a place after a note came or went reads the new one.
    void relayout() const;
};

} // namespace mainwindow
