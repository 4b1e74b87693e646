#include "player/FrameConverter.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
}

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace strobilo {

namespace {

// Row alignment that lets the converter's widest vector code run.
constexpr int rowAlignment = 64;

// Whether the picture's size lies off its chroma grid (odd sizes in 4:2:0).
bool offChromaGrid(const AVFrame *frame)
{
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    return desc
        && (frame->width % (1 << desc->log2_chroma_w) != 0 || frame->height % (1 << desc->log2_chroma_h) != 0);
}

// The fast path gives FFmpeg's own pictures on the chroma grid. Off it, for
// codecs that store the odd size itself (FFV1), it misplaces the chroma of
// the last column and row; the bicubic flags FFmpeg's tools convert with
// give their pictures exactly there.
int conversionFlags(const AVFrame *frame)
{
    return offChromaGrid(frame) ? SWS_BICUBIC : SWS_FAST_BILINEAR;
}

// Rows converted beyond a part at each end, for converters whose chroma
// filters reach into neighbouring rows; a multiple of every chroma grid.
constexpr int partMargin = 8;

// Whether the converter makes each pair of rows from those rows' own
// samples alone, so that a band needs no rows beyond it: FFmpeg's unscaled
// path from planar 4:2:0 and 4:2:2 (full range too) to RGB, which it takes
// for an even number of rows. Bands of other kinds, and of pictures of an
// odd height, go through its filters.
bool convertsRowPairsAlone(AVPixelFormat format, int pictureHeight)
{
    switch (format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVA420P:
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P:
        return pictureHeight % 2 == 0;
    default:
        return false;
    }
}

// Band heights whose converters are kept.
constexpr std::size_t MostPartScales = 4;

// How far each plane's rows are subsampled; false when a band of rows of
// this format cannot be converted on its own exactly as within the whole
// picture.
bool rowShiftsOf(AVPixelFormat format, std::array<int, 4> &shifts)
{
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(format);
    if (!desc || (desc->flags & AV_PIX_FMT_FLAG_HWACCEL))
        return false;
    shifts.fill(0);
    const bool subsampledChroma = !(desc->flags & AV_PIX_FMT_FLAG_RGB) && desc->nb_components >= 3;
    for (int c = 0; c < desc->nb_components; ++c)
        if (subsampledChroma && (c == 1 || c == 2))
            shifts[desc->comp[c].plane] = desc->log2_chroma_h;
    // A palette is no plane of rows.
    if (desc->flags & AV_PIX_FMT_FLAG_PAL)
        shifts[1] = -1;
    return true;
}

// An RGB32 image whose rows suit the converter's vector code; null when
// memory runs out.
QImage alignedImage(int width, int height)
{
    const int stride = FFALIGN(width * 4, rowAlignment);
    auto *pixels = static_cast<uchar *>(av_malloc(static_cast<size_t>(stride) * height));
    if (!pixels)
        return {};
    return QImage(pixels, width, height, stride, QImage::Format_RGB32, av_free, pixels);
}

}  // namespace

FrameConverter::FrameConverter(int width, int height, int rotation)
    : width_(width), height_(height), rotation_(rotation)
{
}

QSize FrameConverter::uprightSize() const
{
    return rotation_ % 180 == 0 ? QSize(width_, height_) : QSize(height_, width_);
}

QImage FrameConverter::targetImage()
{
    // Pictures handed out two conversions ago are usually let go by then
    // (the display keeps only the latest); their memory is reused, which
    // spares a fresh, page-faulting allocation for every frame.
    QImage &reusable = rotation_ == 0 ? handedOut_[1] : unrotated_;
    if (!reusable.isNull() && reusable.isDetached())
        return std::exchange(reusable, QImage());
    return alignedImage(width_, height_);
}

QImage FrameConverter::convert(const AVFrame *frame)
{
    scale_.reset(sws_getCachedContext(scale_.release(), frame->width, frame->height,
                                      static_cast<AVPixelFormat>(frame->format), width_, height_, AV_PIX_FMT_RGB32,
                                      conversionFlags(frame), nullptr, nullptr, nullptr));
    if (!scale_)
        return {};
    QImage image = targetImage();
    if (image.isNull())
        return {};
    uint8_t *targets[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    sws_scale(scale_.get(), frame->data, frame->linesize, 0, frame->height, targets, strides);
    if (rotation_ != 0) {
        unrotated_ = std::move(image);
        image = unrotated_.transformed(QTransform().rotate(rotation_));
    }
    handedOut_[1] = handedOut_[0];
    handedOut_[0] = image;
    return image;
}

QImage FrameConverter::partTarget(int height)
{
    if (!partImage_.isNull() && partImage_.isDetached() && partImage_.height() == height)
        return std::exchange(partImage_, QImage());
    return alignedImage(width_, height);
}

std::optional<FrameConverter::RowBand> FrameConverter::bandFor(const AVFrame *frame, int top, int bottom) const
{
    const auto format = static_cast<AVPixelFormat>(frame->format);
    std::array<int, 4> shifts;
    // Quarter turns make upright rows stored columns; such pictures,
    // pictures that need scaling and pictures off their chroma grid are
    // converted whole.
    if (rotation_ % 180 != 0 || frame->width != width_ || frame->height != height_ || offChromaGrid(frame)
        || !rowShiftsOf(format, shifts))
        return std::nullopt;

    // Bands start on the chroma grid and on an even row, since the
    // converter's fast paths take rows in pairs; and they have the
    // picture's parity of rows, which decides whether those paths apply.
    const int grid = std::max(2, 1 << std::max({0, shifts[1], shifts[2]}));
    const int margin = convertsRowPairsAlone(format, height_) ? 0 : partMargin;
    const int storedTop = rotation_ == 0 ? top : height_ - bottom;
    const int storedBottom = rotation_ == 0 ? bottom : height_ - top;
    int first = std::clamp(storedTop - margin, 0, height_) / grid * grid;
    int end = std::min(height_, (std::clamp(storedBottom + margin, 0, height_) + grid - 1) / grid * grid);
    if (end <= first)
        return std::nullopt;
    if ((end - first) % 2 != height_ % 2) {
        if (end < height_)
            ++end;
        else
            --first;
    }
    return RowBand{first, end, shifts};
}

FrameConverter::Part FrameConverter::convertPart(const AVFrame *frame, int top, int bottom)
{
    const std::optional<RowBand> band = bandFor(frame, top, bottom);
    if (!band)
        return Part{convert(frame), 0};
    const uint8_t *sources[4] = {};
    for (int plane = 0; plane < 4; ++plane) {
        if (!frame->data[plane])
            continue;
        const int shift = band->shifts[plane];
        const int row = shift < 0 ? 0 : band->first >> shift;
        sources[plane] = frame->data[plane] + static_cast<ptrdiff_t>(row) * frame->linesize[plane];
    }
    QImage image = partTarget(band->end - band->first);
    if (image.isNull() || !convertRows(sources, frame->linesize, static_cast<AVPixelFormat>(frame->format), image))
        return {};
    partImage_ = image;
    return upright(image, *band);
}

FrameConverter::Part FrameConverter::convertBandInto(const uint8_t *const sources[4], const int linesizes[4],
                                                     AVPixelFormat format, RowBand band, QImage &target)
{
    const int rows = band.end - band.first;
    if (target.width() != width_ || target.height() < rows || target.format() != QImage::Format_RGB32)
        target = alignedImage(width_, rows);
    if (target.isNull())
        return {};
    QImage view(target.bits(), width_, rows, target.bytesPerLine(), QImage::Format_RGB32);
    if (!convertRows(sources, linesizes, format, view))
        return {};
    return upright(view, band);
}

bool FrameConverter::convertRows(const uint8_t *const sources[4], const int linesizes[4], AVPixelFormat format,
                                 QImage &target)
{
    const int rows = target.height();
    SwsContext *scale = partScale(format, rows);
    if (!scale)
        return false;
    uint8_t *targets[4] = {target.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(target.bytesPerLine()), 0, 0, 0};
    sws_scale(scale, sources, linesizes, 0, rows, targets, strides);
    return true;
}

SwsContext *FrameConverter::partScale(AVPixelFormat format, int rows)
{
    const auto held = std::find_if(partScales_.begin(), partScales_.end(),
                                   [&](const PartScale &s) { return s.format == format && s.rows == rows; });
    if (held != partScales_.end())
        return held->context.get();
    ScaleContextPtr context(sws_getContext(width_, rows, format, width_, rows, AV_PIX_FMT_RGB32, SWS_FAST_BILINEAR,
                                           nullptr, nullptr, nullptr));
    if (!context)
        return nullptr;
    // A picture's bands come in a few heights; a film whose pictures change
    // their kind or size leaves its old ones behind.
    if (partScales_.size() == MostPartScales)
        partScales_.erase(partScales_.begin());
    partScales_.push_back({format, rows, std::move(context)});
    return partScales_.back().context.get();
}

FrameConverter::Part FrameConverter::upright(const QImage &rows, RowBand band) const
{
    if (rotation_ == 0)
        return Part{rows, band.first};
    return Part{rows.transformed(QTransform().rotate(rotation_)), height_ - band.end};
}

int uprightRotation(const AVStream *stream)
{
    const uint8_t *matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix)
        return 0;
    const double counterClockwise = av_display_rotation_get(reinterpret_cast<const int32_t *>(matrix));
    if (std::isnan(counterClockwise))
        return 0;
    const int quarter = static_cast<int>(std::lround(-counterClockwise / 90.0));
    return ((quarter % 4) + 4) % 4 * 90;
}

}  // namespace strobilo
