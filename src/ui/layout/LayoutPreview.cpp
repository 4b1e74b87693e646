#include "ui/layout/LayoutPreview.h"

#include "core/overlay/ObjectMask.h"
#include "core/strip/StripComposer.h"
#include "ui/layout/ColorRef.h"

#include <QImage>
#include <QPainter>

namespace strobilo {

namespace {

const QColor HorizontalBandColor(192, 255, 192);
const QColor VerticalBandColor(192, 192, 255);
// As in the output: a white ground, the chosen colour behind the time labels.
const QColor Ground(255, 255, 255);
const QColor LineColor = QColor::fromRgb(PatternLineColor);
const QColor LabelText(0, 0, 0);
const QColor ObjectTint(255, 0, 255);

// While a number is being typed the spacing can be 0 or negative; the
// pattern is then drawn at the field's lower bound.
int effectiveLineSpacing(std::int32_t lineSpacing)
{
    return lineSpacing < 1 ? LineSpacingRange.min : lineSpacing;
}

// Each pixel of the picture is combined with the brush colour by a bitwise
// AND of red, green and blue, so its white ground takes the band's colour.
void paintPicture(QPainter &canvas, const QString &name, int x, int y)
{
    QImage picture = QImage(name).convertToFormat(QImage::Format_RGB32);
    const QRgb mask = canvas.brush().color().rgb();
    for (int row = 0; row < picture.height(); ++row) {
        auto *pixel = reinterpret_cast<QRgb *>(picture.scanLine(row));
        for (int column = 0; column < picture.width(); ++column)
            pixel[column] &= mask;
    }
    canvas.drawImage(x, y, picture);
}

// The frame with the pixels of its object mixed two thirds with the tint.
QImage tintObjectPixels(const OverlayView &view, int threshold)
{
    ObjectFinder finder(view.ground.background, threshold);
    const ObjectMask &mask = finder.find(view.frame);
    QImage tinted = view.frame.convertToFormat(QImage::Format_RGB32);
    const IntRect b = mask.bounds();
    for (int y = b.top; y < b.bottom; ++y) {
        auto *row = reinterpret_cast<QRgb *>(tinted.scanLine(y));
        for (int x = b.left; x < b.right; ++x)
            if (mask.contains(x, y))
                row[x] = qRgb((qRed(row[x]) + 2 * ObjectTint.red()) / 3, (qGreen(row[x]) + 2 * ObjectTint.green()) / 3,
                              (qBlue(row[x]) + 2 * ObjectTint.blue()) / 3);
    }
    return tinted;
}

}  // namespace

LayoutPreview::LayoutPreview(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(Size, Size);
}

void LayoutPreview::setSettings(const LayoutSettings &settings)
{
    settings_ = settings;
    update();
}

void LayoutPreview::setOverlayView(std::optional<OverlayView> view)
{
    view_ = std::move(view);
    tintedThreshold_ = -1;
    update();
}

bool LayoutPreview::showsObjectPixels() const
{
    return settings_.orientation == OverlayPicture && view_ && !view_->frame.isNull();
}

void LayoutPreview::paintEvent(QPaintEvent *)
{
    QPainter canvas(this);
    canvas.setClipRect(rect());
    canvas.setPen(LabelText);
    canvas.setBrush(Ground);
    canvas.fillRect(rect(), canvas.brush());

    const LabelBand label = measureLabelBand();
    if (showsObjectPixels()) {
        paintObjectPixels(canvas);
    } else if (settings_.orientation == OverlayPicture) {
        paintOverlay(canvas, label);
    } else {
        paintPattern(canvas);
        if (settings_.orientation == HorizontalStrips) {
            for (int i = -1; i <= 1; ++i)
                paintHorizontalStrip(canvas, label, i);
        } else if (settings_.orientation == VerticalStrips) {
            for (int i = -1; i <= 1; ++i)
                paintVerticalStrip(canvas, label, i);
        }
    }
    emit labelBandMeasured(label);
}

// Rows first, then columns; each line is one pixel wide.
void LayoutPreview::paintPattern(QPainter &canvas) const
{
    const int spacing = effectiveLineSpacing(settings_.lineSpacing);
    if (settings_.pattern & 1) {
        for (int y = 0; y < Size; y += spacing)
            canvas.fillRect(0, y, Size, 1, LineColor);
    }
    if (settings_.pattern & 2) {
        for (int x = 0; x < Size; x += spacing)
            canvas.fillRect(x, 0, 1, Size, LineColor);
    }
}

// The sequence direction moves the bands only; the picture shift follows the
// time order, so the figure always moves right (or down) from strip to strip.
int LayoutPreview::stripStart(int i) const
{
    const int direction = settings_.sequence == 0 ? 1 : -1;
    return i * direction * (settings_.stripGap + BandSize) + (Size - BandSize) / 2;
}

void LayoutPreview::paintHorizontalStrip(QPainter &canvas, const LabelBand &label, int i) const
{
    const int top = stripStart(i);
    const int bandLeft = settings_.stampSide == 0 ? label.width : 0;
    canvas.setBrush(HorizontalBandColor);
    canvas.fillRect(QRect(bandLeft, top, Size - label.width, BandSize), canvas.brush());
    paintPicture(canvas, QStringLiteral(":/pictures/HORIZONTAL.bmp"),
                 Size / 2 - PictureOffset + 2 * i * settings_.timeLapse, top);
    const int labelX = settings_.stampSide == 0 ? 0 : Size - label.width;
    paintLabel(canvas, labelX, top + (label.height + BandSize) / 2 - label.height, 0, i);
}

void LayoutPreview::paintVerticalStrip(QPainter &canvas, const LabelBand &label, int i) const
{
    const int left = stripStart(i);
    const int bandTop = settings_.stampSide == 0 ? label.width : 0;
    canvas.setBrush(VerticalBandColor);
    canvas.fillRect(QRect(left, bandTop, BandSize, Size - label.width), canvas.brush());
    paintPicture(canvas, QStringLiteral(":/pictures/VERTIKAL.bmp"), left,
                 Size / 2 - PictureOffset + 2 * i * settings_.timeLapse);
    const int labelY = settings_.stampSide == 0 ? label.width : Size;
    paintLabel(canvas, left + (BandSize - label.height) / 2, labelY, 90, i);
}

// A stroboscopic picture: the cyclist at three moments on the background,
// each later one over the earlier ones, with its time mark above it. The
// picture's white ground lets the background through, so only the figure is
// placed. The figures stand a time mark's width apart plus the picture
// shift of the time lapse, so the marks never cover each other.
void LayoutPreview::paintOverlay(QPainter &canvas, const LabelBand &label) const
{
    QImage figure = QImage(QStringLiteral(":/pictures/HORIZONTAL.bmp")).convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < figure.height(); ++row) {
        auto *pixel = reinterpret_cast<QRgb *>(figure.scanLine(row));
        for (int column = 0; column < figure.width(); ++column)
            if ((pixel[column] & RGB_MASK) == (qRgb(255, 255, 255) & RGB_MASK))
                pixel[column] = qRgba(0, 0, 0, 0);
    }
    const int step = label.width + 2 * settings_.timeLapse;
    const int top = (Size - figure.height()) / 2;
    for (int i = -1; i <= 1; ++i) {
        const int left = (Size - figure.width()) / 2 + i * step;
        canvas.drawImage(left, top, figure);
        paintLabel(canvas, left, top - label.height, 0, i);
    }
}

// The excerpt as large as it fits, centred.
void LayoutPreview::paintObjectPixels(QPainter &canvas)
{
    const int threshold = settings_.threshold > 0 ? settings_.threshold : view_->ground.automaticThreshold;
    if (threshold != tintedThreshold_) {
        tinted_ = tintObjectPixels(*view_, threshold);
        tintedThreshold_ = threshold;
    }
    const QSize fitted = tinted_.size().scaled(Size, Size, Qt::KeepAspectRatio);
    const QRect target(QPoint((Size - fitted.width()) / 2, (Size - fitted.height()) / 2), fitted);
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    canvas.drawImage(target, tinted_);
}

void LayoutPreview::paintLabel(QPainter &canvas, int x, int y, int angle, int i) const
{
    canvas.setBrush(colorFromColorRef(settings_.backColor));
    const double step = settings_.timeLapse / FramesPerSecond;
    drawRotatedLabel(canvas, x, y, angle, formatLabelTime((i + 1) * step, labelDecimals(step)));
}

}  // namespace strobilo
