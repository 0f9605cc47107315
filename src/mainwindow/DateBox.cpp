#include "DateBox.h"

#include <algorithm>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOption>
#include <QWheelEvent>

#include "RefusalBalloon.h"
#include "core/DateText.h"

using namespace Qt::StringLiterals;

namespace mainwindow {

namespace {

// A two-digit year is read as desktops read it: 30 to 99 in the 1900s, 00 to 29 in the 2000s.
constexpr int kTwoDigitYearsFrom = 1930;
// The range a desktop date box offers unless it is told another.
const QDate kFirstDate(1752, 9, 14);
const QDate kLastDate(9999, 12, 31);
// The date a box shows before it is given one.
const QDate kFirstShown(2000, 1, 1);
// Light red under a refused date, as a form marks a field it did not take.
const QColor kRefusedBase(255, 210, 210);
constexpr int kArrowSize = 12; // pixels of the calendar button's arrow

bool isSeparator(QChar c)
{
    return c == u'.' || c == u',' || c == u'/' || c == u'-';
}

// Blanks and line ends around the text dropped, every separator made a dot.
QString normalised(const QString& text)
{
    QString result = text.trimmed();
    for (QChar& c : result) {
        if (isSeparator(c))
            c = u'.';
    }
    return result;
}

// The text can still grow into a whole date: up to eight digits, or a day and a month of one or
// two digits and a year of up to four, separated by dots.
bool mayBecomeWhole(const QString& text)
{
    static const QRegularExpression kBeginning(
        QRegularExpression::anchoredPattern(uR"(\d{0,8}|\d{1,2}\.(\d{1,2}(\.\d{0,4})?)?)"_s));
    return kBeginning.match(text).hasMatch();
}

// Digits in ASCII only: the box shows no others, and QChar::isDigit takes every script's.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

int number(QStringView digits, qsizetype least, qsizetype most)
{
    if (digits.size() < least || digits.size() > most)
        return -1;
    for (const QChar c : digits) {
        if (!isDigit(c))
            return -1;
    }
    return digits.toInt();
}

int year(QStringView digits)
{
    if (digits.size() == 2) {
        const int yy = number(digits, 2, 2);
        return yy < 0 ? -1 : kTwoDigitYearsFrom + (yy - kTwoDigitYearsFrom % 100 + 100) % 100;
    }
    return number(digits, 4, 4);
}

struct WholeParts
{
    int day = -1;
    int month = -1;
    int year = -1;

