/*
 * Walks the nested boxes of an MP4 or QuickTime file to one track's sample table and reads its
 * timing. The way leads from moov to the trak with the wanted ID and down to stbl, where stts
 * gives the last duration and ctts the composition offsets. Each search is confined to the payload
 * of the box around it. All steps share the one AVIOContext, whose read position is moved and not
 * restored.
 */
#include "player/MovSampleTable.h"

namespace strobilo {

namespace {

struct Box {
    uint32_t type = 0;
    int64_t payload = 0;
    int64_t end = 0;
};

bool readBoxAt(AVIOContext *io, int64_t at, int64_t limit, Box &box)
{
    if (at + 8 > limit || avio_seek(io, at, SEEK_SET) < 0)
        return false;
    uint64_t size = avio_rb32(io);
    // The type is read little-endian because MKTAG puts the first letter in the lowest byte; the
    // size is big-endian.
    box.type = avio_rl32(io);
    int64_t header = 8;
    // Size 1 means that a 64-bit size follows the type, and size 0 that the box reaches to the
    // limit.
    if (size == 1) {
        size = avio_rb64(io);
        header = 16;
    } else if (size == 0) {
        size = uint64_t(limit - at);
    }
    // A size below the header's would keep a walk from advancing, and one beyond the limit would
    // leave the enclosing box. A box at 100 with size 24 has its payload at 108 and ends at 124.
    if (io->eof_reached || size < uint64_t(header) || size > uint64_t(limit - at))
        return false;
    box.payload = at + header;
    box.end = at + int64_t(size);
    return true;
}

// The first box of that type among the boxes in [from, limit).
std::optional<Box> findBox(AVIOContext *io, int64_t from, int64_t limit, uint32_t type)
{
    Box box;
    for (int64_t at = from; readBoxAt(io, at, limit, box); at = box.end)
        if (box.type == type)
            return box;
    return std::nullopt;
}

std::optional<Box> findPath(AVIOContext *io, Box box, std::initializer_list<uint32_t> path)
{
    for (const uint32_t type : path) {
        const std::optional<Box> child = findBox(io, box.payload, box.end, type);
        if (!child)
            return std::nullopt;
        box = *child;
    }
    return box;
}

int trackIdOf(AVIOContext *io, const Box &trak)
{
    const std::optional<Box> tkhd = findBox(io, trak.payload, trak.end, MKTAG('t', 'k', 'h', 'd'));
    if (!tkhd || avio_seek(io, tkhd->payload, SEEK_SET) < 0)
        return -1;
    const int version = avio_r8(io);
    // Flags, then creation and modification times of 4 or 8 bytes each.
    avio_skip(io, 3 + (version == 1 ? 16 : 8));
    return int(avio_rb32(io));
}

}  // namespace

std::optional<MovSampleTiming> readMovSampleTiming(AVIOContext *io, int trackId, int64_t sampleCount)
{
    const int64_t fileSize = avio_size(io);
    if (fileSize <= 0)
        return std::nullopt;
    const std::optional<Box> moov = findBox(io, 0, fileSize, MKTAG('m', 'o', 'o', 'v'));
    // Fragments carry their own sample tables, spread over the file.
    if (!moov || findBox(io, moov->payload, moov->end, MKTAG('m', 'v', 'e', 'x')))
        return std::nullopt;
    Box trak;
    bool found = false;
    // !found is tested before the next box is read, so trak still holds the match when the loop
    // ends.
    for (int64_t at = moov->payload; !found && readBoxAt(io, at, moov->end, trak); at = trak.end)
        found = trak.type == MKTAG('t', 'r', 'a', 'k') && trackIdOf(io, trak) == trackId;
    if (!found)
        return std::nullopt;
    const std::optional<Box> stbl =
        findPath(io, trak, {MKTAG('m', 'd', 'i', 'a'), MKTAG('m', 'i', 'n', 'f'), MKTAG('s', 't', 'b', 'l')});
    if (!stbl)
        return std::nullopt;

    MovSampleTiming timing;
    const std::optional<Box> stts = findBox(io, stbl->payload, stbl->end, MKTAG('s', 't', 't', 's'));
    if (!stts || avio_seek(io, stts->payload + 4, SEEK_SET) < 0)
        return std::nullopt;
    const uint32_t durationEntries = avio_rb32(io);
    // Entries are pairs of 4-byte count and duration after 8 bytes of version, flags and entry
    // count. With 3 entries the last duration lies at payload + 8 + 16 + 4. The 64-bit product
    // keeps a huge entry count from wrapping past the bounds check.
    if (durationEntries == 0 || stts->payload + 8 + int64_t(durationEntries) * 8 > stts->end
        || avio_seek(io, stts->payload + 8 + int64_t(durationEntries - 1) * 8 + 4, SEEK_SET) < 0)
        return std::nullopt;
    timing.lastDuration = avio_rb32(io);

    if (const std::optional<Box> ctts = findBox(io, stbl->payload, stbl->end, MKTAG('c', 't', 't', 's'))) {
        if (avio_seek(io, ctts->payload + 4, SEEK_SET) < 0)
            return std::nullopt;
        const uint32_t entries = avio_rb32(io);
        if (ctts->payload + 8 + int64_t(entries) * 8 > ctts->end)
            return std::nullopt;
        for (uint32_t i = 0; i < entries; ++i) {
            const uint32_t count = avio_rb32(io);
            // Offsets are taken as signed, so 0xFFFFFFFF becomes -1.
            const auto offset = int32_t(avio_rb32(io));
            // Checked before the run is spread out: a few bytes of the box
            // can claim more samples than memory holds.
            if (int64_t(timing.compositionOffsets.size()) + count > sampleCount)
                return std::nullopt;
            // The runs (2, 100) and (1, 0) become 100, 100, 0. The total may stay below
            // sampleCount, which is not treated as an error.
            timing.compositionOffsets.insert(timing.compositionOffsets.end(), count, offset);
        }
        if (io->eof_reached)
            return std::nullopt;
    }
    return timing;
}

}  // namespace strobilo
