#pragma once

#include "sampler/packs/Instrument.h"
#include "sampler/voices/Envelope.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvane::sampler
{
/** One sounding region in one pool slot. Audio thread once prepared. */
struct Voice
{
    bool active = false;
    bool released = false;
    std::size_t region = 0;
    std::size_t sample = 0;
    int channel = 1;        ///< 1..16
    double position = 0.0;  ///< frames into the sample
    double increment = 1.0; ///< frames per output frame
    double baseIncrement = 1.0;
    double gainLeft = 0.0, gainRight = 0.0;
    double filterLeft = 0.0, filterRight = 0.0;
    double filterCoefficient = 0.0; ///< 0 = off
    Envelope envelope;
    std::vector<std::unique_ptr<Generator>> generators; ///< one per source, empty for sample sources
};
} // namespace corvane::sampler
