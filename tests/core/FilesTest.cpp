/*
 * Tests the string-cutting, path, folder, file-existence, deletion, error and file-writing helpers
 * of the core module with GoogleTest, mostly against a fresh temporary folder per test. A fixture
 * provides that folder and a scripted UI that records every message box, so tests check both what
 * lands on disk and which boxes were shown. The writing tests cover whole-file replacement through
 * ReplacingFile and SaveStringToFile: links, read-only files and things that are no file at the
 * final name, with no temporary file left behind. Bodies that could hang, need a memory cap or
 * need another user run in child processes and report their outcome as small integer codes.
 */
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "base/Error.h"
#include "core/MsgBox.h"
#include "core/ReplacingFile.h"
#include "core/mIO.h"
#include "core/mN7Files.h"
#include "core/mOther.h"
#include "support/ChildProcess.h"
#include "support/LimitedChild.h"
#include "support/PlainUser.h"
#include "support/ScriptedUiServices.h"

using namespace Qt::StringLiterals;
using namespace core;

namespace {

// A device that accepts a given number of bytes and then fails as a full disk does.
class FullDevice final : public QIODevice
{
public:
    // room is the byte budget for all writes together, not for each write.
    explicit FullDevice(qint64 room)
        : m_room(room)
    {
        // Opened at once, because QIODevice::write refuses a device that is not open and would
        // never reach writeData.
        open(QIODevice::WriteOnly);
    }
    // Holds every accepted byte; its size is how much of the room is used up.
    QByteArray written;

protected:
    // Reading is never supported; -1 tells QIODevice the read failed.
    qint64 readData(char*, qint64) override { return -1; }
    // Takes as much of each write as the room still allows, so a write may be partial. With room 3
    // and an 8-byte write, the first call takes 3, and the next call finds 0 left and fails.
    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 taken = std::min(size, m_room - written.size());
        if (taken <= 0) {
            // As the system's refused write leaves it: the cause in errno, its text on the device.
            errno = ENOSPC;
            // The error string is set as well as errno, so callers that read errorString() see the
            // system's text for a full disk.
            setErrorString(qt_error_string(ENOSPC));
            return -1;
        }
        written.append(data, taken);
        return taken;
    }

private:
    qint64 m_room;
};

// A file that cannot be opened yields a marker instead of empty bytes, so a missing file never
// matches an expected empty content.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Each test gets its own QTemporaryDir, which is removed with its contents when the test ends. It
// also gets a ScriptedUiServices whose boxes list records each message box shown.
class FilesTest : public testing::Test
{
protected:
    QTemporaryDir root;
    testsupport::ScriptedUiServices ui;

    QString at(const QString& relative) const { return root.filePath(relative); }
    // ASSERT_TRUE in a void helper only returns from the helper, so a test goes on after a failed
    // open. WriteOnly truncates any existing file.
    void writeFile(const QString& path, const QByteArray& bytes) const
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

} // namespace

// GetNext removes and returns the part before the first delimiter, and GetLast the part after the
// last one. The delimiter itself is dropped from the text that remains.
TEST(TokensTest, GetNextAndGetLastCutAtTheDelimiter)
{
    testsupport::ScriptedUiServices ui;
    QString text = u"a/b/c"_s;
    EXPECT_EQ(mOther::GetNext(ui, text, u"/"_s), u"a"_s);
    EXPECT_EQ(text, u"b/c"_s);
    text = u"a/b/c"_s;
    EXPECT_EQ(mOther::GetLast(ui, text, u"/"_s), u"c"_s);
    EXPECT_EQ(text, u"a/b"_s);
    for (auto cut : {&mOther::GetNext, &mOther::GetLast}) {
        // A text without the delimiter comes back whole and the text is emptied; a further cut on
        // the empty text returns empty.
        text = u"x"_s;
        EXPECT_EQ(cut(ui, text, u"/"_s), u"x"_s);
        EXPECT_EQ(text, QString());
        EXPECT_EQ(cut(ui, text, u"/"_s), QString());
        text = u"a?\\?b"_s;
        // In C++ the literal is a, ?, backslash, ?, b, and the delimiter is the three characters
        // between a and b, so the part cut is one letter.
        EXPECT_EQ(cut(ui, text, u"?\\?"_s).size(), 1) << "a delimiter of several characters";
        text = u"ab"_s;
        // With an empty delimiter the whole text is taken, so a caller looping until the text is
        // empty still stops.
        EXPECT_EQ(cut(ui, text, QString()), u"ab"_s) << "an empty delimiter never loops a caller";
        EXPECT_EQ(text, QString());
    }
    // None of these ordinary cuts shows a box.
    EXPECT_TRUE(ui.boxes.empty());
}

