/*
 * Turns a compile-time table into the factory presets and looks up the module's embedded preset
 * lists. The table is walked in order, and each row becomes one preset whose values are filed
 * under parameter ids. The embedded lists take a separate path, in which the shared preset code is
 * given this module's own resource lookup. No state is kept between calls.
 */
#include "instruments/brass/BrassPresets.h"

#include "instrument/melodic/Processor.h"
#include "instruments/brass/BrassParameters.h"
#include "plugin/presets/PresetLibrary.h"

#include <cstring>

namespace corvane::brass
{
namespace resources
{
// Declared by hand, so the namespace and parameter types must match the definition or the program
// will not link.
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace
{
// The table fills this struct by position, so a field added or moved here must be added or moved
// in each row too.
struct Row
{
    const char* name;
    const char* category;
    float blends[sourceCount]; ///< Trumpet, Trombone, Horn, Tuba
    int articulationIndex;
    bool legatoOn, vibratoOn;
    float dynamicsValue, expressionValue, attackValue, releaseValue, reverbValue, widthValue, toneValue;
    bool effects[5]; ///< EQ, Compressor, Chorus, Delay, Reverb
    int hallIndex;
    // One trim per preset: each sounding source gets the same value, which shifts the level and
    // leaves the balance between the blends alone.
    float trimDb;
};

// clang-format off
constexpr Row rows[] = {
    { "Classic Brass", "Brass Sections", { 85, 75, 70, 65 }, 0, true, false, 70, 70, 10, 80, 35, 60, 50, { true, true, true, true, true }, 0, -2.3f },
    { "Solo Trumpet", "Solo Instruments", { 100, 0, 0, 0 }, 0, true, true, 60, 100, 40, 55, 20, 40, 55, { false, true, false, false, true }, 4, -4.9f },
    { "Solo Horn", "Solo Instruments", { 0, 0, 100, 0 }, 3, true, true, 45, 100, 60, 65, 30, 50, 45, { false, false, false, false, true }, 0, 0.2f },
    { "Low Brass", "Brass Sections", { 0, 100, 60, 100 }, 0, false, false, 55, 100, 50, 55, 25, 60, 40, { true, true, false, false, false }, 3, -9.5f },
    { "Full Ensemble", "Ensemble", { 100, 100, 100, 100 }, 0, false, false, 60, 100, 50, 50, 30, 80, 50, { false, true, false, false, true }, 0, -12.1f },
    { "Cinematic Swell", "Cinematic", { 90, 80, 100, 90 }, 5, false, true, 50, 100, 80, 85, 55, 90, 45, { false, false, false, true, true }, 2, -7.0f },
    { "Funk Stabs", "Pop & Funk", { 100, 80, 0, 0 }, 2, false, false, 85, 100, 15, 25, 15, 45, 65, { true, true, false, false, false }, 3, -10.4f },
    { "Jazz Section", "Jazz", { 100, 100, 0, 0 }, 0, true, true, 55, 100, 55, 55, 20, 55, 50, { true, false, true, false, true }, 4, -1.9f },
    { "Hits", "Stabs & Hits", { 100, 100, 90, 70 }, 1, false, false, 90, 100, 10, 30, 20, 70, 60, { false, true, false, false, true }, 3, -9.9f },
    { "Risers", "Swells & Risers", { 100, 100, 100, 100 }, 5, false, false, 55, 100, 70, 80, 50, 85, 50, { false, false, false, false, true }, 2, -8.4f },
    { "Muted Trumpet", "Ethnic & World", { 100, 0, 0, 0 }, 6, true, true, 50, 100, 45, 50, 15, 30, 45, { true, false, false, true, false }, 4, -2.5f },
    { "Fall Offs", "Brass Sections", { 100, 100, 80, 0 }, 4, false, false, 70, 100, 20, 60, 25, 65, 55, { false, true, false, false, true }, 0, -9.6f },
};
// clang-format on

float flag (bool on)
{
    return on ? 1.0f : 0.0f;
}

presets::Preset presetOf (const Row& row)
{
    presets::Preset preset;
    preset.name = row.name;
    preset.category = row.category;
    preset.isFactory = true;
    auto& v = preset.values;
    for (std::size_t s = 0; s < (std::size_t) sourceCount; ++s)
    {
        const float blend = row.blends[s];
        v[melodic::sourceEnabledId (s)] = flag (blend > 0.0f);
        // Low Brass has blends 0, 100, 60, 100, so source 0 gets switch 0 and gain 0, while
        // sources 1 to 3 get switch 1 and gain -9.5.
        v[melodic::sourceGainId (s)] = blend > 0.0f ? row.trimDb : 0.0f;
        // Relies on the blend parameters following layer1 without gaps, in the same source order
        // as the row.
        v[parameterIds[(std::size_t) layer1 + s]] = blend > 0.0f ? blend : 100.0f;
    }
    v[parameterIds[articulation]] = (float) row.articulationIndex;
    v[parameterIds[legato]] = flag (row.legatoOn);
    v[parameterIds[autovibrato]] = flag (row.vibratoOn);
    v[parameterIds[dynamics]] = row.dynamicsValue;
    v[parameterIds[expression]] = row.expressionValue;
    v[parameterIds[attack]] = row.attackValue;
    v[parameterIds[release]] = row.releaseValue;
    v[parameterIds[reverb]] = row.reverbValue;
    v[parameterIds[width]] = row.widthValue;
    v[parameterIds[tone]] = row.toneValue;
    v[parameterIds[keyswitches]] = 0.0f;
    // Off for Classic Brass alone, which is found by its exact name; renaming that row would
    // switch this on.
    v[parameterIds[roundrobin]] = flag (std::strcmp (row.name, "Classic Brass") != 0);
    v[parameterIds[fxpower]] = 1.0f;
    for (std::size_t stage = 0; stage < stageSwitches.size(); ++stage)
    {
        // Switches and effects columns are paired by position, so both need the same order, and
        // stageSwitches may hold at most the five entries a row has.
        v[parameterIds[(std::size_t) stageSwitches[stage]]] = flag (row.effects[stage]);
        v[parameterIds[(std::size_t) stageTypes[stage]]] = 0.0f;
    }
    v[parameterIds[hall]] = (float) row.hallIndex;
    // The focus follows the section's lead: Trumpet, else Horn, else Trombone, else Tuba.
    const auto& b = row.blends;
    // Only presence counts, not loudness: Low Brass has Trombone at 100 and Horn at 60, yet gets
    // 2. The result is the source's position in blends.
    v[parameterIds[focus]] = b[0] > 0.0f ? 0.0f : (b[2] > 0.0f ? 2.0f : (b[1] > 0.0f ? 1.0f : 3.0f));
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
} // namespace corvane::brass
