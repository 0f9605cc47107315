#include "WholeWrite.h"

#include <QFileDevice>

namespace core {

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
