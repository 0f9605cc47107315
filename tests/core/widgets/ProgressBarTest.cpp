/*
 * Tests the progress bar control DProgressBar and its helpers. It checks the layout arithmetic in
 * twips (bar end, text position, rounding), the conversion of stored colour values to QColor, and
 * the widget itself, by grabbing its rendered image and checking pixels against known palette
 * colours. faceDrawCount tells how many times the control has drawn its kept face image, so tests
 * use it to see which writes redraw. Saved properties go through a PropertyBag, here an in-memory
 * one that records write order and defaults. A child process with a capped address space checks
 * what happens when the face image cannot be allocated.
 */
#include <atomic>
#include <map>
#include <optional>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/widgets/DProgressBar.h"
#include "core/widgets/OleColor.h"
#include "core/widgets/ProgressBarLayout.h"
#include "core/widgets/PropertyBag.h"
#include "core/widgets/mN7GraphLight.h"
#include "core/widgets/miGraphApi.h"
#include "support/ChildProcess.h"
#include "support/LimitedChild.h"

using namespace Qt::StringLiterals;
using core::DProgressBar;

namespace {

// ---- layout arithmetic -------------------------------------------------------------------------

struct LayoutCase
{
    // The expected layout for the input: right edge and bar end in twips, and the text origin as
    // whole numbers.
    const char* name;
    core::ProgressBarLayoutInput in;
    double right;
    double barEnd;
    qint64 textX;
    qint64 textY;
};

// The base input: a bar 3000 by 300 twips with a text block 600 by 195. Since (300 - 195) / 2 =
// 52.5, every case expects textY 52.
core::ProgressBarLayoutInput bar(double value, double min = 0, double max = 100)
{
    core::ProgressBarLayoutInput in;
    in.scaleWidth = 3000;
    in.scaleHeight = 300;
    in.min = min;
    in.max = max;
    in.value = value;
    in.textWidth = 600;
    in.textHeight = 195;
    return in;
}

core::ProgressBarLayoutInput with(core::ProgressBarLayoutInput in, int alignment, int clearance = 0,
                                  double textWidth = 600)
{
    in.textAlignment = alignment;
    in.borderClearance = clearance;
    in.textWidth = textWidth;
    return in;
}

core::ProgressBarLayoutInput sized(core::ProgressBarLayoutInput in, double width)
{
    in.scaleWidth = width;
    return in;
}

// A pixel is 15 twips here: 37.5 twips is 2.5 px and ends at 30 (2 px), 52.5 twips is 3.5 px and
// ends at 60 (4 px). Alignment 0 places the text at 60, plus the clearance. Right alignment gives
// 3000 - 600 - 60 = 2340; with clearance 60 it is 2940 - 600 - 60 - 60 = 2220. Centring cuts
// toward zero: (3000 - 601) / 2 = 1199 and (3000 - 3601) / 2 = -300, while with clearance it is
// (2940 - 60 - 600) / 2 = 1140.
TEST(ProgressBarLayout, BarEndTextPositionAndRounding)
{
    const LayoutCase cases[] = {
        {"half of 3000 twips", bar(50), 3000, 1500, 60, 52},
        {"min 50 max 100 value 75 covers half", bar(75, 50, 100), 3000, 1500, 60, 52},
        {"at min nothing is filled", bar(0), 3000, 0, 60, 52},
        {"below min nothing is filled", bar(-5), 3000, 0, 60, 52},
        {"at max all is filled", bar(100), 3000, 3000, 60, 52},
        {"above max all is filled", bar(250), 3000, 3000, 60, 52},
        {"max equal to min, value at it", bar(5, 5, 5), 3000, 0, 60, 52},
        {"max equal to min, value above", bar(6, 5, 5), 3000, 3000, 60, 52},
        // 2.5 pixels go down to 2, 3.5 pixels up to 4: halves to even.
        {"2.5 pixels", bar(37.5, 0, 3000), 3000, 30, 60, 52},
        {"3.5 pixels", bar(52.5, 0, 3000), 3000, 60, 60, 52},
        {"2.6 pixels", bar(39, 0, 3000), 3000, 45, 60, 52},
        {"clearance: filled from it, up to width less it", with(bar(100), 0, 60), 2940, 2940, 120, 52},
        {"clearance: empty bar ends at it", with(bar(0), 0, 60), 2940, 60, 120, 52},
        {"clearance: half", with(bar(50), 0, 60), 2940, 1500, 120, 52},
        {"right alignment", with(bar(0), 1), 3000, 0, 2340, 52},
        {"right alignment with clearance", with(bar(0), 1, 60), 2940, 60, 2220, 52},
        {"centre, quotient cut", with(bar(0), 2, 0, 601), 3000, 0, 1199, 52},
        {"centre, negative quotient cut toward zero", with(bar(0), 2, 0, 3601), 3000, 0, -300, 52},
        {"centre with clearance from the left edge", with(bar(0), 2, 60), 2940, 60, 1140, 52},
        {"text width half to even (down)", with(bar(0), 1, 0, 600.5), 3000, 0, 2340, 52},
        {"text width half to even (up)", with(bar(0), 1, 0, 601.5), 3000, 0, 2338, 52},
        {"unknown alignment", with(bar(0), 3), 3000, 0, 0, 52},
        {"negative alignment", with(bar(0), -1), 3000, 0, 0, 52},
        {"right edge halves to even", sized(bar(100), 3000.5), 3000, 3000, 60, 52},
        {"right edge halves to even (up)", sized(bar(100), 3001.5), 3002, 3002, 60, 52},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const core::ProgressBarLayout out = core::layoutProgressBar(c.in);
        EXPECT_EQ(out.right, c.right);
        EXPECT_EQ(out.bottom, 300 - c.in.borderClearance);
        EXPECT_EQ(out.barEnd, c.barEnd);
        EXPECT_EQ(out.textX, c.textX);
        EXPECT_EQ(out.textY, c.textY);
    }
}

// Whatever the fractional value, the bar end less the left edge (60) must be a whole number of
// 15-twip pixels.
TEST(ProgressBarLayout, BarAlwaysEndsOnAWholePixel)
{
    for (int value = 1; value < 100; ++value) {
        SCOPED_TRACE(value);
        const double end = core::CalcBarEnd(0, 100, value + 0.37, 60, 2977, 15);
        EXPECT_EQ(std::fmod(end - 60, 15.0), 0.0);
    }
}

// Each coordinate is divided by its twips per pixel with truncation, and the width and height come
// from the cut edges. For example, 31/15 = 2 and 14/15 = 0 give width 2, and 44/15 = 2 less 29/15
// = 1 gives height 1.
TEST(ProgressBarLayout, ClipCoordinatesAreCutTowardZero)
{
    EXPECT_EQ(core::clipRectPixels(0, 0, 1500, 300, 15, 15), QRect(0, 0, 100, 20));
    EXPECT_EQ(core::clipRectPixels(14, 29, 31, 44, 15, 15), QRect(0, 1, 2, 1));
    EXPECT_EQ(core::clipRectPixels(60, 60, 2940, 240, 15, 12), QRect(4, 5, 192, 15));
}

// ---- colours ---------------------------------------------------------------------------------

TEST(OleColor, PlainColoursAreBgrAndSystemColoursComeFromThePalette)
{
    // A plain value is 0xBBGGRR, so 0x0000FF is red and 0x123456 is R 0x56, G 0x34, B 0x12. The
    // named system values take their colour from the matching palette role.
    QPalette palette;
    palette.setColor(QPalette::Highlight, QColor(1, 2, 3));
    palette.setColor(QPalette::HighlightedText, QColor(4, 5, 6));
    palette.setColor(QPalette::Button, QColor(7, 8, 9));
    palette.setColor(QPalette::ButtonText, QColor(10, 11, 12));
    EXPECT_EQ(core::colorFromOle(0x0000FF, palette), QColor(255, 0, 0));
    EXPECT_EQ(core::colorFromOle(0xFF0000, palette), QColor(0, 0, 255));
    EXPECT_EQ(core::colorFromOle(0x123456, palette), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(core::colorFromOle(core::vbHighlight, palette), QColor(1, 2, 3));
    EXPECT_EQ(core::colorFromOle(core::vbHighlightText, palette), QColor(4, 5, 6));
    EXPECT_EQ(core::colorFromOle(core::vbButtonFace, palette), QColor(7, 8, 9));
    EXPECT_EQ(core::colorFromOle(core::vbButtonText, palette), QColor(10, 11, 12));
}

// ---- the control -------------------------------------------------------------------------------

const QColor kFace(200, 200, 200);
// The fixture puts these colours into the control's palette, so rendered pixels can be compared
// with them exactly. kRed and kGreen are in the same BGR layout.
const QColor kHighlight(0, 0, 200);
const QColor kHighlightText(255, 255, 255);
const QColor kButtonText(0, 0, 0);
constexpr quint32 kRed = 0x0000FF;
constexpr quint32 kGreen = 0x00FF00;

// The thresholds are loose so that text pixels which are not exactly the set colour still count.
bool isRed(QRgb p)
{
    return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
}

bool isGreen(QRgb p)
{
    return qGreen(p) > 200 && qRed(p) < 60 && qBlue(p) < 60;
}

class ProgressBarControlTest : public ::testing::Test
{
protected:
    ProgressBarControlTest()
    {
        QPalette colours = control.palette();
        colours.setColor(QPalette::Button, kFace);
        colours.setColor(QPalette::Highlight, kHighlight);
        colours.setColor(QPalette::HighlightedText, kHighlightText);
        colours.setColor(QPalette::ButtonText, kButtonText);
        control.setPalette(colours);
        control.resize(200, 20);
    }

    // Converted to RGB32 so pixel comparisons do not depend on the format grab returns.
    QImage shown() { return control.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Pixels of a colour in columns [from, to) of the image.
    static int count(const QImage& image, int from, int to, bool (*test)(QRgb))
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = from; x < to; ++x)
                n += test(image.pixel(x, y)) ? 1 : 0;
        return n;
    }

    // Scans column by column from the left and returns the first column that holds any pixel other
    // than back, or -1 if there is none.
    static int leftmostInk(const QImage& image, const QColor& back)
    {
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixelColor(x, y) != back)
                    return x;
        return -1;
    }

