#pragma once

#include "dsp/drive/ToneBlock.h"

namespace corvane::dsp
{
/** The tone block under the name its first users knew it by. */
using SoftDrive = ToneBlock;
} // namespace corvane::dsp
