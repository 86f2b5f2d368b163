#pragma once

#include "app/interchange/peaks/AudioPeakPyramid.h"
#include "app/project/wav/DecodedSample.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <map>
#include <memory>

namespace mirelo
{
/** Waveform pyramids per audio asset for one document generation. Message thread only; the
    pyramids are built elsewhere and handed back as results. */
class ArrangePeakCache
{
public:
    struct Entry
    {
        bool pending = false;
        std::weak_ptr<const DecodedSample> source;
        std::shared_ptr<const AudioPeakPyramid> peaks;
    };

    struct Job
    {
        juce::String assetId;
        juce::int64 generation = 0;
        std::shared_ptr<const DecodedSample> sample;
    };

    struct Result
    {
        Job job;
        std::shared_ptr<const AudioPeakPyramid> peaks;
    };

    using DecodedLookup = std::function<std::shared_ptr<const DecodedSample> (juce::ValueTree asset)>;

    /** Drops what no longer applies and returns the jobs to start: one per asset whose decoded
        audio has no entry yet. refs are the audio clips' asset ids in clip order. */
    std::vector<Job> request (juce::int64 generation, const juce::StringArray& refs,
                              const juce::ValueTree& assets, const DecodedLookup& decodedSample);

    /** Stores a result that still matches a pending entry of the current generation. */
    bool apply (const Result& result, juce::int64 currentGeneration);

    /** The finished pyramid of an asset whose decoded audio is still the one it was built from. */
    std::shared_ptr<const AudioPeakPyramid> cachedPeaksFor (const juce::String& assetId,
                                                            juce::int64 currentGeneration,
                                                            const juce::ValueTree& assets,
                                                            const DecodedLookup& decodedSample) const;

    const std::map<juce::String, Entry>& getEntries() const noexcept { return entries; }

private:
    std::map<juce::String, Entry> entries;
    juce::int64 generation = 0;
};

/** Builds the job's pyramid on the audio peaks pool and hands the result to deliver on the
    message thread; dropped when the message manager has gone. deliver must hold its receiver
    weakly. */
void startPeakJob (ArrangePeakCache::Job job, std::function<void (ArrangePeakCache::Result)> deliver);
} // namespace mirelo
