#pragma once

#include <QImage>
#include <QPoint>

#include <cstdint>
#include <vector>

namespace strobilo {

// A run of bytes within a kept picture.
struct ByteSpan {
    std::int64_t offset = 0;
    std::int64_t length = 0;
};

// Keeps the pictures a player shows of one region as the film stores them,
// in fewer bytes than their RGB pixels, and shows a kept picture later
// pixel for pixel as the player showed it. A keeper works on one thread;
// another thread takes a keeper of its own.
class PictureKeeper {
public:
    virtual ~PictureKeeper() = default;

    // Bytes one kept picture takes.
    virtual std::int64_t bytes() const = 0;
    // Keeps the player's current picture into bytes() bytes; false when
    // that picture is not of the kind this keeper was made for (a film
    // that changes its pictures' size midway).
    virtual bool keep(uchar *into) = 0;
    // The spans of a kept picture that showing its rows [top, bottom)
    // reads; rows in picture coordinates, within the keeper's region.
    virtual std::vector<ByteSpan> spansFor(int top, int bottom) const = 0;
    // Whole rows holding at least rows [top, bottom) of the kept picture,
    // as currentFramePart gave them, origin receiving the picture
    // coordinates of the answer's top-left pixel; spans[i] points to the
    // bytes of span i of spansFor(top, bottom), wherever they were read
    // to. The answer holds until the next show().
    virtual QImage show(const uchar *const spans[], int top, int bottom, QPoint &origin) = 0;
    // The bytes showing rows [top, bottom) works with: their spans read
    // back and the RGB rows it answers.
    virtual std::int64_t showingBytes(int top, int bottom) const = 0;
};

}  // namespace strobilo