// A cut that runs out of memory shows the critical box titled after the function, with the line
// of the step that failed and the message, and returns what it holds: the part it could not make is
// empty and the text stays whole. Run in a child process whose address space is capped just above
// what it uses, so that the large part cannot be allocated.
TEST(TokensTest, ACutThatRunsOutOfMemoryShowsItsBoxAndReturnsWhatItHolds)
{
    if (!testsupport::addressSpaceLimitsWork())
        GTEST_SKIP() << "the address sanitizer reserves the address space that the limit caps";
    // bigPartFirst puts the 32 MB text on the side that the function cuts off and returns, so that
    // copying out that part is what needs the memory.
    struct Case
    {
        const char* function;
        QString (*cut)(UiServices&, QString&, const QString&);
        bool bigPartFirst;
    };
    const Case cases[] = {{"GetNext", &mOther::GetNext, true}, {"GetLast", &mOther::GetLast, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        // The lambda's return value becomes the child's code; an empty optional means no child
        // could be run.
        const std::optional<int> value = testsupport::inChildProcess([&c] {
            // 32 MB of text on the side of the part to cut, far beyond the room left.
            const QString big(16 * 1024 * 1024, u'я');
            const QString whole = c.bigPartFirst ? big + u"/tail"_s : u"head/"_s + big;
            QString text = whole;
            testsupport::ScriptedUiServices ui;
            // Scripts the answer for the one box the failed cut is expected to show.
            ui.expectBox(msgbox::vbOK);
            // The cap is set only after the big strings exist, so that only the cut's own
            // allocation can fail; code 6 means the cap could not be set.
            if (!testsupport::limitAddressSpace(4 * 1024 * 1024))
                return 6;
            const QString part = c.cut(ui, text, u"/"_s);
            if (ui.boxes.size() != 1)
                return 1;
            const auto& box = ui.boxes.front();
            // The title is a fixed prefix followed by the function's name taken from the case.
            if (box.title != u"Ошибка в функции "_s + QString::fromLatin1(c.function))
                return 2;
            if (box.prompt != u"3 bad allocation"_s || box.style != msgbox::vbCritical)
                return 3;
            // The part that could not be built must be empty, and the text must be untouched,
            // compared against the copy kept in whole.
            if (!part.isEmpty())
                return 4;
            return text == whole ? 0 : 5;
        });
        if (!value)
            GTEST_SKIP() << "no child process";
        EXPECT_EQ(*value, 0) << "1 no box, 2 wrong title, 3 wrong text or style, 4 a part, 5 the text cut, "
                                "6 no limit";
    }
}

// ConcatFileName leaves exactly one separator between folder and name, even when both sides bring
// one. An empty name leaves the folder with a trailing separator, and two empty parts give an
// empty path.
TEST(FileNamesTest, ConcatAndSplitFileNames)
{
    EXPECT_EQ(mN7Files::ConcatFileName(u"/Out/"_s, u"/f.txt"_s), u"/Out/f.txt"_s);
    EXPECT_EQ(mN7Files::ConcatFileName(QString(), u"f.txt"_s), u"f.txt"_s);
    EXPECT_EQ(mN7Files::ConcatFileName(u"/Out"_s, QString()), u"/Out/"_s);
    EXPECT_EQ(mN7Files::ConcatFileName(QString(), QString()), QString());

    struct SplitCase
    {
        QString path, folder, name, extension, fileName;
    };
    // The folder keeps its trailing separator, and a dot inside the folder is no extension. Only
    // the last dot of the name splits off the extension, so doc.tar.gz gives doc.tar and gz. A
    // path ending in a separator has an empty name.
    const SplitCase cases[] = {
        {u"/a.b/file"_s, u"/a.b/"_s, u"file"_s, QString(), u"file"_s},
        {u"doc.tar.gz"_s, QString(), u"doc.tar"_s, u"gz"_s, u"doc.tar.gz"_s},
        {u"/Out/Акт №1.pdf"_s, u"/Out/"_s, u"Акт №1"_s, u"pdf"_s, u"Акт №1.pdf"_s},
        {u"/Out/"_s, u"/Out/"_s, QString(), QString(), QString()},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString folder, name, extension, fileName;
        mN7Files::SplitFileName(c.path, folder, name, extension, fileName);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(extension, c.extension);
        EXPECT_EQ(fileName, c.fileName);
    }
}

// Only и and И followed by a combining breve, and е and Е followed by a combining diaeresis, are
// joined into one precomposed letter. Any other base letter, or a combining mark on its own, is
// left as it is.
TEST(PathHelpersTest, FixBadCharsComposesExactlyItsFourLetters)
{
    EXPECT_EQ(mIO::FixBadChars(u"и\u0306"_s), u"й"_s);
    EXPECT_EQ(mIO::FixBadChars(u"И\u0306 е\u0308 Е\u0308"_s), u"Й ё Ё"_s);
    EXPECT_EQ(mIO::FixBadChars(u"\u0306"_s), u"\u0306"_s) << "a lone breve stays";
    EXPECT_EQ(mIO::FixBadChars(u"у\u0306"_s), u"у\u0306"_s) << "ў is not among the four";
    EXPECT_EQ(mIO::FixBadChars(u"е\u0306"_s), u"е\u0306"_s);
}

// Drive letters, UNC shares and short names mean nothing here, so each of these helpers returns
// its input unchanged.
TEST(PathHelpersTest, LinuxPathsStayAsTheyAre)
{
    for (const QString& path : {u"/srv/out/x"_s, u"a:\\b"_s, u"\\\\srv\\share\\x"_s, u"/"_s}) {
        SCOPED_TRACE(path.toStdString());
        QString prepared = path;
        mIO::PrepareForLFN(prepared);
        EXPECT_EQ(prepared, path);
        EXPECT_EQ(mIO::GetUncFromMappedDrive(path), path);
        EXPECT_EQ(mOther::GetShortPathEx(path, false), path);
        EXPECT_EQ(mOther::GetShortPathEx(path, true), path);
    }
    // 300 plus 200 characters run well past 260, and the path still comes back whole.
    const QString longPath = u"/"_s + QString(300, u'д') + u"/"_s + QString(200, u'ж') + u".txt"_s;
    EXPECT_EQ(mOther::GetShortPathEx(longPath, false), longPath) << "no 260-character cut on Linux";
    // Leading and trailing spaces are trimmed, but a tab is kept.
    EXPECT_EQ(mIO::PathToPathEx(u"  /srv/out/_!~.~_!  "_s), u"/srv/out/_!~.~_!"_s);
    EXPECT_EQ(mIO::PathToPathEx(u"\t/x"_s), u"\t/x"_s) << "spaces only";
    // A leading double slash marks a network path; a single one does not.
    EXPECT_TRUE(mIO::IsPathNetPath(u"//srv/share"_s));
    EXPECT_FALSE(mIO::IsPathNetPath(u"/srv/share"_s));
    EXPECT_TRUE(mIO::IsUNCPathValid(u"\\\\srv\\share"_s));
    // Any absolute path with a component strips to /, while the bare root and a relative path both
    // give ?:.
    EXPECT_EQ(mIO::StripPathToRoot(u"/srv/out"_s), u"/"_s);
    EXPECT_EQ(mIO::StripPathToRoot(u"/"_s), u"?:"_s);
    EXPECT_EQ(mIO::StripPathToRoot(u"out"_s), u"?:"_s);
    // TrimNull cuts at the first NUL character and leaves a text without one as it is.
    EXPECT_EQ(mIO::TrimNull(u"abc"_s + QChar(u'\0') + u"def"_s), u"abc"_s);
    EXPECT_EQ(mIO::TrimNull(u"abc"_s), u"abc"_s);
}

// The last component, here *, is taken as a file name and not created. Every folder above it is
// made, and the deepest folder is returned without a trailing separator.
TEST_F(FilesTest, CreateFolderTreeCreatesEveryMissingFolderButTheLastComponent)
{
    const QString answer = mOther::CreateFolderTree(at(u"Out/A/B/*"_s));
    EXPECT_EQ(answer, at(u"Out/A/B"_s));
    EXPECT_TRUE(QFileInfo(at(u"Out/A/B"_s)).isDir());
    EXPECT_FALSE(QFileInfo::exists(at(u"Out/A/B/*"_s)));
    EXPECT_TRUE(mIO::IsFolderExistsEx(ui, answer));

    // Folders that exist already are kept with what they hold.
    writeFile(at(u"Out/A/keep.txt"_s), "x");
    EXPECT_EQ(mOther::CreateFolderTree(at(u"Out/A/C/file.txt"_s)), at(u"Out/A/C"_s));
    EXPECT_EQ(contentOf(at(u"Out/A/keep.txt"_s)), QByteArray("x"));
    // A doubled separator collapses in the answer.
    EXPECT_EQ(mOther::CreateFolderTree(at(u"Out//A/*"_s)), at(u"Out/A"_s)) << "a doubled separator";
    // QFile::link makes a symbolic link, and CreateFolderTree follows it, so D/E are created
    // inside Out/A.
    ASSERT_TRUE(QFile::link(at(u"Out/A"_s), at(u"linked"_s)));
    EXPECT_EQ(mOther::CreateFolderTree(at(u"linked/D/E/*"_s)), at(u"linked/D/E"_s)) << "a link to a folder leads on";
    EXPECT_TRUE(QFileInfo(at(u"Out/A/D/E"_s)).isDir());
}

// MakeFolderTree reports the folder it reached and whether this very call created the deepest
// folder.
TEST_F(FilesTest, MakeFolderTreeTellsWhetherItMadeTheDeepestFolder)
{
    struct Case
    {
        QString path;
        QString folder;
        bool made;
        const char* what;
    };
    writeFile(at(u"file"_s), "x");
    // The cases share disk state and run in order. The second finds Out/A/B made by the first, the
    // third finds Out/A already there, and the fourth finds Out/A existing although deeper folders
    // were made under it.
    const QList<Case> cases = {
        {at(u"Out/A/B/*"_s), at(u"Out/A/B"_s), true, "every folder missing"},
        {at(u"Out/A/B/*"_s), at(u"Out/A/B"_s), false, "the same again"},
        {at(u"Out/A/C/*"_s), at(u"Out/A/C"_s), true, "only the deepest missing"},
        {at(u"Out/A/*"_s), at(u"Out/A"_s), false, "a folder made above another"},
        {at(u"file/*"_s), QString(), false, "a file in the folder's place"},
    };
    for (const Case& c : cases) {
        const mOther::FolderTree tree = mOther::MakeFolderTree(c.path);
        EXPECT_EQ(tree.folder, c.folder) << c.what;
        EXPECT_EQ(tree.madeDeepest, c.made) << c.what;
    }
}

// Every failure gives an empty answer rather than a partial path.
TEST_F(FilesTest, CreateFolderTreeAnswersEmptyOnFailure)
{
    writeFile(at(u"file"_s), "x");
    EXPECT_EQ(mOther::CreateFolderTree(at(u"file/A/*"_s)), QString()) << "a file stands in the way";
    EXPECT_EQ(mOther::CreateFolderTree(at(u"file/*"_s)), QString()) << "a file is no folder to write into";
    // The link is made to a target that does not exist.
    ASSERT_TRUE(QFile::link(at(u"nowhere"_s), at(u"dangling"_s)));
    EXPECT_EQ(mOther::CreateFolderTree(at(u"dangling/*"_s)), QString()) << "a broken link is not followed";
    EXPECT_EQ(mOther::CreateFolderTree(at(u"dangling/A/*"_s)), QString()) << "nor one higher up";
    // The broken link did not lead to the creation of its target.
    EXPECT_FALSE(QFileInfo::exists(at(u"nowhere"_s)));
    // A bare name has no folder part to create.
    EXPECT_EQ(mOther::CreateFolderTree(u"*"_s), QString()) << "no folder at all";
    // A 300-character component is longer than the 255-byte name limit of common Linux file
    // systems.
    EXPECT_EQ(mOther::CreateFolderTree(at(u"%1/*"_s.arg(QString(300, u'x')))), QString()) << "a name too long";
}

// The current directory belongs to the whole process, so it is restored right after the call,
// before any expectation, and later tests are unaffected.
TEST_F(FilesTest, CreateFolderTreeCreatesEveryFolderWhenNoneOfThemExistsYet)
{
    // A path none of whose folders exists, as a folder right below the root would be; relative to
    // the test's own folder, so that nothing is written outside it whoever runs the test.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root.path()));
    const QString built = mOther::CreateFolderTree(u"A/B/*"_s);
    QDir::setCurrent(before);
    // A relative path gives back a relative answer.
    EXPECT_EQ(built, u"A/B"_s);
    EXPECT_TRUE(QFileInfo(at(u"A/B"_s)).isDir());
}

// The folder probe uses a file named _!~.~_!; a regular file already there under that name keeps
// its content and its modification time.
TEST_F(FilesTest, FolderProbeLeavesAnExistingProbeFileAsItWas)
{
    const QString probe = at(u"_!~.~_!"_s);
    writeFile(probe, "содержимое");
    const QDateTime before = QFileInfo(probe).lastModified();
    EXPECT_TRUE(mIO::IsFolderExistsEx(ui, root.path()));
    EXPECT_EQ(contentOf(probe), QByteArray("содержимое"));
    EXPECT_EQ(QFileInfo(probe).lastModified(), before);
}

// The probe accepts a trailing separator and leaves the folder wholly empty, hidden entries
// included.
TEST_F(FilesTest, FolderProbeCreatesAndDeletesItsFile)
{
    EXPECT_TRUE(mIO::IsFolderExistsEx(ui, root.path()));
    EXPECT_TRUE(mIO::IsFolderExistsEx(ui, root.path() + u'/'));
    EXPECT_FALSE(QFileInfo::exists(at(u"_!~.~_!"_s)));
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 0);
}

