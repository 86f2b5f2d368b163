/*
 * Turns a constant table of sound settings into the module's built-in presets and looks up the
 * embedded preset lists. Each table row goes through presetOf, which files its columns under
 * parameter ids in the preset's values, and builtInPresets collects the results in table order.
 * The lookup at the end passes the resource reader declared here to the shared preset code.
 * Nothing here changes between calls, so they can come in whatever order.
 */
#include "instruments/strings/StringsPresets.h"

#include "instrument/melodic/Processor.h"
#include "instruments/strings/StringsParameters.h"
#include "plugin/presets/PresetLibrary.h"

namespace corvane::strings
{
namespace resources
{
// Declared by hand in the form of JUCE's binary data accessor. Namespace, name and parameter types
// must match the definition, or linking fails.
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace
{
// The rows below fill this struct by position, so the field order is part of the table's format.
// Swapping two float fields here would still compile and quietly swap their values in all the
// rows.
struct Row
{
    const char* name;
    const char* category;
    int articulationIndex, playModeIndex, voicesIndex;
    float expressionValue, vibratoValue, bowValue, widthValue, dynamicsValue, characterValue;
    float stillValue, softValue;
    float levels[4]; ///< violins, violas, celli, basses in dB
    int typeIndex, roomIndex;
    float preDelay, size, damping, mix;
    float gainDb;
};

// clang-format off
constexpr Row rows[] = {
    { "Cinematic Strings", "Cinematic", 0, 1, 0, 50, 50, 50, 100, 50, 66, 50, 50, { 0, -2.5f, -1, -3 }, 0, 0, 50, 50, 50, 50, -1.8f },
    { "Solo Cello", "Solo Strings", 1, 0, 0, 100, 45, 10, 70, 60, 45, 50, 50, { 0, 0, 0, -60 }, 1, 4, 10, 30, 60, 22, 7.0f },
    { "Solo Violin", "Solo Strings", 1, 0, 0, 100, 40, 15, 70, 55, 55, 55, 55, { 0, -60, -60, -60 }, 1, 1, 12, 35, 55, 25, 7.1f },
    { "Full Ensemble", "Ensemble", 1, 1, 0, 100, 30, 10, 110, 50, 55, 50, 50, { 0, -1.5f, -1, -2.5f }, 0, 1, 30, 55, 45, 30, -4.1f },
    { "Chamber Quartet", "Chamber", 1, 2, 0, 100, 25, 15, 90, 55, 40, 50, 45, { -1, -1, 0, -60 }, 1, 4, 8, 30, 55, 20, 1.1f },
    { "Expressive Legato", "Expressive", 0, 1, 0, 100, 65, 30, 100, 65, 60, 60, 60, { 0, -1, -1, -3 }, 0, 1, 25, 50, 50, 35, -8.7f },
    { "Dark Textures", "Textures", 7, 3, 0, 90, 20, 10, 140, 40, 15, 35, 55, { 0, 0, -1, 0 }, 3, 2, 60, 80, 70, 45, -5.2f },
    { "Pizzicato Pulse", "Pizzicato", 4, 1, 0, 100, 0, 0, 80, 60, 50, 50, 50, { -1, -2, -1, -3 }, 1, 4, 5, 30, 55, 20, 0.0f },
    { "Modern Motion", "Modern", 3, 1, 0, 100, 10, 20, 120, 55, 60, 70, 65, { 0, -1, -1, -3 }, 2, 0, 20, 40, 35, 25, -3.1f },
    { "Trailer Strike", "Trailer", 6, 3, 0, 100, 15, 25, 130, 75, 80, 60, 85, { 0, 0, 0, 0 }, 0, 2, 40, 70, 40, 40, -9.2f },
    { "Vintage Studio", "Vintage", 1, 1, 0, 90, 35, 20, 80, 45, 25, 40, 40, { 0, -2, -1, -2 }, 0, 3, 8, 25, 65, 18, -3.8f },
    { "Shimmer Pad", "Textures", 7, 1, 0, 100, 25, 5, 130, 40, 70, 40, 45, { -2, -2, -1, -3 }, 3, 2, 45, 75, 40, 55, -1.4f },
};
// clang-format on

presets::Preset presetOf (const Row& row)
{
    presets::Preset preset;
    preset.name = row.name;
    preset.category = row.category;
    preset.isFactory = true;
    auto& v = preset.values;
    // All sections are switched on, even those a row turns down: Solo Violin keeps the violins at
    // 0 dB and sets the other three to -60 through the mix levels. The row's gain is the same for
    // each section.
    for (std::size_t s = 0; s < (std::size_t) sectionCount; ++s)
    {
        v[melodic::sourceEnabledId (s)] = 1.0f;
        v[melodic::sourceGainId (s)] = row.gainDb;
    }
    // Finds the id by using the enum value as an index, so parameterIds must keep the order of
    // Parameter. Choice parameters are stored as their index in float form.
    const auto set = [&v] (Parameter id, float value) { v[parameterIds[(std::size_t) id]] = value; };
    set (articulation, (float) row.articulationIndex);
    set (playmode, (float) row.playModeIndex);
    set (voices, (float) row.voicesIndex);
    set (expression, row.expressionValue);
    set (vibrato, row.vibratoValue);
    set (bownoise, row.bowValue);
    set (width, row.widthValue);
    set (dynamics, row.dynamicsValue);
    set (character, row.characterValue);
    set (emotionstill, row.stillValue);
    set (emotionsoft, row.softValue);
    set (mixviolins, row.levels[0]);
    set (mixviolas, row.levels[1]);
    set (mixcelli, row.levels[2]);
    set (mixbasses, row.levels[3]);
    set (spacetype, (float) row.typeIndex);
    set (spaceroom, (float) row.roomIndex);
    set (spacepredelay, row.preDelay);
    set (spacesize, row.size);
    set (spacedamping, row.damping);
    set (spacemix, row.mix);
    // These three have no column in Row, so they are the same for each preset.
    set (motionrate, 1.0f);
    set (motionpattern, 0.0f);
    set (octave, 0.0f);
    return preset;
}
} // namespace

std::vector<presets::Preset> builtInPresets()
{
    std::vector<presets::Preset> list;
    for (const auto& row : rows)
        list.push_back (presetOf (row));
    return list;
}

const char* findPresetResource (const char* name, int& size)
{
    return presets::extraOrRetiredResource (name, size, &resources::getNamedResource);
}
} // namespace corvane::strings
