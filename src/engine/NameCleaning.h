#pragma once

#include <QString>

namespace platform::family {
class GlobalUtility;
}

namespace engine {

// Makes organisation names, counterparty names and document titles fit to be folder names: drops
// legal-form words and quotes, replaces what a folder name may not hold, and keeps every folder
// name within the file system's 255 bytes.
class NameCleaning final
{
public:
    // The longest name of one folder, in bytes of UTF-8, that file systems accept.
    static constexpr qsizetype kMaxNameBytes = 255;

    explicit NameCleaning(const platform::family::GlobalUtility& utility);

    // The name without a legal form at its start ("ООО ") or in brackets at its end (" (ООО)"),
    // without blanks at both ends and without quotation characters.
    QString ExcludeNegligible(const QString& name) const;
    // The text with the characters that may not stand in a folder name replaced: "/", "\", "*",
    // "?", ":", "&", "<", ">" and control characters by "_", the quotation mark by an apostrophe;
    // half a surrogate pair and the non-characters U+FFFE and U+FFFF are dropped.
    static QString ecrdisk(QString text);
    // ecrdisk of the text without blanks and dots at both ends, cut to kMaxNameBytes.
    static QString TrimNegligible(QString text);
    // TrimNegligible of the first maxLength characters of the text. The characters are replaced
    // before they are counted, so that the count is of what the folder name holds: a line end is
    // one character to a reader but two in the name.
    static QString cutName(const QString& text, qsizetype maxLength);

    // A pattern element's text that goes into a folder name uncleaned (INN, type, class, date):
    // "/", "\" and control characters become "_", so that no element adds a level of its own;
    // half a surrogate pair and the non-characters are dropped.
    static QString cleanElement(QString text);
    // The longest start of the text whose UTF-8 takes at most budget bytes, cut between two
    // characters (a letter keeps its combining marks, unless they alone pass the budget or only
    // blanks and dots stand before it: then the letter is cut between two of its characters, so
    // that a text never ends up empty, nor blanks and dots alone, for it).
    static QString cutToByteBudget(const QString& text, qsizetype budget);
    // The name, the whole suffix (" ~e41b") and the tail, together within kMaxNameBytes bytes:
    // the tail is cut to what the suffix leaves, the name to what both leave.
    static QString fitFolderName(const QString& name, const QString& suffix, const QString& tail = {});
    // The name of a folder level as it is closed: cut to kMaxNameBytes, then without trailing
    // blanks and dots, which some file systems drop silently. It may become empty.
    static QString closeLevel(const QString& level);
    static qsizetype utf8Size(QStringView text);

private:
    // Where the characters from begin to end, a surrogate pair counted as one, pass budget bytes.
    static qsizetype cutInside(const QString& text, qsizetype begin, qsizetype end, qsizetype budget);

    const platform::family::GlobalUtility& m_utility;
};

} // namespace engine