    DProgressBar control;
};

TEST_F(ProgressBarControlTest, FirstPlacementDefaults)
{
    DProgressBar fresh;
    EXPECT_EQ(fresh.Min(), 0);
    EXPECT_EQ(fresh.Max(), 100);
    EXPECT_EQ(fresh.Value(), 0);
    EXPECT_EQ(fresh.Text(), QString());
    EXPECT_EQ(fresh.TextIndent(), 60);
    EXPECT_EQ(fresh.TextAlignment(), 0);
    EXPECT_EQ(fresh.BorderClearance(), 0);
    EXPECT_EQ(fresh.BarColor(), 0x8000000DU);
    EXPECT_EQ(fresh.TextOverBarColor(), 0x8000000EU);
    EXPECT_EQ(fresh.TextOverBackColor(), 0x80000012U);
    EXPECT_EQ(fresh.Font().family(), core::GetDefaultFont().family());
    EXPECT_EQ(fresh.faceDrawCount(), 1); // placement draws the face exactly once
}

// On a 200-pixel bar at value 50, CalcBarEnd gives 100 px. Every column before it must be
// highlight and every column from it on must be the face colour.
TEST_F(ProgressBarControlTest, EmptyFullAndHalfBarColours)
{
    const int width = control.width();
    control.setValue(0);
    QImage image = shown();
    for (int x = 0; x < width; ++x)
        ASSERT_EQ(image.pixelColor(x, 10), kFace) << x;

    control.setValue(100);
    image = shown();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(image.pixelColor(x, y), kHighlight) << x << "," << y;

    control.setValue(50);
    image = shown();
    const int end =
        static_cast<int>(core::CalcBarEnd(0, 100, 50, 0, width * core::TwipsPerPixelX(), core::TwipsPerPixelX()))
        / core::TwipsPerPixelX();
    EXPECT_EQ(end, 100);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(image.pixelColor(x, y), x < end ? kHighlight : kFace) << x << "," << y;
    }
}

