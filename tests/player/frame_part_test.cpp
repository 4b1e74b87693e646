// Converting a band of a picture gives exactly the pixels that converting
// the whole picture gives there: over every test film through the player,
// and over synthetic pictures of several pixel formats in every rotation.

#include "FilmFixtures.h"

#include "player/DecodedRows.h"
#include "player/FrameConverter.h"
#include "player/MediaPlayer.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/imgutils.h>
}

#include <random>

using namespace strobilo;
using namespace strobilo::testing;

namespace {

// The bands a capture asks for: a narrow band in the middle, odd rows, one
// row, the first and last rows, bands reaching out of the picture, the whole.
std::vector<QRect> bandsOf(const QSize &size)
{
    const int w = size.width();
    const int h = size.height();
    return {QRect(0, h / 2 - 12, w, 24), QRect(3, 7, w / 2, 5), QRect(0, h / 3, w, 1), QRect(0, 0, w, 3),
            QRect(0, h - 3, w, 3),       QRect(0, -10, w, 20),  QRect(0, h - 5, w, 40), QRect(0, 0, w, h)};
}

// Compares the part with the same pixels of the whole picture; the part
// must cover every row of the band that lies inside the picture.
void expectSamePixels(const QImage &whole, const QImage &part, const QPoint &origin, const QRect &band)
{
    const QRect wanted = band & whole.rect();
    ASSERT_FALSE(part.isNull());
    ASSERT_TRUE(QRect(origin, part.size()).contains(wanted)) << "band " << band.y() << "+" << band.height();
    for (int y = wanted.top(); y <= wanted.bottom(); ++y)
        for (int x = wanted.left(); x <= wanted.right(); ++x)
            ASSERT_EQ(whole.pixel(x, y), part.pixel(x - origin.x(), y - origin.y()))
                << "at " << x << "," << y << " band " << band.y() << "+" << band.height();
}

TEST(FramePart, EveryTestFilmGivesTheWholePicturesPixelsInEveryBand)
{
    for (const FilmFixture &film : filmFixtures()) {
        SCOPED_TRACE(film.fileName.toStdString());
        MediaPlayer whole;
        MediaPlayer parts;
        whole.open(fixturePath(film.fileName));
        parts.open(fixturePath(film.fileName));
        const int length = whole.facts().frames;
        for (const int frame : {0, 1, length / 2, length - 1}) {
            whole.seek(frame);
            parts.seek(frame);
            const QImage picture = whole.currentFrame();
            for (const QRect &band : bandsOf(picture.size())) {
                QPoint origin;
                const QImage part = parts.currentFramePart(band, origin);
                expectSamePixels(picture, part, origin, band);
            }
        }
        // Stepping on with a fixed band, as a strip run does.
        const QRect band(0, whole.facts().height / 2 - 12, whole.facts().width, 24);
        whole.rewind();
        parts.rewind();
        for (int frame = 0; frame < std::min(length, 12); ++frame) {
            QPoint origin;
            const QImage part = parts.currentFramePart(band, origin);
            expectSamePixels(whole.currentFrame(), part, origin, band);
            whole.step(1);
            parts.step(1);
        }
    }
}

TEST(FramePart, NoFilmGivesANullPart)
{
    MediaPlayer player;
    QPoint origin(5, 5);
    EXPECT_TRUE(player.currentFramePart(QRect(0, 0, 10, 10), origin).isNull());
    EXPECT_EQ(origin, QPoint(0, 0));
}

struct FrameFree {
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};

// A picture of noise, so that any row or chroma sample taken from the
// wrong place shows.
std::unique_ptr<AVFrame, FrameFree> noisePicture(AVPixelFormat format, int width, int height)
{
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    frame->format = format;
    frame->width = width;
    frame->height = height;
    EXPECT_GE(av_frame_get_buffer(frame.get(), 0), 0);
    std::mt19937 random(width * 7919 + height + int(format));
    for (int plane = 0; plane < 4 && frame->buf[plane]; ++plane)
        for (size_t i = 0; i < frame->buf[plane]->size; ++i)
            frame->buf[plane]->data[i] = static_cast<uint8_t>(random());
    return frame;
}

TEST(FramePart, SyntheticPicturesOfEachFormatAndTurnGiveTheWholePicturesPixels)
{
    const AVPixelFormat formats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUVJ422P,
                                     AV_PIX_FMT_YUV444P, AV_PIX_FMT_NV12,     AV_PIX_FMT_YUV410P, AV_PIX_FMT_RGB24,
                                     AV_PIX_FMT_BGR24,   AV_PIX_FMT_PAL8,     AV_PIX_FMT_GRAY8,   AV_PIX_FMT_YUVA420P};
    const QSize sizes[] = {QSize(64, 48), QSize(38, 30), QSize(33, 25)};
    for (const QSize &size : sizes)
        for (const int rotation : {0, 90, 180, 270}) {
            // One part converter takes every kind of picture in turn, each
            // twice, so that nothing it keeps from bands of one kind or
            // height converts another.
            FrameConverter partConverter(size.width(), size.height(), rotation);
            for (int round = 0; round < 2; ++round)
                for (const AVPixelFormat format : formats) {
                    SCOPED_TRACE(std::string(av_get_pix_fmt_name(format)) + " " + std::to_string(size.width()) + "x"
                                 + std::to_string(size.height()) + " turned " + std::to_string(rotation) + " round "
                                 + std::to_string(round));
                    const auto picture = noisePicture(format, size.width(), size.height());
                    FrameConverter wholeConverter(size.width(), size.height(), rotation);
                    const QImage whole = wholeConverter.convert(picture.get()).copy();
                    for (const QRect &band : bandsOf(wholeConverter.uprightSize())) {
                        const FrameConverter::Part part =
                            partConverter.convertPart(picture.get(), band.top(), band.bottom() + 1);
                        expectSamePixels(whole, part.image, QPoint(0, part.top), band);
                    }
                }
        }
}

