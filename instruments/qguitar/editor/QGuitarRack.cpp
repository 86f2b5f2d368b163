/*
 * Describes the effect rack as plain data for FxRackPage: stages with their parameter ids and
 * knobs, the global strip and the header buttons. Small helpers build the knobs, pairing a
 * parameter id with the function that writes its value as text. The header buttons reach the
 * editor only through the callbacks in RackButtons, which are copied into the description, so it
 * doesn't depend on the struct it was built from.
 */
#include "instruments/qguitar/editor/QGuitarRack.h"

#include <cmath>

namespace corvane::qguitar
{
namespace
{
using Page = plugin::FxRackPage;

// The value is rounded and not scaled, so the parameter itself has to run in percent: 49.6 reads
// "50%", while 0.5 would read "1%".
Page::Knob percent (const char* label, const char* id)
{
    return { label, id, [] (float value) { return juce::String (std::lround (value)) + "%"; } };
}

Page::Knob milliseconds (const char* label, const char* id)
{
    return { label, id, [] (float value) { return juce::String (std::lround (value)) + " ms"; } };
}

// The action is wrapped so that an empty callback does nothing when clicked; calling an empty
// std::function would throw.
Page::HeaderButton button (const char* label, juce::Rectangle<float> bounds,
                           std::function<juce::String()> text,
                           std::function<void (juce::Component&, juce::Rectangle<int>)> action)
{
    return { label, bounds, std::move (text),
             [action] (juce::Component& at, juce::Rectangle<int> area)
             {
                 if (action)
                     action (at, area);
             } };
}
} // namespace

plugin::FxRackPage::Description rackDescription (RackButtons buttons)
{
    Page::Description d;
    d.title = "FX rack";
    d.nativeBody = { 210, 71, 709, 357 };
    // Counts from 0 through the rows below: Comp 0, Drive 1, Chorus 2, Delay 3. Reordering the
    // rows means changing this too.
    d.initialStage = 3;
    d.showPowerInSummary = false;
    d.stacked = false;
    d.rowHeight = 100.0f;
    d.rows = {
        Page::makeStage ("Comp", "compOn", "Pedal",
                         { percent ("Sustain", "compSustain"), percent ("Level", "compLevel") }),
        Page::makeStage ("Drive", "driveOn", "Pedal",
                         { percent ("Gain", "driveGain"), percent ("Tone", "driveTone") }),
        Page::makeStage ("Chorus", "chorusOn", "Pedal",
                         { percent ("Rate", "chorusRate"), percent ("Depth", "chorusDepth") }),
        Page::makeStage ("Delay", "delayOn", "Pedal",
                         { milliseconds ("Time", "delayTime"), percent ("Mix", "delayMix") }),
        Page::makeStage ("Amp", "ampOn", "Model", {}, "ampModel"),
        Page::makeStage ("Cab", "cabOn", "Model", {}, "cabModel"),
        Page::makeStage ("Room", "roomOn", "Type", { percent ("Mix", "roomMix") }, "room"),
    };
    d.globalTitle = "Global";
    d.globalKnobs = { percent ("Tone", "tone"), percent ("Presence", "presence"),
                      percent ("Width", "width") };
    d.headerLabel = "Tone preset";
    // Copied out so the text function holds its own callback after buttons is gone.
    const auto name = buttons.tonePresetName;
    d.headerButtons = {
        button (
            "Tone preset", { 235, 10, 150, 27 }, [name] { return name ? name() : juce::String(); },
            buttons.chooseTonePreset),
        button ("Save", { 393, 10, 62, 27 }, nullptr, buttons.saveTonePreset),
        button ("Manage", { 463, 10, 75, 27 }, nullptr, buttons.manageTonePresets),
    };
    return d;
}
} // namespace corvane::qguitar
