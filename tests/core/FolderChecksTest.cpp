/*
 * Exercises the folder checks of core::mAPI, IsFolderBanned and IsFolderNotRecommended, along with
 * its path getters and the folder chooser RunSHBrowseForFolder. Each mAPI is built over a
 * SpecialFolders source: an in-memory Windows table here, or LinuxSpecialFolders with a given
 * home. expectCases runs a table of paths through both checks and tags each failure with its path.
 * The Windows tables expect matching that ignores case and works on whole path components, with
 * '..' and doubled separators cleaned away first. The Linux tables add a fixed set of system
 * folders and links judged by where they lead. The chooser tests use a UiServices that records
 * each browse request and fails on any box.
 */
#include <map>
#include <memory>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "base/Error.h"
#include "core/UiServices.h"
#include "core/mAPI.h"
#include "core/mFolderSelectDialog.h"
#include "platform/family/ErrorDialog.h"
#include "platform/family/SplashWindow.h"
#include "platform/shell/LinuxSpecialFolders.h"

using namespace Qt::StringLiterals;
using namespace platform::shell;

namespace {

// Special folders as a Windows machine reports them.
class FakeWindowsFolders final : public SpecialFolders
{
public:
    // Takes the id-to-path table by value and moves it in, so each test can pass a braced list of
    // pairs straight to the constructor.
    explicit FakeWindowsFolders(std::map<int, QString> paths)
        : m_paths(std::move(paths))
    {
    }
    // An id missing from the table yields a null QString. MissingSpecialFoldersRefuseNothing
    // relies on this to stand for a folder the machine does not report.
    QString folderPath(int csidl) const override
    {
        const auto found = m_paths.find(csidl);
        return found == m_paths.end() ? QString() : found->second;
    }
    // Reports no further system folders, so the Windows cases rest on the CSIDL entries alone.
    QStringList otherSystemFolders() const override { return {}; }

private:
    std::map<int, QString> m_paths;
};

// A 64-bit layout where CSIDL_PROGRAM_FILES gives the (x86) folder and the shared desktop lies
// under C:\Users\Public. The first Windows test expects both Program Files folders to be banned
// from this table.
FakeWindowsFolders windows64()
{
    return FakeWindowsFolders({{CSIDL_PROFILE, u"C:\\Users\\Ivan"_s},
                               {CSIDL_APPDATA, u"C:\\Users\\Ivan\\AppData\\Roaming"_s},
                               {CSIDL_WINDOWS, u"C:\\Windows"_s},
                               {CSIDL_PROGRAM_FILES, u"C:\\Program Files (x86)"_s},
                               {CSIDL_COMMON_DESKTOPDIRECTORY, u"C:\\Users\\Public\\Desktop"_s}});
}

// One row of expectations: the path and what each of the two checks should answer for it.
struct FolderCase
{
    QString path;
    bool banned;
    bool notRecommended;
};

void expectCases(const core::mAPI& api, std::initializer_list<FolderCase> cases)
{
    for (const FolderCase& c : cases) {
        // One test runs many rows, so this tags any failure below with the path that caused it.
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(api.IsFolderBanned(c.path), c.banned);
        EXPECT_EQ(api.IsFolderNotRecommended(c.path), c.notRecommended);
    }
}

// Expects the profile and its subfolders to be allowed with a warning. Other profiles, the Users
// folder itself and the shared desktop are banned and warned about, and both Program Files folders
// and Windows are banned. Names that only begin like a banned one, such as WINDOWSOLD or USERSX,
// pass, so matching goes by whole component and ignores case.
TEST(FolderChecksWindows, ProfileUsersSystemAndProgramFolders)
{
    const FakeWindowsFolders folders = windows64();
    const core::mAPI api(folders);
    expectCases(api, {
                         {u"C:\\USERS\\IVAN\\DOCUMENTS\\"_s, false, true},
                         {u"C:\\Users\\Ivan\\"_s, false, true},
                         {u"C:\\USERS\\PETR\\"_s, true, true},
                         {u"C:\\USERS\\"_s, true, true},
                         {u"C:\\USERS\\PUBLIC\\DESKTOP\\OUT\\"_s, true, true},
                         {u"C:\\PROGRAM FILES\\X\\"_s, true, false},
                         {u"C:\\PROGRAM FILES (X86)\\X\\"_s, true, false},
                         {u"C:\\WINDOWS\\TEMP\\"_s, true, false},
                         {u"c:\\windows\\"_s, true, false},
                         {u"C:\\WINDOWSOLD\\"_s, false, false},
                         {u"C:\\USERSX\\"_s, false, false},
                         {u"D:\\"_s, false, false},
                         {u"D:\\OUT\\"_s, false, false},
                         {u"C:\\"_s, false, false},
                         // Cleaned before the test: ".." and doubled separators cannot slip past it.
                         {u"C:\\DATA\\..\\WINDOWS\\X\\"_s, true, false},
                         {u"C:\\\\WINDOWS\\\\X\\"_s, true, false},
                         {u"C:\\USERS\\IVAN\\..\\PETR\\"_s, true, true},
                         {u"C:\\WINDOWS\\..\\OUT\\"_s, false, false},
                         {u"C:\\WINDOWS"_s, true, false}, // no final backslash
                     });
}

// With the native Program Files given instead, the (x86) sibling is expected to be banned too. A
// folder that only shares the prefix, Programs, stays allowed.
TEST(FolderChecksWindows, ProgramFilesGivenAsTheNativeFolderBansTheOtherToo)
{
    FakeWindowsFolders folders({{CSIDL_PROFILE, u"C:\\Users\\Ivan"_s},
                                {CSIDL_WINDOWS, u"C:\\Windows"_s},
                                {CSIDL_PROGRAM_FILES, u"C:\\Program Files"_s}});
    const core::mAPI api(folders);
    EXPECT_TRUE(api.IsFolderBanned(u"C:\\Program Files (x86)\\App\\"_s));
    EXPECT_TRUE(api.IsFolderBanned(u"C:\\Program Files\\App\\"_s));
    EXPECT_FALSE(api.IsFolderBanned(u"C:\\Programs\\"_s));
    EXPECT_FALSE(api.IsFolderNotRecommended(u"C:\\Users\\Public\\"_s)); // no shared desktop given
}

// An older layout whose shared desktop sits under All Users. A folder named ALL USERS directly on
// the drive is expected to warn. A lower-case spelling, Cyrillic letters included, matches the
// reported path.
TEST(FolderChecksWindows, OldSharedDesktopWarnsForItsAllUsersFolder)
{
    FakeWindowsFolders folders(
        {{CSIDL_PROFILE, u"C:\\Documents and Settings\\Ivan"_s},
         {CSIDL_COMMON_DESKTOPDIRECTORY, u"C:\\Documents and Settings\\All Users\\Рабочий стол"_s}});
    const core::mAPI api(folders);
    EXPECT_TRUE(api.IsFolderNotRecommended(u"C:\\ALL USERS\\X\\"_s));
    EXPECT_TRUE(api.IsFolderNotRecommended(u"c:\\documents and settings\\all users\\рабочий стол\\x\\"_s));
    EXPECT_FALSE(api.IsFolderNotRecommended(u"C:\\OUT\\"_s));
}

// An empty table bans and warns about nothing, whether the path has a drive, lacks one, or is
// Unix-style. GetPath of a missing id returns a null string.
TEST(FolderChecksWindows, MissingSpecialFoldersRefuseNothing)
{
    const FakeWindowsFolders folders({});
    const core::mAPI api(folders);
    expectCases(api, {{u"C:\\OUT\\"_s, false, false}, {u"\\OUT\\"_s, false, false}, {u"/srv/out/"_s, false, false}});
    EXPECT_EQ(api.GetPath(CSIDL_PROFILE), QString());
}

// A reported path is expected to be cut at its first NUL, so anything after it in the source never
// reaches a caller.
TEST(FolderChecksWindows, GetPathEndsAtTheFirstNul)
{
    FakeWindowsFolders folders({{CSIDL_APPDATA, u"C:\\Data"_s + QChar(u'\0') + u"junk"_s}});
    const core::mAPI api(folders);
    EXPECT_EQ(api.GetPathAPPDATA(), u"C:\\Data"_s);
}

// Built from a home and a null config path. The home and its subfolders warn, while other homes,
// /home and the system trees are banned. /var/tmp, /media, /run/media, /srv and /tmp subfolders
// pass. A sibling whose name only starts with the home's name is banned, so the home matches as a
// whole component.
TEST(FolderChecksLinux, HomeSystemAndProgramFolders)
{
    const LinuxSpecialFolders folders(u"/home/ivan"_s, QString());
    const core::mAPI api(folders);
    expectCases(api, {
                         {u"/home/ivan/out/"_s, false, true},
                         {u"/home/ivan"_s, false, true},
                         {u"/home/petr/out/"_s, true, false},
                         {u"/home/"_s, true, false},
                         {u"/home/ivanov/"_s, true, false},
                         {u"/usr/share/"_s, true, false},
                         {u"/opt/app/"_s, true, false},
                         {u"/etc/"_s, true, false},
                         {u"/proc/1/"_s, true, false},
                         {u"/var/lib/x/"_s, true, false},
                         {u"/var/tmp/out/"_s, false, false},
                         {u"/media/ivan/usb/"_s, false, false},
                         {u"/run/media/ivan/usb/"_s, false, false},
                         {u"/srv/edi/"_s, false, false},
                         {u"/tmp/out/"_s, false, false},
                         {u"/usrdata/"_s, false, false},
                         {u"/"_s, true, false},
                         {u"/srv/../etc/x/"_s, true, false},
                         {u"//usr//share/"_s, true, false},
                         {u"/home/ivan/../petr/"_s, true, false},
                     });
}

// With the home one level below the root, only /root is expected to warn. /srv and /tmp stay
// allowed, so the home's parent "/" does not turn every folder into a banned one.
TEST(FolderChecksLinux, HomeDirectlyBelowTheRootDoesNotBanEverything)
{
    const LinuxSpecialFolders folders(u"/root"_s, QString());
    const core::mAPI api(folders);
    expectCases(api, {
                         {u"/root/out/"_s, false, true},
                         {u"/srv/edi/"_s, false, false},
                         {u"/tmp/"_s, false, false},
                         {u"/etc/"_s, true, false},
                         {u"/opt/x/"_s, true, false},
                     });
}

// On Linux "/" is the system itself, unlike a Windows drive: it and its first-level folders never
// take a run's files, while a drive mounted below /mnt, /media or /srv and a scratch folder may.
TEST(FolderChecksLinux, TheRootAndItsSystemFoldersAreRefusedForEveryUser)
{
    // Each path with its expected ban for an ordinary user and for root. The two columns differ
    // only where one user's home lies inside a folder banned for the other.
    struct Case
    {
        QString path;
        bool bannedForIvan;
        bool bannedForRoot;
    };
    const Case cases[] = {
        {u"/"_s, true, true},
        {u"//"_s, true, true},
        {u"/var/"_s, true, true},
        {u"/var/log/"_s, true, true},
        {u"/var/log/edi/"_s, true, true},
        {u"/var/spool/"_s, true, true},
        {u"/var/tmp/"_s, true, true},
        {u"/var/tmp/out/"_s, false, false},
        {u"/usr/"_s, true, true},
        {u"/opt/"_s, true, true},
        {u"/run/"_s, true, true},
        {u"/run/user/0/"_s, true, true},
        {u"/run/media/"_s, true, true},
        {u"/run/media/ivan/usb/"_s, false, false},
        {u"/home/"_s, true, true},
        {u"/home"_s, true, true},
        {u"/home/petr/"_s, true, true},
        {u"/home/ivan/out/"_s, false, true},
        {u"/root/"_s, true, true},
        {u"/root/out/"_s, true, false},
        {u"/srv/"_s, true, true},
        {u"/srv/edi/"_s, false, false},
        {u"/mnt/"_s, true, true},
        {u"/mnt/usb/"_s, false, false},
        {u"/mnt/bench/"_s, false, false},
        {u"/media/"_s, true, true},
        {u"/media/ivan/disk/"_s, false, false},
        {u"/tmp/"_s, false, false},
        {u"/tmp/out/"_s, false, false},
        {u"/dev/shm/"_s, true, true},
        {u"/lost+found/"_s, true, true},
        {u"/lost+found/out/"_s, true, true},
        {u"/data/edi/"_s, false, false},
        {u"/mnt/../var/x/"_s, true, true},
        {u"/srv/edi/../../"_s, true, true},
    };
    // Both mAPI objects judge the same table, so any difference between the columns comes from the
    // home alone.
    const LinuxSpecialFolders ivan(u"/home/ivan"_s, QString());
    const LinuxSpecialFolders root(u"/root"_s, QString());
    const core::mAPI asIvan(ivan);
    const core::mAPI asRoot(root);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(asIvan.IsFolderBanned(c.path), c.bannedForIvan);
        EXPECT_EQ(asRoot.IsFolderBanned(c.path), c.bannedForRoot);
    }
}

