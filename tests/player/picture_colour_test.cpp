// The player's picture conversion matches FFmpeg's accurate conversion of
// the same decoded picture at odd picture sizes as closely as at even ones,
// for 4:2:0 films of codecs that pad odd sizes to even ones and of one that
// stores the odd size itself.

#include "fixtures/FilmWriter.h"
#include "fixtures/FrameCode.h"
#include "player/FilmSource.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace strobilo;

namespace {

// The first picture of the film as the decoder gives it.
FramePtr firstDecodedPicture(const QString &path)
{
    AVFormatContext *opened = nullptr;
    EXPECT_GE(avformat_open_input(&opened, path.toUtf8().constData(), nullptr, nullptr), 0);
    const FormatContextPtr format(opened);
    EXPECT_GE(avformat_find_stream_info(format.get(), nullptr), 0);
    const AVCodec *codec = nullptr;
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    const CodecContextPtr decoder(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(decoder.get(), format->streams[stream]->codecpar);
    EXPECT_GE(avcodec_open2(decoder.get(), codec, nullptr), 0);
    FramePtr frame = allocFrame();
    const PacketPtr packet = allocPacket();
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        const bool video = packet->stream_index == stream;
        if (video)
            avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
        if (video && avcodec_receive_frame(decoder.get(), frame.get()) == 0)
            return frame;
    }
    avcodec_send_packet(decoder.get(), nullptr);
    EXPECT_EQ(avcodec_receive_frame(decoder.get(), frame.get()), 0);
    return frame;
}

QImage accurateConversion(const AVFrame *frame)
{
    QImage image(frame->width, frame->height, QImage::Format_RGB32);
    const ScaleContextPtr scale(sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                               frame->height, AV_PIX_FMT_RGB32,
                                               SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP,
                                               nullptr, nullptr, nullptr));
    uint8_t *targets[4] = {image.bits()};
    const int strides[4] = {int(image.bytesPerLine())};
    sws_scale(scale.get(), frame->data, frame->linesize, 0, frame->height, targets, strides);
    return image;
}

// Mean difference per colour channel, of 255.
double meanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

// How far the player's picture of a one-picture film of this size lies
// from FFmpeg's accurate conversion of the same decoded picture.
struct Codec {
    std::string encoder;
    std::string container;
    const char *suffix;
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;  // the encoder's first choice
};

double differenceFromFfmpeg(const QTemporaryDir &folder, const Codec &codec, QSize size)
{
    const QString path = folder.filePath(
        QString("%1_%2x%3.%4").arg(codec.encoder.c_str()).arg(size.width()).arg(size.height()).arg(codec.suffix));
    {
        fixtures::FilmWriter writer(path, {.container = codec.container, .encoder = codec.encoder, .size = size,
                                           .quantizer = 3, .pixelFormat = codec.pixelFormat});
        QImage picture(size, QImage::Format_RGB32);
        fixtures::drawFrameCode(picture, 5);
        writer.writePicture(picture, 0);
        writer.finish();
    }
    FilmSource film(path);
    const QImage shown = film.frame(0);
    const FramePtr decoded = firstDecodedPicture(path);
    EXPECT_EQ(shown.size(), size);
    EXPECT_EQ(QSize(decoded->width, decoded->height), size);
    return meanDifference(shown, accurateConversion(decoded.get()));
}

TEST(PictureColour, OddSizesMatchFfmpegsConversionAsCloselyAsTheEvenSizeBelow)
{
    const QTemporaryDir folder;
    const std::pair<QSize, QSize> oddAndEven[] = {
        {{17, 9}, {16, 8}}, {{33, 17}, {32, 16}}, {{641, 481}, {640, 480}}, {{320, 241}, {320, 240}}};
    // mpeg4 decodes to yuv420p, mjpeg to yuvj420p; both pad odd sizes.
    // FFV1 in Matroska keeps the odd size down to the chroma planes.
    const Codec codecs[] = {{"mpeg4", "avi", "avi"}, {"mjpeg", "avi", "avi"}, {"ffv1", "matroska", "mkv", AV_PIX_FMT_YUV420P}};
    for (const Codec &codec : codecs)
        for (const auto &[odd, even] : oddAndEven) {
            SCOPED_TRACE(codec.encoder + " " + std::to_string(odd.width()) + "x" + std::to_string(odd.height()));
            const double oddDifference = differenceFromFfmpeg(folder, codec, odd);
            const double evenDifference = differenceFromFfmpeg(folder, codec, even);
            // Small pictures are mostly edges, where chroma filters differ most.
            EXPECT_LT(evenDifference, 3.0);
            EXPECT_LE(oddDifference, evenDifference + 0.5);
        }
}

}  // namespace
