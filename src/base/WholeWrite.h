#pragma once

#include <cstddef>
#include <functional>

#include <QtGlobal>

class QFileDevice;

namespace core {

// A write that a nearly full disk cuts short is no failure to the system, and the toolkit then
// keeps no cause ("Unknown error"): what is left is written again, and that write fails with the
// true cause, which the failure texts then name (a full disk above all).
class WholeWrite final
{
public:
    // A write(2) as a test may replace it: bytes written, or -1 with errno set.
    using WriteCall = std::function<long(int fd, const char* data, std::size_t size)>;

    // The one write loop of the program at the descriptor level: every byte or the errno of the
    // failure (0 on success); a write that takes nothing is a full disk. The system's write unless
    // another call is given.
    static int toDescriptor(int fd, const char* data, std::size_t size, const WriteCall& call = {});

    // False when not every byte could be written; the device then holds the cause.
    static bool write(QFileDevice& file, const char* data, qint64 size);
    // False when the buffered bytes could not all be written; the device then holds the cause.
    static bool flush(QFileDevice& file);
};

} // namespace core