// Decoded rows kept of a region show the whole picture's pixels in every
// band within it, read from nothing but the spans the band asks for; the
// pictures convertPart converts whole, and palettes, get no keeper.
TEST(DecodedRows, KeptRowsShowTheWholePicturesPixelsFromTheirSpansAlone)
{
    const AVPixelFormat formats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV422P,
                                     AV_PIX_FMT_YUVJ422P, AV_PIX_FMT_NV12,    AV_PIX_FMT_YUV410P,
                                     AV_PIX_FMT_BGR24,   AV_PIX_FMT_PAL8,     AV_PIX_FMT_GRAY8,
                                     AV_PIX_FMT_YUVA420P};
    for (const AVPixelFormat format : formats)
        for (const QSize &size : {QSize(64, 48), QSize(38, 30), QSize(33, 25)})
            for (const int rotation : {0, 90, 180, 270}) {
                SCOPED_TRACE(std::string(av_get_pix_fmt_name(format)) + " " + std::to_string(size.width()) + "x"
                             + std::to_string(size.height()) + " turned " + std::to_string(rotation));
                const auto picture = noisePicture(format, size.width(), size.height());
                FrameConverter converter(size.width(), size.height(), rotation);
                const QImage whole = converter.convert(picture.get()).copy();
                const int height = converter.uprightSize().height();
                const QRect region(0, height / 4, whole.width(), height / 2);
                const auto keeper = DecodedRowsKeeper::make(converter, picture.get(), region.top(),
                                                            region.bottom() + 1, [&] { return picture.get(); });
                const bool convertedWhole = !converter.bandFor(picture.get(), region.top(), region.bottom() + 1);
                ASSERT_EQ(keeper == nullptr, convertedWhole || format == AV_PIX_FMT_PAL8);
                if (!keeper)
                    continue;
                std::vector<uchar> kept(std::size_t(keeper->bytes()));
                ASSERT_TRUE(keeper->keep(kept.data()));
                for (const QRect &band : {region, QRect(0, region.top(), whole.width(), 1),
                                          QRect(0, region.top() + 3, whole.width(), 5),
                                          QRect(0, region.bottom() - 1, whole.width(), 2)}) {
                    // Each span read on its own, nothing beyond it.
                    std::vector<std::vector<uchar>> read;
                    std::vector<const uchar *> spans;
                    for (const ByteSpan &span : keeper->spansFor(band.top(), band.bottom() + 1)) {
                        ASSERT_LE(span.offset + span.length, keeper->bytes());
                        read.emplace_back(kept.begin() + span.offset, kept.begin() + span.offset + span.length);
                    }
                    for (const std::vector<uchar> &span : read)
                        spans.push_back(span.data());
                    QPoint origin;
                    const QImage shown = keeper->show(spans.data(), band.top(), band.bottom() + 1, origin);
                    expectSamePixels(whole, shown, origin, band);
                }
            }
}

TEST(DecodedRows, APictureOfAnotherSizeIsNotKept)
{
    const auto picture = noisePicture(AV_PIX_FMT_YUV420P, 64, 48);
    const auto larger = noisePicture(AV_PIX_FMT_YUV420P, 64, 50);
    const AVFrame *current = picture.get();
    const auto keeper = DecodedRowsKeeper::make(FrameConverter(64, 48, 0), current, 0, 48, [&] { return current; });
    ASSERT_TRUE(keeper);
    std::vector<uchar> kept(std::size_t(keeper->bytes()));
    EXPECT_TRUE(keeper->keep(kept.data()));
    current = larger.get();
    EXPECT_FALSE(keeper->keep(kept.data()));
    current = nullptr;
    EXPECT_FALSE(keeper->keep(kept.data()));
}

}  // namespace
