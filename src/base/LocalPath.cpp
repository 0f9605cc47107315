/*
 * Converts paths to and from bytes the way QFile encodes file names.
 */
#include "LocalPath.h"

#include <QFile>

namespace core {

QByteArray LocalPath::encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QString LocalPath::decoded(QByteArrayView path)
{
    return QFile::decodeName(path.toByteArray());
}

} // namespace core