// A link is judged by the folder it leads to, with the same rules: a link to "/" or to a system
// folder is that folder, and so is a folder still to be made below one; a link to a drive below
// /mnt or /srv, or to a folder below /tmp, is accepted as that folder is.
TEST(FolderChecksLinux, ALinkIsJudgedByTheFolderItLeadsTo)
{
    // Creates real symbolic links, so the temporary folder must be on a file system that supports
    // them; otherwise QFile::link fails and the ASSERT stops the test.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString base = temp.path();
    // Joins a name onto the temporary folder; the name may carry further components or a trailing
    // slash, as the expectations below do.
    const auto at = [&base](const char16_t* name) -> QString { return base + u'/' + QString::fromUtf16(name); };
    const struct
    {
        const char16_t* name;
        QString target;
    } links[] = {
        {u"root", u"/"_s},
        {u"var", u"/var"_s},
        {u"etc", u"/etc"_s},
        {u"tmp", u"/tmp"_s},
        {u"up", u"../../../../../../../../.."_s},    // relative, to "/"
        {u"chain", base + u"/root"_s},               // a link to a link
        {u"new-in-etc", u"/etc/n7-fetchling-new"_s}, // leads to what is not there yet
        {u"new-home", u"/home/ivan/out"_s},
        {u"loop", base + u"/loop"_s},
    };
    // Every link must exist before any check runs, because chain resolves through root and loop
    // through itself.
    for (const auto& link : links)
        ASSERT_TRUE(QFile::link(link.target, at(link.name))) << QString::fromUtf16(link.name).toStdString();
    // A real folder, so plain/new checks an unmade folder below an ordinary one, and
    // plain/../root/var checks '..' that leads back into a link.
    ASSERT_TRUE(QDir().mkpath(at(u"plain")));

    const LinuxSpecialFolders ivan(u"/home/ivan"_s, QString());
    const core::mAPI api(ivan);
    // Beyond root, each target folder keeps its own rules: /srv and /mnt are banned themselves
    // while their subfolders pass, and a folder under the home warns through the link just as it
    // does directly.
    expectCases(api, {
                         {at(u"root"), true, false},
                         {at(u"root/"), true, false},
                         {at(u"root/srv/"), true, false},
                         {at(u"root/mnt/"), true, false},
                         {at(u"root/lost+found/"), true, false},
                         {at(u"root/usr/share/n7/"), true, false},
                         {at(u"var/"), true, false},
                         {at(u"var/new/deeper/"), true, false},
                         {at(u"etc/x/"), true, false},
                         {at(u"up/"), true, false},
                         {at(u"up/var/"), true, false},
                         {at(u"chain/"), true, false},
                         {at(u"chain/etc/x/"), true, false},
                         {at(u"new-in-etc/"), true, false},
                         {at(u"new-in-etc/deeper/"), true, false},
                         {at(u"plain/../root/var/"), true, false},
                         {at(u"new-home/"), false, true},
                         {at(u"root/home/ivan/out/"), false, true},
                         {at(u"root/srv/edi/"), false, false},
                         {at(u"root/mnt/usb/"), false, false},
                         {at(u"root/media/ivan/disk/"), false, false},
                         {at(u"root/tmp/out/"), false, false},
                         {at(u"tmp/out/"), false, false},
                         {at(u"plain/"), false, false},
                         {at(u"plain/new/"), false, false},
                         {at(u"loop/"), false, false}, // leads nowhere: it cannot be made either
                     });
}

