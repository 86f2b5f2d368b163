/*
 * Paints the editor's face from the layout and paint descriptions, with live values laid over the
 * texts and shapes they declare. paintFace works from back to front: variant layers, knobs and
 * toggles, then texts, level meters, the reduction meter and the spectrum bars, so a later step
 * covers an earlier one. The values come from the parameters, the preset library, the processor's
 * peaks and the editor's reductionSlow, reductionFast and spectrumBars, which painting reads and
 * never changes.
 */
#include "effects/utility/editor/UtilityEditor.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/TokenLookup.h"
#include "effects/face/FacePainting.h"
#include "effects/face/FaceSlots.h"
#include "effects/shared/drawing/KitFaceParts.h"
#include "effects/utility/UtilityParameters.h"
#include "effects/utility/editor/UtilityDisplays.h"
#include "effects/utility/editor/UtilityFaceParts.h"

#include <map>

namespace corvane::utility
{
namespace
{
juce::Rectangle<float> grownBy (juce::Rectangle<float> r, float by)
{
    return r.expanded (by);
}
} // namespace

void Editor::paintFace (juce::Graphics& g)
{
    // These copies must stay in scope for the whole paint: the loops below hold pointers and
    // references into their arrays.
    const auto layout = face::layoutDescription();
    const auto paint = face::paintDescription();
    const auto state = variantState();
    kit.canvas.paintVariantLayers (g, paint, state);

    drawing::paintKitStaticKnobs (g, paint);
    drawing::paintKitToggles (g, paint,
                              [this] (const juce::var& toggle)
                              {
                                  // The exact ids are tested before the prefix, since
                                  // "utility.toggle.ab" would otherwise be read as a parameter
                                  // named "ab". The prefix is 15 characters long, so what follows
                                  // it is the parameter's id. A toggle that matches nothing keeps
                                  // its declared state.
                                  const auto id = toggle["id"].toString();
                                  if (id == "utility.polarity-both")
                                      return value (ids::invertL) > 0.5f && value (ids::invertR) > 0.5f;
                                  if (id == "utility.listen-mono")
                                      return (int) value (ids::listen) == 1;
                                  if (id == "utility.toggle.ab")
                                      return compareSlots().activeSlot() == 1;
                                  if (id.startsWith ("utility.toggle."))
                                      return value (id.substring (15)) > 0.5f;
                                  return (bool) toggle["declaredOn"];
                              });

    const std::map<juce::String, juce::String> dropdowns {
        { "utility.parameter.listen.control", choiceText (ids::listen) + face::dropdownMark() },
        { "utility.preset", library().currentName() + face::dropdownMark() },
        { "utility.parameter.dcFilter.control", choiceText (ids::dcFilter) + face::dropdownMark() },
        { "utility.parameter.inputRoute.control", choiceText (ids::inputRoute) + face::dropdownMark() },
    };
    const juce::String ideographicSpace (juce::CharPointer_UTF8 ("\xe3\x80\x80"));
    if (const auto* texts = layout["texts"].getArray())
        for (const auto& text : *texts)
        {
            const auto x = drawing::readFloat (text["x"]), y = drawing::readFloat (text["y"]);
            const auto width = drawing::readFloat (text["width"]),
                       height = drawing::readFloat (text["height"]);
            const auto box = drawing::readRect (text["box"]);
            // Live text can run wider than its declared width, so the tested area reaches 200
            // further on both sides: x 100 with width 50 is tested from -100 to 350. A text with a
            // box is also kept when the box, grown by 40, needs painting, because a readout is
            // drawn there and not at x and y.
            if (!drawing::needsPainting (g, { x - 200.0f, y - 10.0f, width + 400.0f, height + 20.0f }) &&
                !(text["box"].isArray() && drawing::needsPainting (g, grownBy (box, 40.0f))))
                continue;
            const auto owner = text["owner"].toString();
            if (owner == "utility.unmapped.search")
                continue;
            auto content = text["text"].toString().replace (ideographicSpace, " ");
            auto area = juce::Rectangle<float> (x, y, width + 8.0f, height);
            auto justification = text["align"].toString() == "centre" ? juce::Justification::centred
                                                                      : juce::Justification::centredLeft;
            // A readout is centred in its box and ignores its declared position and alignment.
            // Without ".parameter." in its id it keeps the description's text.
            if ((bool) text["readout"])
            {
                area = box;
                justification = juce::Justification::centred;
                const auto sceneId = text["parameter"].toString();
                if (sceneId.contains (".parameter."))
                    content = readoutText (face::parameterOf (sceneId), value (face::parameterOf (sceneId)));
            }
            // From here each match overwrites the content set before it, so the order of these
            // tests decides which one wins.
            if (const auto found = dropdowns.find (owner); found != dropdowns.end())
                content = found->second;
            const auto className = text["class"].toString();
            if (className == "ut-dc-reading")
                content = (int) value (ids::dcFilter) == 1 ? "20 Hz" : "Off";
            // The " ms" ending limits the second case to the routing region's time, so the
            // region's other texts stay as declared. A delay of 48 samples at 48000 Hz reads "1.00
            // ms".
            if (className == "ut-latency" || (owner == "utility.region.routing" && content.endsWith (" ms")))
                content = latencyText (value (ids::delay), processor.currentSampleRate());
            g.setColour (DrawingCanvas::variantTextColour (text, paint, state));
            paintSymbolGlyph (g, content, area, fontFromSpec (text), justification);
        }

    // Left, right, then the louder of the two; a description with fewer meters draws fewer, and
    // more than three are ignored.
    if (const auto* meters = layout["meters"].getArray())
        for (int i = 0; i < std::min (3, meters->size()); ++i)
        {
            const float peak = i == 0   ? processor.leftPeak()
                               : i == 1 ? processor.rightPeak()
                                        : std::max (processor.leftPeak(), processor.rightPeak());
            drawing::paintCappedMeter (g, drawing::readRect (meters->getReference (i)["bounds"]),
                                       peakDb (peak), 4.0f,
                                       tokens::colour ("--selected-olive-bg", kit::themeIsDorvik()));
        }
    paintReductionMeter (g);
    paintSpectrumBars (g);
}

void Editor::paintReductionMeter (juce::Graphics& g)
{
    // Held by value because layers points into the array it shares.
    const auto lit = face::paintDescription()["variants"]["gr"]["variants"][1]["layers"];
    const auto* layers = lit.getArray();
    if (layers == nullptr)
        return;
    // The layers alternate, slow at 2i and fast at 2i + 1, for 20 segments each. With slow at 6 dB
    // and fast at 0, ten segments light: the even layers 0 to 18 and no odd one. The size checks
    // let a shorter list draw what it has.
    const int slowCount = reductionSegments (reductionSlow), fastCount = reductionSegments (reductionFast);
    for (int i = 0; i < 20; ++i)
    {
        if (i < slowCount && 2 * i < layers->size())
            paintLayer (g, layers->getReference (2 * i));
        if (i < fastCount && 2 * i + 1 < layers->size())
            paintLayer (g, layers->getReference (2 * i + 1));
    }
}

void Editor::paintSpectrumBars (juce::Graphics& g)
{
    const auto& bar = face::spectrumTemplate();
    if (bar.isVoid())
        return;
    // Restores the transform and colour on return, so nothing painted later is moved by the
    // template.
    const juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (face::transformOf (bar));
    g.setColour (drawing::colourFromSpec (bar["fill"]));
    for (int i = 0; i < bandCount; ++i)
    {
        // Bars stand on y 115 and grow upwards, 6 wide at a pitch of 9. At -24.5 dB the height is
        // 57.5, so the bar runs from 57.5 to 115. Under 1 unit nothing is drawn, which leaves
        // silent bands blank.
        const float h = barHeight (spectrumBars[(size_t) i]);
        if (h >= 1.0f)
            g.fillRect (9.0f * (float) i, 115.0f - h, 6.0f, h);
    }
}
} // namespace corvane::utility
