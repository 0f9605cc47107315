#include "Graphemes.h"

#include <QTextBoundaryFinder>

namespace core {

QString Graphemes::first(const QString& text, qsizetype count)
{
    if (count <= 0)
        return {};
    // A character takes at least one code unit.
    if (text.size() <= count)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return text.left(end);
}

QString Graphemes::last(const QString& text, qsizetype count)
{
    if (count <= 0)
        return {};
    if (text.size() <= count)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    qsizetype begin = text.size();
    for (qsizetype taken = 0; taken < count; ++taken) {
        const qsizetype previous = finder.toPreviousBoundary();
        if (previous < 0)
            break;
        begin = previous;
    }
    return text.mid(begin);
}

} // namespace core
