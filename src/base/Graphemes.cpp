#include "Graphemes.h"

#include <algorithm>

#include <QTextBoundaryFinder>

namespace core {

namespace {

// Whether a cut at the position would split a surrogate pair or a line end.
bool splitsACharacter(QStringView text, qsizetype at)
{
    if (at <= 0 || at >= text.size())
        return false;
    const QChar before = text.at(at - 1);
    const QChar after = text.at(at);
    return (before.isHighSurrogate() && after.isLowSurrogate()) || (before == u'\r' && after == u'\n');
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar unit) { return unit.unicode() < 0x80; });
}

} // namespace

QList<qsizetype> Graphemes::ends(const QString& text)
{
    QList<qsizetype> result;
    // A text of ASCII alone (a document's identifier, most numbers and dates): no ASCII character
    // joins its neighbour but a line end, so each code unit is a character of its own. Qt's
    // boundary finder would first look up the properties of every one of them.
    if (isAscii(text)) {
        result.reserve(text.size());
        for (qsizetype end = 1; end <= text.size(); ++end) {
            if (!splitsACharacter(text, end))
                result.append(end);
        }
        return result;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype boundary = finder.toNextBoundary(); boundary > 0; boundary = finder.toNextBoundary()) {
        if (!splitsACharacter(text, boundary))
            result.append(boundary);
    }
    if (!text.isEmpty() && (result.isEmpty() || result.back() != text.size()))
        result.append(text.size());
    return result;
}

QString Graphemes::first(const QString& text, qsizetype count)
{
    if (count <= 0)
        return {};
    // A character takes at least one code unit.
    if (text.size() <= count)
        return text;
    const QList<qsizetype> characters = ends(text);
    return count < characters.size() ? text.left(characters.at(count - 1)) : text;
}

QString Graphemes::last(const QString& text, qsizetype count)
{
    if (count <= 0)
        return {};
    if (text.size() <= count)
        return text;
    const QList<qsizetype> characters = ends(text);
    return count < characters.size() ? text.mid(characters.at(characters.size() - count - 1)) : text;
}

} // namespace core