    bool read() const { return day >= 0 && month >= 0 && year >= 0; }
};

// The parts of a normalised text.
WholeParts wholeParts(const QString& text)
{
    WholeParts parts;
    const QStringView view(text);
    const QStringList split = text.split(u'.');
    if (split.size() == 1 && (text.size() == 8 || text.size() == 6)) {
        parts.day = number(view.mid(0, 2), 2, 2);
        parts.month = number(view.mid(2, 2), 2, 2);
        parts.year = year(view.mid(4));
    } else if (split.size() == 3) {
        parts.day = number(split[0], 1, 2);
        parts.month = number(split[1], 1, 2);
        parts.year = year(split[2]);
    }
    return parts;
}

enum class DatePart
{
    Day,
    Month,
    Year,
};

// Where the cursor stands in a normalised date text: dd.mm.yyyy (parts of any length) up to the
// first dot is the day, up to the second the month, then the year; eight or six digits without
// dots hold two for the day and two for the month.
DatePart partAt(const QString& text, qsizetype offset)
{
    const QString read = normalised(text);
    const qsizetype at = std::clamp<qsizetype>(offset, 0, read.size());
    if (read.contains(u'.')) {
        const qsizetype dots = QStringView(read).left(at).count(u'.');
        return dots == 0 ? DatePart::Day : dots == 1 ? DatePart::Month : DatePart::Year;
    }
    return at <= 2 ? DatePart::Day : at <= 4 ? DatePart::Month : DatePart::Year;
}

// The end of the part in the text the box shows (dd.mm.yyyy).
int partEnd(DatePart part)
{
    return part == DatePart::Day ? 2 : part == DatePart::Month ? 5 : 10;
}

// The down arrow of a drop-down list, drawn by the style.
QIcon arrowIcon(const QWidget& box)
{
    QPixmap pixmap(kArrowSize, kArrowSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOption option;
    option.initFrom(&box);
    option.rect = pixmap.rect();
    box.style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, &box);
    return QIcon(pixmap);
}

// A key that types a character into the text.
bool typesText(const QKeyEvent& event)
{
    const QString text = event.text();
    return !text.isEmpty() && text.at(0).isPrint()
           && (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
}

} // namespace

DateBox::DateBox(QWidget* parent)
    : QLineEdit(parent)
    , m_date(kFirstShown)
    , m_minimum(kFirstDate)
    , m_maximum(kLastDate)
{
    showDate();
    QAction* open = addAction(arrowIcon(*this), QLineEdit::TrailingPosition);
    open->setToolTip(u"Календарь (F4)"_s);
    connect(open, &QAction::triggered, this, &DateBox::showCalendar);
    // Any change the person makes to the text ends what a refusal said about the text before.
    connect(this, &QLineEdit::textEdited, this, &DateBox::clearRefusal);
}

DateBox::~DateBox()
{
    // The balloon lives in the box's container, which may outlive the box.
    if (!m_balloon.isNull())
        m_balloon->deleteLater();
}

QDate DateBox::parseWhole(const QString& text)
{
    const WholeParts parts = wholeParts(normalised(text));
    return parts.read() ? QDate(parts.year, parts.month, parts.day) : QDate();
}

void DateBox::setDate(const QDate& date)
{
    if (!date.isValid())
        return;
    clearRefusal();
    const QDate shown = std::clamp(date, m_minimum, m_maximum);
    const bool changed = shown != m_date;
    m_date = shown;
    showDate();
    if (changed)
        emit dateChanged(m_date);
}

void DateBox::setDateRange(const QDate& minimum, const QDate& maximum)
{
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
    setDate(m_date);
}

RefusalBalloon* DateBox::refuseInto(RefusalBalloon* balloon)
{
    if (m_balloon)
        m_balloon->deleteLater();
    m_balloon = balloon;
    m_balloon->setObjectName(objectName() + u"Refusal"_s);
    connect(m_balloon, &RefusalBalloon::dismissed, this, &DateBox::clearRefusal);
    return balloon;
}

bool DateBox::takeText()
{
    if (isModified())
        take(textToRead());
    return !isRefused();
}

void DateBox::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        event->accept();
        paste(QClipboard::Clipboard);
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if ((key == Qt::Key_F4 && modifiers == Qt::NoModifier)
        || ((key == Qt::Key_Down || key == Qt::Key_Up) && modifiers == Qt::AltModifier)) {
        event->accept();
        showCalendar();
        return;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && modifiers == Qt::NoModifier) {
        event->accept();
        step(key == Qt::Key_Up ? 1 : -1);
        return;
    }
    if (key == Qt::Key_Escape && (isModified() || isRefused())) {
        // The typing is given up, or the refusal seen: the box shows its date.
        event->accept();
        clearRefusal();
        showDate();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        takeText();
        QLineEdit::keyPressEvent(event);
        return;
    }
    // A key only edits the text: "2.12.2024" on the way to "20.12.2024" looks whole and is not.
    if (typesText(*event))
        beginTyping();
    QLineEdit::keyPressEvent(event);
}

void DateBox::focusOutEvent(QFocusEvent* event)
{
    // The calendar, a menu or another window in front leaves the typing where it is.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        takeText();
    QLineEdit::focusOutEvent(event);
}

void DateBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() && !isReadOnly()) {
        event->accept();
        paste(QClipboard::Selection);
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void DateBox::wheelEvent(QWheelEvent* event)
{
    // Only under the focus: a wheel turned to scroll the window past the box changes no date.
    const int delta = event->angleDelta().y();
    if (!hasFocus() || delta == 0) {
        QLineEdit::wheelEvent(event);
        return;
    }
    event->accept();
    step(delta > 0 ? 1 : -1);
}

void DateBox::dropEvent(QDropEvent* event)
{
    if (isReadOnly() || !event->mimeData()->hasText()) {
        QLineEdit::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    // A text dropped on the box is the box's new text, wherever it fell.
    selectAll();
    m_typedBetween = Surroundings{};
    insertRead(event->mimeData()->text());
}

void DateBox::contextMenuEvent(QContextMenuEvent* event)
{
    const std::unique_ptr<QMenu> menu(contextMenu());
    menu->exec(event->globalPos());
}

std::unique_ptr<QMenu> DateBox::contextMenu()
{
    // The items and texts of any text box's menu (Qt's own, in the catalogue's language), built
    // here because Qt's menu gives its paste no handle to replace it by: the paste is the box's
    // own, which reads the pasted text as Ctrl+V does.
    auto menu = std::make_unique<QMenu>(this);
    const bool editable = !isReadOnly();
    const bool selected = hasSelectedText();
    const auto add = [this, &menu](const QString& text, QKeySequence::StandardKey keys, const QString& icon,
                                   bool enabled, auto slot) {
        QString shown = text;
        if (QGuiApplication::styleHints()->showShortcutsInContextMenus() && keys != QKeySequence::UnknownKey)
            shown += u'\t' + QKeySequence(keys).toString(QKeySequence::NativeText);
        QAction* action = menu->addAction(QIcon::fromTheme(icon), shown);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, slot);
    };
    if (editable) {
        add(QLineEdit::tr("&Undo"), QKeySequence::Undo, u"edit-undo"_s, isUndoAvailable(), &DateBox::undo);
        add(QLineEdit::tr("&Redo"), QKeySequence::Redo, u"edit-redo"_s, isRedoAvailable(), &DateBox::redo);
        menu->addSeparator();
        add(QLineEdit::tr("Cu&t"), QKeySequence::Cut, u"edit-cut"_s, selected, &DateBox::cut);
    }
    add(QLineEdit::tr("&Copy"), QKeySequence::Copy, u"edit-copy"_s, selected, &DateBox::copy);
    if (editable) {
        add(QLineEdit::tr("&Paste"), QKeySequence::Paste, u"edit-paste"_s,
            !QGuiApplication::clipboard()->text().isEmpty(), &DateBox::pasteClipboard);
        add(QLineEdit::tr("Delete"), QKeySequence::UnknownKey, u"edit-delete"_s, selected, &DateBox::del);
    }
    menu->addSeparator();
    add(QLineEdit::tr("Select All"), QKeySequence::SelectAll, u"edit-select-all"_s,
        !text().isEmpty() && selectedText() != text(), &DateBox::selectAll);
    return menu;
}

void DateBox::pasteClipboard()
{
    paste(QClipboard::Clipboard);
}

void DateBox::beginTyping()
{
    if (isModified())
        return;
    clearRefusal();
    if (!hasSelectedText())
        selectAll();
    const QString shown = text();
    const int start = selectionStart();
    m_typedBetween = Surroundings{shown.left(start), shown.mid(start + selectedText().size())};
}

void DateBox::paste(QClipboard::Mode mode)
{
    if (isReadOnly())
        return;
    beginTyping();
    insertRead(QGuiApplication::clipboard()->text(mode));
}

void DateBox::insertRead(const QString& text)
{
    clearRefusal();
    // A spreadsheet's cell comes with a line end; blanks around a date are no part of it.
    insert(text.trimmed());
    setModified(true);
    takeText();
}

DateBox::Reading DateBox::trimmedPart(qsizetype from, qsizetype size) const
{
    const QString all = text();
    const QStringView part = QStringView(all).mid(from, size);
    qsizetype blanks = 0;
    while (blanks < part.size() && part.at(blanks).isSpace())
        ++blanks;
    return {part.trimmed().toString(), from + blanks};
}

std::optional<DateBox::Reading> DateBox::typedPart() const
{
    if (!m_typedBetween)
        return std::nullopt;
    const QString all = text();
    const qsizetype around = m_typedBetween->before.size() + m_typedBetween->after.size();
    if (all.size() <= around || !all.startsWith(m_typedBetween->before) || !all.endsWith(m_typedBetween->after))
        return std::nullopt;
    return trimmedPart(m_typedBetween->before.size(), all.size() - around);
}

DateBox::Reading DateBox::textToRead() const
{
    // A whole date typed over a selection is that date, taken or refused as one: "11.12.24" typed
    // over "31.12.20" of "31.12.2024" is no reason to read the year 2424 from what the selection
    // left. Anything less typed there (a day, a month, a blank) is read with what stands around it.
    if (const std::optional<Reading> typed = typedPart(); typed && wholeParts(normalised(typed->text)).read())
        return *typed;
    return trimmedPart(0, text().size());
}

void DateBox::take(const Reading& reading)
{
    const QString shown = text().trimmed();
    // Everything typed was taken back: as if nothing had been.
    if (shown.isEmpty()) {
        showDate();
        return;
    }
    const QDate read = parseWhole(reading.text);
    if (read.isValid() && read >= m_minimum && read <= m_maximum) {
        setDate(read);
        return;
    }
    // The reason quotes the text as the person saw it in the box, whatever part of it was read:
    // "06" typed over "12." of "15.12.2024" left "15.062024", and that is what went wrong.
    QString reason;
    if (read.isValid())
        reason = u"Дата вне допустимых пределов (с "_s + core::dateText(m_minimum) + u" по "_s
                 + core::dateText(m_maximum) + u"): "_s + shown + u'.';
    else if (wholeParts(normalised(reading.text)).read())
        reason = u"Нет такой даты: "_s + shown + u'.';
    else
        reason = (mayBecomeWhole(normalised(shown)) ? u"Дата набрана не полностью: "_s : u"Это не дата: "_s) + shown
                 + u". Дата набирается как 31.12.2024 или 31.12.24."_s;
    refuse(reason);
}

void DateBox::refuse(const QString& reason)
{
    showDate();
    if (!isRefused())
        m_toolTip = toolTip();
    m_refusal = reason + u" Оставлена дата "_s + text() + u'.';
    m_prefaced = false;
    QPalette marked = palette();
    marked.setColor(QPalette::Base, kRefusedBase);
    setPalette(marked);
    showRefusal();
    QApplication::beep();
}

void DateBox::prefaceRefusal(const QString& preface)
{
    if (!isRefused() || m_prefaced)
        return;
    m_refusal = preface + m_refusal;
    m_prefaced = true;
    showRefusal();
}

void DateBox::showRefusal()
{
    setToolTip(m_refusal);
    if (!m_balloon && parentWidget() != nullptr)
        refuseInto(new RefusalBalloon(parentWidget()));
    if (m_balloon)
        m_balloon->showUnder(*this, m_refusal);
}

void DateBox::clearRefusal()
{
    if (!isRefused())
        return;
    m_refusal.clear();
    setPalette(QPalette());
    setToolTip(m_toolTip);
    if (m_balloon)
        m_balloon->withdraw();
}

void DateBox::showDate()
{
    setText(core::dateText(m_date));
    m_typedBetween.reset();
    // The cursor stands in the day, the part the arrows step first.
    setCursorPosition(0);
}

void DateBox::step(int direction)
{
    if (isReadOnly())
        return;
    // The whole text selected, as Tab leaves it, steps the day, as a desktop's date field does;
    // else the part the cursor stands in. A typed text is read first, and the part is found in it
    // as typed: the year of "15.03.24" stands at 6 to 8, that of "15.03.2024" at 6 to 10.
    const bool whole = !text().isEmpty() && selectedText() == text();
    const bool typed = isModified();
    const Reading reading = textToRead();
    const DatePart part = whole ? DatePart::Day : partAt(reading.text, cursorPosition() - reading.start);
    const int position = cursorPosition();
    if (!takeText())
        return;
    const QDate stepped = part == DatePart::Day     ? m_date.addDays(direction)
                          : part == DatePart::Month ? m_date.addMonths(direction)
                                                    : m_date.addYears(direction);
    if (stepped < m_minimum || stepped > m_maximum)
        return;
    setDate(stepped);
    if (whole)
        selectAll();
    else
        setCursorPosition(typed ? partEnd(part) : position);
}

QCalendarWidget* DateBox::calendarWidget()
{
    if (m_calendar == nullptr) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setObjectName(u"calendar"_s);
        // A popup: Escape and a click outside close it without a choice.
        m_calendar->setWindowFlags(Qt::Popup);
        connect(m_calendar, &QCalendarWidget::clicked, this, &DateBox::takeCalendarDate);
        connect(m_calendar, &QCalendarWidget::activated, this, &DateBox::takeCalendarDate);
    }
    return m_calendar;
}

void DateBox::showCalendar()
{
    if (isReadOnly() || !isEnabled())
        return;
    takeText();
    QCalendarWidget* calendar = calendarWidget();
    calendar->setDateRange(m_minimum, m_maximum);
    calendar->setSelectedDate(m_date);
    calendar->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* shown = screen()) {
        const QRect area = shown->availableGeometry();
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - calendar->width())));
        if (at.y() + calendar->height() > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - calendar->height());
    }
    calendar->move(at);
    calendar->show();
    calendar->setFocus(Qt::PopupFocusReason);
}

void DateBox::takeCalendarDate(QDate chosen)
{
    m_calendar->hide();
    setDate(chosen);
    setFocus(Qt::PopupFocusReason);
}

} // namespace mainwindow