// Forty wide letters, centred, span the bar end at column 100. So text to the left of it must be
// drawn in the over-bar colour only, and text to the right in the over-background colour only.
TEST_F(ProgressBarControlTest, TextChangesColourWhereTheBarEnds)
{
    control.setTextOverBarColor(kRed);
    control.setTextOverBackColor(kGreen);
    control.setTextAlignment(2);
    control.setText(u"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"_s);

    control.setValue(50);
    QImage image = shown();
    EXPECT_GT(count(image, 0, 100, isRed), 0);
    EXPECT_EQ(count(image, 0, 100, isGreen), 0);
    EXPECT_GT(count(image, 100, 200, isGreen), 0);
    EXPECT_EQ(count(image, 100, 200, isRed), 0);

    control.setValue(0);
    image = shown();
    EXPECT_EQ(count(image, 0, 200, isRed), 0);
    EXPECT_GT(count(image, 0, 200, isGreen), 0);

    control.setValue(100);
    image = shown();
    EXPECT_GT(count(image, 0, 200, isRed), 0);
    EXPECT_EQ(count(image, 0, 200, isGreen), 0);
}

// The clearance is converted to pixels separately on each axis (60 / tpp). Within that margin, on
// every side, the background shows even at a full value.
TEST_F(ProgressBarControlTest, ClearanceKeepsAMarginOfBackgroundOnEverySide)
{
    control.setBorderClearance(60);
    control.setValue(100);
    const QImage image = shown();
    const int margin = 60 / core::TwipsPerPixelX();
    const int marginY = 60 / core::TwipsPerPixelY();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool inside =
                x >= margin && x < image.width() - margin && y >= marginY && y < image.height() - marginY;
            ASSERT_EQ(image.pixelColor(x, y), inside ? kHighlight : kFace) << x << "," << y;
        }
    }
}

