/*
 * Fills a StandingName from one fstatat of the name under the folder, without following a link at
 * the name itself.
 */
#include "StandingName.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace core {

StandingName StandingName::at(int folder, const QByteArray& name)
{
    StandingName look;
    struct stat standing = {};
    if (::fstatat(folder, name.constData(), &standing, AT_SYMLINK_NOFOLLOW) != 0) {
        // A missing name is Nothing with error 0; any other failed look is Unknown and keeps
        // errno.
        look.m_kind = errno == ENOENT ? Kind::Nothing : Kind::Unknown;
        look.m_error = errno == ENOENT ? 0 : errno;
        return look;
    }
    look.m_mode = standing.st_mode;
    look.m_device = standing.st_dev;
    look.m_inode = standing.st_ino;
    look.m_modified = standing.st_mtim.tv_sec;
    look.m_kind = S_ISLNK(standing.st_mode) ? Kind::Link : S_ISREG(standing.st_mode) ? Kind::File : Kind::NotAFile;
    return look;
}

} // namespace core
