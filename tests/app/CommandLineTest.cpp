#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "core/AutoStartSwitch.h"

using namespace Qt::StringLiterals;

struct CommandLineCase
{
    QStringList arguments;
    bool autostart;
};

class CommandLineTest : public testing::TestWithParam<CommandLineCase>
{
};

// The window reads the switch from the joined text again: both readings agree on every line the
// window gets (one with no unknown argument and no set-up).
TEST_P(CommandLineTest, AnArgumentThatBeginsWithTheSwitchAsksForAnUnattendedRun)
{
    const auto line = app::CommandLine::parse(GetParam().arguments);
    EXPECT_EQ(line.autostart, GetParam().autostart);
    if (line.unknown.isEmpty() && !line.configureDemo) {
        EXPECT_EQ(core::IsAutoStartCommandLine(line.text), GetParam().autostart) << line.text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Switches, CommandLineTest,
    testing::Values(
        CommandLineCase{{u"N7_Fetchling"_s}, false}, CommandLineCase{{u"N7_Fetchling"_s, u"/AUTOSTART"_s}, true},
        CommandLineCase{{u"N7_Fetchling"_s, u"/autostart"_s}, true},
        CommandLineCase{{u"N7_Fetchling"_s, u"-x"_s, u"/As"_s}, true},
        CommandLineCase{{u"N7_Fetchling"_s, u"/as"_s}, true}, CommandLineCase{{u"N7_Fetchling"_s, u"\t/aS "_s}, true},
        // Any argument that begins with the switch is the switch.
        CommandLineCase{{u"N7_Fetchling"_s, u"/ASK"_s}, true}, CommandLineCase{{u"N7_Fetchling"_s, u"AS"_s}, false},
        // Paths and words that merely hold it are not; nor are letters that only Unicode maps to
        // "AS" (the long s).
        CommandLineCase{{u"N7_Fetchling"_s, u"/tmp/assets"_s}, false},
        CommandLineCase{{u"N7_Fetchling"_s, u"--log=/var/log/ASSETS"_s}, false},
        CommandLineCase{{u"N7_Fetchling"_s, u"x/AS"_s}, false},
        CommandLineCase{{u"N7_Fetchling"_s, u"/a\u017F"_s}, false},
        CommandLineCase{{u"N7_Fetchling"_s, u"/A"_s}, false},
        // The program's own path is no switch.
        CommandLineCase{{u"/AS"_s}, false}, CommandLineCase{{u"/opt/astra/N7_Fetchling"_s}, false},
        CommandLineCase{{u"/home/as/N7_Fetchling"_s, u"-x"_s}, false},
        // Nor are the demo's folders.
        CommandLineCase{{u"N7_Fetchling"_s, u"--configure-demo"_s, u"/srv/ask"_s, u"/ASSETS"_s}, false}));

TEST(CommandLineDemoTest, TakesTheTwoFoldersOrNotesThatTheyAreMissing)
{
    const auto full = app::CommandLine::parse({u"N7_Fetchling"_s, u"--configure-demo"_s, u"sb"_s, u"out"_s});
    EXPECT_TRUE(full.configureDemo);
    EXPECT_FALSE(full.demoFoldersMissing);
    EXPECT_EQ(full.demoSandbox, u"sb"_s);
    EXPECT_EQ(full.demoFolder, u"out"_s);

    for (const QStringList& arguments : {QStringList{u"N7_Fetchling"_s, u"--configure-demo"_s, u"sb"_s},
                                         QStringList{u"N7_Fetchling"_s, u"--configure-demo"_s}}) {
        const auto line = app::CommandLine::parse(arguments);
        EXPECT_TRUE(line.configureDemo) << "the set-up is asked for, and refused";
        EXPECT_TRUE(line.demoFoldersMissing);
    }
}

struct ArgumentCase
{
    QStringList arguments;
    QString unknown; // the argument refused; empty when the line is one the program knows
    bool help;
};

class CommandLineArgumentsTest : public testing::TestWithParam<ArgumentCase>
{
};

TEST_P(CommandLineArgumentsTest, NamesTheFirstArgumentItDoesNotKnow)
{
    const auto line = app::CommandLine::parse(GetParam().arguments);
    EXPECT_EQ(line.unknown, GetParam().unknown);
    EXPECT_EQ(line.help, GetParam().help);
    if (!line.unknown.isEmpty()) {
        EXPECT_TRUE(line.refusal().startsWith(u"Неизвестный аргумент: "_s + GetParam().unknown + u'\n'));
        EXPECT_TRUE(line.refusal().contains(u"/AUTOSTART"_s));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineArgumentsTest,
    testing::Values(
        ArgumentCase{{u"N7_Fetchling"_s}, {}, false}, ArgumentCase{{u"N7_Fetchling"_s, u"--help"_s}, {}, true},
        ArgumentCase{{u"N7_Fetchling"_s, u"--version"_s}, {}, false},
        ArgumentCase{{u"N7_Fetchling"_s, u"/AUTOSTART"_s}, {}, false},
        ArgumentCase{{u"N7_Fetchling"_s, u"/as"_s}, {}, false}, ArgumentCase{{u"N7_Fetchling"_s, u"/ASK"_s}, {}, false},
        // An argument that merely holds the switch is one the program does not know.
        ArgumentCase{{u"N7_Fetchling"_s, u"x/autostart"_s}, u"x/autostart"_s, false},
        ArgumentCase{{u"N7_Fetchling"_s, u"/tmp/assets"_s}, u"/tmp/assets"_s, false},
        ArgumentCase{{u"N7_Fetchling"_s, u"/AS"_s, u"--log=/var/log/ASSETS"_s}, u"--log=/var/log/ASSETS"_s, false},
        // Blank arguments, as a scheduler's line may hold, are nothing.
        ArgumentCase{{u"N7_Fetchling"_s, u" "_s, u"/AUTOSTART"_s}, {}, false},
        ArgumentCase{{u"N7_Fetchling"_s, u"--configure-demo"_s, u"-x"_s, u"--help"_s}, {}, false},
        ArgumentCase{{u"N7_Fetchling"_s, u"-x"_s}, u"-x"_s, false},
        ArgumentCase{{u"N7_Fetchling"_s, u"-x"_s, u"/As"_s}, u"-x"_s, false},
        ArgumentCase{{u"N7_Fetchling"_s, u"/AUTOSTART"_s, u"extra"_s, u"-y"_s}, u"extra"_s, false},
        ArgumentCase{{u"N7_Fetchling"_s, u"--hlep"_s}, u"--hlep"_s, false},
        ArgumentCase{{u"N7_Fetchling"_s, u"AS"_s}, u"AS"_s, false},
        ArgumentCase{{u"N7_Fetchling"_s, u"--help"_s, u"-h"_s}, u"-h"_s, true}));

struct ScreenCase
{
    QStringList arguments;
    QStringList environment; // NAME=value
    app::CommandLine::Screen screen;
};

class CommandLineScreenTest : public testing::TestWithParam<ScreenCase>
{
};

// The window needs a screen; an unattended run and the demo's set-up draw off screen by
// themselves; a platform the user named is left to the user.
TEST_P(CommandLineScreenTest, TheWindowWithoutAScreenIsRefused)
{
    QProcessEnvironment environment;
    for (const QString& pair : GetParam().environment)
        environment.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    EXPECT_EQ(app::CommandLine::parse(GetParam().arguments).screenIn(environment), GetParam().screen);
}

using Screen = app::CommandLine::Screen;
const QStringList kDemo{u"N7_Fetchling"_s, u"--configure-demo"_s, u"sb"_s, u"out"_s};

INSTANTIATE_TEST_SUITE_P(
    Screens, CommandLineScreenTest,
    testing::Values(ScreenCase{{u"N7_Fetchling"_s}, {}, Screen::Missing},
                    ScreenCase{{u"N7_Fetchling"_s}, {u"DISPLAY="_s, u"WAYLAND_DISPLAY="_s}, Screen::Missing},
                    ScreenCase{{u"N7_Fetchling"_s}, {u"DISPLAY=:0"_s}, Screen::Own},
                    ScreenCase{{u"N7_Fetchling"_s}, {u"WAYLAND_DISPLAY=wayland-0"_s}, Screen::Own},
                    ScreenCase{{u"N7_Fetchling"_s}, {u"QT_QPA_PLATFORM=offscreen"_s}, Screen::Own},
                    ScreenCase{{u"N7_Fetchling"_s, u"/AUTOSTART"_s}, {}, Screen::Offscreen},
                    ScreenCase{{u"N7_Fetchling"_s, u"/AUTOSTART"_s}, {u"DISPLAY=:0"_s}, Screen::Own},
                    ScreenCase{{u"N7_Fetchling"_s, u"/AUTOSTART"_s}, {u"QT_QPA_PLATFORM=xcb"_s}, Screen::Own},
                    ScreenCase{kDemo, {}, Screen::Offscreen}, ScreenCase{kDemo, {u"DISPLAY=:0"_s}, Screen::Offscreen}));
