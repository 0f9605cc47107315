#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScopeGuard>
#include <QTimer>
#include <QTreeWidget>

#include "AppServices.h"
#include "CommandLine.h"
#include "DemoSettings.h"
#include "GuardedStart.h"
#include "LocalTimeZone.h"
#include "OpenFilesLimit.h"
#include "PaintingThreads.h"
#include "PeakMemory.h"
#include "RuntimeFolder.h"
#include "StandardTexts.h"
#include "StopSignals.h"
#include "ToolkitMessages.h"
#include "UiScopes.h"
#include "base/Error.h"
#include "base/FailureTexts.h"
#include "core/SystemClock.h"
#include "core/mFetchlingOptions.h"
#include "core/mLogFile.h"
#include "core/widgets/QtUiServices.h"
#include "diadoc/mDiadoc.h"
#include "mainwindow/Prerequisites.h"
#include "mainwindow/frmDiadocUnloadDocs.h"
#include "platform/diadoc/SandboxClientFactory.h"
#include "platform/family/GlobalUtility.h"
#include "platform/family/VersionInfo.h"
#include "platform/registry/JsonRegistry.h"
#include "run/StartSequence.h"
#include "run/UnattendedRun.h"

using namespace Qt::StringLiterals;

namespace {

void print(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
}

// Points the default settings store at a sandbox for the demo.
int configureDemo(const app::CommandLine& line)
{
    if (line.demoFoldersMissing || line.demoSandbox.isEmpty() || line.demoFolder.isEmpty()) {
        std::fputs(QString::fromUtf16(app::CommandLine::kConfigureDemoUsage).toLocal8Bit().constData(), stderr);
        std::fputc('\n', stderr);
        return 1;
    }
    platform::registry::JsonRegistry registry(platform::registry::JsonRegistry::defaultFolder());
    platform::family::GlobalUtility utility(registry);
    core::mFetchlingOptions options(utility);
    app::DemoSettings::write(options, line.demoSandbox, line.demoFolder);
    print(u"Настройки: "_s + platform::registry::JsonRegistry::defaultFolder());
    return 0;
}

void printError(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

// The end of a program that a signal stopped before any run began.
int notBegun()
{
    printError(u"Выгрузка не начата: программа остановлена сигналом."_s);
    return run::StartSequence::kExitStopped;
}

// The main window over the stored settings, until it closes. Unattended, the window signs in by
// itself, runs one unloading a second after start-up and closes; the run's end and counts are
// printed, and the exit code tells how it went.
int windowed(core::QtUiServices& ui, const app::CommandLine& line, app::StopSignals& stopSignals)
{
    QElapsedTimer wall;
    wall.start();
    app::AppServices app(ui);
    const mainwindow::SystemPrerequisites prerequisites(app.registry(), app.diadoc());
    const platform::family::VersionInfo version;
    run::PrintingObserver printing(print);

    mainwindow::MainWindowServices services(app.options(), ui, app.systemClock(), app.registry(), app.diadoc(),
                                            prerequisites);
    services.versionInfo = &version;
    services.runServices = &app.runServices();
    services.excelFactory = &app::AppServices::excelIdentity;
    services.commandLine = line.text;
    std::optional<app::ScopedUnattendedSink> sink;
    if (line.autostart) {
        services.runListener = &printing;
        // What would be shown in a box goes to the run log too.
        sink.emplace(ui, [&app](const QString& text) { app.log().WriteLogFile(text); });
    }
    mainwindow::frmDiadocUnloadDocs window(services);
    const app::ScopedParentWindow parent(ui, &window);
    // A stop asked by the system: an open box closes, the run stops as at the person's Stop,
    // without the question, and the window closes; a second signal ends the program at once. A
    // stop before any run began ends as a stopped run too: the one who sent it learns that nothing
    // was unloaded, not that the start was refused.
    if (stopSignals.received() != 0)
        return notBegun();
    stopSignals.listen([&window](int) { window.stopAndClose(); });
    const QScopeGuard unlisten([&stopSignals] { stopSignals.stopListening(); });
    window.Form_Load();
    window.show();
    // An unattended start whose start timer could not be armed would never close: it ends here.
    const bool willClose = !window.stopAsked() && (!line.autostart || window.controls().theStartingTimer->isActive());
    const int code = willClose ? QApplication::exec() : run::StartSequence::kExitRefused;
    if (!line.autostart)
        return window.stopAsked() ? run::StartSequence::kExitStopped : code;
    if (window.stoppedBeforeRun())
        return notBegun();
    const int exitCode = window.autoStartExitCode();
    if (exitCode == run::StartSequence::kExitRefused) {
        // Why there was nothing to unload: the sign-in's own words.
        if (window.controls().theTreeViewPersons->topLevelItemCount() == 0)
            printError(window.controls().theLabelAuthorization->text());
        return exitCode;
    }
    // The run's code is decided: the figures after it are only told, and memory that runs out
    // while they are put together (the run may have ended for want of it) leaves the code as it is.
    try {
        print(u"Время: %1 с; пик памяти (VmHWM): %2 КБ"_s.arg(double(wall.elapsed()) / 1000.0, 0, 'f', 2)
                  .arg(app::PeakMemory::kilobytes()));
    } catch (const std::bad_alloc&) {
        std::fputs("Время и пик памяти не выведены: не хватило памяти.\n", stdout);
    }
    return exitCode;
}

} // namespace

int main(int argc, char* argv[])
{
    // First of all: a stop asked from the first instant is kept.
    app::StopSignals stopSignals;
    app::LocalTimeZone::pin();
    const unsigned long openFiles = app::OpenFilesLimit::raise();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const app::CommandLine commandLine = app::CommandLine::parse(arguments);
    // Only a run stops in order; anything else ends at a signal as it would without us.
    if (!commandLine.unknown.isEmpty() || commandLine.help || commandLine.version || commandLine.configureDemo)
        stopSignals.release();
    if (!commandLine.unknown.isEmpty()) {
        printError(commandLine.refusal());
        return 1;
    }
    if (commandLine.help) {
        print(QString::fromUtf16(app::CommandLine::kUsage));
        return 0;
    }
    if (commandLine.version) {
        std::printf("N7_Fetchling %s\n", PROJECT_VERSION_TEXT);
        return 0;
    }
    const app::CommandLine::Screen screen = commandLine.screenIn(QProcessEnvironment::systemEnvironment());
    if (screen == app::CommandLine::Screen::Missing) {
        printError(QString::fromUtf16(app::CommandLine::kNoScreen));
        return 1;
    }
    // Too few descriptors for the toolkit's own start, which would end by a signal and leave its
    // runtime folder: said before anything is made.
    const bool offscreen = screen == app::CommandLine::Screen::Offscreen || qgetenv("QT_QPA_PLATFORM") == "offscreen";
    if (const QString refusal = app::OpenFilesLimit::refusal(openFiles, offscreen); !refusal.isEmpty()) {
        printError(refusal);
        return 1;
    }
    // Before the toolkit asks for it, and gone again when the program ends. The leftovers it
    // removes are looked at only once the command line has been answered.
    app::RuntimeFolder runtimeFolder;
    if (!commandLine.configureDemo && !app::PaintingThreads::start()) {
        // Before the application exists: its end would wait for the thread that never came.
        printError(u"Программа не запущена: "_s + QString::fromUtf16(core::failure::kBadAllocation) + u". "_s
                   + QString::fromUtf16(core::failure::kOutOfMemoryCause));
        return 1;
    }
    // An unattended run needs no screen: without one, it draws off screen by itself, so that a
    // scheduled run needs no setting of its own.
    if (screen == app::CommandLine::Screen::Offscreen)
        qputenv("QT_QPA_PLATFORM", "offscreen");

    const app::ToolkitMessages toolkitMessages;
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"N7_Fetchling"_s);
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION_TEXT));
    QGuiApplication::setDesktopFileName(QStringLiteral(FETCHLING_APP_ID));
    const app::StandardTexts standardTexts;
    if (stopSignals.received() != 0)
        return notBegun();

    core::QtUiServices ui(commandLine.autostart || commandLine.configureDemo);
    const app::StartOutcome outcome = app::guardedStart(ui, [&]() {
        return commandLine.configureDemo ? configureDemo(commandLine) : windowed(ui, commandLine, stopSignals);
    });
    if (outcome.failed) {
        // A failure that left the start may have left the toolkit's own objects half made (a
        // widget whose making ran out of memory stays known to the application), and the
        // application's end would reach them. Its report is out: the program ends here.
        std::fflush(stdout);
        std::fflush(stderr);
        runtimeFolder.remove();
        std::_Exit(outcome.exitCode);
    }
    return outcome.exitCode;
}
