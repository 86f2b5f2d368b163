#pragma once

#include "platform/NamedThreadPool.h"

namespace mirelo
{
/** The two threads, named "Corvane audio peaks", that build waveform pyramids for every view;
    made on first use and kept until the process ends. */
corvane::platform::NamedThreadPool& audioPeaksPool();

constexpr const char* audioPeaksThreadName = "Corvane audio peaks";
} // namespace mirelo
