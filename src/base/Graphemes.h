#pragma once

#include <QList>
#include <QString>

namespace core {

// Cuts a text by characters as a reader counts them (grapheme clusters): a letter keeps its
// combining marks, and neither a surrogate pair nor a line end (CR LF) is ever split. Qt's boundary
// finder puts boundaries inside a surrogate pair that follows Indic, Thai, Khmer or Myanmar letters
// ("कि😀"); a cut there would leave half a character that no file name can hold, so such
// boundaries are not taken.
class Graphemes final
{
public:
    // The first count characters of the text; all of it when it is shorter.
    static QString first(const QString& text, qsizetype count);
    // The last count characters of the text; all of it when it is shorter.
    static QString last(const QString& text, qsizetype count);
    // Where each character of the text ends, in order; the last is the text's size, and an empty
    // text has none.
    static QList<qsizetype> ends(const QString& text);
};

} // namespace core