TEST_F(FilesTest, FolderProbeAnswersFalseForWhatIsNoUsableFolder)
{
    EXPECT_FALSE(mIO::IsFolderExistsEx(ui, at(u"missing"_s)));
    EXPECT_FALSE(mIO::IsFolderExistsEx(ui, QString())) << "an empty folder never passes";
    // Relative folders are refused outright, and a dot is no exception.
    EXPECT_FALSE(mIO::IsFolderExistsEx(ui, u"relative/folder"_s)) << "a relative folder never passes";
    EXPECT_FALSE(mIO::IsFolderExistsEx(ui, u"."_s));
    // Something that is not a regular file under the probe's name is left alone.
    ASSERT_TRUE(QDir(root.path()).mkdir(u"_!~.~_!"_s));
    EXPECT_FALSE(mIO::IsFolderExistsEx(ui, root.path()));
    EXPECT_TRUE(QFileInfo(at(u"_!~.~_!"_s)).isDir());
}

// Only a regular file counts: folders, missing paths, an empty path and a character device all
// fail.
TEST_F(FilesTest, IsFileExistsDemandsARegularFile)
{
    writeFile(at(u"f.txt"_s), "x");
    EXPECT_TRUE(mN7Files::IsFileExists(at(u"f.txt"_s)));
    EXPECT_FALSE(mN7Files::IsFileExists(root.path())) << "a folder";
    EXPECT_FALSE(mN7Files::IsFileExists(at(u"none.txt"_s)));
    EXPECT_FALSE(mN7Files::IsFileExists(QString()));
    EXPECT_FALSE(mN7Files::IsFileExists(u"/dev/null"_s)) << "a device";
    // GetLongPathName returns an existing path unchanged and an empty string for a missing file.
    EXPECT_EQ(mN7Files::GetLongPathName(at(u"f.txt"_s)), at(u"f.txt"_s));
    EXPECT_EQ(mN7Files::GetLongPathName(at(u"none.txt"_s)), QString());
}

