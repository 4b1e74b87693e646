#include "player/FilmIndex.h"

#include "core/film/FilmError.h"
#include "player/MatroskaPackets.h"
#include "player/MovSampleTable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>

namespace strobilo {

namespace {

using Wide = __int128;

// Timestamps beyond this are damage, not time; keeping them out keeps the
// grid arithmetic far from overflow.
constexpr int64_t maxPlausibleTime = int64_t(1) << 52;

// Longer films than this do not exist; a grid that long comes from a broken
// rate or broken timestamps.
constexpr int64_t maxGridFrames = INT_MAX / 2;

constexpr int64_t aviChunkHeaderSize = 8;

// An edit list may show the file's samples more than once, and the demuxer
// lists every showing. More showings than this per sample make every pass
// over the film as many times longer than the file: damage, not a cut.
constexpr int64_t maxShowingsPerSample = 2;

// A step of the decode clock longer than this, or one back, in a container
// whose clock may jump is a jump, not a pause.
constexpr int64_t longestPauseSeconds = 10;

bool plausible(int64_t time)
{
    return time != AV_NOPTS_VALUE && time > -maxPlausibleTime && time < maxPlausibleTime;
}

// A packet's stated duration, or `otherwise` where it states none or one
// no film lasts (Matroska allows a BlockDuration up to 2^64 - 1).
int64_t plausibleDuration(int64_t duration, int64_t otherwise)
{
    return duration > 0 && duration < maxPlausibleTime ? duration : otherwise;
}

AVRational gridRate(const AVStream *stream)
{
    const AVRational average = stream->avg_frame_rate;
    if (average.num > 0 && average.den > 0)
        return average;
    const AVRational base = stream->r_frame_rate;
    if (base.num > 0 && base.den > 0)
        return base;
    return AVRational{25, 1};
}

// AVI's index lists every chunk with its slot, so the packet table needs no
// pass over the film. It is complete when it reaches the stream's stated length.
std::vector<IndexedPacket> packetsFromAviIndex(AVFormatContext *format, AVStream *stream)
{
    std::vector<IndexedPacket> packets;
    if (std::strcmp(format->iformat->name, "avi") != 0)
        return packets;
    const int count = avformat_index_get_entries_count(stream);
    if (count <= 0)
        return packets;
    packets.reserve(count);
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry *entry = avformat_index_get_entry(stream, i);
        if (entry->size <= 0)
            continue;
        IndexedPacket packet;
        // The index points at the chunk header; packets report their data.
        packet.pos = entry->pos + aviChunkHeaderSize;
        packet.dts = entry->timestamp;
        packet.size = entry->size;
        packet.key = entry->flags & AVINDEX_KEYFRAME;
        packets.push_back(packet);
    }
    if (packets.empty() || stream->nb_frames <= 0)
        return {};
    // A picture may take several ticks (H.264 with B-frames is written in
    // ticks of half a picture); the last chunk lasts as long as the one
    // before it.
    const int64_t step = packets.size() > 1 ? packets.back().dts - packets[packets.size() - 2].dts : 1;
    if (packets.back().dts + std::max<int64_t>(1, step) < stream->nb_frames)
        packets.clear();
    return packets;
}

// Packets read from the demuxer must be those the table says, where both
// know them; a table that differs is not used.
bool agreesWithPackets(AVFormatContext *format, int streamIndex, const std::vector<IndexedPacket> &packets,
                       const std::unordered_map<int64_t, int> &byPos, int count)
{
    PacketPtr packet = allocPacket();
    for (int read = 0; read < count && av_read_frame(format, packet.get()) >= 0; av_packet_unref(packet.get())) {
        if (packet->stream_index != streamIndex)
            continue;
        ++read;
        const auto found = byPos.find(packet->pos);
        if (found == byPos.end())
            return false;
        const IndexedPacket &expected = packets[found->second];
        if (packet->size != expected.size || packet->dts != expected.dts || packet->pts != expected.pts
            || bool(packet->flags & AV_PKT_FLAG_KEY) != expected.key)
            return false;
    }
    return true;
}

// MP4 and QuickTime files list every sample with its place, size, decode
// time and keyframe mark, which the demuxer keeps as its index; the
// presentation times come from the sample table's composition offsets. The
// demuxer's timestamps may stand apart from the table's by a constant,
// learnt from the first packets; the first and the last group of pictures
// are read to check the table against the demuxer.
std::vector<IndexedPacket> movIndexPackets(AVFormatContext *format, int streamIndex)
{
    AVStream *stream = format->streams[streamIndex];
    const int count = avformat_index_get_entries_count(stream);
    if (count <= 0)
        return {};
    const std::optional<MovSampleTiming> timing = readMovSampleTiming(format->pb, stream->id, count);
    if (!timing || (!timing->compositionOffsets.empty() && int(timing->compositionOffsets.size()) != count))
        return {};

    std::vector<IndexedPacket> packets(count);
    std::unordered_map<int64_t, int> byPos;
    byPos.reserve(count);
    int lastKey = 0;
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry *entry = avformat_index_get_entry(stream, i);
        // Samples an edit list leaves out are read but not shown.
        if (entry->size <= 0 || (entry->flags & AVINDEX_DISCARD_FRAME))
            return {};
        IndexedPacket &packet = packets[i];
        packet.pos = entry->pos;
        packet.dts = entry->timestamp;
        packet.pts = entry->timestamp + (timing->compositionOffsets.empty() ? 0 : timing->compositionOffsets[i]);
        packet.size = entry->size;
        packet.key = entry->flags & AVINDEX_KEYFRAME;
        if (packet.key)
            lastKey = i;
        if (i > 0)
            packets[i - 1].duration = packet.dts - packets[i - 1].dts;
        byPos.emplace(packet.pos, i);
    }
    packets.back().duration = timing->lastDuration;

