// Each audio class with everything on, its settings moved and then switched off partway so glides,
// redesigns and tails are all passed through, compared sample by sample with a rendering kept in
// recordings/ beside this file. A faster inner loop may round differently but must stay within 1e-5 of full
// scale. CORVANE_RECORD_OUTPUTS set writes the renderings afresh instead (after an intended change of sound
// only).

#include "instruments/qkeys/audio/EffectRack.h"
#include "instruments/qkeys/audio/LayerTone.h"
#include "instruments/qkeys/audio/PerformanceStage.h"
#include "instruments/qkeys/audio/tests/StereoSignals.h"
#include "testing/OutputRecordings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace corvane::qkeys
{
namespace
{
using namespace signals;

// 8192 frames make 17 blocks of 480 and a last one of 32, so the scripts below see block numbers 0
// to 17. Both constants shape the sound, and a change to either needs new recordings.
constexpr size_t frames = 8192;
constexpr int blockSize = 480;

/** Renders a signal in place through a fresh stage. */
using Render = std::function<void (Stereo&)>;

template <typename Stage, typename Set>
Render inBlocks (Set set)
{
    // The stage and the block counter are made inside the lambda, so each call renders from block
    // 0 with nothing left from an earlier one. set is held by copy because the returned Render
    // outlives this function.
    return [set] (Stereo& s)
    {
        auto stage = std::make_unique<Stage>();
        stage->prepare (rate, blockSize);
        int index = 0;
        runBlocks (*stage, s, blockSize, [&] { set (*stage, index++); });
    };
}

// Does the same as inBlocks for a stage that must be constructed with its layer number.
template <typename Set>
Render layerTone (int layer, Set set)
{
    return [layer, set] (Stereo& s)
    {
        auto tone = std::make_unique<LayerTone> (layer);
        tone->prepare (rate, blockSize);
        int index = 0;
        runBlocks (*tone, s, blockSize, [&] { set (*tone, index++); });
    };
}

// Off clears the four switches and also the bloom, which has no switch of its own; mixes and times
// stay put. The delay of 60 ms is 2880 samples, short enough for an echo to fall well inside the
// rendering.
EffectRack::Settings everyEffect (bool on)
{
    EffectRack::Settings all;
    all.spaceOn = all.delayOn = all.motionOn = all.compOn = on;
    all.spaceMix = all.delayMix = all.motionMix = 0.5;
    all.compAmount = 0.8;
    all.delayTimeMs = 60.0;
    all.bloom = on ? 0.4 : 0.0;
    return all;
}

struct Case
{
    const char* name;
    Render render;
};

juce::AudioBuffer<float> asBuffer (const Stereo& s)
{
    juce::AudioBuffer<float> buffer (2, (int) s.size());
    buffer.copyFrom (0, 0, s.left.data(), (int) s.size());
    buffer.copyFrom (1, 0, s.right.data(), (int) s.size());
    return buffer;
}

TEST (ReferenceRenderTest, EveryStageStaysWithinRoundingOfItsKeptRendering)
{
    const Case cases[] = {
        { "rack-all-on-then-off", inBlocks<EffectRack> (
                                      [] (EffectRack& r, int block)
                                      {
                                          // All effects are on for blocks 0 to 9 and off from
                                          // sample 4800. The compressor already moves at block 5,
                                          // sample 2400, while the others are sounding.
                                          auto all = everyEffect (block < 10);
                                          all.compAmount = block < 5 ? 0.8 : 0.3;
                                          r.setParameters (all);
                                      }) },
        { "performance-all-on-then-off", inBlocks<PerformanceStage> (
                                             [] (PerformanceStage& p, int block)
                                             {
                                                 // The settings move at sample 2880 and go neutral at
                                                 // 5280. Drive and punch ring for 24000 samples, so
                                                 // the rendering ends inside their tails and covers
                                                 // no return to idle.
                                                 if (block < 6)
                                                     p.setParameters (1.6, 0.6, 0.8, 0.7);
                                                 else if (block < 11)
                                                     p.setParameters (0.4, 0.3, 0.2, 1.0);
                                                 else
                                                     p.setParameters (1.0, 0.0, 0.0, 0.0);
                                             }) },
        { "tone-a-all-on-then-off", layerTone (0,
                                               [] (LayerTone& t, int block)
                                               {
                                                   if (block < 10)
                                                       t.setParameters (0.8, 0.9, 1.0, 0.7, 0.0);
                                                   else
                                                       t.setParameters (0.5, 0.5, 0.0, 0.0, 0.0);
                                                   // Notes fall at blocks 0, 4, 8, 12 and 16, 1920
                                                   // samples apart, so an accent has sunk to about 7
                                                   // percent of its lift by the next. The last two come
                                                   // with the hammer at 0.
                                                   if (block % 4 == 0)
                                                       t.noteStarted();
                                               }) },
        { "tone-b-all-on-then-off", layerTone (1,
                                               [] (LayerTone& t, int block)
                                               {
                                                   // On this layer the second knob drives the auto-pan
                                                   // together with the wheel, so its neutral value
                                                   // below is 0.0 and not 0.5.
                                                   if (block < 10)
                                                       t.setParameters (0.2, 0.8, 0.0, 0.9, 0.5);
                                                   else
                                                       t.setParameters (0.5, 0.0, 0.0, 0.0, 0.0);
                                               }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The recordings belong to exactly this noise: another level, length or last argument
        // would make every case differ.
        auto s = noise (0.7, frames, 5);
        c.render (s);
        // A rendering gone quiet would make the comparison prove little.
        EXPECT_GT (rms (s.left, 0, frames), 0.05);
        // The case name is part of the recording's name, so renaming a case parts it from its
        // recording. The limit of 1e-5 lies 100 dB below full scale.
        testing::expectMatchesRecording (asBuffer (s), __FILE__, std::string ("qkeys-") + c.name, 1e-5f);
    }
}
} // namespace
} // namespace corvane::qkeys