TEST_F(FilesTest, DeleteFileClearsReadOnlyAndReportsFailuresUnlessIgnored)
{
    const QString path = at(u"ro.txt"_s);
    writeFile(path, "x");
    // Owner and group may only read, so the owner has to be given write permission again.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    mN7Files::ClearReadOnlyAttributeFromFile(ui, path);
    EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::WriteOwner);
    // With ignore false and the delete succeeding, no box is shown; the box list is still empty
    // afterwards.
    mN7Files::DeleteFile(ui, path, false);
    EXPECT_FALSE(QFileInfo::exists(path));

    // A missing file with ignore true gives no box.
    mN7Files::DeleteFile(ui, at(u"none.txt"_s), true);
    EXPECT_TRUE(ui.boxes.empty()) << "an ignored failure passes silently";

    // Scripts the answer 1 for the failure box that follows.
    ui.expectBox(1);
    mN7Files::DeleteFile(ui, at(u"none.txt"_s), false);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].prompt, u"Error in DeleteFile"_s);
    // The box title is the application's fixed title string.
    EXPECT_EQ(ui.boxes[0].title, u"Ларимо-9: Фетчлинг."_s);
}

TEST_F(FilesTest, DeletingALinkLeavesItsTargetAsItWas)
{
    // A link in the download folder may point anywhere: removing it must not make its target writable.
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(u"protected.txt"_s);
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // Both the owner and the current user may only read the target.
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadUser;
    ASSERT_TRUE(QFile::setPermissions(target, readOnly));
    const QString link = at(u"link.txt"_s);
    ASSERT_TRUE(QFile::link(target, link));

    // chmod follows symbolic links, so the helper has to leave a link's target untouched; the
    // target must still be read-only.
    mN7Files::ClearReadOnlyAttributeFromFile(ui, link);
    EXPECT_FALSE(QFileInfo(target).permissions() & QFileDevice::WriteOwner);
    mN7Files::DeleteFile(ui, link, false);
    EXPECT_FALSE(QFileInfo(link).isSymLink()) << "the link itself is gone";
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo(target).permissions() & QFileDevice::WriteOwner);
    EXPECT_TRUE(ui.boxes.empty());
}

