/*
 * Checks the geometry of the editor and its piano keyboard as plain numbers, without showing a
 * window or running the message loop. The editor tests resize a rig's editor, then read its size,
 * its count of layout passes and the bounds of children found by component id; the keyboard tests
 * drive a bare keyboard through setRange() and setSize(). Child bounds are in the card's design
 * units, which Editor::cardTransform() maps to window pixels, so they run past the 880 x 593
 * window.
 */
#include "instruments/dorvik-keys/editor/tests/EditorFixtures.h"

namespace corvane::keys
{
namespace
{
using namespace fixtures;

// A requested size is fitted inside at the opening aspect, then held between 604 x 407 and 1760 x
// 1186. For 2000 x 600 the height decides: 600 × 880 ÷ 593 is about 890.4, so the width drops to
// 890. The last case shows that a size the rule produced passes through it unchanged.
TEST (KeysLayout, TheSizeRuleKeepsTheAspectWithinItsLimits)
{
    EditorRig rig;
    EXPECT_EQ (rig.editor->getWidth(), 880);
    EXPECT_EQ (rig.editor->getHeight(), 593);
    const struct
    {
        int w, h, expectedW, expectedH;
    } cases[] = { { 2000, 600, 890, 600 },
                  { 100, 100, 604, 407 },
                  { 4000, 4000, 1760, 1186 },
                  { 1760, 1186, 1760, 1186 } };
    for (const auto& c : cases)
    {
        rig.editor->setSize (c.w, c.h);
        EXPECT_EQ (rig.editor->getWidth(), c.expectedW) << c.w << " x " << c.h;
        EXPECT_EQ (rig.editor->getHeight(), c.expectedH) << c.w << " x " << c.h;
    }
}

TEST (KeysLayout, ASizeOnTheRuleLaysOutOnce)
{
    EditorRig rig;
    // Moves off the opening size first: JUCE calls resized() only when the size really changes, so
    // the next setSize() would otherwise count nothing.
    rig.editor->setSize (1000, 700);
    const int before = rig.editor->layoutPasses;
    rig.editor->setSize (880, 593);
    EXPECT_EQ (rig.editor->layoutPasses - before, 1);
    const int again = rig.editor->layoutPasses;
    rig.editor->setSize (2000, 600);
    EXPECT_EQ (rig.editor->layoutPasses - again, 1)
        << "the corrected size lays out in the nested resize only";
}

TEST (KeysLayout, DefaultTokensGiveTheDesignBounds)
{
    EditorRig rig;
    const struct
    {
        const char* id;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { "keys.region.header", { 42, 78, 1366, 154 } },
        { "keys.region.hero", { 42, 232, 1366, 430 } },
        { "keys.art.left", { 42, 232, 294, 430 } },
        { "keys.art.right", { 1218, 232, 190, 430 } },
        { "keys.region.preset", { 523, 108, 400, 64 } },
        { "keys.action.previous", { 529, 114, 46, 52 } },
        { "keys.action.browser", { 575, 114, 252, 52 } },
        { "keys.action.next", { 827, 114, 46, 52 } },
        { "keys.action.favourite", { 873, 108, 50, 64 } },
        { "keys.preset.category.pads", { 582, 184, 68, 24 } },
        { "keys.preset.category.more", { 801, 184, 68, 24 } },
        { "keys.action.compare", { 1001, 118, 64, 64 } },
        { "keys.action.settings", { 1091, 118, 76, 64 } },
        { "keys.action.help", { 1175, 118, 64, 64 } },
        { "keys.macro.wood", { 370, 277, 150, 184 } },
        { "keys.macro.warmth", { 596, 225, 250, 284 } },
        { "keys.macro.motion", { 883, 277, 150, 184 } },
        { "keys.macro.space", { 1060, 277, 150, 184 } },
        { "keys.macro.attack", { 487, 694, 96, 130 } },
        { "keys.macro.tone", { 675, 694, 96, 130 } },
        { "keys.macro.release", { 863, 694, 96, 130 } },
        { "keys.blend", { 455, 506, 540, 24 } },
        { "keys.mode.acoustic", { 368, 570, 224, 60 } },
        { "keys.mode.electric", { 620, 570, 207, 60 } },
        { "keys.mode.hybrid", { 855, 570, 224, 60 } },
        { "keys.layer.0", { 73, 682, 315, 140 } },
        { "keys.layer.1", { 1060, 682, 320, 140 } },
        { "keys.wheel.pitch", { 80, 864, 26, 88 } },
        { "keys.wheel.mod", { 132, 864, 26, 88 } },
        { "keys.region.keyboard", { 175, 854, 1105, 123 } },
        { "keys.region.signature", { 1290, 851, 118, 128 } },
        { "keys.region.browser", { 304, 224, 840, 600 } },
        { "keys.layer.1.gain", { 18, 63, 110, 16 } },
        { "keys.layer.1.enabled", { 270, 61, 32, 20 } },
        { "keys.layer.0.next", { 291, 84, 20, 20 } },
        { "keys.category.world", { 556, 216, 258, 36 } },
    };
    // Bounds are relative to the direct parent: keys.layer.1.gain at x 18 is measured within its
    // row, which itself starts at 1060.
    for (const auto& c : cases)
        EXPECT_EQ (find (*rig.editor, c.id)->getBounds(), c.bounds) << c.id;
    // 175 + 1105 ends the keyboard at 1280, ten units before the signature, whose 1290 + 118
    // reaches the card's edge at 42 + 1366 = 1408.
    const auto& keyboard = rig.get<juce::Component> ("keys.region.keyboard");
    EXPECT_EQ (keyboard.getRight(), 1280);
    EXPECT_EQ (rig.get<juce::Component> ("keys.region.signature").getRight(), 1408)
        << "the card's right edge";
    EXPECT_EQ (rig.get<juce::Component> ("keys.macro.wood.control").getBounds(),
               juce::Rectangle<int> (0, 0, 150, 150));
}

TEST (KeysLayout, TheCardCoversTheWindowCentred)
{
    // The scale is the larger of width ÷ 1366 and height ÷ 920, so no window edge stays bare. Here
    // the height decides, the card becomes 880.48 px wide and 0.24 px falls off either side; at
    // 2000 x 600 the width decides instead.
    const auto t = Editor::cardTransform (880.0f, 593.0f);
    const float s = 593.0f / 920.0f;
    const auto topLeft = juce::Point<float> (42.0f, 78.0f).transformedBy (t);
    EXPECT_NEAR (topLeft.y, 0.0f, 1e-3f);
    EXPECT_NEAR (topLeft.x, (880.0f - s * 1366.0f) * 0.5f, 1e-3f) << "cropped equally on both sides";
    const auto wide = Editor::cardTransform (2000.0f, 600.0f);
    EXPECT_NEAR (juce::Point<float> (42.0f + 1366.0f, 78.0f).transformedBy (wide).x, 2000.0f, 1e-2f);
}

TEST (KeysKeyboard, WhiteKeysTileTheWidthAndBlackKeysSitBetween)
{
    pilot::Keyboard keyboard;
    ASSERT_TRUE (keyboard.setRange (48, 108));
    keyboard.setSize (1105, 123);
    int whites = 0;
    for (const auto& key : keyboard.keys)
        whites += key->isBlack ? 0 : 1;
    EXPECT_EQ (whites, 36);
    // Keys are held in note order from the low end, so index 1 is note 49. A white key is 1105 ÷
    // 36 = 30.7 wide, and the black key straddles that border from 21 to 39.
    const auto& cSharp = *keyboard.keys[1];
    EXPECT_EQ (cSharp.getX(), 21);
    EXPECT_EQ (cSharp.getWidth(), 18);
    EXPECT_EQ (cSharp.getHeight(), 72);
    EXPECT_EQ (keyboard.keys.back()->getRight(), 1105);
    EXPECT_EQ (keyboard.keys.front()->getComponentID(), "keys.note.48");
}

TEST (KeysKeyboard, RangesMustEndOnWhiteKeys)
{
    pilot::Keyboard keyboard;
    const struct
    {
        int low, high;
        bool accepted;
    } cases[] = { { 49, 60, false }, { 48, 61, false }, { -1, 60, false }, { 60, 128, false },
                  { 72, 60, false }, { 60, 60, true },  { 21, 108, true } };
    for (const auto& c : cases)
    {
        // A refused range must leave the existing keys alone. 49 and 61 are black keys, -1 and 128
        // lie outside MIDI's 0 to 127, and 72..60 runs backwards.
        const auto before = keyboard.keys.size();
        EXPECT_EQ (keyboard.setRange (c.low, c.high), c.accepted) << c.low << ".." << c.high;
        if (!c.accepted)
        {
            EXPECT_EQ (keyboard.keys.size(), before);
        }
    }
    // Depends on 21..108 being the last accepted case above: 108 - 21 + 1 = 88 keys.
    ASSERT_EQ (keyboard.keys.size(), 88u);
    EXPECT_EQ (keyboard.keys.front()->getTitle(), "A0");
    EXPECT_EQ (keyboard.keys.back()->getTitle(), "C8");
    keyboard.setRange (60, 60);
    keyboard.setSize (200, 100);
    EXPECT_EQ (keyboard.keys.front()->getBounds(), juce::Rectangle<int> (0, 0, 200, 100))
        << "a lone key fills it";
}
} // namespace
} // namespace corvane::keys
