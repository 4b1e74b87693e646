// Writes the fuzz target's seed corpus: one tiny film of each structure
// whose parser the player holds or leans on, a few kilobytes each. Picture
// n carries frame code n and lies on slot n of 25 frames/s, so the
// regression table can check every frame of every seed.
//   strobilo-fuzz-seeds tools/fuzz_player/corpus

#include "fixtures/FilmWriter.h"
#include "fixtures/FrameCode.h"

#include <QDir>
#include <QFile>

#include <bit>
#include <cstdio>
#include <exception>
#include <stdexcept>

extern "C" {
#include <libavutil/log.h>
}

using namespace strobilo::fixtures;

namespace {

constexpr int seedPictures = 12;
const QSize seedSize{64, 48};

const std::vector<std::pair<std::string, std::string>> x264Small{{"preset", "veryfast"}, {"crf", "30"}};
const std::vector<std::pair<std::string, std::string>> vpxQuick{{"deadline", "realtime"}, {"cpu-used", "8"}};

// Every element with this ID gets the unknown size of the same length, as
// live recordings write their clusters.
void giveUnknownSizes(QByteArray &bytes, const QByteArray &id)
{
    for (qsizetype at = bytes.indexOf(id); at >= 0; at = bytes.indexOf(id, at + 1)) {
        const auto first = static_cast<uint8_t>(bytes[at + id.size()]);
        const int length = std::countl_zero(first) + 1;
        bytes[at + id.size()] = static_cast<char>(0xFF >> (length - 1));
        for (int i = 1; i < length; ++i)
            bytes[at + id.size() + i] = static_cast<char>(0xFF);
    }
}

struct Seed {
    const char *name;
    VideoSettings settings;
    void (*rewrite)(QByteArray &) = nullptr;
};

std::vector<Seed> seeds()
{
    return {
        {"cues.mkv", {.container = "matroska", .encoder = "libx264", .size = seedSize, .gopSize = 6,
                      .maxBFrames = 2, .encoderOptions = x264Small}},
        // Written as a live stream, the muxer leaves the cues out.
        {"no_cues.mkv", {.container = "matroska", .encoder = "mpeg4", .size = seedSize, .gopSize = 6,
                         .maxBFrames = 1, .quantizer = 8, .muxerOptions = {{"live", "1"}}}},
        {"live.webm", {.container = "webm", .encoder = "libvpx", .size = seedSize, .gopSize = 6,
                       .encoderOptions = vpxQuick, .muxerOptions = {{"live", "1"}}},
         [](QByteArray &bytes) { giveUnknownSizes(bytes, QByteArray::fromHex("1F43B675")); }},
        {"plain.mp4", {.container = "mp4", .encoder = "libx264", .size = seedSize, .gopSize = 6, .maxBFrames = 2,
                       .encoderOptions = x264Small}},
        {"fragmented.mp4", {.container = "mp4", .encoder = "libx264", .size = seedSize, .gopSize = 4,
                            .encoderOptions = x264Small,
                            .muxerOptions = {{"movflags", "frag_keyframe+empty_moov+default_base_moof"}}}},
        // B-pictures delay the first picture; the muxer says so with an edit list.
        {"edit_list.mov", {.container = "mov", .encoder = "libx264", .size = seedSize, .gopSize = 6,
                           .maxBFrames = 2, .encoderOptions = x264Small}},
        {"clip.ts", {.container = "mpegts", .encoder = "libx264", .size = seedSize, .gopSize = 6, .maxBFrames = 2,
                     .encoderOptions = x264Small}},
        {"index.avi", {.container = "avi", .encoder = "mpeg4", .size = seedSize, .gopSize = 6, .maxBFrames = 1,
                       .quantizer = 8}},
        {"program.mpg", {.container = "mpeg", .encoder = "mpeg1video", .size = seedSize, .gopSize = 6,
                         .maxBFrames = 2, .quantizer = 8, .muxerOptions = {{"muxrate", "4000000"}}}},
    };
}

void writeSeed(const QString &path, const Seed &seed)
{
    {
        FilmWriter writer(path, seed.settings);
        QImage picture(seed.settings.size, QImage::Format_RGB32);
        for (int n = 0; n < seedPictures; ++n) {
            drawFrameCode(picture, n);
            writer.writePicture(picture, n);
        }
        writer.finish();
    }
    if (!seed.rewrite)
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error(path.toStdString() + ": cannot rewrite");
    QByteArray bytes = file.readAll();
    seed.rewrite(bytes);
    file.seek(0);
    file.write(bytes);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    av_log_set_level(AV_LOG_ERROR);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    try {
        if (!folder.mkpath("."))
            throw std::runtime_error("cannot create " + folder.path().toStdString());
        for (const Seed &seed : seeds()) {
            const QString path = folder.filePath(seed.name);
            writeSeed(path, seed);
            std::printf("%-16s %6lld bytes\n", seed.name, static_cast<long long>(QFile(path).size()));
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "strobilo-fuzz-seeds: %s\n", error.what());
        return 1;
    }
    return 0;
}
