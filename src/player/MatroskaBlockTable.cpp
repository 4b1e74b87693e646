/*
 * Builds the frame list of one video track by stepping from element header to element header
 * through a Matroska file. run() checks how the file opens and then loops over the segment's
 * children. readInfo() and readTracks() fill the shared state that walkCluster() demands, so both
 * must have succeeded before the first cluster. Blocks go from walkCluster(), directly or through
 * readBlockGroup(), to readBlock(), which appends to result_. A failed check travels up as false
 * or nullopt and drops the whole result, so a partial list is not returned; cancelling leaves by
 * an exception instead.
 */
#include "player/MatroskaBlockTable.h"

#include "core/film/FilmError.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace strobilo {

namespace {

// Element IDs as the file spells them, length marker included.
constexpr uint32_t idEbmlHeader = 0x1A45DFA3;
constexpr uint32_t idSegment = 0x18538067;
constexpr uint32_t idSeekHead = 0x114D9B74;
constexpr uint32_t idInfo = 0x1549A966;
constexpr uint32_t idTimestampScale = 0x2AD7B1;
constexpr uint32_t idTracks = 0x1654AE6B;
constexpr uint32_t idTrackEntry = 0xAE;
constexpr uint32_t idTrackNumber = 0xD7;
constexpr uint32_t idTrackType = 0x83;
constexpr uint32_t idCodecId = 0x86;
constexpr uint32_t idDefaultDuration = 0x23E383;
constexpr uint32_t idTrackTimestampScale = 0x23314F;
constexpr uint32_t idCodecDelay = 0x56AA;
constexpr uint32_t idContentEncodings = 0x6D80;
constexpr uint32_t idVideo = 0xE0;
constexpr uint32_t idFrameRate = 0x2383E3;
constexpr uint32_t idCluster = 0x1F43B675;
constexpr uint32_t idClusterTimestamp = 0xE7;
constexpr uint32_t idSimpleBlock = 0xA3;
constexpr uint32_t idBlockGroup = 0xA0;
constexpr uint32_t idBlock = 0xA1;
constexpr uint32_t idBlockDuration = 0x9B;
constexpr uint32_t idReferenceBlock = 0xFB;
constexpr uint32_t idEncryptedBlock = 0xAF;
constexpr uint32_t idCues = 0x1C53BB6B;
constexpr uint32_t idChapters = 0x1043A770;
constexpr uint32_t idTags = 0x1254C367;
constexpr uint32_t idAttachments = 0x1941A469;

constexpr uint64_t trackTypeVideo = 1;
constexpr uint64_t trackTypeAudio = 2;
constexpr uint64_t trackTypeSubtitle = 0x11;
constexpr uint64_t trackTypeMetadata = 0x21;

// Block header: track number, 16-bit timestamp offset, flags.
constexpr uint8_t keyframeFlag = 0x80;
// A two-bit field: any value but zero means that several frames share the block.
constexpr uint8_t lacingFlags = 0x06;

// The elements that follow a cluster of unknown size end it.
bool isTopLevel(uint32_t id)
{
    for (const uint32_t top : {idCluster, idCues, idTags, idSeekHead, idInfo, idTracks, idChapters, idAttachments})
        if (id == top)
            return true;
    return false;
}

// Length of an EBML number from the marker bit of its first byte; 0 for none.
int numberLength(uint8_t first)
{
    // The count of leading zero bits gives the length: 0x1A is 00011010, three zeros, so four
    // bytes; 0xA3 starts with a one, so one byte. A zero byte has no marker bit, hence the
    // separate case.
    return first ? std::countl_zero(first) + 1 : 0;
}

// The bytes the walk asks for, a few at a time from the file itself: a read
// ahead the size of the demuxer's buffer would bring in the payloads
// between the headers as well, and each read of the demuxer's reader costs
// a seek besides.
class HeaderReader {
public:
    // A file that cannot be opened or measured, or is not a regular file, leaves fileSize_ at 0.
    // run() then stops before it parses anything, so no error needs to leave the constructor.
    HeaderReader(const char *fileName, int64_t &bytesRead)
        : file_(::open(fileName, O_RDONLY | O_CLOEXEC)), bytesRead_(bytesRead)
    {
        struct stat info {};
        if (file_ >= 0 && ::fstat(file_, &info) == 0 && S_ISREG(info.st_mode))
            fileSize_ = info.st_size;
    }
    ~HeaderReader()
    {
        if (file_ >= 0)
            ::close(file_);
    }
    // The destructor closes the descriptor, so a copy would close it a second time.
    HeaderReader(const HeaderReader &) = delete;
    HeaderReader &operator=(const HeaderReader &) = delete;

