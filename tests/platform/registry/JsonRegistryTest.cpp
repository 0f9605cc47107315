/*
 * Tests a registry store kept in JSON files in a folder: each test gets a fresh temporary folder
 * and a JsonRegistry opened on it, and most tests check what was written through a second instance
 * on the same folder, so every result comes from the file and not from memory. Beyond value types,
 * case-insensitive keys and names, and separate hives, the tests force failures: a child killed
 * before commit, damaged or wrongly shaped files, a pipe or folder in a file's place, unreadable
 * or read-only folders, a descriptor shortage and a small full disk. Each failure must be reported
 * by path or proper text and leave the old file as it was. Batches must collect writes and store
 * them with one file replacement that keeps what other instances wrote meanwhile.
 */
#include <cerrno>
#include <cstdio>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "base/Error.h"
#include "base/FailureTexts.h"
#include "platform/registry/JsonRegistry.h"
#include "support/PlainUser.h"
#include "support/SanitizerBuild.h"
#include "support/SmallDisk.h"

using namespace Qt::StringLiterals;
using namespace platform::registry;

namespace {

// Backslashes separate key levels; tests append subkeys such as "\\OrgCheccked" to it.
const QString kKey = u"Software\\Quorvel Labs\\N7_Fetchling\\Options"_s;

// Members initialise in declaration order, so folder exists before store takes its path, and store
// is destroyed before the folder is removed.
class JsonRegistryTest : public testing::Test
{
protected:
    QTemporaryDir folder;
    JsonRegistry store{folder.path()};
};

} // namespace

TEST_F(JsonRegistryTest, KeepsEveryValueTypeApart)
{
    // A digit string and a quint32 of the same number sit side by side, so a store that guessed
    // types from text would mix them up; the list holds an empty string in the middle and the
    // bytes hold a zero and 0xFF.
    const Value values[] = {Value(u"394802"_s), Value(quint32{394802}), Value(quint64{0xFFFFFFFFFFFFFFFFull}),
                            Value(QStringList{u"а"_s, QString(), u"б"_s}), Value(QByteArray("\x00\x01\xFF", 3))};
    // Numbers the names v0 to v4, reset before reading so each value is looked up under the name
    // it was written with.
    int n = 0;
    for (const Value& value : values)
        store.write(Hive::User, kKey, u"v"_s + QString::number(n++), value);

    // A fresh instance has only the file to go by, so the round trip passes through what was
    // stored.
    JsonRegistry reopened(folder.path());
    n = 0;
    for (const Value& value : values) {
        const auto read = reopened.read(Hive::User, kKey, u"v"_s + QString::number(n++));
        ASSERT_TRUE(read.has_value());
        // The type is checked on its own too, so a mismatch shows as a type error rather than only
        // as unequal values.
        EXPECT_EQ(typeOf(*read), typeOf(value));
        EXPECT_EQ(*read, value);
    }
}

TEST_F(JsonRegistryTest, KeysAndNamesCompareWithoutRegardToCaseAndNamesKeepAnyCharacter)
{
    // The names hold a slash, a pipe, a backslash and Cyrillic letters; the backslash in a name
    // must not be taken as a key separator.
    store.write(Hive::User, kKey + u"\\OrgCheccked"_s, u"org7701234567/"_s, quint32{1});
    store.write(Hive::User, kKey + u"\\OrgCheccked"_s, u"org7701234567|dep\\Отдел"_s, quint32{0});

    // The same key path with every level in another case.
    const QString otherCase = u"SOFTWARE\\quorvel labs\\n7_fetchling\\OPTIONS\\orgcheccked"_s;
    EXPECT_EQ(store.read(Hive::User, otherCase, u"ORG7701234567/"_s), Value(quint32{1}));
    EXPECT_EQ(store.read(Hive::User, otherCase, u"org7701234567|DEP\\отдел"_s), Value(quint32{0}));
    // Names come back as they were written, not in the case they were asked for.
    EXPECT_EQ(store.valueNames(Hive::User, otherCase),
              (QStringList{u"org7701234567/"_s, u"org7701234567|dep\\Отдел"_s}));
    // An upper level of kKey counts as existing although no value was written there.
    EXPECT_TRUE(store.keyExists(Hive::User, u"software\\QUORVEL LABS"_s));
    EXPECT_EQ(store.subKeys(Hive::User, u"Software\\Quorvel Labs\\N7_Fetchling"_s), QStringList{u"Options"_s});
}

