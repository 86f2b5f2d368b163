#pragma once

#include "app/project/wav/DecodedSample.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace mirelo
{
/** Minimum and maximum sample values of one decoded asset at three resolutions, so waveforms
    draw at any zoom without touching the samples. Immutable once built; any thread may query. */
struct AudioPeakPyramid
{
    using Bin = std::pair<float, float>; ///< (minimum, maximum)

    struct Level
    {
        int64_t samplesPerBin = 1; ///< a power of two
        std::vector<Bin> bins;
    };

    int64_t frames = 0;
    std::vector<Level> levels; ///< finest first

    /** Level 0 holds at most a million bins; levels 1 and 2 are 16 and 256 times coarser. Worker
        thread. */
    static AudioPeakPyramid build (const DecodedSample& sample);

    /** The next coarser level: 16 times the bin size, each bin spanning 16 of the level below. */
    static Level reduce (const Level& level);

    /** (minimum, maximum) over [start, end) from the coarsest level whose bin size does not
        exceed samplesPerPixel; (0, 0) when there is nothing to show. */
    Bin peakRange (int64_t start, int64_t end, double samplesPerPixel) const noexcept;
};
} // namespace mirelo
