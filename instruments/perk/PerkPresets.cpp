/*
 * Expands a compact table of drum kits into factory presets and looks up embedded preset lists by
 * name. A table row holds a few choices per kit: which instruments play, how far they spread, one
 * gain and one pitch. presetOf turns these into separate values per source, keyed by parameter id,
 * and copies the sound numbers by position. The table is constant and each call of builtInKits
 * builds a new list, so callers may change what they get. The resource lookup shares nothing with
 * the table.
 */
#include "instruments/perk/PerkPresets.h"

#include "instrument/melodic/Processor.h"
#include "instruments/perk/PerkParameters.h"
#include "plugin/presets/PresetLibrary.h"

#include <array>
#include <cmath>

namespace corvane::perk
{
namespace resources
{
// Defined elsewhere and bound at link time, so the namespace, name and signature must match that
// definition exactly.
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace
{
struct Kit
{
    const char* name;
    const char* category;
    bool active[instrumentCount]; ///< Congas, Djembe, Bongo, Cajon, Shaker, Tambourine
    float spread, gainDb, pitch;
    // Number i belongs to parameterIds[i]. Reordering the parameters without reordering the rows
    // still compiles but sends values to the wrong ones, and a row with too few numbers is filled
    // up with zeros.
    float sound[firstSequencerParameter]; ///< the sound parameters in layout order
};

// clang-format off
const Kit kits[] = {
    { "Studio Hands", "Hand Drums", { 1, 1, 1, 1, 0, 0 }, 0.3f, -0.8f, 0.0f,
      { 10, 1, 100, 55, 10, 100, 0, 180, 1, 2000, 0, 20000, 0.2f } },
    { "Live Room Circle", "Hand Drums", { 1, 1, 1, 1, 1, 1 }, 0.5f, -2.0f, 0.0f,
      { 28, 2, 130, 50, 18, 100, 0, 180, 1, 2000, 0, 20000, 0.2f } },
    { "Hall Congas", "Hand Drums", { 1, 0, 0, 0, 0, 0 }, 0.0f, 1.5f, 0.0f,
      { 45, 3, 120, 45, 8, 100, 0, 220, 1, 2000, 0, 20000, 0.2f } },
    { "Djembe Dry", "Hand Drums", { 0, 1, 0, 0, 0, 0 }, 0.0f, 1.6f, 0.0f,
      { 0, 1, 100, 62, 6, 100, 0, 140, 1, 2000, 0, 20000, 0.2f } },
    { "Bongo Tight", "Hand Drums", { 0, 0, 1, 0, 0, 0 }, 0.0f, 10.6f, 0.0f,
      { 4, 0, 100, 65, 6, 100, 0, 90, 0, 2000, 0, 9000, 0.25f } },
    { "Cajon Box", "Studio", { 0, 0, 0, 1, 0, 0 }, 0.0f, 2.6f, 0.0f,
      { 6, 0, 100, 48, 5, 100, 0, 120, 1, 2000, 0, 20000, 0.2f } },
    { "Dusty Tape", "Studio", { 1, 1, 1, 1, 0, 0 }, 0.25f, -2.3f, -1.0f,
      { 8, 1, 90, 40, 12, 95, 0, 160, 1, 2000, 0, 4200, 0.25f } },
    { "Shaker Bed", "Shakers", { 0, 0, 0, 0, 1, 0 }, 0.0f, -1.4f, 0.0f,
      { 8, 1, 150, 50, 25, 85, 0, 180, 1, 2000, 0, 20000, 0.2f } },
    { "Tambourine Lift", "Shakers", { 0, 0, 0, 0, 0, 1 }, 0.0f, -2.2f, 0.0f,
      { 14, 2, 140, 62, 14, 100, 0, 180, 1, 2000, 0, 20000, 0.2f } },
    { "Shake and Jingle", "Shakers", { 0, 0, 0, 0, 1, 1 }, 0.6f, -3.4f, 0.0f,
      { 12, 2, 160, 55, 20, 92, 0, 180, 1, 2000, 0, 20000, 0.2f } },
    { "Night Room", "Ambient", { 1, 1, 1, 1, 1, 1 }, 0.55f, -1.7f, 0.0f,
      { 55, 3, 170, 45, 10, 90, 25, 220, 1, 1200, 0, 7000, 0.3f } },
    { "Far Away Drums", "Ambient", { 1, 1, 0, 0, 0, 0 }, 0.2f, -2.6f, -2.0f,
      { 70, 3, 140, 35, 8, 80, 0, 260, 1, 900, 0, 3500, 0.3f } },
};
// clang-format on

presets::Preset presetOf (const Kit& kit)
{
    presets::Preset preset;
    preset.name = kit.name;
    preset.category = kit.category;
    preset.isFactory = true;
    auto& v = preset.values;

    int activeCount = 0;
    for (bool on : kit.active)
        activeCount += on ? 1 : 0;
    // Active instruments spread evenly from left to right; one alone stays in the middle.
    std::array<float, instrumentCount> instrumentPan {};
    for (int k = 0, a = 0; k < instrumentCount; ++k)
    {
        if (!kit.active[k])
            continue;
        if (activeCount >= 2)
        {
            // With four active and a spread of 0.25, a runs from 0 to 3 and gives -0.25, -0.083,
            // 0.083 and 0.25 after rounding to thousandths. The check for two or more also keeps
            // the divisor activeCount - 1 from being zero.
            const double pan = (2.0 * a / (activeCount - 1) - 1.0) * kit.spread;
            instrumentPan[(std::size_t) k] = (float) (std::round (pan * 1000.0) / 1000.0);
        }
        // Counts active instruments only, so gaps in the row do not leave gaps in the stereo
        // picture.
        ++a;
    }

    for (std::size_t s = 0; s < (std::size_t) sourceCount; ++s)
    {
        // Two neighbouring sources share an instrument: 0 and 1 are the congas, 2 and 3 the
        // djembe. Both get the same pan and gain, and a sourceCount above twice instrumentCount
        // would read past the arrays.
        const auto k = s / 2;
        const bool on = kit.active[k];
        v[melodic::sourceEnabledId (s)] = on ? 1.0f : 0.0f;
        // Sources that are off get a neutral 0 dB instead of the kit's gain, while the kit's pitch
        // goes to all sources.
        v[melodic::sourceGainId (s)] = on ? kit.gainDb : 0.0f;
        v[sourcePanId (s)] = instrumentPan[k];
        v[sourcePitchId (s)] = kit.pitch;
    }
    // Stops before the sequencer parameters, so a kit carries no value for them.
    for (int i = 0; i < firstSequencerParameter; ++i)
        v[parameterIds[(std::size_t) i]] = kit.sound[i];
    return preset;
}
} // namespace

std::vector<presets::Preset> builtInKits()
{
    std::vector<presets::Preset> list;
    for (const auto& kit : kits)
        list.push_back (presetOf (kit));
    return list;
}

const char* findPresetResource (const char* name, int& size)
{
    return presets::extraOrRetiredResource (name, size, &resources::getNamedResource);
}
} // namespace corvane::perk