TEST_F(JsonRegistryTest, HivesAreSeparateAndTheMachineHiveIsReadOnly)
{
    // Only an instance opened with MachineAccess::ReadWrite may write the machine hive; the
    // fixture's store uses the default, which the last line of the test shows to refuse.
    JsonRegistry setup(folder.path(), JsonRegistry::MachineAccess::ReadWrite);
    setup.write(Hive::Machine, u"SOFTWARE\\Quorvel Labs\\Larimo9\\General"_s, u"RootPath"_s, u"/srv/larimo"_s);

    // The same key and name in the user hive read as an empty optional.
    EXPECT_FALSE(store.read(Hive::User, u"SOFTWARE\\Quorvel Labs\\Larimo9\\General"_s, u"RootPath"_s));
    EXPECT_EQ(store.read(Hive::Machine, u"SOFTWARE\\Quorvel Labs\\Larimo9\\General"_s, u"RootPath"_s),
              Value(u"/srv/larimo"_s));
    EXPECT_THROW(store.write(Hive::Machine, kKey, u"x"_s, quint32{1}), core::Error);
}

TEST_F(JsonRegistryTest, EveryReadSeesTheLastWriteOfAnotherInstance)
{
    // Opened before any write, yet it sees each later write, so no instance keeps what it read at
    // construction.
    JsonRegistry other(folder.path());
    store.write(Hive::User, kKey, u"TasksLimit"_s, quint32{5});
    EXPECT_EQ(other.read(Hive::User, kKey, u"TasksLimit"_s), Value(quint32{5}));
    other.write(Hive::User, kKey, u"TasksLimit"_s, quint32{6});
    EXPECT_EQ(store.read(Hive::User, kKey, u"TasksLimit"_s), Value(quint32{6}));
    // The name is given in another case, and the removal still applies to the value.
    store.removeValue(Hive::User, kKey, u"TASKSLIMIT"_s);
    EXPECT_FALSE(other.read(Hive::User, kKey, u"TasksLimit"_s));
}

TEST_F(JsonRegistryTest, FilesAreReadableByTheOwnerOnly)
{
    store.write(Hive::User, kKey, u"Path"_s, u"/home/user/Документы"_s);
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(store.fileOf(Hive::User)).constData(), &info), 0);
    // The mask 07777 keeps the setuid, setgid and sticky bits as well, so the mode must be exactly
    // owner read and write.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(JsonRegistryTest, ACrashInTheMiddleOfAWriteLeavesTheOldFileWhole)
{
    store.write(Hive::User, kKey, u"Path"_s, u"старый"_s);
    // The write is interrupted in a child, so the test process survives; _exit skips destructors,
    // leaving nothing to tidy up after the cut write.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        JsonRegistry dying(folder.path());
        // The hook runs after the new contents are written and before they replace the file.
        dying.setBeforeCommitHook([] { _exit(3); });
        dying.write(Hive::User, kKey, u"Path"_s, u"новый"_s);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Exit code 3 proves the hook ran; 0 would mean the write finished without reaching it.
    ASSERT_EQ(WEXITSTATUS(status), 3) << "the child must die between writing and committing";

    JsonRegistry after(folder.path());
    EXPECT_EQ(after.read(Hive::User, kKey, u"Path"_s), Value(u"старый"_s));
    // Whatever the interrupted write left behind must not stop a later write.
    after.write(Hive::User, kKey, u"Path"_s, u"новый"_s);
    EXPECT_EQ(after.read(Hive::User, kKey, u"Path"_s), Value(u"новый"_s));
}

TEST_F(JsonRegistryTest, ADamagedFileIsReportedAndNeverOverwritten)
{
    // Writes first so the file exists, then cuts it to an unfinished JSON text.
    store.write(Hive::User, kKey, u"Path"_s, u"x"_s);
    QFile file(store.fileOf(Hive::User));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{\"format\":1,\"keys\":[");
    file.close();

    EXPECT_THROW(store.read(Hive::User, kKey, u"Path"_s), core::Error);
    // A write to a damaged file also throws instead of replacing it, as the byte comparison below
    // confirms.
    EXPECT_THROW(store.write(Hive::User, kKey, u"Path"_s, u"y"_s), core::Error);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("{\"format\":1,\"keys\":["));
}

