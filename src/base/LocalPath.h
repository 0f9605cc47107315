#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace core {

// A path crosses into the system calls and the C libraries (libzip, libxlsxwriter, the unzipper)
// as bytes, always encoded as Qt's own file classes encode it: a folder that Qt made is then the
// folder a library opens, whatever odd character its name holds.
class LocalPath final
{
public:
    static QByteArray encoded(const QString& path);
    static QString decoded(QByteArrayView path);
};

} // namespace core
