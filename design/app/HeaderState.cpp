/*
 * Applies application state to header nodes that already exist. Each setter finds its nodes by
 * text, label, class, tag or index, then changes override flags, component properties or scene
 * fields, which paintButton reads on the next paint. Selected and unselected templates supply the
 * lit and unlit styles. Several setters return early on an unchanged state, so repeated calls cost
 * little.
 */
#include "design/app/AppHeader.h"

#include "design/app/SceneValues.h"
#include "design/tokens/TokenLookup.h"

namespace mirelo
{
namespace
{
constexpr float dimmedAlpha = 0.38f;
const juce::Colour recordRed (0xffed485b);
} // namespace

// Walks the node container directly, so a visitor must not add or remove nodes.
template <typename Visit>
void AppHeader::forEachNode (Visit&& visit)
{
    for (auto& node : nodes)
        visit (*node);
}

// Overwrites these fields in the target's scene object, so its recorded style is gone afterwards.
// A field the template lacks is written as void and then reads as empty, which clears the old
// value.
void AppHeader::copyStyle (Node& target, bool selected)
{
    const auto& source = selected ? selectedTemplate : unselectedTemplate;
    for (const auto* key : { "background", "backgroundImage", "colour", "shadow" })
        scene::set (target.node, key, source.getProperty (key, {}));
    target.setToggleState (selected, juce::dontSendNotification);
    target.repaint();
}

// As the tooltips show, 0 is stopped, 1 is playing and 2 is paused.
void AppHeader::setTransportState (int state)
{
    // The separate flag lets the first call through whatever the stored state happens to be.
    if (transportStateSet && state == lastTransportState)
        return;
    transportStateSet = true;
    lastTransportState = state;
    const auto fill = parseColour (scene::text (selectedTemplate, "background"));
    const auto glyph = parseColour (scene::text (selectedTemplate, "colour"));
    forEachNode (
        [&] (Node& node)
        {
            // Playing and paused both light the button, but just playing toggles it on and just
            // paused swaps the triangle for the two bars.
            if (node.text == "Play")
            {
                node.setToggleState (state == 1, juce::dontSendNotification);
                node.glyphActive = state == 2;
                node.overrideOn = state == 1 || state == 2;
                node.overrideFill = fill;
                node.overrideGlyph = glyph;
                node.setTooltip (state == 1 ? "Playing" : state == 2 ? "Paused" : "Play");
                node.repaint();
            }
            else if (node.text == "Stop")
            {
                // Stop is lit in its own colour over a 14% tint of it, rather than in the selected
                // template's colours.
                const auto own = parseColour (scene::text (node.node, "colour"));
                node.overrideOn = state == 0;
                node.overrideFill = own.withAlpha (0.14f);
                node.overrideGlyph = own;
                node.setTooltip (state != 0 ? "Stop" : "Stopped");
                node.repaint();
            }
        });
}

void AppHeader::setPlayMode (bool songMode, bool keepPatternLit)
{
    forEachNode (
        [&] (Node& node)
        {
            const bool pattern = node.text == "Pattern mode";
            if (!pattern && node.text != "Song mode")
                return;
            // Each button compares its kind with the mode: in song mode the pattern button gives
            // true != true, so it is off, and the song button gives false != true, so it is on.
            const bool selected = pattern != songMode;
            // The song button is not dimmed in pattern mode; just the pattern button is, in song
            // mode, unless the caller keeps it lit.
            const float alpha = pattern && songMode && !keepPatternLit ? dimmedAlpha : 1.0f;
            // Toggle state and opacity may already match from construction, before any template
            // was copied; playModeStyled makes the first call copy it anyway.
            if (node.playModeStyled && node.getToggleState() == selected && node.getAlpha() == alpha)
                return;
            node.playModeStyled = true;
            copyStyle (node, selected);
            node.setAlpha (alpha);
        });
}

void AppHeader::setRecording (bool on)
{
    forEachNode (
        [&] (Node& node)
        {
            if (node.text != "Record" || node.overrideOn == on)
                return;
            node.overrideOn = on;
            node.overrideFill = recordRed.withMultipliedAlpha (0.24f);
            node.overrideGlyph = recordRed;
            node.setTooltip (on ? "Recording" : "Record");
            node.repaint();
        });
}

// The tooltip is compared as well as the flag, so a first call with off still sets the tooltip
// although the override is already off.
void AppHeader::setMetronome (bool on)
{
    const auto tooltip = on ? "Metronome on" : "Metronome off";
    forEachNode (
        [&] (Node& node)
        {
            if (node.text != "Metronome" || (node.overrideOn == on && node.getTooltip() == tooltip))
                return;
            const auto background = scene::text (selectedTemplate, "background");
            const auto colour = scene::text (selectedTemplate, "colour");
            node.overrideOn = on;
            // A template without a colour falls back to the design tokens, since parsing empty
            // text would give a transparent fill or glyph.
            node.overrideFill = background.isNotEmpty() ? parseColour (background)
                                                        : corvane::tokens::colour ("--selected", 0);
            node.overrideGlyph =
                colour.isNotEmpty() ? parseColour (colour) : corvane::tokens::colour ("--text", 0);
            node.setToggleState (true, juce::dontSendNotification);
            node.setTooltip (tooltip);
            node.repaint();
        });
}

// Disabling blocks clicks and focus on the node itself, while its children still get clicks.
// Enabling restores the recorded opacity, not plain 1. setPlayMode also sets opacity on its two
// buttons, so for those the later call wins.
void AppHeader::setOpacityState (const juce::String& text, bool enabled)
{
    forEachNode (
        [&] (Node& node)
        {
            if (!node.interactive || node.text != text)
                return;
            node.setInterceptsMouseClicks (enabled, true);
            node.setWantsKeyboardFocus (enabled);
            node.setAlpha (enabled ? (float) scene::number (node.node, "opacity") : dimmedAlpha);
        });
}

// Matches the scene's label field, not node.text, so a node named by its view or name is not found
// here. The first text entry alone is replaced.
void AppHeader::setLabelText (const juce::String& label, const juce::String& text)
{
    forEachNode (
        [&] (Node& node)
        {
            const auto* texts = scene::array (node.node, "texts");
            if (scene::text (node.node, "label") != label || texts == nullptr || texts->isEmpty() ||
                scene::text ((*texts)[0], "text") == text)
                return;
            scene::set ((*texts)[0], "text", text);
            node.repaint();
        });
}

// The text number counts from 0. An unknown node, a number out of range or unchanged text is
// ignored.
void AppHeader::setNodeText (int index, int textNumber, const juce::String& text)
{
    auto* node = findNode (index);
    const auto* texts = node != nullptr ? scene::array (node->node, "texts") : nullptr;
    if (texts == nullptr || textNumber < 0 || texts->size() <= textNumber ||
        scene::text ((*texts)[textNumber], "text") == text)
        return;
    scene::set ((*texts)[textNumber], "text", text);
    node->repaint();
}

void AppHeader::setNodeVisible (int index, bool visible)
{
    if (auto* node = findNode (index))
        node->setVisible (visible);
}

// Makes every "I" node that sits inside another node a meter bar.
void AppHeader::setMeterLevels (float left, float right)
{
    // Called on every timer tick: unchanged levels lay out and paint nothing.
    if (meterLevelsSet && left == shownMeterLeft && right == shownMeterRight)
        return;
    meterLevelsSet = true;
    shownMeterLeft = left;
    shownMeterRight = right;
    int n = 0;
    forEachNode (
        [&] (Node& node)
        {
            const auto* parent = dynamic_cast<Node*> (node.getParentComponent());
            if (parent == nullptr || scene::text (node.node, "tag") != "I")
                return;
            // The counter moves on for meter nodes alone, so they alternate in node order: first
            // left, second right, third left. A level of 1.3 is held at 1.
            const auto level = juce::jlimit (0.0f, 1.0f, n++ % 2 == 1 ? right : left);
            scene::set (node.node, "meterLevel", level);
            // Both pointers refer to arrays held by the scene. Setting the new bounds may free the
            // node's old array, so own must not be read after that call.
            const auto* own = scene::array (node.node, "bounds");
            const auto* box = scene::array (parent->node, "bounds");
            // Keeps the bar's own x and width but takes y and height from the parent: a bar at 5,
            // 40, 4, 10 in a parent at 0, 30, 60, 20 becomes 5, 30, 4, 20. The level is then
            // painted within that full height.
            scene::set (node.node, "bounds",
                        juce::Array<juce::var> { scene::element (own, 0), scene::element (box, 1),
                                                 scene::element (own, 2), scene::element (box, 3) });
        });
    // Called directly because the header's own size has not changed, so JUCE would not run the
    // layout by itself.
    resized();
    repaint();
}

// Nodes without a view are left alone. An id that matches no view turns all the view nodes off.
void AppHeader::restyleButtons (const juce::String& viewId)
{
    forEachNode (
        [&] (Node& node)
        {
            if (const auto view = scene::text (node.node, "view"); view.isNotEmpty())
                copyStyle (node, view == viewId);
        });
}

void AppHeader::applySceneStyles (const juce::String& tabText)
{
    forEachNode (
        [&] (Node& node)
        {
            if (scene::text (node.node, "tag") == "BUTTON" && scene::hasClass (node.node, "tab"))
                copyStyle (node, node.text == tabText);
        });
}

// Sets a flag that paintButton draws as an extra fill, so unlike copyStyle it leaves the scene's
// colours intact.
void AppHeader::setSelectedNavItem (const juce::String& text)
{
    forEachNode (
        [&] (Node& node)
        {
            // Skips nodes without text, so passing empty text clears the selection instead of
            // matching them.
            if (!scene::hasClass (node.node, "nav-item") || node.text.isEmpty())
                return;
            const bool selected = node.text == text;
            if (selected == node.navSelected)
                return;
            node.navSelected = selected;
            node.repaint();
        });
}
} // namespace mirelo
