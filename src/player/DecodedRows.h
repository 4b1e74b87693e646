#pragma once

#include "core/film/PictureKeeper.h"
#include "player/FrameConverter.h"

#include <functional>
#include <memory>

namespace strobilo {

// Keeps the decoded rows of a film's pictures that a band of upright rows
// needs, plane by plane as the decoder gives them (4:2:0 takes half the
// bytes of RGB), and converts them later exactly as FrameConverter's
// convertPart converts the picture itself.
class DecodedRowsKeeper final : public PictureKeeper {
public:
    // The picture a keep() keeps: the film's current decoded picture, or
    // none when there is none to be had.
    using CurrentPicture = std::function<const AVFrame *()>;

    // A keeper of upright rows [top, bottom) of pictures like sample, as
    // converter converts them; nothing for pictures convertPart converts
    // whole (quarter turns, scaling, odd chroma) and for palettes.
    static std::unique_ptr<DecodedRowsKeeper> make(const FrameConverter &converter, const AVFrame *sample, int top,
                                                   int bottom, CurrentPicture current);

    std::int64_t bytes() const override { return bytes_; }
    bool keep(uchar *into) override;
    std::vector<ByteSpan> spansFor(int top, int bottom) const override;
    QImage show(const uchar *const spans[], int top, int bottom, QPoint &origin) override;
    std::int64_t showingBytes(int top, int bottom) const override;

private:
    DecodedRowsKeeper(FrameConverter converter, const AVFrame *sample, FrameConverter::RowBand band,
                      CurrentPicture current);
    bool isLike(const AVFrame *frame) const;
    // The band convertPart converts for upright rows [top, bottom).
    FrameConverter::RowBand bandFor(int top, int bottom) const;
    // Where a stored row of a plane lies among the kept bytes.
    std::int64_t offsetOf(int plane, int storedRow) const;

    FrameConverter converter_;
    QImage shown_;  // the rows show() converts into
    CurrentPicture current_;
    AVFrame shape_;  // the pictures' format and size
    FrameConverter::RowBand band_;
    int planes_ = 0;
    int rowBytes_[4] = {};    // bytes of a kept row, padded for the converter's vector code
    int copyBytes_[4] = {};   // bytes of a row the picture holds
    int planeRows_[4] = {};   // kept rows of each plane
    std::int64_t planeOffset_[4] = {};
    std::int64_t bytes_ = 0;
};

}  // namespace strobilo
