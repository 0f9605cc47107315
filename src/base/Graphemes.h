#pragma once

#include <QString>

namespace core {

// Cuts a text by characters as a reader counts them (grapheme clusters): a letter keeps its
// combining marks and a surrogate pair is never split, which would leave half a character that no
// file name can hold.
class Graphemes final
{
public:
    // The first count characters of the text; all of it when it is shorter.
    static QString first(const QString& text, qsizetype count);
    // The last count characters of the text; all of it when it is shorter.
    static QString last(const QString& text, qsizetype count);
};

} // namespace core