// A profile directly on the drive. Other top-level folders stay allowed, Windows stays banned and
// only the profile warns, so the drive is not banned the way Users is when the profile sits below
// it.
TEST(FolderChecksWindows, ProfileDirectlyOnTheDriveDoesNotBanTheDrive)
{
    FakeWindowsFolders folders({{CSIDL_PROFILE, u"C:\\Ivan"_s}, {CSIDL_WINDOWS, u"C:\\Windows"_s}});
    const core::mAPI api(folders);
    EXPECT_FALSE(api.IsFolderBanned(u"C:\\OUT\\"_s));
    EXPECT_TRUE(api.IsFolderBanned(u"C:\\WINDOWS\\OUT\\"_s));
    EXPECT_TRUE(api.IsFolderNotRecommended(u"C:\\IVAN\\OUT\\"_s));
}

// The config path lies under a home that does not exist yet. GetPathAPPDATA is expected to return
// that path and leave the folder made, parents included. The shared desktop has no counterpart
// here and comes back null.
TEST(FolderChecksLinux, ApplicationDataFolderIsCreatedWhenMissing)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString config = temp.path() + u"/home/.config"_s;
    const LinuxSpecialFolders folders(temp.path() + u"/home"_s, config);
    const core::mAPI api(folders);
    EXPECT_EQ(api.GetPathAPPDATA(), config);
    EXPECT_TRUE(QDir(config).exists());
    EXPECT_EQ(api.GetPath(CSIDL_COMMON_DESKTOPDIRECTORY), QString());
}

