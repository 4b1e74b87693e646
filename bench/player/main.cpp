// Player costs against references measured in the same run:
//  - stepping through a whole 720x576 film frame by frame, each frame
//    converted for display, against "ffmpeg -benchmark -i FILM -f null -"
//    (decode only; target at most 1.3x);
//  - the player's own split: decoding alone and conversion alone, in frames/s;
//  - 100 random seeks (median and worst) against decoding from the
//    preceding keyframe: the pictures from there to the frame, at the
//    per-picture decode time ffmpeg took for the same film;
//  - opening, with the bytes read, against reading the file once;
//  - resident memory before, during and after stepping through the film.
//  - with --containers: opening 1 GB films of the same H.264 stream in MP4
//    and Matroska against AVI (whose index the player has long used), bytes
//    read and time as ratios, from the page cache and from the disk, with
//    what the disk had to deliver for the latter (the kernel reads ahead
//    around what the player asks for).
// The films are made with the ffmpeg program under a scratch folder. With
// --large the opening and memory figures are taken on 1 GB copies as well.

#include "BenchFilms.h"

#include "player/FilmDecoder.h"
#include "player/FilmSource.h"
#include "player/FilmIndex.h"
#include "player/FrameConverter.h"
#include "player/MediaPlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace strobilo;
using namespace strobilo::bench;