// Alignment 3 puts the text at x 0; a glyph's first ink may sit a column or two in, so later
// positions are measured from atZero. Alignment 0 moves the text right by 60 twips, and a
// clearance of 60 adds another 60.
TEST_F(ProgressBarControlTest, TextStartsWhereTheAlignmentSays)
{
    control.setText(u"M"_s);
    const int tpp = core::TwipsPerPixelX();

    control.setTextAlignment(3);
    const int atZero = leftmostInk(shown(), kFace);
    EXPECT_GE(atZero, 0);
    EXPECT_LE(atZero, 2);

    control.setTextAlignment(0);
    EXPECT_EQ(leftmostInk(shown(), kFace) - atZero, 60 / tpp);

    control.setBorderClearance(60);
    EXPECT_EQ(leftmostInk(shown(), kFace) - atZero, 120 / tpp);
}

// Changes of up to 0.001 here are ignored: the value stays 10 and nothing is redrawn. A change of
// 0.002 is stored and draws once.
TEST_F(ProgressBarControlTest, SmallValueChangesAreDropped)
{
    control.setValue(10);
    const int draws = control.faceDrawCount();
    control.setValue(10.0005);
    EXPECT_EQ(control.Value(), 10);
    control.setValue(10.001);
    EXPECT_EQ(control.Value(), 10);
    EXPECT_EQ(control.faceDrawCount(), draws);
    control.setValue(10.002);
    EXPECT_EQ(control.Value(), 10.002);
    EXPECT_EQ(control.faceDrawCount(), draws + 1);
}

// Min, Max, TextIndent, TextAlignment and BorderClearance keep any value, even when Max is below
// Min, and each write draws once, so five writes add five draws.
TEST_F(ProgressBarControlTest, EveryOtherWriteRedrawsWithoutRangeCheck)
{
    int draws = control.faceDrawCount();
    control.setMin(500);
    control.setMax(-3);
    control.setTextIndent(-100);
    control.setTextAlignment(99);
    control.setBorderClearance(-15);
    EXPECT_EQ(control.Min(), 500);
    EXPECT_EQ(control.Max(), -3);
    EXPECT_EQ(control.TextIndent(), -100);
    EXPECT_EQ(control.TextAlignment(), 99);
    EXPECT_EQ(control.BorderClearance(), -15);
    EXPECT_EQ(control.faceDrawCount(), draws + 5);
    // Rendering a hidden widget sends it resize events, which redraw: look at a shown one.
    control.show();
    QApplication::processEvents();
    draws = control.faceDrawCount();
    const QImage first = control.grab().toImage();
    control.repaint();
    EXPECT_EQ(control.grab().toImage(), first);
    EXPECT_EQ(control.faceDrawCount(), draws); // a plain repaint shows the kept face
}

