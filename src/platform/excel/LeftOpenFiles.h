#pragma once

#include <QByteArray>
#include <QString>

namespace platform::excel {

// libxlsxwriter leaves the files of a failed save open: its scratch files (already deleted) and the
// package it was writing. Their room on the disk would stay taken until the program ends, and the
// protocols after this one would meet a full disk. Once the library and the render are done with
// the folder, every descriptor still leading into it is closed: nothing else opens files there.
class LeftOpenFiles final
{
public:
    LeftOpenFiles(const QString& folder, const QString& path);

    void close() const;

private:
    QByteArray m_folder;
    QByteArray m_path;
};

} // namespace platform::excel
