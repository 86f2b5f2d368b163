#include "instruments/qbass/tests/QBassFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <vector>

// The voice chain and the effect stage with every section on (the stage with a 43 ms cabinet),
// rendered and held against renderings kept in tests/data. Faster code paths must compute the same
// sound; setting CORVANE_QBASS_RECORD_REFERENCE writes the renderings instead, for a deliberate
// change of sound.

namespace corvane::qbass
{
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr int frames = 16384;

std::vector<float> input (int channel)
{
    std::vector<float> samples ((std::size_t) frames);
    std::uint32_t seed = 12345u + (std::uint32_t) channel;
    for (int i = 0; i < frames; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const double noise = (double) (seed >> 8) / 16777216.0 - 0.5;
        const double t = i / rate;
        const double envelope = i < frames / 2 ? 0.4 : 0.1;
        samples[(std::size_t) i] =
            (float) (envelope * (0.5 * std::sin (6.283185307179586 * 55.0 * t) +
                                 0.2 * std::sin (6.283185307179586 * 880.0 * t) + 0.2 * noise));
    }
    return samples;
}

/** The stage at the given block size, settled on silence with the cab playing, then the input. */
std::vector<float> render (const fixtures::CabLibrary& library, int chunk)
{
    EffectStage stage;
    stage.prepare (rate, block);
    stage.loadCabLibrary (library.folder);
    stage.setParameters ({ 50.0, 40.0, 30.0, 2, 1 });
    stage.selectCab (1);
    std::vector<float> left ((std::size_t) block), right ((std::size_t) block);
    const auto silence = [&] (int samples)
    {
        for (int done = 0; done < samples; done += block)
        {
            std::fill (left.begin(), left.end(), 0.0f);
            std::fill (right.begin(), right.end(), 0.0f);
            stage.process (left.data(), right.data(), block);
        }
    };
    const bool loaded = fixtures::waitFor (
        [&]
        {
            silence (block);
            return stage.cabEngineLoaded();
        });
    EXPECT_TRUE (loaded);
    // Past every glide, crossfade and fade.
    silence (48000);

    auto inLeft = input (0), inRight = input (1);
    std::vector<float> out;
    out.reserve ((std::size_t) frames * 2);
    for (int start = 0; start < frames; start += chunk)
    {
        stage.process (inLeft.data() + start, inRight.data() + start, chunk);
        out.insert (out.end(), inLeft.begin() + start, inLeft.begin() + start + chunk);
        out.insert (out.end(), inRight.begin() + start, inRight.begin() + start + chunk);
    }
    return out;
}

/** Per chunk, the left samples then the right ones. */
std::vector<float> interleavedByChunk (const std::vector<float>& byChunk, int chunk, int channel)
{
    std::vector<float> samples;
    for (std::size_t start = 0; start < byChunk.size(); start += (std::size_t) chunk * 2)
        samples.insert (samples.end(),
                        byChunk.begin() + (std::ptrdiff_t) (start + (std::size_t) (chunk * channel)),
                        byChunk.begin() + (std::ptrdiff_t) (start + (std::size_t) (chunk * (channel + 1))));
    return samples;
}

/** Holds the rendering (left samples, then right) against the kept file, or writes it there. */
void holdAgainstKept (const std::vector<float>& both, const char* name, bool record)
{
    const juce::File kept (juce::String (CORVANE_QBASS_TEST_DATA) + "/" + name);
    if (record)
    {
        std::ofstream (kept.getFullPathName().toStdString(), std::ios::binary)
            .write (reinterpret_cast<const char*> (both.data()),
                    (std::streamsize) (both.size() * sizeof (float)));
        return;
    }
    juce::MemoryBlock bytes;
    ASSERT_TRUE (kept.loadFileAsData (bytes));
    ASSERT_EQ (bytes.getSize(), both.size() * sizeof (float));
    const auto* reference = static_cast<const float*> (bytes.getData());
    float worst = 0.0f;
    std::size_t at = 0;
    for (std::size_t i = 0; i < both.size(); ++i)
        if (const float d = std::abs (both[i] - reference[i]); !(d <= worst))
        {
            worst = d;
            at = i;
        }
    EXPECT_LE (worst, 1e-5f) << "at " << at;
}

bool recording()
{
    return std::getenv ("CORVANE_QBASS_RECORD_REFERENCE") != nullptr;
}

TEST (QBassEffectStageReference, EverySectionOnRendersTheKeptSound)
{
    fixtures::CabLibrary library (R"({"cabinets": [{"id": "c", "name": "Cab", "file": "cab.wav"}]})");
    // 43 ms: a decaying, sign-changing response as a close-miked cabinet gives.
    fixtures::writeWav (
        library.folder.getChildFile ("cab.wav"), 1, 2064,
        [] (int, int i) { return 0.6 * std::exp (-i / 300.0) * std::cos (0.07 * i) + (i == 0 ? 0.3 : 0.0); },
        48000);

    for (const int chunk : { 512, 64 })
    {
        SCOPED_TRACE (chunk);
        const auto rendered = render (library, chunk);
        std::vector<float> both = interleavedByChunk (rendered, chunk, 0);
        const auto right = interleavedByChunk (rendered, chunk, 1);
        both.insert (both.end(), right.begin(), right.end());
        holdAgainstKept (both, "effect_stage_reference.f32", recording() && chunk == 512);
    }
}

TEST (QBassVoiceChainReference, EveryStageOnRendersTheKeptSound)
{
    for (const int chunk : { 512, 48 })
    {
        SCOPED_TRACE (chunk);
        VoiceChain chain;
        chain.prepare (rate);
        // From the defaults, so the glides are in the rendering too.
        chain.setParameters ({ 40.0, 70.0, 50.0, 65.0, 40.0, 30.0, 40.0 });
        auto left = input (0), right = input (1);
        for (int start = 0; start < frames; start += chunk)
        {
            const int n = std::min (chunk, frames - start);
            for (const int at : { 100, 7000, 12000 })
                if (at >= start && at < start + n)
                    chain.triggerNoise (100, at - start);
            chain.process (left.data() + start, right.data() + start, n, 0);
        }
        left.insert (left.end(), right.begin(), right.end());
        holdAgainstKept (left, "voice_chain_reference.f32", recording() && chunk == 512);
    }
}
} // namespace
} // namespace corvane::qbass
