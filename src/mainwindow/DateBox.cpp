#include "DateBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QToolTip>

#include "core/DateText.h"

using namespace Qt::StringLiterals;

namespace mainwindow {

namespace {

constexpr qsizetype kLongestTyped = 10; // "dd.mm.yyyy"
// A two-digit year is read as desktops read it: 30 to 99 in the 1900s, 00 to 29 in the 2000s.
constexpr int kTwoDigitYearsFrom = 1930;
// Light red under a refused date, as a form marks a field it did not take.
const QColor kRefusedBase(255, 210, 210);

bool isModifier(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr
           || key == Qt::Key_Meta;
}

bool isSeparator(QChar c)
{
    return c == u'.' || c == u',' || c == u'/' || c == u'-';
}

// The text typed so far can still grow into a whole date: up to eight digits, or a day and a
// month of one or two digits and a year of up to four, separated by dots.
bool mayBecomeWhole(const QString& typed)
{
    static const QRegularExpression kBeginning(
        QRegularExpression::anchoredPattern(uR"(\d{0,8}|\d{1,2}\.(\d{1,2}(\.\d{0,4})?)?)"_s));
    return kBeginning.match(typed).hasMatch();
}

// The text typed from the month or the year on is still an edit of those parts, as the box's own
// editing makes it: a month, the box moving on to the year by itself or at a dot, and a year that
// begins with no zero. Anything else is a whole date typed from the wrong place.
bool editsLaterParts(QDateTimeEdit::Section first, const QString& typed)
{
    static const QRegularExpression kFromMonth(QRegularExpression::anchoredPattern(
        uR"(0|1|(0?[1-9]|1[0-2])(\.([1-9]\d{0,3})?)?|(0[1-9]|1[0-2]|[2-9])[1-9]\d{0,3})"_s));
    static const QRegularExpression kFromYear(QRegularExpression::anchoredPattern(uR"([1-9]\d{0,3})"_s));
    return (first == QDateTimeEdit::MonthSection ? kFromMonth : kFromYear).match(typed).hasMatch();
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

WholeParts wholeParts(const QString& typed)
{
    WholeParts parts;
    const QStringView view(typed);
    const QStringList split = typed.split(u'.');
    if (split.size() == 1 && (typed.size() == 8 || typed.size() == 6)) {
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

} // namespace

DateBox::DateBox(QWidget* parent)
    : QDateEdit(parent)
{
    // The mark of a refusal stays until the box takes another date.
    connect(this, &QDateEdit::dateChanged, this, [this](QDate changed) {
        if (!(typingWhole() && m_overWholeText) && changed != m_before)
            clearRefusal();
    });
}

QDate DateBox::parseWhole(const QString& typed)
{
    const WholeParts parts = wholeParts(typed);
    return parts.read() ? QDate(parts.year, parts.month, parts.day) : QDate();
}

bool DateBox::wholeTextSelected() const
{
    const QLineEdit* edit = lineEdit();
    return !edit->text().isEmpty() && edit->selectionStart() == 0 && edit->selectedText() == edit->text();
}

bool DateBox::typingReplacesText() const
{
    const QLineEdit* edit = lineEdit();
    if (edit->hasSelectedText())
        return wholeTextSelected() || edit->selectedText().contains(u'.');
    const QDateTimeEdit::Section part = currentSection();
    return sectionText(part).size() >= (part == QDateTimeEdit::YearSection ? 4 : 2);
}

void DateBox::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool plain = (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0;
    const QChar c = plain && text.size() == 1 ? text.at(0) : QChar();
    if (isDigit(c) || (typingWhole() && isSeparator(c))) {
        if (!typingWhole())
            beginTyped(typingReplacesText());
        if (m_overWholeText)
            type(c);
        else
            typeIntoParts(event, c);
        event->accept();
        return;
    }
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    const bool leaving = tab || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (typingWhole() && m_overWholeText) {
        switch (event->key()) {
        case Qt::Key_Backspace:
            m_typed.chop(1);
            showTyped();
            event->accept();
            return;
        case Qt::Key_Escape:
            cancelTyped();
            event->accept();
            return;
        default:
            // Tab and Enter take the text; any other key (an arrow, a page key) works on the date
            // the box had.
            if (leaving)
                commitTyped();
            else
                cancelTyped();
            break;
        }
    } else if (leaving) {
        takeShownText();
    }
    // Any other key ends the typing: what follows is a new start.
    endTyped();
    if (tab && m_wholeTaken) {
        leave(event);
        return;
    }
    if (!leaving && !isModifier(event->key()))
        m_wholeTaken = false;
    QDateEdit::keyPressEvent(event);
}

void DateBox::leave(QKeyEvent* event)
{
    m_wholeTaken = false;
    event->accept();
    // Past the box's own stepping through its parts, which starts from wherever its part stood:
    // the date edit's override is the one step skipped on purpose.
    // NOLINTNEXTLINE(bugprone-parent-virtual-call)
    QAbstractSpinBox::focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
}

void DateBox::focusInEvent(QFocusEvent* event)
{
    endTyped();
    m_wholeTaken = false;
    QDateEdit::focusInEvent(event);
}

void DateBox::focusOutEvent(QFocusEvent* event)
{
    if (typingWhole() && m_overWholeText)
        commitTyped();
    else
        takeShownText();
    endTyped();
    QDateEdit::focusOutEvent(event);
}

void DateBox::mousePressEvent(QMouseEvent* event)
{
    if (typingWhole() && m_overWholeText)
        commitTyped();
    endTyped();
    m_wholeTaken = false;
    QDateEdit::mousePressEvent(event);
}

void DateBox::beginTyped(bool overWholeText)
{
    clearRefusal();
    m_before = date();
    m_typed = u""_s;
    m_overWholeText = overWholeText;
    m_firstPart = currentSection();
    m_movedOn = false;
}

void DateBox::type(QChar c)
{
    if (m_typed.size() >= kLongestTyped)
        return;
    m_typed += isSeparator(c) ? QChar(u'.') : c;
    showTyped();
    if (typedComplete())
        commitTyped();
}

void DateBox::typeIntoParts(QKeyEvent* event, QChar c)
{
    m_typed += isSeparator(c) ? QChar(u'.') : c;
    if (m_firstPart != QDateTimeEdit::DaySection && !editsLaterParts(m_firstPart, m_typed)) {
        becomeWhole();
        return;
    }
    // After a part filled by its digits the box stands in the next part already: the separator
    // the user types there closes the part just filled and must not skip the next one.
    const bool closesFilledPart = isSeparator(c) && m_movedOn;
    m_movedOn = false;
    if (!closesFilledPart) {
        const int partBefore = currentSectionIndex();
        QDateEdit::keyPressEvent(event);
        m_movedOn = isDigit(c) && currentSectionIndex() != partBefore;
    }
    if (typedComplete())
        commitTyped();
    else if (!mayBecomeWhole(m_typed))
        endTyped();
}

void DateBox::becomeWhole()
{
    m_overWholeText = true;
    m_movedOn = false;
    // What the box's own editing made of the first keys is no date anybody typed.
    setDate(m_before);
    showTyped();
}

void DateBox::endTyped()
{
    m_typed = QString();
    m_overWholeText = false;
    m_firstPart = QDateTimeEdit::NoSection;
    m_movedOn = false;
}

void DateBox::showTyped()
{
    // The spin box would read the unfinished text as a date of its own: it sees only the result.
    QLineEdit* edit = lineEdit();
    const QSignalBlocker blocker(edit);
    edit->setText(m_typed);
    edit->setCursorPosition(static_cast<int>(m_typed.size()));
}

bool DateBox::typedComplete() const
{
    if (!m_typed.contains(u'.'))
        return m_typed.size() == 8;
    const QStringList parts = m_typed.split(u'.');
    return parts.size() == 3 && parts[2].size() == 4;
}

void DateBox::commitTyped()
{
    const QString typed = m_typed;
    m_typed = QString();
    m_wholeTaken = true;
    // Everything typed was taken back: as if nothing had been.
    if (typed.isEmpty()) {
        setDate(m_before);
        showDate();
        return;
    }
    take(typed, m_before);
}

void DateBox::cancelTyped()
{
    m_typed = QString();
    m_wholeTaken = true;
    setDate(m_before);
    showDate();
}

void DateBox::takeShownText()
{
    const QString shownText = lineEdit()->text();
    if (shownText != textFromDateTime(dateTime()))
        take(shownText, typingWhole() ? m_before : date());
}

void DateBox::take(const QString& typed, const QDate& kept)
{
    const QDate typedDate = parseWhole(typed);
    if (typedDate.isValid() && typedDate >= minimumDate() && typedDate <= maximumDate()) {
        setDate(typedDate);
        showDate();
        clearRefusal();
        return;
    }
    QString reason;
    if (typedDate.isValid())
        reason = u"Дата вне допустимых пределов (с "_s + core::dateText(minimumDate()) + u" по "_s
                 + core::dateText(maximumDate()) + u"): "_s + typed + u'.';
    else if (wholeParts(typed).read())
        reason = u"Нет такой даты: "_s + typed + u'.';
    else
        reason = (mayBecomeWhole(typed) ? u"Дата набрана не полностью: "_s : u"Это не дата: "_s) + typed
                 + u". Дата набирается как 31.12.2024 или 31.12.24."_s;
    refuse(reason, kept);
}

void DateBox::refuse(const QString& reason, const QDate& kept)
{
    setDate(kept);
    showDate();
    const QString why = reason + u" Оставлена дата "_s + text() + u'.';
    if (!m_refused)
        m_toolTip = toolTip();
    m_refused = true;
    QPalette marked = palette();
    marked.setColor(QPalette::Base, kRefusedBase);
    setPalette(marked);
    setToolTip(why);
    QToolTip::showText(mapToGlobal(QPoint(0, height())), why, this);
    QApplication::beep();
}

void DateBox::showDate()
{
    // The same date as before changes nothing, so the box writes its text here.
    lineEdit()->setText(textFromDateTime(dateTime()));
}

void DateBox::clearRefusal()
{
    if (!m_refused)
        return;
    m_refused = false;
    setPalette(QPalette());
    setToolTip(m_toolTip);
    QToolTip::hideText();
}

} // namespace mainwindow
