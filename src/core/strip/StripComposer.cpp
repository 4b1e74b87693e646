/*
 * Draws into a 32-bit canvas and converts its rows to the output format, either into a second
 * full-size picture or, given a sink, through a one-row buffer. Drawing goes through touchRows
 * first, which lays the ground down to the lowest row touched and marks those rows as due for
 * conversion; settleRows and finish then convert. Three row counts tie this together: groundRows_
 * says how far the ground reaches, handedOut_ how many rows the sink has had, and heldTop_ which
 * strip row sits in canvas row 0. With a sink, drawing must stay below the rows already handed
 * out. Indexed output also needs a palette prepared on another thread.
 */
#include "core/strip/StripComposer.h"

#include "core/Geometry.h"

#include <QPainter>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace strobilo {

namespace {

// The labels are 10-point text; at 96 dots per inch that is 13 pixels, the
// size they have on screen.
constexpr int LabelDotsPerMeter = 3780;

// Pixel index of the i-th destination pixel along an axis whose source
// span runs from first to second corner (second excluded, either order).
int sourceIndex(int first, int second, int i)
{
    // Reversed corners 10 and 6 give 9, 8, 7, 6 for i = 0 to 3: the pixels of the span 6 to 10,
    // read backwards.
    return second >= first ? first + i : first - 1 - i;
}

}  // namespace

