/*
 * Drives a qGuitar Processor without an editor or a host and checks what its parameters turn into:
 * engine settings, chord notes, presets, saved state and sound. Most tests set plain values with
 * setPlain, then read the outcome through settingsOf or plainOf; the state tests pass a ValueTree
 * from one Processor to another with savedTree and restore. Tests that render audio call
 * prepareToPlay first, and the one that needs the pack installs the factory library before it
 * makes its Processor.
 */
#include "instruments/qguitar/QGuitarProcessor.h"
#include "instruments/qguitar/QGuitarParameters.h"
#include "instruments/qguitar/tests/QGuitarLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvane::qguitar
{
namespace
{
// Goes through the notifying setter, which takes a value from 0 to 1, so the plain one is
// converted first: pickup 2 of the choices 0 to 2 is sent as 1. The assertion leaves this helper,
// not the test that called it.
void setPlain (Processor& guitar, const juce::String& id, float value)
{
    auto* parameter = guitar.parameterState().getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// The id must exist, since getRawParameterValue gives null for an unknown one and the result is
// dereferenced at once.
float plainOf (Processor& guitar, const juce::String& id)
{
    return guitar.parameterState().getRawParameterValue (id)->load();
}

// Reads the settings anew on each call; a copy taken earlier does not follow later changes.
guitar::EngineSettings settingsOf (Processor& guitar)
{
    guitar::EngineSettings settings;
    guitar.readSettings (settings);
    return settings;
}

// Gives an invalid tree when the state does not hold XML in JUCE's binary wrapping.
juce::ValueTree savedTree (Processor& guitar)
{
    juce::MemoryBlock state;
    guitar.getStateInformation (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

// An invalid tree has no XML, in which case the Processor is handed an empty block.
void restore (Processor& guitar, const juce::ValueTree& tree)
{
    juce::MemoryBlock state;
    if (auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, state);
    guitar.setStateInformation (state.getData(), (int) state.getSize());
}

// The first entry whose name matches exactly, case included, or -1. Callers assert on the index or
// on the result of load, so a renamed preset stops the test.
int indexNamed (presets::PresetLibrary& library, const juce::String& name)
{
    for (std::size_t i = 0; i < library.entries.size(); ++i)
        if (library.entries[i].name == name)
            return (int) i;
    return -1;
}

TEST (QGuitarProcessor, PickupAndBlendSetTheBrightnessAndTheAmplifierEqualiser)
{
    Processor guitar;
    struct Case
    {
        float pickup, blend;
        double brightness, eqLow, eqMid;
    };
    // The expected numbers fit one mix x, the mean of pickup / 2 and blend / 100, with brightness
    // 0.3 + 0.5x, eqLow 2.5 - 5x and eqMid -3 + 6x. For pickup 1 and blend 40, x is (0.5 + 0.4) /
    // 2 = 0.45, which gives 0.525, 0.25 and -0.3.
    for (const auto& c : { Case { 2, 100, 0.8, -2.5, 3.0 }, Case { 0, 0, 0.3, 2.5, -3.0 },
                           Case { 1, 40, 0.525, 0.25, -0.3 } })
    {
        SCOPED_TRACE (juce::String (c.pickup) + " " + juce::String (c.blend));
        setPlain (guitar, "pickup", c.pickup);
        setPlain (guitar, "pickupBlend", c.blend);
        const auto s = settingsOf (guitar);
        EXPECT_NEAR (s.brightness, c.brightness, 1e-6);
        EXPECT_NEAR (s.eqLow, c.eqLow, 1e-6);
        EXPECT_NEAR (s.eqMid, c.eqMid, 1e-6);
    }
    setPlain (guitar, "tone", 100.0f);
    setPlain (guitar, "presence", 0.0f);
    setPlain (guitar, "width", 80.0f);
    const auto s = settingsOf (guitar);
    EXPECT_NEAR (s.eqTone, 6.0, 1e-6);
    EXPECT_NEAR (s.eqPresence, -6.0, 1e-6);
    // The width setting is twice the parameter, so 80 becomes 160.
    EXPECT_NEAR (s.width, 160.0, 1e-4);
}

TEST (QGuitarProcessor, TheCabSwitchOffMeansNoCabinetWhateverTheModel)
{
    Processor guitar;
    for (int model = 0; model < 4; ++model)
    {
        setPlain (guitar, "cabModel", (float) model);
        // Switched on again for each model, to show that the index comes through before the switch
        // replaces it with -1.
        setPlain (guitar, "cabOn", 1.0f);
        EXPECT_EQ (settingsOf (guitar).cab, model);
        setPlain (guitar, "cabOn", 0.0f);
        EXPECT_EQ (settingsOf (guitar).cab, -1) << model;
    }
}

TEST (QGuitarProcessor, StepLevelsBecomeVelocitiesWithRestsBelowOnePercent)
{
    Processor guitar;
    struct Case
    {
        float level;
        int velocity;
    };
    // From 1 percent up the velocities fit 20 + 1.05 × level, rounded: 30 gives 51.5 and so 52,
    // and 100 gives 125. A level of 0.5 would come to about 20 by that rule, but has to be a rest.
    const Case cases[] = { { 0.0f, 0 },    { 0.5f, 0 },     { 1.0f, 21 },
                           { 80.0f, 104 }, { 100.0f, 125 }, { 30.0f, 52 } };
    for (int i = 0; i < 6; ++i)
        setPlain (guitar, "step" + juce::String (i + 1), cases[i].level);
    const auto s = settingsOf (guitar);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (s.stepVelocity[(std::size_t) i], cases[i].velocity) << cases[i].level;
}

TEST (QGuitarProcessor, PatternStylesAndPlayModesChooseHowThePatternPlays)
{
    Processor guitar;
    setPlain (guitar, "pattern", 3.0f); // Folk Pick: its own note choice when strumming
    auto s = settingsOf (guitar);
    EXPECT_EQ (s.patternMode, 3);
    EXPECT_EQ (s.stepsPerBeat, 2);
    EXPECT_NEAR (s.gate, 0.95, 1e-9);
    EXPECT_FALSE (s.downOnly);
    // Expected modes for Strum, Pick, Fingerstyle, Lead and Riff, with Folk Pick still chosen.
    const int modes[] = { 3, 1, 3, 6, 5 };
    for (int mode = 0; mode < 5; ++mode)
    {
        setPlain (guitar, "playMode", (float) mode);
        EXPECT_EQ (settingsOf (guitar).patternMode, modes[mode]) << mode;
    }
    // The loop leaves playMode at Riff, so Down Strums and Shuffle are checked under that mode:
    // downOnly and stepsPerBeat must still come from the style.
    setPlain (guitar, "pattern", 2.0f);
    s = settingsOf (guitar);
    EXPECT_TRUE (s.downOnly);
    setPlain (guitar, "pattern", 6.0f);
    EXPECT_EQ (settingsOf (guitar).stepsPerBeat, 3);

    // The articulation keys: harmonics from 52 up, slides up to 79; the other switches as set.
    setPlain (guitar, "articulation", 2.0f);
    s = settingsOf (guitar);
    EXPECT_EQ (s.baseArticulation, 2);
    EXPECT_EQ (guitar.currentArticulation(), 2);
    EXPECT_EQ (s.articulationLowKey[2], 52);
    EXPECT_EQ (s.articulationHighKey[3], 79);
    EXPECT_EQ (s.muteArticulation, 1);
    EXPECT_EQ (s.ghostArticulation, -1);
    EXPECT_TRUE (s.autoPalmMute);
    EXPECT_TRUE (s.realistic);
    EXPECT_FALSE (s.velArticulation);
}

TEST (QGuitarProcessor, TheChosenChordReachesTheEngineAndTheEditor)
{
    Processor guitar;
    setPlain (guitar, "chord", 3.0f);
    setPlain (guitar, "inversion", 1.0f);
    setPlain (guitar, "voicing", 1.0f);
    std::array<int, 8> expected {};
    // G Major, first inversion, close voicing. The expected notes come from buildChord itself, so
    // this checks that the three choices reach both readers, not how the chord is voiced. It
    // writes through a bare pointer, and the array has room for eight notes.
    const int count = guitar::buildChord (3, 1, 1, expected.data());
    const auto s = settingsOf (guitar);
    ASSERT_EQ (s.chordNoteCount, count);
    const auto notes = guitar.chordNotes();
    ASSERT_EQ ((int) notes.size(), count);
    for (int i = 0; i < count; ++i)
    {
        EXPECT_EQ (s.chordNotes[(std::size_t) i], expected[(std::size_t) i]);
        EXPECT_EQ (notes[(std::size_t) i], expected[(std::size_t) i]);
    }
}

TEST (QGuitarProcessor, AuditionPlaysTheChosenChordThroughTheStrumPath)
{
    Processor guitar;
    guitar.prepareToPlay (48000.0, 512);
    setPlain (guitar, "chord", 4.0f);
    setPlain (guitar, "humanize", 0.0f);
    setPlain (guitar, "timing", 0.0f);
    guitar.auditionChord();
    juce::AudioBuffer<float> buffer (2, 512);
    bool allSounding = false;
    // Forty blocks of 512 samples at 48 kHz allow about 427 ms. The loop stops at the first block
    // after which all the chord's notes sound together, so they may start in different blocks.
    for (int block = 0; block < 40 && !allSounding; ++block)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        guitar.processBlock (buffer, midi);
        allSounding = true;
        for (int note : guitar.chordNotes())
            allSounding = allSounding && guitar.isSounding (note);
    }
    EXPECT_TRUE (allSounding);
}

TEST (QGuitarProcessor, PatternStepsCellLabelsAndFretRangesAsTheEditorAsks)
{
    Processor guitar;
    guitar.applyPatternSteps (1);
    const auto& funk = patternStyles()[1];
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR (plainOf (guitar, "step" + juce::String (i + 1)), funk.levels[(std::size_t) i], 0.05f)
            << i;
    guitar.applyPatternSteps (99);
    EXPECT_NEAR (plainOf (guitar, "step1"), 90.0f, 0.05f) << "beyond the last style: the last";

    // Labels run from 0 to 2, so 7 is held at 2.
    guitar.setCellLabels (7);
    EXPECT_EQ (guitar.cellLabels(), 2);
    Processor fresh;
    restore (fresh, savedTree (guitar));
    EXPECT_EQ (fresh.cellLabels(), 2);
    auto tree = savedTree (guitar);
    // Puts the value straight into the saved tree, past setCellLabels, to show that restoring
    // applies the lower limit too.
    tree.setProperty ("cellLabels", -4, nullptr);
    restore (fresh, tree);
    EXPECT_EQ (fresh.cellLabels(), 0);

    // In the order of the Fret Range choices: index 3 is frets 5 to 12.
    const std::pair<int, int> ranges[] = { { 1, 24 }, { 1, 12 }, { 1, 7 }, { 5, 12 }, { 12, 24 } };
    for (int i = 0; i < 5; ++i)
    {
        setPlain (guitar, "fretRange", (float) i);
        EXPECT_EQ (guitar.fretRangeFirst(), ranges[i].first);
        EXPECT_EQ (guitar.fretRangeLast(), ranges[i].second);
    }
}

TEST (QGuitarProcessor, TheToneLibraryHoldsTheBuiltInExtraAndRetiredPresets)
{
    Processor guitar;
    auto& tones = guitar.toneLibrary();
    const auto factory = std::count_if (tones.entries.begin(), tones.entries.end(),
                                        [] (const presets::Preset& preset) { return preset.isFactory; });
    EXPECT_EQ (factory, 8 + 21);
    EXPECT_EQ (tones.retired.size(), 8u);
    EXPECT_EQ (tones.selectedName(), "Clean DI Blend");
    EXPECT_EQ (guitar.chainLibrary().selectedName(), "Studio Guitar Stack");
    EXPECT_EQ (guitar.chainLibrary().entries.size(), 5u);
    for (const auto& preset : tones.entries)
    {
        EXPECT_TRUE (!preset.isFactory || preset.values.size() == 38u) << preset.name;
    }
    const int glassy = indexNamed (tones, "Glassy Clean Arps");
    ASSERT_GE (glassy, 0);
    EXPECT_EQ (tones.entries[(std::size_t) glassy].category, "Electric");
    EXPECT_FLOAT_EQ (tones.entries[(std::size_t) glassy].values.at ("delayTime"), 420.0f);
    EXPECT_FLOAT_EQ (tones.entries[(std::size_t) glassy].values.at ("playMode"), 2.0f);
    // Each retired preset shares its name with a live one and must match it in every value but the
    // three source gains, which are 0 in the retired one. The gains are cleared in a copy of the
    // values, so the library keeps its own.
    for (const auto& retired : tones.retired)
    {
        EXPECT_TRUE (retired.replacedBy.isEmpty()) << retired.name;
        const int live = indexNamed (tones, retired.name);
        ASSERT_GE (live, 0) << retired.name;
        auto builtIn = tones.entries[(std::size_t) live].values;
        for (const char* gain : { "source1gain", "source2gain", "source3gain" })
            builtIn[gain] = 0.0f;
        EXPECT_EQ (retired.values, builtIn) << retired.name;
    }
}

TEST (QGuitarProcessor, SteelStrumTurnsTheCabinetOffAndPlaysOnlyTheSteelSource)
{
    Processor guitar;
    auto& tones = guitar.toneLibrary();
    ASSERT_TRUE (tones.load (indexNamed (tones, "Steel Strum")));
    EXPECT_EQ (plainOf (guitar, "cabOn"), 0.0f);
    EXPECT_EQ (settingsOf (guitar).cab, -1);
    EXPECT_EQ (plainOf (guitar, "source1enabled"), 0.0f);
    EXPECT_EQ (plainOf (guitar, "source2enabled"), 0.0f);
    EXPECT_EQ (plainOf (guitar, "source3enabled"), 1.0f);
    EXPECT_NEAR (plainOf (guitar, "source3gain"), 2.1f, 0.01f);
    EXPECT_EQ (plainOf (guitar, "palmMute"), 20.0f);

    // Loaded on top of Steel Strum, so source 3 being on afterwards shows that the tone's choice
    // of sources survives.
    auto& chains = guitar.chainLibrary();
    ASSERT_TRUE (chains.load (indexNamed (chains, "Ambient Pad Guitar")));
    EXPECT_EQ (plainOf (guitar, "delayTime"), 520.0f);
    EXPECT_EQ (plainOf (guitar, "room"), 3.0f);
    EXPECT_EQ (plainOf (guitar, "source3enabled"), 1.0f) << "a chain preset leaves the sources";
}

TEST (QGuitarProcessor, TheSelectionsTravelWithTheStateButNotIntoTheLiveTree)
{
    Processor guitar;
    auto& tones = guitar.toneLibrary();
    auto& chains = guitar.chainLibrary();
    ASSERT_TRUE (tones.load (indexNamed (tones, "Funk Pick")));
    ASSERT_TRUE (chains.load (indexNamed (chains, "Crunch Rhythm")));
    const auto saved = savedTree (guitar);
    EXPECT_EQ (saved.getProperty ("tonePreset").toString(), "Funk Pick");
    EXPECT_EQ (saved.getProperty ("chainPreset").toString(), "Crunch Rhythm");
    // The names belong to the saved copy; the live tree must not gain them as a side effect of
    // saving.
    EXPECT_FALSE (guitar.parameterState().state.hasProperty ("tonePreset"));
    EXPECT_FALSE (guitar.parameterState().state.hasProperty ("chainPreset"));

    Processor fresh;
    restore (fresh, saved);
    EXPECT_EQ (fresh.toneLibrary().selectedName(), "Funk Pick");
    EXPECT_EQ (fresh.chainLibrary().selectedName(), "Crunch Rhythm");
    EXPECT_EQ (plainOf (fresh, "playMode"), 4.0f);

    // A name no preset has keeps what was selected; the values still come back.
    auto unknown = saved;
    // Copies of a ValueTree share one node, so these edits change saved as well. They must come
    // after fresh has been restored from it.
    unknown.setProperty ("chainPreset", "Nothing Like It", nullptr);
    unknown.setProperty ("tonePreset", "", nullptr);
    Processor other;
    restore (other, unknown);
    EXPECT_EQ (other.chainLibrary().selectedName(), "Studio Guitar Stack");
    EXPECT_EQ (other.toneLibrary().selectedName(), "Clean DI Blend");
    // The value comes from Crunch Rhythm, though its name was replaced in the tree.
    EXPECT_EQ (plainOf (other, "driveOn"), 1.0f);
}

TEST (QGuitarProcessor, GarbageStateKeepsTheDefaults)
{
    Processor guitar;
    // Nothing at all, plain text, and XML cut off inside a tag. None begins with the header
    // copyXmlToBinary writes. One Processor takes all three, so a change made by one text would
    // also show in the checks after the next.
    const char* garbage[] = { "", "not a state at all", "<PARAMETERS pickup=\"x\"" };
    for (const char* text : garbage)
    {
        guitar.setStateInformation (text, (int) std::strlen (text));
        EXPECT_EQ (plainOf (guitar, "pickup"), 1.0f) << text;
        EXPECT_EQ (plainOf (guitar, "pickupBlend"), 40.0f) << text;
        EXPECT_EQ (guitar.cellLabels(), 0) << text;
        EXPECT_EQ (guitar.toneLibrary().selectedName(), "Clean DI Blend") << text;
    }
}

TEST (QGuitarProcessor, TheCompareStoreSwapsAndReturnsTheFirstValues)
{
    Processor guitar;
    auto& compare = guitar.compareStore();
    setPlain (guitar, "pickupBlend", 70.0f);
    setPlain (guitar, "driveOn", 1.0f);
    // Leaving a slot stores the live values in it. Slot 0 keeps 70 while slot 1 brings back 40; 10
    // is then set in slot 1, and the last two swaps must return 70 and 10.
    compare.choose (1);
    EXPECT_EQ (compare.activeSlot(), 1);
    EXPECT_EQ (plainOf (guitar, "pickupBlend"), 40.0f) << "B holds the values at construction";
    setPlain (guitar, "pickupBlend", 10.0f);
    compare.choose (0);
    EXPECT_EQ (plainOf (guitar, "pickupBlend"), 70.0f);
    EXPECT_EQ (plainOf (guitar, "driveOn"), 1.0f);
    compare.choose (1);
    EXPECT_EQ (plainOf (guitar, "pickupBlend"), 10.0f);
}

/** Renders a held C major chord for half a second, offline so the pack and impulses are in. */
std::pair<bool, float> renderHeldChord (Processor& guitar)
{
    juce::AudioBuffer<float> buffer (2, 512);
    bool finite = true;
    float peak = 0.0f;
    // 48 blocks of 512 samples are 24576, or 0.512 s at 48 kHz. The notes start in the first block
    // and are never released, so a caller that renders again has to reset the Processor.
    for (int block = 0; block < 48; ++block)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        if (block == 0)
            for (int note : { 48, 52, 55, 60 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        guitar.processBlock (buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float value = buffer.getSample (channel, i);
                // Kept apart from the peak because std::max in this argument order passes over a
                // NaN, and the peak alone would hide it.
                finite = finite && std::isfinite (value);
                peak = std::max (peak, std::abs (value));
            }
    }
    return { finite, peak };
}

TEST (QGuitarProcessor, EveryFactoryToneAndChainPlaysAHeldChord)
{
    // Must come before the Processor, which looks for its pack and impulses when it is made.
    fixtures::installFactoryLibrary();
    Processor guitar;
    guitar.setNonRealtime (true);
    guitar.prepareToPlay (48000.0, 512);
    // The assertion inside returns from the lambda alone, so a preset that fails to load does not
    // keep the others from being played.
    const auto play = [&guitar] (presets::PresetLibrary& library, int index)
    {
        ASSERT_TRUE (library.load (index));
        // Clears the chord still held from the preset before, whose sound could otherwise pass for
        // this one's.
        guitar.reset();
        const auto [finite, peak] = renderHeldChord (guitar);
        EXPECT_TRUE (finite) << library.entries[(std::size_t) index].name;
        EXPECT_GT (peak, 1e-3f) << library.entries[(std::size_t) index].name;
        EXPECT_TRUE (guitar.isPackInstalled())
            << library.entries[(std::size_t) index].name << ": " << guitar.snapshotStatus().statusText;
    };
    for (int i = 0; i < (int) guitar.toneLibrary().entries.size(); ++i)
    {
        if (guitar.toneLibrary().entries[(std::size_t) i].isFactory)
            play (guitar.toneLibrary(), i);
    }
    // The last factory tone stays loaded under the chains, since a chain preset leaves the sources
    // as they are.
    for (int i = 0; i < (int) guitar.chainLibrary().entries.size(); ++i)
        play (guitar.chainLibrary(), i);
}
} // namespace
} // namespace corvane::qguitar
