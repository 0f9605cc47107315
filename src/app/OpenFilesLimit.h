#pragma once

namespace app {

// A run holds one descriptor for every download in flight (its document's folder, held so that
// the file lands where the folder was judged), and DocsLimit allows up to 999 of them: the usual
// soft limit of 1024 open files would leave no room for the rest. The hard limit is what the
// system grants; the soft one is raised to it, as far as the program could use.
class OpenFilesLimit final
{
public:
    static constexpr unsigned long kWanted = 16384;

    // Raises the soft limit towards kWanted, never past the hard limit; the soft limit afterwards.
    static unsigned long raise();
};

} // namespace app
