#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

// Complete: a function that hands the application back must be able to destroy it.
#include "platform/excel/Application.h"

namespace run {

// Makes the spreadsheet application that a run's Excel protocol is made in: nothing when it cannot
// be made, with the cause for the run log.
using ExcelCreator = std::function<std::unique_ptr<platform::excel::Application>(QString& cause)>;

// A new spreadsheet application whose scratch space is the system's temporary folder, else the
// user's home. Nothing on any failure (no folder that takes a scratch file, or a failure while the
// application is made), with its cause, which names every folder tried, one that does not exist
// as missing; never raises and shows nothing.
std::unique_ptr<platform::excel::Application> CreateExcelApplication(QString& cause);

// The same over the scratch folders given, tried in their order.
std::unique_ptr<platform::excel::Application> excelApplicationIn(const QStringList& scratchFolders, QString& cause);

} // namespace run
