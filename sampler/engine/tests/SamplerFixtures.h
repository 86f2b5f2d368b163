/*
 * Builds small instruments whose output can be predicted frame by frame, and records what a
 * sampler plays from them. Tests usually make samples, wrap them with singleSample or
 * instrumentOf, adjust regions or sources by index, then hand the instrument to prepared, which
 * takes it over. Notes started with play are heard through a Recorder, which appends each rendered
 * block to one growing history per bus.
 */
#pragma once

// Instruments built in code for sampler tests, and a renderer that collects what they play.

#include "sampler/engine/Sampler.h"
#include "sampler/samples/ResidentSample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace corvane::sampler::fixtures
{
/** A resident stereo sample whose frame i is value (i) on both sides. */
inline std::unique_ptr<Sample> sampleOf (std::size_t frames, const std::function<float (std::size_t)>& value,
                                         double rate = 48000.0)
{
    std::vector<StereoFrame> data (frames);
    // The function is called twice for each frame, once per side, so it must depend on the index
    // alone or the two sides would differ.
    for (std::size_t i = 0; i < frames; ++i)
        data[i] = { value (i), value (i) };
    return std::make_unique<ResidentSample> (std::move (data), rate, 2);
}

inline std::unique_ptr<Sample> constantSample (float value, std::size_t frames = 100000)
{
    return sampleOf (frames, [value] (std::size_t) { return value; });
}

/** Frame i holds (i + 1) / 1000, so every frame is recognisable and none is silent. */
inline std::unique_ptr<Sample> rampSample (std::size_t frames, double rate = 48000.0)
{
    return sampleOf (
        frames, [] (std::size_t i) { return (float) (i + 1) / 1000.0f; }, rate);
}

// The phase assumes 48 kHz, the rate sampleOf gives by default, and starts at zero.
inline std::unique_ptr<Sample> sineSample (double hz, std::size_t frames = 96000)
{
    return sampleOf (frames, [hz] (std::size_t i)
                     { return (float) std::sin (2.0 * M_PI * hz * (double) i / 48000.0); });
}

/** A region over every key and velocity with a flat, instant envelope. */
inline Region plainRegion (std::uint64_t source, int slot = 0)
{
    Region region;
    region.source = source;
    region.slot = slot;
    // With no release, a note that was let go does not ring on into the frames a test reads next.
    region.release = 0.0;
    return region;
}

/** One source per given sample list, one plain region per source. */
inline Instrument instrumentOf (std::vector<std::unique_ptr<Sample>> samples,
                                const std::vector<std::vector<std::size_t>>& takesPerSource)
{
    Instrument instrument;
    instrument.id = "test";
    instrument.samples = std::move (samples);
    // Each inner list holds indices into samples, and lists may share one: { { 0, 1 }, { 1 } }
    // gives source 0 two takes and source 1 the second of them. Region s plays source s, so tests
    // can use one index for both.
    for (std::size_t s = 0; s < takesPerSource.size(); ++s)
    {
        Source source;
        source.id = "s" + std::to_string (s);
        source.samples = takesPerSource[s];
        instrument.sources.push_back (std::move (source));
        instrument.regions.push_back (plainRegion (s));
    }
    return instrument;
}

inline Instrument singleSample (std::unique_ptr<Sample> sample)
{
    std::vector<std::unique_ptr<Sample>> samples;
    // Pushed rather than listed in braces, since an initializer list copies its elements and a
    // unique_ptr cannot be copied.
    samples.push_back (std::move (sample));
    return instrumentOf (std::move (samples), { { 0 } });
}

/** Output buses that keep everything rendered into them. */
struct Recorder
{
    std::vector<std::vector<float>> left, right;
    // Fixed at four buses, as is the array in render, so busCount must not exceed 4.
    std::vector<float> blockLeft[4], blockRight[4];
    std::size_t buses;

    explicit Recorder (std::size_t busCount = 1)
        : left (busCount)
        , right (busCount)
        , buses (busCount)
    {
    }

    void render (Sampler& sampler, int frames)
    {
        StereoBus pairs[4];
        for (std::size_t b = 0; b < buses; ++b)
        {
            // Filled with 7 so that a silent result proves the sampler wrote the zeros itself,
            // rather than leaving the buffer alone or adding to it.
            blockLeft[b].assign ((std::size_t) frames, 7.0f);
            blockRight[b].assign ((std::size_t) frames, 7.0f);
            pairs[b] = { blockLeft[b].data(), blockRight[b].data() };
        }
        sampler.render (pairs, buses, frames);
        for (std::size_t b = 0; b < buses; ++b)
        {
            left[b].insert (left[b].end(), blockLeft[b].begin(), blockLeft[b].end());
            right[b].insert (right[b].end(), blockRight[b].begin(), blockRight[b].end());
        }
    }

    // Needs at least one rendered frame, as back() on an empty vector is undefined.
    float last (std::size_t bus = 0) const { return left[bus].back(); }
};

inline Sampler prepared (Instrument instrument, int voices = 8, int maxBlock = 512, double rate = 48000.0)
{
    Sampler sampler;
    sampler.prepare (std::move (instrument), rate, voices, maxBlock, true);
    return sampler;
}

// Passes region indices straight to noteOn without matching key or velocity, so a test decides
// exactly which regions are candidates.
inline void play (Sampler& sampler, std::initializer_list<std::uint64_t> regions, int note = 60,
                  float velocity = 1.0f, int channel = 1, float amount = 1.0f)
{
    const std::vector<std::uint64_t> list (regions);
    sampler.noteOn (list.data(), list.size(), note, channel, velocity, amount);
}
} // namespace corvane::sampler::fixtures
