/*
 * Builds the tables that drive the instrument: the host parameter list, the link from face
 * controls to parameters, the ids a preset stores and the twelve built-in presets. The shared ids
 * tie these together, so a newly added parameter reaches the presets only when presetParameterIds
 * and builtInPresets name it too. Preset rows are kept compact and expanded into id and value
 * pairs on request. Apart from two static tables built on first use, the functions keep no state.
 */
#include "instruments/qbass/Parameters.h"

#include "instrument/melodic/Processor.h"
#include "plugin/parameters/ParameterBuilders.h"

#include <algorithm>
#include <map>

namespace corvane::qbass
{
namespace resources
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace
{
/** A float shown with one decimal and its unit, read back from a typed number. */
void addAmount (plugin::Base::ParameterList& list, const juce::String& id, const juce::String& name,
                float minimum, float maximum, float defaultValue, const juce::String& unit, float step)
{
    // The lambdas hold their own copy of unit, because the parameter calls them after this
    // function has returned. Both directions use the same unit, so a shown text can be typed back
    // in.
    plugin::addFloatParameter (
        list, id, name, minimum, maximum, defaultValue, unit, 1.0f, step,
        juce::AudioParameterFloatAttributes()
            .withStringFromValueFunction ([unit] (float value, int)
                                          { return plugin::unitValueText (value, unit); })
            .withValueFromStringFunction ([unit] (const juce::String& text)
                                          { return plugin::unitValueFromText (text, unit); }));
}

void addPercent (plugin::Base::ParameterList& list, const juce::String& id, const juce::String& name,
                 float defaultValue)
{
    addAmount (list, id, name, 0.0f, 100.0f, defaultValue, "%", 0.1f);
}

// Takes a pointer and a count so that name arrays of different lengths share one function; the
// caller must pass the array's own size.
juce::StringArray texts (const char* const* names, std::size_t count)
{
    juce::StringArray result;
    for (std::size_t i = 0; i < count; ++i)
        result.add (names[i]);
    return result;
}

/** One built-in preset as its table row. */
struct Row
{
    const char* name;
    // Index into modelNames: it gives the preset its category and picks the one source that is
    // switched on.
    int model;
    std::array<float, 12> percent; ///< drive .. room
    // Choice indices in the order of ampNames and cabNames, so 2 and 1 stand for Vintage and 1x15.
    int amp, cab;
    // sourceGainDb goes to the row's own source, while trimDb sets the preset trim, which the
    // processor applies after its effects.
    float swing, sourceGainDb, trimDb;
};

constexpr std::array<Row, 12> builtInRows { {
    { "Modern Finger Bass", 0, { 48, 50, 45, 50, 66, 50, 36, 50, 47, 38, 50, 48 }, 0, 0, 20, 0.0f, -1.1f },
    { "Vintage P-Bass", 0, { 20, 62, 30, 35, 20, 0, 55, 25, 0, 35, 40, 10 }, 2, 1, 0, 3.4f, -2.2f },
    { "Jazz Clean", 0, { 0, 55, 15, 62, 0, 0, 70, 10, 10, 30, 0, 20 }, 0, 0, 0, 2.3f, 3.1f },
    { "Round and Deep", 0, { 10, 85, 20, 25, 0, 20, 80, 5, 0, 40, 10, 5 }, 1, 1, 0, 2.5f, -3.3f },
    { "Pick Rock", 1, { 55, 55, 65, 60, 55, 0, 40, 45, 15, 45, 45, 10 }, 3, 2, 0, 4.0f, 1.8f },
    { "Slap Funk", 2, { 25, 40, 80, 65, 40, 0, 35, 55, 20, 55, 20, 5 }, 3, 4, 0, 4.0f, 0.0f },
    { "Synth Bass 1", 3, { 35, 60, 40, 55, 30, 5, 60, 0, 40, 30, 30, 15 }, 0, 0, 0, -0.3f, 0.5f },
    { "Synth Bass 2", 3, { 60, 55, 55, 45, 70, 15, 50, 0, 60, 40, 55, 20 }, 1, 0, 0, -2.4f, -2.9f },
    { "Sub Motion", 4, { 0, 90, 10, 20, 0, 30, 85, 0, 0, 30, 0, 10 }, 0, 0, 30, -3.2f, 0.8f },
    { "Growl Lead", 3, { 85, 45, 60, 75, 90, 0, 30, 20, 30, 50, 70, 10 }, 4, 2, 0, 2.0f, 2.9f },
    { "LoFi Bass", 0, { 40, 30, 20, 15, 55, 10, 45, 70, 30, 50, 65, 25 }, 2, 0, 0, 1.2f, -1.4f },
    { "Atmos Sub", 4, { 0, 80, 0, 30, 0, 55, 95, 5, 70, 15, 5, 60 }, 0, 0, 0, 1.4f, -1.3f },
} };

// Column order of Row::percent. The two are matched by position alone, so reordering one without
// the other would hand amounts to the wrong parameters: the first row's 48, 50, 45 become drive
// 48, body 50 and punch 45.
constexpr std::array<const char*, 12> percentIds { ids::drive,     ids::body,   ids::punch,    ids::tone,
                                                   ids::character, ids::attack, ids::release,  ids::noise,
                                                   ids::width,     ids::comp,   ids::saturate, ids::room };
} // namespace

const char* rateName (int index)
{
    // An index outside the table is pulled to its nearest end: -1 gives 1/4 and 9 gives 1/32.
    return rateNames[(std::size_t) std::clamp (index, 0, (int) rateNames.size() - 1)];
}

void addParameters (plugin::Base::ParameterList& list)
{
    addPercent (list, ids::drive, "Drive", 0.0f);
    addPercent (list, ids::body, "Body", 50.0f);
    addPercent (list, ids::punch, "Punch", 0.0f);
    addPercent (list, ids::tone, "Tone", 50.0f);
    addPercent (list, ids::character, "Character", 0.0f);
    addPercent (list, ids::attack, "Attack", 0.0f);
    addPercent (list, ids::release, "Release", 100.0f);
    addPercent (list, ids::noise, "Noise", 0.0f);
    addPercent (list, ids::width, "Width", 0.0f);
    // The three effect amounts are named after their ids.
    for (const auto* id : { ids::comp, ids::saturate, ids::room })
    {
        // Upper-cases the first letter, so the id comp is shown as Comp.
        const juce::String name (id);
        addPercent (list, id, name.substring (0, 1).toUpperCase() + name.substring (1), 0.0f);
    }
    plugin::addChoice (list, ids::amp, "Amp", texts (ampNames.data(), ampNames.size()), 0);
    plugin::addChoice (list, ids::cab, "Cab", texts (cabNames.data(), cabNames.size()), 0);
    addAmount (list, ids::presetTrim, "Preset Trim", -12.0f, 12.0f, 0.0f, "dB", 0.1f);
    plugin::addSwitch (list, ids::seqRun, "Rhythm", false);
    // Default index 1 is 1/8, which the processor turns into two steps per beat.
    plugin::addChoice (list, ids::seqRate, "Rhythm Rate", texts (rateNames.data(), rateNames.size()), 1);
    addPercent (list, ids::seqSwing, "Swing", 0.0f);
    plugin::addSwitch (list, ids::seqFollow, "Rhythm Sync", true);
    addAmount (list, ids::seqTempo, "Rhythm Tempo", 40.0f, 240.0f, 120.0f, "BPM", 1.0f);
}

std::optional<juce::String> parameterForControl (const juce::String& controlId)
{
    // The map is built on the first call and kept. It has no entry for character, amp or cab, so a
    // control for one of those gets nullopt.
    static const std::map<juce::String, juce::String> controls {
        { "qbass.parameter.output", "output" },       { "qbass.unmapped.drive", ids::drive },
        { "qbass.unmapped.body", ids::body },         { "qbass.unmapped.punch", ids::punch },
        { "qbass.unmapped.tone", ids::tone },         { "qbass.unmapped.attack", ids::attack },
        { "qbass.unmapped.release", ids::release },   { "qbass.unmapped.noise", ids::noise },
        { "qbass.unmapped.width", ids::width },       { "qbass.unmapped.comp", ids::comp },
        { "qbass.unmapped.saturate", ids::saturate }, { "qbass.unmapped.room", ids::room },
        { "qbass.unmapped.swing", ids::seqSwing },
    };
    const auto found = controls.find (controlId);
    if (found == controls.end())
        return std::nullopt;
    return found->second;
}

const std::vector<juce::String>& presetParameterIds()
{
    // Built once, since the tables behind it are constant: two ids for each of the five sources,
    // twelve percentages and four more settings, 26 in total.
    static const std::vector<juce::String> presetIds = []
    {
        std::vector<juce::String> result;
        for (std::size_t i = 0; i < modelNames.size(); ++i)
        {
            result.push_back (melodic::sourceEnabledId (i));
            result.push_back (melodic::sourceGainId (i));
        }
        for (const auto* id : percentIds)
            result.push_back (id);
        for (const auto* id : { ids::amp, ids::cab, ids::seqSwing, ids::presetTrim })
            result.push_back (id);
        return result;
    }();
    return presetIds;
}

std::vector<presets::Preset> builtInPresets()
{
    std::vector<presets::Preset> result;
    for (const auto& row : builtInRows)
    {
        presets::Preset preset;
        preset.name = row.name;
        preset.category = modelNames[(std::size_t) row.model];
        preset.isFactory = true;
        for (std::size_t i = 0; i < modelNames.size(); ++i)
        {
            // The other four sources are written too, off and at 0 dB. A preset thus holds a value
            // for each id in presetParameterIds and says outright which sources are silent.
            const bool own = (int) i == row.model;
            preset.values[melodic::sourceEnabledId (i)] = own ? 1.0f : 0.0f;
            preset.values[melodic::sourceGainId (i)] = own ? row.sourceGainDb : 0.0f;
        }
        for (std::size_t i = 0; i < percentIds.size(); ++i)
            preset.values[percentIds[i]] = row.percent[i];
        preset.values[ids::amp] = (float) row.amp;
        preset.values[ids::cab] = (float) row.cab;
        preset.values[ids::seqSwing] = row.swing;
        preset.values[ids::presetTrim] = row.trimDb;
        result.push_back (std::move (preset));
    }
    return result;
}

const char* findPresetResource (const char* name, int& size)
{
    const juce::String wanted (name);
    // The name is checked before the lookup, so a request for a different resource ends here with
    // size 0 and does not reach getNamedResource.
    if (wanted != "factorypresetsextra_json" && wanted != "factorypresetsretired_json")
    {
        size = 0;
        return nullptr;
    }
    return resources::getNamedResource (name, size);
}
} // namespace corvane::qbass
