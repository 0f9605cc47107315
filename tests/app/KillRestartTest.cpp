#include <functional>

#include <signal.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "UnattendedChild.h"
#include "base/TextCodec.h"
#include "platform/diadoc/SandboxGenerator.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using testsupport::ChildOutcome;

const QString kProtocolPrefix = u"Протокол выгрузки документов из Диадок от "_s;
const QString kMetadataFile = u"DCInfo.n7l"_s;
// Of 5,000 generated documents the sample's period and choices file some 3,300.
constexpr int kDocuments = 5000;
constexpr std::chrono::milliseconds kRunDeadline = 240s;

// Unattended runs of the program, each line with a settings store and an unload folder of its own,
// over one generated sandbox.
class KillRestartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        platform::diadoc::SandboxGenerator::Settings settings;
        settings.documents = kDocuments;
        platform::diadoc::SandboxGenerator::write(m_dir.filePath(u"sandbox"_s), settings);
    }

    // The line's unattended run, its settings written; a failure to write them fails the test.
    apptest::UnattendedChild configure(const QString& line) const
    {
        apptest::UnattendedChild child(m_dir.filePath(line), m_dir.filePath(u"sandbox"_s));
        EXPECT_EQ(child.setupFailure(), "");
        return child;
    }

    // Runs /AUTOSTART to its end; its exit code, -1 for a run that did not exit by itself.
    static int runToEnd(const apptest::UnattendedChild& child)
    {
        const ChildOutcome outcome = child.run({}, kRunDeadline);
        return outcome.end == ChildOutcome::End::Exited ? outcome.exitCode : -1;
    }

    // Starts /AUTOSTART and kills it (SIGKILL, nothing of it runs on) as soon as ready holds; false
    // when the run ended before that.
    static bool runAndKill(const apptest::UnattendedChild& child, const std::function<bool()>& ready)
    {
        QProcess process;
        const bool killed = child.start(process) && testsupport::waitWhileRunning(process, ready, kRunDeadline);
        if (killed)
            process.kill();
        testsupport::awaitEnd(process, kRunDeadline);
        return killed;
    }

    static QStringList filesBelow(const QString& folder)
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        return files;
    }

    static int metadataFiles(const QString& folder)
    {
        int count = 0;
        QDirIterator it(folder, {kMetadataFile}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            ++count;
        }
        return count;
    }

    static bool hasProtocol(const QString& folder)
    {
        return !QDir(folder).entryList({kProtocolPrefix + u'*'}, QDir::Files).isEmpty();
    }

    static QByteArray contentOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Every metadata file is whole XML, and every file under a protocol's name is a whole protocol:
    // the page ends with its closing tag, the CSV with a whole line (as many as the page's rows of
    // unloaded documents), the workbook with the end record of its archive.
    static void expectWhole(const QString& folder)
    {
        for (const QString& path : filesBelow(folder)) {
            const QString name = QFileInfo(path).fileName();
            if (name == kMetadataFile) {
                QXmlStreamReader xml(core::TextCodec::fromCp1251(contentOf(path)));
                while (!xml.atEnd())
                    xml.readNext();
                EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
                continue;
            }
            if (!name.startsWith(kProtocolPrefix))
                continue;
            const QByteArray bytes = contentOf(path);
            if (name.endsWith(u".htm"_s)) {
                EXPECT_TRUE(bytes.endsWith("</html>")) << path.toStdString();
            } else if (name.endsWith(u".csv"_s)) {
                EXPECT_TRUE(bytes.isEmpty() || bytes.endsWith("\r\n")) << path.toStdString();
                const QString page = path.chopped(4) + u".htm"_s;
                if (QFile::exists(page)) {
                    const QByteArray html = contentOf(page);
                    const qsizetype unloaded = html.indexOf(core::TextCodec::toCp1251(u"<h3>Выгружены:</h3>"_s));
                    const qsizetype next = html.indexOf("<h3>", unloaded + 1);
                    const QByteArray rows = html.mid(unloaded, next < 0 ? -1 : next - unloaded);
                    EXPECT_EQ(bytes.count("\r\n"),
                              unloaded < 0 ? 0 : rows.count("<tr><td class='a") - rows.count("<tr><td class='a0'"))
                        << path.toStdString();
                }
            } else if (name.endsWith(u".xlsx"_s)) {
                EXPECT_TRUE(bytes.startsWith("PK\x03\x04") && bytes.size() > 22
                            && bytes.mid(bytes.size() - 22, 4) == "PK\x05\x06")
                    << path.toStdString();
            } else {
                ADD_FAILURE() << "a file under a protocol's name that is no protocol: " << path.toStdString();
            }
        }
    }

    // Every file below the folder but the protocols, by relative path; the metadata file without
    // the moment it was written.
    static QMap<QString, QByteArray> tree(const QString& folder)
    {
        static const QRegularExpression uploaded(u" UploadedDateTime=\"[^\"]*\""_s);
        QMap<QString, QByteArray> files;
        for (const QString& path : filesBelow(folder)) {
            const QString relative = QDir(folder).relativeFilePath(path);
            if (relative.startsWith(kProtocolPrefix))
                continue;
            QByteArray bytes = contentOf(path);
            if (relative.endsWith(kMetadataFile))
                bytes = core::TextCodec::toCp1251(core::TextCodec::fromCp1251(bytes).remove(uploaded));
            files.insert(relative, bytes);
        }
        return files;
    }

private:
    QTemporaryDir m_dir;
};

