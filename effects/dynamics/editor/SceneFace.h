#pragma once

#include "effects/face/OverlayPanel.h"
#include "effects/face/SceneControls.h"
#include "plugin/drawing/Backdrop.h"
#include "plugin/drawing/Canvas.h"
#include "plugin/drawing/Knob.h"
#include "plugin/drawing/PaintMask.h"
#include "plugin/drawing/Target.h"
#include "plugin/presets/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

/** The parts the dynamics effects' scene editors build their faces from alike. Message thread. */
namespace corvane::dynamics
{
/** The parameter a control the face marks unmapped stands for, or empty. */
using UnmappedLookup = std::function<juce::String (const juce::String& controlId)>;

/** A live knob on the canvas at its "ringBounds" for every knob node that is enabled and names a
    parameter, or that `unmapped` maps to one (a copy of the node then names it, as
    "<product>.parameter.<id>.control"); the knob's index is its node's among all knobs. */
std::vector<std::unique_ptr<drawing::Knob>> addLiveKnobs (drawing::Canvas& canvas,
                                                          drawing::SceneFunction scene,
                                                          juce::AudioProcessorValueTreeState& parameters,
                                                          const juce::String& product,
                                                          const UnmappedLookup& unmapped);

/** Paints the knob nodes that no live control stands for (disabled and unmapped) at their
    "position" within "minimum" .. "maximum", unless the repaint leaves their ring untouched. */
void paintStaticKnobs (juce::Graphics& g, const drawing::Canvas& canvas, const juce::var& theme,
                       const UnmappedLookup& unmapped);

/** Every region node as a plain component with the region's id that ignores the mouse, behind the
    canvas's other children at its "bounds". */
std::vector<std::unique_ptr<juce::Component>> addRegions (drawing::Canvas& canvas, const juce::var& theme);

/** The distinct "when" names of the theme's layers, then of its texts, in first-seen order. */
juce::StringArray conditionNames (const juce::var& theme);

/** What a face's state key watches: the condition names, then the "param" of every knob's
    "states" not among them. */
juce::StringArray watchedParameters (const juce::var& theme);

/** A new look: the cached backdrop goes and the canvas repaints. */
void dropBackdrop (drawing::BackdropCache& backdrop, juce::Component& canvas);

/** A scene editor's cached backdrop and paint mask, and the editor's own parts of painting. */
struct FacePainting
{
    /** The editor's paint: its repaint cell mask, then the mask set up for the canvas at scale. */
    void paintEditor (juce::Graphics& g, juce::Component& editor, const drawing::Canvas& canvas, float scale);
    /** A new look: the cached backdrop goes and the canvas repaints. */
    void lookChanged (drawing::Canvas& canvas);

    drawing::BackdropCache backdrop;
    drawing::PaintMask mask;
};

/** The frame of a scene editor whose canvas paints the whole face: the canvas fitted into the
    window at 1050 × 700 at the most, and the editor's own paint only recording the repaint cell
    mask. */
class FittedFaceEditor : public juce::AudioProcessorEditor
{
public:
    /** The size the editor opens at, before the user resizes it. */
    static constexpr int defaultWidth = 1050, defaultHeight = 700;

    /** faceCanvas is the editor's own, made after this: only resized and paint reach it. */
    FittedFaceEditor (juce::AudioProcessor& edited, juce::Point<float> design, juce::Component& faceCanvas);

    /** Records the repaint cell mask; the canvas paints the face. */
    void paint (juce::Graphics& g) override;
    /** The face at s = min (width / design width, height / design height, 1050 / design width),
        centred. */
    void resized() override;

private:
    const drawing::FaceFrame frame;
    juce::Component& fittedCanvas;
};

/** Reads the raw values of count ids into cache; true when any differs from what the cache held
    (a not-a-number always does). */
bool pollValues (const juce::AudioProcessorValueTreeState& parameters, const char* const* ids, float* cache,
                 size_t count);

/** The category filter's "when" value: its index among categories, 6 for none or one not among them. */
int categoryCondition (const juce::StringArray& categories, const juce::String& category);

/** The library's presets in that user category, in library order; every one for none. */
std::vector<int> presetsInCategory (const presets::PresetLibrary& library, const juce::String& category);

/** Gives a preset browsing target its action: "Previous preset" and "Next preset" step through the
    filter's presets, "Preset" opens the preset menu over them, a category's label sets the filter to
    it or clears it when it is set; refresh follows each change. False, the target untouched, for
    any other label. */
bool bindPresetBrowsing (drawing::Target& target, const juce::String& label, presets::PresetLibrary& library,
                         juce::String& category, const juce::StringArray& categories,
                         std::function<void()> refresh);

/** Sets a switch parameter to 0 when it is above one half, else to 1, as one gesture (drawing::
    setControlValue's), repainting the canvas and the overlay when there is one. */
void toggleSwitch (juce::AudioProcessor& processor, const juce::AudioProcessorValueTreeState& parameters,
                   const juce::String& parameterId, juce::Component& canvas, drawing::OverlayPanel* overlay);

/** How a face shows the readouts its knobs own. */
struct KnobReadouts
{
    const juce::AudioProcessorValueTreeState& parameters;
    UnmappedLookup unmapped;
    /** A parameter's value as its readout shows it. */
    std::function<juce::String (const juce::String& parameterId, float value)> text;
    /** The knob whose readout's colour an unmapped knob's readout takes. */
    juce::String colourKnob;
    /** The design's sample preset name, where the current one shows. */
    juce::String presetSample;
};

/** Draws the theme's readout texts whose "when" holds: a parameter knob's value, an unmapped knob's
    mapped parameter's value in the colour knob's readout colour, the preset name with its chevron
    where the sample stands, any other knob text as it stands, centred; every other node goes to
    other. */
void paintReadouts (juce::Graphics& g, const drawing::Canvas& canvas, const juce::var& theme,
                    const KnobReadouts& readouts, const juce::String& presetName,
                    const std::function<void (const juce::var& node)>& other);

/** Draws the theme's readout texts that the canvas holds and this repaint touches, for the faces
    that paint them over the backdrop: special sees each node first and answers true when it took
    it (painted or skipped); then a parameter knob's text shows valueOf its id centred in its box
    (nothing when valueOf has none), the node whose text is presetSample shows the preset name and
    every other node its box blank, left-aligned. */
void paintBackdropReadouts (
    juce::Graphics& g, const drawing::Canvas& canvas, const juce::var& theme,
    const std::function<bool (const juce::var& node)>& special,
    const std::function<std::optional<juce::String> (const juce::String& id)>& valueOf,
    const juce::String& presetSample, const juce::String& presetName);
} // namespace corvane::dynamics