    // The constant from the first packet the demuxer gives.
    if (av_seek_frame(format, streamIndex, packets.front().dts, AVSEEK_FLAG_BACKWARD) < 0)
        return {};
    PacketPtr first = allocPacket();
    while (av_read_frame(format, first.get()) >= 0 && first->stream_index != streamIndex)
        av_packet_unref(first.get());
    const auto found = byPos.find(first->pos);
    if (found == byPos.end() || first->pts == AV_NOPTS_VALUE)
        return {};
    const int64_t shift = first->pts - packets[found->second].pts;
    for (IndexedPacket &packet : packets)
        packet.pts += shift;

    constexpr int checkedPackets = 64;
    if (av_seek_frame(format, streamIndex, packets.front().dts, AVSEEK_FLAG_BACKWARD) < 0
        || !agreesWithPackets(format, streamIndex, packets, byPos, checkedPackets)
        || av_seek_frame(format, streamIndex, packets[lastKey].dts, AVSEEK_FLAG_BACKWARD) < 0
        || !agreesWithPackets(format, streamIndex, packets, byPos, count - lastKey))
        return {};
    return packets;
}

std::vector<IndexedPacket> packetsFromMovIndex(AVFormatContext *format, int streamIndex)
{
    if (!std::strstr(format->iformat->name, "mp4") || !format->pb)
        return {};
    AVStream *stream = format->streams[streamIndex];
    // The stream's frame count is the sample table's.
    if (stream->nb_frames > 0 && avformat_index_get_entries_count(stream) > maxShowingsPerSample * stream->nb_frames)
        throw FilmError(FilmProblem::RepeatingEditList);
    std::vector<IndexedPacket> packets = movIndexPackets(format, streamIndex);
    // The checks have moved the demuxer; a pass starts at the first packet.
    if (packets.empty() && avformat_index_get_entries_count(stream) > 0)
        av_seek_frame(format, streamIndex, avformat_index_get_entry(stream, 0)->timestamp, AVSEEK_FLAG_BACKWARD);
    return packets;
}

