#pragma once

#include "plugin/drawing/Backdrop.h"
#include "plugin/drawing/Scene.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace corvane::drawing
{
/** A number text without the trailing zeros after its point, nor a point left bare; "-0" as "0".
    Exponent forms stay as they are. */
juce::String trimNumberText (juce::String text);

/** A plain value in the shortest general form of at most 6 significant digits, trailing zeros
    after a point dropped, "-0" as "0", then a space and the label when there is one. */
juce::String readoutValueText (double value, const juce::String& label);

/** The value with that many decimals; a negative zero ("-0.0") shows without its sign. */
juce::String formatSigned (float value, int decimals);

/** Draws a readout text item: the live value of its knob's parameter in its box, centred; its
    own text when it names no parameter; nothing when the parameter is missing. */
void paintReadout (juce::Graphics& g, const juce::var& item,
                   const std::function<juce::RangedAudioParameter*(const juce::String&)>& findParameter);

/** What a face with knob readouts and pages over it paints from, and the editor's answers. */
struct ReadoutFace
{
    const Scene* scene = nullptr;
    ValueSource values;
    juce::String conditionKey;
    BackdropCache* backdrop = nullptr;
    juce::Component* component = nullptr;
    /** Offered each readout text first; true when it drew the text. May be empty. */
    std::function<bool (juce::Graphics&, const juce::var&)> drawReadout;
    std::function<juce::RangedAudioParameter*(const juce::String&)> findParameter;
    int shownPage = 0; ///< 0 while the face shows
    /** Face areas a shown page covers besides its own, blanked while it shows. */
    std::vector<juce::Rectangle<int>> coverRegions;
    /** Entry i is the tab of page i; when empty, pageTabId is the one tab lit while any page shows. */
    juce::StringArray pageTabIds;
    juce::String pageTabId;
};

/** The backdrop, the readout texts whose conditions hold (each offered to drawReadout, else drawn
    as paintReadout draws it), the covered areas blanked while a page shows, and last the shown
    page's tab. Design units. */
void paintKnobReadouts (juce::Graphics& g, const ReadoutFace& face);

/** Draws the current theme's texts owned by the target in the role "--kit-value-ink". */
void paintButtonTexts (juce::Graphics& g, const Scene& scene, const ValueSource& values,
                       const juce::String& ownerId);

/** How a face of design size sits in an editor: scaled to fit, never wider than defaultWidth. */
struct FacePlacement
{
    float scale = 1.0f;
    juce::Point<int> origin;
};

FacePlacement placeFace (juce::Point<int> editorSize, juce::Point<float> designSize, float defaultWidth);

/** The opaque base colour that blanks areas of the face while a page is shown. */
juce::Colour pageBlankColour (const juce::String& themeId);

/** Sets a parameter, in plain units, through the editor. */
using ParameterSetter = std::function<void (const juce::String& parameterId, float plainValue)>;

/** Sets the parameter to 0 when its plain value is above 0.5, else to 1. */
std::function<void()> toggleAction (std::function<float()> currentPlainValue, ParameterSetter set,
                                    juce::String parameterId);

/** Sets the parameter to value. */
std::function<void()> setAction (ParameterSetter set, juce::String parameterId, float value);

/** What a choice menu's 1-based result does: r − 1 when r > 0 and the editor still exists. */
std::function<void (int)> menuResultAction (juce::Component::SafePointer<juce::Component> editor,
                                            ParameterSetter set, juce::String parameterId);
} // namespace corvane::drawing
