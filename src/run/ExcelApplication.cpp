#include "ExcelApplication.h"

#include <algorithm>
#include <cerrno>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include "base/Error.h"
#include "base/FailureTexts.h"
#include "base/SystemFailure.h"
#include "platform/excel/Application.h"
#include "run/Protocols.h"

using namespace Qt::StringLiterals;

namespace run {

namespace {

// A folder takes scratch files when one can be made there: it exists, and this process may write
// in it. A process that may open no more files makes none anywhere: that is told as such.
bool takesScratch(const QString& folder, bool& tooManyFiles)
{
    QTemporaryFile probe(QDir(folder).filePath(u"fetchling-probe-XXXXXX"_s));
    errno = 0;
    if (probe.open())
        return true;
    tooManyFiles = core::SystemFailure::kindOf(errno) == core::SystemFailure::Kind::TooManyFiles;
    return false;
}

// Why none of the folders tried takes a scratch file, each folder named: one that does not exist
// as missing, the others as refusing a file.
QString noScratchFolderText(const QStringList& folders)
{
    const QString text = u"нет папки для временных файлов: "_s;
    if (folders.isEmpty())
        return text + u"не задана ни временная, ни домашняя папка."_s;
    const bool allExist =
        std::all_of(folders.begin(), folders.end(), [](const QString& folder) { return QFileInfo::exists(folder); });
    if (allExist && folders.size() > 1)
        return text + u"ни в одной из папок "_s + folders.join(u" и "_s) + u" нельзя создать файл."_s;
    QStringList told;
    for (const QString& folder : folders) {
        if (QFileInfo::exists(folder))
            told.append(u"в папке "_s + folder + u" нельзя создать файл"_s);
        else
            told.append(u"папки "_s + folder + u" нет"_s);
    }
    return text + told.join(u"; "_s) + u"."_s;
}

} // namespace

std::unique_ptr<platform::excel::Application> CreateExcelApplication(QString& cause)
{
    return excelApplicationIn(Protocols::fallbackFolders(), cause);
}

std::unique_ptr<platform::excel::Application> excelApplicationIn(const QStringList& scratchFolders, QString& cause)
{
    try {
        bool tooManyFiles = false;
        for (const QString& folder : scratchFolders) {
            if (!takesScratch(folder, tooManyFiles)) {
                if (tooManyFiles) {
                    cause = u"не удалось создать временный файл, т.к. "_s
                            + QString::fromUtf16(core::failure::kTooManyFilesCause);
                    return nullptr;
                }
                continue;
            }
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
