#include "player/FilmSource.h"

#include "player/DecodedRows.h"

#include "core/film/FilmError.h"
#include "player/FfmpegReason.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include <mutex>

namespace strobilo {

namespace {

void silenceLibraryLog()
{
    // Damaged films make the decoders talk on every packet; the player
    // reports what matters through its own errors.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

int videoStreamOf(AVFormatContext *format)
{
    const int found = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (found < 0)
        throw FilmError(FilmProblem::NoVideoTrack);
    const AVStream *stream = format->streams[found];
    // A cover picture beside sound is no film.
    if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
        throw FilmError(FilmProblem::NoVideoTrack);
    if (stream->codecpar->width <= 0 || stream->codecpar->height <= 0)
        throw FilmError(FilmProblem::UnknownPictureSize);
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = static_cast<int>(i) == found ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    return found;
}

}  // namespace

FormatContextPtr FilmSource::openFormat(const QString &fileName)
{
    silenceLibraryLog();
    const QFileInfo info(fileName);
    // Only plain files: a device or a pipe could feed the demuxer for ever.
    if (!info.exists())
        throw FilmError(FilmProblem::FileMissing);
    if (!info.isFile() || !info.isReadable())
        throw FilmError(FilmProblem::FileUnreadable);
    if (info.size() == 0)
        throw FilmError(FilmProblem::FileEmpty);
    AVFormatContext *opened = nullptr;
    if (const int error = avformat_open_input(&opened, QFile::encodeName(info.absoluteFilePath()).constData(), nullptr, nullptr);
        error < 0)
        throw FilmError(FilmProblem::UnknownFormat, ffmpegReason(error));
    FormatContextPtr format(opened);
    if (const int error = avformat_find_stream_info(format.get(), nullptr); error < 0)
        throw FilmError(FilmProblem::UnreadableStreams, ffmpegReason(error));
    return format;
}

FilmSource::FilmSource(const QString &fileName, const OpeningProgress &progress)
    : format_(openFormat(fileName)),
      streamIndex_(videoStreamOf(format_.get())),
      index_(FilmIndex::build(format_.get(), streamIndex_, progress)),
      decoder_(format_.get(), streamIndex_, index_),
      converter_(format_->streams[streamIndex_]->codecpar->width, format_->streams[streamIndex_]->codecpar->height,
                 uprightRotation(format_->streams[streamIndex_]))
{
}

std::optional<double> FilmSource::captureFramesPerSecond() const
{
    // Android's tag, kept by the demuxer among the file's or the stream's tags.
    constexpr const char *tagName = "com.android.capture.fps";
    const AVDictionaryEntry *tag = av_dict_get(format_->metadata, tagName, nullptr, 0);
    if (!tag)
        tag = av_dict_get(format_->streams[streamIndex_]->metadata, tagName, nullptr, 0);
    if (!tag)
        return std::nullopt;
    bool ok = false;
    const double rate = QString::fromUtf8(tag->value).toDouble(&ok);
    if (!ok || !std::isfinite(rate) || rate <= 0)
        return std::nullopt;
    return rate;
}

int64_t FilmSource::bytesRead()
{
    decoder_.stopRunAhead();
    return (format_->pb ? format_->pb->bytes_read : 0) + index_.bytesReadApart();
}

void FilmSource::expectFrames(const std::optional<FrameSeries> &series)
{
    std::vector<bool> wanted;
    if (series && series->step > 1) {
        wanted.assign(static_cast<std::size_t>(index_.pictureCount()), false);
        const int last = std::min(series->last, lengthFrames());
        for (int64_t frame = std::max(series->first, 0); frame <= last; frame += series->step)
            wanted[static_cast<std::size_t>(index_.pictureForFrame(static_cast<int>(frame)))] = true;
    }
    decoder_.setWantedPictures(std::move(wanted));
}

QImage FilmSource::frame(int frame)
{
    const int picture = index_.pictureForFrame(frame);
    if (picture == requestedPicture_ && !shownImage_.isNull())
        return shownImage_;
    const AVFrame *decoded = decoder_.picture(picture);
    if (!decoded)
        return shownImage_;
    // A damaged film can hand back an earlier picture than the one asked
    // for; asking again would only repeat the failed search.
    requestedPicture_ = picture;
    if (decoder_.pictureIndex() != shownPicture_ || shownImage_.isNull()) {
        shownImage_ = converter_.convert(decoded);
        shownPicture_ = decoder_.pictureIndex();
    }
    return shownImage_;
}

const AVFrame *FilmSource::decodedPicture(int frame)
{
    // The decoder hands out the picture it holds without decoding again,
    // so a keeper and framePart asking for one frame share its decoding.
    return decoder_.picture(index_.pictureForFrame(frame));
}

std::unique_ptr<PictureKeeper> FilmSource::pictureKeeper(int top, int bottom, std::function<const AVFrame *()> current)
{
    const AVFrame *sample = current();
    return DecodedRowsKeeper::make(converter_, sample, top, bottom, std::move(current));
}

FrameConverter::Part FilmSource::framePart(int frame, int top, int bottom)
{
    const int picture = index_.pictureForFrame(frame);
    if (picture == requestedPicture_ && !shownImage_.isNull())
        return FrameConverter::Part{shownImage_, 0};
    const auto covers = [&] {
        return !part_.image.isNull() && part_.top <= std::max(top, 0)
            && part_.top + part_.image.height() >= std::min(bottom, converter_.uprightSize().height());
    };
    if (picture == partRequested_ && covers())
        return part_;
    const AVFrame *decoded = decoder_.picture(picture);
    if (!decoded)
        return part_;
    // As in frame(): a damaged film's earlier picture stands for the one
    // asked for, without a second search.
    partRequested_ = picture;
    if (decoder_.pictureIndex() != partPicture_ || !covers()) {
        // Let go of the last part first, so its memory can take this one.
        part_ = FrameConverter::Part{};
        part_ = converter_.convertPart(decoded, top, bottom);
        partPicture_ = decoder_.pictureIndex();
    }
    return part_;
}

}  // namespace strobilo
