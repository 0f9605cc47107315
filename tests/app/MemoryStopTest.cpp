#include <functional>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "UnattendedChild.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using testsupport::ChildOutcome;

const QString kBadAllocation = u"\"bad allocation\""_s;

// Far more than the limit below: the service reads a content file whole before it hands it out.
constexpr qint64 kHugeContentBytes = qint64(1) << 30;
// A content file that the service can read under the limit below it, but not pack into the
// document's archive as well: bytes that do not compress take as much again in the archive. The
// address space the program holds before it reads the file (thread stacks and malloc's arenas
// count) was about 400 MB on an 8-processor machine: the read fits and the archive does not from
// 288 MB to 544 MB of it; with less held, the archive fits and the copy of its bytes after it does
// not, which is a memory stop too.
constexpr qint64 kLargeContentBytes = qint64(256) << 20;
constexpr qint64 kArchiveLimitBytes = qint64(800) << 20;
// The program starts and unloads the whole sample under less (300 MB, as the limits test shows).
constexpr qint64 kLimitBytes = qint64(400) << 20;

bool copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(source);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

// The bundled sample with one more content file for its last document, its bytes as `fill`
// writes them. Every document before it is unloaded as usual.
QString sandboxWithExtraContent(const QString& folder, const QString& name, const std::function<bool(QFile&)>& fill)
{
    const QString sandbox = folder + u"/sandbox"_s;
    if (!copyFolder(apptest::sampleSandbox(), sandbox))
        return {};
    QFile json(sandbox + u"/sandbox.json"_s);
    if (!json.open(QIODevice::ReadOnly))
        return {};
    QJsonObject root = QJsonDocument::fromJson(json.readAll()).object();
    json.close();
    QJsonArray documents = root.value(u"documents"_s).toArray();
    if (documents.isEmpty())
        return {};
    QJsonObject last = documents.last().toObject();
    QJsonArray content = last.value(u"content"_s).toArray();
    content.append(QString(u"content/"_s + name));
    last[u"content"_s] = content;
    documents.replace(documents.size() - 1, last);
    root[u"documents"_s] = documents;

    QFile extra(sandbox + u"/content/"_s + name);
    if (!extra.open(QIODevice::WriteOnly) || !fill(extra))
        return {};
    if (!json.open(QIODevice::WriteOnly | QIODevice::Truncate) || json.write(QJsonDocument(root).toJson()) <= 0)
        return {};
    return sandbox;
}

// A sparse file of a gigabyte, which costs no disk and cannot be read under the limit: the
// allocation for it fails inside the started run, at the same place whatever the timing.
QString sandboxWithHugeContent(const QString& folder, QString& hugeName)
{
    hugeName = u"Приложение к договору.pdf"_s;
    return sandboxWithExtraContent(folder, hugeName, [](QFile& file) { return file.resize(kHugeContentBytes); });
}

