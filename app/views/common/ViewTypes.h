#pragma once

#include "app/engine/playback/PlaybackMode.h"
#include "app/views/common/SnapDivision.h"

namespace mirelo
{
/** The four editing views. */
enum class View : int
{
    Arrange = 0,
    Patterns = 1,
    Mix = 2,
    PianoRoll = 3,
};

/** What Record arms: notes, audio input or automation touch. */
enum class RecordMode : int
{
    SCORE = 0,
    AUDIO = 1,
    AUTO = 2,
};
} // namespace mirelo
