#include <gtest/gtest.h>

#include "app/CommandLine.h"

using namespace Qt::StringLiterals;

struct CommandLineCase
{
    QStringList arguments;
    bool autostart;
};

class CommandLineTest : public testing::TestWithParam<CommandLineCase>
{
};

TEST_P(CommandLineTest, RecognisesTheAutostartSwitchAnywhereInAnyCase)
{
    EXPECT_EQ(app::CommandLine::parse(GetParam().arguments).autostart, GetParam().autostart);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, CommandLineTest,
    testing::Values(
        CommandLineCase{{u"N7_Fetchling"_s}, false}, CommandLineCase{{u"N7_Fetchling"_s, u"/AUTOSTART"_s}, true},
        CommandLineCase{{u"N7_Fetchling"_s, u"/autostart"_s}, true},
        CommandLineCase{{u"N7_Fetchling"_s, u"-x"_s, u"/As"_s}, true},
        CommandLineCase{{u"N7_Fetchling"_s, u"/as"_s}, true},
        // A plain substring test: a longer word that begins with the switch counts.
        CommandLineCase{{u"N7_Fetchling"_s, u"/ASK"_s}, true}, CommandLineCase{{u"N7_Fetchling"_s, u"AS"_s}, false},
        // The program's own path is no switch.
        CommandLineCase{{u"/AS"_s}, false}, CommandLineCase{{u"/opt/astra/N7_Fetchling"_s}, false},
        CommandLineCase{{u"/home/as/N7_Fetchling"_s, u"-x"_s}, false},
        // Nor are the demo's folders.
        CommandLineCase{{u"N7_Fetchling"_s, u"--configure-demo"_s, u"/srv/ask"_s, u"/tmp/assets"_s}, false}));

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
    testing::Values(ArgumentCase{{u"N7_Fetchling"_s}, {}, false},
                    ArgumentCase{{u"N7_Fetchling"_s, u"--help"_s}, {}, true},
                    ArgumentCase{{u"N7_Fetchling"_s, u"--version"_s}, {}, false},
                    ArgumentCase{{u"N7_Fetchling"_s, u"/AUTOSTART"_s}, {}, false},
                    ArgumentCase{{u"N7_Fetchling"_s, u"/as"_s}, {}, false},
                    // Any word with the switch in it is the switch.
                    ArgumentCase{{u"N7_Fetchling"_s, u"/ASK"_s}, {}, false},
                    ArgumentCase{{u"N7_Fetchling"_s, u"x/autostart"_s}, {}, false},
                    // Blank arguments, as a scheduler's line may hold, are nothing.
                    ArgumentCase{{u"N7_Fetchling"_s, u" "_s, u"/AUTOSTART"_s}, {}, false},
                    ArgumentCase{{u"N7_Fetchling"_s, u"--configure-demo"_s, u"-x"_s, u"--help"_s}, {}, false},
                    ArgumentCase{{u"N7_Fetchling"_s, u"-x"_s}, u"-x"_s, false},
                    ArgumentCase{{u"N7_Fetchling"_s, u"-x"_s, u"/As"_s}, u"-x"_s, false},
                    ArgumentCase{{u"N7_Fetchling"_s, u"/AUTOSTART"_s, u"extra"_s, u"-y"_s}, u"extra"_s, false},
                    ArgumentCase{{u"N7_Fetchling"_s, u"--hlep"_s}, u"--hlep"_s, false},
                    ArgumentCase{{u"N7_Fetchling"_s, u"AS"_s}, u"AS"_s, false},
                    ArgumentCase{{u"N7_Fetchling"_s, u"--help"_s, u"-h"_s}, u"-h"_s, true}));
