#include "core/strip/LabelText.h"

#include "core/Geometry.h"
#include "core/strip/StripPlan.h"
#include "resources/Resources.h"

#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QTransform>

namespace strobilo {

QFont labelFont()
{
    ensureResourcesLoaded();
    QFont font(labelFontFamily());
    font.setPixelSize(13);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setKerning(false);
    // Monochrome glyphs with the font's own hinting: crisp on a strip image,
    // and independent of the machine's fontconfig settings.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias | QFont::NoFontMerging));
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

LabelBand measureLabelBand()
{
    const QFontMetrics metrics(labelFont());
    return LabelBand{metrics.horizontalAdvance(QStringLiteral("00:00")) + 4, metrics.height() + 4};
}

namespace {

QSize cellSize(const QFont &font, const QString &text)
{
    const QFontMetrics metrics(font);
    return QSize(qMax(1, metrics.horizontalAdvance(text)), qMax(1, metrics.height()));
}

int quarterTurns(int angle)
{
    return ((angle / 90) % 4 + 4) % 4;
}

// Where a cell of that size lands when turned by a multiple of 90 degrees
// about (x, y).
QRect turnedCell(int x, int y, int angle, const QSize &cell)
{
    const int turns = quarterTurns(angle);
    const int left = turns == 2 ? x - cell.width() : turns == 3 ? x - cell.height() : x;
    const int top = turns == 1 ? y - cell.width() : turns == 2 ? y - cell.height() : y;
    return QRect(QPoint(left, top), turns % 2 == 0 ? cell : cell.transposed());
}

// The upright cell: the text's advance by the font's height, filled with the
// background, glyphs on their baseline.
QImage renderUprightCell(const QFont &font, const QString &text, const QColor &background, const QColor &ink)
{
    const QFontMetrics metrics(font);
    QImage cell(cellSize(font, text), QImage::Format_RGB32);
    cell.fill(background);
    QPainter painter(&cell);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(0, metrics.ascent(), text);
    return cell;
}

}  // namespace

void prepareLabelFont()
{
    renderUprightCell(labelFont(), QStringLiteral("0"), Qt::white, Qt::black);
}

LabelDrawing timeLabels()
{
    return LabelDrawing{formatLabelTime, drawRotatedLabel, rotatedLabelExtent, prepareLabelFont};
}

IntRect rotatedLabelExtent(int x, int y, int angle, const QString &text)
{
    if (text.isEmpty())
        return IntRect{x, y, x, y};
    const QSize cell = cellSize(labelFont(), text);
    QRect covered = turnedCell(x, y, angle, cell);
    if (angle % 90 != 0)
        // Turned pixels can reach a pixel beyond the exact corners.
        covered = QTransform().translate(x, y).rotate(-angle).mapRect(QRectF(QPointF(0, 0), QSizeF(cell)))
                      .toAlignedRect()
                      .adjusted(-1, -1, 1, 1);
    return toIntRect(covered);
}

void drawRotatedLabel(QPainter &canvas, int x, int y, int angle, const QString &text)
{
    const QFont font = labelFont();
    if (!text.isEmpty()) {
        const QImage cell = renderUprightCell(font, text, canvas.brush().color(), canvas.pen().color());
        // Quarter turns are done on the pixels themselves, so a turned label is
        // exactly the upright one turned; other angles go through the canvas.
        if (angle % 90 == 0) {
            const QImage turned = cell.transformed(QTransform().rotate(-90.0 * quarterTurns(angle)));
            canvas.drawImage(turnedCell(x, y, angle, cell.size()).topLeft(), turned);
        } else {
            canvas.save();
            canvas.translate(x, y);
            canvas.rotate(-angle);
            canvas.drawImage(0, 0, cell);
            canvas.restore();
        }
    }
    canvas.setFont(font);
}

QString formatLabelTime(double seconds, int decimals)
{
    const QString separator = QLocale().decimalPoint();
    // A separator that is not one plain character is put in afterwards.
    const bool plain = separator.size() == 1 && separator.at(0).unicode() < 0x80;
    const QString text = QString::fromStdString(formatStampTime(seconds, plain ? separator.at(0).toLatin1() : '.', decimals));
    return plain ? text : QString(text).replace(QLatin1Char('.'), separator);
}

}  // namespace strobilo