TEST_F(KillRestartTest, ARunKilledAtSeveralPointsAndRunAgainGivesTheTreeOfARunNeverKilled)
{
    const apptest::UnattendedChild clean = configure(u"clean"_s);
    ASSERT_EQ(runToEnd(clean), 0);
    const QMap<QString, QByteArray> expected = tree(clean.unloadFolder());
    const int filed = metadataFiles(clean.unloadFolder());
    ASSERT_GT(filed, 1000);

    const apptest::UnattendedChild killed = configure(u"killed"_s);
    const QString out = killed.unloadFolder();
    struct Point
    {
        const char* name;
        std::function<bool()> ready;
    };
    const Point points[] = {
        {"a fifth of the documents filed", [&] { return metadataFiles(out) >= filed / 5; }},
        {"three fifths filed", [&] { return metadataFiles(out) >= filed * 3 / 5; }},
        {"every document filed, the protocols being written", [&] { return metadataFiles(out) >= filed; }},
        {"the first protocol written", [&] { return hasProtocol(out); }},
    };
    int kills = 0;
    for (const Point& point : points) {
        SCOPED_TRACE(point.name);
        kills += runAndKill(killed, point.ready) ? 1 : 0;
        expectWhole(out);
    }
    EXPECT_GE(kills, 3) << "the runs were killed where the test meant to";

    ASSERT_EQ(runToEnd(killed), 0);
    expectWhole(out);
    const QMap<QString, QByteArray> actual = tree(out);
    EXPECT_EQ(actual.keys(), expected.keys());
    int differing = 0;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (actual.value(it.key()) != it.value() && ++differing <= 10)
            ADD_FAILURE() << "differs from the clean run: " << it.key().toStdString();
    }
    EXPECT_EQ(differing, 0);
}

// A scheduler's or a person's stop, or the terminal's end (SIGTERM, SIGINT, SIGHUP), in the middle
// of a run stops it as the Stop answer does, without the question: the documents in hand are
// finished or left whole, the protocols of what was done are written, the counts printed, the
// folder's lock, the program's own runtime folder and the workbook's scratch removed, and the
// program ends with 2 within ten seconds. A terminal that closed used to end the run on the spot.
class StopSignalTest : public KillRestartTest, public testing::WithParamInterface<int>
{
protected:
    // Starts /AUTOSTART and waits until some documents are filed; false when the run ended first.
    static bool startAndWaitForDocuments(QProcess& process, const apptest::UnattendedChild& child)
    {
        return child.start(process)
               && testsupport::waitWhileRunning(
                   process, [&child] { return metadataFiles(child.unloadFolder()) >= 200; }, kRunDeadline);
    }
};

TEST_P(StopSignalTest, ARunStopsCleanlyWithItsProtocolsAndEndsWithTwo)
{
    apptest::UnattendedChild child = configure(u"signal"_s);
    // As cron starts it: the program makes a runtime folder of its own.
    child.environment().remove(u"XDG_RUNTIME_DIR"_s);
    const QString out = child.unloadFolder();
    QProcess process;
    ASSERT_TRUE(startAndWaitForDocuments(process, child)) << process.readAll().toStdString();

    ASSERT_EQ(::kill(pid_t(process.processId()), GetParam()), 0);
    const ChildOutcome outcome = testsupport::awaitEnd(process, 10s);
    const QString& output = outcome.output;
    ASSERT_NE(outcome.end, ChildOutcome::End::Hung) << "still running ten seconds after the signal:\n"
                                                    << output.toStdString();
    ASSERT_EQ(outcome.end, ChildOutcome::End::Exited) << output.toStdString();
    EXPECT_EQ(outcome.exitCode, 2) << output.toStdString();

    // The counts are printed, and what they count as unloaded is on disk, each whole.
    static const QRegularExpression unloaded(u"выгружено: (\\d+)"_s);
    const QRegularExpressionMatch counts = unloaded.match(output);
    ASSERT_TRUE(counts.hasMatch()) << output.toStdString();
    EXPECT_EQ(metadataFiles(out), counts.captured(1).toInt()) << output.toStdString();
    EXPECT_LT(metadataFiles(out), 3000) << "the run went to its end: no stop was tested";
    expectWhole(out);
    for (const QString& extension : {u"htm"_s, u"xlsx"_s, u"csv"_s})
        EXPECT_EQ(QDir(out).entryList({kProtocolPrefix + u"*."_s + extension}, QDir::Files).size(), 1)
            << extension.toStdString();
    EXPECT_FALSE(QFile::exists(out + u"/.N7_Fetchling.lock"_s));
    for (const QString& entry : apptest::everythingBelow(out))
        EXPECT_FALSE(entry.section(u'/', -1).startsWith(u".fetchling-"_s)) << entry.toStdString();
    EXPECT_EQ(apptest::everythingBelow(child.environment().value(u"TMPDIR"_s)), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& signal) {
                             switch (signal.param) {
                             case SIGTERM:
                                 return std::string("SIGTERM");
                             case SIGINT:
                                 return std::string("SIGINT");
                             default:
                                 return std::string("SIGHUP");
                             }
                         });

// A second signal while the first stop goes on ends the program at once.
class SecondSignalTest : public StopSignalTest
{
};

TEST_F(SecondSignalTest, ASecondSignalEndsTheProgramAtOnce)
{
    const apptest::UnattendedChild child = configure(u"twice"_s);
    QProcess process;
    ASSERT_TRUE(startAndWaitForDocuments(process, child));

    const auto pid = pid_t(process.processId());
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    const ChildOutcome outcome = testsupport::awaitEnd(process, 10s);
    ASSERT_NE(outcome.end, ChildOutcome::End::Hung);
    EXPECT_EQ(outcome.end, ChildOutcome::End::Signalled) << outcome.describe();
}

} // namespace
