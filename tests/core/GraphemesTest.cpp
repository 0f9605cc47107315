#include <algorithm>

#include <QList>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

#include "base/Graphemes.h"
#include "support/QtPrinters.h"

using namespace Qt::StringLiterals;
using core::Graphemes;

namespace {

// An emoji after Indic, Thai, Khmer or Myanmar letters, where Qt's boundary finder sees a boundary
// between the two halves of its surrogate pair, and a line end, which is one character of two.
struct Case
{
    const char* name;
    QString text;
    QList<qsizetype> ends;
};

const QString kEmoji = u"😀"_s;

const Case kCases[] = {
    {"DevanagariWithAVowelSign", u"कि"_s + kEmoji, {2, 4}},
    {"Thai", u"เ"_s + kEmoji, {1, 3}},
    {"DevanagariAndABlank", u"क "_s + kEmoji, {1, 2, 4}},
    {"Bengali", u"ক"_s + kEmoji, {1, 3}},
    {"Tamil", u"த"_s + kEmoji, {1, 3}},
    {"Khmer", u"ក"_s + kEmoji, {1, 3}},
    {"Myanmar", u"က"_s + kEmoji, {1, 3}},
    {"EmojiBeforeAndAfter", kEmoji + u"कि"_s + kEmoji, {2, 4, 6}},
    {"LineEnd", u"а\r\nб"_s, {1, 3, 4}},
    {"LineEndBeforeAnEmojiAfterDevanagari", u"क\r\n"_s + kEmoji, {1, 3, 5}},
    {"LetterWithAnAccent", u"и\u0301ж"_s, {2, 3}},
    {"Empty", QString(), {}},
};

} // namespace

TEST(GraphemesTest, NoCharacterEndsInsideASurrogatePairOrALineEnd)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Graphemes::ends(c.text), c.ends);
    }
}

// Every cut by a count of characters, from either end, gives the characters whole.
TEST(GraphemesTest, FirstAndLastCutBetweenCharacters)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto count = c.ends.size();
        for (qsizetype n = 0; n <= count + 1; ++n) {
            SCOPED_TRACE(n);
            const qsizetype taken = std::min(n, count);
            const qsizetype firstEnd = taken == 0 ? 0 : c.ends.at(taken - 1);
            const qsizetype lastStart = n >= count ? 0 : c.ends.at(count - n - 1);
            EXPECT_EQ(Graphemes::first(c.text, n), c.text.left(firstEnd));
            EXPECT_EQ(Graphemes::last(c.text, n), c.text.mid(lastStart));
            EXPECT_TRUE(Graphemes::first(c.text, n).isValidUtf16());
            EXPECT_TRUE(Graphemes::last(c.text, n).isValidUtf16());
        }
    }
}

// Texts of ASCII alone are cut without Qt's boundary finder: every pair of ASCII code units, alone
// and between letters, ends where the finder ends it, a line end kept whole.
TEST(GraphemesTest, AsciiEndsWhereTheBoundaryFinderEndsIt)
{
    const auto finderEnds = [](const QString& text) {
        QList<qsizetype> ends;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        for (qsizetype boundary = finder.toNextBoundary(); boundary > 0; boundary = finder.toNextBoundary()) {
            if (!(text.at(boundary - 1) == u'\r' && boundary < text.size() && text.at(boundary) == u'\n'))
                ends.append(boundary);
        }
        return ends;
    };
    for (char16_t a = 0; a < 0x80; ++a) {
        for (char16_t b = 0; b < 0x80; ++b) {
            const QString pair = QString(QChar(a)) + QChar(b);
            for (const QString& text : {pair, QString(u"x"_s + pair + u"y"_s)}) {
                SCOPED_TRACE(testing::Message() << int(a) << " " << int(b));
                ASSERT_EQ(Graphemes::ends(text), finderEnds(text));
            }
        }
    }
    EXPECT_EQ(Graphemes::ends(u"a\r\n\r\r\nb"_s), (QList<qsizetype>{1, 3, 4, 6, 7}));
}
