// Matroska and WebM films are opened from their block headers without a
// pass: the packet table is the one a pass with the demuxer gives, packet
// by packet, and every frame shows its own picture. Structures the block
// headers do not tell exactly, and damage, are left to the pass.

#include "fixtures/FilmWriter.h"
#include "fixtures/FrameCode.h"
#include "player/FilmIndex.h"
#include "player/FilmSource.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <tuple>

using namespace strobilo;

namespace {

constexpr int filmPictures = 100;

struct MatroskaCase {
    const char *name;
    fixtures::VideoSettings settings;
    // Rewrites the file's bytes after writing, where the muxer cannot be
    // told to write the structure.
    std::function<void(QByteArray &)> rewrite = {};
    // Whether the pictures still fall on the 25 frames/s grid.
    bool onGrid = true;
};

const std::vector<std::pair<std::string, std::string>> x264Quality{{"preset", "veryfast"}, {"crf", "20"}};
const std::vector<std::pair<std::string, std::string>> vpxQuick{{"deadline", "realtime"}, {"cpu-used", "8"}};

// Every element with this ID gets the unknown size of the same length.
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

const MatroskaCase matroskaCases[] = {
    {"h264_bframes_sound.mkv",
     {.container = "matroska", .encoder = "libx264", .size = {320, 240}, .gopSize = 25, .maxBFrames = 3,
      .encoderOptions = x264Quality, .sound = {.encoder = "aac", .sampleRate = 48000}}},
    {"mpeg4_bframes.mkv",
     {.container = "matroska", .encoder = "mpeg4", .size = {320, 240}, .gopSize = 12, .maxBFrames = 2, .quantizer = 4}},
    {"mpeg4.mkv", {.container = "matroska", .encoder = "mpeg4", .size = {176, 144}, .gopSize = 30, .quantizer = 4}},
    {"vp8.webm",
     {.container = "webm", .encoder = "libvpx", .size = {320, 240}, .gopSize = 30, .encoderOptions = vpxQuick}},
    {"vp9.webm",
     {.container = "webm", .encoder = "libvpx-vp9", .size = {320, 240}, .gopSize = 30, .encoderOptions = vpxQuick}},
    // Pictures with an alpha plane come in BlockGroups, their keyframes
    // told by the absence of a ReferenceBlock.
    {"vp8_alpha.webm",
     {.container = "webm", .encoder = "libvpx", .size = {320, 240}, .gopSize = 30, .pixelFormat = AV_PIX_FMT_YUVA420P,
      .encoderOptions = {{"deadline", "realtime"}, {"cpu-used", "8"}, {"auto-alt-ref", "0"}}}},
    // As live recordings come: a segment and clusters of unknown size.
    {"live.webm",
     {.container = "webm", .encoder = "libvpx", .size = {320, 240}, .gopSize = 30, .encoderOptions = vpxQuick,
      .muxerOptions = {{"live", "1"}}},
     [](QByteArray &bytes) { giveUnknownSizes(bytes, QByteArray::fromHex("1F43B675")); }},
    // A segment counting in half milliseconds: durations are the default
    // duration in those ticks.
    {"half_ms_ticks.mkv",
     {.container = "matroska", .encoder = "libx264", .size = {320, 240}, .gopSize = 25, .maxBFrames = 2,
      .encoderOptions = x264Quality},
     [](QByteArray &bytes) {
         const QByteArray millisecond = QByteArray::fromHex("2AD7B1830F4240");
         ASSERT_GE(bytes.indexOf(millisecond), 0);
         bytes.replace(bytes.indexOf(millisecond), millisecond.size(), QByteArray::fromHex("2AD7B18307A120"));
     },
     false},
};

QString writeFilm(const QTemporaryDir &folder, const MatroskaCase &film)
{
    const QString path = folder.filePath(film.name);
    {
        fixtures::FilmWriter writer(path, film.settings);
        QImage picture(film.settings.size, QImage::Format_RGB32);
        for (int n = 0; n < filmPictures; ++n) {
            fixtures::drawFrameCode(picture, n);
            writer.writePicture(picture, n);
        }
        writer.finish();
    }
    if (film.rewrite) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        film.rewrite(bytes);
        file.seek(0);
        file.write(bytes);
    }
    return path;
}

using PacketFields = std::tuple<int64_t, int, int64_t, int64_t, int64_t, bool>;