TEST(FolderChecksLinux, CurrentUserHasTheRealHome)
{
    // Depends on the account running the tests: whatever the machine, the profile must equal Qt's
    // own home path.
    const LinuxSpecialFolders folders = LinuxSpecialFolders::forCurrentUser();
    EXPECT_EQ(folders.folderPath(CSIDL_PROFILE), QDir::homePath());
}

// A folder chooser that remembers how it was asked.
class ChooserUi final : public core::UiServices
{
public:
    // What browseForFolder returns; left empty, it acts as the user cancelling.
    QString answer;
    // The title and start folder of the latest browse request, kept so tests can check how the
    // chooser was opened.
    QString askedTitle;
    QString askedStart;
    int calls = 0;

    bool isUnattended() const override { return false; }
    int msgBox(const QString&, int, const QString&) override
    {
        // Choosing a folder is not expected to raise any box, so a call fails the test and answers
        // 0.
        ADD_FAILURE() << "unexpected box";
        return 0;
    }
    QString inputBox(const QString&, const QString&, const QString&) override
    {
        ADD_FAILURE() << "unexpected input box";
        return {};
    }
    QString browseForFolder(const QString& title, const QString& startFolder) override
    {
        ++calls;
        askedTitle = title;
        askedStart = startFolder;
        return answer;
    }
    core::MousePointer mousePointer() const override { return core::MousePointer::Default; }
    void setMousePointer(core::MousePointer) override {}
    void processEvents() override {}
    std::unique_ptr<platform::family::ErrorDialog> createErrorDialog() override { return nullptr; }
    std::unique_ptr<platform::family::SplashWindow> createSplashWindow() override { return nullptr; }
};

