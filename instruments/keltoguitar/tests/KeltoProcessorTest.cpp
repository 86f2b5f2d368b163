/*
 * Checks how the plugin's parameters turn into engine settings and how the processor behaves when
 * it plays. The settings tests send plain values through settingsAfter, which sets them on a new
 * processor and returns what readSettings fills in. The processor tests watch parameter gestures
 * or render a held chord and compare the audio. Expected numbers are written out by hand, so
 * changing a scale or a mapping in the processor means changing them here too.
 */
#include "instruments/keltoguitar/KeltoProcessor.h"
#include "instruments/keltoguitar/tests/KeltoFixtures.h"
#include "instruments/keltoguitar/tests/KeltoTesting.h"
#include "testing/ParameterGestures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

namespace corvane::keltoguitar
{
namespace
{
using fixtures::plain;
using fixtures::setPlain;
// Parameters not in the map stay at their defaults. The settings begin default-constructed, so a
// field that readSettings leaves alone keeps the engine's value, which a later test relies on.
guitar::EngineSettings settingsAfter (const std::map<juce::String, float>& values)
{
    Processor processor;
    for (const auto& [id, value] : values)
        setPlain (processor, id, value);
    guitar::EngineSettings settings;
    processor.readSettings (settings);
    return settings;
}

/** A held chord rendered for a second, both channels. */
juce::AudioBuffer<float> renderHeldChord (Processor& processor)
{
    // 94 blocks of 512 make 48128 samples, just over a second at 48 kHz.
    constexpr int block = 512, blocks = 94;
    // Tells the processor that this is an offline render with no real-time deadline.
    processor.setNonRealtime (true);
    processor.prepareToPlay (48000.0, block);
    juce::AudioBuffer<float> all (2, block * blocks), buffer (2, block);
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        // The notes go into the first block only and no note-off is ever sent, so the chord is
        // still held when the render ends.
        if (b == 0)
            for (const int note : { 52, 57, 64 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        // The buffer is reused, and without clearing it the last block's output would go back in
        // as input.
        buffer.clear();
        processor.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            all.copyFrom (c, b * block, buffer, c, 0, block);
    }
    return all;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}
} // namespace

TEST (KeltoSettings, ModesChooseThePlayingAndThePattern)
{
    struct Case
    {
        float mode, pattern;
        int playMode, patternMode;
    };
    // Pattern counts only in mode 2, where patternMode is pattern + 1 (0 gives 1, 3 gives 4). Mode
    // 0 gives 0 and 0 despite pattern 2, and modes 1 and 3 both give 3 and 6.
    for (const auto& c : { Case { 0, 2, 0, 0 }, Case { 1, 2, 3, 6 }, Case { 2, 0, 1, 1 }, Case { 2, 3, 1, 4 },
                           Case { 3, 1, 3, 6 } })
    {
        SCOPED_TRACE (juce::String (c.mode) + " / " + juce::String (c.pattern));
        const auto s = settingsAfter ({ { "mode", c.mode }, { "pattern", c.pattern } });
        EXPECT_EQ (s.playMode, c.playMode);
        EXPECT_EQ (s.patternMode, c.patternMode);
    }
}

TEST (KeltoSettings, StepsBecomePatternVelocitiesWithRestsBelowOne)
{
    const auto s = settingsAfter ({ { "step1", 100 },
                                    { "step2", 1 },
                                    { "step3", 0.5f },
                                    { "step4", 0 },
                                    { "step5", 50 },
                                    { "step6", 0.9f },
                                    { "step7", 99.9f },
                                    { "step8", 1.1f } });
    // Values below 1 are rests, so 0.9 gives 0 while 1 already gives 21. The sounding steps fit 20
    // + 1.05 times the value, rounded: 50 gives 72.5 and so 73, and 99.9 gives 125.
    const std::array<int, 8> expected { 125, 21, 0, 0, 73, 0, 125, 21 };
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (s.stepVelocity[i], expected[i]) << "step " << i + 1;
}

TEST (KeltoSettings, DelayAndSpaceSwitchTheirStagesAboveOneHalf)
{
    struct Case
    {
        float value;
        bool on;
    };
    // Exactly 0.5 must stay off, which pins the comparison as strictly greater.
    for (const auto& c : { Case { 0, false }, Case { 0.5f, false }, Case { 0.6f, true }, Case { 80, true } })
    {
        SCOPED_TRACE (c.value);
        const auto s = settingsAfter ({ { "delay", c.value }, { "space", c.value } });
        EXPECT_EQ (s.delayOn, c.on);
        EXPECT_EQ (s.roomOn, c.on);
        // The mixes follow the knobs even when the stage is off: 0.5 still gives a delay mix of
        // 0.3, and 80 gives 48.
        EXPECT_NEAR (s.delayMix, c.value * 0.6, 1e-4);
        EXPECT_NEAR (s.roomMix, c.value, 1e-4);
        EXPECT_DOUBLE_EQ (s.delayTime, 375.0);
        EXPECT_EQ (s.room, 0);
    }
}

TEST (KeltoSettings, ChoicesMapOntoTheEngine)
{
    // Neither mapping keeps the order of the choices: the first amp choice is engine model 4, and
    // division 2 means 4 steps per beat while division 3 means 3.
    const std::array<int, 4> amps { 4, 1, 3, 2 }, divisions { 1, 2, 4, 3 };
    for (int i = 0; i < 4; ++i)
    {
        const auto s = settingsAfter ({ { "ampModel", (float) i }, { "division", (float) i } });
        EXPECT_EQ (s.ampModel, amps[(std::size_t) i]) << i;
        EXPECT_EQ (s.stepsPerBeat, divisions[(std::size_t) i]) << i;
    }
}

TEST (KeltoSettings, TheToneAndFeelKnobsScaleAsTheyShould)
{
    const auto s = settingsAfter ({ { "body", 100 },
                                    { "bite", 0 },
                                    { "tone", 75 },
                                    { "presence", 20 },
                                    { "air", 90 },
                                    { "dryWet", 35 },
                                    { "drive", 66 },
                                    { "picking", 80 },
                                    { "humanize", 44 },
                                    { "swing", 12 },
                                    { "ghosts", 55 },
                                    { "octaves", 15 },
                                    { "velocity", 50 },
                                    { "patternPlay", 1 },
                                    { "sync", 0 } });
    // The mid, tone and presence results fit 0.12 per point either side of 50: tone 75 gives 25 *
    // 0.12 = 3, and presence 20 gives -30 * 0.12 = -3.6.
    EXPECT_NEAR (s.eqLow, 5.0, 1e-4);
    EXPECT_NEAR (s.eqMid, -6.0, 1e-4);
    EXPECT_NEAR (s.eqTone, 3.0, 1e-4);
    EXPECT_NEAR (s.eqPresence, -3.6, 1e-4);
    EXPECT_NEAR (s.eqAir, 5.0, 1e-4);
    EXPECT_NEAR (s.ampBlend, 0.35, 1e-6);
    EXPECT_NEAR (s.ampDrive, 66.0, 1e-4);
    EXPECT_TRUE (s.ampOn);
    EXPECT_EQ (s.cab, 1);
    // The knobs behind these fields have differing values, so two crossed wires would show. The
    // one humanize value of 44 has to reach both humanize and timing.
    EXPECT_NEAR (s.accent, 80.0, 1e-4);
    EXPECT_DOUBLE_EQ (s.dynamics, 50.0);
    EXPECT_NEAR (s.humanize, 44.0, 1e-4);
    EXPECT_NEAR (s.timing, 44.0, 1e-4);
    EXPECT_NEAR (s.swing, 12.0, 1e-4);
    EXPECT_NEAR (s.ghostChance, 55.0, 1e-4);
    EXPECT_NEAR (s.octaveChance, 15.0, 1e-4);
    EXPECT_NEAR (s.velocityScale, 0.85, 1e-6);
    EXPECT_NEAR (s.brightness, 0.78, 1e-6);
    EXPECT_TRUE (s.patternPlay);
    EXPECT_FALSE (s.syncToHost);
    EXPECT_DOUBLE_EQ (s.tempo, 120.0);
    EXPECT_DOUBLE_EQ (s.gate, 0.75);
    EXPECT_EQ (s.feel, 0);
    EXPECT_TRUE (s.realistic);
    EXPECT_FALSE (s.downOnly);
    EXPECT_EQ (s.baseArticulation, 0);
    EXPECT_EQ (s.ghostArticulation, 1);
}

TEST (KeltoSettings, WhatKeltoDoesNotSteerKeepsTheEnginesOwnValues)
{
    // Compares with a default-constructed object instead of literals, so the engine may change its
    // defaults without breaking this test.
    guitar::EngineSettings untouched;
    const auto s = settingsAfter ({ { "drive", 90 }, { "mode", 0 } });
    EXPECT_EQ (s.compOn, untouched.compOn);
    EXPECT_EQ (s.driveOn, untouched.driveOn);
    EXPECT_EQ (s.chorusOn, untouched.chorusOn);
    EXPECT_DOUBLE_EQ (s.width, untouched.width);
    EXPECT_DOUBLE_EQ (s.palmMute, untouched.palmMute);
    EXPECT_EQ (s.chordNoteCount, untouched.chordNoteCount);
    EXPECT_EQ (s.muteArticulation, untouched.muteArticulation);
    EXPECT_EQ (s.articulationHighKey, untouched.articulationHighKey);
}

TEST (KeltoProcessor, PatternStepsAreRewrittenOneGestureEach)
{
    Processor processor;
    testing::ParameterGestures gestures (processor);
    // The last two are out of range and must clamp: -4 writes row 0 and 9 writes row 3. As -4
    // follows 0, it also shows that steps already at their values still get a gesture each.
    for (const int pattern : { 2, 1, 3, 0, -4, 9 })
    {
        SCOPED_TRACE (pattern);
        gestures.begun.clear();
        gestures.ended.clear();
        processor.applyPatternSteps (pattern);
        const auto& row = stepPatterns()[(std::size_t) std::clamp (pattern, 0, 3)];
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR (plain (processor, stepId (i)), row[(std::size_t) i], 1e-4) << "step " << i + 1;
        EXPECT_EQ (gestures.begun.size(), 8u);
        // Equal lists mean that each gesture was closed, and in the order in which they were
        // opened.
        EXPECT_EQ (gestures.begun, gestures.ended);
    }
    // The loop above compares with the table itself, so this row is spelled out to catch a change
    // in the table. The extra parentheses stop the macro from splitting the braced list at its
    // commas.
    const auto& third = stepPatterns()[2];
    EXPECT_EQ (std::vector<float> (third.begin(), third.end()),
               (std::vector<float> { 85, 0, 50, 70, 0, 50, 85, 35 }));
}

TEST (KeltoProcessor, ThePresetChoiceChangesNoSound)
{
    Processor plainOne, withPreset;
    setPlain (withPreset, "preset", 3.0f);
    const auto a = renderHeldChord (plainOne);
    const auto b = renderHeldChord (withPreset);
    // Two silent renders would also be equal, so the chord has to be audible before the comparison
    // means anything.
    ASSERT_GT (a.getMagnitude (0, a.getNumSamples()), 0.01f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << c << " at " << i;
}

TEST (KeltoProcessor, EveryFactoryPresetSoundsAHeldChordFromTheDefaultPack)
{
    const auto pack = fixtures::defaultPack();
    Processor processor;
    auto& library = processor.library();
    int factory = 0;
    for (int i = 0; i < (int) library.entries.size(); ++i)
    {
        // User presets may be in the library too and are neither played nor counted.
        if (!library.entries[(std::size_t) i].isFactory)
            continue;
        ++factory;
        SCOPED_TRACE (library.entries[(std::size_t) i].name);
        ASSERT_TRUE (library.load (i));
        // The last render left its chord held, so the voices are cleared before the next preset is
        // measured.
        processor.reset();
        const auto out = renderHeldChord (processor);
        // Checked on its own because a peak or level reading cannot be relied on to reveal a NaN.
        EXPECT_TRUE (allFinite (out));
        EXPECT_GT (out.getRMSLevel (0, 0, out.getNumSamples()), 1e-3f);
        EXPECT_LT (out.getMagnitude (0, out.getNumSamples()), 4.0f);
        EXPECT_TRUE (processor.isPackInstalled());
    }
    EXPECT_EQ (juce::File (processor.snapshotStatus().packPath), pack)
        << processor.snapshotStatus().statusText;
    // Guards against a loop that skipped presets: 5 built-in and 20 extra ones.
    EXPECT_EQ (factory, 25);
}

TEST (KeltoProcessor, TheCurrentArticulationIsTheOpenOne)
{
    Processor processor;
    EXPECT_EQ (processor.currentArticulation(), 0);
    // Ghost strokes use articulation 1 in the engine settings, yet even at full chance the
    // reported articulation stays 0.
    setPlain (processor, "ghosts", 100);
    EXPECT_EQ (processor.currentArticulation(), 0);
}
} // namespace corvane::keltoguitar
