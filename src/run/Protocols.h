#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "engine/ProtocolSource.h"
#include "run/RunObserver.h"

namespace engine {
class Fetchling;
class ProtocolFolders;
} // namespace engine

namespace core {
class Error;
} // namespace core

namespace run {

struct Services;

// The protocols of a finished or stopped run, as the options choose them: the HTML page, the
// Excel workbook (made here, filled by the engine) and the CSV file, all in the run's folder
// under one base name; and the end message that lists them.
class Protocols final
{
public:
    using RowsOf = std::function<engine::SummaryRows(const QString& kind)>;

    // The stop of the protocols' writing, and which protocols it cut short: each protocol's
    // writer is handed the stop at its next row, and a protocol handed it before its last row is
    // incomplete. Asked once, it lasts until the run's end.
    class Stop final
    {
    public:
        void request() { m_requested = true; }
        bool requested() const { return m_requested; }
        // A row of a protocol is written: whether its writer is to stop there.
        bool handOver(ProtocolKind kind, int stepCount, int numberStep);
        bool cut(ProtocolKind kind) const;

    private:
        bool m_requested = false;
        bool m_cut[3] = {};
    };

    struct Written
    {
        QString folder;           // where the protocols went, with its closing "/"
        QStringList files;        // full names of the files written, HTML, Excel, CSV
        QStringList failed;       // full names of the protocols that could not be written
        bool excelFilled = false; // the workbook was filled without an error text
        bool excelSaved = false;
        QString excelFile; // the saved workbook's full name
        // A filled workbook that the run's folder did not take, saved under its own name in the
        // first fallback folder that took it; empty when none did (or none was needed).
        QString excelKeptFile;
        // A protocol could not be written for want of memory (it is among the failed).
        bool outOfMemory = false;
        // Full names of the protocols written (among files) that the stop cut short.
        QStringList cut;
    };

    explicit Protocols(const Services& services);

    // Writes the chosen protocols of the engine's run into its folder (the fallback folder when
    // the run handed no node over); the workbook is left out when the stop was asked before it,
    // once the HTML protocol is done. A protocol whose writing runs out of memory is told and named
    // as not written, and the next one is still tried. What was written is in `written` also when
    // a failure leaves this.
    void write(engine::Fetchling& engine, const QString& fallbackFolder, const Stop& stop, const RowsOf& rows,
               Written& written);

    // "Выгрузка документов завершена." or "… прервана.", the protocol files written, those that
    // the stop of their writing left incomplete and those that could not be written.
    static QString endMessage(const QString& endText, const Written& written);
    // What the end message adds about a workbook that was filled but not saved in the run's
    // folder: where it was kept instead, or that it could not be kept.
    static QString unsavedWorkbookText(const Written& written);
    // Where a workbook goes that the run's folder does not take: the system's temporary folder
    // (named even when it does not exist), then the user's home.
    static QStringList fallbackFolders();
    // A failure of the workbook's save into file, which the run reaches through its held folder's
    // name below /proc, as a person reads it: the file and anything beside it (the save's scratch)
    // named below the folder as shown.
    static core::Error shownFailure(const core::Error& failure, const QString& file, const QString& shown);

private:
    // The names of one run's protocols: the stem and each protocol's extension, numbered " (2)",
    // " (3)" … when an earlier run left a protocol of that stem in the folder. The folder is
    // looked at, and written into, as reached (through its held descriptor).
    class Names final
    {
    public:
        Names(const QString& folder, const QString& reached, const QString& stem);
        QString file(const QString& extension) const;
        // The same file as reached; empty when the folder could not be.
        QString reachedFile(const QString& extension) const;

    private:
        QString m_folder;
        QString m_reached;
        QString m_stem;
        int m_copy = 1;
    };

    // Runs one protocol's writing; a memory failure inside it names file as not written, is told,
    // and gives false.
    bool attempt(const QString& file, Written& written, const std::function<void()>& writing);
    bool writeExcel(engine::Fetchling& engine, const Names& names, const RowsOf& rows, engine::ProtocolFolders& folders,
                    Written& written);

    const Services& m_services;
};

} // namespace run
