#include <cerrno>
#include <vector>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/BeneathFolder.h"

using namespace Qt::StringLiterals;
using core::BeneathFolder;

namespace {

class BeneathFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(root));
        ASSERT_TRUE(QDir().mkpath(elsewhere));
    }

    // Everything the other folder holds: what must stay empty whatever the unload folder meets.
    QStringList elsewhereEntries() const
    {
        return QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    const QString root = dir.filePath(u"out"_s);
    const QString elsewhere = dir.filePath(u"elsewhere"_s);
};

enum class InTheWay
{
    Nothing,
    LinkToFolder,
    LinkToFile,
    DanglingLink,
    File,
    Fifo,
};

struct LevelCase
{
    InTheWay inTheWay;
    bool entered;
    bool linkNamed;
    // What the refusal says stands at the level in the way; empty when nothing is named.
    QString standing;
};

class BeneathFolderLevels : public BeneathFolderTest, public testing::WithParamInterface<LevelCase>
{
};

TEST_P(BeneathFolderLevels, MakesAPlainLevelAndNamesALinkWithoutWritingThroughIt)
{
    const LevelCase& c = GetParam();
    const QString level = root + u"/Org"_s;
    const QString file = dir.filePath(u"file.txt"_s);
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    switch (c.inTheWay) {
    case InTheWay::Nothing:
        break;
    case InTheWay::LinkToFolder:
        ASSERT_TRUE(QFile::link(elsewhere, level));
        break;
    case InTheWay::LinkToFile:
        ASSERT_TRUE(QFile::link(file, level));
        break;
    case InTheWay::DanglingLink:
        ASSERT_TRUE(QFile::link(elsewhere + u"/missing"_s, level));
        break;
    case InTheWay::File:
        ASSERT_TRUE(QFile::copy(file, level));
        break;
    case InTheWay::Fifo:
        ASSERT_EQ(::mkfifo(QFile::encodeName(level).constData(), 0600), 0);
        break;
    }

    const BeneathFolder folder(root);
    ASSERT_TRUE(folder.isOpen());
    const BeneathFolder::Level entered = folder.enter(level + u"/2024/Doc"_s, BeneathFolder::Make::Yes);

    EXPECT_EQ(entered.ok(), c.entered);
    EXPECT_EQ(entered.link, c.linkNamed ? level : QString());
    EXPECT_EQ(entered.error, 0);
    if (c.linkNamed)
        EXPECT_EQ(entered.refusal(), BeneathFolder::linkText(level));
    else if (!c.standing.isEmpty())
        EXPECT_EQ(entered.refusal(), u"На месте папки \""_s + level + u"\" стоит "_s + c.standing
                                         + u", папка не создана: документ не выгружен."_s);
    else
        EXPECT_EQ(entered.refusal(), QString());
    if (entered.ok()) {
        EXPECT_TRUE(entered.made);
        EXPECT_TRUE(QFileInfo(level + u"/2024/Doc"_s).isDir());
        EXPECT_EQ(QFileInfo(entered.handle->path()).canonicalFilePath(),
                  QFileInfo(level + u"/2024/Doc"_s).canonicalFilePath());
    }
    EXPECT_EQ(elsewhereEntries(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(elsewhere + u"/missing"_s));
}

INSTANTIATE_TEST_SUITE_P(Levels, BeneathFolderLevels,
                         testing::Values(LevelCase{InTheWay::Nothing, true, false, {}},
                                         LevelCase{InTheWay::LinkToFolder, false, true, {}},
                                         LevelCase{InTheWay::LinkToFile, false, true, {}},
                                         LevelCase{InTheWay::DanglingLink, false, true, {}},
                                         LevelCase{InTheWay::File, false, false, u"файл"_s},
                                         LevelCase{InTheWay::Fifo, false, false, u"канал (FIFO)"_s}));

TEST_F(BeneathFolderTest, KeepsWritingIntoTheJudgedFolderAfterItsNameLeadsElsewhere)
{
    const BeneathFolder folder(root);
    ASSERT_TRUE(folder.isOpen());
    const QString moved = dir.filePath(u"moved"_s);
    ASSERT_TRUE(QDir().rename(root, moved));
    ASSERT_TRUE(QFile::link(elsewhere, root));

    const BeneathFolder::Level entered = folder.enter(root + u"/Org/Doc"_s, BeneathFolder::Make::Yes);
    ASSERT_TRUE(entered.ok());
    QFile file(entered.handle->filePath(u"DCInfo.n7l"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();

    EXPECT_TRUE(QFileInfo::exists(moved + u"/Org/Doc/DCInfo.n7l"_s));
    EXPECT_EQ(elsewhereEntries(), QStringList());
    EXPECT_EQ(folder.target(), QFileInfo(moved).canonicalFilePath());
}

// A document's folder, once entered, keeps serving its holder wherever it is moved. Every walk
// looks the path up as it stands under the unload folder now, never through a level entered
// before: a level renamed away (a person trashes a counterparty's folder) takes no new document
// and is not found, a link put in its place is named, and the level is made again in its place.
// Either way of walking does so.
class HeldLevels : public BeneathFolderTest, public testing::WithParamInterface<BeneathFolder::KernelWalk>
{
};

TEST_P(HeldLevels, AMovedLevelTakesNoNewDocumentWhichIsMadeAgainInItsPlace)
{
    const BeneathFolder folder(root, GetParam());
    ASSERT_TRUE(folder.isOpen());
    const BeneathFolder::Level first = folder.enter(root + u"/Org/2024/Doc1"_s, BeneathFolder::Make::Yes);
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(folder.enter(root + u"/Org/2024/Doc2"_s, BeneathFolder::Make::Yes).ok());
    const QString moved = dir.filePath(u"moved"_s);
    ASSERT_TRUE(QDir().rename(root + u"/Org"_s, moved));
    ASSERT_TRUE(QFile::link(elsewhere, root + u"/Org"_s));

    // The document's own folder serves its holder still, where it now is.
    EXPECT_EQ(QFileInfo(first.handle->path()).canonicalFilePath(),
              QFileInfo(moved + u"/2024/Doc1"_s).canonicalFilePath());
    // Looked up by its path, it is what stands there now: the link, named.
    const BeneathFolder::Level ownByPath = folder.enter(root + u"/Org/2024/Doc1"_s);
    EXPECT_FALSE(ownByPath.ok());
    EXPECT_EQ(ownByPath.link, root + u"/Org"_s);
    const BeneathFolder::Level parentByPath = folder.enter(root + u"/Org/2024"_s);
    EXPECT_FALSE(parentByPath.ok());
    EXPECT_EQ(parentByPath.link, root + u"/Org"_s);

    const BeneathFolder::Level throughLink = folder.enter(root + u"/Org/2024/Doc3"_s, BeneathFolder::Make::Yes);
    EXPECT_FALSE(throughLink.ok());
    EXPECT_EQ(throughLink.link, root + u"/Org"_s);
    EXPECT_EQ(elsewhereEntries(), QStringList());

    ASSERT_TRUE(QFile::remove(root + u"/Org"_s));
    const BeneathFolder::Level remade = folder.enter(root + u"/Org/2024/Doc4"_s, BeneathFolder::Make::Yes);
    ASSERT_TRUE(remade.ok()) << remade.error;
    EXPECT_TRUE(remade.made);
    EXPECT_TRUE(QFileInfo(root + u"/Org/2024/Doc4"_s).isDir());
    EXPECT_EQ(QDir(moved + u"/2024"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({u"Doc1"_s, u"Doc2"_s}))
        << "nothing new below the folder moved away";
    // The moved folder's place is taken by the new one, not by the moved folder.
    const BeneathFolder::Level place = folder.enter(root + u"/Org/2024"_s);
    ASSERT_TRUE(place.ok());
    EXPECT_EQ(QFileInfo(place.handle->path()).canonicalFilePath(),
              QFileInfo(root + u"/Org/2024"_s).canonicalFilePath());
    EXPECT_EQ(folder.enter(root + u"/Org/2024/Doc1"_s).error, ENOENT) << "a folder moved out is not found";

    // A level removed meanwhile is made anew too.
    ASSERT_TRUE(QDir(root + u"/Org"_s).removeRecursively());
    const BeneathFolder::Level afterRemoval = folder.enter(root + u"/Org/2024/Doc5"_s, BeneathFolder::Make::Yes);
    ASSERT_TRUE(afterRemoval.ok()) << afterRemoval.error;
    EXPECT_TRUE(QFileInfo(root + u"/Org/2024/Doc5"_s).isDir());
}

// Nothing is held for later walks: a run of many documents keeps open only the folders its
// documents are still written into, however many it entered.
TEST_P(HeldLevels, NoLevelStaysOpenOnceItsHolderLetsItGo)
{
    const auto openDescriptors = [] {
        return QDir(u"/proc/self/fd"_s).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
    };
    if (!QFileInfo::exists(u"/proc/self/fd"_s))
        GTEST_SKIP() << "no /proc here";
    const BeneathFolder folder(root, GetParam());
    ASSERT_TRUE(folder.isOpen());
    const qsizetype before = openDescriptors();
    std::vector<BeneathFolder::Level> inUse;
    for (int i = 0; i < 200; ++i) {
        const QString document = root + u"/Org"_s + QString::number(i % 5) + u"/Year/Doc"_s + QString::number(i);
        ASSERT_TRUE(folder.enter(document, BeneathFolder::Make::Yes).ok()) << i;
        ASSERT_TRUE(folder.enter(document).ok()) << i;
        if (i % 50 == 0)
            inUse.push_back(folder.enter(document));
    }
    EXPECT_EQ(openDescriptors() - before, qsizetype(inUse.size()));
    inUse.clear();
    EXPECT_EQ(openDescriptors(), before);
}

// A new counterparty's folder below a year's folder the run made is known to be missing: the
// lookup starts at the year (one call, where looking for the counterparty first would fail and
// cost a second). What others made there meanwhile, or a level removed, is still met as it stands.
TEST_F(BeneathFolderTest, ANewLevelBelowOneTheRunMadeIsLookedUpFromThatLevel)
{
    const BeneathFolder folder(root);
    ASSERT_TRUE(folder.isOpen());
    ASSERT_TRUE(folder.enter(root + u"/Org/2024/Cp1/Doc1"_s, BeneathFolder::Make::Yes).ok());
    // A kernel without the one-call lookup walks the levels instead, and looks nothing up so.
    const bool kernelLooksUp = folder.kernelLookups() > 0;

    const int before = folder.kernelLookups();
    const BeneathFolder::Level second = folder.enter(root + u"/Org/2024/Cp2/Doc2"_s, BeneathFolder::Make::Yes);
    ASSERT_TRUE(second.ok()) << second.error;
    EXPECT_EQ(folder.kernelLookups() - before, kernelLooksUp ? 1 : 0);
    EXPECT_TRUE(QFileInfo(root + u"/Org/2024/Cp2/Doc2"_s).isDir());

    // Made by someone else meanwhile: taken as it stands, with what it holds.
    ASSERT_TRUE(QDir().mkpath(root + u"/Org/2024/Cp3"_s));
    QFile theirs(root + u"/Org/2024/Cp3/theirs.txt"_s);
    ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
    theirs.close();
    const BeneathFolder::Level third = folder.enter(root + u"/Org/2024/Cp3/Doc3"_s, BeneathFolder::Make::Yes);
    ASSERT_TRUE(third.ok()) << third.error;
    EXPECT_EQ(QDir(root + u"/Org/2024/Cp3"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({u"Doc3"_s, u"theirs.txt"_s}));

    // The level the run made, removed: made again.
    ASSERT_TRUE(QDir(root + u"/Org/2024"_s).removeRecursively());
    const BeneathFolder::Level fourth = folder.enter(root + u"/Org/2024/Cp4/Doc4"_s, BeneathFolder::Make::Yes);
    ASSERT_TRUE(fourth.ok()) << fourth.error;
    EXPECT_TRUE(QFileInfo(root + u"/Org/2024/Cp4/Doc4"_s).isDir());

    // Replaced by a link: named, nothing written through it.
    ASSERT_TRUE(QDir(root + u"/Org/2024"_s).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere, root + u"/Org/2024"_s));
    const BeneathFolder::Level fifth = folder.enter(root + u"/Org/2024/Cp5/Doc5"_s, BeneathFolder::Make::Yes);
    EXPECT_FALSE(fifth.ok());
    EXPECT_EQ(fifth.link, root + u"/Org/2024"_s);
    EXPECT_EQ(elsewhereEntries(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Walks, HeldLevels,
                         testing::Values(BeneathFolder::KernelWalk::WhereKnown, BeneathFolder::KernelWalk::Never),
                         [](const testing::TestParamInfo<BeneathFolder::KernelWalk>& param) {
                             return param.param == BeneathFolder::KernelWalk::WhereKnown ? "OneCall" : "LevelByLevel";
                         });

TEST_F(BeneathFolderTest, EntersNothingOutsideTheFolderNorAMissingLevelItWasNotAskedToMake)
{
    const BeneathFolder folder(root);
    EXPECT_EQ(folder.enter(elsewhere).error, EXDEV);
    EXPECT_EQ(folder.enter(root + u"/../elsewhere"_s).error, EXDEV);
    EXPECT_EQ(folder.enter(root + u"-other/x"_s, BeneathFolder::Make::Yes).error, EXDEV);
    EXPECT_FALSE(QFileInfo::exists(root + u"-other"_s));
    EXPECT_EQ(folder.enter(root + u"/missing"_s).error, ENOENT);
    EXPECT_FALSE(QFileInfo::exists(root + u"/missing"_s));
    EXPECT_TRUE(folder.enter(root + u'/').ok());
}

} // namespace