std::vector<IndexedPacket> packetsFromScan(AVFormatContext *format, int streamIndex, const OpeningProgress &progress)
{
    // Reading on from the stream probe starts at the first packet: the
    // probe's packets are handed out again before any new one is read.
    std::vector<IndexedPacket> packets;
    PacketPtr packet = allocPacket();
    const int64_t fileSize = format->pb ? avio_size(format->pb) : -1;
    // Told at most every thousandth of the file, so telling costs nothing.
    const int64_t tellingStep = std::max<int64_t>(1, fileSize / 1000);
    int64_t toldAt = 0;
    const auto tell = [&](double fraction) {
        if (progress && !progress(fraction))
            throw FilmError(FilmProblem::OpeningCancelled);
    };
    tell(0);
    while (av_read_frame(format, packet.get()) >= 0) {
        if (fileSize > 0 && packet->pos >= toldAt + tellingStep) {
            toldAt = packet->pos;
            tell(std::min(1.0, double(packet->pos) / fileSize));
        }
        if (packet->stream_index == streamIndex && packet->size > 0) {
            IndexedPacket entry;
            entry.pos = packet->pos;
            entry.dts = packet->dts;
            entry.pts = packet->pts;
            entry.duration = packet->duration;
            entry.size = packet->size;
            entry.key = packet->flags & AV_PKT_FLAG_KEY;
            packets.push_back(entry);
        }
        av_packet_unref(packet.get());
    }
    tell(1);
    return packets;
}

// Behind each jump of the clock, the packets get the shift that makes them
// follow the packet before the jump by one picture.
void closeClockJumps(std::vector<IndexedPacket> &packets, AVRational timeBase, int64_t slot)
{
    const int64_t longestPause = av_rescale_q(longestPauseSeconds, AVRational{1, 1}, timeBase);
    int64_t shift = 0;
    int64_t previous = AV_NOPTS_VALUE;
    int64_t previousDuration = slot;
    for (IndexedPacket &packet : packets) {
        const int64_t clock = plausible(packet.dts) ? packet.dts : packet.pts;
        if (plausible(clock)) {
            if (previous != AV_NOPTS_VALUE && (clock < previous || clock - previous > longestPause)) {
                shift += previous + previousDuration - clock;
                // Jumps that add up beyond any film's length are damage.
                if (!plausible(shift))
                    throw FilmError(FilmProblem::UnknownLength);
            }
            previous = clock;
            previousDuration = plausibleDuration(packet.duration, slot);
        }
        packet.shift = shift;
    }
}

}  // namespace

FilmIndex FilmIndex::build(AVFormatContext *format, int streamIndex, const OpeningProgress &progress)
{
    AVStream *stream = format->streams[streamIndex];
    FilmIndex index;
    std::vector<IndexedPacket> packets = packetsFromAviIndex(format, stream);
    if (packets.empty())
        packets = packetsFromMovIndex(format, streamIndex);
    if (packets.empty())
        packets = packetsFromMatroska(format, streamIndex, index.bytesReadApart_, progress);
    if (packets.empty())
        packets = packetsFromScan(format, streamIndex, progress);
    index.buildFromPackets(std::move(packets), stream, format->iformat->flags & AVFMT_TS_DISCONT);
    return index;
}

