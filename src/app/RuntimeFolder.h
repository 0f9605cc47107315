#pragma once

#include <memory>

class QTemporaryDir;

namespace app {

// Without XDG_RUNTIME_DIR (cron, sudo) the toolkit makes a folder "runtime-<user>" in the
// temporary folder and leaves it there after every run. The program names a private folder of its
// own instead, for as long as it lives, and takes it away at its end: nothing is left behind.
class RuntimeFolder final
{
public:
    // Makes the folder and sets XDG_RUNTIME_DIR to it when the variable is unset or empty.
    RuntimeFolder();
    ~RuntimeFolder();
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

    // Takes the folder away now (before an end that runs no destructors).
    void remove();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

} // namespace app
