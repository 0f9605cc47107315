#include "Graphemes.h"

#include <QTextBoundaryFinder>

namespace core {

namespace {

enum class From
{
    Start,
    End,
};

// The count characters of the text at one of its ends; all of it when it is shorter.
QString taken(const QString& text, qsizetype count, From from)
{
    if (count <= 0)
        return {};
    // A character takes at least one code unit.
    if (text.size() <= count)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    if (from == From::End)
        finder.toEnd();
    qsizetype cut = from == From::Start ? 0 : text.size();
    for (qsizetype n = 0; n < count; ++n) {
        const qsizetype boundary = from == From::Start ? finder.toNextBoundary() : finder.toPreviousBoundary();
        if (boundary < 0)
            break;
        cut = boundary;
    }
    return from == From::Start ? text.left(cut) : text.mid(cut);
}

} // namespace

QString Graphemes::first(const QString& text, qsizetype count)
{
    return taken(text, count, From::Start);
}

QString Graphemes::last(const QString& text, qsizetype count)
{
    return taken(text, count, From::End);
}

} // namespace core
