/*
 * Implements the self-drawn progress bar. Every setter stores its value and calls RefreshBar,
 * which redraws the whole face into an off-screen image and schedules a repaint unless refresh is
 * suspended. paintEvent only copies that image to the screen. InitProperties and ReadProperties
 * suspend refresh around their many setters, so the face is drawn once, at resumeRefresh. DrawBar
 * gives layoutProgressBar the sizes, range and text size in twips, then paints the filled and
 * empty parts of the bar, each with the text clipped to it.
 */
#include "DProgressBar.h"

#include <cmath>
#include <utility>

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include "OleColor.h"
#include "ProgressBarLayout.h"
#include "PropertyBag.h"
#include "mN7GraphLight.h"
#include "miGraphApi.h"

using namespace Qt::StringLiterals;

namespace core {

namespace {

constexpr double kDefaultMin = 0;
constexpr double kDefaultMax = 100;
constexpr double kDefaultValue = 0;
constexpr qint32 kDefaultTextIndent = 60;
constexpr qint32 kDefaultTextAlignment = 0;
constexpr qint32 kDefaultBorderClearance = 0;
// The smallest change of value that redraws; see setValue.
constexpr double kValueThreshold = 0.001;

} // namespace

DProgressBar::DProgressBar(QWidget* parent)
    : QWidget(parent)
{
    // The face image covers the whole widget, so Qt need not clear the background before each
    // paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    InitProperties();
}

void DProgressBar::InitProperties()
{
    suspendRefresh();
    setMin(kDefaultMin);
    setMax(kDefaultMax);
    setValue(kDefaultValue);
    setText(QString());
    setTextIndent(kDefaultTextIndent);
    setTextAlignment(kDefaultTextAlignment);
    // The back colour has no setter: it is always the button-face system colour, resolved through
    // the palette when drawn.
    m_backColor = vbButtonFace;
    setBarColor(vbHighlight);
    setTextOverBarColor(vbHighlightText);
    setTextOverBackColor(vbButtonText);
    assignFont(GetDefaultFont());
    setBorderClearance(kDefaultBorderClearance);
    resumeRefresh();
}

// Clearing the flag before RefreshBar lets this single call draw the face that the suspended
// setters skipped.
void DProgressBar::resumeRefresh()
{
    m_refreshSuspended = false;
    RefreshBar();
}

void DProgressBar::setBarColor(quint32 color)
{
    m_barColor = color;
    RefreshBar();
}

void DProgressBar::setTextOverBarColor(quint32 color)
{
    m_textOverBarColor = color;
    RefreshBar();
}

void DProgressBar::setTextOverBackColor(quint32 color)
{
    m_textOverBackColor = color;
    RefreshBar();
}

void DProgressBar::setText(const QString& text)
{
    m_text = text;
    RefreshBar();
}

void DProgressBar::setTextIndent(qint32 twips)
{
    m_textIndent = twips;
    RefreshBar();
}

void DProgressBar::setBorderClearance(qint32 twips)
{
    m_borderClearance = twips;
    RefreshBar();
}

void DProgressBar::setTextAlignment(qint32 alignment)
{
    m_textAlignment = alignment;
    RefreshBar();
}

void DProgressBar::setMin(double value)
{
    m_min = value;
    RefreshBar();
}

void DProgressBar::setMax(double value)
{
    m_max = value;
    RefreshBar();
}

void DProgressBar::setValue(double value)
{
    // Only the value is filtered this way. Moving from 50 to 50.0005 keeps 50 and draws nothing,
    // while 50 to 50.002 redraws. Min and Max redraw on every set.
    if (std::abs(value - m_value) > kValueThreshold) {
        m_value = value;
        RefreshBar();
    }
}

void DProgressBar::assignFont(const QFont& font)
{
    // The weight is not copied: bold or not is all the control takes.
    m_font.setBold(font.bold());
    m_font.setItalic(font.italic());
    // An empty family list falls back to the single family name.
    m_font.setFamilies(font.families().isEmpty() ? QStringList{font.family()} : font.families());
    // A positive point size wins, else a positive pixel size is used. A font with neither leaves
    // the current size unchanged.
    if (font.pointSizeF() > 0)
        m_font.setPointSizeF(font.pointSizeF());
    else if (font.pixelSize() > 0)
        m_font.setPixelSize(font.pixelSize());
    m_font.setUnderline(font.underline());
    m_font.setStrikeOut(font.strikeOut());
    RefreshBar();
}

// Reads each property under the same names and defaults that WriteProperties uses, so a bag
// written by this control reads back to the same state. Refresh is suspended so that all the reads
// give a single draw.
void DProgressBar::ReadProperties(const PropertyBag& bag)
{
    suspendRefresh();
    setMin(bag.ReadProperty(u"Min"_s, kDefaultMin).toDouble());
    setMax(bag.ReadProperty(u"Max"_s, kDefaultMax).toDouble());
    setValue(bag.ReadProperty(u"Value"_s, kDefaultValue).toDouble());
    setText(bag.ReadProperty(u"Text"_s, QString()).toString());
    setTextIndent(bag.ReadProperty(u"TextIndent"_s, kDefaultTextIndent).toInt());
    setTextAlignment(bag.ReadProperty(u"TextAlignment"_s, kDefaultTextAlignment).toInt());
    setBarColor(bag.ReadProperty(u"BarColor"_s, vbHighlight).toUInt());
    setTextOverBarColor(bag.ReadProperty(u"TextOverBarColor"_s, vbHighlightText).toUInt());
    setTextOverBackColor(bag.ReadProperty(u"TextOverBackColor"_s, vbButtonText).toUInt());
    assignFont(bag.ReadProperty(u"Font"_s, QVariant::fromValue(GetDefaultFont())).value<QFont>());
    setBorderClearance(bag.ReadProperty(u"BorderClearance"_s, kDefaultBorderClearance).toInt());
    resumeRefresh();
}

void DProgressBar::WriteProperties(PropertyBag& bag) const
{
    bag.WriteProperty(u"Min"_s, Min(), kDefaultMin);
    bag.WriteProperty(u"Max"_s, Max(), kDefaultMax);
    bag.WriteProperty(u"Value"_s, Value(), kDefaultValue);
    bag.WriteProperty(u"Text"_s, Text(), QString());
    bag.WriteProperty(u"TextIndent"_s, TextIndent(), kDefaultTextIndent);
    bag.WriteProperty(u"TextAlignment"_s, TextAlignment(), kDefaultTextAlignment);
    bag.WriteProperty(u"BarColor"_s, BarColor(), vbHighlight);
    bag.WriteProperty(u"TextOverBarColor"_s, TextOverBarColor(), vbHighlightText);
    bag.WriteProperty(u"TextOverBackColor"_s, TextOverBackColor(), vbButtonText);
    bag.WriteProperty(u"Font"_s, QVariant::fromValue(Font()), QVariant::fromValue(GetDefaultFont()));
    bag.WriteProperty(u"BorderClearance"_s, BorderClearance(), kDefaultBorderClearance);
}

// Does nothing while refresh is suspended; resumeRefresh makes up the skipped draw.
void DProgressBar::RefreshBar()
{
    if (m_refreshSuspended)
        return;
    DrawBar();
    update();
}

// Draws into a fresh image and replaces m_face only after painting ends. Any early return keeps
// the last complete face and leaves faceDrawCount unchanged.
void DProgressBar::DrawBar()
{
    const int tppX = TwipsPerPixelX();
    const int tppY = TwipsPerPixelY();
    const QPalette& colors = palette();
    const QColor back = colorFromOle(m_backColor, colors);
    // The face font is rebuilt only when m_font differs from the font it was made from. This also
    // catches changes made directly through Font().
    if (!m_faceFontReady || m_faceFontOf != m_font)
        prepareFaceFont();

    // Short of memory the image or its painter cannot be had: the last face stays, and the next
    // change draws again.
    QImage face(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    if (face.isNull())
        return;
    face.fill(back);
    QPainter painter(&face);
    if (!painter.isActive())
        return;
    painter.setFont(m_faceFont);
    const QFontMetrics metrics(m_faceFont);

    ProgressBarLayoutInput in;
    // The layout works in twips: a 200-pixel-wide bar at 15 twips per pixel is 3000 twips wide.
    in.scaleWidth = static_cast<double>(width()) * tppX;
    in.scaleHeight = static_cast<double>(height()) * tppY;
    in.borderClearance = m_borderClearance;
    in.textIndent = m_textIndent;
    in.textAlignment = m_textAlignment;
    in.min = m_min;
    in.max = m_max;
    in.value = m_value;
    in.twipsPerPixelX = tppX;
    in.textWidth = static_cast<double>(metrics.horizontalAdvance(m_text)) * tppX;
    in.textHeight = static_cast<double>(metrics.height()) * tppY;
    const ProgressBarLayout layout = layoutProgressBar(in);

    const auto bc = static_cast<qint64>(m_borderClearance);
    const auto right = static_cast<qint64>(layout.right);
    const auto bottom = static_cast<qint64>(layout.bottom);
    const auto end = static_cast<qint64>(layout.barEnd);
    // The text stands on whole pixels.
    const qint64 textLeft = layout.textX / tppX;
    const qint64 textTop = layout.textY / tppY;
    // Dividing truncates: a text position of 920 twips at 15 twips per pixel lands on pixel 61.
    // The baseline sits one ascent below the text's top.
    const QPointF textAt(static_cast<double>(textLeft), static_cast<double>(textTop) + metrics.ascent());

    // The text is drawn twice at one place, each time clipped to its part of the bar.
    const auto drawPart = [&](qint64 from, qint64 to, const QColor& fill, const QColor& ink) {
        // VBSetClipRect takes twips, while the fill rectangle is converted to pixels by
        // clipRectPixels. The clip is reset so the next part starts unclipped.
        VBSetClipRect(painter, from, bc, to, bottom);
        painter.fillRect(clipRectPixels(from, bc, to, bottom, tppX, tppY), fill);
        painter.setPen(ink);
        painter.drawText(textAt, m_text);
        VBResetClipRect(painter);
    };
    // The filled part is drawn only when the bar reaches past the border clearance, and the empty
    // part only when the bar stops short of the right edge. At either end of the range, just one
    // part and one text colour are drawn.
    if (layout.barEnd > static_cast<double>(bc))
        drawPart(bc, end, colorFromOle(m_barColor, colors), colorFromOle(m_textOverBarColor, colors));
    if (layout.barEnd < layout.right)
        drawPart(end, right, back, colorFromOle(m_textOverBackColor, colors));
    painter.end();
    m_face = std::move(face);
    ++m_faceDrawCount;
}

// Builds m_faceFont for an image device and draws a fixed set of Cyrillic, Latin, digit and
// punctuation letters once on a throwaway sheet. Their glyphs are then loaded now rather than
// during a later draw.
void DProgressBar::prepareFaceFont()
{
    // Fonts and their letters are loaded when text is first measured or drawn. Loaded in the
    // middle of a run that has used the memory up, the font libraries fail without a way back; so
    // the font is made for the face and used for the letters the bar shows when it is set, and
    // kept with everything it loaded.
    static constexpr char16_t kLetters[] =
        u"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя"
        u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;!?%()-№";
    const QString letters = QString::fromUtf16(kLetters);
    const QImage probe(1, 1, QImage::Format_RGB32);
    // Giving the font an image as its paint device resolves it for images, the kind of device
    // DrawBar paints on.
    m_faceFont = QFont(m_font, &probe);
    const QFontMetrics metrics(m_faceFont);
    // The sheet is one pixel larger than the text each way. If the sheet or its painter cannot be
    // had, the font is still marked ready and the letters load on first use.
    QImage sheet(metrics.horizontalAdvance(letters) + 1, metrics.height() + 1, QImage::Format_RGB32);
    if (!sheet.isNull()) {
        QPainter painter(&sheet);
        if (painter.isActive()) {
            painter.setFont(m_faceFont);
            painter.drawText(QPointF(0, metrics.ascent()), letters);
        }
    }
    m_faceFontOf = m_font;
    m_faceFontReady = true;
}

void DProgressBar::paintEvent(QPaintEvent* /*event*/)
{
    // A repaint only shows the last drawn face: drawing happens when a property changes.
    QPainter painter(this);
    if (painter.isActive())
        painter.drawImage(0, 0, m_face);
}

// The face is sized to the widget, so a new size needs a new face.
void DProgressBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RefreshBar();
}

// System colours are resolved through the palette, so a palette change needs a new face.
void DProgressBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        RefreshBar();
}

} // namespace core