// Short of memory the face's image cannot be had: the bar keeps the face it last drew, paints
// nothing over a missing image, and draws again at the next change that memory allows. Run in a
// copy of the test whose address space is capped a little above what it uses.
TEST_F(ProgressBarControlTest, AFaceWhoseImageCannotBeHadKeepsTheLastFace)
{
    // The lambda runs in a child process, and its return value comes back as the child's result.
    // The optional is empty when no child could be run.
    if (!testsupport::addressSpaceLimitsWork())
        GTEST_SKIP() << "the address sanitizer reserves the address space that the limit caps";
    control.setText(u"Идёт процесс..."_s);
    control.setValue(40);
    const std::optional<int> value = testsupport::inChildProcess([this] {
        // Static because a message handler is a plain function pointer and cannot capture. Any
        // QPainter warning would show a painter was started on an image that could not be made.
        static std::atomic<int> painterWarnings = 0;
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            if (message.startsWith(u"QPainter"_s))
                ++painterWarnings;
        });
        const QImage before = control.face();
        const int draws = control.faceDrawCount();
        // 8 << 20 is 8 MiB. The 4000 by 4000 face that follows needs 64,000,000 bytes at 4 bytes a
        // pixel, far more than that.
        if (!testsupport::limitAddressSpace(8 << 20))
            return 5;
        control.resize(4000, 4000); // a face of 64 MB
        control.setValue(60);
        if (control.faceDrawCount() != draws || control.face() != before)
            return 1;
        if (painterWarnings > 0)
            return 2;
        control.resize(200, 20);
        control.setValue(70);
        if (control.faceDrawCount() != draws + 1 || control.face().size() != QSize(200, 20))
            return 3;
        return 0;
    });
    ASSERT_TRUE(value.has_value()) << "no child process";
    EXPECT_EQ(*value, 0) << "1 the face was drawn anew or lost, 2 a painter over a missing image, 3 no draw "
                         << "once memory allowed, 5 no limit, 128 and more the signal that ended it";
}

// The family, size, italic, underline and strikeout are copied. Medium weight comes back as
// Normal. Later changes to given do not reach the control. Font() returns the control's own font,
// so changing it through Font() takes effect without a redraw.
TEST_F(ProgressBarControlTest, AssignedFontIsCopiedNotKept)
{
    QFont given(u"DejaVu Serif"_s, 13);
    given.setWeight(QFont::Medium);
    given.setItalic(true);
    given.setUnderline(true);
    control.assignFont(given);
    EXPECT_EQ(control.Font().family(), u"DejaVu Serif"_s);
    EXPECT_EQ(control.Font().pointSize(), 13);
    EXPECT_TRUE(control.Font().italic());
    EXPECT_TRUE(control.Font().underline());
    EXPECT_FALSE(control.Font().strikeOut());
    EXPECT_EQ(control.Font().weight(), QFont::Normal); // the weight is not copied, only bold or not

    given.setPointSize(30);
    given.setItalic(false);
    EXPECT_EQ(control.Font().pointSize(), 13);
    EXPECT_TRUE(control.Font().italic());

    const int draws = control.faceDrawCount();
    control.Font().setPointSize(20); // the control's own font: no redraw
    EXPECT_EQ(control.faceDrawCount(), draws);
    EXPECT_EQ(control.Font().pointSize(), 20);
}

// A property bag held in memory, remembering the order of writes.
class MemoryBag final : public core::PropertyBag
{
public:
    // A missing name gives the caller's default, the same as an empty saved record.
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue) const override
    {
        const auto found = values.find(name);
        return found == values.end() ? defaultValue : found->second;
    }
    // Records the write order and the default offered for each name, so a test can check both.
    void WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue) override
    {
        order.push_back(name);
        values[name] = value;
        defaults[name] = defaultValue;
    }

    std::map<QString, QVariant> values;
    std::map<QString, QVariant> defaults;
    std::vector<QString> order;
};

