/*
 * Tests engine::NameCleaning, which turns free text into names fit for folders. Most tests are
 * tables of given and expected text run through one static function; ExcludeNegligible is the
 * exception and needs an instance built from the registry's utility. The rows cover dropping legal
 * forms and quotes, and replacing characters a folder name may not hold. They also cover trimming
 * blanks and dots, and cutting to a UTF-8 byte budget or a character count without splitting a
 * surrogate pair or parting a letter from its combining mark.
 */
#include <QStringList>

#include <gtest/gtest.h>

#include "engine/NameCleaning.h"
#include "support/QtPrinters.h"
#include "support/TestRegistry.h"

using namespace Qt::StringLiterals;
using engine::NameCleaning;

namespace {

// One table row: the input and the exact text the function must return for it.
struct Case
{
    QString given;
    QString expected;
};

class NameCleaningTest : public testing::Test
{
protected:
    // Must stay declared before cleaning: members are built in declaration order, and cleaning
    // reads store.utility while it is built.
    testsupport::TestRegistry store;
    NameCleaning cleaning{store.utility};
};

} // namespace

TEST_F(NameCleaningTest, ExcludeNegligibleDropsLegalFormsAndQuotes)
{
    // Only an uppercase form set off by a blank goes, at the front or in parentheses at the end.
    // Order decides: ООО then АО both go, but АО then ООО keeps ООО. A form that is the whole
    // name, lower case, ИП and a leading tab all stay.
    const Case cases[] = {
        {u"ООО Ромашка"_s, u"Ромашка"_s},
        {u"Ромашка (ООО)"_s, u"Ромашка"_s},
        {u"ПАО «Лютик»"_s, u"Лютик"_s},
        {u"ООО «Ромашка»"_s, u"Ромашка"_s},
        {u"ООО«Ромашка»"_s, u"ОООРомашка"_s},
        {u"ООО"_s, u"ООО"_s},
        {u"ООО "_s, u"ООО"_s},
        {u"ооо Ромашка"_s, u"ооо Ромашка"_s},
        {u"ОООРомашка"_s, u"ОООРомашка"_s},
        {u"ООО ООО Ромашка"_s, u"ООО Ромашка"_s},
        {u"ООО АО Ромашка"_s, u"Ромашка"_s},
        {u"АО ООО Ромашка"_s, u"ООО Ромашка"_s},
        {u"ЗАО Ромашка (АО)"_s, u"Ромашка"_s},
        {u"Ромашка (АО) (ООО)"_s, u"Ромашка"_s},
        {u"Ромашка (ООО) (АО)"_s, u"Ромашка (ООО)"_s},
        {u"Ромашка(ООО)"_s, u"Ромашка(ООО)"_s},
        {u"  'Ро`ма\"шка'  "_s, u"Ромашка"_s},
        {u"ИП Иванов"_s, u"ИП Иванов"_s},
        {u"\tООО Ромашка"_s, u"\tООО Ромашка"_s},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        // The input is printed with any failure so the failing row is known; EXPECT rather than
        // ASSERT lets the rest of the rows still run.
        SCOPED_TRACE(c.given.toStdString());
        EXPECT_EQ(cleaning.ExcludeNegligible(c.given), c.expected);
    }
}

