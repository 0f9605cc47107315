/*
 * Implements UiServices with Qt dialogs in three modes. Attended, boxes are shown modally.
 * Unattended, each request is written out and answered with its default. Stopping, set by
 * stopWaiting, clicks the declining button of each open message box and writes out and declines
 * every later request. Style codes pass through the msgbox helpers both to build a QMessageBox and
 * to map its result back to an answer code. Modal message boxes are tracked in m_openBoxes while
 * they run so that stopWaiting can reach them.
 */
#include "QtUiServices.h"

#include <cstdio>

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "platform/family/widgets/ErrorDialogWindow.h"
#include "platform/family/widgets/SplashWindowCloser.h"

using namespace Qt::StringLiterals;

namespace core {

namespace {

// Answers with no Qt button of their own map to NoButton.
QMessageBox::StandardButton standardButtonOf(int answer)
{
    switch (answer) {
    case msgbox::vbOK:
        return QMessageBox::Ok;
    case msgbox::vbCancel:
        return QMessageBox::Cancel;
    case msgbox::vbAbort:
        return QMessageBox::Abort;
    case msgbox::vbRetry:
        return QMessageBox::Retry;
    case msgbox::vbIgnore:
        return QMessageBox::Ignore;
    case msgbox::vbYes:
        return QMessageBox::Yes;
    case msgbox::vbNo:
        return QMessageBox::No;
    default:
        return QMessageBox::NoButton;
    }
}

// Only the icon bits of the style are looked at here.
QMessageBox::Icon iconOf(int style)
{
    switch (style & msgbox::kIconMask) {
    case msgbox::vbCritical:
        return QMessageBox::Critical;
    case msgbox::vbQuestion:
        return QMessageBox::Question;
    case msgbox::vbExclamation:
        return QMessageBox::Warning;
    case msgbox::vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// Unknown answers are written as their number, so a log line never has an empty answer.
QString answerName(int answer)
{
    switch (answer) {
    case msgbox::vbOK:
        return u"OK"_s;
    case msgbox::vbCancel:
        return u"Cancel"_s;
    case msgbox::vbAbort:
        return u"Abort"_s;
    case msgbox::vbRetry:
        return u"Retry"_s;
    case msgbox::vbIgnore:
        return u"Ignore"_s;
    case msgbox::vbYes:
        return u"Yes"_s;
    case msgbox::vbNo:
        return u"No"_s;
    default:
        return QString::number(answer);
    }
}

// The answer of a person who stops or declines: Cancel, No or Abort where the box has one, else
// its only button.
int decliningAnswer(int style)
{
    // Tries Cancel, then No, then Abort, whatever their button positions. Yes/No/Cancel gives
    // Cancel, Yes/No gives No, and OK alone gives OK.
    for (const int declining : {msgbox::vbCancel, msgbox::vbNo, msgbox::vbAbort}) {
        for (int position = 0; position < msgbox::buttonCount(style); ++position) {
            if (msgbox::buttonAnswer(style, position) == declining)
                return declining;
        }
    }
    return msgbox::buttonAnswer(style, 0);
}

} // namespace

QtUiServices::QtUiServices(bool unattended, QWidget* parent)
    : m_unattended(unattended)
    , m_parent(parent)
{
}

// Pops any override cursor this object set, so none is left on Qt's cursor stack.
QtUiServices::~QtUiServices()
{
    setMousePointer(MousePointer::Default);
}

void QtUiServices::writeUnattended(const QString& title, const QString& text, const QString& answer) const
{
    // For example, title "Save", text "Overwrite?" and answer "Yes" give "Save: Overwrite? ->
    // Yes".
    const QString line = title + u": "_s + text + u" -> "_s + answer;
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    if (m_sink)
        m_sink(line);
}

int QtUiServices::msgBox(const QString& prompt, int style, const QString& title)
{
    if (m_unattended || m_stopWaiting) {
        // Unattended takes the box's default answer; stopping takes the declining one.
        const int answer = m_unattended ? msgbox::defaultAnswer(style) : decliningAnswer(style);
        writeUnattended(title, prompt, answerName(answer));
        return answer;
    }
    QMessageBox box(iconOf(style), title, prompt, QMessageBox::NoButton, m_parent);
    const int count = msgbox::buttonCount(style);
    for (int position = 0; position < count; ++position)
        box.addButton(standardButtonOf(msgbox::buttonAnswer(style, position)));
    box.setDefaultButton(standardButtonOf(msgbox::defaultAnswer(style)));
    // The box is registered only while exec runs and is removed by its address afterwards, since
    // boxes opened inside its loop come and go on top of it.
    m_openBoxes.emplace_back(&box, style);
    const int clicked = box.exec();
    std::erase_if(m_openBoxes, [&box](const auto& open) { return open.first == &box; });
    for (int position = 0; position < count; ++position) {
        const int answer = msgbox::buttonAnswer(style, position);
        // exec returns the StandardButton that was clicked, which is matched back to its answer
        // code.
        if (clicked == standardButtonOf(answer))
            return answer;
    }
    // Closing the box with Escape or its frame button answers Cancel where there is one.
    for (int position = 0; position < count; ++position) {
        if (msgbox::buttonAnswer(style, position) == msgbox::vbCancel)
            return msgbox::vbCancel;
    }
    return msgbox::defaultAnswer(style);
}

void QtUiServices::stopWaiting()
{
    m_stopWaiting = true;
    // Innermost first, as a person would answer them; each box's own loop ends when the code
    // that shows it gets control back.
    const auto open = m_openBoxes;
    // Works on a copy, so the loop does not rest on m_openBoxes staying unchanged while buttons
    // are clicked.
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        if (QAbstractButton* button = it->first->button(standardButtonOf(decliningAnswer(it->second))))
            button->click();
    }
}

QString QtUiServices::inputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    if (m_unattended || m_stopWaiting) {
        // Declined once the program is ending, as Cancel declines.
        const QString answer = m_unattended ? defaultText : QString();
        writeUnattended(title, prompt, answer);
        return answer;
    }
    bool accepted = false;
    const QString text = QInputDialog::getText(m_parent, title, prompt, QLineEdit::Normal, defaultText, &accepted);
    // Cancel and an empty entry both give empty text, so callers cannot tell them apart.
    return accepted ? text : QString();
}

QString QtUiServices::browseForFolder(const QString& title, const QString& startFolder)
{
    if (m_unattended || m_stopWaiting) {
        writeUnattended(title, startFolder, QString());
        return {};
    }
    return QFileDialog::getExistingDirectory(m_parent, title, startFolder);
}

void QtUiServices::setMousePointer(MousePointer pointer)
{
    if (pointer == m_pointer)
        return;
    // Each pointer other than Default pushes one override cursor, and the previous one is popped
    // first, so this object never stacks more than one. Going from Hourglass to Arrow pops the
    // wait cursor and pushes the arrow. The qApp checks let this run without an application
    // object.
    if (m_pointer != MousePointer::Default && qApp)
        QApplication::restoreOverrideCursor();
    m_pointer = pointer;
    if (pointer == MousePointer::Hourglass && qApp)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (pointer == MousePointer::Arrow && qApp)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
}

void QtUiServices::processEvents()
{
    QCoreApplication::processEvents();
}

std::unique_ptr<platform::family::ErrorDialog> QtUiServices::createErrorDialog()
{
    // Unattended, no dialog is made, so callers must handle a null result.
    if (m_unattended)
        return nullptr;
    return std::make_unique<platform::family::ErrorDialogWindow>(m_parent);
}

std::unique_ptr<platform::family::SplashWindow> QtUiServices::createSplashWindow()
{
    return std::make_unique<platform::family::SplashWindowCloser>();
}

} // namespace core