// All eleven properties are written in a fixed order, each with its first-placement default (Max
// 100, TextIndent 60, BarColor 0x8000000D). Reading them into a new control restores every value
// and draws exactly once.
TEST_F(ProgressBarControlTest, SavedPropertiesRoundTripInTheirOrder)
{
    control.setMin(5);
    control.setMax(50);
    control.setValue(20);
    control.setText(u"Протокол"_s);
    control.setTextIndent(90);
    control.setTextAlignment(2);
    control.setBarColor(kRed);
    control.setTextOverBarColor(kGreen);
    control.setTextOverBackColor(0x123456);
    control.assignFont(QFont(u"DejaVu Sans Mono"_s, 11));
    control.setBorderClearance(30);

    MemoryBag bag;
    control.WriteProperties(bag);
    const std::vector<QString> expectedOrder = {u"Min"_s,
                                                u"Max"_s,
                                                u"Value"_s,
                                                u"Text"_s,
                                                u"TextIndent"_s,
                                                u"TextAlignment"_s,
                                                u"BarColor"_s,
                                                u"TextOverBarColor"_s,
                                                u"TextOverBackColor"_s,
                                                u"Font"_s,
                                                u"BorderClearance"_s};
    EXPECT_EQ(bag.order, expectedOrder);
    EXPECT_EQ(bag.defaults[u"Max"_s].toDouble(), 100);
    EXPECT_EQ(bag.defaults[u"TextIndent"_s].toInt(), 60);
    EXPECT_EQ(bag.defaults[u"BarColor"_s].toUInt(), 0x8000000DU);

    DProgressBar loaded;
    const int draws = loaded.faceDrawCount();
    loaded.ReadProperties(bag);
    EXPECT_EQ(loaded.faceDrawCount(), draws + 1); // a load draws exactly once
    EXPECT_EQ(loaded.Min(), 5);
    EXPECT_EQ(loaded.Max(), 50);
    EXPECT_EQ(loaded.Value(), 20);
    EXPECT_EQ(loaded.Text(), u"Протокол"_s);
    EXPECT_EQ(loaded.TextIndent(), 90);
    EXPECT_EQ(loaded.TextAlignment(), 2);
    EXPECT_EQ(loaded.BarColor(), kRed);
    EXPECT_EQ(loaded.TextOverBarColor(), kGreen);
    EXPECT_EQ(loaded.TextOverBackColor(), 0x123456U);
    EXPECT_EQ(loaded.Font().family(), u"DejaVu Sans Mono"_s);
    EXPECT_EQ(loaded.Font().pointSize(), 11);
    EXPECT_EQ(loaded.BorderClearance(), 30);
}

// Reading from an empty bag resets each property to its default rather than keeping the earlier
// value, so Max goes from 7 back to 100.
TEST_F(ProgressBarControlTest, MissingSavedNamesReadAsDefaults)
{
    control.setMax(7);
    control.setText(u"x"_s);
    MemoryBag empty;
    control.ReadProperties(empty);
    EXPECT_EQ(control.Max(), 100);
    EXPECT_EQ(control.Text(), QString());
    EXPECT_EQ(control.TextIndent(), 60);
    EXPECT_EQ(control.TextOverBackColor(), 0x80000012U);
}

// Renders three centred bars at 0, 50 and 100 into progressbar.png in the working directory. It
// checks only that an image was made and saved.
TEST(ProgressBarScreenshot, EmptyHalfAndFull)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    const std::pair<double, QString> states[] = {{0, u"0 %"_s}, {50, u"Запись протокола: 50 %"_s}, {100, u"100 %"_s}};
    for (const auto& [value, text] : states) {
        auto* control = new DProgressBar(&window);
        control->setFixedSize(320, 22);
        control->setTextAlignment(2);
        control->setText(text);
        control->setValue(value);
        column->addWidget(control);
    }
    window.adjustSize();
    const QImage picture = window.grab().toImage();
    ASSERT_FALSE(picture.isNull());
    const QString file = QDir::current().filePath(u"progressbar.png"_s);
    EXPECT_TRUE(picture.save(file)) << file.toStdString();
}

} // namespace
