#pragma once

#include <QString>
#include <QStringView>

namespace core {

// True when text begins with the upper-case ASCII prefix in ASCII letters of either case. Qt's own
// case-insensitive comparison folds Unicode, which reads the long s of "/aſ" as "s".
inline bool StartsWithAsciiUpper(QStringView text, QLatin1StringView prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char16_t upper = c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
        if (upper != char16_t(prefix[i].unicode()))
            return false;
    }
    return true;
}

// True when one argument asks for an unattended run: it begins with "/AUTOSTART" or "/AS"
// ("/autostart", "/as", "/ASK"). Paths hold "/as" anywhere ("/tmp/assets"), so only the argument's
// beginning counts.
inline bool IsAutoStartSwitch(QStringView argument)
{
    return StartsWithAsciiUpper(argument, QLatin1StringView("/AUTOSTART"))
           || StartsWithAsciiUpper(argument, QLatin1StringView("/AS"));
}

// True when the command line (what follows the program's own path, arguments joined by blanks)
// holds the unattended switch as one of its words.
inline bool IsAutoStartCommandLine(const QString& commandLine)
{
    const QString words = commandLine.simplified();
    for (const QStringView word : QStringView(words).split(u' ', Qt::SkipEmptyParts)) {
        if (IsAutoStartSwitch(word))
            return true;
    }
    return false;
}

} // namespace core
