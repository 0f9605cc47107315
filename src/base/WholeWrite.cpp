#include "WholeWrite.h"

#include <cerrno>

#include <unistd.h>

#include <QFileDevice>

namespace core {

int WholeWrite::toDescriptor(int fd, const char* data, std::size_t size, const WriteCall& call)
{
    for (std::size_t done = 0; done < size;) {
        const long put =
            call ? call(fd, data + done, size - done) : static_cast<long>(::write(fd, data + done, size - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return put < 0 ? errno : ENOSPC;
        done += static_cast<std::size_t>(put);
    }
    return 0;
}

bool WholeWrite::write(QFileDevice& file, const char* data, qint64 size)
{
    for (qint64 done = 0; done < size;) {
        const qint64 put = file.write(data + done, size - done);
        if (put <= 0)
            return false;
        done += put;
    }
    return true;
}

bool WholeWrite::flush(QFileDevice& file)
{
    if (file.flush())
        return true;
    // The bytes the disk took are gone from the buffer; the rest is tried once more for its cause.
    file.unsetError();
    return file.flush();
}

} // namespace core
