#include "dsp/dynamics/CompressorEngine.h"
#include "dsp/dynamics/tests/CompressorTestSignals.h"
#include "dsp/simd/WideKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <utility>

namespace corvane::dsp
{
namespace
{
using namespace testsignals;
using Parameters = CompressorEngine::Parameters;

/** FNV-1a over the bits of what the engine hands back. */
struct Digest
{
    std::uint64_t value = 14695981039346656037ull;

    template <typename T>
    void add (T x)
    {
        unsigned char bytes[sizeof (T)];
        std::memcpy (bytes, &x, sizeof (T));
        for (unsigned char b : bytes)
            value = (value ^ b) * 1099511628211ull;
    }
};

/** Noise under a falling envelope that crosses the threshold again and again, one NaN among it. */
Stereo drumNoise (std::size_t frames, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    Stereo audio (frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
        const auto envelope = (float) (0.02 + 0.9 * std::exp (-8.0 * (double) (i % 1500) / 1500.0));
        audio.left[i] = envelope * value (random);
        audio.right[i] = 0.5f * envelope * value (random);
    }
    audio.left[777] = std::numeric_limits<float>::quiet_NaN();
    return audio;
}

/** Runs 5000 frames in blocks of 100 (the settings change halfway, moving the smoothers, and the
    delay crossfades to a shorter one) and digests the output, both gain changes after each block and the
   transfer curve. `halfway` changes more at that point. */
std::uint64_t digestOf (const Parameters& p, int channels, int keyChannels,
                        const std::function<void (Parameters&)>& halfway = {})
{
    CompressorEngine engine;
    engine.setExternalLatency (true);
    engine.setParameters (p);
    engine.prepare (48000.0);
    engine.setActiveDelay (240, false);
    auto audio = drumNoise (5000, 3);
    auto key = drumNoise (5000, 5);
    Digest digest;
    for (std::size_t at = 0; at < audio.frames(); at += 100)
    {
        if (at == 2500)
        {
            Parameters moved = p;
            moved.makeup += 3.0;
            moved.output -= 2.0;
            moved.mix *= 0.5;
            if (halfway)
                halfway (moved);
            engine.setParameters (moved);
            engine.setActiveDelay (96, true);
        }
        float* pointers[] = { audio.left.data() + at, audio.right.data() + at };
        const float* keyPointers[] = { key.left.data() + at, key.right.data() + at };
        engine.process (pointers, channels, 100, keyChannels > 0 ? keyPointers : nullptr, keyChannels);
        digest.add (engine.gainReductionDb (0));
        digest.add (engine.gainReductionDb (1));
    }
    for (std::size_t i = 0; i < audio.frames(); ++i)
    {
        digest.add (audio.left[i]);
        if (channels == 2)
            digest.add (audio.right[i]);
    }
    for (const auto& point : engine.transferPoints())
        if (point.valid)
        {
            digest.add (point.inputDb);
            digest.add (point.outputDb);
        }
    return digest.value;
}

// The engine's arithmetic is pinned to the bit: each case's digest was taken from the plain
// frame-by-frame form, so a faster form has to round every value the same way. Only the transfer
// readings of plain stereo come from sums kept per channel, which the meter tests hold to the
// frame-by-frame sums.
TEST (CompressorEngine, OutputIsTheSameToTheBitInEveryPath)
{
    struct Case
    {
        const char* name;
        std::function<void (Parameters&)> set;
        int channels;
        int keyChannels;
        std::uint64_t expected;
    };
    const auto model = [] (int m) { return [m] (Parameters& p) { p.model = m; }; };
    const Case cases[] = {
        { "clean", model (CompressorEngine::cleanModel), 2, 0, 0x6529c27d8f7449c7ull },
        { "glue", model (CompressorEngine::glueModel), 2, 0, 0x1165defa969e2ee4ull },
        { "punch", model (CompressorEngine::punchModel), 2, 0, 0x99aed219f09362d8ull },
        { "vintage", model (CompressorEngine::vintageModel), 2, 0, 0x4918d9f843c9d9b0ull },
        { "opto", model (CompressorEngine::optoModel), 2, 0, 0x3723fd96b2614e62ull },
        { "fet", model (CompressorEngine::fetModel), 2, 0, 0xe9afa1e2c7f54941ull },
        { "vca", model (CompressorEngine::vcaModel), 2, 0, 0xe0c924c2117333d8ull },
        { "punch mono", model (CompressorEngine::punchModel), 1, 0, 0x2a458360e01610b6ull },
        { "opto half linked and filtered",
          [] (Parameters& p)
          {
              p.model = CompressorEngine::optoModel;
              p.stereoLink = 0.5;
              p.sidechainHP = 80.0;
              p.sidechainLP = 9000.0;
              p.slope = 3;
          },
          2, 0, 0x33d989c96abfe21dull },
        { "vintage unlinked",
          [] (Parameters& p) { p.model = CompressorEngine::vintageModel, p.stereoLink = 0.0; }, 2, 0,
          0xb20c15147e71844eull },
        { "clean rms detector", [] (Parameters& p) { p.detector = CompressorEngine::rmsDetector; }, 2, 0,
          0xcb7ac54ab5daf18aull },
        { "gate", [] (Parameters& p) { p.mode = CompressorEngine::gateMode, p.threshold = -30.0; }, 2, 0,
          0xd8c529b7d3d930c3ull },
        { "upward expander", [] (Parameters& p) { p.mode = CompressorEngine::upwardExpanderMode; }, 2, 0,
          0x609303602572a037ull },
        { "de-esser", [] (Parameters& p) { p.mode = CompressorEngine::deEsserMode; }, 2, 0,
          0x4e757b492452296aull },
        { "mid/side fet", [] (Parameters& p) { p.model = CompressorEngine::fetModel, p.midSide = true; }, 2,
          0, 0xdf4fae485e381b4eull },
        { "listen", [] (Parameters& p) { p.listen = true, p.sidechainHP = 300.0; }, 2, 0,
          0x063ef1b2770d657aull },
        { "bypass", [] (Parameters& p) { p.bypass = true; }, 2, 0, 0x14f780859c92c868ull },
        { "external stereo key glue",
          [] (Parameters& p) { p.model = CompressorEngine::glueModel, p.external = true; }, 2, 2,
          0x37249ce93724d2a3ull },
        { "external mono key", [] (Parameters& p) { p.external = true; }, 2, 1, 0x14b4491dcda0f3dfull },
    };
    // The de-esser takes over the band states and the delayed bands the compressor's path kept.
    const auto intoDeEsser = [] (Parameters& p) { p.mode = CompressorEngine::deEsserMode; };
    // Both kernel forms, so neither the wide nor the baseline route can drift unseen.
    for (const bool baseline : { false, true })
    {
        SCOPED_TRACE (baseline ? "baseline kernels" : "wide kernels");
        std::optional<simd::ScopedBaselineKernels> forced;
        if (baseline)
            forced.emplace();
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            Parameters p;
            p.threshold = -24.0;
            p.lookahead = 5.0;
            p.makeup = 6.0;
            p.attack = 2.0;
            p.release = 60.0;
            c.set (p);
            EXPECT_EQ (digestOf (p, c.channels, c.keyChannels), c.expected);
        }
        Parameters p;
        p.lookahead = 5.0;
        EXPECT_EQ (digestOf (p, 2, 0, intoDeEsser), 0x68db9bcd33c9e8a7ull) << "compressor into de-esser";

        // Ratio 1 reduces nothing, so an even colour must leave its memory alone until halfway.
        const auto reducingFromHalfway = [] (Parameters& q) { q.ratio = 4.0; };
        const std::pair<int, std::uint64_t> lateReductions[] = {
            { CompressorEngine::vintageModel, 0x6abc386cc7587c66ull },
            { CompressorEngine::optoModel, 0xe76fabe9fd5920aeull },
        };
        for (const auto& [character, expected] : lateReductions)
        {
            Parameters q;
            q.model = character;
            q.ratio = 1.0;
            q.lookahead = 5.0;
            EXPECT_EQ (digestOf (q, 2, 0, reducingFromHalfway), expected)
                << "reducing from halfway, model " << character;
        }
    }
}
} // namespace
} // namespace corvane::dsp
