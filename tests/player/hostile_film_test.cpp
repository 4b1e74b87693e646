// Small films made hostile box by box: a few bytes that claim more samples
// than the film holds, an edit list that shows the pictures over and over,
// a duration no film lasts. Each opens as what it really holds, or fails
// at once with its reason.

#include "core/film/FilmError.h"
#include "fixtures/FilmWriter.h"
#include "fixtures/FrameCode.h"
#include "player/FilmIndex.h"
#include "player/FilmSource.h"
#include "player/MovSampleTable.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <functional>
#include <random>

using namespace strobilo;

namespace {

constexpr int filmPictures = 25;

// H.264 with B-pictures: the sample table has composition offsets, and the
// muxer writes an edit list for the delay they bring.
const fixtures::VideoSettings mp4Film{.container = "mp4", .encoder = "libx264", .size = {160, 120}, .gopSize = 12,
                                      .maxBFrames = 2, .encoderOptions = {{"preset", "veryfast"}, {"crf", "20"}}};

QByteArray writtenFilm(const QString &path, const fixtures::VideoSettings &settings)
{
    {
        fixtures::FilmWriter writer(path, settings);
        QImage picture(settings.size, QImage::Format_RGB32);
        for (int n = 0; n < filmPictures; ++n) {
            fixtures::drawFrameCode(picture, n);
            writer.writePicture(picture, n);
        }
        writer.finish();
    }
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray bigEndian32(uint32_t value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray box(const char *type, const QByteArray &payload)
{
    return bigEndian32(uint32_t(8 + payload.size())) + QByteArray(type, 4) + payload;
}

// The box at the path of types under [from, to), replaced by what change
// makes of it (the whole box, header included); the sizes of the boxes
// around it follow. False when there is no such box.
bool changeBox(QByteArray &file, const std::vector<const char *> &path,
               const std::function<QByteArray(const QByteArray &)> &change, qsizetype from = 0, qsizetype to = -1)
{
    if (to < 0)
        to = file.size();
    for (qsizetype at = from; at + 8 <= to;) {
        const auto size = qsizetype(qFromBigEndian<uint32_t>(file.constData() + at));
        if (size < 8 || at + size > to)
            return false;
        if (file.mid(at + 4, 4) == path.front()) {
            if (path.size() == 1) {
                file.replace(at, size, change(file.mid(at, size)));
                return true;
            }
            const qsizetype before = file.size();
            if (!changeBox(file, {path.begin() + 1, path.end()}, change, at + 8, at + size))
                return false;
            const QByteArray grown = bigEndian32(uint32_t(size + file.size() - before));
            file.replace(at, 4, grown);
            return true;
        }
        at += size;
    }
    return false;
}

const std::vector<const char *> cttsPath{"moov", "trak", "mdia", "minf", "stbl", "ctts"};
const std::vector<const char *> elstPath{"moov", "trak", "edts", "elst"};

// A ctts box (version 0) of runs of samples with one composition offset each.
QByteArray compositionOffsets(const std::vector<std::pair<uint32_t, uint32_t>> &runs)
{
    QByteArray payload = bigEndian32(0) + bigEndian32(uint32_t(runs.size()));
    for (const auto &[count, offset] : runs)
        payload += bigEndian32(count) + bigEndian32(offset);
    return box("ctts", payload);
}

struct Edit {
    uint32_t duration;  // in the movie's ticks
    int32_t mediaTime;  // in the track's ticks; -1 shows nothing
};

QByteArray editList(const std::vector<Edit> &edits)
{
    QByteArray payload = bigEndian32(0) + bigEndian32(uint32_t(edits.size()));
    for (const Edit &edit : edits)
        payload += bigEndian32(edit.duration) + bigEndian32(uint32_t(edit.mediaTime)) + bigEndian32(0x00010000);
    return box("elst", payload);
}

// The one edit the muxer wrote (version 0): the film shown once, from the
// delay the B-pictures bring on.
Edit writtenEdit(const QByteArray &elst)
{
    EXPECT_EQ(elst.size(), 8 + 8 + 12);
    EXPECT_EQ(elst[8], 0) << "version";
    return Edit{qFromBigEndian<uint32_t>(elst.constData() + 16), qFromBigEndian<int32_t>(elst.constData() + 20)};
}

int64_t peakMemoryKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The sample table as the player reads it beside the demuxer.
std::optional<MovSampleTiming> sampleTimingOf(const QString &path, int &samples)
{
    AVFormatContext *opened = nullptr;
    EXPECT_GE(avformat_open_input(&opened, QFile::encodeName(path).constData(), nullptr, nullptr), 0);
    const FormatContextPtr format(opened);
    const AVStream *stream = format->streams[0];
    samples = avformat_index_get_entries_count(stream);
    return readMovSampleTiming(format->pb, stream->id, samples);
}

void expectEveryFrameShowsItsCode(FilmSource &film)
{
    ASSERT_EQ(film.lengthFrames(), filmPictures);
    for (int frame = 0; frame < filmPictures; ++frame)
        ASSERT_EQ(fixtures::readFrameCode(film.frame(frame)), frame) << "frame " << frame;
    for (const int frame : {20, 3, 13, 0, 24})
        ASSERT_EQ(fixtures::readFrameCode(film.frame(frame)), frame) << "frame " << frame;
}

TEST(HostileFilm, CompositionOffsetsForMoreSamplesThanTheFilmHoldsAreRefusedBeforeTheyTakeMemory)
{
    const QTemporaryDir folder;
    const QByteArray written = writtenFilm(folder.filePath("written.mp4"), mp4Film);
    struct Case {
        const char *name;
        std::vector<std::pair<uint32_t, uint32_t>> runs;
    };
    // A sample lasts 512 ticks; every sample shown two pictures late.
    const Case cases[] = {
        {"one_run_for_a_day.mp4", {{86'400'000, 1024}}},
        {"two_runs_for_half_a_day.mp4", {{43'200'000, 1024}, {43'200'000, 1024}}},
        {"one_sample_too_many.mp4", {{filmPictures + 1, 1024}}},
    };
    for (const Case &hostile : cases) {
        SCOPED_TRACE(hostile.name);
        QByteArray bytes = written;
        ASSERT_TRUE(changeBox(bytes, cttsPath, [&](const QByteArray &) { return compositionOffsets(hostile.runs); }));
        const QString path = folder.filePath(hostile.name);
        writeBytes(path, bytes);
        ASSERT_LT(bytes.size(), 8 * 1024);

        const int64_t memoryBefore = peakMemoryKb();
        int samples = 0;
        EXPECT_FALSE(sampleTimingOf(path, samples));
        EXPECT_EQ(samples, filmPictures);
        // The film still opens as the demuxer reads it, one picture a frame.
        FilmSource film(path);
        EXPECT_EQ(film.lengthFrames(), filmPictures);
        for (int frame = 0; frame < filmPictures; frame += 4)
            EXPECT_EQ(film.frame(frame).size(), mp4Film.size);
        // Spreading out 86,400,000 offsets took 690 MB.
        EXPECT_LT(peakMemoryKb() - memoryBefore, 200 * 1024);
    }

    // The offsets as written are read in full and place every picture.
    const QString path = folder.filePath("written.mp4");
    int samples = 0;
    const std::optional<MovSampleTiming> timing = sampleTimingOf(path, samples);
    ASSERT_TRUE(timing);
    EXPECT_EQ(int(timing->compositionOffsets.size()), filmPictures);
    FilmSource film(path);
    expectEveryFrameShowsItsCode(film);
}

TEST(HostileFilm, AnEditListShowingThePicturesOverAndOverFailsAtOnceWithItsReason)
{
    const QTemporaryDir folder;
    QByteArray written = writtenFilm(folder.filePath("written.mp4"), mp4Film);
    Edit muxerEdit{};
    ASSERT_TRUE(changeBox(written, elstPath, [&](const QByteArray &elst) {
        muxerEdit = writtenEdit(elst);
        return elst;
    }));
    // A sample lasts 512 ticks of the track, a picture 40 of the movie.
    std::mt19937 random(26);
    std::vector<Edit> wholeFilm(5000, muxerEdit);
    std::vector<Edit> singlePictures;
    for (int i = 0; i < 5000; ++i)
        singlePictures.push_back({40, muxerEdit.mediaTime + 512 * int32_t(random() % filmPictures)});
    for (const auto &[name, edits] : {std::pair{"whole_film_5000_times.mp4", wholeFilm},
                                      std::pair{"5000_single_pictures.mp4", singlePictures}}) {
        SCOPED_TRACE(name);
        QByteArray bytes = written;
        ASSERT_TRUE(changeBox(bytes, elstPath, [&](const QByteArray &) { return editList(edits); }));
        const QString path = folder.filePath(name);
        writeBytes(path, bytes);
        try {
            FilmSource film(path);
            ADD_FAILURE() << "opened with " << film.lengthFrames() << " frames";
        } catch (const FilmError &error) {
            EXPECT_EQ(error.problem(), FilmProblem::RepeatingEditList) << error.what();
        }
    }

    // A second of nothing before the film is an edit list as cameras write
    // them: the film opens and every frame shows its own picture.
    QByteArray delayed = written;
    ASSERT_TRUE(changeBox(delayed, elstPath, [&](const QByteArray &) { return editList({{1000, -1}, muxerEdit}); }));
    writeBytes(folder.filePath("delayed.mp4"), delayed);
    FilmSource film(folder.filePath("delayed.mp4"));
    expectEveryFrameShowsItsCode(film);
}

// Pictures with an alpha plane come in Matroska BlockGroups; the last one's
// BlockAdditions give way to a BlockDuration of 2^63 - 1 and a Void element
// of the rest, so every size and place in the file stays as it was.
TEST(HostileFilm, AMatroskaBlockDurationNoFilmLastsCountsAsNone)
{
    const QTemporaryDir folder;
    const fixtures::VideoSettings alpha{
        .container = "webm", .encoder = "libvpx", .size = {160, 120}, .gopSize = 12,
        .pixelFormat = AV_PIX_FMT_YUVA420P,
        .encoderOptions = {{"deadline", "realtime"}, {"cpu-used", "8"}, {"auto-alt-ref", "0"}}};
    QByteArray bytes = writtenFilm(folder.filePath("written.webm"), alpha);
    const QByteArray blockAdditions = QByteArray::fromHex("75A1");
    const qsizetype at = bytes.lastIndexOf(blockAdditions);
    ASSERT_GT(at, 0);
    const auto sizeByte = uint8_t(bytes[at + 2]);
    ASSERT_TRUE(sizeByte & 0x80) << "a one-byte size";
    const int whole = 3 + (sizeByte & 0x7F);
    const QByteArray duration = QByteArray::fromHex("9B887FFFFFFFFFFFFFFF");
    const int voidData = whole - int(duration.size()) - 2;
    ASSERT_GE(voidData, 0);
    ASSERT_LT(voidData, 0x7F);
    bytes.replace(at, whole,
                  duration + QByteArray::fromHex("EC") + char(0x80 | voidData) + QByteArray(voidData, '\0'));
    const QString path = folder.filePath("endless_last_picture.webm");
    writeBytes(path, bytes);

    // The last picture lasts one frame, as one that states no duration.
    FilmSource film(path);
    expectEveryFrameShowsItsCode(film);
}

// The PES header of a transport stream's second keyframe loses its time
// stamp (the flags say none follows; the header keeps its length): the
// packet has neither decode nor presentation time. Seeks to it go by its
// place on the time line, between the packets around it.
TEST(HostileFilm, AKeyframeWithoutTimesIsSoughtByItsPlaceOnTheTimeLine)
{
    const QTemporaryDir folder;
    constexpr int gop = 6;
    const fixtures::VideoSettings clip{.container = "mpegts", .encoder = "libx264", .size = {160, 120},
                                       .gopSize = gop, .encoderOptions = {{"preset", "veryfast"}, {"crf", "20"}}};
    QByteArray bytes = writtenFilm(folder.filePath("written.ts"), clip);
    constexpr int tsPacket = 188;
    int pesStarts = 0;
    for (qsizetype at = 0; at + tsPacket <= bytes.size(); at += tsPacket) {
        const auto byte = [&](qsizetype i) { return uint8_t(bytes[at + i]); };
        if (byte(0) != 0x47 || !(byte(1) & 0x40))
            continue;
        const qsizetype payload = 4 + ((byte(3) & 0x20) ? 1 + byte(4) : 0);
        if (bytes.mid(at + payload, 4) != QByteArray::fromHex("000001E0") || pesStarts++ != gop)
            continue;
        ASSERT_EQ(byte(payload + 7) & 0xC0, 0x80) << "a presentation time only";
        bytes[at + payload + 7] = char(byte(payload + 7) & 0x3F);
    }
    ASSERT_EQ(pesStarts, filmPictures);
    const QString path = folder.filePath("untimed_keyframe.ts");
    writeBytes(path, bytes);

    AVFormatContext *opened = nullptr;
    ASSERT_GE(avformat_open_input(&opened, QFile::encodeName(path).constData(), nullptr, nullptr), 0);
    const FormatContextPtr format(opened);
    ASSERT_GE(avformat_find_stream_info(format.get(), nullptr), 0);
    const FilmIndex index = FilmIndex::build(format.get(), 0);
    ASSERT_EQ(index.packetCount(), filmPictures);
    const IndexedPacket &untimed = index.packet(gop);
    ASSERT_EQ(untimed.dts, AV_NOPTS_VALUE);
    ASSERT_EQ(untimed.pts, AV_NOPTS_VALUE);
    ASSERT_TRUE(untimed.key);
    EXPECT_GT(index.seekTime(gop), index.seekTime(gop - 1));
    EXPECT_LT(index.seekTime(gop), index.seekTime(gop + 1));

    FilmSource film(path);
    expectEveryFrameShowsItsCode(film);
}

}  // namespace
