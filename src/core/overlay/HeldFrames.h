#pragma once

#include "core/Geometry.h"
#include "core/film/PictureKeeper.h"
#include "core/overlay/FrameStore.h"
#include "core/strip/StripCapture.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

namespace strobilo {

// Copies excerpt rows [firstRow, firstRow + into.height()) from what a
// source shows, as a strip copies its excerpts: the source's first corner
// onto the excerpt's first corner (reversed corners mirror it), black
// where the source shows nothing. into: Format_RGB888, the excerpt's width.
void copyExcerpt(const ShownRegion &shown, const IntRect &sourceRect, int firstRow, QImage &into);

// How a run holds the excerpts it captures until its second pass, one
// record of a FrameStore each.
class HeldFrames {
public:
    virtual ~HeldFrames() = default;

    // A holding of its own for work on another thread.
    virtual std::unique_ptr<HeldFrames> twin() const = 0;
    virtual std::int64_t recordBytes() const = 0;
    // The bytes the holding itself works with while it makes an excerpt,
    // besides the excerpt.
    virtual std::int64_t bytesAtWork() const = 0;
    // Whether excerpt() shows records held in memory without a copy.
    virtual bool viewsHeldRecords() const = 0;
    // Captures the source's current excerpt into a record; false when the
    // source's picture is no longer of the kind held (the run then holds
    // its excerpts as RGB).
    virtual bool capture(uchar *record) = 0;
    // Excerpt rows [top, top + rows) of record index, Format_RGB888: a
    // view of the store's memory or made in into.
    virtual QImage excerpt(const FrameStore &store, std::int64_t index, int top, int rows, QImage &into) = 0;
};

// The excerpts as RGB888 images, rows padded as QImage lays them out.
class ExcerptFrames final : public HeldFrames {
public:
    ExcerptFrames(PictureSource &pictures, const IntRect &sourceRect);

    std::unique_ptr<HeldFrames> twin() const override;
    std::int64_t recordBytes() const override;
    std::int64_t bytesAtWork() const override { return 0; }
    bool viewsHeldRecords() const override { return true; }
    bool capture(uchar *record) override;
    QImage excerpt(const FrameStore &store, std::int64_t index, int top, int rows, QImage &into) override;

private:
    PictureSource &pictures_;
    IntRect sourceRect_;
    QSize size_;
    qsizetype bytesPerLine_;
};

// The excerpts' pictures as the film stores them, where the source can
// keep them so in fewer bytes than their RGB excerpts take.
class KeptFrames final : public HeldFrames {
public:
    // Nothing where the source keeps no pictures or keeping them saves nothing.
    static std::unique_ptr<KeptFrames> make(PictureSource &pictures, const IntRect &sourceRect);

    std::unique_ptr<HeldFrames> twin() const override;
    std::int64_t recordBytes() const override { return keeper_->bytes(); }
    std::int64_t bytesAtWork() const override;
    bool viewsHeldRecords() const override { return false; }
    bool capture(uchar *record) override { return keeper_->keep(record); }
    QImage excerpt(const FrameStore &store, std::int64_t index, int top, int rows, QImage &into) override;

private:
    KeptFrames(PictureSource &pictures, const IntRect &sourceRect, std::unique_ptr<PictureKeeper> keeper);
    // Where each of the spans of record index lies: in the record, where
    // it is held in memory (record), else read back into the scratch.
    std::vector<const uchar *> spanStarts(const FrameStore &store, std::int64_t index, const uchar *record,
                                          const std::vector<ByteSpan> &spans);
    // Excerpt rows [top, top + chunk.height()) of record index, at most a
    // chunk's, into chunk.
    void makeChunk(const FrameStore &store, std::int64_t index, int top, QImage &chunk);

    PictureSource &pictures_;
    IntRect sourceRect_;
    std::unique_ptr<PictureKeeper> keeper_;
    struct AlignedFree {
        void operator()(uchar *bytes) const;
    };
    // The spans of a chunk of rows of a record in the file, read back.
    std::unique_ptr<uchar, AlignedFree> scratch_;
    std::size_t scratchBytes_ = 0;
};

}  // namespace strobilo
