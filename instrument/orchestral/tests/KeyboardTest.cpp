/*
 * Checks the on-screen keyboard and the two wheels without an editor around them. Mouse input goes
 * in through component calls, passes through the callbacks of the Player that playerFor builds,
 * and is read back from the NoteLog or from the instrument's atomics. The painting tests run the
 * other way: they set that same state, take a snapshot and compare single pixels with the ink
 * sceneColoursFor gives for the theme.
 */
#include "instrument/orchestral/tests/OrchestralFixture.h"

namespace corvane::orchestral
{
namespace
{
using namespace testing;

// The player's callbacks hold references to instrument and notes, so player is declared after
// both: it is built last and destroyed first.
struct KeyboardRig
{
    KeyboardRig()
        : player (playerFor (instrument, notes))
    {
    }

    TestInstrument instrument;
    NoteLog notes;
    Player player;
};

/** The centre of a white key near its bottom, where no black key reaches. */
juce::Point<float> whiteKeyFoot (const Keyboard& keyboard, int note)
{
    // The divisor 52 is the number of white keys from 21 to 108, so this helper fits only
    // keyboards made with that range. At width 520, note 60 has 23 white keys below it and its
    // centre is x = 235.
    const auto g = (float) keyboard.getWidth() / 52.0f;
    return { ((float) keyboard.whiteKeysBelow (note) + 0.5f) * g, (float) keyboard.getHeight() - 5.0f };
}

TEST (OrchestralKeyboard, FindsKeysBlackFirstWithinTheRange)
{
    KeyboardRig rig;
    Keyboard keyboard (rig.player, testScene, "test.keyboard", 21, 108);
    keyboard.setSize (520, 100); // white keys 10 wide
    EXPECT_EQ (keyboard.getComponentID(), "test.keyboard");
    struct Case
    {
        float x, y;
        int note;
        const char* what;
    };
    // White keys 21 and 23 meet at x = 10. The expected notes place black key 22 over x from 7 up
    // to but not including 13, with its lower end somewhere between y = 30 and y = 62.
    const Case cases[] {
        { 10.0f, 30.0f, 22, "upper part of the A0-B0 boundary is the black key" },
        { 7.0f, 0.0f, 22, "the black key's left edge is inside" },
        { 13.0f, 30.0f, 23, "its right edge is not" },
        { 10.0f, 62.0f, 23, "below the black key the white key plays" },
        { 0.0f, 0.0f, 21, "first key" },
        { 519.9f, 99.0f, 108, "last white key" },
        { 520.0f, 50.0f, -1, "x = W is past the last key" },
        { 10.0f, -0.5f, -1, "above the keyboard" },
        { 10.0f, 100.0f, -1, "the bottom edge is outside" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (keyboard.keyAt ({ c.x, c.y }), c.note) << c.what;
    EXPECT_EQ (keyboard.whiteKeysBelow (108), 51);
}

TEST (OrchestralKeyboard, DraggingPlaysLegatoAndReleaseEndsTheLastNote)
{
    KeyboardRig rig;
    Keyboard keyboard (rig.player, testScene, "test.keyboard", 21, 108);
    keyboard.setSize (520, 100);
    const auto at60 = whiteKeyFoot (keyboard, 60), at62 = whiteKeyFoot (keyboard, 62);
    // The points are x = 235, 237 and 245. Key 60 spans 230 to 240, so the first move stays inside
    // it and only the second changes the note; the old note must end before the new one starts.
    kit::testing::drag (keyboard, at60, { at60 + juce::Point<float> (2.0f, 0.0f), at62 });
    EXPECT_EQ (rig.notes.events, (std::vector<juce::String> { "on 60 0.8", "off 60", "on 62 0.8", "off 62" }))
        << "a drag within a key does not play it again";
    EXPECT_EQ (keyboard.pressedKey(), -1);

    rig.notes.events.clear();
    // x = 600 lies beyond the 520 wide keyboard, so no key replaces 60 and its note-off stands
    // alone.
    kit::testing::drag (keyboard, at60, { { 600.0f, 50.0f } });
    EXPECT_EQ (rig.notes.events, (std::vector<juce::String> { "on 60 0.8", "off 60" }))
        << "dragging off releases";
}

TEST (OrchestralKeyboard, DestroyingItWithAKeyHeldQueuesTheNoteOff)
{
    KeyboardRig rig;
    {
        // The inner scope ends the keyboard's life while the rig and its log still exist, so a
        // note-off sent during destruction can be recorded.
        Keyboard keyboard (rig.player, testScene, "test.keyboard", 21, 108);
        keyboard.setSize (520, 100);
        keyboard.pressAt (whiteKeyFoot (keyboard, 64));
        EXPECT_EQ (keyboard.pressedKey(), 64);
    }
    EXPECT_EQ (rig.notes.events, (std::vector<juce::String> { "on 64 0.8", "off 64" }));
}

TEST (OrchestralKeyboard, PaintsKeysHeldAndPressedInTheInkAndShadesTheFocusRange)
{
    for (tokens::Theme theme : { 0, 1, 2 })
    {
        ThemeGuard guard;
        tokens::setTheme (theme);
        const auto colours = sceneColoursFor (tokens::themeId (theme));
        KeyboardRig rig;
        Keyboard plain (rig.player, testScene, "test.keyboard", 21, 108);
        Keyboard shaded (rig.player, testScene, "test.keyboard", 21, 108,
                         [] { return juce::Range<int> (48, 60); });
        for (auto* k : { &plain, &shaded })
            k->setSize (520, 100);
        // held is set by hand because the log's playNote callback leaves it alone. Key 67
        // therefore tests the keyHeld path, while key 72 below gets its ink from the keyboard's
        // own pressed key.
        rig.notes.held[67] = true;
        plain.pressAt (whiteKeyFoot (plain, 72));
        const auto image = plain.createComponentSnapshot (plain.getLocalBounds(), true, 1.0f);
        const auto pixel = [&image] (juce::Point<float> p)
        { return image.getPixelAt ((int) p.x, (int) p.y); };
        const juce::String where = tokens::themeId (theme);

        EXPECT_TRUE (near (pixel (whiteKeyFoot (plain, 65)), juce::Colour (255, 253, 248), 2)) << where;
        EXPECT_TRUE (near (pixel (whiteKeyFoot (plain, 55)), juce::Colour (255, 253, 248), 2))
            << where << " without a focus range nothing is shaded";
        EXPECT_TRUE (near (pixel (whiteKeyFoot (plain, 67)), colours.ink, 2)) << where << " held";
        EXPECT_TRUE (near (pixel (whiteKeyFoot (plain, 72)), colours.ink, 2)) << where << " pressed";
        EXPECT_TRUE (near (image.getPixelAt (10, 30), juce::Colour (29, 36, 42), 2)) << where;
        const auto separator = image.getPixelAt (9, 80);
        EXPECT_TRUE (near (separator, juce::Colours::black, 2)) << where << " key separator";

        const auto shadedImage = shaded.createComponentSnapshot (shaded.getLocalBounds(), true, 1.0f);
        const auto inside = whiteKeyFoot (shaded, 55), outside = whiteKeyFoot (shaded, 65);
        // The ink at 18 percent over the ivory. For the "dorvik" ink (192, 57, 43) this comes to
        // about (244, 218, 211).
        const auto expected =
            juce::Colour (255, 253, 248).overlaidWith (colours.ink.withMultipliedAlpha (0.18f));
        EXPECT_TRUE (near (shadedImage.getPixelAt ((int) inside.x, (int) inside.y), expected, 3)) << where;
        EXPECT_TRUE (
            near (shadedImage.getPixelAt ((int) outside.x, (int) outside.y), juce::Colour (255, 253, 248), 2))
            << where;
        rig.notes.held[67] = false;
    }
}

TEST (OrchestralWheel, PositionFollowsTheMouseWithItsMarginsAndDivisor)
{
    KeyboardRig rig;
    struct Case
    {
        bool pitch;
        int height;
        float y;
        int value;
    };
    // The values fit a margin of 6 at each end and a travel of height minus 12, but at least 1.
    // Modulation at height 139 has a travel of 127, so y = 33 gives 133 - 33 = 100. Pitch at
    // height 112 and y = 56 is half way, 8191.5, rounded to 8192. No case expects the value the
    // one before it left behind.
    const Case cases[] {
        { true, 13, 6.0f, 16383 },  { true, 13, 7.0f, 0 },     { true, 10, 0.0f, 16383 },
        { true, 112, 56.0f, 8192 }, { true, 112, 200.0f, 0 },  { false, 139, 33.0f, 100 },
        { false, 139, 6.0f, 127 },  { false, 139, 133.0f, 0 },
    };
    for (const auto& c : cases)
    {
        Wheel wheel (rig.player, testScene,
                     c.pitch ? "test.unmapped.pitch-wheel" : "test.unmapped.mod-wheel");
        wheel.setSize (30, c.height);
        // Only the press is sent, since a release would centre the pitch wheel before its value
        // could be read.
        wheel.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 15.0f, c.y },
                                           {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &wheel, &wheel, juce::Time(),
                                           { 15.0f, c.y }, juce::Time(), 1, false));
        EXPECT_EQ (c.pitch ? rig.instrument.pitch.load() : rig.instrument.modulation.load(), c.value)
            << c.pitch << " " << c.height << " " << c.y;
    }
}

TEST (OrchestralWheel, ReleasingCentresThePitchWheelAndKeepsTheModulation)
{
    KeyboardRig rig;
    Wheel pitch (rig.player, testScene, "test.unmapped.pitch-wheel");
    Wheel modulation (rig.player, testScene, "test.unmapped.mod-wheel");
    EXPECT_TRUE (pitch.isPitch());
    EXPECT_FALSE (modulation.isPitch());
    EXPECT_EQ (pitch.getTooltip(), "Pitch wheel");
    EXPECT_EQ (modulation.getTooltip(), "Modulation wheel (deepens the vibrato)");
    EXPECT_EQ (pitch.getComponentID(), "test.unmapped.pitch-wheel");
    pitch.setSize (30, 139);
    modulation.setSize (30, 139);
    kit::testing::drag (pitch, { 15.0f, 10.0f }, { { 15.0f, 20.0f } });
    EXPECT_EQ (rig.instrument.pitch.load(), 8192);
    kit::testing::drag (modulation, { 15.0f, 60.0f }, { { 15.0f, 33.0f } });
    EXPECT_EQ (rig.instrument.modulation.load(), 100);
}

TEST (OrchestralWheel, PaintsItsThumbAtTheValueInEveryTheme)
{
    for (tokens::Theme theme : { 0, 1, 2 })
    {
        ThemeGuard guard;
        tokens::setTheme (theme);
        KeyboardRig rig;
        rig.instrument.modulation.store (127);
        Wheel wheel (rig.player, testScene, "test.unmapped.mod-wheel");
        wheel.setSize (30, 112);
        auto image = wheel.createComponentSnapshot (wheel.getLocalBounds(), true, 1.0f);
        const auto ink = sceneColoursFor (tokens::themeId (theme)).ink;
        // Height 112 leaves a travel of 100 between the margins, so value 127 centres the thumb on
        // y = 6 and value 0 on y = 106, each 2 either way.
        EXPECT_TRUE (near (image.getPixelAt (15, 5), ink, 2)) << "top: thumb from y 4 to 8";
        EXPECT_EQ (image.getPixelAt (15, 56).getAlpha(), 0);

        rig.instrument.modulation.store (0);
        image = wheel.createComponentSnapshot (wheel.getLocalBounds(), true, 1.0f);
        EXPECT_TRUE (near (image.getPixelAt (15, 105), ink, 2)) << "bottom: thumb from 104 to 108";
        EXPECT_EQ (image.getPixelAt (15, 5).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (1, 105).getAlpha(), 0) << "3 in from the sides";
    }
}
} // namespace
} // namespace corvane::orchestral