TEST_F(NameCleaningTest, EcrdiskReplacesWhatAFolderNameMayNotHold)
{
    // Each forbidden sign and each control character (CR, LF, tab, NUL, DEL, U+0085) becomes one
    // underscore, and a double quote becomes a single quote. Lone surrogates and U+FFFE/U+FFFF are
    // dropped, but a whole pair stays. Nothing is trimmed here.
    const Case cases[] = {
        {u"a/b\\c*d?e:f&g<h>i"_s, u"a_b_c_d_e_f_g_h_i"_s},
        {u"Акт \"12\""_s, u"Акт '12'"_s},
        {u"a|b"_s, u"a|b"_s},
        {u"line\r\nbreak\ttab"_s, u"line__break_tab"_s},
        {u"nul"_s + QChar(0) + u"\x7F\x85"_s, u"nul___"_s},
        {u"..Акт 12. "_s, u"..Акт 12. "_s},
        {u"«Лютик»"_s, u"«Лютик»"_s},
        {u"Акт"_s + QChar(0xD83D) + u" 12"_s + QChar(0xDE00), u"Акт 12"_s},
        {u"Акт 😀"_s, u"Акт 😀"_s},
        {u"Акт"_s + QChar(0xFFFE) + QChar(0xFFFF), u"Акт"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        EXPECT_EQ(NameCleaning::ecrdisk(c.given), c.expected);
    }
}

TEST_F(NameCleaningTest, TrimNegligibleCleansAndTrimsBlanksAndDots)
{
    // Cleaning runs before trimming, so a tab is already an underscore and stays. "../../etc"
    // becomes ".._.._etc", then loses its leading dots to give "_.._etc". A name of only dots and
    // blanks becomes a null string.
    const Case cases[] = {
        {u"..Акт 12. "_s, u"Акт 12"_s}, {u"Счёт: 5/6"_s, u"Счёт_ 5_6"_s}, {u"..."_s, QString()},
        {u" . . "_s, QString()},        {QString(), QString()},           {u"Акт\t"_s, u"Акт_"_s},
        {u"A.B"_s, u"A.B"_s},           {u"\"Лютик\"."_s, u"'Лютик'"_s},  {u"../../etc"_s, u"_.._etc"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        EXPECT_EQ(NameCleaning::TrimNegligible(c.given), c.expected);
    }
}

TEST_F(NameCleaningTest, CleanElementKeepsAnElementOnItsOwnLevel)
{
    // Unlike ecrdisk a colon stays and leading dots are not trimmed, but slashes, backslashes and
    // line ends still become underscores, and lone surrogates go.
    const Case cases[] = {
        {u"Акт/счёт"_s, u"Акт_счёт"_s},       {u"..\\..\\x"_s, u".._.._x"_s}, {u"7701\n"_s, u"7701_"_s},
        {u"Входящий"_s, u"Входящий"_s},       {u"Счёт: 5"_s, u"Счёт: 5"_s},   {QChar(0xDE00) + u"e41b"_s, u"e41b"_s},
        {u"e41"_s + QChar(0xD83D), u"e41"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        EXPECT_EQ(NameCleaning::cleanElement(c.given), c.expected);
    }
}

TEST_F(NameCleaningTest, LongNamesStayWithin255BytesAtACharacterBoundary)
{
    const QString cyrillic = QString(300, u'ж');
    const QString trimmed = NameCleaning::TrimNegligible(cyrillic);
    // 'ж' takes two UTF-8 bytes, so 127 of them use 254 of the 255 bytes.
    EXPECT_EQ(trimmed, QString(127, u'ж')) << "127 two-byte letters fit, a 128th would make 256 bytes";
    EXPECT_EQ(trimmed.toUtf8().size(), 254);

    EXPECT_EQ(NameCleaning::TrimNegligible(QString(300, u'a')), QString(255, u'a'));
    // The cut keeps 126 ж, the blank and the dot, which is 254 bytes, because one more ж would
    // make 256. Trimming then drops the blank and the dot.
    EXPECT_EQ(NameCleaning::TrimNegligible(QString(126, u'ж') + u" ."_s + QString(100, u'ж')), QString(126, u'ж'))
        << "a cut that ends on a blank or a dot loses them";

    const QString emoji = u"😀"_s;
    const QString emojis = emoji.repeated(70);
    const QString cut = NameCleaning::cutToByteBudget(emojis, 255);
    // An emoji takes four bytes: 63 of them are 252 bytes, and a 64th would make 256.
    EXPECT_EQ(cut, emoji.repeated(63)) << "a surrogate pair is never split";

    const QString combining = QString(u"и"_s + QChar(0x0306)).repeated(100); // й written as и and a breve
    const QString cutCombining = NameCleaning::cutToByteBudget(combining, 255);
    // Each и plus breve is two code units and four bytes, so an odd size would mean a letter cut
    // from its mark.
    EXPECT_EQ(cutCombining.size() % 2, 0) << "a letter keeps its combining mark";
    EXPECT_LE(cutCombining.toUtf8().size(), 255);

    // One letter with marks beyond the limit is cut inside, never between the halves of a pair.
    const struct
    {
        QString given;
        qsizetype budget;
        QString expected;
    } longLetters[] = {
        {u"~"_s + QString(181, QChar(0x0306)), 255, u"~"_s + QString(127, QChar(0x0306))},
        {u"Акт ~"_s + QString(181, QChar(0x0306)), 255, u"Акт ~"_s + QString(123, QChar(0x0306))},
        {emoji + QString(200, QChar(0x0306)), 5, emoji},
        {emoji + QString(200, QChar(0x0306)), 3, QString()},
        {QString(200, QChar(0x0306)), 7, QString(3, QChar(0x0306))},
        // A letter that alone would fit after blanks and dots: dropped whole, it would leave a
        // name that closing a level empties.
        {u" ~"_s + QString(127, QChar(0x0306)), 255, u" ~"_s + QString(126, QChar(0x0306))},
        {u". ~"_s + QString(127, QChar(0x0306)), 255, u". ~"_s + QString(126, QChar(0x0306))},
    };
    for (const auto& c : longLetters) {
        SCOPED_TRACE(c.given.left(8).toStdString());
        EXPECT_EQ(NameCleaning::cutToByteBudget(c.given, c.budget), c.expected);
    }

    EXPECT_EQ(NameCleaning::cutToByteBudget(u"Акт"_s, 255), u"Акт"_s);
    // "Акт" is 6 bytes; budget 5 keeps the 4 bytes of "Ак", and budget 1 fits no letter.
    EXPECT_EQ(NameCleaning::cutToByteBudget(u"Акт"_s, 5), u"Ак"_s);
    EXPECT_EQ(NameCleaning::cutToByteBudget(u"Акт"_s, 1), QString());
    EXPECT_EQ(NameCleaning::cutToByteBudget(u"Акт"_s, 0), QString());
}

TEST_F(NameCleaningTest, FolderNameKeepsItsSuffix)
{
    const QString suffix = u" ~e41b"_s;
    // The suffix is 6 ASCII bytes, leaving 249 for the name: 124 ж use 248, and a 125th would need
    // 250.
    const QString fitted = NameCleaning::fitFolderName(QString(300, u'ж'), suffix);
    EXPECT_TRUE(fitted.endsWith(suffix));
    EXPECT_LE(fitted.toUtf8().size(), NameCleaning::kMaxNameBytes);
    EXPECT_EQ(fitted, QString(124, u'ж') + suffix);
    EXPECT_EQ(NameCleaning::fitFolderName(u"Акт 12"_s, suffix), u"Акт 12 ~e41b"_s);
    EXPECT_EQ(NameCleaning::fitFolderName(u"2024-"_s, suffix), u"2024- ~e41b"_s) << "no trimming before the suffix";
}

TEST_F(NameCleaningTest, ClosingALevelDropsTrailingBlanksAndDots)
{
    const Case cases[] = {
        {u"Ромашка"_s, u"Ромашка"_s},
        {u"2024-"_s, u"2024-"_s},
        {u"Ромашка. "_s, u"Ромашка"_s},
        {u"Ромашка ..  "_s, u"Ромашка"_s},
        {u" Ромашка"_s, u" Ромашка"_s},
        {u".."_s, QString()},
        {u" "_s, QString()},
        {QString(200, u'ж') + u" x"_s, QString(127, u'ж')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        EXPECT_EQ(NameCleaning::closeLevel(c.given), c.expected);
    }
}

// An emoji after Indic, Thai, Khmer or Myanmar letters, where Qt's boundary finder sees a boundary
// between the halves of its surrogate pair: a cut by bytes or by characters keeps it whole or
// leaves it out whole, and never writes half of it.
TEST_F(NameCleaningTest, CutsKeepAnEmojiAfterComplexScriptsWhole)
{
    const QString emoji = u"😀"_s;
    const struct
    {
        const char* name;
        QString letters; // the letters before the emoji
    } scripts[] = {
        {"Devanagari", u"कि"_s}, {"Thai", u"เ"_s},  {"DevanagariAndABlank", u"क "_s},
        {"Bengali", u"ক"_s},     {"Tamil", u"த"_s}, {"Khmer", u"ក"_s},
        {"Myanmar", u"က"_s},
    };
    for (const auto& s : scripts) {
        SCOPED_TRACE(s.name);
        // The filler is sized from the letters' byte count so each script hits the limit at the
        // same spot.
        const qsizetype letterBytes = NameCleaning::utf8Size(s.letters);
        // The emoji's four bytes end exactly at the budget, or one byte after it.
        const QString fits = QString(251 - letterBytes, u'a') + s.letters + emoji;
        EXPECT_EQ(NameCleaning::cutToByteBudget(fits + u"b"_s, 255), fits);
        EXPECT_EQ(NameCleaning::TrimNegligible(fits + u"b"_s), fits);
        // Here the letters end at byte 252, so the emoji would reach 256 and must go as a whole.
        const QString over = QString(252 - letterBytes, u'a') + s.letters;
        EXPECT_EQ(NameCleaning::cutToByteBudget(over + emoji, 255), over);
        EXPECT_EQ(NameCleaning::TrimNegligible(over + emoji), NameCleaning::TrimNegligible(over));
        // Before a suffix: the name gets what the suffix leaves.
        const QString suffix = u" ~e41b"_s;
        // Dropping six one-byte a's frees exactly the six bytes the suffix needs, so the result
        // matches the byte-budget case.
        EXPECT_EQ(NameCleaning::fitFolderName(fits.mid(6) + u"b"_s, suffix), fits.mid(6) + suffix);
        EXPECT_EQ(NameCleaning::fitFolderName(over.mid(6) + emoji, suffix), over.mid(6) + suffix);
        // By characters: the letters and the emoji are the first two or three.
        const qsizetype letters = s.letters == u"कि"_s ? 1 : s.letters.size();
        EXPECT_EQ(NameCleaning::cutName(s.letters + emoji + u"хвост"_s, letters + 1),
                  NameCleaning::TrimNegligible(s.letters + emoji));
        EXPECT_EQ(NameCleaning::cutName(s.letters + emoji, letters), NameCleaning::TrimNegligible(s.letters));
    }
}

// The count of characters is the count written: a line end (CR LF) is one character to a reader
// but two in a folder name.
TEST_F(NameCleaningTest, ACutByCharactersCountsThemAsTheyAreWritten)
{
    const struct
    {
        QString given;
        qsizetype count;
        QString expected;
    } cases[] = {
        {u"Акт\r\n12"_s, 4, u"Акт_"_s},
        {u"Акт\r\n12"_s, 5, u"Акт__"_s},
        {u"\r\n"_s.repeated(60), 100, QString(100, u'_')},
        {u"Акт"_s + QChar(0xD83D) + u"12"_s, 4, u"Акт1"_s},
        {u"..Акт 12. "_s, 5, u"Акт"_s},
        {u"и\u0301"_s.repeated(3), 2, u"и\u0301"_s.repeated(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        EXPECT_EQ(NameCleaning::cutName(c.given, c.count), c.expected);
    }
}
