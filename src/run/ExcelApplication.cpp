#include "ExcelApplication.h"

#include <QDir>
#include <QTemporaryFile>

#include "base/Error.h"
#include "platform/excel/Application.h"
#include "run/Protocols.h"

using namespace Qt::StringLiterals;

namespace run {

namespace {

// A folder takes scratch files when one can be made there: it exists, and this process may write
// in it.
bool takesScratch(const QString& folder)
{
    QTemporaryFile probe(QDir(folder).filePath(u"fetchling-probe-XXXXXX"_s));
    return probe.open();
}

QString noScratchFolderText(const QStringList& folders)
{
    const QString text = u"нет папки для временных файлов: "_s;
    if (folders.isEmpty())
        return text + u"не задана ни временная, ни домашняя папка."_s;
    if (folders.size() == 1)
        return text + u"в папке "_s + folders.front() + u" нельзя создать файл."_s;
    return text + u"ни в одной из папок "_s + folders.join(u" и "_s) + u" нельзя создать файл."_s;
}

} // namespace

std::unique_ptr<platform::excel::Application> CreateExcelApplication(QString& cause)
{
    return excelApplicationIn(Protocols::fallbackFolders(), cause);
}

std::unique_ptr<platform::excel::Application> excelApplicationIn(const QStringList& scratchFolders, QString& cause)
{
    try {
        for (const QString& folder : scratchFolders) {
            if (!takesScratch(folder))
                continue;
            platform::excel::ApplicationOptions options;
            options.tempPath = folder;
            return std::make_unique<platform::excel::Application>(std::move(options));
        }
        cause = noScratchFolderText(scratchFolders);
    } catch (...) {
        cause = core::currentError().description();
    }
    return nullptr;
}

} // namespace run
