#include "NotAFile.h"

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace core {

QString notAFileText(const QString& name, unsigned mode)
{
    QString what;
    switch (mode & S_IFMT) {
    case S_IFDIR:
        what = u"папка"_s;
        break;
    case S_IFIFO:
        what = u"канал (FIFO)"_s;
        break;
    case S_IFSOCK:
        what = u"сокет"_s;
        break;
    case S_IFCHR:
    case S_IFBLK:
        what = u"устройство"_s;
        break;
    default:
        what = u"не файл"_s;
        break;
    }
    return u"На месте файла \""_s + name + u"\" стоит "_s + what + u", файл не записан."_s;
}

} // namespace core
