/*
 * Support for faces described by scene data: number texts, knob readouts, the cover and tab of a
 * shown page, placement in the editor, and the actions behind controls. paintKnobReadouts runs a
 * whole repaint in a fixed order, with the backdrop first, the live readouts on it, then the page
 * cover and the active tab. The functions that make actions return closures holding their own
 * setter and id, so these may outlive the call that made them.
 */
#include "plugin/drawing/FaceSupport.h"

#include "design/tokens/Theme.h"
#include "plugin/drawing/Layers.h"

#include <cmath>
#include <cstdio>

namespace corvane::drawing
{
juce::String trimNumberText (juce::String text)
{
    // Zeros are cut only after a decimal point: 1.50 becomes 1.5 and 2.000 becomes 2, but 100
    // stays. Text with an exponent is left alone, since 1.5e+10 would turn into 1.5e+1.
    if (text.containsChar ('.') && !text.containsChar ('e'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text == "-0" ? juce::String ("0") : text;
}

juce::String readoutValueText (double value, const juce::String& label)
{
    char buffer[64];
    // Six significant digits hide floating-point noise: 1234.5678 reads 1234.57.
    std::snprintf (buffer, sizeof (buffer), "%.6g", value);
    const auto text = trimNumberText (buffer);
    return label.isEmpty() ? text : text + " " + label;
}

juce::String formatSigned (float value, int decimals)
{
    char buffer[64];
    // At most 9 decimals, so even the largest float, with 39 digits before the point, fits the
    // buffer.
    std::snprintf (buffer, sizeof (buffer), "%.*f", juce::jlimit (0, 9, decimals), (double) value);
    juce::String text (buffer);
    // Drops the minus of a value that rounds to zero: -0.04 with one decimal gives -0.0 and then
    // 0.0, while -0.5 keeps its sign. The decimals stay, and positive values get no plus sign.
    if (text.startsWithChar ('-') && text.containsOnly ("-0."))
        text = text.substring (1);
    return text;
}

void paintReadout (juce::Graphics& g, const juce::var& item,
                   const std::function<juce::RangedAudioParameter*(const juce::String&)>& findParameter)
{
    const auto knob = item["knob"].toString();
    // An item whose knob does not name a parameter has no live value, so it is drawn without one
    // and left-aligned.
    if (!knob.contains (".parameter."))
    {
        paintSceneText (g, item, {}, false, juce::Justification::centredLeft);
        return;
    }
    auto* parameter = findParameter ? findParameter (parameterIdOf (knob)) : nullptr;
    if (parameter == nullptr)
        return;
    // The parameter stores a normalised value, so it is converted to its own range first: 0.25 on
    // a linear range of 0 to 10 reads 2.5.
    const auto plain = parameter->convertFrom0to1 (parameter->getValue());
    paintSceneText (g, item, readoutValueText (plain, parameter->getLabel()), true,
                    juce::Justification::centred);
}

void paintKnobReadouts (juce::Graphics& g, const ReadoutFace& face)
{
    if (face.scene == nullptr)
        return;
    const auto& scene = *face.scene;
    // Readouts are painted over the cached picture and not into it, so a knob can move without a
    // new backdrop while conditionKey stays the same.
    if (face.backdrop != nullptr)
        face.backdrop->paint (g, scene, face.values, face.conditionKey, face.component);
    const auto theme = themeOf (scene.root);
    if (const auto* texts = theme["texts"].getArray())
        for (const auto& text : *texts)
        {
            if (!(bool) text["readout"] || !conditionHolds (text, face.values))
                continue;
            // A callback that returns true has drawn the readout itself; false falls through to
            // the standard one.
            if (face.drawReadout && face.drawReadout (g, text))
                continue;
            paintReadout (g, text, face.findParameter);
        }
    // Page 0 is the face as painted so far. Any other page first blanks its regions, which must
    // come after the readouts or they would show through.
    if (face.shownPage == 0)
        return;
    g.setColour (pageBlankColour (tokens::themeId (tokens::currentTheme())));
    for (const auto& area : face.coverRegions)
        g.fillRect (area);
    if (!face.pageTabIds.isEmpty())
    {
        // Index 0 never gets here, and an index outside the list leaves the regions blanked
        // without an active tab.
        if (face.shownPage > 0 && face.shownPage < face.pageTabIds.size())
            paintButtonLayers (g, scene, face.values, face.pageTabIds, face.shownPage);
    }
    else if (face.pageTabId.isNotEmpty())
    {
        paintButtonTexts (g, scene, face.values, face.pageTabId);
    }
}

void paintButtonTexts (juce::Graphics& g, const Scene& scene, const ValueSource& values,
                       const juce::String& ownerId)
{
    const auto ink = Scene::themeRole (scene.root, "--kit-value-ink");
    // Written as text because it replaces the colour property of scene items, with alpha as a
    // fraction of 1.
    const juce::String colour = "rgba(" + juce::String (ink.getRed()) + ", " + juce::String (ink.getGreen()) +
                                ", " + juce::String (ink.getBlue()) + ", " +
                                juce::String (ink.getFloatAlpha()) + ")";
    juce::Array<juce::var> owned;
    if (const auto* texts = themeOf (scene.root)["texts"].getArray())
        for (const auto& text : *texts)
            if (text["owner"].toString() == ownerId)
            {
                // Copies of a var share their object, so without the clone the new colour would be
                // written into the scene itself.
                auto copy = text.clone();
                if (auto* object = copy.getDynamicObject())
                    object->setProperty ("colour", colour);
                owned.add (copy);
            }
    if (owned.isEmpty())
        return;
    // The var made from node below takes ownership by reference count. The empty layer list means
    // that only the recoloured texts are drawn.
    auto* node = new juce::DynamicObject();
    node->setProperty ("layers", juce::Array<juce::var>());
    node->setProperty ("texts", owned);
    paintLayers (g, scene, juce::var (node), values);
}

FacePlacement placeFace (juce::Point<int> editorSize, juce::Point<float> designSize, float defaultWidth)
{
    FacePlacement placement;
    // An empty design returns the default placement and avoids dividing by zero.
    if (designSize.x <= 0 || designSize.y <= 0)
        return placement;
    // The smallest ratio wins, so the face fits both ways and never grows wider than defaultWidth.
    // An editor of 1000 by 600, a design of 500 by 400 and a default width of 700 give 2, 1.5 and
    // 1.4; at 1.4 the face is 700 by 560 with its origin at 150, 20.
    placement.scale = std::min ({ (float) editorSize.x / designSize.x, (float) editorSize.y / designSize.y,
                                  defaultWidth / designSize.x });
    placement.origin = { (int) std::lrint (((float) editorSize.x - designSize.x * placement.scale) / 2.0f),
                         (int) std::lrint (((float) editorSize.y - designSize.y * placement.scale) / 2.0f) };
    return placement;
}

juce::Colour pageBlankColour (const juce::String& themeId)
{
    // An id that matches neither name gets the last colour.
    if (themeId == "dorvik")
        return juce::Colour (0xffeeeae3);
    if (themeId == "dorvik-dark")
        return juce::Colour (0xff1e2933);
    return juce::Colour (0xff1e2b33);
}

std::function<void()> toggleAction (std::function<float()> currentPlainValue, ParameterSetter set,
                                    juce::String parameterId)
{
    // The current value is read when the action runs, not when it is made, so repeated clicks keep
    // alternating. Both functions must be set, as they are called without a check.
    return [current = std::move (currentPlainValue), set = std::move (set), id = std::move (parameterId)]
    { set (id, current() > 0.5f ? 0.0f : 1.0f); };
}

std::function<void()> setAction (ParameterSetter set, juce::String parameterId, float value)
{
    return [set = std::move (set), id = std::move (parameterId), value] { set (id, value); };
}

std::function<void (int)> menuResultAction (juce::Component::SafePointer<juce::Component> editor,
                                            ParameterSetter set, juce::String parameterId)
{
    return [editor, set = std::move (set), id = std::move (parameterId)] (int result)
    {
        // Item ids count from 1 and 0 means the menu was dismissed, so choosing item 3 sets the
        // value 2. The safe pointer turns null if the editor is deleted while the menu is open,
        // and the late result is then dropped.
        if (result > 0 && editor != nullptr)
            set (id, (float) (result - 1));
    };
}
} // namespace corvane::drawing
