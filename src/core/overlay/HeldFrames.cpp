#include "core/overlay/HeldFrames.h"

#include "core/image/ImageLimits.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace strobilo {

namespace {

QSize excerptSize(const IntRect &sourceRect)
{
    const IntRect o = ordered(sourceRect);
    return QSize(o.right - o.left, o.bottom - o.top);
}

// Rows of a record start where the converter's vector code reads fastest.
constexpr std::size_t scratchAlignment = 64;

std::size_t alignedUp(std::size_t bytes)
{
    return (bytes + scratchAlignment - 1) / scratchAlignment * scratchAlignment;
}

// Excerpt rows made from kept pictures at once: few, so that a chunk's
// kept rows and RGB rows stay in the core's cache and a core finding
// objects holds little besides its frame (at 1080p under 1 MB, where the
// whole record took 3 MB), yet enough that each conversion's setting out
// costs little.
constexpr int MostChunkRows = 64;

// Copies whole groups of four RGB32 pixels of a run of count as RGB888,
// twelve bytes in two stores; answers how many pixels it copied. A pixel's
// bytes reversed and shifted down are red, green, blue in memory order.
int copyRgbGroups(const QRgb *in, uchar *out, int count)
{
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the stores lay the bytes out little-endian");
    const int groups = count / 4;
    for (int g = 0; g < groups; ++g, in += 4, out += 12) {
        const auto rgb = [&](int k) { return std::uint64_t(__builtin_bswap32(in[k]) >> 8); };
        const std::uint64_t low = rgb(0) | rgb(1) << 24 | rgb(2) << 48;
        const auto high = static_cast<std::uint32_t>(rgb(2) >> 16 | rgb(3) << 8);
        std::memcpy(out, &low, 8);
        std::memcpy(out + 8, &high, 4);
    }
    return 4 * groups;
}

#if defined(__x86_64__)
// The same with one byte shuffle a group, where the processor has it, in
// about a third of the time. Each store writes four bytes more than the
// group's, which the next group overwrites, so the last groups are left to
// the plain copy.
__attribute__((target("ssse3"))) int copyRgbShuffled(const QRgb *in, uchar *out, int count)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int i = 0;
    for (; i + 6 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 3 * i),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i)), order));
    return i;
}
#endif

int copyRgbRun(const QRgb *in, uchar *out, int count)
{
    int done = 0;
#if defined(__x86_64__)
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles)
        done = copyRgbShuffled(in, out, count);
#endif
    return done + copyRgbGroups(in + done, out + 3 * done, count - done);
}

}  // namespace

void copyExcerpt(const ShownRegion &shown, const IntRect &sourceRect, int firstRow, QImage &into)
{
    const QImage picture = shown.picture.format() == QImage::Format_RGB32
        ? shown.picture
        : shown.picture.convertToFormat(QImage::Format_RGB32);
    const bool mirroredX = sourceRect.right < sourceRect.left;
    const bool mirroredY = sourceRect.bottom < sourceRect.top;
    const int width = into.width();
    const int pictureWidth = picture.width();
    // Source column of excerpt column i: first + i, or first - i mirrored;
    // columns [inFirst, inEnd) lie inside the picture.
    const int first = (mirroredX ? sourceRect.left - 1 : sourceRect.left) - shown.origin.x;
    const int inFirst = std::clamp(mirroredX ? first - pictureWidth + 1 : -first, 0, width);
    const int inEnd = std::clamp(mirroredX ? first + 1 : pictureWidth - first, inFirst, width);
    const int step = mirroredX ? -1 : 1;
    for (int row = 0; row < into.height(); ++row) {
        const int j = firstRow + row;
        const int sy = (mirroredY ? sourceRect.top - 1 - j : sourceRect.top + j) - shown.origin.y;
        uchar *out = into.scanLine(row);
        if (sy < 0 || sy >= picture.height()) {
            std::fill_n(out, 3 * width, 0);
            continue;
        }
        std::fill_n(out, 3 * inFirst, 0);
        std::fill_n(out + 3 * inEnd, 3 * (width - inEnd), 0);
        const auto *in = reinterpret_cast<const QRgb *>(picture.constScanLine(sy));
        int i = inFirst;
        if (!mirroredX)
            i += copyRgbRun(in + first + i, out + 3 * i, inEnd - i);
        for (; i < inEnd; ++i) {
            const QRgb c = in[first + step * i];
            out[3 * i] = static_cast<uchar>(qRed(c));
            out[3 * i + 1] = static_cast<uchar>(qGreen(c));
            out[3 * i + 2] = static_cast<uchar>(qBlue(c));
        }
    }
}

ExcerptFrames::ExcerptFrames(PictureSource &pictures, const IntRect &sourceRect)
    : pictures_(pictures)
    , sourceRect_(sourceRect)
    , size_(excerptSize(sourceRect))
    , bytesPerLine_((3 * qsizetype(size_.width()) + 3) / 4 * 4)
{
}

std::unique_ptr<HeldFrames> ExcerptFrames::twin() const
{
    return std::make_unique<ExcerptFrames>(pictures_, sourceRect_);
}

