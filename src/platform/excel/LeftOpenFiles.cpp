#include "LeftOpenFiles.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <QFileInfo>

#include "base/LocalPath.h"

namespace platform::excel {

LeftOpenFiles::LeftOpenFiles(const QString& folder, const QString& path)
    : m_folder(core::LocalPath::encoded(QFileInfo(folder).canonicalFilePath()) + '/')
    , m_path(core::LocalPath::encoded(QFileInfo(path).absoluteFilePath()))
{
}

void LeftOpenFiles::close() const
{
    // Collected first and closed after: closing while the listing reads would change it.
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<int> leftOpen;
    char target[4096];
    for (fs::directory_iterator it("/proc/self/fd", error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const int descriptor = std::atoi(name.c_str());
        if (descriptor <= 2)
            continue;
        // The listing's own descriptor leads to the listing, never to the save's files.
        const ssize_t length = ::readlink(it->path().c_str(), target, sizeof target);
        if (length <= 0 || std::size_t(length) >= sizeof target)
            continue;
        const QByteArrayView opened(target, length);
        if ((m_folder.size() > 1 && opened.startsWith(m_folder)) || opened == m_path
            || opened == QByteArray(m_path + " (deleted)"))
            leftOpen.push_back(descriptor);
    }
    for (const int descriptor : leftOpen)
        ::close(descriptor);
}

} // namespace platform::excel
