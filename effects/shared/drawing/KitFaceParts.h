#pragma once

#include "plugin/drawing/Scene.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdint>
#include <functional>

/** What the drawing editors read and paint alike of their two face descriptions. Message thread. */
namespace corvane::drawing
{
/** The face's "scene_json" under "themes", where the kit reads knobs, targets and regions. */
Scene kitLayoutScene (const Scene::ResourceLookup& lookup);

/** The parameter between ".parameter." and ".control" of a scene id; empty for another id. */
juce::String sceneParameterId (const juce::String& sceneId);

/** A face text's font by the first family it names ("Math", "Symbols2", "Symbols", "Serif"), else
    the interface font by "weight"; at "size" with "spacing" as kerning. */
juce::Font kitFontFromSpec (const juce::var& text);

/** The paint description's disabled knobs, drawn still at their "position", where they need it. */
void paintKitStaticKnobs (juce::Graphics& g, const juce::var& paint);

/** The paint description's toggles, each in its "on" or "off" style as isOn says, where they need it. */
void paintKitToggles (juce::Graphics& g, const juce::var& paint,
                      const std::function<bool (const juce::var&)>& isOn);

/** One step of the editors' 64-bit FNV-1a fingerprints. */
inline std::uint64_t fingerprintStep (std::uint64_t hash, std::uint64_t value)
{
    return (hash ^ value) * 1099511628211ull;
}
inline constexpr std::uint64_t fingerprintStart = 1469598103934665603ull;

/** The fingerprint of what repaints a whole face: every parameter's normalised value, the preset
    name, the category and the search text. */
std::uint64_t kitStateHash (juce::AudioProcessor& processor, const juce::String& presetName, int category,
                            const juce::String& searchText);
/** What a face's timer tick repaints: the whole face on the first tick and whenever the state
    fingerprint moved, else its live displays on every third tick when their fingerprint moved.
    Message thread. */
class KitRepaints
{
public:
    enum class Area
    {
        none,
        face,
        displays
    };

    Area tick (std::uint64_t state, std::uint64_t displays)
    {
        ++ticks;
        if (!recorded || state != stateHash)
        {
            recorded = true;
            stateHash = state;
            displayHash = displays;
            return Area::face;
        }
        if (ticks % 3 == 0 && displays != displayHash)
        {
            displayHash = displays;
            return Area::displays;
        }
        return Area::none;
    }

private:
    std::uint64_t stateHash = 0, displayHash = 0;
    bool recorded = false;
    int ticks = 0;
};

/** A quarter of a dB as a fingerprint word; 32767 for a value that is not finite. */
inline std::uint64_t quarterDecibels (float db)
{
    return (std::uint64_t) (std::isfinite (db) ? (int) std::lround (4.0f * db) : 32767);
}
} // namespace corvane::drawing
