#pragma once

#include <QtGlobal>

class QFileDevice;

namespace core {

// A write that a nearly full disk cuts short is no failure to the system, and the toolkit then
// keeps no cause ("Unknown error"): what is left is written again, and that write fails with the
// true cause, which the failure texts then name (a full disk above all).
class WholeWrite final
{
public:
    // False when not every byte could be written; the device then holds the cause.
    static bool write(QFileDevice& file, const char* data, qint64 size);
    // False when the buffered bytes could not all be written; the device then holds the cause.
    static bool flush(QFileDevice& file);
};

} // namespace core
