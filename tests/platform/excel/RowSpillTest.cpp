#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/excel/RowSpill.h"

using namespace Qt::StringLiterals;
using platform::excel::CellValue;
using platform::excel::RowSpill;
using platform::excel::SheetRow;

namespace {

// The read-like and write-like system calls this thread has made, as the kernel counts them. Only
// the calling thread's: what other threads of the test do meanwhile does not count.
struct CallCount
{
    qint64 reads = -1;
    qint64 writes = -1;
};

CallCount callsOfThisThread()
{
    CallCount count;
    QFile io(u"/proc/thread-self/io"_s);
    if (!io.open(QIODevice::ReadOnly))
        return count;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("syscr: "))
            count.reads = line.mid(7).toLongLong();
        else if (line.startsWith("syscw: "))
            count.writes = line.mid(7).toLongLong();
    }
    return count;
}

SheetRow rowOf(int row)
{
    SheetRow data;
    data.cells.emplace_back(1, CellValue(u"Документ № "_s + QString::number(row)));
    data.cells.emplace_back(2, CellValue(double(row)));
    return data;
}

} // namespace

// A protocol spills a row per document and reads each back at least once: a call for each row
// made a run's system calls grow with its documents. Counted calls do not depend on the machine's
// speed or load, only on how the spill writes and reads.
TEST(RowSpillTest, WritesAndReadsItsRowsABufferAtATime)
{
    constexpr int kRows = 2000;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    RowSpill spill(folder.path());

    const CallCount start = callsOfThisThread();
    ASSERT_GE(start.reads, 0) << "the kernel's count of this thread's calls cannot be read";
    for (int row = 1; row <= kRows; ++row)
        ASSERT_TRUE(spill.put(row, rowOf(row)));
    const CallCount put = callsOfThisThread();
    for (int row = 1; row <= kRows; ++row) {
        const SheetRow read = spill.get(row);
        ASSERT_EQ(read.cells.size(), 2u);
        ASSERT_EQ(read.cells[0].second, rowOf(row).cells[0].second);
    }
    const CallCount got = callsOfThisThread();

    // About 80 KB of rows: a couple of writes and reads; a call a row would be 2,000. The counts
    // include the reads of the kernel's count itself.
    EXPECT_LE(put.writes - start.writes, kRows / 50);
    EXPECT_LE(got.reads - put.reads, kRows / 50);
}