// RaiseApiError throws an Error whose number is the code and whose description is the prefix plus
// GetApiErrorText for that code.
TEST(ApiErrorTest, RaiseApiErrorCarriesTheCodeAndTheSystemsText)
{
    try {
        mN7Files::RaiseApiError(ENOENT, u"Ошибка: "_s);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), ENOENT);
        EXPECT_EQ(e.description(), u"Ошибка: "_s + mN7Files::GetApiErrorText(ENOENT));
    }
    try {
        // Code 0 becomes number 1001 with a fixed English text after the prefix.
        mN7Files::RaiseApiError(0, u"Ошибка: "_s);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), 1001);
        EXPECT_EQ(e.description(), u"Ошибка: Unknown API error."_s);
    }
}

// An empty answer means success. The longer old content is replaced entirely, not overwritten in
// place.
TEST_F(FilesTest, SaveStringToFileWritesExactWindows1251Bytes)
{
    const QString path = at(u"meta.n7l"_s);
    writeFile(path, "an older, longer content that must go");
    // The text is stored in Windows-1251, one byte per character with the line end kept as
    // written, and the CJK character, which has no place in that code page, becomes a question
    // mark.
    EXPECT_EQ(mOther::SaveStringToFile(path, u"Счёт №5\r\nИтог € 中"_s), QString());
    EXPECT_EQ(contentOf(path), QByteArray("\xD1\xF7\xB8\xF2 \xB9"
                                          "5\r\n\xC8\xF2\xEE\xE3 \x88 ?"));
    EXPECT_EQ(mOther::SaveStringToFile(path, QString()), QString());
    // An empty string leaves an empty file.
    EXPECT_EQ(contentOf(path), QByteArray()) << "no line end is added";
}

