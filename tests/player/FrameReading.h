#pragma once

#include "fixtures/FrameCode.h"
#include "player/MediaPlayer.h"

namespace strobilo::testing {

// The frame code of the picture the player shows now.
inline int shownCode(const MediaPlayer &player)
{
    return fixtures::readFrameCode(player.currentFrame());
}

}  // namespace strobilo::testing