std::int64_t ExcerptFrames::recordBytes() const
{
    return std::int64_t(bytesPerLine_) * size_.height();
}

bool ExcerptFrames::capture(uchar *record)
{
    QImage frame(record, size_.width(), size_.height(), bytesPerLine_, QImage::Format_RGB888);
    copyExcerpt(pictures_.shownRegion(ordered(sourceRect_)), sourceRect_, 0, frame);
    return true;
}

QImage ExcerptFrames::excerpt(const FrameStore &store, std::int64_t index, int top, int rows, QImage &into)
{
    if (const uchar *held = store.heldRecord(index))
        return QImage(held + top * bytesPerLine_, size_.width(), rows, bytesPerLine_, QImage::Format_RGB888);
    const QSize size(size_.width(), rows);
    if (into.size() != size || into.format() != QImage::Format_RGB888)
        into = requireAllocated(QImage(size, QImage::Format_RGB888), size);
    store.copy(index, {std::int64_t(top) * bytesPerLine_, std::int64_t(rows) * bytesPerLine_}, into.bits());
    return into;
}

std::unique_ptr<KeptFrames> KeptFrames::make(PictureSource &pictures, const IntRect &sourceRect)
{
    std::unique_ptr<PictureKeeper> keeper = pictures.pictureKeeper(ordered(sourceRect));
    if (!keeper || keeper->bytes() >= ExcerptFrames(pictures, sourceRect).recordBytes())
        return nullptr;
    return std::unique_ptr<KeptFrames>(new KeptFrames(pictures, sourceRect, std::move(keeper)));
}

KeptFrames::KeptFrames(PictureSource &pictures, const IntRect &sourceRect, std::unique_ptr<PictureKeeper> keeper)
    : pictures_(pictures)
    , sourceRect_(sourceRect)
    , keeper_(std::move(keeper))
{
}

std::int64_t KeptFrames::bytesAtWork() const
{
    const IntRect region = ordered(sourceRect_);
    const int chunkRows = std::min(MostChunkRows, region.bottom - region.top);
    const std::int64_t chunkBytes = (3 * std::int64_t(region.right - region.left) + 3) / 4 * 4 * chunkRows;
    return keeper_->showingBytes(region.top, region.top + chunkRows) + chunkBytes;
}

void KeptFrames::AlignedFree::operator()(uchar *bytes) const
{
    ::operator delete[](bytes, std::align_val_t(scratchAlignment));
}

std::unique_ptr<HeldFrames> KeptFrames::twin() const
{
    return make(pictures_, sourceRect_);
}

std::vector<const uchar *> KeptFrames::spanStarts(const FrameStore &store, std::int64_t index, const uchar *record,
                                                 const std::vector<ByteSpan> &spans)
{
    std::vector<const uchar *> starts;
    if (record) {
        for (const ByteSpan &span : spans)
            starts.push_back(record + span.offset);
        return starts;
    }
    std::size_t needed = 0;
    for (const ByteSpan &span : spans)
        needed += alignedUp(std::size_t(span.length));
    if (needed > scratchBytes_) {
        scratch_.reset(static_cast<uchar *>(::operator new[](needed, std::align_val_t(scratchAlignment))));
        scratchBytes_ = needed;
    }
    uchar *to = scratch_.get();
    for (const ByteSpan &span : spans) {
        store.copy(index, span, to);
        starts.push_back(to);
        to += alignedUp(std::size_t(span.length));
    }
    return starts;
}

void KeptFrames::makeChunk(const FrameStore &store, std::int64_t index, int top, QImage &chunk)
{
    // The source rows the excerpt's rows come from.
    const int count = chunk.height();
    const int from = sourceRect_.bottom < sourceRect_.top ? sourceRect_.top - top - count : sourceRect_.top + top;
    const std::vector<const uchar *> spans =
        spanStarts(store, index, store.heldRecord(index), keeper_->spansFor(from, from + count));
    QPoint origin;
    const QImage shown = keeper_->show(spans.data(), from, from + count, origin);
    copyExcerpt(ShownRegion{shown, IntPoint{origin.x(), origin.y()}}, sourceRect_, top, chunk);
}

QImage KeptFrames::excerpt(const FrameStore &store, std::int64_t index, int top, int rows, QImage &into)
{
    const QSize size(excerptSize(sourceRect_).width(), rows);
    if (into.size() != size || into.format() != QImage::Format_RGB888)
        into = requireAllocated(QImage(size, QImage::Format_RGB888), size);
    // A chunk of rows at a time: the kept rows read back and their RGB
    // pixels stay small and in the processor's cache on their way to the
    // excerpt.
    for (int done = 0; done < rows; done += MostChunkRows) {
        QImage chunk(into.scanLine(done), size.width(), std::min(MostChunkRows, rows - done), into.bytesPerLine(),
                     QImage::Format_RGB888);
        makeChunk(store, index, top + done, chunk);
    }
    return into;
}

}  // namespace strobilo
