#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace mirelo
{
/** A recorded audio take as the recorder hands it to the shell. */
struct AudioTake
{
    juce::File file; ///< empty when there was no take
    double sampleRate = 0.0;
    std::int32_t channels = 0;
    std::int64_t frames = 0;
    std::int64_t transportStartSample = -1; ///< of the first written block; -1 when none was
    std::int32_t inputLatencySamples = 0;   ///< device input latency at the first block
    std::int32_t outputLatencySamples = 0;  ///< render (snapshot) latency at the first block
    std::int32_t hardwareOutputLatencySamples = 0;
    std::int64_t droppedFrames = 0;
    bool aborted = false; ///< the device stopped or restarted during the take

    bool isCompleteAndValid() const noexcept;

    /** The transport sample at which the take's first frame was played, offset moved by offset and
        every latency taken off; never below 0. */
    static std::int64_t alignedStartSample (const AudioTake& take, std::int64_t offset) noexcept;
};

/** Where an armed take belongs: written beside the WAV before recording starts. */
struct AudioTakePlacementContext
{
    juce::File wavFile;
    juce::String projectPath;
    juce::String projectName;
    juce::String targetMixerId; ///< may be empty
    juce::String targetTrackName;
    double tempo = 120.0;                                  ///< bpm, used with fewer than two tempo points
    std::vector<std::pair<std::int64_t, double>> tempoMap; ///< (tick, bpm)
    std::int32_t ppq = 960;
    std::int64_t documentGeneration = 0;

    /** Whether the take was recorded into this open project and its target track still exists. */
    bool matchesProject (const juce::File& projectFile, const juce::StringArray& mixerIds) const;
};

/** The tick at which the take starts in the project of the context; 0 when the values cannot
    place it. */
std::int64_t takeStartTick (const AudioTake& take, const AudioTakePlacementContext& context,
                            std::int64_t offset);
} // namespace mirelo