// The film opened as the player opens it, its other streams left aside.
struct OpenedFilm {
    explicit OpenedFilm(const QString &path)
    {
        AVFormatContext *opened = nullptr;
        EXPECT_GE(avformat_open_input(&opened, QFile::encodeName(path).constData(), nullptr, nullptr), 0);
        format.reset(opened);
        EXPECT_GE(avformat_find_stream_info(format.get(), nullptr), 0);
        stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        for (unsigned i = 0; i < format->nb_streams; ++i)
            format->streams[i]->discard = int(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    FormatContextPtr format;
    int stream = -1;
};

// Every picture packet a pass with the demuxer reads, as it reads them.
std::vector<PacketFields> packetsOfAPass(const QString &path)
{
    OpenedFilm film(path);
    std::vector<PacketFields> packets;
    PacketPtr packet = allocPacket();
    while (av_read_frame(film.format.get(), packet.get()) >= 0) {
        if (packet->stream_index == film.stream && packet->size > 0)
            packets.emplace_back(packet->pos, packet->size, packet->pts, packet->dts, packet->duration,
                                 (packet->flags & AV_PKT_FLAG_KEY) != 0);
        av_packet_unref(packet.get());
    }
    return packets;
}

struct IndexedFilm {
    std::vector<PacketFields> packets;
    int progressTold = 0;
};

IndexedFilm packetsOfTheIndex(const QString &path)
{
    OpenedFilm film(path);
    IndexedFilm indexed;
    const FilmIndex index = FilmIndex::build(film.format.get(), film.stream, [&](double) {
        ++indexed.progressTold;
        return true;
    });
    for (int i = 0; i < index.packetCount(); ++i) {
        const IndexedPacket &p = index.packet(i);
        indexed.packets.emplace_back(p.pos, p.size, p.pts, p.dts, p.duration, p.key);
    }
    return indexed;
}

void expectSameTables(const std::vector<PacketFields> &table, const std::vector<PacketFields> &pass)
{
    ASSERT_EQ(table.size(), pass.size());
    for (size_t i = 0; i < pass.size(); ++i) {
        const auto &[pos, size, pts, dts, duration, key] = pass[i];
        EXPECT_EQ(table[i], pass[i]) << "packet " << i << " of the pass: pos " << pos << " size " << size << " pts "
                                     << pts << " dts " << dts << " duration " << duration << " key " << key;
    }
}

TEST(MatroskaTable, TakesNoPassAndEqualsThePassPacketByPacketWithEveryFrameExact)
{
    const QTemporaryDir folder;
    for (const MatroskaCase &film : matroskaCases) {
        SCOPED_TRACE(film.name);
        const QString path = writeFilm(folder, film);
        const IndexedFilm indexed = packetsOfTheIndex(path);
        EXPECT_EQ(indexed.progressTold, 0);
        expectSameTables(indexed.packets, packetsOfAPass(path));
        if (!film.onGrid)
            continue;
        FilmSource source(path);
        ASSERT_EQ(source.lengthFrames(), filmPictures);
        for (int frame = 0; frame < filmPictures; ++frame)
            ASSERT_EQ(fixtures::readFrameCode(source.frame(frame)), frame);
        for (const int frame : {97, 3, 60, 31, 0, 99, 45})
            ASSERT_EQ(fixtures::readFrameCode(source.frame(frame)), frame);
    }
}

// Copies of the H.264 film with one byte of a block header changed.
TEST(MatroskaTable, FilmsWhoseBlockHeadersMisleadAreLeftToThePass)
{
    const QTemporaryDir folder;
    const QString path = writeFilm(folder, matroskaCases[0]);
    const std::vector<PacketFields> pass = packetsOfAPass(path);
    const auto secondKey =
        std::find_if(pass.begin() + 1, pass.end(), [](const PacketFields &p) { return std::get<5>(p); });
    ASSERT_NE(secondKey, pass.end());
    const auto secondKeyFlags = qsizetype(std::get<0>(*secondKey) + 3);
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    struct Change {
        const char *name;
        qsizetype at;
        char byte;
    };
    // A packet's place is its block's track number, followed by the
    // block's timestamp and flags.
    const Change changes[] = {
        // The flags deny a keyframe the parser of the demuxer finds.
        {"unflagged_key.mkv", secondKeyFlags, char(bytes[secondKeyFlags] & 0x7F)},
        // A block of a track the file does not list.
        {"unlisted_track.mkv", qsizetype(std::get<0>(pass[pass.size() / 2])), char(0x85)},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        QByteArray changed = bytes;
        changed[change.at] = change.byte;
        const QString copy = folder.filePath(change.name);
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(changed);
        file.close();
        const IndexedFilm indexed = packetsOfTheIndex(copy);
        EXPECT_GT(indexed.progressTold, 0);
        expectSameTables(indexed.packets, packetsOfAPass(copy));
    }
}

}  // namespace