QRgb colorFromBgr(std::int32_t bgr)
{
    // Shifting is done unsigned so that a negative value brings no sign bits in; the top byte is
    // ignored. 0x00FF8000 gives red 0, green 128, blue 255.
    const auto v = static_cast<std::uint32_t>(bgr);
    return qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

void prepareLabelPainter(QPainter &painter, QRgb boxColor)
{
    painter.setBrush(QColor(boxColor));
    painter.setBackground(QColor(boxColor));
    // Without opaque mode the painter would leave the background behind the text unfilled, and the
    // box colour would not show there.
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setPen(QColor(Qt::black));
}

std::vector<PatternLine> patternLines(std::int32_t canvasWidth, std::int32_t canvasHeight, std::int32_t pattern,
                                      std::int32_t lineSpacing)
{
    // A step of 0 or less would keep the loops below from ever reaching their end.
    if (lineSpacing < 1)
        throw std::invalid_argument("line spacing must be at least 1");
    std::vector<PatternLine> lines;
    // The counters have 64 bits because adding the spacing to a position near the 32-bit limit
    // would overflow. A height of 25 with spacing 10 gives lines at 0, 10 and 20.
    if (pattern & 1)
        for (std::int64_t y = 0; y < canvasHeight; y += lineSpacing)
            lines.push_back({{0, std::int32_t(y)}, {canvasWidth, std::int32_t(y)}});
    if (pattern & 2)
        for (std::int64_t x = 0; x < canvasWidth; x += lineSpacing)
            lines.push_back({{std::int32_t(x), 0}, {std::int32_t(x), canvasHeight}});
    return lines;
}

StripComposer::StripComposer(const StripPlan &plan, const LayoutSettings &settings, RowSink rows)
    : width_(plan.canvasWidth)
    , height_(plan.canvasHeight)
    , rows_(std::move(rows))
    , labelBoxColor_(colorFromBgr(settings.backColor))
    , pixelFormat_(settings.pixelFormat)
{
    if (pixelFormat_ != 0 && pixelFormat_ != 1)
        throw std::invalid_argument("pixel format must be 0 or 1");
    ensureImageCanBeCreated(plan.canvasWidth, plan.canvasHeight);
    // Splitting keeps the order of patternLines, so horizontalLines_ stays sorted by y, which the
    // binary search in layGroundThrough relies on.
    for (const PatternLine &line : patternLines(plan.canvasWidth, plan.canvasHeight, settings.pattern, settings.lineSpacing))
        (line.from.y == line.to.y ? horizontalLines_ : verticalLines_).push_back(line);

    // With a sink, canvas_ stays null here and gets its first rows in holdRowsThrough; settled_
    // stays empty and must not be indexed.
    if (rows_) {
        rowBuffer_.resize(static_cast<std::size_t>(width_) * (pixelFormat_ == 0 ? 1 : 3));
    } else {
        const QSize size(width_, height_);
        canvas_ = requireAllocated(QImage(size, QImage::Format_RGB32), size);
        canvas_.setDotsPerMeterX(LabelDotsPerMeter);
        canvas_.setDotsPerMeterY(LabelDotsPerMeter);
        settled_.assign(static_cast<std::size_t>(height_), false);
    }
    // The colour table's lookup cells take a while to work out; that
    // happens beside the capture instead of at its end.
    if (pixelFormat_ == 0)
        paletteReady_ = std::async(std::launch::async, [] { HalftonePalette::instance(); }).share();
}

// Row y must be among the held rows. The pointer is good only until holdRowsThrough runs again,
// since that may move the rows or replace the image.
QRgb *StripComposer::canvasRow(int y) const
{
    return reinterpret_cast<QRgb *>(canvas_.scanLine(y - heldTop_));
}

// Needs groundRows_ to be at least handedOut_. Example: 80 rows held from 60 on, 100 handed out,
// ground down to 130, room wanted through 150. The 50 rows needed fit, so the 30 kept rows move
// from canvas row 40 to row 0 and heldTop_ becomes 100.
void StripComposer::holdRowsThrough(int row) const
{
    if (row - heldTop_ <= canvas_.height())
        return;
    // Rows handed out make room; the rows still held move up to the top.
    const int kept = groundRows_ - handedOut_;
    const int first = handedOut_ - heldTop_;
    const int needed = row - handedOut_;
    const std::size_t rowBytes = std::size_t(width_) * sizeof(QRgb);
    if (needed > canvas_.height()) {
        // Doubling keeps reallocations rare as the demand grows. The cap is the number of rows not
        // yet handed out, which is never less than needed because row is at most height_.
        const QSize size(width_, std::min(height_ - handedOut_, std::max({needed, 2 * canvas_.height(), 64})));
        QImage larger = requireAllocated(QImage(size, QImage::Format_RGB32), size);
        larger.setDotsPerMeterX(LabelDotsPerMeter);
        larger.setDotsPerMeterY(LabelDotsPerMeter);
        for (int y = 0; y < kept; ++y)
            std::memcpy(larger.scanLine(y), canvas_.constScanLine(first + y), rowBytes);
        canvas_ = std::move(larger);
    } else {
        // Here first is above 0, so going from the top down reads each row before it is
        // overwritten.
        for (int y = 0; y < kept; ++y)
            std::memmove(canvas_.scanLine(y), canvas_.constScanLine(first + y), rowBytes);
    }
    heldTop_ = handedOut_;
}

// Each row is laid once, when groundRows_ passes it; laying it again would wipe out what has been
// drawn there.
void StripComposer::layGroundThrough(int row) const
{
    // Row by row: a column at a time would walk the whole canvas once for
    // every vertical line. All lines have the same colour, so the order
    // within a row does not matter.
    row = std::min(row, height_);
    if (groundRows_ >= row)
        return;
    // Room has to be made before canvasRow is used, as this can change both heldTop_ and the
    // image.
    if (rows_)
        holdRowsThrough(row);
    // Finds the first line not above the new rows: with lines at 0, 10 and 20 and ground down to
    // 11, it starts at 20. From there the iterator only moves forward along with y.
    auto nextHorizontal = std::lower_bound(horizontalLines_.begin(), horizontalLines_.end(), groundRows_,
                                           [](const PatternLine &line, int y) { return line.from.y < y; });
    for (int y = groundRows_; y < row; ++y) {
        QRgb *line = canvasRow(y);
        // The ground is always white; BackColor only fills the label boxes.
        std::fill(line, line + width_, qRgb(255, 255, 255));
        for (; nextHorizontal != horizontalLines_.end() && nextHorizontal->from.y == y; ++nextHorizontal)
            std::fill(line + nextHorizontal->from.x, line + nextHorizontal->to.x, PatternLineColor);
        for (const PatternLine &vertical : verticalLines_)
            if (vertical.from.y <= y && y < vertical.to.y)
                line[vertical.from.x] = PatternLineColor;
    }
    groundRows_ = row;
}

// Has to run before anything is written to the canvas: ground laid afterwards would cover the
// drawing, and a row still marked settled would not be converted again.
void StripComposer::touchRows(int top, int bottom)
{
    top = std::max(top, 0);
    bottom = std::min(bottom, height_);
    if (top >= bottom)
        return;
    // Tested on the clipped range: with 100 rows handed out, a range starting at 99 throws and one
    // starting at 100 goes on, while a range wholly outside the canvas has already returned.
    if (top < handedOut_)
        throw RowsAlreadyWritten();
    layGroundThrough(bottom);
    if (!rows_)
        for (int y = top; y < bottom; ++y)
            settled_[static_cast<std::size_t>(y)] = false;
}

QImage newFormattedImage(QSize size, std::int32_t pixelFormat)
{
    const QImage::Format format = pixelFormat == 0 ? QImage::Format_Indexed8 : QImage::Format_RGB888;
    // QImage leaves these pixels uninitialised, so each row has to be written before the picture
    // is used.
    QImage image = requireAllocated(QImage(size, format), size);
    if (pixelFormat == 0)
        image.setColorTable(HalftonePalette::instance().colorTable());
    image.setDotsPerMeterX(LabelDotsPerMeter);
    image.setDotsPerMeterY(LabelDotsPerMeter);
    return image;
}

const QImage &StripComposer::canvas() const
{
    if (rows_)
        throw std::logic_error("a composer handing out rows keeps no canvas");
    // Rows that no drawing has reached still lack their white and pattern, so they are laid before
    // the canvas is shown.
    layGroundThrough(height_);
    return canvas_;
}

// Creates the matcher and the formatted picture on first use. A false answer loses nothing: the
// rows stay unsettled and finish converts them.
bool StripComposer::readyToSettle()
{
    if (pixelFormat_ == 0 && !matcher_) {
        // Rows handed out cannot wait: the sink is the only place they go.
        if (rows_)
            paletteReady_.wait();
        else if (paletteReady_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return false;
        matcher_.emplace();
    }
    if (formatted_.isNull() && !rows_)
        formatted_ = newFormattedImage(canvas_.size(), pixelFormat_);
    return true;
}

void StripComposer::formatRow(const QRgb *in, uchar *out)
{
    if (pixelFormat_ == 0) {
        matcher_->indexRow(in, out, width_);
    } else {
        // Alpha is dropped; pixel 2 goes to bytes 6, 7 and 8.
        for (int x = 0; x < width_; ++x) {
            out[3 * x] = static_cast<uchar>(qRed(in[x]));
            out[3 * x + 1] = static_cast<uchar>(qGreen(in[x]));
            out[3 * x + 2] = static_cast<uchar>(qBlue(in[x]));
        }
    }
}

void StripComposer::settleRow(int y)
{
    formatRow(canvasRow(y), formatted_.scanLine(y));
    settled_[static_cast<std::size_t>(y)] = true;
}

// Relies on readyToSettle having succeeded, as formatRow uses the matcher for indexed output.
void StripComposer::handOutRows(int bottom)
{
    layGroundThrough(bottom);
    for (int y = handedOut_; y < bottom; ++y) {
        formatRow(canvasRow(y), rowBuffer_.data());
        // The same buffer serves every row, so the sink must use or copy the bytes before it
        // returns.
        rows_(y, rowBuffer_.data());
    }
    // The maximum keeps the count from falling back when bottom lies above rows already handed
    // out.
    handedOut_ = std::max(handedOut_, bottom);
}

void StripComposer::settleRows(int top, int bottom)
{
    top = std::max(top, 0);
    bottom = std::min(bottom, height_);
    if (top >= bottom || !readyToSettle())
        return;
    if (rows_) {
        // With 100 rows handed out, settling 80 to 150 or 100 to 150 sends rows 100 to 149.
        // Settling 120 to 150 sends nothing, because rows 100 to 119 have not been released.
        if (top <= handedOut_)
            handOutRows(bottom);
        return;
    }
    layGroundThrough(bottom);
    for (int y = top; y < bottom; ++y)
        if (!settled_[static_cast<std::size_t>(y)])
            settleRow(y);
}

void StripComposer::copyExcerpt(const QImage &source, const IntRect &sourceRect, const IntRect &destRect)
{
    const int width = destRect.right - destRect.left;
    const int height = destRect.bottom - destRect.top;
    // A destination with reversed corners has a negative size and is refused here too; only the
    // source may be reversed.
    if (width != std::abs(sourceRect.right - sourceRect.left) || height != std::abs(sourceRect.bottom - sourceRect.top))
        throw std::invalid_argument("excerpt and destination differ in size");
    if (width <= 0 || height <= 0)
        return;
    touchRows(destRect.top, destRect.bottom);

    const QImage rgb = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    const bool mirrored = sourceRect.right < sourceRect.left;
    // Columns i of the excerpt that land on the canvas, and those of them
    // whose source pixel lies inside the source picture.
    const int destFirst = std::max(0, -destRect.left);
    const int destEnd = std::min(width, width_ - destRect.left);
    // Source columns -5 to 15 of a picture 10 wide give 5 and 15: columns 0 to 4 and 15 to 19 turn
    // black. Mirrored from 12 to 4, the first is 2, as columns 0 and 1 would read pixels 11 and
    // 10.
    const int sourceFirst = std::max(destFirst, mirrored ? sourceRect.left - rgb.width() : -sourceRect.left);
    const int sourceEnd = std::min(destEnd, mirrored ? sourceRect.left : rgb.width() - sourceRect.left);
    const QRgb outside = qRgb(0, 0, 0);

    for (int j = 0; j < height; ++j) {
        const int dy = destRect.top + j;
        if (dy < 0 || dy >= height_ || destFirst >= destEnd)
            continue;
        // dst is indexed by excerpt column: with destRect.left at -3, the first column written is
        // 3, which is canvas pixel 0.
        QRgb *dst = canvasRow(dy) + destRect.left;
        const int sy = sourceIndex(sourceRect.top, sourceRect.bottom, j);
        // An empty source range is handled here because the fills below expect sourceFirst and
        // sourceEnd to lie in order within the destination range.
        if (sy < 0 || sy >= rgb.height() || sourceFirst >= sourceEnd) {
            std::fill(dst + destFirst, dst + destEnd, outside);
            continue;
        }
        std::fill(dst + destFirst, dst + sourceFirst, outside);
        std::fill(dst + sourceEnd, dst + destEnd, outside);
        const auto *src = reinterpret_cast<const QRgb *>(rgb.constScanLine(sy));
        if (mirrored) {
            for (int i = sourceFirst; i < sourceEnd; ++i)
                dst[i] = src[sourceRect.left - 1 - i];
        } else {
            std::copy(src + sourceRect.left + sourceFirst, src + sourceRect.left + sourceEnd, dst + sourceFirst);
        }
    }
}

void StripComposer::drawLabel(const IntPoint &at, int angle, const QString &text, const LabelPainter &paint)
{
    // Without an extent the label may paint anywhere, so every row counts as touched. With a sink
    // this throws once a row has been handed out, and until then makes the canvas hold the full
    // height.
    touchRows(0, height_);
    QPainter painter(&canvas_);
    painter.translate(0, -heldTop_);
    paintLabel(painter, at, angle, text, paint);
}

void StripComposer::drawLabel(const IntPoint &at, int angle, const QString &text, const LabelPainter &paint,
                              const IntRect &extent)
{
    touchRows(extent.top, extent.bottom);
    QPainter painter(&canvas_);
    // Read after touchRows, which can change heldTop_; the shift lets labels use strip coordinates
    // whatever rows are held.
    painter.translate(0, -heldTop_);
    // Set after the shift, so extent is taken in strip coordinates. Paint outside it would land on
    // rows that touchRows has not prepared.
    painter.setClipRect(toQRect(extent));
    paintLabel(painter, at, angle, text, paint);
}

void StripComposer::paintLabel(QPainter &painter, const IntPoint &at, int angle, const QString &text,
                               const LabelPainter &paint) const
{
    prepareLabelPainter(painter, labelBoxColor_);
    paint(painter, at.x, at.y, angle, text);
}

StripImage StripComposer::finish()
{
    // Without this wait readyToSettle could answer false when there is no sink, and settleRows
    // would leave rows unconverted.
    if (pixelFormat_ == 0)
        paletteReady_.wait();
    readyToSettle();
    if (rows_) {
        handOutRows(height_);
        return StripImage();
    }
    settleRows(0, height_);
    return StripImage::fromFormatted(formatted_);
}

}  // namespace strobilo