void FilmIndex::buildFromPackets(std::vector<IndexedPacket> packets, AVStream *stream, bool clockMayJump)
{
    timeBase_ = stream->time_base;
    rate_ = gridRate(stream);
    if (timeBase_.num <= 0 || timeBase_.den <= 0)
        throw FilmError(FilmProblem::BadTimeBase);

    // One picture slot in stream ticks, for packets that state no duration.
    const int64_t slot = plausibleDuration(av_rescale_q(1, av_inv_q(rate_), timeBase_), 1);

    timesFromPts_ = !packets.empty() && std::all_of(packets.begin(), packets.end(),
                                                    [](const IndexedPacket &p) { return plausible(p.pts); });
    if (!timesFromPts_) {
        // Packets before the first decode time cannot be placed.
        const auto firstPlaced = std::find_if(packets.begin(), packets.end(),
                                              [](const IndexedPacket &p) { return plausible(p.dts); });
        packets.erase(packets.begin(), firstPlaced);
    }
    if (packets.empty())
        throw FilmError(FilmProblem::NoPictures);
    packets_ = std::move(packets);

    times_.reserve(packets_.size());
    if (timesFromPts_) {
        if (clockMayJump)
            closeClockJumps(packets_, timeBase_, slot);
        for (IndexedPacket &packet : packets_) {
            packet.time = packet.pts + packet.shift;
            times_.push_back(packet.time);
        }
        std::sort(times_.begin(), times_.end());
        framePerPicture(stream);
    } else {
        // Decode times step once per picture slot, and further over dropped
        // pictures. Where a program stream's parser guessed a time that does
        // not move on, the picture takes the next slot.
        int64_t previous = packets_.front().dts - slot;
        for (IndexedPacket &packet : packets_) {
            packet.time = plausible(packet.dts) && packet.dts > previous ? packet.dts : previous + slot;
            previous = packet.time;
            times_.push_back(packet.time);
        }
        // Grid frames due before the end of the last picture: ceil(span * rate).
        const Wide span = Wide(times_.back()) + slot - times_.front();
        const Wide numerator = span * timeBase_.num * rate_.num;
        const Wide denominator = Wide(timeBase_.den) * rate_.den;
        const Wide frames = (numerator + denominator - 1) / denominator;
        if (frames <= 0 || frames > maxGridFrames)
            throw FilmError(FilmProblem::UnknownLength);
        lengthFrames_ = static_cast<int>(frames);
    }

    packetsByPos_.resize(packets_.size());
    for (size_t i = 0; i < packets_.size(); ++i)
        packetsByPos_[i] = static_cast<int>(i);
    std::stable_sort(packetsByPos_.begin(), packetsByPos_.end(),
                     [this](int a, int b) { return packets_[a].pos < packets_[b].pos; });
    for (size_t i = 0; i < packets_.size(); ++i)
        if (packets_[i].key)
            keyPackets_.push_back(static_cast<int>(i));
    // A stream that marks no keyframe is decoded from its start.
    if (keyPackets_.empty() || keyPackets_.front() != 0)
        keyPackets_.insert(keyPackets_.begin(), 0);
}

void FilmIndex::framePerPicture(const AVStream *stream)
{
    framePerPicture_ = true;
    const int count = pictureCount();
    if (count > maxGridFrames)
        throw FilmError(FilmProblem::UnknownLength);
    lengthFrames_ = count;
    const int64_t first = times_.front();
    // The last interval does not count: an encoder ends a film where it
    // stops, not on the beat.
    const int intervals = count - 2;
    const double tick = av_q2d(timeBase_);
    const double consideredSpan = intervals > 0 ? double(times_[count - 2] - first) * tick : 0.0;
    // A stated rate is the film's when the pictures keep to it over the
    // whole film, not only interval by interval: an average taken with an
    // odd last picture differs from the true rate by far less than 1 %.
    const auto keptOver = [&](AVRational rate) {
        if (rate.num <= 0 || rate.den <= 0)
            return false;
        const double interval = av_q2d(av_inv_q(rate));
        return intervals <= 0 || std::abs(consideredSpan - intervals * interval) <= interval / 50 + tick;
    };
    AVRational steady{0, 1};
    for (const AVRational stated : {stream->avg_frame_rate, stream->r_frame_rate})
        if (steady.num == 0 && keptOver(stated))
            steady = stated;
    if (steady.num == 0 && intervals > 0 && times_[count - 2] > first)
        av_reduce(&steady.num, &steady.den, int64_t(intervals) * timeBase_.den,
                  (times_[count - 2] - first) * timeBase_.num, INT_MAX);
    if (steady.num == 0)
        steady = gridRate(stream);

    // Clocks round every time to their tick, so an interval may be a tick off.
    const double interval = av_q2d(av_inv_q(steady));
    bool isSteady = true;
    for (int i = 0; i < intervals && isSteady; ++i)
        isSteady = std::abs(double(times_[i + 1] - times_[i]) * tick - interval) <= interval / 100 + tick;
    variableRate_ = !isSteady;
    rate_ = steady;
    if (variableRate_)
        av_reduce(&rate_.num, &rate_.den, int64_t(count - 1) * timeBase_.den,
                  (times_.back() - first) * timeBase_.num, INT_MAX);
}

int64_t FilmIndex::lengthMs() const
{
    const Wide numerator = Wide(lengthFrames_) * 1000 * rate_.den;
    return static_cast<int64_t>((2 * numerator + rate_.num) / (2 * Wide(rate_.num)));
}

