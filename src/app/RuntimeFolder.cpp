#include "RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace app {

RuntimeFolder::RuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    // Made with the owner's rights only, as the toolkit requires of a runtime folder.
    auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/N7_Fetchling-runtime-XXXXXX"));
    if (!folder->isValid())
        return;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder->path()));
    m_folder = std::move(folder);
}

RuntimeFolder::~RuntimeFolder()
{
    remove();
}

void RuntimeFolder::remove()
{
    if (!m_folder)
        return;
    m_folder.reset();
    qunsetenv("XDG_RUNTIME_DIR");
}

} // namespace app
