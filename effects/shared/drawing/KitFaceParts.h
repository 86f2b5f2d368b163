#pragma once

#include "plugin/drawing/Scene.h"

#include <juce_audio_processors/juce_audio_processors.h>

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
} // namespace corvane::drawing
