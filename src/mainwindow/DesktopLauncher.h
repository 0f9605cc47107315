#pragma once

#include <functional>

#include <QString>
#include <QStringList>

namespace core {
class UiServices;
}

namespace platform::registry {
class Registry;
}

namespace mainwindow {

// Hands files and other programs to the desktop for the main window: a protocol to the program
// that opens its kind of file, and the archive viewer of the program family to the unload
// folder's archive. Neither waits for what it started.
class DesktopLauncher final
{
public:
    using OpenFile = std::function<bool(const QString& file)>;
    using StartProgram = std::function<bool(const QString& program, const QStringList& arguments)>;

    static constexpr char16_t kViewerProgram[] = u"N7_EDViewer.exe";
    static constexpr char16_t kViewerArchive[] = u"Files.n7t";

    // Stand-ins for the desktop (a test's); either left empty is the desktop's own.
    DesktopLauncher(OpenFile openFile, StartProgram startProgram);

    // False when no program of the desktop took the file.
    const OpenFile& openFile() const { return m_openFile; }
    // Starts the viewer of the family's root folder (found in the registry's machine hive) on the
    // archive of the unload folder; a box tells when it is missing or would not start.
    void startArchiveViewer(const platform::registry::Registry& registry, const QString& unloadFolder,
                            core::UiServices& ui) const;

private:
    OpenFile m_openFile;
    StartProgram m_startProgram;
};

} // namespace mainwindow