TEST_F(JsonRegistryTest, AMissingFolderReadsAsEmptyAndIsCreatedOnWrite)
{
    // Two missing levels, so creation must make both folders.
    JsonRegistry fresh(folder.path() + u"/a/b"_s);
    EXPECT_FALSE(fresh.read(Hive::User, kKey, u"Path"_s));
    EXPECT_FALSE(fresh.keyExists(Hive::User, kKey));
    fresh.write(Hive::User, kKey, u"Path"_s, u"x"_s);
    EXPECT_TRUE(fresh.keyExists(Hive::User, kKey));
}

TEST_F(JsonRegistryTest, AFileOfTheWrongStructureIsReportedByName)
{
    // Each is JSON of the wrong shape: an array on top, no keys, keys as an object, a key that is
    // no object, a key without path, values as an object, and values lacking name, type or data in
    // turn.
    const QByteArray contents[] = {
        "[]",
        "{\"format\":1}",
        "{\"format\":1,\"keys\":{}}",
        "{\"format\":1,\"keys\":[1]}",
        "{\"format\":1,\"keys\":[{\"values\":[]}]}",
        "{\"format\":1,\"keys\":[{\"path\":\"Software\",\"values\":{}}]}",
        "{\"format\":1,\"keys\":[{\"path\":\"Software\",\"values\":[{\"type\":\"SZ\",\"data\":\"x\"}]}]}",
        "{\"format\":1,\"keys\":[{\"path\":\"Software\",\"values\":[{\"name\":\"Path\",\"data\":\"x\"}]}]}",
        "{\"format\":1,\"keys\":[{\"path\":\"Software\",\"values\":[{\"name\":\"Path\",\"type\":\"DWORD\"}]}]}",
    };
    const QString path = store.fileOf(Hive::User);
    for (const QByteArray& content : contents) {
        SCOPED_TRACE(content.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        // A new instance per content, so nothing read from the previous one is reused.
        JsonRegistry fresh(folder.path());
        try {
            fresh.read(Hive::User, kKey, u"Path"_s);
            ADD_FAILURE() << "the file was read as a store";
        } catch (const core::Error& e) {
            EXPECT_TRUE(e.description().contains(path)) << e.description().toStdString();
        }
        EXPECT_THROW(fresh.write(Hive::User, kKey, u"Path"_s, u"y"_s), core::Error);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), content) << "the file is left as it was";
    }
}

TEST_F(JsonRegistryTest, WhatIsNoRegularFileIsRefusedAtOnce)
{
    const QString path = store.fileOf(Hive::User);
    // A pipe would block the first read for ever; a folder cannot be read at all.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    try {
        store.read(Hive::User, kKey, u"Path"_s);
        ADD_FAILURE() << "a pipe was read as a store";
    } catch (const core::Error& e) {
        EXPECT_TRUE(e.description().contains(path)) << e.description().toStdString();
    }
    EXPECT_THROW(store.write(Hive::User, kKey, u"Path"_s, u"y"_s), core::Error);
    EXPECT_TRUE(QFileInfo::exists(path));
    // The refused write must not replace the pipe with a regular file.
    EXPECT_FALSE(QFileInfo(path).isFile()) << "the pipe stays";

    const QString machine = store.fileOf(Hive::Machine);
    // A folder where the machine hive's file belongs.
    ASSERT_TRUE(QDir().mkdir(machine));
    EXPECT_THROW(store.read(Hive::Machine, kKey, u"Path"_s), core::Error);
}

