// Settings given to a stage are applied by its next process or by any read before it. A twin that
// reads every value between the setter and process, or before a reset or a new prepare, must sound
// and report exactly as one that does not.

#include "instruments/qkeys/audio/EffectRack.h"
#include "instruments/qkeys/audio/LayerTone.h"
#include "instruments/qkeys/audio/PerformanceStage.h"
#include "instruments/qkeys/audio/tests/StereoSignals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace corvane::qkeys
{
namespace
{
using namespace signals;

constexpr int blockSize = 256;

// Each stage's settings for block i: on, moved, repeated, a zero of the other sign, then idle.
void setBlock (LayerTone& t, int i)
{
    // Rows 0 and 1 are equal, so block 1 gives settings that are already in force. Rows 3 and 4
    // differ only in the sign of a zero: -0.0 == 0.0 holds although the bits differ, and neither
    // twin may sound different for it.
    static const double knobs[][5] = { { 0.8, 0.9, 1.0, 0.7, 0.0 },
                                       { 0.8, 0.9, 1.0, 0.7, 0.0 },
                                       { 0.2, 0.3, 0.5, 0.0, 0.6 },
                                       { 0.5, 0.5, -0.0, 0.0, 0.0 },
                                       { 0.5, 0.5, 0.0, 0.0, 0.0 } };
    const auto& k = knobs[i % 5];
    t.setParameters (k[0], k[1], k[2], k[3], k[4]);
}

/** A note played after the setter, every third block, for the layer's hammer. */
void playNote (LayerTone& t, int i)
{
    if (i % 3 == 0)
        t.noteStarted();
}

// Does nothing, for stages that have no notes. When both fit equally well the plain LayerTone
// function above wins over this template, so render can call playNote on any stage.
template <typename Stage>
void playNote (Stage&, int)
{
}

void setBlock (PerformanceStage& s, int i)
{
    // The order is width, drive, air, punch. Width rests at 1.0 and the other three at 0.0, so the
    // last two rows are neutral.
    static const double values[][4] = { { 1.6, 0.6, 0.8, 0.7 },
                                        { 1.6, 0.6, 0.8, 0.7 },
                                        { 0.4, 0.0, 0.2, 1.0 },
                                        { 1.0, -0.0, 0.0, 0.0 },
                                        { 1.0, 0.0, 0.0, 0.0 } };
    const auto& v = values[i % 5];
    s.setParameters (v[0], v[1], v[2], v[3]);
}

void setBlock (EffectRack& r, int i)
{
    // The settings start afresh for each block, so whatever a case does not name goes back to its
    // default: case 2 names only the compressor and thereby ends what cases 0 and 1 had set for
    // the others.
    EffectRack::Settings s;
    switch (i % 5)
    {
        case 0:
        case 1:
            s.spaceOn = s.delayOn = s.motionOn = s.compOn = true;
            s.spaceMix = s.delayMix = s.motionMix = s.compAmount = 0.5;
            s.bloom = 0.3;
            break;
        case 2:
            s.compOn = true;
            s.compAmount = 0.9;
            break;
        case 3:
            s.bloom = -0.0;
            break;
        default:
            break;
    }
    r.setParameters (s);
}

// Flags and counts become doubles so that one vector holds a whole report, which the tests compare
// for exact equality. A value left out here is neither read early nor compared.
std::vector<double> readAll (LayerTone& t)
{
    return { (double) t.idle(), t.shelfDb(), t.motionDepth(), t.toneStage().currentTiltDb(),
             t.roomStage().reverbLevel() };
}

std::vector<double> readAll (PerformanceStage& s)
{
    return { (double) s.idle(),
             s.currentWidth(),
             s.currentAirDb(),
             s.smoothedPunch(),
             (double) s.driveTailSamples(),
             (double) s.punchTailSamples() };
}

std::vector<double> readAll (EffectRack& r)
{
    return { (double) r.idle(), (double) r.spaceActive(), r.reverb().settings().mix,
             r.modulator().settings().mix, r.compressorGainDb() };
}

/** Where a twin reads everything: between the setter and process, before a note, a reset or a new
    prepare, which follow the setter every third, fourth and seventh block. */
enum class Read
{
    never,
    afterSetting
};

// Runs the stage over s in place and adds one report per block. The order is what is tested: the
// early read comes while the settings are still pending, and a note, a reset, a prepare or process
// comes after it. Both modes read again after process, so the twins differ in nothing but the
// early read.
template <typename Stage>
void render (Stage& stage, Stereo& s, Read read, std::vector<std::vector<double>>& reports)
{
    stage.prepare (rate, blockSize);
    // Each turn processes a full block, so the length of s must be a multiple of blockSize, or the
    // last turn would run past its end.
    for (int b = 0; (size_t) b * blockSize < s.size(); ++b)
    {
        setBlock (stage, b);
        if (read == Read::afterSetting)
            readAll (stage);
        playNote (stage, b);
        // Five settings against every fourth block: the resets at blocks 3, 7, 11, 15 and 19 meet
        // settings 3, 2, 1, 0 and 4, so each one is pending at a reset within the first 20 blocks.
        if (b % 4 == 3)
            stage.reset();
        // The new prepares at blocks 6, 13, 20, 27 and 34 also meet all five settings once. These
        // block numbers are even and odd in turn, so the rate alternates, 44100 first. At block 27
        // a note, a reset and a prepare come together.
        if (b % 7 == 6)
            stage.prepare (b % 2 == 0 ? 44100.0 : rate, blockSize);
        const auto at = (size_t) b * blockSize;
        stage.process (s.left.data() + at, s.right.data() + at, blockSize);
        reports.push_back (readAll (stage));
    }
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    // Bytes are compared because == would take 0.0 for -0.0 and would not match a NaN with itself.
    // The sizes come first, as memcmp reads as many bytes from b as a holds.
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

template <typename Stage>
struct PendingSettingsTest : ::testing::Test
{
};

using Stages = ::testing::Types<LayerTone, PerformanceStage, EffectRack>;
TYPED_TEST_SUITE (PendingSettingsTest, Stages);

TYPED_TEST (PendingSettingsTest, ReadingBeforeProcessChangesNothing)
{
    // Forty blocks reach every pairing of a setting with a note, a reset and a new prepare; the
    // last of them falls at block 34.
    auto plain = noise (0.5, 40 * blockSize), read = plain;
    std::vector<std::vector<double>> plainReports, readReports;
    auto first = std::make_unique<TypeParam>(), second = std::make_unique<TypeParam>();
    render (*first, plain, Read::never, plainReports);
    render (*second, read, Read::afterSetting, readReports);
    EXPECT_TRUE (sameBits (plain.left, read.left));
    EXPECT_TRUE (sameBits (plain.right, read.right));
    // An ASSERT, because the loop below indexes both lists by the length of the first.
    ASSERT_EQ (plainReports.size(), readReports.size());
    for (size_t b = 0; b < plainReports.size(); ++b)
        EXPECT_EQ (plainReports[b], readReports[b]) << "after block " << b;
}

TYPED_TEST (PendingSettingsTest, SettingsGivenAgainBeforeProcessReplaceThePendingOnes)
{
    // Every pair of the script's settings, the second given before any sound: as though only it was.
    for (int firstBlock = 0; firstBlock < 5; ++firstBlock)
        for (int secondBlock = 0; secondBlock < 5; ++secondBlock)
        {
            auto twice = noise (0.5, 4 * blockSize), once = twice;
            auto a = std::make_unique<TypeParam>(), b = std::make_unique<TypeParam>();
            for (auto* stage : { a.get(), b.get() })
                stage->prepare (rate, blockSize);
            // Both start from the same sounding state.
            for (auto* stage : { a.get(), b.get() })
            {
                setBlock (*stage, 0);
                // Made anew for each stage, as process overwrites it and both must hear the same
                // noise.
                Stereo warm = noise (0.5, blockSize, 7);
                stage->process (warm.left.data(), warm.right.data(), blockSize);
            }
            // With 2 and then 0, a is sent away from the settings that are sounding and back again
            // before any sound, while b is given what it already has. A setter that began a glide
            // at once could leave a trace of the first settings in a.
            setBlock (*a, firstBlock);
            setBlock (*a, secondBlock);
            setBlock (*b, secondBlock);
            // One call of 1024 samples on stages prepared for 256, so the pending settings also
            // meet a call longer than the prepared block.
            a->process (twice.left.data(), twice.right.data(), 4 * blockSize);
            b->process (once.left.data(), once.right.data(), 4 * blockSize);
            EXPECT_TRUE (sameBits (twice.left, once.left) && sameBits (twice.right, once.right))
                << firstBlock << " then " << secondBlock;
            EXPECT_EQ (readAll (*a), readAll (*b)) << firstBlock << " then " << secondBlock;
        }
}
// Every case reads a fresh stage that was never prepared and has processed nothing, so the
// settings must show without either. Activity and mixes follow the new settings at once, while
// gliding values still read their starting point.
TEST (PendingSettingsTest, EachReadSeesTheSettingsJustGiven)
{
    struct Case
    {
        const char* what;
        std::function<bool()> holds;
    };
    const Case cases[] = {
        { "layer A body: active, its shelf starting from 0 dB",
          []
          {
              LayerTone t (0);
              t.setParameters (0.5, 1.0, 0.0, 0.0, 0.0);
              return !t.idle() && t.shelfDb() == 0.0;
          } },
        { "layer A tilt",
          []
          {
              LayerTone t (0);
              t.setParameters (1.0, 0.5, 0.0, 0.0, 0.0);
              return t.toneStage().tiltActive();
          } },
        { "layer A space",
          []
          {
              LayerTone t (0);
              t.setParameters (0.5, 0.5, 0.0, 1.0, 0.0);
              return t.roomStage().reverbActive();
          } },
        { "layer B wheel: motion starting from 0",
          []
          {
              LayerTone t (1);
              t.setParameters (0.5, 0.0, 0.0, 0.0, 0.0);
              // Neutral settings and a reset come first, so the depth is known to rest at 0. The
              // wheel then makes the layer active at once, but the depth itself moves only in
              // process.
              t.reset();
              t.setParameters (0.5, 0.0, 0.0, 0.0, 1.0);
              return !t.idle() && t.motionDepth() == 0.0;
          } },
        { "layer A hammer waits for a note",
          []
          {
              LayerTone t (0);
              t.setParameters (0.5, 0.5, 1.0, 0.0, 0.0);
              const bool restsBefore = t.idle();
              t.noteStarted();
              return restsBefore && !t.idle();
          } },
        { "layer at its defaults, a zero of the other sign",
          []
          {
              LayerTone t (0);
              t.setParameters (0.5, 0.5, -0.0, 0.0, 0.0);
              return t.idle();
          } },
        { "drive holds its tail",
          []
          {
              PerformanceStage s;
              s.setParameters (1.0, 0.5, 0.0, 0.0);
              // The full half second at 48000 Hz is reported before any block has run. The punch
              // keeps a count of its own, which drive leaves at 0.
              return !s.idle() && s.driveTailSamples() == 24000 && s.punchTailSamples() == 0;
          } },
        { "punch holds its tail",
          []
          {
              PerformanceStage s;
              s.setParameters (1.0, 0.0, 0.0, 0.5);
              return s.punchTailSamples() == 24000 && s.smoothedPunch() == 0.0;
          } },
        { "stage at rest, a zero of the other sign",
          []
          {
              PerformanceStage s;
              s.setParameters (1.0, -0.0, 0.0, 0.0);
              return s.idle();
          } },
        { "width waits at its start",
          []
          {
              PerformanceStage s;
              s.setParameters (0.0, 0.0, 0.0, 0.0);
              // A width of 1.0 is neutral and the start of the glide; the target of 0.0 alone is
              // enough to end the idle state.
              return !s.idle() && s.currentWidth() == 1.0;
          } },
        { "rack motion",
          []
          {
              EffectRack r;
              EffectRack::Settings m;
              m.motionOn = true;
              m.motionMix = 0.5;
              r.setParameters (m);
              return !r.idle() && r.modulator().settings().mix == 0.5;
          } },
        { "rack bloom",
          []
          {
              EffectRack r;
              EffectRack::Settings b;
              b.bloom = 0.2;
              r.setParameters (b);
              // Bloom alone opens the reverb, at 0.35 times its own value, here 0.07. The
              // comparison is exact, so it writes out the product, since the literal 0.07 could
              // round differently.
              return r.spaceActive() && r.reverb().settings().mix == 0.35 * 0.2;
          } },
        { "rack switched on with nothing to mix stays idle",
          []
          {
              EffectRack r;
              EffectRack::Settings d;
              d.delayOn = true;
              r.setParameters (d);
              return r.idle();
          } },
    };
    for (const auto& c : cases)
        EXPECT_TRUE (c.holds()) << c.what;
}
} // namespace
} // namespace corvane::qkeys
