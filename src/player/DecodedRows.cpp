/*
 * Copies the decoder rows behind a range of picture rows into a caller's buffer and later converts
 * parts of those bytes into an image. The band of rows and the layout of the planes, one after
 * another, are fixed at construction from a sample frame, and keep fills that layout from the
 * current picture. To show a narrower range, the caller gets its byte spans from spansFor and
 * passes show one pointer per plane, in the same order. Both derive the band from top and bottom,
 * so they must be given the same values.
 */
#include "player/DecodedRows.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cstring>
#include <utility>

namespace strobilo {

namespace {

// Kept rows start on the boundaries the converter's vector code likes, as
// they do in the decoder's own pictures.
constexpr int keptRowAlignment = 64;

// A frame that carries only a picture's kind, for asking the converter
// about bands.
AVFrame shapeOf(const AVFrame *frame)
{
    // The data pointers stay null and no buffer is referenced, so the shape does not keep the
    // sample's picture alive.
    AVFrame shape{};
    shape.format = frame->format;
    shape.width = frame->width;
    shape.height = frame->height;
    return shape;
}

// Rounds up so that an odd last row keeps its chroma: 5 rows with shift 1 give 3.
int chromaRows(int rows, int shift) { return shift <= 0 ? rows : (rows + (1 << shift) - 1) >> shift; }

}  // namespace

std::unique_ptr<DecodedRowsKeeper> DecodedRowsKeeper::make(const FrameConverter &like, const AVFrame *sample, int top,
                                                           int bottom, CurrentPicture current)
{
    if (!sample)
        return nullptr;
    const auto format = static_cast<AVPixelFormat>(sample->format);
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(format);
    // Palette formats keep a colour table in their second plane, not rows, and bitstream formats
    // pack pixels without regard to byte boundaries, so copying plane by plane does not suit them.
    if (!desc || (desc->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM)))
        return nullptr;
    FrameConverter converter = like.twin();
    const std::optional<FrameConverter::RowBand> band = converter.bandFor(sample, top, bottom);
    if (!band)
        return nullptr;
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<DecodedRowsKeeper>(
        new DecodedRowsKeeper(std::move(converter), sample, *band, std::move(current)));
}

DecodedRowsKeeper::DecodedRowsKeeper(FrameConverter converter, const AVFrame *sample, FrameConverter::RowBand band,
                                     CurrentPicture current)
    : converter_(std::move(converter))
    , current_(std::move(current))
    , shape_(shapeOf(sample))
    , band_(band)
{
    const auto format = static_cast<AVPixelFormat>(shape_.format);
    int lineBytes[4] = {};
    av_image_fill_linesizes(lineBytes, format, shape_.width);
    planes_ = av_pix_fmt_count_planes(format);
    const int rows = band.end - band.first;
    // For 8-bit planes 1000, 500 and 500 bytes wide, 100 rows and shifts 0, 1, 1, the kept rows
    // take 1024, 512 and 512 bytes. The planes then start at 0, 102400 and 128000, and bytes_ ends
    // at 153600.
    for (int plane = 0; plane < planes_; ++plane) {
        copyBytes_[plane] = lineBytes[plane];
        rowBytes_[plane] = FFALIGN(lineBytes[plane], keptRowAlignment);
        planeRows_[plane] = chromaRows(rows, band_.shifts[plane]);
        planeOffset_[plane] = bytes_;
        bytes_ += std::int64_t(rowBytes_[plane]) * planeRows_[plane];
    }
}

// Band, row sizes and offsets hold only for this format and size, so a picture that differs in
// either cannot be kept.
bool DecodedRowsKeeper::isLike(const AVFrame *frame) const
{
    return frame && frame->format == shape_.format && frame->width == shape_.width && frame->height == shape_.height;
}

// The buffer must have room for bytes(). On false nothing has been written to it.
bool DecodedRowsKeeper::keep(uchar *into)
{
    const AVFrame *frame = current_();
    if (!isLike(frame))
        return false;
    for (int plane = 0; plane < planes_; ++plane) {
        const int first = band_.first >> band_.shifts[plane];
        // The picture's own line size may differ from rowBytes_, so rows are copied one stride to
        // another. Only copyBytes_ of each row are written; the padding keeps whatever the buffer
        // held.
        av_image_copy_plane(into + planeOffset_[plane], rowBytes_[plane],
                            frame->data[plane] + std::ptrdiff_t(first) * frame->linesize[plane], frame->linesize[plane],
                            copyBytes_[plane], planeRows_[plane]);
    }
    return true;
}

FrameConverter::RowBand DecodedRowsKeeper::bandFor(int top, int bottom) const
{
    // Within the kept band, which a narrower range's band always is; held
    // to it all the same, so that no row outside is ever read.
    const FrameConverter::RowBand band = converter_.bandFor(&shape_, top, bottom).value_or(band_);
    return {std::max(band.first, band_.first), std::min(band.end, band_.end), band.shifts};
}

std::int64_t DecodedRowsKeeper::offsetOf(int plane, int storedRow) const
{
    // Both rows are shifted before subtracting, matching the first row keep copies: in a band
    // starting at 40, stored row 60 with shift 1 is 30 - 20 = 10 rows into the plane.
    const int row = (storedRow >> band_.shifts[plane]) - (band_.first >> band_.shifts[plane]);
    return planeOffset_[plane] + std::int64_t(row) * rowBytes_[plane];
}

std::vector<ByteSpan> DecodedRowsKeeper::spansFor(int top, int bottom) const
{
    const FrameConverter::RowBand band = bandFor(top, bottom);
    std::vector<ByteSpan> spans;
    for (int plane = 0; plane < planes_; ++plane) {
        const std::int64_t from = offsetOf(plane, band.first);
        const std::int64_t rows = chromaRows(band.end - band.first, band_.shifts[plane]);
        // The limit keeps a rounded-up chroma count from reaching into the next plane or past the
        // buffer.
        const std::int64_t to = std::min(from + rows * rowBytes_[plane],
                                         planeOffset_[plane] + std::int64_t(planeRows_[plane]) * rowBytes_[plane]);
        spans.push_back({from, to - from});
    }
    return spans;
}

std::int64_t DecodedRowsKeeper::showingBytes(int top, int bottom) const
{
    const FrameConverter::RowBand band = bandFor(top, bottom);
    // Counts the converted rows at 4 bytes a pixel plus the kept bytes they are made from; 20 rows
    // 1000 pixels wide add 80000 bytes to the spans.
    std::int64_t bytes = 4 * std::int64_t(shape_.width) * (band.end - band.first);
    for (const ByteSpan &span : spansFor(top, bottom))
        bytes += span.length;
    return bytes;
}

QImage DecodedRowsKeeper::show(const uchar *const spans[], int top, int bottom, QPoint &origin)
{
    const FrameConverter::RowBand band = bandFor(top, bottom);
    // Each plane's span starts at the plane's row band.first.
    const uint8_t *sources[4] = {};
    for (int plane = 0; plane < planes_; ++plane)
        sources[plane] = spans[plane];
    // The strides passed are the padded ones keep wrote with, not those of the decoder's picture.
    const FrameConverter::Part part =
        converter_.convertBandInto(sources, rowBytes_, static_cast<AVPixelFormat>(shape_.format), band, shown_);
    // Kept rows span the picture's full width, so only the top can differ from 0.
    origin = QPoint(0, part.top);
    return part.image;
}

}  // namespace strobilo
