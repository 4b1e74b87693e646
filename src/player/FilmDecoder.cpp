#include "player/FilmDecoder.h"

#include "core/film/FilmError.h"
#include "player/FfmpegReason.h"

extern "C" {
#include <libavutil/cpu.h>
}

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <iterator>

#include <malloc.h>

namespace strobilo {

namespace {

// A stream that keeps failing in the decoder is treated as ended rather
// than retried for ever.
constexpr int maxDecodeErrorsInARow = 64;

// libavcodec's own limit for a thread count it picks itself.
constexpr int mostDecodingThreads = 16;

// Seeks that land behind the wanted keyframe are retried this much earlier
// (in milliseconds), then from the film's start.
constexpr int64_t retryMilliseconds[] = {0, 300, 1000, 10000};

// More pictures before a keyframe than this are damage, not a group layout.
constexpr int maxLeadingPictures = 16;

}  // namespace

FilmDecoder::FilmDecoder(AVFormatContext *format, int streamIndex, const FilmIndex &index)
    : format_(format), streamIndex_(streamIndex), index_(index), packet_(allocPacket()),
      current_(allocFrame()), scratch_(allocFrame())
{
    if (!packet_ || !current_ || !scratch_)
        throw FilmError(FilmProblem::OutOfMemory);
    codec_ = openCodec();
    // MPEG program and transport streams find their packets again from a
    // byte position exactly; their own search by time reads far from the
    // target and fails where the clock jumps.
    seeksByByte_ = std::strcmp(format->iformat->name, "mpeg") == 0 || std::strcmp(format->iformat->name, "mpegts") == 0;

    if (!index.timesFromPts()) {
        if (!seekToPacket(0))
            throw FilmError(FilmProblem::UnreadableVideoTrack);
        outputDelay_ = INT_MIN;
        int first = 0;
        if (!decodeNext(scratch_.get(), first))
            throw FilmError(FilmProblem::NoDecodablePicture);
    }
    if (!findPicture(0))
        throw FilmError(FilmProblem::NoDecodablePicture);
}

CodecContextPtr FilmDecoder::openCodec() const
{
    const AVCodecParameters *parameters = format_->streams[streamIndex_]->codecpar;
    const AVCodec *decoder = avcodec_find_decoder(parameters->codec_id);
    if (!decoder)
        throw FilmError(FilmProblem::NoDecoder, QString::fromUtf8(avcodec_get_name(parameters->codec_id)));
    CodecContextPtr codec(avcodec_alloc_context3(decoder));
    if (!codec)
        throw FilmError(FilmProblem::OutOfMemory);
    if (const int error = avcodec_parameters_to_context(codec.get(), parameters); error < 0)
        throw FilmError(FilmProblem::UnreadableVideoTrack, ffmpegReason(error));
    codec->pkt_timebase = format_->streams[streamIndex_]->time_base;
    // A decoding thread per core, but a core in six left to the caller's
    // thread, which takes each picture and copies its band: frame threads
    // gain little beyond a dozen, each holds pictures of its own, and with
    // one on every core the caller waits for a core. On 15 cores, 13
    // threads make a strip of every frame of a 1080p film about 4 % faster
    // than 15, the other runs as fast, with 10 MB less held (53 MB at 4K).
    // libavcodec's own choice, a core and one more, is further off still.
    const int cores = av_cpu_count();
    codec->thread_count = std::clamp(cores - cores / 6, 1, mostDecodingThreads);
    // Films placed by decode times count pictures by the packet that brings
    // them out, which frame threads would make depend on scheduling.
    codec->thread_type = index_.timesFromPts() ? (FF_THREAD_FRAME | FF_THREAD_SLICE) : FF_THREAD_SLICE;
    if (const int error = avcodec_open2(codec.get(), decoder, nullptr); error < 0)
        throw FilmError(FilmProblem::DecoderWontOpen, ffmpegReason(error));
    return codec;
}

void FilmDecoder::releaseMemory()
{
    stopRunAhead();
    // A decoder of its own threads keeps pictures and buffers for each;
    // only closing it lets them all go. A new one, whose threads take
    // some megabytes each as soon as they start, is opened when the next
    // picture is decoded.
    codec_.reset();
    const int shown = currentIndex_;
    resetDecoder();
    currentIndex_ = shown;
    // The new decoder starts from nothing it has seen: the next picture is
    // sought from a keyframe.
    lastReadPacket_ = -2;
    spareFrames_.clear();
    av_frame_unref(scratch_.get());
    // The memory freed goes back to the system, not only to the heap.
    malloc_trim(0);
}

void FilmDecoder::resetDecoder()
{
    if (codec_)
        avcodec_flush_buffers(codec_.get());
    av_packet_unref(packet_.get());
    packetStashed_ = false;
    draining_ = false;
    drainedPictures_ = 0;
    exhausted_ = false;
    while (!ahead_.empty()) {
        av_frame_unref(ahead_.front().frame.get());
        spareFrames_.push_back(std::move(ahead_.front().frame));
        ahead_.pop_front();
    }
    currentIndex_ = -1;
}

bool FilmDecoder::readVideoPacket()
{
    for (;;) {
        av_packet_unref(packet_.get());
        if (av_read_frame(format_, packet_.get()) < 0)
            return false;
        if (packet_->stream_index != streamIndex_ || packet_->size <= 0)
            continue;
        const int decodeIndex = index_.packetAt(packet_->pos, packet_->size, lastReadPacket_ + 1);
        if (decodeIndex < 0)
            continue;
        lastReadPacket_ = decodeIndex;
        return true;
    }
}

bool FilmDecoder::seekToPacket(int decodeIndex)
{
    const IndexedPacket &key = index_.packet(decodeIndex);
    const int64_t keyTime = index_.seekTime(decodeIndex);
    const AVRational timeBase = format_->streams[streamIndex_]->time_base;
    const int64_t startTime = index_.seekTime(0);

    auto searchFrom = [&]() {
        resetDecoder();
        // No packet is expected next: after a seek only a packet with a
        // known place tells where the demuxer stands.
        lastReadPacket_ = -2;
        while (readVideoPacket()) {
            if (lastReadPacket_ > decodeIndex)
                return false;
            if (lastReadPacket_ == decodeIndex) {
                packetStashed_ = true;
                lastDecodedIndex_ = index_.timesFromPts() ? index_.pictureAtTime(key.time) - 1 : decodeIndex - 1;
                return true;
            }
        }
        return false;
    };

    if (seeksByByte_ && av_seek_frame(format_, -1, index_.placeToReadFrom(decodeIndex), AVSEEK_FLAG_BYTE) >= 0
        && searchFrom())
        return true;

    // Demuxers without an index of their own land near rather than on a
    // keyframe; once that is seen, seeks start earlier. Each search may read
    // on to the film's end, so none is made twice from the film's start.
    const int tries = static_cast<int>(std::size(retryMilliseconds));
    for (int attempt = seekLead_; attempt < tries; ++attempt) {
        const int64_t target = keyTime - av_rescale_q(retryMilliseconds[attempt], AVRational{1, 1000}, timeBase);
        if (target <= startTime)
            break;
        if (av_seek_frame(format_, streamIndex_, target, AVSEEK_FLAG_BACKWARD) >= 0 && searchFrom()) {
            seekLead_ = attempt;
            return true;
        }
    }
    if (av_seek_frame(format_, streamIndex_, startTime, AVSEEK_FLAG_BACKWARD) >= 0 && searchFrom())
        return true;
    return av_seek_frame(format_, -1, 0, AVSEEK_FLAG_BYTE) >= 0 && searchFrom();
}

int FilmDecoder::indexOfDecoded(const AVFrame *frame)
{
    int index = -1;
    if (index_.timesFromPts())
        index = index_.pictureAtTime(frame->pts);
    else if (!draining_)
        index = lastSentPacket_ - outputDelay_;
    else
        // What the decoder still holds at the end are the film's last
        // pictures, however many it passed over before them.
        index = index_.pictureCount() - outputDelay_ + drainedPictures_++;
    if (index <= lastDecodedIndex_ && (index < 0 || draining_))
        index = lastDecodedIndex_ + 1;
    index = std::clamp(index, 0, index_.pictureCount() - 1);
    lastDecodedIndex_ = index;
    return index;
}

bool FilmDecoder::decodeNext(AVFrame *frame, int &index)
{
    if (!ahead_.empty()) {
        av_frame_unref(frame);
        av_frame_move_ref(frame, ahead_.front().frame.get());
        index = ahead_.front().index;
        spareFrames_.push_back(std::move(ahead_.front().frame));
        ahead_.pop_front();
        return true;
    }
    return decodeFresh(frame, index);
}

bool FilmDecoder::decodeFresh(AVFrame *frame, int &index)
{
    if (!codec_) {
        // It opened before, with the same film; should it not now, the
        // film ends here as at a damaged stretch, on whichever thread
        // decodes.
        try {
            codec_ = openCodec();
        } catch (const FilmError &) {
            exhausted_ = true;
            return false;
        }
    }
    int errors = 0;
    while (!exhausted_) {
        const int received = avcodec_receive_frame(codec_.get(), frame);
        if (received == 0) {
            if (outputDelay_ == INT_MIN)
                outputDelay_ = draining_ ? 0 : lastSentPacket_;
            index = indexOfDecoded(frame);
            return true;
        }
        if (received != AVERROR(EAGAIN)) {
            // A damaged picture reports here under frame threads; the
            // stream goes on behind it.
            if (received != AVERROR_EOF && !draining_ && ++errors < maxDecodeErrorsInARow)
                continue;
            exhausted_ = true;
            break;
        }
        if (draining_) {
            exhausted_ = true;
            break;
        }
        if (!packetStashed_ && !readVideoPacket()) {
            draining_ = true;
            avcodec_send_packet(codec_.get(), nullptr);
            continue;
        }
        packetStashed_ = false;
        lastSentPacket_ = lastReadPacket_;
        // The decoded picture then carries its time on the film's time line,
        // also behind a jump of the stream's clock.
        if (const int64_t shift = index_.packet(lastReadPacket_).shift) {
            if (packet_->pts != AV_NOPTS_VALUE)
                packet_->pts += shift;
            if (packet_->dts != AV_NOPTS_VALUE)
                packet_->dts += shift;
        }
        // Decoders skip only pictures no other one refers to, so the
        // pictures wanted come out as ever.
        codec_->skip_frame = mayPassOver(lastReadPacket_) ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        // A damaged packet is passed over; the pictures after it still come.
        if (avcodec_send_packet(codec_.get(), packet_.get()) < 0 && ++errors >= maxDecodeErrorsInARow)
            exhausted_ = true;
        av_packet_unref(packet_.get());
    }
    return false;
}

bool FilmDecoder::mayPassOver(int decodeIndex) const
{
    // Films placed by decode times count pictures as they come out, which
    // pictures left out would upset.
    if (wanted_.empty() || !index_.timesFromPts())
        return false;
    const int picture = index_.pictureAtTime(index_.packet(decodeIndex).time);
    return picture >= 0 && picture != target_ && !wanted_[static_cast<std::size_t>(picture)];
}

void FilmDecoder::setWantedPictures(std::vector<bool> wanted)
{
    stopRunAhead();
    wanted_ = std::move(wanted);
}

void FilmDecoder::noteLeadingPictures(int keyPacket, int firstDecoded)
{
    // Open groups of pictures begin with pictures shown before their
    // keyframe, which cannot be decoded from it. Seeks for such pictures
    // start one keyframe earlier once the film has shown how many there are.
    const IndexedPacket &key = index_.packet(keyPacket);
    const int keySlot = index_.pictureAtTime(key.time);
    if (keySlot >= 0)
        leadingPictures_ = std::clamp(firstDecoded - keySlot, leadingPictures_, maxLeadingPictures);
}

FilmDecoder::~FilmDecoder()
{
    if (!worker_.joinable())
        return;
    {
        std::lock_guard lock(prefetchMutex_);
        stopping_ = true;
    }
    prefetchChanged_.notify_all();
    worker_.join();
}

FramePtr FilmDecoder::spareFrame()
{
    if (spareFrames_.empty())
        return allocFrame();
    FramePtr frame = std::move(spareFrames_.back());
    spareFrames_.pop_back();
    return frame;
}

void FilmDecoder::startRunAhead()
{
    if (!worker_.joinable())
        worker_ = std::thread([this] { runAheadLoop(); });
    {
        std::lock_guard lock(prefetchMutex_);
        runAhead_ = true;
    }
    prefetchChanged_.notify_all();
}

void FilmDecoder::stopRunAhead()
{
    std::unique_lock lock(prefetchMutex_);
    runAhead_ = false;
    prefetchChanged_.wait(lock, [this] { return !workerBusy_; });
}

bool FilmDecoder::takeRunAhead(int index)
{
    std::unique_lock lock(prefetchMutex_);
    if (!runAhead_ || currentIndex_ < 0 || currentIndex_ >= index)
        return false;
    // Exhaustion is the worker's to write, so it is read only while it rests.
    prefetchChanged_.wait(lock, [this] { return !ahead_.empty() || !runAhead_ || (!workerBusy_ && exhausted_); });
    if (ahead_.empty() || ahead_.front().index != index)
        return false;
    av_frame_unref(current_.get());
    std::swap(current_, ahead_.front().frame);
    spareFrames_.push_back(std::move(ahead_.front().frame));
    ahead_.pop_front();
    currentIndex_ = index;
    lock.unlock();
    prefetchChanged_.notify_all();
    return true;
}

void FilmDecoder::runAheadLoop()
{
    std::unique_lock lock(prefetchMutex_);
    for (;;) {
        prefetchChanged_.wait(lock, [this] {
            return stopping_ || (runAhead_ && !exhausted_ && static_cast<int>(ahead_.size()) < runAheadDepth);
        });
        if (stopping_)
            return;
        workerBusy_ = true;
        FramePtr frame = spareFrame();
        lock.unlock();
        int decoded = -1;
        const bool ok = frame && decodeFresh(frame.get(), decoded);
        lock.lock();
        if (ok)
            ahead_.push_back(Ahead{std::move(frame), decoded});
        else if (frame)
            spareFrames_.push_back(std::move(frame));
        else
            runAhead_ = false;
        workerBusy_ = false;
        prefetchChanged_.notify_all();
    }
}

const AVFrame *FilmDecoder::picture(int index)
{
    index = std::clamp(index, 0, index_.pictureCount() - 1);
    if (currentIndex_ == index || takeRunAhead(index))
        return current_.get();
    stopRunAhead();
    const AVFrame *found = findPicture(index);
    if (found)
        startRunAhead();
    return found;
}

const AVFrame *FilmDecoder::findPicture(int index)
{
    index = std::clamp(index, 0, index_.pictureCount() - 1);
    if (currentIndex_ == index)
        return current_.get();
    target_ = index;

    int searchedKey = -1;
    for (int stepsBack = 0; stepsBack < 4; ++stepsBack) {
        const int key = index_.keyPacketForPicture(std::max(0, index - leadingPictures_), stepsBack);
        const bool goOn = stepsBack == 0 && currentIndex_ >= 0 && currentIndex_ < index && !exhausted_ &&
                          key <= lastReadPacket_ && (ahead_.empty() || ahead_.front().index <= index);
        // Near the film's start the keyframes run out; the same search
        // again would only fail again.
        if (!goOn && key == searchedKey)
            break;
        if (!goOn)
            searchedKey = key;
        if (!goOn && !seekToPacket(key))
            continue;
        int decoded = -1;
        bool passed = false;
        bool first = !goOn;
        while (decodeNext(scratch_.get(), decoded)) {
            if (first) {
                noteLeadingPictures(key, decoded);
                first = false;
            }
            if (decoded > index) {
                // Passed over: it comes first next time.
                FramePtr passedOver = spareFrame();
                std::swap(passedOver, scratch_);
                ahead_.push_front(Ahead{std::move(passedOver), decoded});
                passed = true;
                break;
            }
            std::swap(current_, scratch_);
            currentIndex_ = decoded;
            if (decoded == index)
                return current_.get();
        }
        // The film ends (or breaks off) before the picture: the last one
        // that could be decoded stands for it.
        if (!passed && currentIndex_ >= 0)
            return current_.get();
    }
    if (currentIndex_ < 0 && !ahead_.empty()) {
        std::swap(current_, ahead_.front().frame);
        currentIndex_ = ahead_.front().index;
        spareFrames_.push_back(std::move(ahead_.front().frame));
        ahead_.pop_front();
    }
    return currentIndex_ >= 0 ? current_.get() : nullptr;
}

}  // namespace strobilo