int printedCount(const QString& output, const QString& name)
{
    const QRegularExpression count(QRegularExpression::escape(name) + uR"(: (\d+))"_s);
    const QRegularExpressionMatch match = count.match(output);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QStringList filesNamed(const QString& folder, const QString& name)
{
    QStringList found;
    QDirIterator it(folder, {name}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

// An allocation that fails anywhere inside a started unattended run is the run's memory stop: the
// run ends as stopped and says why, its protocols are attempted, its counts are printed, and it
// exits 2, with the documents unloaded before it on disk. Exit 1 is for a run that could not start.
TEST(MemoryStop, AnAllocationThatFailsInsideTheRunStopsItWithExitTwo)
{
    if (!testsupport::addressSpaceLimitsWork())
        GTEST_SKIP() << "a sanitized program cannot start under an address-space limit";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString hugeName;
    const QString sandbox = sandboxWithHugeContent(dir.path(), hugeName);
    ASSERT_FALSE(sandbox.isEmpty()) << "the sandbox fixture could not be written";
    const apptest::UnattendedChild child(dir.path(), sandbox);
    ASSERT_EQ(child.setupFailure(), "");

    const ChildOutcome outcome = child.run({.addressSpaceBytes = kLimitBytes}, 180s);

    ASSERT_EQ(outcome.end, ChildOutcome::End::Exited) << outcome.describe();
    EXPECT_EQ(outcome.exitCode, 2) << outcome.describe();
    EXPECT_TRUE(outcome.output.contains(apptest::kMemoryCause)) << outcome.describe();
    EXPECT_TRUE(outcome.output.contains(kBadAllocation)) << outcome.describe();
    EXPECT_FALSE(outcome.output.contains(apptest::kCrash)) << outcome.describe();

    // The counts: the lists were read and the documents before the huge one were unloaded.
    EXPECT_GT(printedCount(outcome.output, u"Списков"_s), 0) << outcome.describe();
    const int unloaded = printedCount(outcome.output, u"выгружено"_s);
    EXPECT_GT(unloaded, 0) << outcome.describe();
    EXPECT_GE(filesNamed(child.unloadFolder(), u"DCInfo.n7l"_s).size(), unloaded);
    EXPECT_TRUE(filesNamed(child.unloadFolder(), hugeName).isEmpty());

    // The protocols were attempted: each is either written, where the line says, or said unwritten.
    const QRegularExpression protocolLine(uR"(^Протокол(?: не записан)?: (.+?)\r?$)"_s,
                                          QRegularExpression::MultilineOption);
    int protocols = 0;
    for (auto it = protocolLine.globalMatch(outcome.output); it.hasNext();) {
        const QRegularExpressionMatch line = it.next();
        ++protocols;
        if (!line.captured(0).contains(u"не записан"_s)) {
            EXPECT_TRUE(QFileInfo::exists(line.captured(1))) << line.captured(0).toStdString();
        }
    }
    EXPECT_GT(protocols, 0) << outcome.describe();
}

// Memory that runs out while the service packs a document's archive is the run's memory stop too:
// exit 2, the cause named as memory, and so no end date kept, where every download failed as
// "The system cannot open the file", the run ended "with errors" (4) and kept its end date, and a
// scheduled run that starts at the last end never fetched those documents again.
TEST(MemoryStop, MemoryThatRunsOutWhileADownloadIsPackedStopsTheRunWithExitTwo)
{
    if (!testsupport::addressSpaceLimitsWork())
        GTEST_SKIP() << "a sanitized program cannot start under an address-space limit";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sandbox = sandboxWithExtraContent(dir.path(), u"Скан договора.pdf"_s, [](QFile& file) {
        // Random bytes, the same every time: deflate cannot make them smaller.
        QRandomGenerator random(20241231);
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (qint64 done = 0; done < kLargeContentBytes; done += chunk.size()) {
            random.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
            if (file.write(chunk) != chunk.size())
                return false;
        }
        return true;
    });
    ASSERT_FALSE(sandbox.isEmpty()) << "the sandbox fixture could not be written";
    const apptest::UnattendedChild child(dir.path(), sandbox);
    ASSERT_EQ(child.setupFailure(), "");

    const ChildOutcome outcome = child.run({.addressSpaceBytes = kArchiveLimitBytes}, 180s);

    ASSERT_EQ(outcome.end, ChildOutcome::End::Exited) << outcome.describe();
    EXPECT_EQ(outcome.exitCode, 2) << outcome.describe();
    EXPECT_TRUE(outcome.output.contains(apptest::kMemoryCause)) << outcome.describe();
    EXPECT_TRUE(outcome.output.contains(kBadAllocation)) << outcome.describe();
    EXPECT_FALSE(outcome.output.contains(u"The system cannot open the file"_s)) << outcome.describe();
    EXPECT_GT(printedCount(outcome.output, u"выгружено"_s), 0) << outcome.describe();
}

} // namespace
