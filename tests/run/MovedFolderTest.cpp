#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

#include "RunFixture.h"
#include "core/BeneathFolder.h"
#include "run/Run.h"
#include "run/RunObserver.h"
#include "support/HeldFolderRun.h"

using namespace Qt::StringLiterals;

namespace {

using MovedFolderTest = testsupport::RunFixture;

// Moves an organisation's folder out of the unload folder, as a person who
// trashes it does (a rename), once its first document is unloaded and while the run goes on.
class MovingObserver final : public run::RunObserver
{
public:
    MovingObserver(QString unloadFolder, QString trash)
        : m_unloadFolder(std::move(unloadFolder))
        , m_trash(std::move(trash))
    {
    }

    void runStarted(engine::Fetchling& engine) override { m_engine = &engine; }

    void docsChanged(const run::DocCounts&) override
    {
        if (m_engine == nullptr || !moved.isEmpty() || m_engine->AsyncDocs().UnloadedList().isEmpty())
            return;
        const QString path = m_engine->AsyncDocs().UnloadedList().Item(1)->PathForDownload;
        const QString below = QDir(m_unloadFolder).relativeFilePath(path);
        name = below.section(u'/', 0, 0);
        moved = m_trash + u'/' + name;
        QDir().mkpath(m_trash);
        if (!QDir().rename(m_unloadFolder + u'/' + name, moved)) {
            ADD_FAILURE() << "could not move " << name.toStdString();
            return;
        }
        foldersAtTheMove = foldersBelow(moved);
        for (const auto& rec : m_engine->AsyncDocs().UnloadedList())
            unloadedBefore.insert(rec.get());
    }

    static QStringList foldersBelow(const QString& folder)
    {
        QStringList found;
        QDirIterator it(folder, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            found.append(QDir(folder).relativeFilePath(it.next()));
        found.sort();
        return found;
    }

    QString name;  // the folder moved, as named below the unload folder
    QString moved; // where it went
    QStringList foldersAtTheMove;
    QSet<const diadoc::AsyncDocRecord*> unloadedBefore; // moved away with the folder by the person

private:
    QString m_unloadFolder;
    QString m_trash;
    engine::Fetchling* m_engine = nullptr;
};

QString csvProtocolIn(const QString& folder)
{
    const QStringList found =
        QDir(folder).entryList({testsupport::kProtocolPrefix + u"*.csv"_s}, QDir::Files, QDir::Name);
    if (found.size() != 1)
        return {};
    QFile file(folder + u'/' + found.first());
    return file.open(QIODevice::ReadOnly) ? core::TextCodec::fromCp1251(file.readAll()) : QString();
}

// A folder moved out of the unload folder during the run takes no document more: the documents
// that come after the move are made again in its place below the unload folder, and the protocol
// names the folder of each; a document that was coming into the moved folder at that moment is
// not called unloaded, and says why.
TEST_F(MovedFolderTest, AFolderMovedOutDuringTheRunTakesNoMoreDocuments)
{
    const QString unloadFolder = QDir::cleanPath(out());
    MovingObserver moving(unloadFolder, dir.filePath(u"trash"_s));
    run::Run runner(services, moving);
    const auto signedIn = run::SignIn(options, diadoc, ui).signIn();
    ASSERT_FALSE(signedIn.organisations.persons->isEmpty()) << signedIn.text.toStdString();
    QDir().mkpath(out());
    const auto outcome =
        testsupport::executeHoldingFolder(runner, testsupport::wholeYear(signedIn, out()), signedIn.organisations);

    ASSERT_FALSE(moving.moved.isEmpty()) << "no document was unloaded";
    EXPECT_EQ(MovingObserver::foldersBelow(moving.moved), moving.foldersAtTheMove)
        << "no folder was made in the folder moved away";

    engine::Fetchling* engine = runner.engine();
    ASSERT_NE(engine, nullptr);
    const QString csv = csvProtocolIn(unloadFolder);
    ASSERT_FALSE(csv.isEmpty());
    int madeAgain = 0;
    for (const auto& rec : engine->AsyncDocs().UnloadedList()) {
        if (moving.unloadedBefore.contains(rec.get()))
            continue;
        SCOPED_TRACE(rec->PathForDownload.toStdString());
        const QString relative = QDir(unloadFolder).relativeFilePath(rec->PathForDownload);
        ASSERT_FALSE(relative.startsWith(u".."_s));
        EXPECT_TRUE(QFileInfo::exists(rec->PathForDownload + u"/DCInfo.n7l"_s));
        EXPECT_TRUE(csv.contains(relative)) << "the protocol names the document's folder";
        if (relative.startsWith(moving.name + u'/'))
            ++madeAgain;
    }
    EXPECT_GT(madeAgain, 0) << "documents that came after the move are made again in its place";

    const QString movedText = core::BeneathFolder::movedText(QString()).mid(2, 30);
    for (const auto& rec : engine->AsyncDocs().IgnoredList()) {
        if (!rec->ErrorDescription.contains(movedText))
            continue;
        SCOPED_TRACE(rec->PathForDownload.toStdString());
        EXPECT_TRUE(rec->PathForDownload.startsWith(unloadFolder + u'/' + moving.name + u'/'));
        EXPECT_FALSE(QFileInfo::exists(rec->PathForDownload + u"/DCInfo.n7l"_s));
        EXPECT_TRUE(csv.contains(movedText)) << "the protocol gives the reason";
    }
    EXPECT_EQ(outcome.unloaded, engine->AsyncDocs().UnloadedList().Count());
}

} // namespace