TEST_F(JsonRegistryTest, AFolderThatCannotBeReadIsReportedByName)
{
    // A file where the folder should be: as unreadable for every user as a folder without rights.
    const QString notAFolder = folder.path() + u"/registry"_s;
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The store's folder path names a regular file.
    JsonRegistry blocked(notAFolder);
    try {
        blocked.read(Hive::User, kKey, u"Path"_s);
        ADD_FAILURE() << "a file was read as the store's folder";
    } catch (const core::Error& e) {
        EXPECT_TRUE(e.description().contains(notAFolder)) << e.description().toStdString();
    }

    const QString locked = folder.path() + u"/locked"_s;
    JsonRegistry lockedStore(locked);
    lockedStore.write(Hive::User, kKey, u"Path"_s, u"x"_s);
    // Removing every permission bit makes the folder unlistable and unsearchable for a process
    // those bits bind.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    // The lambda's result codes are spelled out in the message at the check below; 0 means every
    // condition held.
    const auto answer = testsupport::asPlainUser([&]() -> int {
        // If the file can still be seen, the folder does not block and the rest would prove
        // nothing.
        if (QFileInfo(locked + u"/user.json"_s).exists())
            return 1;
        try {
            JsonRegistry(locked).read(Hive::User, kKey, u"Path"_s);
            return 2;
        } catch (const core::Error& e) {
            if (!e.description().contains(locked)) {
                std::fprintf(stderr, "told: %s\n", qPrintable(e.description()));
                return 3;
            }
        }
        return 0;
    });
    // Rights are given back so the temporary folder can be removed at teardown.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(answer, 0) << "1 the folder let its file be seen, 2 it was read, 3 the error names no folder";
}

// 0 when a change of the store in the folder, which takes no new file, is refused as read-only.
int changeIsRefusedAsReadOnly(const QString& storeFolder)
{
    // The caller has already stored "x" under Path; 1 means the write went through, 2 the error
    // text was not exactly the read-only message followed by the folder, 3 the old value could not
    // be read back.
    JsonRegistry store(storeFolder);
    try {
        store.write(Hive::User, kKey, u"Path"_s, u"y"_s);
        return 1;
    } catch (const core::Error& e) {
        const QString expected = u"Папка реестра доступна только для чтения: "_s + storeFolder;
        if (e.description() != expected) {
            std::fprintf(stderr, "told: %s\n", qPrintable(e.description()));
            return 2;
        }
    }
    // Reading must still work in the read-only folder.
    return store.read(Hive::User, kKey, u"Path"_s) == Value(u"x"_s) ? 0 : 3;
}

