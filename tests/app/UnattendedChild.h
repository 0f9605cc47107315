#pragma once

#include <chrono>

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "support/LimitedChild.h"

namespace apptest {

// What the program says of a stop for want of memory, whichever allocation failed.
inline constexpr char16_t kMemoryCause[] = u"Вероятно исчерпана доступная процессу оперативная память.";
// What the program says of a failure of its own that it did not foresee.
inline constexpr char16_t kCrash[] = u"Сбой программы";

// The sample service bundled with the program.
QString sampleSandbox();

// Every file and folder below the folder, hidden ones and links included, as paths relative to it.
QStringList everythingBelow(const QString& folder);

// The program's unattended run (/AUTOSTART) in a child process, as a scheduler starts it: no
// display, and a settings store, unload folder and home of its own below one folder, the store
// pointed at a sandbox by --configure-demo.
class UnattendedChild final
{
public:
    explicit UnattendedChild(const QString& folder, const QString& sandbox = sampleSandbox());

    // Empty when the settings store was written; else how --configure-demo failed.
    const std::string& setupFailure() const { return m_setupFailure; }
    QString unloadFolder() const;
    // What the child runs with: its settings store is below the folder's "registry".
    const QProcessEnvironment& environment() const { return m_environment; }
    // For a test that runs the program in another environment than a scheduler's usual one.
    QProcessEnvironment& environment() { return m_environment; }

    // Starts one unattended run in the process under the limits, for a test that acts on it while
    // it runs (testsupport::waitWhileRunning, testsupport::awaitEnd); false when it did not start.
    bool start(QProcess& process, const testsupport::ProcessLimits& limits = {}) const;
    // One unattended run to its end under the limits, killed at the deadline.
    testsupport::ChildOutcome run(const testsupport::ProcessLimits& limits, std::chrono::milliseconds deadline) const;

private:
    QString m_folder;
    QProcessEnvironment m_environment;
    std::string m_setupFailure;
};

} // namespace apptest