    // 0 when the file cannot be read.
    int64_t fileSize() const { return fileSize_; }

    // Bytes [pos, pos + count) of the file; null where they are not all there.
    const uint8_t *bytes(int64_t pos, int count)
    {
        // A request longer than the window could not be met by any refill, so callers must keep
        // count within windowSize.
        if (pos < 0 || count > windowSize || pos + count > fileSize_)
            return nullptr;
        // A refill overwrites the window in place, so a returned pointer holds its bytes only
        // until the next call. With 32 bytes loaded from 1000, a request for 12 bytes at 1012 is
        // served from memory, while one for 4 bytes at 1030 ends at 1034 and reads again from
        // 1030.
        if (pos < windowStart_ || pos + count > windowStart_ + windowLength_) {
            const auto wanted = static_cast<size_t>(std::min<int64_t>(windowSize, fileSize_ - pos));
            const ssize_t got = ::pread(file_, window_.data(), wanted, pos);
            windowStart_ = pos;
            // A failed read leaves an empty window, so the next request for at least one byte goes
            // to the file again instead of taking stale data.
            windowLength_ = got > 0 ? int(got) : 0;
            // Counts what was loaded, not what was asked for, and adds it to the caller's running
            // total.
            bytesRead_ += windowLength_;
            if (windowLength_ < count)
                return nullptr;
        }
        return window_.data() + (pos - windowStart_);
    }

private:
    // Enough for an element's header and the block header after it; more
    // only reads payload.
    static constexpr int windowSize = 32;

    int file_;
    int64_t &bytesRead_;
    int64_t fileSize_ = 0;
    std::array<uint8_t, windowSize> window_{};
    int64_t windowStart_ = 0;
    int windowLength_ = 0;
};

// The header occupies [start, data) and the content [data, end). Callers step to the next sibling
// by continuing at end.
struct Element {
    uint32_t id = 0;
    int64_t start = 0;
    int64_t data = 0;
    // The end of the element's data; for an unknown size, the end of
    // what may hold it.
    int64_t end = 0;
    // When set, end is just an outer bound. The walk accepts this for the segment and for clusters
    // and gives up on other elements that have it.
    bool unknownSize = false;
};

// The defaults stand for elements the entry lacks. The three flags record properties that
// chooseTrack() weighs once the whole entry has been read, so the order of the elements does not
// matter.
struct Track {
    uint64_t number = 0;
    uint64_t type = 0;
    std::string codecId;
    uint64_t defaultDuration = 0;
    bool plainTimestamps = true;
    bool encoded = false;
    bool hasFrameRate = false;
};

// Whether the demuxer makes a stream of the track: its checks before it does.
bool makesStream(const Track &track)
{
    // Must come first, since front() on an empty string is undefined.
    if (track.codecId.empty())
        return false;
    const char kind = track.codecId.front();
    // The codec's first letter has to fit the track type. A track that fails here takes no stream
    // index, so the tracks after it count one lower.
    switch (track.type) {
    case trackTypeVideo:
        return kind == 'V';
    case trackTypeAudio:
        return kind == 'A';
    case trackTypeSubtitle:
    case trackTypeMetadata:
        return kind == 'D' || kind == 'S';
    default:
        return false;
    }
}

class FrameWalk {
public:
    // Both bytesRead and progress are kept as references and must outlive the walk.
    FrameWalk(const char *fileName, int streamIndex, int64_t &bytesRead, const OpeningProgress &progress)
        : reader_(fileName, bytesRead), streamIndex_(streamIndex), progress_(progress)
    {
    }

    // Good for one call per object: the walk gathers its state in the members, and the result is
    // moved out at the end.
    std::optional<MatroskaTrackFrames> run();

private:
    std::optional<Element> element(int64_t at, int64_t limit);
    std::optional<uint64_t> unsignedValue(const Element &element);
    bool readInfo(const Element &info);
    bool readTracks(const Element &tracks);
    std::optional<Track> readTrackEntry(const Element &entry);
    bool chooseTrack(const std::vector<Track> &tracks);
    // The place after the cluster; nothing on anything not understood.
    std::optional<int64_t> walkCluster(const Element &cluster);
    bool readBlockGroup(const Element &group, int64_t clusterTime, int64_t clusterPos);
    bool readBlock(const Element &block, int64_t clusterTime, int64_t clusterPos, bool simple,
                   int64_t blockDuration, bool referenced);
    void tellProgress(int64_t at);