// A non-empty answer overwrites the in-out folder argument and makes the call return true. The
// title passed on is the shared kSelectFolderTitle.
TEST(FolderChooser, ConfirmedFolderReplacesTheArgument)
{
    ChooserUi ui;
    ui.answer = u"/srv/edi"_s;
    QString folder = u"/srv/old"_s;
    EXPECT_TRUE(
        core::RunSHBrowseForFolder(ui, folder, QString::fromUtf16(core::kSelectFolderTitle), core::BIF_NEWDIALOGSTYLE));
    EXPECT_EQ(folder, u"/srv/edi"_s);
    EXPECT_EQ(ui.askedStart, u"/srv/old"_s); // opens at the folder chosen before
    EXPECT_EQ(ui.askedTitle, u"Выберите папку c файлами"_s);
    EXPECT_EQ(ui.askedTitle.at(15), QChar(u'c')); // a Latin c, not the Cyrillic one
}

// An empty answer makes the call return false and leaves the argument untouched, after asking the
// UI exactly once.
TEST(FolderChooser, CancelLeavesTheFolderUnchanged)
{
    ChooserUi ui;
    QString folder = u"/srv/old"_s;
    EXPECT_FALSE(core::RunSHBrowseForFolder(ui, folder, u"T"_s, core::BIF_NEWDIALOGSTYLE));
    EXPECT_EQ(folder, u"/srv/old"_s);
    EXPECT_EQ(ui.calls, 1);
}

} // namespace
