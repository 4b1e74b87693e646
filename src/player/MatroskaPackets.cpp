#include "player/MatroskaPackets.h"

#include "player/MatroskaBlockTable.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace strobilo {

namespace {

// How many packets libavformat holds back at most to sort presentation
// times into decode times (MAX_REORDER_DELAY).
constexpr int maxReorderDelay = 16;

constexpr int checkedFirstPackets = 64;

// Matroska stores no decode times; libavformat makes them up as each
// packet is read, from the presentation times before it. Where a parser
// tells it B-pictures of a codec with one picture held back, an I- or
// P-picture gets the presentation time of the one before it and a
// B-picture its own; a picture in front of all before it stands for an I-
// or P-picture. Else the packet gets the earliest of the last delay + 1
// presentation times not yet given out. Films whose pictures come out of
// order without the codec saying it holds any back are left to the pass,
// in which libavformat starts holding back midway.
bool fillInDecodeTimes(std::vector<IndexedPacket> &packets, const AVStream *stream)
{
    const int delay = stream->codecpar->video_delay;
    const AVCodecID codec = stream->codecpar->codec_id;
    const bool oneInOneOut = codec != AV_CODEC_ID_H264 && codec != AV_CODEC_ID_HEVC;
    if (delay < 0 || delay > maxReorderDelay)
        return false;
    if (delay == 0) {
        for (size_t i = 1; i < packets.size(); ++i)
            if (packets[i].pts < packets[i - 1].pts)
                return false;
    }
    if (oneInOneOut && delay == 1 && av_stream_get_parser(stream)) {
        int64_t lastReference = AV_NOPTS_VALUE;
        for (IndexedPacket &packet : packets) {
            if (lastReference == AV_NOPTS_VALUE || packet.pts > lastReference) {
                packet.dts = lastReference;
                lastReference = packet.pts;
            } else {
                packet.dts = packet.pts;
            }
        }
        return true;
    }
    std::array<int64_t, maxReorderDelay + 1> held;
    held.fill(AV_NOPTS_VALUE);
    for (IndexedPacket &packet : packets) {
        held[0] = packet.pts;
        for (int i = 0; i < delay && held[i] > held[i + 1]; ++i)
            std::swap(held[i], held[i + 1]);
        packet.dts = held[0];
    }
    return true;
}

// The frames as av_read_frame hands them out: a frame the file states no
// duration of lasts one picture of the stream's base rate, rounded down to
// ticks; every picture of an intra-only codec is a keyframe.
std::vector<IndexedPacket> packetsOf(const MatroskaTrackFrames &walked, const AVStream *stream)
{
    if (av_cmp_q(stream->time_base, AVRational{int(walked.timestampScale), 1000000000}) != 0)
        return {};
    const AVRational rate = stream->r_frame_rate;
    const int64_t picture = rate.num > 0 && rate.den > 0
        ? av_rescale_rnd(1, int64_t(rate.den) * stream->time_base.den, int64_t(rate.num) * stream->time_base.num,
                         AV_ROUND_DOWN)
        : 0;
    const AVCodecDescriptor *codec = avcodec_descriptor_get(stream->codecpar->codec_id);
    const bool intraOnly = codec && (codec->props & AV_CODEC_PROP_INTRA_ONLY);
    std::vector<IndexedPacket> packets(walked.frames.size());
    for (size_t i = 0; i < packets.size(); ++i) {
        const MatroskaFrame &frame = walked.frames[i];
        IndexedPacket &packet = packets[i];
        packet.pos = frame.pos;
        packet.size = frame.size;
        packet.pts = frame.pts;
        packet.duration = frame.duration > 0 ? frame.duration : picture;
        packet.key = frame.key || intraOnly;
        if (packet.duration <= 0)
            return {};
    }
    if (!fillInDecodeTimes(packets, stream))
        return {};
    return packets;
}

// The next packet of the stream with data, as a pass takes them.
bool readStreamPacket(AVFormatContext *format, int streamIndex, AVPacket *packet)
{
    for (;;) {
        av_packet_unref(packet);
        if (av_read_frame(format, packet) < 0)
            return false;
        if (packet->stream_index == streamIndex && packet->size > 0)
            return true;
    }
}

bool sameFrame(const AVPacket &read, const IndexedPacket &expected)
{
    return read.pos == expected.pos && read.size == expected.size && read.pts == expected.pts
        && read.duration == expected.duration && bool(read.flags & AV_PKT_FLAG_KEY) == expected.key;
}

// The demuxer's first packets after opening are the table's first ones.
// Their decode times are taken as read: libavformat learnt them while it
// probed the stream, which its rules for later packets do not repeat.
bool startAgrees(AVFormatContext *format, int streamIndex, std::vector<IndexedPacket> &packets)
{
    PacketPtr packet = allocPacket();
    const int count = std::min<int>(checkedFirstPackets, int(packets.size()));
    for (int i = 0; i < count; ++i) {
        if (!readStreamPacket(format, streamIndex, packet.get()) || !sameFrame(*packet, packets[i]))
            return false;
        packets[i].dts = packet->dts;
    }
    return true;
}

// From the last keyframe on, the demuxer reads the table's packets one
// after another up to its end. Right after the seek it has yet to see the
// presentation times it sorts decode times from; the first `delay` packets'
// decode times are left aside.
bool endAgrees(AVFormatContext *format, int streamIndex, const std::vector<IndexedPacket> &packets, int lastKey)
{
    const int delay = format->streams[streamIndex]->codecpar->video_delay;
    if (av_seek_frame(format, streamIndex, packets[lastKey].pts, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    PacketPtr packet = allocPacket();
    int expected = -1;
    for (int read = 0; readStreamPacket(format, streamIndex, packet.get()); ++read) {
        if (expected < 0) {
            const auto found = std::lower_bound(packets.begin(), packets.end(), packet->pos,
                                                [](const IndexedPacket &p, int64_t pos) { return p.pos < pos; });
            expected = int(found - packets.begin());
        } else {
            ++expected;
        }
        if (expected >= int(packets.size()) || !sameFrame(*packet, packets[expected])
            || (read >= delay && packet->dts != packets[expected].dts))
            return false;
    }
    return expected == int(packets.size()) - 1;
}

// The keyframes' clusters, as the demuxer notes them when it reads them in
// a pass: seeks then find them in files without cues as well.
void noteKeyframes(AVStream *stream, const MatroskaTrackFrames &walked)
{
    for (const MatroskaFrame &frame : walked.frames)
        if (frame.key)
            av_add_index_entry(stream, frame.clusterPos, frame.pts, 0, 0, AVINDEX_KEYFRAME);
}

}  // namespace

std::vector<IndexedPacket> packetsFromMatroska(AVFormatContext *format, int streamIndex, int64_t &bytesRead,
                                               const OpeningProgress &progress)
{
    if (!std::strstr(format->iformat->name, "matroska") || !format->url)
        return {};
    AVStream *stream = format->streams[streamIndex];
    const std::optional<MatroskaTrackFrames> walked = readMatroskaFrames(format->url, streamIndex, bytesRead, progress);
    if (!walked)
        return {};
    std::vector<IndexedPacket> packets = packetsOf(*walked, stream);
    if (packets.empty())
        return {};
    const auto lastKey = std::find_if(packets.rbegin(), packets.rend(), [](const IndexedPacket &p) { return p.key; });
    const int lastKeyIndex = lastKey == packets.rend() ? 0 : int(packets.rend() - lastKey) - 1;
    const bool agrees = startAgrees(format, streamIndex, packets);
    if (agrees)
        noteKeyframes(stream, *walked);
    if (agrees && endAgrees(format, streamIndex, packets, lastKeyIndex))
        return packets;
    // The checks have moved the demuxer; a pass starts at the first packet.
    av_seek_frame(format, streamIndex, stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0,
                  AVSEEK_FLAG_BACKWARD);
    return {};
}

}  // namespace strobilo