    HeaderReader reader_;
    int streamIndex_;
    const OpeningProgress &progress_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    int64_t toldAt_ = -1;
    MatroskaTrackFrames result_;
    // Numbers of all tracks listed, not just the chosen one, so that readBlock() can tell another
    // track's block from damage.
    std::vector<uint64_t> trackNumbers_;
    std::optional<Track> track_;
    // Guards the timestamp scale: default durations are converted with it, so blocks must not be
    // read before it is settled.
    bool infoSeen_ = false;
};

// Parses the ID and size at the given place. The two lengths are worked out first, each from its
// first byte, and then the whole header is fetched in one request, because the earlier pointers
// may no longer hold their bytes after a refill.
std::optional<Element> FrameWalk::element(int64_t at, int64_t limit)
{
    const uint8_t *first = reader_.bytes(at, 1);
    const int idLength = first ? numberLength(first[0]) : 0;
    // Four bytes is the most that Element::id can hold.
    if (idLength < 1 || idLength > 4)
        return std::nullopt;
    const uint8_t *sizeFirst = reader_.bytes(at + idLength, 1);
    const int sizeLength = sizeFirst ? numberLength(sizeFirst[0]) : 0;
    const uint8_t *header = sizeLength ? reader_.bytes(at, idLength + sizeLength) : nullptr;
    if (!header)
        return std::nullopt;
    Element element;
    element.start = at;
    // The marker bits stay in the ID, matching how the constants above are written.
    for (int i = 0; i < idLength; ++i)
        element.id = element.id << 8 | header[i];
    // The size loses its marker bit, unlike the ID. For the bytes 0x41 0x2C the length is 2 and
    // the mask 0x3F, which leaves 0x01, and the loop makes it 0x012C, or 300.
    uint64_t size = header[idLength] & (0xFF >> sizeLength);
    // A size whose value bits are all ones means unknown: 0xFF alone, or 0x01 followed by seven
    // 0xFF bytes. In the eight-byte form the first byte has no value bits, so both sides are 0
    // here and the loop decides.
    bool allOnes = size == uint64_t(0xFF >> sizeLength);
    for (int i = 1; i < sizeLength; ++i) {
        size = size << 8 | header[idLength + i];
        allOnes = allOnes && header[idLength + i] == 0xFF;
    }
    element.data = at + idLength + sizeLength;
    element.unknownSize = allOnes;
    if (allOnes) {
        element.end = limit;
    } else {
        if (size > uint64_t(limit - element.data))
            return std::nullopt;
        element.end = element.data + int64_t(size);
    }
    return element;
}

// Reads a big-endian number of up to eight bytes: 0F 42 40 gives 1000000. An element without
// content gives 0, which callers cannot tell from a stored 0.
std::optional<uint64_t> FrameWalk::unsignedValue(const Element &element)
{
    const int64_t length = element.end - element.data;
    if (element.unknownSize || length > 8)
        return std::nullopt;
    const uint8_t *bytes = reader_.bytes(element.data, int(length));
    // A null pointer is a failure only when there was something to read; with length 0 the loop
    // below does not touch it.
    if (!bytes && length > 0)
        return std::nullopt;
    uint64_t value = 0;
    for (int i = 0; i < length; ++i)
        value = value << 8 | bytes[i];
    return value;
}

bool FrameWalk::readInfo(const Element &info)
{
    // Set even if no scale follows, because the default in result_ then applies.
    infoSeen_ = true;
    for (int64_t at = info.data; at < info.end;) {
        const std::optional<Element> child = element(at, info.end);
        if (!child || child->unknownSize)
            return false;
        if (child->id == idTimestampScale) {
            const std::optional<uint64_t> scale = unsignedValue(*child);
            // packetsOf() later puts the scale into an AVRational as an int, so a larger one is
            // refused here.
            if (!scale || *scale > uint64_t(INT32_MAX))
                return false;
            // The demuxer reads 0 as the default.
            result_.timestampScale = *scale ? int64_t(*scale) : 1000000;
        }
        at = child->end;
    }
    return true;
}

// Gathers one track's properties and judges none of them; nothing is returned only when the
// entry's structure or one of its numbers cannot be read.
std::optional<Track> FrameWalk::readTrackEntry(const Element &entry)
{
    Track track;
    for (int64_t at = entry.data; at < entry.end;) {
        const std::optional<Element> child = element(at, entry.end);
        if (!child || child->unknownSize)
            return std::nullopt;
        // Starts out holding 0 so that cases without a number pass the check after the switch; a
        // failed unsignedValue() empties it and ends the entry there.
        std::optional<uint64_t> value = 0;
        switch (child->id) {
        case idTrackNumber:
            value = unsignedValue(*child);
            track.number = value.value_or(0);
            break;
        case idTrackType:
            value = unsignedValue(*child);
            track.type = value.value_or(0);
            break;
        case idDefaultDuration:
            value = unsignedValue(*child);
            track.defaultDuration = value.value_or(0);
            break;
        case idCodecDelay:
            value = unsignedValue(*child);
            // A delay of 0 changes nothing. An empty value compares unequal to 0, and once the
            // flag is false it stays false.
            track.plainTimestamps = track.plainTimestamps && value == uint64_t(0);
            break;
        case idTrackTimestampScale:
            // The demuxer scales cluster timestamps by it; files keep it at 1.
            track.plainTimestamps = false;
            break;
        case idContentEncodings:
            // The presence of the element is enough; its content is not looked at.
            track.encoded = true;
            break;
        case idVideo:
            // Steps through the children with its own cursor, so that the outer loop still
            // continues after the whole Video element.
            for (int64_t inner = child->data; inner < child->end;) {
                const std::optional<Element> video = element(inner, child->end);
                if (!video || video->unknownSize)
                    return std::nullopt;
                track.hasFrameRate = track.hasFrameRate || video->id == idFrameRate;
                inner = video->end;
            }
            break;
        case idCodecId: {
            // Long enough to tell the codecs whose packets the demuxer changes.
            const int length = static_cast<int>(std::min<int64_t>(child->end - child->data, 32));
            // The cap of 32 equals HeaderReader's window; a longer request would come back null
            // and fail the track.
            const uint8_t *text = reader_.bytes(child->data, length);
            if (!text && length > 0)
                return std::nullopt;
            track.codecId.assign(reinterpret_cast<const char *>(text), size_t(length));
            // Cuts the text at its first zero byte. Without this a padded "V_PRORES" would not
            // equal the literal in chooseTrack().
            track.codecId.resize(std::strlen(track.codecId.c_str()));
            break;
        }
        default:
            break;
        }
        if (!value)
            return std::nullopt;
        at = child->end;
    }
    return track;
}

bool FrameWalk::readTracks(const Element &tracksElement)
{
    // A second track list would append its numbers to the first and could change the chosen track
    // midway, so it ends the walk.
    if (track_ || !trackNumbers_.empty())
        return false;
    std::vector<Track> tracks;
    for (int64_t at = tracksElement.data; at < tracksElement.end;) {
        const std::optional<Element> child = element(at, tracksElement.end);
        if (!child || child->unknownSize)
            return false;
        if (child->id == idTrackEntry) {
            const std::optional<Track> track = readTrackEntry(*child);
            if (!track)
                return false;
            tracks.push_back(*track);
        }
        at = child->end;
    }
    return chooseTrack(tracks);
}

// Maps the caller's stream index to a track, then refuses that track if its packets would differ
// from its stored blocks.
bool FrameWalk::chooseTrack(const std::vector<Track> &tracks)
{
    // The demuxer makes its streams in the order of the tracks it takes.
    int streams = 0;
    // Runs on after the match, because trackNumbers_ needs the tracks behind it as well.
    for (const Track &track : tracks) {
        trackNumbers_.push_back(track.number);
        // The counter moves only for tracks that make a stream. With audio, a track of another
        // type and then video, index 1 picks the video: audio counts as 0 and the middle track is
        // passed over.
        if (makesStream(track) && streams++ == streamIndex_)
            track_ = track;
    }
    // Number 0 also stands for a missing TrackNumber. A number used twice would leave it open
    // which track a block belongs to.
    if (!track_ || track_->type != trackTypeVideo || track_->number == 0
        || std::count(trackNumbers_.begin(), trackNumbers_.end(), track_->number) != 1)
        return false;
    // Frames it reshapes: old-style codec headers with decode times, ProRes
    // given back its frame header, and blocks stored compressed or encrypted.
    // A frame rate without a default duration it turns into one in floating
    // point.
    const bool durationFromFrameRate = track_->hasFrameRate && !track_->defaultDuration;
    return track_->plainTimestamps && !track_->encoded && !durationFromFrameRate
        && track_->codecId != "V_MS/VFW/FOURCC" && track_->codecId != "V_PRORES";
}

// False ends the whole walk. True means the block was dealt with, whether it was recorded, belongs
// to another track or is empty.
bool FrameWalk::readBlock(const Element &block, int64_t clusterTime, int64_t clusterPos, bool simple,
                          int64_t blockDuration, bool referenced)
{
    const uint8_t *first = reader_.bytes(block.data, 1);
    const int numberBytes = first ? numberLength(first[0]) : 0;
    const uint8_t *header = numberBytes ? reader_.bytes(block.data, numberBytes + 3) : nullptr;
    // bytes() checks against the end of the file, not of the block, so the block's own length is
    // compared too. With a one-byte track number the header takes 4 bytes, and a 3-byte block is
    // refused.
    if (!header || block.end - block.data < numberBytes + 3)
        return false;
    // Coded like an element size, marker bit removed: 0x81 is track 1.
    uint64_t number = header[0] & (0xFF >> numberBytes);
    for (int i = 1; i < numberBytes; ++i)
        number = number << 8 | header[i];
    // A block of no track the file lists is damage.
    if (std::find(trackNumbers_.begin(), trackNumbers_.end(), number) == trackNumbers_.end())
        return false;
    // Comes before the flags are looked at, so laced blocks of an audio track do not end the walk.
    if (number != track_->number)
        return true;
    // The offset is signed: 0xFFF6 is -10, which puts a block in a cluster at 1000 at 990.
    const auto offset = static_cast<int16_t>(header[numberBytes] << 8 | header[numberBytes + 1]);
    const uint8_t flags = header[numberBytes + 2];
    // clusterTime is -1 until the cluster's timestamp has been read, so a block ahead of it is
    // refused.
    if (clusterTime < 0 || (flags & lacingFlags))
        return false;
    MatroskaFrame frame;
    frame.pos = block.data;
    // The position above includes the block header but the size does not: 1004 bytes of data with
    // a one-byte track number make a frame of 1000.
    frame.size = static_cast<int>(block.end - block.data - numberBytes - 3);
    frame.pts = clusterTime + offset;
    // The demuxer gives no presentation time before the segment's start.
    if (frame.pts < 0)
        return false;
    // DefaultDuration is in nanoseconds and the division rounds down: 41708333 at a scale of
    // 1000000 gives 41 ticks. With neither duration stated the result is 0, which packetsOf()
    // replaces.
    frame.duration =
        blockDuration > 0 ? blockDuration : int64_t(track_->defaultDuration / uint64_t(result_.timestampScale));
    frame.key = simple ? (flags & keyframeFlag) != 0 : !referenced;
    frame.clusterPos = clusterPos;
    // The demuxer hands empty blocks out as no picture at all.
    if (frame.size > 0)
        result_.frames.push_back(frame);
    return true;
}

// The block is set aside until the loop ends, because its duration and references are separate
// elements that may come after it.
bool FrameWalk::readBlockGroup(const Element &group, int64_t clusterTime, int64_t clusterPos)
{
    std::optional<Element> block;
    int64_t duration = 0;
    bool referenced = false;
    for (int64_t at = group.data; at < group.end;) {
        const std::optional<Element> child = element(at, group.end);
        if (!child || child->unknownSize)
            return false;
        if (child->id == idBlock) {
            if (block)
                return false;
            block = child;
        } else if (child->id == idBlockDuration) {
            const std::optional<uint64_t> value = unsignedValue(*child);
            if (!value || *value > uint64_t(INT64_MAX))
                return false;
            duration = int64_t(*value);
        } else if (child->id == idReferenceBlock) {
            referenced = true;
        }
        at = child->end;
    }
    // A group without a block adds no frame and does not end the walk.
    return !block || readBlock(*block, clusterTime, clusterPos, false, duration, referenced);
}

std::optional<int64_t> FrameWalk::walkCluster(const Element &cluster)
{
    // Blocks cannot be matched to a track or given durations without both, so a file with a
    // cluster ahead of either is given up.
    if (!track_ || !infoSeen_)
        return std::nullopt;
    int64_t clusterTime = -1;
    int64_t at = cluster.data;
    while (at < cluster.end) {
        const std::optional<Element> child = element(at, cluster.end);
        if (!child)
            return std::nullopt;
        // A cluster of unknown size ends where the next top-level element begins.
        if (cluster.unknownSize && isTopLevel(child->id))
            return at;
        // Has to follow the top-level test: the element that ends this cluster may be another
        // cluster of unknown size, which is valid there. run() parses that element again from the
        // returned place.
        if (child->unknownSize)
            return std::nullopt;
        bool understood = true;
        switch (child->id) {
        case idClusterTimestamp: {
            const std::optional<uint64_t> time = unsignedValue(*child);
            // Half the range leaves room for readBlock() to add the 16-bit offset without
            // overflow.
            understood = time && *time <= uint64_t(INT64_MAX / 2);
            clusterTime = understood ? int64_t(*time) : -1;
            break;
        }
        case idSimpleBlock:
            // A SimpleBlock carries no duration of its own; the 0 makes readBlock() fall back to
            // the track's default.
            understood = readBlock(*child, clusterTime, cluster.start, true, 0, false);
            break;
        case idBlockGroup:
            understood = readBlockGroup(*child, clusterTime, cluster.start);
            break;
        case idEncryptedBlock:
            // Refused without looking at its track number, so one of any track ends the walk.
            understood = false;
            break;
        default:
            break;
        }
        if (!understood)
            return std::nullopt;
        at = child->end;
    }
    return at;
}

void FrameWalk::tellProgress(int64_t at)
{
    // Most walks are over before anyone could read a progress dialog; one
    // that lasts is told at most every thousandth of the file.
    constexpr auto quiet = std::chrono::milliseconds(250);
    const int64_t fileSize = reader_.fileSize();
    // An empty progress is tested first, as it cannot be called. For a file of 5,000,000,000
    // bytes, reports lie at least 5,000,000 bytes apart. This runs after whole clusters, so they
    // may lie further apart.
    if (!progress_ || std::chrono::steady_clock::now() - started_ < quiet || at - toldAt_ < fileSize / 1000)
        return;
    toldAt_ = at;
    if (!progress_(std::min(1.0, double(at) / double(fileSize))))
        throw FilmError(FilmProblem::OpeningCancelled);
}

std::optional<MatroskaTrackFrames> FrameWalk::run()
{
    const int64_t fileSize = reader_.fileSize();
    // A positive size is also what lets tellProgress() divide by it.
    if (fileSize <= 0)
        return std::nullopt;
    const std::optional<Element> header = element(0, fileSize);
    if (!header || header->id != idEbmlHeader || header->unknownSize)
        return std::nullopt;
    // A segment of unknown size gets the file's end as its own and so passes the check below,
    // while one that claims more bytes than the file has fails in element().
    const std::optional<Element> segment = element(header->end, fileSize);
    // What follows the first segment is never read by the demuxer.
    if (!segment || segment->id != idSegment || segment->end != fileSize)
        return std::nullopt;
    for (int64_t at = segment->data; at < segment->end;) {
        const std::optional<Element> child = element(at, segment->end);
        if (!child)
            return std::nullopt;
        // Handled before the refusal of unknown sizes, since a cluster may have one; walkCluster()
        // then finds the end itself.
        if (child->id == idCluster) {
            const std::optional<int64_t> next = walkCluster(*child);
            if (!next)
                return std::nullopt;
            at = *next;
            tellProgress(at);
            continue;
        }
        if (child->unknownSize)
            return std::nullopt;
        // Other children, such as cues and tags, are stepped over by their size without being
        // read.
        if ((child->id == idInfo && !readInfo(*child)) || (child->id == idTracks && !readTracks(*child)))
            return std::nullopt;
        at = child->end;
    }
    // A returned table therefore holds at least one frame.
    if (result_.frames.empty())
        return std::nullopt;
    // result_ is a member, so without the move the whole frame list would be copied.
    return std::move(result_);
}

}  // namespace

std::optional<MatroskaTrackFrames> readMatroskaFrames(const char *fileName, int streamIndex, int64_t &bytesRead,
                                                      const OpeningProgress &progress)
{
    // The walk is a temporary: its file is closed when this statement ends, also when progress
    // cancels by throwing.
    return FrameWalk(fileName, streamIndex, bytesRead, progress).run();
}

}  // namespace strobilo
