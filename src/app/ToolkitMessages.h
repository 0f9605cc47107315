#pragma once

#include <QString>
#include <QtGlobal>

namespace app {

// The toolkit's own warnings that say nothing to the one who runs the program are dropped while
// this lives; every other message goes where it went before. The off-screen drawing of an
// unattended run warns at every start that it keeps no window sizes, and a run started by cron,
// which sets no runtime folder, hears that the toolkit took one of its own: no news of the run.
class ToolkitMessages final
{
public:
    ToolkitMessages();
    ~ToolkitMessages();
    ToolkitMessages(const ToolkitMessages&) = delete;
    ToolkitMessages& operator=(const ToolkitMessages&) = delete;

    static constexpr char16_t kSizeHintsWarning[] = u"This plugin does not support propagateSizeHints()";
    static constexpr char16_t kRuntimeFolderWarning[] = u"QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to ";

    static bool isDropped(const QString& message);
};

} // namespace app