double FilmIndex::frameSeconds(int frame) const
{
    frame = std::clamp(frame, 0, lengthFrames_);
    // The last picture of a variable film lasts the average interval.
    if (!variableRate_ || frame == lengthFrames_)
        return double(frame) * rate_.den / rate_.num;
    return double(times_[frame] - times_.front()) * av_q2d(timeBase_);
}

int FilmIndex::frameAtSeconds(double seconds) const
{
    // A frame's own time, computed back, may come out a hair below it.
    constexpr double slack = 1e-9;
    if (!variableRate_)
        return static_cast<int>(
            std::clamp(std::floor(seconds * rate_.num / rate_.den + slack), 0.0, double(lengthFrames_)));
    if (seconds >= frameSeconds(lengthFrames_))
        return lengthFrames_;
    const double time = times_.front() + seconds / av_q2d(timeBase_) + slack;
    const auto after = std::upper_bound(times_.begin(), times_.end(), time,
                                        [](double value, int64_t t) { return value < double(t); });
    return std::max(0, static_cast<int>(after - times_.begin()) - 1);
}

int FilmIndex::pictureForFrame(int frame) const
{
    if (framePerPicture_)
        return std::clamp(frame, 0, pictureCount() - 1);
    frame = std::clamp(frame, 0, lengthFrames_);
    // The latest picture with (time - first - half a tick) * rate <= frame,
    // in exact integers: clocks coarser than the grid (Matroska's
    // milliseconds at 30 or 29.97 frames/s) round times half a tick either
    // side of their slot.
    const Wide tick = Wide(timeBase_.num) * rate_.num;
    const Wide limit = 2 * Wide(frame) * timeBase_.den * rate_.den + tick;
    const int64_t first = times_.front();
    const auto after = std::upper_bound(times_.begin(), times_.end(), limit, [&](Wide value, int64_t time) {
        return value < 2 * Wide(time - first) * tick;
    });
    return std::max(0, static_cast<int>(after - times_.begin()) - 1);
}

int64_t FilmIndex::seekTime(int decodeIndex) const
{
    const IndexedPacket &packet = packets_[decodeIndex];
    if (plausible(packet.dts))
        return packet.dts;
    if (plausible(packet.pts))
        return packet.pts;
    // Neither stated (or damage): where the time line places it, on the
    // packet's own clock.
    return packet.time - packet.shift;
}

int FilmIndex::pictureAtTime(int64_t time) const
{
    const auto found = std::lower_bound(times_.begin(), times_.end(), time);
    if (found == times_.end() || *found != time)
        return -1;
    return static_cast<int>(found - times_.begin());
}

int FilmIndex::packetAt(int64_t pos, int size, int expected) const
{
    if (expected >= 0 && expected < packetCount() && packets_[expected].pos == pos && packets_[expected].size == size)
        return expected;
    // Program streams give no place for packets that begin inside a PES
    // packet; those are known only as the successor of a known one.
    if (pos < 0)
        return -1;
    auto range = std::equal_range(packetsByPos_.begin(), packetsByPos_.end(), pos, [this](auto a, auto b) {
        if constexpr (std::is_same_v<decltype(a), int64_t>)
            return a < packets_[b].pos;
        else
            return packets_[a].pos < b;
    });
    for (auto it = range.first; it != range.second; ++it)
        if (packets_[*it].size == size)
            return *it;
    return -1;
}

int64_t FilmIndex::placeToReadFrom(int decodeIndex) const
{
    // The first packet after a jump may come cut otherwise than in a pass;
    // the packets behind the next known place come as in a pass.
    bool passedOne = false;
    for (int i = decodeIndex - 1; i >= 0; --i) {
        if (packets_[i].pos < 0)
            continue;
        if (passedOne)
            return packets_[i].pos;
        passedOne = true;
    }
    return 0;
}

int FilmIndex::keyPacketForPicture(int picture, int stepsBack) const
{
    const int64_t due = times_[std::clamp(picture, 0, pictureCount() - 1)];
    const auto after = std::upper_bound(keyPackets_.begin(), keyPackets_.end(), due,
                                        [this](int64_t time, int key) { return time < packets_[key].time; });
    const int position = static_cast<int>(after - keyPackets_.begin()) - 1 - stepsBack;
    return keyPackets_[std::max(0, position)];
}

}  // namespace strobilo
