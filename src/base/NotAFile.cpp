/*
 * Names in Russian what a stat mode says stands at a path. It also builds the message for a file
 * left unwritten because a non-file holds its name.
 */
#include "NotAFile.h"

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace core {

QString whatStandsText(unsigned mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG:
        return u"файл"_s;
    case S_IFDIR:
        return u"папка"_s;
    case S_IFIFO:
        return u"канал (FIFO)"_s;
    case S_IFSOCK:
        return u"сокет"_s;
    case S_IFCHR:
    case S_IFBLK:
        return u"устройство"_s;
    default:
        return {};
    }
}

QString notAFileText(const QString& name, unsigned mode)
{
    // A plain file, like any unnamed type, is called "не файл" here rather than "файл".
    const QString what = (mode & S_IFMT) == S_IFREG ? QString() : whatStandsText(mode);
    return u"На месте файла \""_s + name + u"\" стоит "_s + (what.isEmpty() ? u"не файл"_s : what)
           + u", файл не записан."_s;
}

} // namespace core
