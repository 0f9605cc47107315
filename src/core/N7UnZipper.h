#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "TextCollection.h"

namespace core {

class mUnzipper;

// An unzip job: the caller fills the public fields, runs it and gets the unzip library's return
// code and the names of the entries the library reported.
class N7UnZipper final
{
public:
    explicit N7UnZipper(mUnzipper& module);

    bool ExtractOnlyNewer = false;
    bool SpaceUnderScore = false;
    bool PromptOverWrite = false;
    int Quiet = 2;
    bool WriteStdOut = false;
    bool TestZip = false;
    int ExtractOrList = 0; // 0 extract, 1 list
    bool FreshenExisting = false;
    bool DisplayComment = false;
    bool HonorDirectories = false;
    bool OverWriteFiles = true;
    bool ConvertCR_CRLF = false;
    bool Verbose = false;
    bool CaseSensitivity = false;
    int Privilege = 0;
    QString ZipFileName;
    QString ExtractDir;
    TextCollection ZipNames = newTextCollection();
    TextCollection ExcludeFiles = newTextCollection();
    // Names that no extracted file may take in ExtractDir, such as the files the caller writes
    // there itself: an entry of such a name is numbered ("DCInfo (2).n7l").
    QStringList ReservedNames;
    // A descriptor of ExtractDir held by the caller who made the folder in this run: nothing an
    // earlier extraction left can be there, and the folder is not listed. -1 when it stood before.
    int ExtractDirNewDescriptor = -1;
    bool RaiseErrorOnFail = false;
    TextCollection UnzippedFileNames; // none until the first run, replaced by every run
    // The system's error number behind the last run's failure; 0 when there was none of the
    // system's (core::SystemFailure tells its kind).
    int SystemError = 0;
    // The entries of the last run written under another name than their own ("Акт.xml" to
    // "Акт (2).xml"), by their own names with "/" between folders.
    QHash<QString, QString> RenamedFiles;

    // Runs the job as its fields stand; 0 is success. With RaiseErrorOnFail another code raises
    // error 1000 + code with the code's text.
    int DoUnzipping();
    // Lists the archive: ExtractOrList becomes 1 and stays so.
    int DoListFiles(TextCollection& aFiles);

private:
    mUnzipper& m_module;
};

} // namespace core
