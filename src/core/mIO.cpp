/*
 * Implements the folder test and the path helpers of mIO. The test trims the folder's path and
 * joins the probe file's name to it. It counts the folder as usable when that file already exists,
 * or when a new one can be created and then deleted through mN7Files. The drive, long-path and
 * mapped-drive helpers return their input unchanged or do nothing, and both network-path tests
 * reduce to isUncForm. Helpers wrapped in try pass any exception to PropagateError with kModule
 * and their own name.
 */
#include "mIO.h"

#include <cerrno>

#include <QFile>
#include <QFileInfo>

#include "VbText.h"
#include "mErrorHandling.h"
#include "mN7Files.h"

using namespace Qt::StringLiterals;

namespace core::mIO {

namespace {

constexpr char16_t kModule[] = u"mIO";

bool isUncForm(const QString& path)
{
    // More than two characters, so a bare "//" or "\\" with no server name is no network path;
    // both separator spellings count.
    return path.size() > 2 && (path.startsWith(u"//"_s) || path.startsWith(u"\\\\"_s));
}

} // namespace

bool IsFolderExistsEx(UiServices& ui, const QString& folder)
{
    int cause = 0;
    return IsFolderExistsEx(ui, folder, cause);
}

bool IsFolderExistsEx(UiServices& ui, const QString& folder, int& cause)
{
    try {
        cause = 0;
        // A relative folder would test the working directory, and an empty one would let a
        // failed folder creation pass for success.
        if (folder.isEmpty() || !QFileInfo(folder).isAbsolute())
            return false;
        QString probe = PathToPathEx(mN7Files::ConcatFileName(folder, QString::fromUtf16(kProbeFileName)));
        PrepareForLFN(probe);
        if (mN7Files::IsFileExists(probe))
            return true;
        {
            // A new file only: whatever already stands under the probe's name is left alone.
            QFile file(probe);
            // Cleared first so that a failed open that sets no error number leaves cause at 0.
            errno = 0;
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                cause = errno;
                return false;
            }
        }
        // Runs only after the QFile above has closed the probe at the end of its scope.
        mN7Files::DeleteFile(ui, probe, false);
        return true;
    } catch (...) {
        PropagateError(kModule, u"IsFolderExistsEx");
    }
}

void PrepareForLFN(QString& /*path*/)
{
}

QString PathToPathEx(const QString& path)
{
    try {
        return Trim(path);
    } catch (...) {
        PropagateError(kModule, u"PathToPathEx");
    }
}

QString GetUncFromMappedDrive(const QString& path)
{
    return path;
}

bool IsPathNetPath(const QString& path)
{
    return isUncForm(path);
}

bool IsUNCPathValid(const QString& path)
{
    return isUncForm(path);
}

QString StripPathToRoot(const QString& path)
{
    try {
        // The count test rejects a path of slashes only: "///" has count 3 and size 3 and gives
        // "?:", while "/home" gives "/".
        if (path.startsWith(u'/') && path.size() > 1 && path.count(u'/') < path.size())
            return u"/"_s;
        return u"?:"_s;
    } catch (...) {
        PropagateError(kModule, u"StripPathToRoot");
    }
}

QString TrimNull(const QString& text)
{
    try {
        const qsizetype nul = text.indexOf(QChar(u'\0'));
        return nul < 0 ? text : text.left(nul);
    } catch (...) {
        PropagateError(kModule, u"TrimNull");
    }
}

QString FixBadChars(const QString& text)
{
    try {
        QString result = text;
        // Only these four base-plus-combining-mark pairs are composed; other decomposed letters
        // stay as they are.
        result.replace(u"и\u0306"_s, u"й"_s);
        result.replace(u"И\u0306"_s, u"Й"_s);
        result.replace(u"е\u0308"_s, u"ё"_s);
        result.replace(u"Е\u0308"_s, u"Ё"_s);
        return result;
    } catch (...) {
        PropagateError(kModule, u"FixBadChars");
    }
}

} // namespace core::mIO