// Failures come back as text: a missing folder gives the system's message, and a folder at the
// name gives a message quoting only the file's name.
TEST_F(FilesTest, SaveStringToFileAnswersTheSystemsMessages)
{
    EXPECT_EQ(mOther::SaveStringToFile(at(u"missing/f.txt"_s), u"x"_s), u"Path not found"_s);
    ASSERT_TRUE(QDir().mkpath(at(u"folder"_s)));
    EXPECT_EQ(mOther::SaveStringToFile(at(u"folder"_s), u"x"_s),
              u"На месте файла \"folder\" стоит папка, файл не записан."_s);
    EXPECT_TRUE(QFileInfo(at(u"folder"_s)).isDir());
}

TEST_F(FilesTest, SaveStringToFileReplacesWholeAndLeavesNoTemporaryFile)
{
    const QString path = at(u"DCInfo.n7l"_s);
    writeFile(path, "old");
    // The owner may read and write and the group may read.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    EXPECT_EQ(mOther::SaveStringToFile(path, u"new"_s), QString());
    EXPECT_EQ(contentOf(path), QByteArray("new"));
    // Qt reports the current user's bits alongside the owner's, which match here because the test
    // owns the file.
    EXPECT_EQ(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                            | QFileDevice::WriteUser | QFileDevice::ReadGroup)
        << "the old file's permissions stay";
    EXPECT_EQ(mOther::SaveStringToFile(at(u"new.url"_s), u"link"_s), QString());
    EXPECT_EQ(contentOf(at(u"new.url"_s)), QByteArray("link"));
    // entryList sorts by name, and exactly the two written files are there, so no temporary file
    // remains.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList({u"DCInfo.n7l"_s, u"new.url"_s}));
}

// The file may not be written, though its folder may: a replacement by a new file under its name
// would get past the file's mode, and must not.
TEST_F(FilesTest, SaveStringToFileRefusesAReadOnlyFile)
{
    const QString path = at(u"locked.txt"_s);
    writeFile(path, "kept");
    // Only the owner may read, and nobody may write.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    // The body runs as a non-privileged user, because a privileged one gets past file modes; codes
    // 1 and 2 say what went wrong.
    const auto answer = testsupport::asPlainUser([&]() -> int {
        if (QFileInfo(path).isWritable())
            return 1;
        const QString message = mOther::SaveStringToFile(path, u"new"_s);
        if (message != u"Path/File access error"_s) {
            std::fprintf(stderr, "told: \"%s\"\n", qPrintable(message));
            return 2;
        }
        return 0;
    });
    EXPECT_EQ(answer, 0) << "1 the file is writable all the same, 2 another answer than the refusal";
    EXPECT_EQ(contentOf(path), QByteArray("kept"));
    // Neither the content nor the folder changed: no temporary file was left beside it.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"locked.txt"_s});
}

// A link at the final name, as one planted in an earlier run's folder in place of a document's
// DCInfo.n7l or shortcut: the link itself gives way to the new file, and what it leads to stays as
// it was (a file elsewhere is not overwritten, a missing one is not made, a folder takes nothing).
enum class LinkTo
{
    File,
    ReadOnlyFile,
    Nowhere,
    Folder,
    // Device uses /dev/null as the link's target instead of a file under elsewhere.
    Device,
};

// name becomes the instance's test name.
struct LinkCase
{
    const char* name;
    LinkTo to;
    bool throughFolder; // written by a name inside a held folder rather than by a path
};

class FinalNameLinks : public FilesTest, public testing::WithParamInterface<LinkCase>
{
};

