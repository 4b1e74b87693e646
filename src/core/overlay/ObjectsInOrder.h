#pragma once

#include "core/overlay/ObjectMask.h"

#include <QImage>

#include <functional>
#include <vector>

namespace strobilo {

// The excerpt of frame index as made on core (0: the calling thread, 1: the
// other): a view or made in into.
using ExcerptOf = std::function<QImage(int core, int index, QImage &into)>;
// Told each frame's object in order; false ends the run.
using ObjectTold = std::function<bool(int index, const QImage &frame, const ObjectMask &object)>;

// Finds the objects of frames [0, count) with one finder a core (one or two)
// and tells them in the frames' order on the calling thread, so that what
// is told needs no care for threads. Whichever core is free takes the next
// frame, and a core goes on finding while a frame found is told, so neither
// waits for the other's share. Answers false when told to end. What the
// other core throws is thrown here.
bool findObjectsInOrder(int count, std::vector<ObjectFinder> &finders, const ExcerptOf &excerpt,
                        const ObjectTold &told);

}  // namespace strobilo
