#pragma once

#include "core/overlay/ObjectMask.h"

#include <QImage>

#include <functional>
#include <memory>
#include <vector>

namespace strobilo {

// The excerpt of frame index as made on core (of [0, finders), each on one
// thread at a time), a row at a time: a view or made in into.
using ExcerptOf = std::function<std::unique_ptr<FrameRows>(int core, int index, QImage &into)>;
// Told each frame's object in order; false ends the run.
using ObjectTold = std::function<bool(int index, const QImage &frame, const ObjectMask &object)>;

// Finds the objects of frames [0, count) with one finder a core and tells
// them in the frames' order on the calling thread, so that what is told
// needs no care for threads. Whichever core is free takes the next frame,
// and the cores go on finding while a frame found is told, so none waits
// for another's share. With one or two finders the calling thread finds
// too (core 0); with more, it only tells. Answers false when told to end.
// What another core throws is thrown here.
bool findObjectsInOrder(int count, std::vector<ObjectFinder> &finders, const ExcerptOf &excerpt,
                        const ObjectTold &told);

// Frames found and not yet told at the most with this many cores: one
// each core is finding and, beside one core, one waiting to be told.
inline int framesPendingWith(int cores)
{
    return cores > 1 ? cores + 1 : 1;
}

}  // namespace strobilo
