#pragma once

namespace mirelo
{
/** What Play plays: the arrangement, or the pattern selected in the patterns view in a loop. */
enum class PlaybackMode : int
{
    SONG = 0,
    PAT = 1,
};
} // namespace mirelo
