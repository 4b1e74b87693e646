#include "player/FrameConverter.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/mem.h>
}

#include <QTransform>

#include <cmath>
#include <utility>

namespace strobilo {

namespace {

// Row alignment that lets the converter's widest vector code run.
constexpr int rowAlignment = 64;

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
    const int stride = FFALIGN(width_ * 4, rowAlignment);
    auto *pixels = static_cast<uchar *>(av_malloc(static_cast<size_t>(stride) * height_));
    if (!pixels)
        return {};
    return QImage(pixels, width_, height_, stride, QImage::Format_RGB32, av_free, pixels);
}

QImage FrameConverter::convert(const AVFrame *frame)
{
    scale_.reset(sws_getCachedContext(scale_.release(), frame->width, frame->height,
                                      static_cast<AVPixelFormat>(frame->format), width_, height_, AV_PIX_FMT_RGB32,
                                      SWS_FAST_BILINEAR, nullptr, nullptr, nullptr));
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
