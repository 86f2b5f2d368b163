#pragma once

#include "effects/face/FaceScene.h"

#include "plugin/drawing/Backdrop.h"
#include "plugin/drawing/PaintMask.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>

namespace corvane::drawing
{
/** The text a knob's readout shows for its parameter's value: "output" with one decimal and
    " dB", any other id rounded half to even and " %". */
juce::String knobReadout (const juce::String& parameterId, float value);

/** The first step of a face editor's paint: the editor becomes the paint root (its 8-pixel
    repaint cells) and the mask records the 24-pixel cells of the clip, for a canvas placed by
    its transform's translation and the uniform scale. Message thread. */
void beginFacePaint (juce::Graphics& g, juce::Component& editor, const juce::Component& canvas, float scale,
                     PaintMask& mask);

/** What the text pass reads besides the scene. */
struct FaceTexts
{
    ValueSource whenValue;
    /** The value of a parameter by id, in its own units. */
    std::function<float (const juce::String&)> parameterValue;
    std::function<juce::String (const juce::String& id, float value)> readout = knobReadout;
    juce::String presetName;
};

/** The readout texts of the current theme, each where the paint pass reaches it: the first node
    of each knob shows its parameter, later nodes of that knob are skipped whatever their "when";
    of the preset-name nodes whose "when" holds only the first draws, once per paint; other
    readout nodes draw their own text. */
void paintFaceTexts (juce::Graphics& g, const juce::var& texts, const FaceTexts& view);

/** Sets "mode" to the choice index in one gesture and repaints the canvas. */
void selectMode (juce::AudioProcessor& processor, juce::Component& canvas, int index);
} // namespace corvane::drawing

namespace corvane::imager
{
/** Whether a scope still brings points, from its `written` count once per timer tick: stale after
    more than 12 ticks in a row without a new point. */
struct ScopeWatch
{
    std::uint64_t lastWritten = 0;
    int idleTicks = 0;
    bool stale = false;

    void tick (std::uint64_t written) noexcept
    {
        idleTicks = written == lastWritten ? idleTicks + 1 : 0;
        lastWritten = written;
        stale = idleTicks > 12;
    }
};

/** Draws what painter draws in area through the entry's pixel-aligned image, its phase taken
    against the active paint root; at a scale below 0.25 it renders at 0.25. */
inline void paintFaceLayer (drawing::BackdropCache& entry, juce::Graphics& g, juce::Component& component,
                            const juce::String& prefix, juce::Rectangle<float> area,
                            const std::function<void (juce::Graphics&)>& painter,
                            const juce::AffineTransform& transform)
{
    entry.paintPixelAligned (g, component, prefix, area, painter, transform);
}
} // namespace corvane::imager
