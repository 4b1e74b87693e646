#include "ui/layout/LayoutPreview.h"

#include "core/LayoutSettings.h"
#include "ui/layout/ColorRef.h"

#include <QImage>
#include <QPainter>

namespace strobilo {

namespace {

const QColor HorizontalBandColor(192, 255, 192);
const QColor VerticalBandColor(192, 192, 255);
const QColor LabelBackground(255, 255, 255);
const QColor LineColor(0, 0, 0);

}  // namespace

int TLayoutPreview::effectiveLineSpacing(std::int32_t lineSpacing)
{
    return lineSpacing < 1 ? LineSpacingRange.min : lineSpacing;
}

LabelBand TLayoutPreview::paint(QPainter &canvas, const PreviewInput &input)
{
    canvas.setPen(LineColor);
    canvas.setBrush(colorFromColorRef(input.backColor));
    canvas.fillRect(QRect(QPoint(0, 0), input.dialogClientSize), canvas.brush());
    paintPattern(canvas, input);

    const LabelBand label = measureLabelBand();
    if (input.orientation == 0) {
        for (int i = -1; i <= 1; ++i)
            paintHorizontalStrip(canvas, input, label, i);
    } else if (input.orientation == 1) {
        for (int i = -1; i <= 1; ++i)
            paintVerticalStrip(canvas, input, label, i);
    }
    return label;
}

// Rows first, then columns; each line is one pixel wide and runs out to the
// dialog's size, beyond the preview, where the clip ends it.
void TLayoutPreview::paintPattern(QPainter &canvas, const PreviewInput &input)
{
    const int spacing = effectiveLineSpacing(input.lineSpacing);
    if (input.pattern & 1) {
        for (int y = 0; y < Size; y += spacing)
            canvas.fillRect(0, y, input.dialogOuterSize.width(), 1, LineColor);
    }
    if (input.pattern & 2) {
        for (int x = 0; x < Size; x += spacing)
            canvas.fillRect(x, 0, 1, input.dialogOuterSize.height(), LineColor);
    }
}

// The sequence direction moves the bands only; the picture shift follows the
// time order, so the figure always moves right (or down) from strip to strip.
int TLayoutPreview::stripStart(const PreviewInput &input, int i)
{
    const int direction = input.sequence == 0 ? 1 : -1;
    return i * direction * (input.stripGap + BandSize) + (Size - BandSize) / 2;
}

void TLayoutPreview::paintHorizontalStrip(QPainter &canvas, const PreviewInput &input, const LabelBand &label, int i)
{
    const int top = stripStart(input, i);
    const int bandLeft = input.stampSide == 0 ? label.width : 0;
    canvas.setBrush(HorizontalBandColor);
    canvas.fillRect(QRect(bandLeft, top, Size - label.width, BandSize), canvas.brush());
    paintPicture(canvas, ":/pictures/HORIZONTAL.bmp", Size / 2 - PictureOffset + 2 * i * input.timeLapse, top);
    const int labelX = input.stampSide == 0 ? 0 : Size - label.width;
    paintLabel(canvas, input, labelX, top + (label.height + BandSize) / 2 - label.height, 0, i);
}

void TLayoutPreview::paintVerticalStrip(QPainter &canvas, const PreviewInput &input, const LabelBand &label, int i)
{
    const int left = stripStart(input, i);
    const int bandTop = input.stampSide == 0 ? label.width : 0;
    canvas.setBrush(VerticalBandColor);
    canvas.fillRect(QRect(left, bandTop, BandSize, Size - label.width), canvas.brush());
    paintPicture(canvas, ":/pictures/VERTIKAL.bmp", left, Size / 2 - PictureOffset + 2 * i * input.timeLapse);
    const int labelY = input.stampSide == 0 ? label.width : Size;
    paintLabel(canvas, input, left + (BandSize - label.height) / 2, labelY, 90, i);
}

// Each pixel of the picture is combined with the brush colour by a bitwise
// AND of red, green and blue, so its white ground takes the band's colour.
void TLayoutPreview::paintPicture(QPainter &canvas, const char *name, int x, int y)
{
    QImage picture = QImage(QString::fromLatin1(name)).convertToFormat(QImage::Format_RGB32);
    const QRgb mask = canvas.brush().color().rgb();
    for (int row = 0; row < picture.height(); ++row) {
        auto *pixel = reinterpret_cast<QRgb *>(picture.scanLine(row));
        for (int column = 0; column < picture.width(); ++column)
            pixel[column] &= mask;
    }
    canvas.drawImage(x, y, picture);
}

void TLayoutPreview::paintLabel(QPainter &canvas, const PreviewInput &input, int x, int y, int angle, int i)
{
    canvas.setBrush(LabelBackground);
    drawRotatedLabel(canvas, x, y, angle, formatLabelTime((i + 1) * input.timeLapse / FramesPerSecond));
}

}  // namespace strobilo