TEST_F(JsonRegistryTest, AStoreInAReadOnlyFolderIsToldAsSuchNotAsBusy)
{
    const QString disk = folder.path() + u"/disk"_s;
    // A 64 KiB disk mounted at disk; an empty answer means no such disk could be mounted, and the
    // test falls back below.
    const auto answer = testsupport::onSmallDisk(disk, 64 * 1024, [&]() -> int {
        JsonRegistry(disk).write(Hive::User, kKey, u"Path"_s, u"x"_s);
        // Remounted read-only after the first write, so the file exists and only the change is
        // refused; 10 marks a failed remount.
        if (::mount(nullptr, QFile::encodeName(disk).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return 10;
        return changeIsRefusedAsReadOnly(disk);
    });
    if (answer) {
        EXPECT_EQ(*answer, 0);
        return;
    }
    // No file system of our own to make read-only: a folder without the right to write does, for a
    // process that its mode binds.
    const QString readOnly = folder.path() + u"/read-only"_s;
    // Written while the folder is still writable, so the check below has an old value to find.
    JsonRegistry(readOnly).write(Hive::User, kKey, u"Path"_s, u"x"_s);
    // Read and search only: the file stays readable, but no new file can be made beside it.
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    EXPECT_EQ(testsupport::asPlainUser([&] { return changeIsRefusedAsReadOnly(readOnly); }), 0);
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(JsonRegistryTest, ABatchIsSeenByItsOwnReadsAndStoredByOneReplacementOfTheFile)
{
    store.write(Hive::User, kKey, u"TasksLimit"_s, quint32{5});
    store.write(Hive::User, kKey, u"DocsLimit"_s, quint32{7});
    // Counts the file replacements, one per call of the hook.
    int replacements = 0;
    store.setBeforeCommitHook([&] { ++replacements; });
    JsonRegistry other(folder.path());

    store.beginBatch(Hive::User);
    store.write(Hive::User, kKey, u"TasksLimit"_s, quint32{6});
    store.write(Hive::User, kKey, u"Path"_s, u"/srv/выгрузка"_s);
    store.removeValue(Hive::User, kKey, u"DocsLimit"_s);
    EXPECT_EQ(store.read(Hive::User, kKey, u"TasksLimit"_s), Value(quint32{6}));
    EXPECT_FALSE(store.read(Hive::User, kKey, u"DocsLimit"_s));
    // Both the write and the removal inside the batch show in the store's own reads.
    EXPECT_EQ(store.valueNames(Hive::User, kKey), (QStringList{u"Path"_s, u"TasksLimit"_s}));
    // The other instance still reads from the file, which the batch has not touched.
    EXPECT_EQ(other.read(Hive::User, kKey, u"TasksLimit"_s), Value(quint32{5})) << "nothing is stored yet";
    EXPECT_EQ(replacements, 0);
    // Another program writes meanwhile: its value survives the commit.
    other.write(Hive::User, kKey, u"TimeOut"_s, quint32{100});

    store.commitBatch();
    EXPECT_EQ(replacements, 1);
    EXPECT_EQ(other.read(Hive::User, kKey, u"TasksLimit"_s), Value(quint32{6}));
    EXPECT_EQ(other.read(Hive::User, kKey, u"Path"_s), Value(u"/srv/выгрузка"_s));
    EXPECT_FALSE(other.read(Hive::User, kKey, u"DocsLimit"_s));
    EXPECT_EQ(other.read(Hive::User, kKey, u"TimeOut"_s), Value(quint32{100}));

    store.write(Hive::User, kKey, u"TasksLimit"_s, quint32{8});
    // Closing the batch returns the store to one replacement per write.
    EXPECT_EQ(replacements, 2) << "after the commit every write is stored at once again";
}

TEST_F(JsonRegistryTest, ADiscardedOrFailedBatchStoresNothing)
{
    store.write(Hive::User, kKey, u"TasksLimit"_s, quint32{5});
    store.beginBatch(Hive::User);
    store.write(Hive::User, kKey, u"TasksLimit"_s, quint32{6});
    // The batch's write is dropped and the value stays 5.
    store.discardBatch();
    EXPECT_EQ(store.read(Hive::User, kKey, u"TasksLimit"_s), Value(quint32{5}));

    // Makes the commit fail after the batch's writes, with a disk-full error.
    store.setBeforeCommitHook([] { throw core::Error(28, u"Disk full"_s); });
    store.beginBatch(Hive::User);
    store.write(Hive::User, kKey, u"TasksLimit"_s, quint32{6});
    store.write(Hive::User, kKey, u"DocsLimit"_s, quint32{9});
    EXPECT_THROW(store.commitBatch(), core::Error);
    store.setBeforeCommitHook({});
    JsonRegistry reopened(folder.path());
    EXPECT_EQ(reopened.read(Hive::User, kKey, u"TasksLimit"_s), Value(quint32{5}));
    EXPECT_FALSE(reopened.read(Hive::User, kKey, u"DocsLimit"_s));
    // After the failed commit the store has no batch left, so its own reads go to the file again.
    EXPECT_EQ(store.read(Hive::User, kKey, u"TasksLimit"_s), Value(quint32{5})) << "the failed batch is closed";

    store.beginBatch(Hive::User);
    EXPECT_THROW(store.beginBatch(Hive::User), core::Error) << "one batch at a time";
    store.discardBatch();
    EXPECT_THROW(store.beginBatch(Hive::Machine), core::Error) << "the machine hive stays read only";
}

namespace {

// Takes every descriptor this process may open but `free`, under a lowered soft limit, and gives
// them all back, the limit too, when it goes.
class FewDescriptorsLeft final
{
public:
    // Lowers the soft limit to at most 1024, so the loop ends quickly, then opens /dev/null until
    // open fails.
    explicit FewDescriptorsLeft(int free)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_limit);
        rlimit lowered = m_limit;
        lowered.rlim_cur = std::min<rlim_t>(m_limit.rlim_cur, 1024);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            m_taken.push_back(fd);
        // errno is read straight after the failing open; ready() is true only when the descriptors
        // ran out, not for another failure.
        m_full = errno == EMFILE;
        // Gives back `free` descriptors, or fewer if fewer were taken.
        for (int i = 0; i < free && !m_taken.empty(); ++i) {
            ::close(m_taken.back());
            m_taken.pop_back();
        }
    }
    // Descriptors close before the old limit returns, since a raised limit does not reopen
    // anything.
    ~FewDescriptorsLeft()
    {
        for (const int fd : m_taken)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &m_limit);
    }
    // A copy would close the same descriptors twice.
    FewDescriptorsLeft(const FewDescriptorsLeft&) = delete;
    FewDescriptorsLeft& operator=(const FewDescriptorsLeft&) = delete;

    bool ready() const { return m_full; }

private:
    rlimit m_limit{};
    std::vector<int> m_taken;
    bool m_full = false;
};

} // namespace

