#pragma once

#include "core/overlay/ObjectMask.h"

#include <QImage>

#include <functional>
#include <vector>

namespace strobilo {

// Rows [top, top + rows) of frame index's excerpt, Format_RGB888, as made
// on core (each core on one thread at a time): a view or made in into.
using BandRowsOf = std::function<QImage(int core, int index, int top, int rows, QImage &into)>;
// Puts mask rows [top, bottom) of a frame's object, whose pixels lie within
// columns [left, right), onto the picture from rows, whose row 0 is frame
// row firstRow; called on the band's core, each band's frames in order.
using BandPlacing = std::function<void(const QImage &rows, int firstRow, const ObjectMask &mask, int top, int bottom,
                                       int left, int right)>;
// Told each frame's object in order, with the whole frame where it was
// asked for (a null image otherwise); false ends the run.
using ObjectTold = std::function<bool(int index, const QImage &frame, const ObjectMask &object)>;

// Finds the objects of frames [0, count) of the finders' size, each frame in
// bands of rows shared out between the finders' cores (one finder a core),
// and tells them in the frames' order on the calling thread, so that what
// is told needs no care for threads. A band's rows are placed (where
// place is given) on its core while they are still in the processor's
// cache, and the frames held whole only when told asks for them
// (wholeFrames). The cores go on with the next frames while one is told.
// Answers false when told to end. What a core throws is thrown here.
bool findObjectsInBands(int count, QSize size, std::vector<ObjectFinder> &finders, const BandRowsOf &rowsOf,
                        const BandPlacing &place, bool wholeFrames, const ObjectTold &told);

// The cores findObjectsInBands works on for frames of height rows, of the
// given ones.
int coresForBands(int height, int cores);

// The most rows of a band, with its reach, that a core makes at once: a
// band's rows stay in the core's cache from being made to being placed.
inline constexpr int MostBandRows = 128 + 2 * ObjectFinder::BandReach;

}  // namespace strobilo
