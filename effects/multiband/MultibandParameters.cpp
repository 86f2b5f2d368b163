/*
 * Builds the plug-in's parameter list and the matching table of ids, both driven by the same two
 * arrays of float rows. buildLayout adds the global rows, each band's floats, choices and
 * switches, then the global switches and choices, and at the end the sidechain and character
 * entries of the four bands. slotIds walks the same sequence by id alone, and the constants in
 * slots are positions in that walk. A parameter that is added, removed or moved therefore has to
 * change in buildLayout, slotIds and slots together.
 */
#include "effects/multiband/MultibandParameters.h"

#include "plugin/drawing/BandParameterId.h"
#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::multiband
{
// The split ranges don't overlap: the low split ends at 500 Hz where the mid split begins at 501,
// so the three frequencies stay in ascending order whatever the user sets.
const std::array<Control, 6> globalControls { {
    { "cross1", "Low split", 20.0f, 500.0f, 120.0f, "Hz", 0.5f },
    { "cross2", "Mid split", 501.0f, 3000.0f, 1200.0f, "Hz", 0.5f },
    { "cross3", "High split", 3001.0f, 18000.0f, 5000.0f, "Hz", 0.5f },
    { "mix", "Mix", 0.0f, 100.0f, 100.0f, "%", 1.0f },
    { "lookahead", "Lookahead", 0.0f, 20.0f, 3.0f, "ms", 1.0f },
    { "output", "Output trim", -24.0f, 24.0f, 0.0f, "dB", 1.0f },
} };

// A row's position is its offset within the band's slots, which readSettings addresses by number:
// threshold is 0, range is 6, keyGain is 9. Reordering rows would feed one control's value into
// another's setting.
const std::array<Control, 10> bandControls { {
    { "threshold", "Threshold", -80.0f, 0.0f, -24.0f, "dBFS", 1.0f },
    { "ratio", "Ratio", 1.0f, 20.0f, 2.5f, ":1", 0.5f },
    { "attack", "Attack", 0.01f, 200.0f, 20.0f, "ms", 0.35f },
    { "release", "Release", 5.0f, 2000.0f, 120.0f, "ms", 0.35f },
    { "gain", "Gain", -24.0f, 24.0f, 0.0f, "dB", 1.0f },
    { "knee", "Knee", 0.0f, 24.0f, 6.0f, "dB", 1.0f },
    { "range", "Max change", 0.0f, 60.0f, 60.0f, "dB", 1.0f },
    { "frequency", "Frequency", 20.0f, 20000.0f, 60.0f, "Hz", 0.25f },
    { "q", "Q", 0.1f, 10.0f, 0.707f, "", 0.5f },
    { "keyGain", "Key gain", -24.0f, 24.0f, 0.0f, "dB", 1.0f },
} };

namespace
{
using plugin::addChoice;
using plugin::addSwitch;

// These follow the ten float rows, so their order must give the offsets 10 to 13 named in slots.
const char* const bandSwitchesAndChoices[] = { "detector", "filter", "bypass", "solo" };

juce::String bandName (int band, const juce::String& suffix)
{
    // Bands count from 0 in code and from 1 on screen, so band 0 with " Threshold" reads "Band 1
    // Threshold".
    return "Band " + juce::String (band + 1) + suffix;
}
} // namespace

void addFloat (plugin::Base::ParameterList& layout, const Control& row, const juce::String& id,
               const juce::String& name)
{
    // The text callback runs long after this function has returned, so it captures its own copy of
    // the unit.
    const juce::String unit (row.unit);
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withStringFromValueFunction (
                              [unit] (float value, int)
                              {
                                  const auto number = juce::String (value, unit == "Hz" ? 0 : 1);
                                  if (unit.isEmpty())
                                      return number;
                                  // A ratio of 2.5 reads "2.5:1" and a threshold of -24 reads
                                  // "-24.0 dBFS". Typed text goes back through its leading number,
                                  // so either form can be entered again.
                                  return number + (unit == ":1" ? "" : " ") + unit;
                              })
                          .withValueFromStringFunction ([] (const juce::String& text)
                                                        { return text.trim().getFloatValue(); });
    plugin::addFloatParameter (layout, id, name, row.minimum, row.maximum, row.defaultValue, unit, row.skew,
                               0.001f, std::move (attributes));
}

plugin::Base::ParameterList buildLayout()
{
    plugin::Base::ParameterList layout;
    for (const auto& row : globalControls)
        addFloat (layout, row, row.id, row.name);
    for (int band = 0; band < 4; ++band)
    {
        for (const auto& row : bandControls)
            addFloat (layout, row, plugin::bandParameterId (band, row.id),
                      bandName (band, " " + juce::String (row.name)));
        addChoice (layout, plugin::bandParameterId (band, "detector"), bandName (band, " detector"),
                   { "Peak", "RMS" }, 1);
        addChoice (layout, plugin::bandParameterId (band, "filter"), bandName (band, " key filter"),
                   { "Off", "LPF", "HPF", "Bell" }, 0);
        addSwitch (layout, plugin::bandParameterId (band, "bypass"), bandName (band, " bypass"), false);
        addSwitch (layout, plugin::bandParameterId (band, "solo"), bandName (band, " solo"), false);
    }
    addSwitch (layout, "link", "link", false);
    addSwitch (layout, "autoMakeup", "autoMakeup", false);
    addSwitch (layout, "bypass", "bypass", false);
    // The raw value of a choice is its index, and readSettings takes index 1 here as upward, so
    // the order of the entries carries meaning.
    addChoice (layout, "processing", "Processing", { "Downward", "Upward expansion" }, 0);
    addChoice (layout, "detection", "Detection override", { "Per band", "Peak", "RMS" }, 0);
    // These sit outside the 14-slot stride of each band, in runs of four at slots 67 and 71, so
    // they are reached by adding the band number to the run's start.
    for (int band = 0; band < 4; ++band)
        addSwitch (layout, plugin::bandParameterId (band, "sidechain"), bandName (band, " sidechain enabled"),
                   true);
    for (int band = 0; band < 4; ++band)
        addChoice (layout, plugin::bandParameterId (band, "character"), bandName (band, " character"),
                   { "Clean", "Smooth", "Warm", "Punch" }, 0);
    return layout;
}

const std::array<juce::String, slots::count>& slotIds()
{
    // Built once on the first call and then shared, so the returned reference stays valid for the
    // caller.
    static const auto ids = []
    {
        std::array<juce::String, slots::count> made;
        size_t next = 0;
        for (const auto& row : globalControls)
            made[next++] = row.id;
        for (int band = 0; band < 4; ++band)
        {
            for (const auto& row : bandControls)
                made[next++] = plugin::bandParameterId (band, row.id);
            for (const auto* suffix : bandSwitchesAndChoices)
                made[next++] = plugin::bandParameterId (band, suffix);
        }
        for (const auto* id : { "link", "autoMakeup", "bypass", "processing", "detection" })
            made[next++] = id;
        for (const auto* suffix : { "sidechain", "character" })
            for (int band = 0; band < 4; ++band)
                made[next++] = plugin::bandParameterId (band, suffix);
        // The walk must fill the table exactly: 6 global floats, 4 x 14 band entries, 5 global
        // switches and choices, and 2 x 4 trailing entries make 75.
        jassert (next == made.size());
        return made;
    }();
    return ids;
}
} // namespace corvane::multiband
