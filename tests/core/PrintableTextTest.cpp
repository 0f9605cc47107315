#include <gtest/gtest.h>

#include "base/PrintableText.h"

using namespace Qt::StringLiterals;
using core::PrintableText;

// Every ASCII character between letters: a control character is dropped, tab and the line ends
// stay, and every other one is kept as it is.
TEST(PrintableTextTest, DropsTheControlCharactersOfAsciiButTabAndLineEnds)
{
    for (char16_t unit = 0; unit < 0x80; ++unit) {
        SCOPED_TRACE(int(unit));
        const QString text = u"а"_s + QChar(unit) + u"b"_s;
        const bool kept = unit == u'\t' || unit == u'\n' || unit == u'\r' || (unit >= 0x20 && unit != 0x7F);
        EXPECT_EQ(PrintableText::isPrintable(text), kept);
        EXPECT_EQ(PrintableText::cleaned(text), kept ? text : u"аb"_s);
    }
}

TEST(PrintableTextTest, DropsNonCharactersAndLoneSurrogatesAndKeepsPairs)
{
    const QString pair = u"😀"_s;
    EXPECT_EQ(PrintableText::cleaned(u"x"_s + QChar(0xFFFE) + QChar(0xFFFF) + pair + u"y"_s), u"x"_s + pair + u"y"_s);
    EXPECT_EQ(PrintableText::cleaned(u"x"_s + pair.at(0) + u"y"_s + pair.at(1)), u"xy"_s);
    EXPECT_EQ(PrintableText::cleaned(u"x"_s + QChar(0x85) + u"y"_s), u"xy"_s) << "a control character beyond ASCII";
    EXPECT_TRUE(PrintableText::isPrintable(u"Счёт № 1 от 01.02.2024"_s));
}
