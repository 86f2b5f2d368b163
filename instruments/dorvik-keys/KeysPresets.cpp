/*
 * Turns a compiled-in table of sounds into library presets, and looks up embedded preset lists by
 * name. The table is walked in order and each record becomes a preset keyed by parameter id, with
 * a pack id attached so that applying the preset can also bring in its pack. The embedded lists
 * take a separate path and never touch the table.
 */
#include "instruments/dorvik-keys/KeysPresets.h"

#include "instrument/melodic/Processor.h"
#include "instruments/dorvik-keys/KeysParameters.h"

namespace corvane::keys
{
namespace lists
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

const std::array<BuiltInPreset, 12>& builtInPresets()
{
    // Columns follow BuiltInPreset's fields: Warm Glass Pad has warmth 45, wood 10, motion 30,
    // space 55, attack 380 ms, tone 45, release 1400 ms, blend 60, mode 2 (Hybrid) and -1.3 dB.
    static const std::array<BuiltInPreset, 12> table { {
        { "Warm Glass Pad", "Pads", 45, 10, 30, 55, 380, 45, 1400, 60, 2, -1.3f },
        { "Dream Haze", "Pads", 30, 0, 50, 75, 700, 40, 2200, 85, 2, -0.6f },
        { "Slow Rooms", "Pads", 20, 25, 15, 60, 500, 50, 1800, 50, 0, -1.7f },
        { "Evening Air", "Pads", 35, 5, 20, 45, 250, 60, 1000, 70, 1, -0.8f },
        { "Electric Glass", "Keys", 20, 0, 15, 12, 0, 55, 150, 40, 1, -3.8f },
        { "Wooden Room", "Keys", 30, 60, 0, 18, 0, 48, 220, 25, 0, -4.9f },
        { "Hybrid Keys", "Keys", 25, 30, 20, 25, 0, 52, 300, 50, 2, -3.8f },
        { "Bright Pure", "Keys", 5, 0, 0, 8, 0, 65, 120, 0, 1, -1.5f },
        { "Tremolo Bloom", "Textures", 25, 5, 70, 40, 120, 50, 900, 60, 1, -2.8f },
        { "Shimmer Dream", "Textures", 15, 0, 35, 65, 300, 70, 2500, 100, 2, 3.9f },
        { "Dusty Hours", "Textures", 70, 20, 25, 20, 0, 30, 400, 45, 1, -6.8f },
        { "Far Wood", "Textures", 40, 70, 10, 70, 150, 35, 1600, 55, 0, -6.2f },
    } };
    return table;
}

std::vector<presets::Preset> builtInLibraryPresets()
{
    std::vector<presets::Preset> made;
    for (const auto& record : builtInPresets())
    {
        presets::Preset preset;
        preset.name = record.name;
        preset.category = record.category;
        preset.isFactory = true;
        // These are plain parameter units, not 0..1. With the gain and switch of each source added
        // below, a preset holds a value for every id in the processor's presetIds.
        preset.values = { { ids::warmth, record.warmth },     { ids::wood, record.wood },
                          { ids::motion, record.motion },     { ids::space, record.space },
                          { ids::attack, record.attackMs },   { ids::tone, record.tone },
                          { ids::release, record.releaseMs }, { ids::blend, record.blend },
                          { ids::mode, (float) record.mode } };
        for (std::size_t source = 0; source < 2; ++source)
        {
            preset.values[melodic::sourceGainId (source)] = record.sourceGainDb;
            preset.values[melodic::sourceEnabledId (source)] = 1.0f;
        }
        // The object is reference counted and the var below takes hold of it, so nothing here
        // deletes it.
        auto* extra = new juce::DynamicObject();
        extra->setProperty ("pack", "corvane.factory.keys.glass-air");
        preset.extra = juce::var (extra);
        made.push_back (std::move (preset));
    }
    return made;
}

const char* presetResource (const char* name, int& size)
{
    // Set first, so that a null or empty name leaves size at 0 without reaching the lookup.
    size = 0;
    if (name == nullptr || *name == 0)
        return nullptr;
    return lists::getNamedResource (name, size);
}
} // namespace corvane::keys
