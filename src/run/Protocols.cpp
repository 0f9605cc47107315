#include "Protocols.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/Error.h"
#include "base/FailureTexts.h"
#include "core/BeneathFolder.h"
#include "core/Clock.h"
#include "core/FileFailure.h"
#include "core/MsgBox.h"
#include "core/mFetchlingOptions.h"
#include "core/mLogFile.h"
#include "core/mOther.h"
#include "engine/Fetchling.h"
#include "engine/ProtocolTexts.h"
#include "platform/excel/Application.h"
#include "platform/excel/Sheets.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Workbooks.h"
#include "platform/excel/Worksheet.h"
#include "platform/zip/EntryName.h"
#include "run/Services.h"

using namespace Qt::StringLiterals;

namespace run {

namespace {

const QString kCrLf = u"\r\n"_s;

// Saves the workbook as file, replacing a file of that name; the failure that kept it from being
// saved, if any, naming the file as shown.
std::optional<core::Error> saveAs(platform::excel::Workbook& book, const QString& file, const QString& shown = {})
{
    if (file.isEmpty()) {
        // The run's folder could not be reached below the folder that was judged.
        return core::Error(EXDEV, core::FileFailure::messageOfErrno(EXDEV), shown);
    }
    try {
        QFile::remove(file);
        book.SaveAs(file);
        return std::nullopt;
    } catch (const core::Error& e) {
        if (shown.isEmpty())
            return e;
        return Protocols::shownFailure(e, file, shown);
    }
}

// Every extension a protocol of the run may take: the three protocols of one run share one name.
const QStringList kExtensions = {QString::fromUtf16(engine::ProtocolTexts::kHtmlExtension), u".xlsx"_s, u".xls"_s,
                                 QString::fromUtf16(engine::ProtocolTexts::kCsvExtension)};

} // namespace

Protocols::Names::Names(const QString& folder, const QString& reached, const QString& stem)
    : m_folder(folder)
    , m_reached(reached)
    , m_stem(stem)
{
    // An earlier run of the same second left its protocols under the name: this run's take the
    // first free number, as a second content file of one name does.
    const auto taken = [this](int copy) {
        // A link takes a name too, even one that leads nowhere: a protocol is never written through it.
        return std::any_of(kExtensions.cbegin(), kExtensions.cend(), [&](const QString& extension) {
            if (m_reached.isEmpty())
                return false;
            const QFileInfo standing(m_reached + platform::zip::EntryName::numbered(m_stem + extension, copy));
            return standing.exists() || standing.isSymLink();
        });
    };
    while (taken(m_copy))
        ++m_copy;
}

QString Protocols::Names::file(const QString& extension) const
{
    return m_folder + platform::zip::EntryName::numbered(m_stem + extension, m_copy);
}

QString Protocols::Names::reachedFile(const QString& extension) const
{
    return m_reached.isEmpty() ? QString() : m_reached + platform::zip::EntryName::numbered(m_stem + extension, m_copy);
}

bool Protocols::Stop::handOver(ProtocolKind kind, int stepCount, int numberStep)
{
    if (!m_requested)
        return false;
    // Handed at the last row, it finds the protocol whole.
    if (numberStep < stepCount)
        m_cut[static_cast<int>(kind)] = true;
    return true;
}

bool Protocols::Stop::cut(ProtocolKind kind) const
{
    return m_cut[static_cast<int>(kind)];
}

Protocols::Protocols(const Services& services)
    : m_services(services)
{
}

void Protocols::write(engine::Fetchling& engine, const QString& fallbackFolder, const Stop& stop, const RowsOf& rows,
                      Written& written)
{
    const auto& options = m_services.options;
    written.folder = engine.Path().isEmpty() ? fallbackFolder : engine.Path();
    // The protocols go below the run's held folder, never through a link.
    const core::BeneathFolder::Level level = engine.heldUnloadFolder().enter(written.folder);
    const Names names(written.folder, level.ok() ? QString(level.handle->path() + u'/') : QString(),
                      engine::ProtocolTexts::protocolBaseName(m_services.clock.currentDateTime()));
    // Each protocol shows every document's folder: the disk is asked about each folder once.
    engine::ProtocolFolders folders;
    if (options.Get_HtmlProtocol() != 0) {
        const QString file = names.file(QString::fromUtf16(engine::ProtocolTexts::kHtmlExtension));
        attempt(file, written, [&] {
            if (engine.WriteProtocolHtml(file, rows(u"html"_s), &folders))
                written.files.append(file);
            else
                written.failed.append(file);
        });
        if (stop.cut(ProtocolKind::Html) && written.files.contains(file))
            written.cut.append(file);
    }
    if (!stop.requested() && options.Get_ExcelProtocol() != 0) {
        // A workbook lost for want of memory is not offered as one that is filled and waits.
        if (!attempt(names.file(u".xlsx"_s), written, [&] { writeExcel(engine, names, rows, folders, written); }))
            written.excelFilled = false;
        if (stop.cut(ProtocolKind::Excel) && written.excelSaved)
            written.cut.append(written.excelFile);
    }
    if (options.Get_CsvProtocol() != 0) {
        const QString file = names.file(QString::fromUtf16(engine::ProtocolTexts::kCsvExtension));
        attempt(file, written, [&] {
            if (engine.WriteProtocolCsv(file, &folders))
                written.files.append(file);
            else
                written.failed.append(file);
        });
        if (stop.cut(ProtocolKind::Csv) && written.files.contains(file))
            written.cut.append(file);
    }
}

bool Protocols::attempt(const QString& file, Written& written, const std::function<void()>& writing)
{
    const qsizetype listed = written.files.size() + written.failed.size();
    try {
        writing();
        return true;
    } catch (...) {
        if (core::currentError().number() != core::failure::kOutOfMemoryNumber)
            throw;
        written.outOfMemory = true;
        // Named once: a workbook that had been called failed before the failure stays so.
        if (written.files.size() + written.failed.size() == listed)
            written.failed.append(file);
        const core::Error failure(core::failure::kOutOfMemoryNumber, QString::fromUtf16(core::failure::kBadAllocation));
        // The box and the log may themselves fail for want of memory: the name is listed anyway.
        try {
            const QString text = engine::ProtocolTexts::writeFailureText(file, failure);
            m_services.log.WriteLogFile(text);
            core::mOther::iMsgBox(m_services.ui, text, core::msgbox::vbOKOnly | core::msgbox::vbCritical);
        } catch (...) {
        }
        return false;
    }
}

bool Protocols::writeExcel(engine::Fetchling& engine, const Names& names, const RowsOf& rows,
                           engine::ProtocolFolders& folders, Written& written)
{
    auto& ui = m_services.ui;
    QString cause;
    const std::unique_ptr<platform::excel::Application> excel = m_services.createExcel(cause);
    if (!excel) {
        // The workbook's usual name stands for the protocol that could not be made.
        written.failed.append(names.file(u".xlsx"_s));
        // The usual two lines blame a missing program; the third tells the true cause.
        core::mOther::iMsgBox(ui,
                              u"У Вас не установлена программа Microsoft Excel!"_s + kCrLf
                                  + u"Сформировать протокол выгрузки в Excel-файле не удалось."_s + kCrLf
                                  + u"Причина: "_s + cause,
                              core::msgbox::vbOKOnly | core::msgbox::vbInformation);
        m_services.log.WriteLogFile(u"Программа для Excel-протокола не запущена: "_s + cause);
        return false;
    }
    const int major = excel->Version().section(u'.', 0, 0).toInt();
    const QString extension = major < 12 ? u".xls"_s : u".xlsx"_s;
    const QString file = names.file(extension);
    auto& book = excel->Workbooks().Add();
    while (book.Sheets().Count() < 3)
        book.Sheets().Add();
    book.Sheets().Item(1).setName(u"Итоги"_s);
    book.Sheets().Item(2).setName(u"Выгружены"_s);
    book.Sheets().Item(3).setName(u"Не выгружены"_s);
    const QString error = engine.WriteProtocolExcel(book, rows(u"xls"_s), &folders);
    book.Sheets().Item(1).Activate();
    written.excelFilled = error.isEmpty();
    if (!written.excelFilled) {
        written.failed.append(file);
        core::mOther::iMsgBox(ui, error, core::msgbox::vbOKOnly | core::msgbox::vbCritical);
        return false;
    }
    const std::optional<core::Error> failure = saveAs(book, names.reachedFile(extension), file);
    written.excelSaved = !failure;
    if (failure) {
        written.failed.append(file);
        // The usual text, then the cause (a full disk above all), in the box, and so on the error
        // stream of an unattended run, as in the run log.
        const QString told = engine::ProtocolTexts::writeFailureText(file, *failure);
        core::mOther::iMsgBox(
            ui,
            u"При сохранении Excel-файла протокола выгрузки со списком выгруженных документов, произошла ошибка."_s
                + kCrLf + told,
            core::msgbox::vbOKOnly | core::msgbox::vbExclamation);
        m_services.log.WriteLogFile(told);
        // The filled workbook lives only in this run: it is kept where a file can be written.
        const QString name = QFileInfo(file).fileName();
        for (const QString& folder : fallbackFolders()) {
            const QString kept = QDir(folder).absoluteFilePath(name);
            if (!saveAs(book, kept)) {
                written.excelKeptFile = kept;
                break;
            }
        }
    }
    try {
        book.Close(false);
        excel->Quit();
    } catch (const core::Error&) {
        // Closing an application that is done with changes nothing of what was written.
    }
    if (!written.excelSaved)
        return false;
    written.files.append(file);
    written.excelFile = file;
    return true;
}

core::Error Protocols::shownFailure(const core::Error& failure, const QString& file, const QString& shown)
{
    const QString reachedFolder = QFileInfo(file).path() + u'/';
    const QString shownFolder = QFileInfo(shown).path() + u'/';
    const auto readable = [&](const QString& text) {
        return QString(text).replace(file, shown).replace(reachedFolder, shownFolder);
    };
    return core::Error(failure.number(), readable(failure.description()), readable(failure.source()));
}

QStringList Protocols::fallbackFolders()
{
    QStringList folders;
    // The toolkit gives no temporary folder when the one the system names does not exist; it is
    // tried all the same, so that what is told about the folders tried names it.
    QString temp = QDir::tempPath();
    if (temp.isEmpty())
        temp = QDir::cleanPath(qEnvironmentVariable("TMPDIR"));
    for (const QString& folder : {temp, QDir::homePath()}) {
        if (!folder.isEmpty())
            folders.append(folder);
    }
    return folders;
}

QString Protocols::unsavedWorkbookText(const Written& written)
{
    if (!written.excelKeptFile.isEmpty())
        return u"Протокол выгрузки в формате MS Excel не удалось сохранить в папке выгрузки; он сохранён в файл:"_s
               + kCrLf + written.excelKeptFile;
    return u"Протокол выгрузки в формате MS Excel создан, но не сохранён на диск."_s + kCrLf
           + u"Сохранить его не удалось ни в папке выгрузки, ни в папках "_s + fallbackFolders().join(u" и "_s)
           + u"."_s;
}

QString Protocols::endMessage(const QString& endText, const Written& written)
{
    QString message = endText;
    if (!written.files.isEmpty()) {
        message += kCrLf + u"В папке выгрузки ("_s + written.folder
                   + (written.files.size() == 1 ? u") создан файл протокола:"_s : u") созданы файлы протоколов:"_s);
        for (const QString& file : written.files)
            message += kCrLf + QFileInfo(file).fileName();
    }
    if (!written.cut.isEmpty()) {
        message +=
            kCrLf
            + (written.cut.size() == 1 ? u"Запись протоколов остановлена: не полностью записан файл протокола:"_s
                                       : u"Запись протоколов остановлена: не полностью записаны файлы протоколов:"_s);
        for (const QString& file : written.cut)
            message += kCrLf + QFileInfo(file).fileName();
    }
    if (!written.failed.isEmpty()) {
        message += kCrLf
                   + (written.failed.size() == 1 ? u"Не удалось записать файл протокола:"_s
                                                 : u"Не удалось записать файлы протоколов:"_s);
        for (const QString& file : written.failed)
            message += kCrLf + QFileInfo(file).fileName();
    }
    return message;
}

} // namespace run
