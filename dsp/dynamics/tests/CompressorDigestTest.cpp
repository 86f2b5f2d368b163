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
#include <string>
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

/** The sound (output and both gain changes after each block) apart from the transfer readings, as
    the readings may come from sums taken in another order without the sound changing a bit. */
struct Digests
{
    std::uint64_t sound;
    std::uint64_t transfer;
};

/** Runs 5000 frames in blocks of 100 (the settings change halfway, moving the smoothers, and the
    delay crossfades to a shorter one) and digests what the engine hands back. `halfway` changes more
    at that point. */
Digests digestsOf (const Parameters& p, int channels, int keyChannels,
                   const std::function<void (Parameters&)>& halfway = {})
{
    CompressorEngine engine;
    engine.setExternalLatency (true);
    engine.setParameters (p);
    engine.prepare (48000.0);
    engine.setActiveDelay (240, false);
    auto audio = drumNoise (5000, 3);
    auto key = drumNoise (5000, 5);
    Digest digest, transfer;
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
            transfer.add (point.inputDb);
            transfer.add (point.outputDb);
        }
    return { digest.value, transfer.value };
}

void expectDigests (const Digests& got, const Digests& expected, const std::string& name)
{
    EXPECT_EQ (got.sound, expected.sound) << name << ": audio or gain reduction";
    EXPECT_EQ (got.transfer, expected.transfer) << name << ": transfer readings";
}

// Each case pins two digests. The sound's was taken from the plain frame-by-frame form, so a
// faster form has to round every value the same way. The transfer readings' is the current form's:
// plain stereo sums its meter squares per channel, which the meter tests hold to the frame-by-frame
// sums.
TEST (CompressorEngine, OutputIsTheSameToTheBitInEveryPath)
{
    struct Case
    {
        const char* name;
        std::function<void (Parameters&)> set;
        int channels;
        int keyChannels;
        std::uint64_t sound;
        std::uint64_t transfer;
    };
    const auto model = [] (int m) { return [m] (Parameters& p) { p.model = m; }; };
    const Case cases[] = {
        { "clean", model (CompressorEngine::cleanModel), 2, 0, 0x10902b6e829a6284ull, 0xb7db4b7c448f8b1aull },
        { "glue", model (CompressorEngine::glueModel), 2, 0, 0x23efa5c0c902e930ull, 0x7853737f5796d3d9ull },
        { "punch", model (CompressorEngine::punchModel), 2, 0, 0x6e035ee9ed83a6bfull, 0x0f500d41276911a2ull },
        { "vintage", model (CompressorEngine::vintageModel), 2, 0, 0x2594fa773893fe68ull,
          0xb34fc0f3d4e3af15ull },
        { "opto", model (CompressorEngine::optoModel), 2, 0, 0x3056c11b082d6a7eull, 0xf98852bf360bea91ull },
        { "fet", model (CompressorEngine::fetModel), 2, 0, 0x99870c988f8d83daull, 0xa9841bdac92d1f7aull },
        { "vca", model (CompressorEngine::vcaModel), 2, 0, 0xf3d0e7ae768696a4ull, 0xd5a786b5757be579ull },
        { "punch mono", model (CompressorEngine::punchModel), 1, 0, 0x5543504941e3421eull,
          0x3ca391ba4780f47dull },
        { "opto half linked and filtered",
          [] (Parameters& p)
          {
              p.model = CompressorEngine::optoModel;
              p.stereoLink = 0.5;
              p.sidechainHP = 80.0;
              p.sidechainLP = 9000.0;
              p.slope = 3;
          },
          2, 0, 0xb6d7cab0af19f570ull, 0xd5390efac46715a8ull },
        { "vintage unlinked",
          [] (Parameters& p) { p.model = CompressorEngine::vintageModel, p.stereoLink = 0.0; }, 2, 0,
          0xa32d6e7546fe210bull, 0x6a21beb0faff604cull },
        { "clean rms detector", [] (Parameters& p) { p.detector = CompressorEngine::rmsDetector; }, 2, 0,
          0x1ff1c7b15fd44df2ull, 0xdff5617cffac3f9dull },
        { "gate", [] (Parameters& p) { p.mode = CompressorEngine::gateMode, p.threshold = -30.0; }, 2, 0,
          0x340a0e3d4ffbe043ull, 0x91c3b28ea1ab1025ull },
        { "upward expander", [] (Parameters& p) { p.mode = CompressorEngine::upwardExpanderMode; }, 2, 0,
          0xef0bf6f492b7a033ull, 0xb88ce87a42515025ull },
        { "de-esser", [] (Parameters& p) { p.mode = CompressorEngine::deEsserMode; }, 2, 0,
          0x97a0ccdcf6897c34ull, 0x6c738f27a8f92e5full },
        { "mid/side fet", [] (Parameters& p) { p.model = CompressorEngine::fetModel, p.midSide = true; }, 2,
          0, 0x9016e37c5be2115cull, 0x2f6d75c959ea295bull },
        { "listen", [] (Parameters& p) { p.listen = true, p.sidechainHP = 300.0; }, 2, 0,
          0x7ea56ab44fa936a7ull, 0x3d303e8d6a32b69cull },
        { "bypass", [] (Parameters& p) { p.bypass = true; }, 2, 0, 0xffb6aad5f8b7c31cull,
          0xa8f6f4e2f7fa0de5ull },
        { "external stereo key glue",
          [] (Parameters& p) { p.model = CompressorEngine::glueModel, p.external = true; }, 2, 2,
          0x925076f6b80cb856ull, 0xe660f61aca86393cull },
        { "external mono key", [] (Parameters& p) { p.external = true; }, 2, 1, 0x52f024f8a6937c6aull,
          0x081f77991603d798ull },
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
            expectDigests (digestsOf (p, c.channels, c.keyChannels), { c.sound, c.transfer }, c.name);
        }
        Parameters p;
        p.lookahead = 5.0;
        expectDigests (digestsOf (p, 2, 0, intoDeEsser), { 0x36f0260853141c76ull, 0x9be5e6c70e03db0cull },
                       "compressor into de-esser");

        // Ratio 1 reduces nothing, so an even colour must leave its memory alone until halfway.
        const auto reducingFromHalfway = [] (Parameters& q) { q.ratio = 4.0; };
        const std::pair<int, Digests> lateReductions[] = {
            { CompressorEngine::vintageModel, { 0x49b82b128a811267ull, 0xfe9d40b05077c168ull } },
            { CompressorEngine::optoModel, { 0x46742eae78f1a1beull, 0xd81ac73b85c45d09ull } },
        };
        for (const auto& [character, expected] : lateReductions)
        {
            Parameters q;
            q.model = character;
            q.ratio = 1.0;
            q.lookahead = 5.0;
            expectDigests (digestsOf (q, 2, 0, reducingFromHalfway), expected,
                           "reducing from halfway " + std::to_string (character));
        }
    }
}
} // namespace
} // namespace corvane::dsp
