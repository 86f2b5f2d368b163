/*
 * Defines the guitar's parameters and the tables behind its factory presets and strumming
 * patterns. Layout code appends parameters to a list, while compact table rows are expanded into
 * preset snapshots keyed by the same parameter ids. A tone preset starts from the values of a
 * chain row, chosen by index, and adds its own source and playing values. Choice values are stored
 * as indexes, so the order of choice labels, table rows and pattern styles has to stay in step.
 */
#include "instruments/qguitar/QGuitarParameters.h"

#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::qguitar
{
namespace
{
// Percent values are kept as 0 to 100, not 0 to 1. Defaults, preset rows and pattern levels are
// therefore written in those units, and code that needs a fraction divides by 100 itself.
void addPercent (plugin::Base::ParameterList& list, const char* id, const char* name, float defaultValue)
{
    plugin::addFloatParameter (list, id, name, 0.0f, 100.0f, defaultValue, "%", 1.0f, 0.1f);
}

// Rows are filled by position, so a field moved here must move in the table too. Switches and
// choices are floats because they go straight into a snapshot of parameter values.
struct ChainRow
{
    const char* name;
    float compOn, compSustain;
    float driveOn, driveGain, driveTone;
    float chorusOn, chorusRate, chorusDepth;
    // The time is in milliseconds and has to stay within the parameter's 20 to 1200.
    float delayOn, delayTime, delayMix;
    // The first three are indexes into the choice lists in extendLayout; the rest are percentages.
    float ampModel, cabModel, room, roomMix, tone, presence, width;
};

// Row order matters: tone rows refer to these by index, and the processor selects index 0 at
// start. The first row equals the layout's defaults. In "Clean Chime" the 1, 1, 2 after the delay
// values pick "Chime Combo", "1x12 Open Back" and "Plate".
const std::array<ChainRow, 5> chainRows { {
    { "Studio Guitar Stack", 0, 40, 0, 35, 50, 0, 30, 45, 0, 360, 25, 0, 0, 0, 20, 50, 50, 50 },
    { "Clean Chime", 1, 30, 0, 35, 50, 1, 30, 45, 1, 360, 20, 1, 1, 2, 25, 50, 58, 55 },
    { "Crunch Rhythm", 0, 40, 1, 55, 55, 0, 30, 45, 0, 360, 25, 2, 2, 1, 12, 52, 55, 50 },
    { "Warm Jazz Tone", 1, 25, 0, 35, 50, 0, 30, 45, 0, 360, 25, 3, 3, 0, 18, 38, 40, 50 },
    { "Ambient Pad Guitar", 1, 55, 0, 35, 50, 1, 20, 60, 1, 520, 40, 0, 0, 3, 45, 45, 50, 80 },
} };

// The keys must be the same 22 ids that chainPresetIds lists. Values that no row varies, such as
// compLevel at 50 and the amp, cab and room switches, are fixed here, so a chain preset also turns
// those three on.
presets::ValueSnapshot chainValues (const ChainRow& row)
{
    return {
        { "compOn", row.compOn },
        { "compSustain", row.compSustain },
        { "compLevel", 50.0f },
        { "driveOn", row.driveOn },
        { "driveGain", row.driveGain },
        { "driveTone", row.driveTone },
        { "chorusOn", row.chorusOn },
        { "chorusRate", row.chorusRate },
        { "chorusDepth", row.chorusDepth },
        { "delayOn", row.delayOn },
        { "delayTime", row.delayTime },
        { "delayMix", row.delayMix },
        { "ampOn", 1.0f },
        { "ampModel", row.ampModel },
        { "cabOn", 1.0f },
        { "cabModel", row.cabModel },
        { "roomOn", 1.0f },
        { "room", row.room },
        { "roomMix", row.roomMix },
        { "tone", row.tone },
        { "presence", row.presence },
        { "width", row.width },
    };
}

presets::Preset factoryPreset (const char* name, const char* category, presets::ValueSnapshot values)
{
    presets::Preset preset;
    preset.name = name;
    preset.category = category;
    preset.isFactory = true;
    preset.values = std::move (values);
    return preset;
}

struct ToneRow
{
    const char* name;
    const char* category;
    // Counts from 1 to 3, matching the number in the "source1enabled" style of id.
    int source;
    // Pickup, playMode and articulation are choice indexes; the others are percentages.
    float pickup, blend, playMode, articulation, palmMute, humanize, dynamics;
    // Counts from 0 into chainRows, unlike source, and is used without a bounds check.
    int chain;
    // Replaces the cab switch that the chain row would otherwise turn on.
    bool cabOn;
    float sourceGainDb;
};

// "Bridge Crunch" reads as source 2, the "Bridge" pickup at 85 % blend, play mode 4 ("Riff"),
// sustain articulation, 55 % palm mute, and chain 2, which is "Crunch Rhythm", with the source at
// -5.2 dB.
const std::array<ToneRow, 8> toneRows { {
    { "Clean DI Blend", "Electric", 1, 1, 40, 0, 0, 30, 25, 50, 0, true, 3.4f },
    { "Studio Single-Coil", "Electric", 1, 2, 70, 0, 0, 25, 25, 55, 1, true, -0.4f },
    { "Bridge Crunch", "Electric", 2, 2, 85, 4, 0, 55, 20, 55, 2, true, -5.2f },
    { "Warm Neck Jazz", "Electric", 2, 0, 15, 2, 0, 20, 35, 45, 3, true, 0.2f },
    { "Steel Strum", "Acoustic", 3, 1, 40, 0, 0, 20, 30, 50, 0, false, 2.1f },
    { "Humbucker Lead", "Electric", 2, 2, 60, 3, 0, 15, 20, 60, 2, true, -4.8f },
    { "Ambient Chime", "Electric", 1, 0, 30, 1, 0, 10, 30, 45, 4, true, -2.0f },
    { "Funk Pick", "Electric", 1, 1, 60, 4, 0, 60, 15, 65, 1, true, 2.5f },
} };
} // namespace

// The ids are the contract with the rest of the plug-in: the processor looks its value pointers up
// by these strings, and the presets store values under them. Renaming one means changing those
// places too.
void extendLayout (plugin::Base::ParameterList& list)
{
    plugin::addChoice (list, "pickup", "Pickup", { "Neck", "Middle", "Bridge" }, 1);
    addPercent (list, "pickupBlend", "Pickup Blend", 40.0f);
    plugin::addChoice (list, "articulation", "Articulation", { "Sustain", "Mute", "Harmonic", "Slide" }, 0);
    // The order is tied to readSettings, which turns the index into a pattern mode through a
    // five-entry table.
    plugin::addChoice (list, "playMode", "Play Mode", { "Strum", "Pick", "Fingerstyle", "Lead", "Riff" }, 0);
    addPercent (list, "dynamics", "Dynamics", 50.0f);
    addPercent (list, "palmMute", "Palm Mute", 30.0f);
    addPercent (list, "accent", "Accent", 50.0f);
    addPercent (list, "humanize", "Humanize", 25.0f);
    addPercent (list, "timing", "Timing", 50.0f);
    plugin::addSwitch (list, "autoPalmMute", "Auto Palm Mute", true);
    plugin::addSwitch (list, "velArticulation", "Vel > Articulation", false);
    plugin::addSwitch (list, "realisticBehavior", "Realistic Behavior", true);
    plugin::addSwitch (list, "patternPlay", "Pattern", false);
    // The labels must follow the order of patternStyles(), which is indexed by this value.
    plugin::addChoice (list, "pattern", "Pattern Style",
                       { "8th Pop Rock", "16th Funk", "Down Strums", "Folk Pick", "Ballad Arpeggio",
                         "Reggae Offbeat", "Shuffle", "Half Time" },
                       0);
    addPercent (list, "swing", "Swing", 15.0f);
    plugin::addChoice (list, "feel", "Feel", { "Natural", "Laid Back", "Pushed" }, 0);
    // The step defaults come from style 0, the default of "pattern", so a new instance starts with
    // levels 80, 30, 55 and so on that fit the selected style.
    const auto& firstStyle = patternStyles()[0];
    for (int i = 1; i <= 8; ++i)
    {
        // Held in a named variable so that the raw pointer taken from it stays valid during the
        // call.
        const auto id = "step" + juce::String (i);
        addPercent (list, id.toRawUTF8(), ("Step " + juce::String (i)).toRawUTF8(),
                    firstStyle.levels[(std::size_t) i - 1]);
    }
    plugin::addSwitch (list, "compOn", "Comp", false);
    addPercent (list, "compSustain", "Comp Sustain", 40.0f);
    addPercent (list, "compLevel", "Comp Level", 50.0f);
    plugin::addSwitch (list, "driveOn", "Drive", false);
    addPercent (list, "driveGain", "Drive Gain", 35.0f);
    addPercent (list, "driveTone", "Drive Tone", 50.0f);
    plugin::addSwitch (list, "chorusOn", "Chorus", false);
    addPercent (list, "chorusRate", "Chorus Rate", 30.0f);
    addPercent (list, "chorusDepth", "Chorus Depth", 45.0f);
    plugin::addSwitch (list, "delayOn", "Delay", false);
    plugin::addFloatParameter (list, "delayTime", "Delay Time", 20.0f, 1200.0f, 360.0f, "ms", 0.5f, 1.0f);
    addPercent (list, "delayMix", "Delay Mix", 25.0f);
    plugin::addSwitch (list, "ampOn", "Amp", true);
    plugin::addChoice (list, "ampModel", "Amp Model",
                       { "Clean Studio", "Chime Combo", "Crunch Stack", "Warm Jazz" }, 0);
    plugin::addSwitch (list, "cabOn", "Cab", true);
    plugin::addChoice (list, "cabModel", "Cab Model",
                       { "2x12 Boutique", "1x12 Open Back", "4x12 Closed", "Small Combo" }, 0);
    plugin::addSwitch (list, "roomOn", "Room", true);
    plugin::addChoice (list, "room", "Room Type", { "Studio Hall", "Wood Room", "Plate", "Cathedral" }, 0);
    addPercent (list, "roomMix", "Room Mix", 20.0f);
    addPercent (list, "tone", "Tone", 50.0f);
    addPercent (list, "presence", "Presence", 50.0f);
    addPercent (list, "width", "Width", 50.0f);
    plugin::addSwitch (list, "noteGuide", "Note Guide", true);
    plugin::addSwitch (list, "fingerHints", "Finger Hints", false);
    plugin::addSwitch (list, "strummingPreview", "Strumming Preview", false);
    plugin::addChoice (list, "boardView", "Board View", { "Fretboard", "Chords", "Scale" }, 0);
    plugin::addChoice (list, "scaleView", "Scale View", { "Major or minor", "Pentatonic", "Chord tones" }, 0);
    // The labels are only text; the numbers used come from fretRanges(), which must keep the same
    // order. CharPointer_UTF8 is needed because the dash is not ASCII.
    plugin::addChoice (
        list, "fretRange", "Fret Range",
        { juce::CharPointer_UTF8 ("1 \xe2\x80\x93 24"), juce::CharPointer_UTF8 ("1 \xe2\x80\x93 12"),
          juce::CharPointer_UTF8 ("1 \xe2\x80\x93 7"), juce::CharPointer_UTF8 ("5 \xe2\x80\x93 12"),
          juce::CharPointer_UTF8 ("12 \xe2\x80\x93 24") },
        0);
    plugin::addChoice (list, "chord", "Chord",
                       { "C Major", "A minor", "F Major", "G Major", "E minor", "D minor" }, 0);
    plugin::addChoice (list, "inversion", "Inversion",
                       { "Root Position", "First Inversion", "Second Inversion" }, 0);
    plugin::addChoice (list, "voicing", "Voicing", { "Open", "Close", "Drop 2" }, 0);
}

// The local static is built once on first use and handed out by reference, so reading settings
// repeatedly costs no copy.
const std::array<PatternStyle, 8>& patternStyles()
{
    // Columns follow PatternStyle. "16th Funk" has four steps per beat and a gate of 0.5, and its
    // zero levels become steps with velocity 0. The third column matters only in Strum play mode;
    // in the others readSettings takes the mode from its own table.
    static const std::array<PatternStyle, 8> styles { {
        { 2, 0.85, 0, false, { 80, 30, 55, 30, 75, 30, 60, 30 } },
        { 4, 0.5, 0, false, { 85, 0, 40, 60, 0, 70, 35, 55 } },
        { 2, 0.9, 0, true, { 85, 0, 70, 0, 80, 0, 70, 0 } },
        { 2, 0.95, 3, false, { 80, 45, 60, 45, 75, 45, 60, 45 } },
        { 2, 1.0, 2, false, { 75, 50, 55, 50, 65, 50, 55, 50 } },
        { 2, 0.4, 0, false, { 0, 70, 0, 70, 0, 70, 0, 70 } },
        { 3, 0.6, 0, false, { 85, 0, 60, 80, 0, 60, 85, 0 } },
        { 1, 0.9, 0, false, { 90, 0, 70, 0, 80, 0, 70, 0 } },
    } };
    return styles;
}

const std::array<FretRange, 5>& fretRanges()
{
    static const std::array<FretRange, 5> ranges {
        { { 1, 24 }, { 1, 12 }, { 1, 7 }, { 5, 12 }, { 12, 24 } }
    };
    return ranges;
}

// An id added here also needs a value in chainValues, or the factory presets will not cover it.
const std::vector<juce::String>& chainPresetIds()
{
    static const std::vector<juce::String> chainIds {
        "compOn",   "compSustain", "compLevel",   "driveOn",  "driveGain", "driveTone",
        "chorusOn", "chorusRate",  "chorusDepth", "delayOn",  "delayTime", "delayMix",
        "ampOn",    "ampModel",    "cabOn",       "cabModel", "roomOn",    "room",
        "roomMix",  "tone",        "presence",    "width",
    };
    return chainIds;
}

const std::vector<juce::String>& tonePresetIds()
{
    // Works on a copy of the chain ids, so that list stays at 22; the 16 added make 38. The
    // pattern, swing and step ids are left out, so tone presets do not store them.
    static const std::vector<juce::String> toneIds = []
    {
        auto list = chainPresetIds();
        for (const char* id : { "source1enabled", "source1gain", "source2enabled", "source2gain",
                                "source3enabled", "source3gain", "pickup", "pickupBlend", "articulation",
                                "playMode", "dynamics", "palmMute", "accent", "humanize", "timing", "feel" })
            list.emplace_back (id);
        return list;
    }();
    return toneIds;
}

std::vector<presets::Preset> factoryChainPresets()
{
    std::vector<presets::Preset> list;
    for (const auto& row : chainRows)
        list.push_back (factoryPreset (row.name, "Chain", chainValues (row)));
    return list;
}

std::vector<presets::Preset> factoryTonePresets()
{
    std::vector<presets::Preset> list;
    for (const auto& row : toneRows)
    {
        // Begins with the full set of chain values; the assignments below then override or add to
        // them, so this has to come first.
        auto preset =
            factoryPreset (row.name, row.category, chainValues (chainRows[(std::size_t) row.chain]));
        preset.values["cabOn"] = row.cabOn ? 1.0f : 0.0f;
        // Enables exactly one source and writes the other two explicitly as off at 0 dB. "Steel
        // Strum" gives source 3 a 1 and 2.1 dB.
        for (int source = 1; source <= 3; ++source)
        {
            const auto prefix = "source" + juce::String (source);
            preset.values[prefix + "enabled"] = source == row.source ? 1.0f : 0.0f;
            preset.values[prefix + "gain"] = source == row.source ? row.sourceGainDb : 0.0f;
        }
        preset.values["pickup"] = row.pickup;
        preset.values["pickupBlend"] = row.blend;
        preset.values["playMode"] = row.playMode;
        preset.values["articulation"] = row.articulation;
        preset.values["palmMute"] = row.palmMute;
        preset.values["humanize"] = row.humanize;
        preset.values["dynamics"] = row.dynamics;
        // The same in all tone rows, but stored so that a preset covers the whole of
        // tonePresetIds: 22 chain values, 6 for sources, 7 from the row and these 3.
        preset.values["accent"] = 50.0f;
        preset.values["timing"] = 50.0f;
        preset.values["feel"] = 0.0f;
        list.push_back (preset);
    }
    return list;
}
} // namespace corvane::qguitar
