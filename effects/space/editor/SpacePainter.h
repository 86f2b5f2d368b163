#pragma once

#include "effects/face/FaceGraphStyle.h"
#include "effects/face/FaceLayers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>

namespace corvane::drawing
{
/** The current theme's section of the module's "scene_json", parsed once per process. */
juce::var faceScene();
} // namespace corvane::drawing

// Included after the face controls, whose code names corvane::drawing as drawing.
namespace corvane::space::drawing
{
/** The editor state that picks the face's variants, in their lookup order. */
struct LayerState
{
    int algorithm = 0, view = 0, ab = 0, lowcut = 0, highcut = 0;

    std::vector<::corvane::drawing::VariantKey> keys() const;
};

/** Paints the face's layers in order, each replaced by the first variant the state selects;
    "slot" layers go to slotPainter. */
void backdrop (juce::Graphics& g, const LayerState& state,
               const ::corvane::drawing::SlotPainter& slotPainter);

/** What a readout or the preset text shows in place of the written one. */
struct TextSources
{
    std::function<juce::String (const juce::String& parameterId)> readout;
    juce::String presetName;
};

/** Paints the scene's texts: readouts with live values, the preset text with the current name,
    each in its variant's colour. */
void paintFaceTexts (juce::Graphics& g, const LayerState& state, const TextSources& sources);

using ::corvane::drawing::fillColour;
using ::corvane::drawing::graphStyle;
using ::corvane::drawing::inkColour;
using ::corvane::drawing::opaqueColour;
using ::corvane::drawing::strokeColour;

/** One source of the room picture, in graph units. */
struct RoomSphere
{
    bool left = true;
    float x = 0, y = 0, radius = 0;
    int order = 0;
};

/** The 24 sources for a raw "size": pairs of left and right, drawn larger and further out as the
    room grows. */
std::array<RoomSphere, 24> roomSpheres (float size);

/** What a cached room layer was rendered for. */
struct RoomLayerKey
{
    std::array<std::uint32_t, 8> colours {};
    int scale = 0; ///< pixel scale × 100
    int size = -1; ///< rounded raw "size"; -1 for the shell

    bool operator== (const RoomLayerKey& other) const
    {
        return colours == other.colours && scale == other.scale && size == other.size;
    }
};

/** The key from the current styles and tokens at a pixel scale. */
RoomLayerKey roomLayerKey (float scale);

/** The image, rendered again through painter at scale only when the key moved; rendered counts
    the renders. */
juce::Image cachedRoomLayer (juce::Image& image, RoomLayerKey& stored, const RoomLayerKey& key, float scale,
                             const std::function<void (juce::Graphics&)>& painter, int& rendered);

void paintRoomShell (juce::Graphics& g);
void paintSourceGlows (juce::Graphics& g, float size);
void paintSphere (juce::Graphics& g, float x, float y, float r, const juce::String& stops, float opacity);
void drawSphere (juce::Graphics& g, float x, float y, float r, const juce::String& stops, float opacity);
void drawGraphLabel (juce::Graphics& g, const juce::String& text, float x, float y,
                     juce::Justification justification);
/** Sets the style's stroke colour; answers its "strokeWidth". */
float setStrokeFromStyle (juce::Graphics& g, const juce::var& style);

/** The level a bar of the levels view shows: within -60 .. 0 dB while there is output (above
    -119 dB), else the bar's resting value. */
float shownBarLevel (const std::array<float, 3>& levels, int bar);

/** The resting curve's level at point i of 201 before any spectrum arrived. */
float restingCurveDb (int i);
/** x of a frequency on the view's log axis, 20 Hz at 64 and 20 kHz at 720. */
float frequencyX (double hz);
} // namespace corvane::space::drawing