// A store that cannot be written for want of descriptors says so; only a full disk is told as
// one, and the toolkit's "resource error", which too many open files gives as well, is not.
TEST_F(JsonRegistryTest, TooManyOpenFilesIsNoFullDisk)
{
    if (testsupport::sanitizerNeedsFreeDescriptors())
        GTEST_SKIP() << "the sanitizer build needs free descriptors to check the types it meets";
    store.write(Hive::User, kKey, u"TasksLimit"_s, quint32{5});
    // With 0 to 3 descriptors free the write fails at different steps.
    for (int free = 0; free <= 3; ++free) {
        SCOPED_TRACE(free);
        std::optional<core::Error> failure;
        {
            const FewDescriptorsLeft few(free);
            ASSERT_TRUE(few.ready());
            try {
                store.write(Hive::User, kKey, u"TasksLimit"_s, quint32{6});
            } catch (const core::Error& e) {
                failure = e;
            }
        }
        // A write that manages with the descriptors left is accepted.
        if (!failure)
            continue;
        // Only with none free may the text leave out the cause.
        EXPECT_TRUE(failure->description().contains(u"Too many open files"_s) || free == 0)
            << failure->description().toStdString();
        // Neither the disk-full number nor its text may stand for a descriptor shortage.
        EXPECT_NE(failure->number(), core::failure::kDiskFullNumber) << failure->description().toStdString();
        EXPECT_NE(failure->description(), QString::fromUtf16(core::failure::kDiskFull));
    }
}

namespace {

// On the small disk: the store holds a short value, then takes a value of the given size. Either
// the new value is stored whole, or the write fails as a full disk and the old value stays; 0 when
// so. A write that the disk cut short used to be taken whole, and the file, cut, replaced the store:
// every later start found the settings damaged.
int aLargeValueIsStoredWholeOrNotAtAll(const QString& disk, qsizetype size)
{
    // Each step uses a fresh instance, so every read and write starts from the file. Codes: 2
    // wrong error, 3 or 4 the old value lost or unreadable after the failure, 5 or 6 the new value
    // wrong or unreadable after the write.
    JsonRegistry(disk).write(Hive::User, kKey, u"Path"_s, u"x"_s);
    // Each 'я' takes 2 bytes in UTF-8, so a size of 4000 gives 8000 bytes of value.
    const QString large(size, u'я');
    try {
        JsonRegistry(disk).write(Hive::User, kKey, u"Path"_s, large);
    } catch (const core::Error& e) {
        if (e.description() != QString::fromUtf16(core::failure::kDiskFull)) {
            std::fprintf(stderr, "told: %s\n", qPrintable(e.description()));
            return 2;
        }
        try {
            return JsonRegistry(disk).read(Hive::User, kKey, u"Path"_s) == Value(u"x"_s) ? 0 : 3;
        } catch (const core::Error& reread) {
            std::fprintf(stderr, "after the failure: %s\n", qPrintable(reread.description()));
            return 4;
        }
    }
    try {
        return JsonRegistry(disk).read(Hive::User, kKey, u"Path"_s) == Value(large) ? 0 : 5;
    } catch (const core::Error& reread) {
        std::fprintf(stderr, "after the write: %s\n", qPrintable(reread.description()));
        return 6;
    }
}

} // namespace

TEST_F(JsonRegistryTest, AWriteThatTheDiskCutsShortLeavesTheOldStoreWhole)
{
    const QString disk = folder.path() + u"/disk"_s;
    // Values of 2 bytes a character in UTF-8: from one that fits beside the old file to ones that
    // fit in no way, the disk cutting the write at different places.
    for (const qsizetype size :
         {qsizetype{4000}, qsizetype{20000}, qsizetype{31000}, qsizetype{45000}, qsizetype{100000}}) {
        SCOPED_TRACE(size);
        const auto answer =
            testsupport::onSmallDisk(disk, 64 * 1024, [&]() { return aLargeValueIsStoredWholeOrNotAtAll(disk, size); });
        // Mounting fails the same way for every size, so the test is skipped at the first size.
        if (!answer)
            GTEST_SKIP() << "this machine lets no test mount a small disk";
        EXPECT_EQ(*answer, 0);
    }
}
