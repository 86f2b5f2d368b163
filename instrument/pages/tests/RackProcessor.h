/*
 * Supplies the parameters and the rack description that the page tests share. The processor builds
 * its tree from a fixed layout and reads and writes parameters in real units, converting to and
 * from the normalised range. The description ties stages and knobs to those parameters by id, so
 * an id changed in the layout has to change in the description and in the tests too.
 */
#pragma once

#include "instrument/pages/FxRackPage.h"
#include "testing/PlainProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane::plugin::testing
{
/** A processor whose parameter tree has an undo manager and every kind of parameter a rack
    binds: switches ("rack", "compOn", "driveOn", "ampOn", "roomOn"), floats (percent knobs,
    "mix" 0 to 1 at 0.3, "gain" in dB), an int ("drive") and choices ("ampModel" of four,
    "room" of three, "mode" of three, "stage" of ten). */
class RackProcessor : public corvane::testing::PlainProcessor
{
public:
    RackProcessor()
        : tree (*this, &undo, "PARAMETERS", makeLayout())
    {
        // Drops whatever building the tree has recorded, so a test counts its undo steps from
        // zero.
        undo.clearUndoHistory();
    }

    // Static because it runs in the constructor's initialiser list, before the tree exists.
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        // The helpers hold the layout by reference and are used only within this function. The id
        // serves as the display name too.
        const auto percent = [&layout] (const char* id, float initial)
        {
            layout.add (std::make_unique<juce::AudioParameterFloat> (
                juce::ParameterID { id, 1 }, id, juce::NormalisableRange<float> (0.0f, 100.0f), initial));
        };
        const auto toggle = [&layout] (const char* id, bool initial) {
            layout.add (
                std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, id, initial));
        };
        // A choice's real value is its index: "room" starts at 2, which is "Hall".
        const auto choice = [&layout] (const char* id, juce::StringArray names, int initial)
        {
            layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, id, names,
                                                                      initial));
        };
        toggle ("rack", true);
        toggle ("compOn", true);
        toggle ("driveOn", false);
        toggle ("ampOn", true);
        toggle ("roomOn", true);
        percent ("compSustain", 40.0f);
        percent ("compLevel", 50.0f);
        percent ("tone", 50.0f);
        percent ("presence", 0.0f);
        percent ("roomMix", 25.0f);
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "mix", 1 }, "mix", juce::NormalisableRange<float> (0.0f, 1.0f), 0.3f));
        // Symmetric about 0 dB, so the initial value sits at 0.5 of the normalised range.
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "gain", 1 }, "gain", juce::NormalisableRange<float> (-12.0f, 12.0f), 0.0f,
            juce::AudioParameterFloatAttributes().withLabel ("dB")));
        layout.add (
            std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "drive", 1 }, "drive", 0, 10, 3));
        choice ("ampModel", { "Clean", "Crunch", "Lead", "Bass" }, 1);
        choice ("room", { "Booth", "Studio", "Hall" }, 2);
        choice ("mode", { "Mono", "Stereo", "Wide" }, 0);
        choice ("stage", { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9" }, 0);
        return layout;
    }

    // The id must be one that makeLayout adds: getParameter returns null for others, and the
    // result is dereferenced.
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *tree.getParameter (id); }
    float value (const juce::String& id)
    {
        return parameter (id).convertFrom0to1 (parameter (id).getValue());
    }
    // Takes real units: 6 for "gain" is sent as (6 + 12) / 24 = 0.75. Listeners are notified, but
    // no gesture is begun or ended.
    void set (const juce::String& id, float real)
    {
        parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (real));
    }

    // Must stay above the tree, which is given its address: members are built in this order and
    // destroyed in reverse, so the manager exists for the tree's whole life.
    juce::UndoManager undo;
    juce::AudioProcessorValueTreeState tree;
};

// For parameters that already run from 0 to 100: the value is rounded, not multiplied, so 25 reads
// "25%". "mix", with its range of 0 to 1, would read "0%" at 0.3.
inline FxRackPage::Knob percentKnob (const juce::String& label, const juce::String& id)
{
    return { label, id, [] (float v) { return juce::String (juce::roundToInt (v)) + "%"; } };
}

/** Seven stages in the shape of a guitar rack (the switches and types that exist, the others
    without), a rack switch and a global strip of two knobs, 709 × 357 design units, opening on
    Room. */
inline FxRackPage::Description sevenStageRack()
{
    // The order of the rows sets the stage indices, from Comp at 0 to Room at 6, and tests select
    // stages and read the preview callback by these numbers.
    FxRackPage::Description d;
    d.nativeBody = { 210, 71, 709, 357 };
    d.title = "FX rack";
    d.rackPowerId = "rack";
    d.rows.push_back (FxRackPage::makeStage (
        "Comp", "compOn", "Pedal",
        { percentKnob ("Sustain", "compSustain"), percentKnob ("Level", "compLevel") }));
    // An empty third field gives the knob no text function of its own.
    d.rows.push_back (FxRackPage::makeStage ("Drive", "driveOn", "Pedal", { { "Drive", "drive", {} } }));
    d.rows.push_back (FxRackPage::makeStage ("Chorus", "", "", { { "Mix", "mix", {} } }));
    d.rows.push_back (FxRackPage::makeStage ("Delay", "", "", { { "Gain", "gain", {} } }));
    d.rows.push_back (FxRackPage::makeStage ("Amp", "ampOn", "Model", {}, "ampModel"));
    d.rows.push_back (FxRackPage::makeStage ("Cab", "", "", {}));
    d.rows.push_back (
        FxRackPage::makeStage ("Room", "roomOn", "", { percentKnob ("Mix", "roomMix") }, "room"));
    d.globalTitle = "Global";
    d.globalKnobs = { percentKnob ("Tone", "tone"), percentKnob ("Presence", "presence") };
    // Room has a switch, a type and a knob, so the preview test can change each of them without
    // selecting another stage.
    d.initialStage = 6;
    return d;
}
} // namespace corvane::plugin::testing
