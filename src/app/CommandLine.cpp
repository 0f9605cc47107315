/*
 * Turns the argument list into a CommandLine; refusal and screenIn then read only the fields that
 * parse set.
 */
#include "CommandLine.h"

#include "core/AutoStartSwitch.h"

using namespace Qt::StringLiterals;

namespace app {

CommandLine CommandLine::parse(const QStringList& arguments)
{
    CommandLine line;
    // Index 0 is the program's own path. Each later argument is matched after trimming, so "
    // --help " counts as --help.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString argument = arguments.at(i).trimmed();
        if (argument == u"--version") {
            line.version = true;
        } else if (argument == u"--help") {
            line.help = true;
        } else if (argument == u"--configure-demo") {
            line.configureDemo = true;
            // Both folders must follow. For {prog, --configure-demo, a, b}, i is 1 and 3 < 4, so a
            // and b are taken untrimmed and skipped over. With only a after the switch, parsing
            // stops and demoFoldersMissing is set.
            if (i + 2 < arguments.size()) {
                line.demoSandbox = arguments.at(++i);
                line.demoFolder = arguments.at(++i);
                continue;
            }
            line.demoFoldersMissing = true;
            break;
        } else if (core::IsAutoStartSwitch(argument)) {
            line.autostart = true;
        } else if (!argument.isEmpty() && line.unknown.isEmpty()) {
            // Only the first non-blank unknown argument is kept, in its untrimmed form.
            line.unknown = arguments.at(i);
        }
    }
    line.text = arguments.mid(1).join(u' ');
    return line;
}

QString CommandLine::refusal() const
{
    return QString::fromUtf16(kUnknownArgument) + unknown + u'\n' + QString::fromUtf16(kUsage);
}

CommandLine::Screen CommandLine::screenIn(const QProcessEnvironment& environment) const
{
    // A platform named by the user is the user's choice, whatever it needs.
    if (!environment.value(u"QT_QPA_PLATFORM"_s).isEmpty())
        return Screen::Own;
    if (!environment.value(u"DISPLAY"_s).isEmpty() || !environment.value(u"WAYLAND_DISPLAY"_s).isEmpty())
        return configureDemo ? Screen::Offscreen : Screen::Own;
    return autostart || configureDemo ? Screen::Offscreen : Screen::Missing;
}

} // namespace app
