#pragma once

#include <QString>
#include <QStringView>

namespace platform::excel {

// Where a workbook spills while it is filled and saved (rows beyond memory, the rendered file, the
// links of large sheets): files and folders whose names carry the owner's process id,
// "fetchling-<kind>-<pid>-XXXXXX". Rows go to the temporary folder; a save renders beside the file
// it saves, under hidden names (".fetchling-..."), so that whatever folder takes the file takes its
// scratch too. A process killed meanwhile cannot remove its own; the next one to spill in the same
// folder removes what processes that are gone left behind there.
class ScratchSpace final
{
public:
    enum class Names
    {
        Plain,
        Hidden,
    };

    // The system's temporary folder when folder is empty.
    explicit ScratchSpace(const QString& folder, Names names = Names::Plain);

    // Empty when the system's temporary folder is asked for and there is none: no scratch goes
    // into the working folder instead.
    const QString& folder() const { return m_folder; }
    // The template of a QTemporaryFile or QTemporaryDir of the kind ("rows", "xlsx") for this process.
    QString nameTemplate(QStringView kind) const;
    // Removes the scratch files and folders of processes that no longer run, of this space's names.
    void removeLeftovers() const;

    // The owner's process id a scratch name, plain or hidden, carries; 0 for a name of another form.
    static qint64 ownerOf(const QString& name);

private:
    QString prefix() const;

    QString m_folder;
    Names m_names;
};

} // namespace platform::excel
