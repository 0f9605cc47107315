// Draws the main window after one run over the settings store that N7_REGISTRY_DIR names (made by
// `N7_Fetchling --configure-demo <sandbox> <unload folder>`) and saves the picture as a PNG:
//   make-window-picture <picture.png>
// The window is the program's own over the program's own services, signed in as it signs in by
// itself, and the run is started by its Execute button, through the same start sequence as a
// person's press. No box waits: their texts go to standard error. The window is drawn off screen,
// as the window tests draw it.
#include <cstdio>

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "app/AppServices.h"
#include "app/LocalTimeZone.h"
#include "app/StandardTexts.h"
#include "app/UiScopes.h"
#include "core/SystemClock.h"
#include "core/mFetchlingOptions.h"
#include "core/widgets/QtUiServices.h"
#include "diadoc/mDiadoc.h"
#include "mainwindow/Prerequisites.h"
#include "mainwindow/frmDiadocUnloadDocs.h"
#include "platform/family/VersionInfo.h"
#include "platform/registry/JsonRegistry.h"
#include "run/UnattendedRun.h"

using namespace Qt::StringLiterals;

namespace {

void print(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
}

// The grids are refreshed at a pace, so the last refresh of the run may still be due, and the
// status bar tells the memory used once a second. A little more than a second of the window's own
// messages lets both come, as a person would see the window after the run.
void letTheWindowSettle()
{
    QEventLoop settling;
    QTimer::singleShot(1200, &settling, &QEventLoop::quit);
    settling.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: make-window-picture <picture.png>\n", stderr);
        return 1;
    }
    app::LocalTimeZone::pin();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"N7_Fetchling"_s);
    const QString picture = QString::fromLocal8Bit(argv[1]);
    const app::StandardTexts standardTexts;

    core::QtUiServices ui(true);
    app::AppServices services(ui);
    // Signed in at the load, as with the sign-in dialog's automatic sign-in ticked.
    services.options().Set_AutomaticAutorization(1);
    const mainwindow::SystemPrerequisites prerequisites(services.registry(), services.diadoc());
    const platform::family::VersionInfo version;
    run::PrintingObserver printing(print);
    mainwindow::MainWindowServices windowServices(services.options(), ui, services.systemClock(), services.registry(),
                                                  services.diadoc(), prerequisites);
    windowServices.versionInfo = &version;
    windowServices.runServices = &services.runServices();
    windowServices.runListener = &printing;
    windowServices.excelFactory = &app::AppServices::excelIdentity;
    // Nothing is handed to the desktop or started beside the picture.
    windowServices.openFile = [](const QString&) { return true; };
    windowServices.startProgram = [](const QString&, const QStringList&) { return true; };

    mainwindow::frmDiadocUnloadDocs window(windowServices);
    const app::ScopedParentWindow parent(ui, &window);
    window.Form_Load();
    window.show();
    if (window.controls().theTreeViewPersons->topLevelItemCount() == 0) {
        std::fputs("make-window-picture: the sign-in gave no organisation\n", stderr);
        return 1;
    }
    window.controls().theButtonExecute->click();
    letTheWindowSettle();
    if (!window.grab().save(picture)) {
        std::fprintf(stderr, "make-window-picture: could not save %s\n", argv[1]);
        return 1;
    }
    print(u"Картинка окна: "_s + picture);
    return 0;
}
