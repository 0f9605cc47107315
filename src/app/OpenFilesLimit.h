#pragma once

#include <QString>

namespace app {

// A run holds one descriptor for every download in flight (its document's folder, held so that
// the file lands where the folder was judged), and DocsLimit allows up to 999 of them: the usual
// soft limit of 1024 open files would leave no room for the rest. The hard limit is what the
// system grants; the soft one is raised to it, as far as the program could use. Below a floor the
// toolkit itself cannot start (it ends by a signal inside its own start): the program says so
// and does not start.
class OpenFilesLimit final
{
public:
    static constexpr unsigned long kWanted = 16384;
    // The fewest open files the program starts with, the three standard streams included. The
    // toolkit's own start took 10 off screen and 13 on an X display; with fewer it died by SIGTRAP
    // or SIGABRT, or its window never showed and a stop could not close it. Each floor keeps a
    // margin above what was measured, for other libraries and desktops.
    static constexpr unsigned long kFloorOffscreen = 12;
    static constexpr unsigned long kFloorOnScreen = 16;

    // Raises the soft limit towards kWanted, never past the hard limit; the soft limit afterwards,
    // 0 when it could not be read.
    static unsigned long raise();
    static unsigned long floor(bool offscreen) { return offscreen ? kFloorOffscreen : kFloorOnScreen; }
    // Why the program does not start under the limit that raise() gave, drawing off screen or not;
    // empty when the limit is enough or unknown.
    static QString refusal(unsigned long limit, bool offscreen);
};

} // namespace app