namespace {

long procValue(const char *file, const char *key)
{
    QFile proc(file);
    if (!proc.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (const QByteArray &line : proc.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLong();
    return -1;
}

double residentMb() { return procValue("/proc/self/status", "VmRSS:") / 1024.0; }
long bytesRead() { return procValue("/proc/self/io", "rchar:"); }

double seconds(const QElapsedTimer &timer) { return timer.nsecsElapsed() / 1e9; }

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}


// Steps through the whole film once, converting every frame; answers the
// seconds taken and notes the resident memory on the way.
double stepThrough(const QString &path, double &rssBefore, double &rssMax)
{
    MediaPlayer player;
    player.open(path);
    const int length = player.facts().frames;
    rssBefore = residentMb();
    rssMax = rssBefore;
    QElapsedTimer timer;
    timer.start();
    qint64 checksum = 0;
    while (player.position() < length) {
        player.step(1);
        checksum += player.currentFrame().constBits()[0];
        if (player.position() % 50 == 0)
            rssMax = std::max(rssMax, residentMb());
    }
    const double taken = seconds(timer);
    if (checksum < 0)
        std::printf("impossible checksum\n");
    return taken;
}

// The machine is shared, so both sides run alternately several times and
// the best of each counts. Answers ffmpeg's decode time per picture.
double benchStepping(const QString &path)
{
    constexpr int rounds = 5;
    double reference = 1e9;
    double stepping = 1e9;
    double rssBefore = 0;
    double rssMax = 0;
    for (int round = 0; round < rounds; ++round) {
        reference = std::min(reference, ffmpegDecodeSeconds(path));
        stepping = std::min(stepping, stepThrough(path, rssBefore, rssMax));
    }
    MediaPlayer player;
    player.open(path);
    const int length = player.facts().frames;
    std::printf("  step+convert %d frames: %.3f s (%.0f frames/s); ffmpeg decode-only %.3f s; ratio %.2f (target <= 1.3;"
                " best of %d each)\n",
                length, stepping, length / stepping, reference, stepping / reference, rounds);
    std::printf("  resident memory: %.1f MB after open, at most %.1f MB while stepping through the film, %.1f MB after\n",
                rssBefore, rssMax, residentMb());
    return reference / length;
}

// The film's demuxer and index, for looking under the player.
struct OpenedFilm {
    explicit OpenedFilm(const QString &path)
    {
        AVFormatContext *opened = nullptr;
        if (avformat_open_input(&opened, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
            throw std::runtime_error("cannot open the film");
        format.reset(opened);
        avformat_find_stream_info(format.get(), nullptr);
        stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        index = FilmIndex::build(format.get(), stream);
    }
    FormatContextPtr format;
    int stream = -1;
    FilmIndex index;
};

void benchSplit(const QString &path)
{
    OpenedFilm film(path);
    AVFormatContext *format = film.format.get();
    const int stream = film.stream;
    const FilmIndex &index = film.index;
    FilmDecoder decoder(format, stream, index);
    const AVCodecParameters *parameters = format->streams[stream]->codecpar;
    FrameConverter converter(parameters->width, parameters->height, 0);
    double decoding = 0;
    double converting = 0;
    QElapsedTimer timer;
    for (int picture = 0; picture < index.pictureCount(); ++picture) {
        timer.start();
        const AVFrame *frame = decoder.picture(picture);
        decoding += seconds(timer);
        timer.start();
        const QImage image = converter.convert(frame);
        converting += seconds(timer);
    }
    const int count = index.pictureCount();
    std::printf("  split: decoding %.0f frames/s, conversion to RGB32 %.0f frames/s (%.2f ms a frame)\n",
                count / decoding, count / converting, 1000 * converting / count);
}

// Pictures to decode for a grid frame when decoding starts at the keyframe before it.
int picturesFromKeyframe(const FilmIndex &index, int frame)
{
    const int picture = index.pictureForFrame(frame);
    const int key = index.keyPacketForPicture(picture, 0);
    const int keySlot = index.pictureAtTime(index.packet(key).time);
    return std::max(1, picture - keySlot + 1);
}

void benchSeeks(const QString &path, double decodeSecondsPerPicture)
{
    MediaPlayer player;
    player.open(path);
    const OpenedFilm film(path);
    std::mt19937 random(1);
    std::vector<double> ours;
    std::vector<double> theirs;
    QElapsedTimer timer;
    for (int i = 0; i < 100; ++i) {
        const int frame = std::uniform_int_distribution<int>(0, player.facts().frames - 1)(random);
        timer.start();
        player.seek(frame);
        player.currentFrame();
        ours.push_back(seconds(timer) * 1000);
        theirs.push_back(picturesFromKeyframe(film.index, frame) * decodeSecondsPerPicture * 1000);
    }
    const double ourWorst = *std::max_element(ours.begin(), ours.end());
    const double theirWorst = *std::max_element(theirs.begin(), theirs.end());
    std::printf("  100 random seeks (with conversion): median %.2f ms, worst %.2f ms; decoding from the keyframe: "
                "median %.2f ms, worst %.2f ms; ratios %.2f / %.2f\n",
                median(ours), ourWorst, median(theirs), theirWorst, median(ours) / median(theirs), ourWorst / theirWorst);
}

void benchOpening(const QString &path)
{
    const qint64 size = QFileInfo(path).size();
    QElapsedTimer timer;
    timer.start();
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QByteArray block(4 << 20, Qt::Uninitialized);
        while (file.read(block.data(), block.size()) > 0) {
        }
    }
    const double readOnce = seconds(timer);
    MediaPlayer player;
    const long before = bytesRead();
    timer.start();
    player.open(path);
    const double opening = seconds(timer);
    const long read = bytesRead() - before;
    std::printf("  open %.0f MB (%d frames): %.3f s, read %.1f MB (%.2f of the file); reading the file once: %.3f s; "
                "ratio %.2f\n",
                size / 1e6, player.facts().frames, opening, read / 1e6, double(read) / size, readOnce, opening / readOnce);
}

struct OpeningCost {
    double seconds = 1e9;
    double bytes = 0;
    double diskSeconds = 0;
    // -1 where the system does not tell.
    double diskBytes = -1;
};

// Drops the file's pages from the page cache, so the next opening reads
// from the disk as the first opening of a film does.
void forgetCachedPages(const QString &path)
{
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (file < 0)
        return;
    ::fdatasync(file);
    ::posix_fadvise(file, 0, 0, POSIX_FADV_DONTNEED);
    ::close(file);
}

// One opening from the disk, then the best of three from the page cache;
// the bytes are those the film's reader asked for.
OpeningCost openingCost(const QString &path)
{
    OpeningCost cost;
    forgetCachedPages(path);
    {
        const long before = procValue("/proc/self/io", "read_bytes:");
        QElapsedTimer timer;
        timer.start();
        const FilmSource film(path);
        cost.diskSeconds = seconds(timer);
        const long after = procValue("/proc/self/io", "read_bytes:");
        if (before >= 0 && after >= 0)
            cost.diskBytes = double(after - before);
    }
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        FilmSource film(path);
        cost.seconds = std::min(cost.seconds, seconds(timer));
        cost.bytes = double(film.bytesRead());
    }
    return cost;
}

bool benchOpeningByContainer(const QString &folder)
{
    const BenchFilm source{"H.264, B-frames", "h264_source_720x576.mp4",
                           {"-c:v", "libx264", "-preset", "veryfast", "-bf", "3", "-g", "250", "-pix_fmt", "yuv420p"}};
    const QString sourcePath = makeBenchFilm(folder, source, 30);
    if (sourcePath.isEmpty())
        return false;
    std::printf("Opening 1 GB of the same H.264 stream (720x576, B-frames) in three containers\n");
    OpeningCost avi;
    for (const QString container : {"avi", "mp4", "mkv"}) {
        const QString big = makeLargeCopy(sourcePath, folder + "/large_h264." + container, qint64(1) << 30);
        if (big.isEmpty())
            return false;
        const OpeningCost cost = openingCost(big);
        if (container == "avi")
            avi = cost;
        const double size = QFileInfo(big).size();
        std::printf("  %s %.0f MB: open %.3f s, read %.2f MB (%.4f of the file); against AVI: time %.2f, bytes %.2f\n",
                    qPrintable(container.toUpper()), size / 1e6, cost.seconds, cost.bytes / 1e6, cost.bytes / size,
                    cost.seconds / avi.seconds, cost.bytes / avi.bytes);
        std::printf("      from the disk: open %.3f s, against AVI %.2f; the disk delivered %.2f MB (%.4f of the file)\n",
                    cost.diskSeconds, cost.diskSeconds / avi.diskSeconds, cost.diskBytes / 1e6, cost.diskBytes / size);
        std::fflush(stdout);
    }
    return true;
}

void benchLongStepMemory(const QString &path, int steps)
{
    MediaPlayer player;
    player.open(path);
    std::vector<double> samples;
    for (int i = 0; i < steps && player.position() < player.facts().frames; ++i) {
        player.step(1);
        player.currentFrame();
        if (i % (steps / 4) == 0)
            samples.push_back(residentMb());
    }
    samples.push_back(residentMb());
    std::printf("  resident memory over %d steps:", steps);
    for (const double mb : samples)
        std::printf(" %.1f", mb);
    std::printf(" MB\n");
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const bool large = arguments.contains("--large");
    const QString folder = QDir::tempPath() + "/strobilo-bench-player";
    QDir().mkpath(folder);
    if (arguments.contains("--containers"))
        return benchOpeningByContainer(folder) ? 0 : 1;

    const std::vector<BenchFilm> films = {
        {"MS-MPEG-4 AVI", "msmpeg4_720x576.avi", {"-c:v", "msmpeg4", "-b:v", "6M", "-g", "250"}},
        {"MPEG-2 PS, B-frames", "mpeg2_720x576.mpg", {"-c:v", "mpeg2video", "-b:v", "6M", "-bf", "2", "-g", "15", "-f", "vob"}},
        {"H.264 MP4, B-frames", "h264_720x576.mp4",
         {"-c:v", "libx264", "-preset", "veryfast", "-bf", "3", "-g", "250", "-pix_fmt", "yuv420p"}},
    };
    for (const BenchFilm &film : films) {
        const QString path = makeBenchFilm(folder, film, 30);
        if (path.isEmpty())
            return 1;
        std::printf("%s, 720x576, 25 frames/s, 30 s (%s)\n", qPrintable(film.label), qPrintable(path));
        const double decodeSecondsPerPicture = benchStepping(path);
        benchSplit(path);
        benchSeeks(path, decodeSecondsPerPicture);
        benchOpening(path);
        if (large) {
            const QString big = makeLargeCopy(path, folder + "/large_" + film.fileName, qint64(1) << 30);
            if (big.isEmpty())
                return 1;
            std::printf(" 1 GB copy (%s)\n", qPrintable(big));
            benchOpening(big);
            benchLongStepMemory(big, 4000);
        }
        std::fflush(stdout);
    }
    return 0;
}