TEST_P(FinalNameLinks, TheLinkIsReplacedAndWhatItLeadsToStaysAsItWas)
{
    const LinkCase& c = GetParam();
    ASSERT_TRUE(QDir().mkpath(at(u"out"_s)));
    ASSERT_TRUE(QDir().mkpath(at(u"elsewhere"_s)));
    QString target = at(u"elsewhere/target"_s);
    switch (c.to) {
    case LinkTo::File:
        writeFile(target, "someone else's file");
        break;
    case LinkTo::ReadOnlyFile:
        writeFile(target, "someone else's file");
        // A read-only target shows that the writer does not change modes through the link.
        QFile::setPermissions(target, QFileDevice::ReadOwner);
        break;
    case LinkTo::Nowhere:
        break;
    case LinkTo::Folder:
        ASSERT_TRUE(QDir().mkpath(target));
        break;
    case LinkTo::Device:
        target = u"/dev/null"_s;
        break;
    }
    const QString name = at(u"out/DCInfo.n7l"_s);
    // The link stands at the final name before writing starts.
    ASSERT_TRUE(QFile::link(target, name));

    QString message;
    if (c.throughFolder) {
        // O_PATH gives a handle on the folder itself; replaceAt writes by a name relative to it
        // and answers empty on success.
        const int folder = ::open(QFile::encodeName(at(u"out"_s)).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
        message = ReplacingFile::replaceAt(folder, u"DCInfo.n7l"_s, "<Document/>");
        ::close(folder);
    } else {
        message = mOther::SaveStringToFile(name, u"<Document/>"_s);
    }

    EXPECT_EQ(message, QString());
    const QFileInfo written(name);
    EXPECT_FALSE(written.isSymLink()) << "the link gave way";
    EXPECT_TRUE(written.isFile());
    EXPECT_EQ(contentOf(name), QByteArray("<Document/>"));
    switch (c.to) {
    case LinkTo::File:
    case LinkTo::ReadOnlyFile:
        EXPECT_EQ(contentOf(target), QByteArray("someone else's file"));
        break;
    case LinkTo::Nowhere:
        EXPECT_FALSE(QFileInfo::exists(target)) << "nothing made where the link led";
        break;
    case LinkTo::Folder:
        // A folder target gets no file written into it.
        EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        break;
    case LinkTo::Device:
        EXPECT_TRUE(QFileInfo(target).exists());
        break;
    }
    // Only the final name remains in out.
    EXPECT_EQ(QDir(at(u"out"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({u"DCInfo.n7l"_s}))
        << "no temporary file stays";
}

// The last argument names each instance after its case's name field.
INSTANTIATE_TEST_SUITE_P(Links, FinalNameLinks,
                         testing::Values(LinkCase{"ToAFileElsewhere", LinkTo::File, false},
                                         LinkCase{"ToAReadOnlyFile", LinkTo::ReadOnlyFile, false},
                                         LinkCase{"ToNowhere", LinkTo::Nowhere, false},
                                         LinkCase{"ToAFolder", LinkTo::Folder, false},
                                         LinkCase{"ToADevice", LinkTo::Device, false},
                                         LinkCase{"ToAFileElsewhereInAHeldFolder", LinkTo::File, true},
                                         LinkCase{"ToNowhereInAHeldFolder", LinkTo::Nowhere, true}),
                         [](const testing::TestParamInfo<LinkCase>& param) { return std::string(param.param.name); });

TEST_F(FilesTest, AFailedReplacementKeepsTheOldFile)
{
    const QString path = at(u"DCInfo.n7l"_s);
    writeFile(path, "good old content");
    {
        // A ReplacingFile writes elsewhere first; even flushed bytes do not show at the name until
        // a commit.
        ReplacingFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write("half"), 4);
        ASSERT_TRUE(file.flush());
        EXPECT_EQ(contentOf(path), QByteArray("good old content")) << "nothing shows before the commit";
        // Cancelling drops what was written, so the old content and a single file are all that
        // remain.
        file.cancelWriting();
    }
    EXPECT_EQ(contentOf(path), QByteArray("good old content"));
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList({u"DCInfo.n7l"_s}));
}

// Something that is no file at a final name, as one left in an earlier run's folder in place of a
// document's DCInfo.n7l or a protocol: it is refused with a text that says what stands there,
// without being opened (a FIFO with no reader would keep the writer waiting for ever), and it
// stays as it was. Each case runs in a copy of the test that an alarm ends, should it wait.
enum class Standing
{
    Fifo,
    Socket,
    Folder,
};

enum class Way
{
    ByPath,       // the metadata's way by a path
    InHeldFolder, // the metadata's and the shortcut's way in the run
    AsDevice,     // the protocols' way, with a sync before the name is taken
};

// what is the word for the kind of thing, which the expected refusal quotes.
struct StandingCase
{
    const char* name;
    Standing standing;
    Way way;
    const char16_t* what;
};

class WhatIsNoFile : public FilesTest, public testing::WithParamInterface<StandingCase>
{
};

TEST_P(WhatIsNoFile, IsRefusedUnopenedWithATextThatSaysWhatStandsThere)
{
    const StandingCase& c = GetParam();
    const QString name = at(u"DCInfo.n7l"_s);
    // The encoded name is the form the system calls take.
    const QByteArray encoded = QFile::encodeName(name);
    int socketFd = -1;
    switch (c.standing) {
    case Standing::Fifo:
        ASSERT_EQ(::mkfifo(encoded.constData(), 0644), 0);
        break;
    case Standing::Socket: {
        // Binding a Unix socket creates a socket file at the name; the descriptor stays open until
        // the child is done.
        socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(socketFd, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        // sun_path must hold the name plus a terminating NUL, which the zeroed address supplies.
        ASSERT_LT(static_cast<size_t>(encoded.size()), sizeof address.sun_path);
        std::memcpy(address.sun_path, encoded.constData(), static_cast<size_t>(encoded.size()));
        ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        break;
    }
    case Standing::Folder:
        ASSERT_TRUE(QDir().mkpath(name));
        break;
    }
    const QString expected =
        u"На месте файла \"DCInfo.n7l\" стоит "_s + QString::fromUtf16(c.what) + u", файл не записан."_s;

    // Runs in a child so that an open blocking on a FIFO ends that child, not the test run.
    const auto answer = testsupport::inChildProcess([&]() -> int {
        ::alarm(120); // a safety net only: the refusal takes no time
        QString message;
        switch (c.way) {
        case Way::ByPath:
            message = mOther::SaveStringToFile(name, u"<Document/>"_s);
            break;
        case Way::InHeldFolder: {
            const int folder = ::open(QFile::encodeName(root.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            message = ReplacingFile::replaceAt(folder, u"DCInfo.n7l"_s, "<Document/>");
            ::close(folder);
            break;
        }
        case Way::AsDevice: {
            ReplacingFile file(name);
            // Code 10 if the write and the commit go through at all; when they do not, the refusal
            // must also be the device's error string (code 11).
            if (file.open(QIODevice::WriteOnly) && file.write("<Document/>") == 11 && file.commit())
                return 10;
            message = file.refusal();
            if (file.errorString() != message)
                return 11;
            break;
        }
        }
        if (message != expected) {
            std::fprintf(stderr, "told: %s\n", qPrintable(message));
            return 12;
        }
        return 0;
    });
    if (socketFd >= 0)
        ::close(socketFd);
    ASSERT_TRUE(answer.has_value());
    // A child ended by the alarm comes back as 128 plus SIGALRM, and the message names that case.
    EXPECT_EQ(*answer, 0) << (*answer == 128 + SIGALRM ? "the writer waited at the name" : "");
    struct stat standing = {};
    // lstat does not follow links, so it checks the very thing at the name kept its kind.
    ASSERT_EQ(::lstat(encoded.constData(), &standing), 0);
    switch (c.standing) {
    case Standing::Fifo:
        EXPECT_TRUE(S_ISFIFO(standing.st_mode));
        break;
    case Standing::Socket:
        EXPECT_TRUE(S_ISSOCK(standing.st_mode));
        break;
    case Standing::Folder:
        EXPECT_TRUE(S_ISDIR(standing.st_mode));
        EXPECT_EQ(QDir(name).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        break;
    }
    // QDir::System is needed for FIFOs and sockets to be listed at all.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList({u"DCInfo.n7l"_s}))
        << "no temporary file stays";
}

INSTANTIATE_TEST_SUITE_P(
    Names, WhatIsNoFile,
    testing::Values(StandingCase{"FifoByPath", Standing::Fifo, Way::ByPath, u"канал (FIFO)"},
                    StandingCase{"FifoInAHeldFolder", Standing::Fifo, Way::InHeldFolder, u"канал (FIFO)"},
                    StandingCase{"FifoAsAProtocol", Standing::Fifo, Way::AsDevice, u"канал (FIFO)"},
                    StandingCase{"SocketInAHeldFolder", Standing::Socket, Way::InHeldFolder, u"сокет"},
                    StandingCase{"SocketAsAProtocol", Standing::Socket, Way::AsDevice, u"сокет"},
                    StandingCase{"FolderInAHeldFolder", Standing::Folder, Way::InHeldFolder, u"папка"},
                    StandingCase{"FolderAsAProtocol", Standing::Folder, Way::AsDevice, u"папка"}),
    [](const testing::TestParamInfo<StandingCase>& param) { return std::string(param.param.name); });

// A protocol waits for the disk before it takes its name, and then holds the whole content.
TEST_F(FilesTest, AReplacingFileTakesItsNameWholeOnlyWhenCommitted)
{
    // The old content stays visible after the write and until the commit.
    const QString path = at(u"protocol.csv"_s);
    writeFile(path, "earlier");
    ReplacingFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // write reports all 17 bytes as taken.
    EXPECT_EQ(file.write("whole new content"), 17);
    EXPECT_EQ(contentOf(path), QByteArray("earlier"));
    ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
    EXPECT_EQ(contentOf(path), QByteArray("whole new content"));
    // After the commit only protocol.csv is left.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList({u"protocol.csv"_s}));
}

TEST(SaveStringToDeviceTest, AFullDeviceAnswersDiskFull)
{
    // Three bytes of room for an eight-byte encoding, so the write fails and the answer is the
    // disk-full text.
    FullDevice device(3);
    EXPECT_EQ(mOther::SaveStringToDevice(device, u"Документ"_s), u"Disk full"_s);
    FullDevice roomy(100);
    EXPECT_EQ(mOther::SaveStringToDevice(roomy, u"Документ"_s), QString());
    // With enough room every letter becomes exactly one byte, eight in all.
    EXPECT_EQ(roomy.written, QByteArray("\xC4\xEE\xEA\xF3\xEC\xE5\xED\xF2"));
}
