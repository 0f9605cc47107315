#include "CellText.h"

#include <algorithm>
#include <vector>

#include "XlConstants.h"
#include "base/PrintableText.h"

using namespace Qt::StringLiterals;

namespace platform::excel {

namespace {

// A character named in a text, "_xHHHH_", and what writing a literal one as "_x005F_xHHHH_" adds.
constexpr qsizetype kEscapeLength = 7;
constexpr qsizetype kEscapeGrowth = 6;

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Whether the character after "_xHHHH" ends a sequence as the reader meets it: a "_", or a control
// character, which libxlsxwriter writes as a sequence of its own that starts with "_".
bool closesEscape(QChar character)
{
    return character == u'_' || character.category() == QChar::Other_Control;
}

// A workbook's text holds a character as "_xHHHH_" (libxlsxwriter writes control characters so):
// a text that itself holds such a sequence gets its "_" written as "_x005F_", or a reader would
// show the character the sequence names instead of the sequence. Where such sequences start.
std::vector<qsizetype> literalEscapes(QStringView text)
{
    std::vector<qsizetype> starts;
    for (qsizetype at = text.indexOf(u"_x"_s); at >= 0; at = text.indexOf(u"_x"_s, at + 1)) {
        if (at + kEscapeLength - 1 >= text.size() || !closesEscape(text.at(at + kEscapeLength - 1)))
            continue;
        const QStringView digits = text.sliced(at + 2, 4);
        if (std::all_of(digits.begin(), digits.end(), isHexDigit))
            starts.push_back(at);
    }
    return starts;
}

// How much of a text a cell takes once its literal escapes are written out. The cut never falls
// inside an escape-like sequence, which would show half of it, nor between the halves of a
// surrogate pair.
qsizetype keptLength(QStringView text, const std::vector<qsizetype>& escapes)
{
    const auto grown = [](std::size_t escaped) { return qsizetype(escaped) * kEscapeGrowth; };
    if (text.size() + grown(escapes.size()) <= kMaxTextLength)
        return text.size();
    qsizetype fitting = 0;
    std::size_t started = 0;  // escapes starting before the cut
    std::size_t complete = 0; // escapes wholly before it
    for (qsizetype cut = 1; cut <= text.size(); ++cut) {
        while (started < escapes.size() && escapes[started] < cut)
            ++started;
        while (complete < escapes.size() && escapes[complete] + kEscapeLength <= cut)
            ++complete;
        if (cut + grown(complete) > kMaxTextLength)
            break;
        const bool inPair = cut < text.size() && text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate();
        if (started == complete && !inPair)
            fitting = cut;
    }
    return fitting;
}

} // namespace

QString CellText::shown(const CellValue& value)
{
    if (const auto* text = std::get_if<QString>(&value))
        return core::PrintableText::cleaned(*text);
    if (const auto* number = std::get_if<double>(&value))
        return QString::number(*number, 'g', 15);
    if (const auto* flag = std::get_if<bool>(&value))
        return QString::fromUtf16(*flag ? kTrue : kFalse);
    if (const auto* dateTime = std::get_if<QDateTime>(&value))
        return CellText::dateTime(*dateTime);
    if (const auto* formula = std::get_if<Formula>(&value))
        return core::PrintableText::cleaned(formula->r1c1);
    return {};
}

QString CellText::shown(const CellValue* value)
{
    return value ? shown(*value) : QString();
}

QString CellText::dateTime(const QDateTime& value)
{
    return value.toString(u"dd.MM.yyyy hh:mm:ss"_s);
}

QByteArray CellText::encoded(const QString& text)
{
    const QString printable = core::PrintableText::cleaned(text);
    const std::vector<qsizetype> escapes = literalEscapes(printable);
    const QStringView kept = QStringView(printable).first(keptLength(printable, escapes));
    if (escapes.empty())
        return kept.toUtf8();
    QString result;
    result.reserve(kept.size() + qsizetype(escapes.size()) * kEscapeGrowth);
    qsizetype copied = 0;
    for (const qsizetype at : escapes) {
        if (at + kEscapeLength > kept.size())
            break;
        result += kept.sliced(copied, at - copied);
        result += u"_x005F"_s;
        copied = at;
    }
    result += kept.sliced(copied);
    return result.toUtf8();
}

} // namespace platform::excel
