#pragma once

#include <QString>

namespace app {

// Without XDG_RUNTIME_DIR (cron, sudo) the toolkit makes a folder "runtime-<user>" in the
// temporary folder and leaves it there after every run. The program names a private folder of its
// own instead, for as long as it lives, and takes it away at its end. A program that ends without
// its end (killed, crashed, a second signal) cannot: every start removes the folders that programs
// no longer running left behind.
class RuntimeFolder final
{
public:
    // Removes what ended programs left, then makes the folder and sets XDG_RUNTIME_DIR to it when
    // the variable is unset or empty.
    RuntimeFolder();
    ~RuntimeFolder();
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

    // Takes the folder away now (before an end that runs no destructors).
    void remove();

    // Removes from the folder the runtime folders of this user's programs that no longer run.
    static void removeLeftovers(const QString& temporaryFolder);

private:
    QString m_path;
    // Held locked for the program's life: the lock dies with the process, however it ends, and
    // so tells a later start that the folder's owner is gone.
    int m_lock = -1;
};

} // namespace app
