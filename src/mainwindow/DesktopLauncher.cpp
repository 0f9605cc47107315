/*
 * Does the main window's hand-offs to the desktop. The constructor fills either empty launcher
 * with a default: opening a local file through the desktop's URL handler, or starting a detached
 * process. startArchiveViewer builds the viewer's path from the product's General/RootPath setting
 * and starts it on the unload folder's archive, reporting a missing viewer or a failed start in a
 * message box.
 */
#include "DesktopLauncher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include "core/ApplicationTitle.h"
#include "core/FamilySettings.h"
#include "core/MsgBox.h"
#include "core/mN7Files.h"
#include "core/mOther.h"
#include "core/mRegistryTools.h"

using namespace Qt::StringLiterals;

namespace mainwindow {

namespace {

bool startDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

bool openWithDesktop(const QString& file)
{
    // A local-file URL lets the desktop choose the program by the file's type.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

} // namespace

// An empty std::function tests false, so each launcher left empty falls back to its desktop
// default.
DesktopLauncher::DesktopLauncher(OpenFile openFile, StartProgram startProgram)
    : m_openFile(openFile ? std::move(openFile) : OpenFile(&openWithDesktop))
    , m_startProgram(startProgram ? std::move(startProgram) : StartProgram(&startDetached))
{
}

void DesktopLauncher::startArchiveViewer(const platform::registry::Registry& registry, const QString& unloadFolder,
                                         core::UiServices& ui) const
{
    const QString title = QString::fromUtf16(core::kApplicationTitle);
    core::mRegistryTools tools(registry);
    const QString root = core::GetProductSetting_String(tools, true, u"General"_s, u"RootPath"_s, QString());
    const QString viewer = core::mN7Files::ConcatFileName(root, QString::fromUtf16(kViewerProgram));
    // The file is checked first, so a missing viewer gets its own message, apart from a viewer
    // that would not start.
    if (core::mN7Files::IsFileExists(viewer)) {
        // The folder goes to the viewer as one argument, whatever characters it holds.
        const QString archive = core::mN7Files::ConcatFileName(unloadFolder, QString::fromUtf16(kViewerArchive));
        if (!m_startProgram(viewer, {archive}))
            core::mOther::iMsgBox(ui, u"Не удалось запустить программу "_s + viewer + u"."_s,
                                  core::msgbox::vbExclamation, title);
    } else {
        core::mOther::iMsgBox(ui, u"Файл "_s + viewer + u" не найден."_s, core::msgbox::vbInformation, title);
    }
}

} // namespace mainwindow
