/*
 * Checks the on-screen keyboard: which keys fit, which note and velocity a point gives, how mouse
 * notes start and end, and when and how it paints. The layout is the base for the rest, since
 * presses, velocities and pixel checks all rely on the key rectangles it returns. A fixture
 * records the notes played as text, so a whole series of gestures can be compared at once, order
 * included. The mouse holds one note at a time, while lit keys are a separate set that plays
 * nothing.
 */
#include "instrument/shell/KeyboardStrip.h"

#include "instrument/faces/tests/RepaintCounter.h"
#include "instrument/shell/tests/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace corvane::shell
{
namespace
{
namespace palette = mirelo::palette;
using testing::pixelIs;

/** A 600 × 140 strip (keys from x 100, 27 wide, 10 .. 130 high) that records what it plays as
    "on 60 0.5" and "off 60". */
struct PlayedStrip
{
    // The callbacks keep this, so a PlayedStrip has to stay where it was built.
    explicit PlayedStrip (int low = 36, int high = 127)
        : strip (std::make_unique<KeyboardStrip> (false, low, high))
    {
        strip->setSize (600, 140);
        // Two decimals are written, so a velocity of 0.5 is recorded as "on 36 0.50".
        strip->noteOn = [this] (int note, float velocity) {
            played.push_back ("on " + std::to_string (note) + " " + juce::String (velocity, 2).toStdString());
        };
        strip->noteOff = [this] (int note) { played.push_back ("off " + std::to_string (note)); };
    }

    // A white key's centre is at y 70, halfway down, so pressing there gives velocity 0.5. An
    // unknown note fails the test but doesn't stop it; the point returned is then 0, 0.
    juce::Point<float> centreOf (int note) const
    {
        for (const auto& key : strip->keyLayout())
            if (key.note == note)
                return key.bounds().toFloat().getCentre();
        ADD_FAILURE() << "no key " << note;
        return {};
    }

    // Declared first so that it outlives the strip, whose destructor may still play into it.
    std::vector<std::string> played;
    std::unique_ptr<KeyboardStrip> strip;
};

using Played = std::vector<std::string>;

TEST (KeyboardStrip, AcceptsOnlyARangeInsideTheMidiNotes)
{
    struct Case
    {
        int low, high, wantLow, wantHigh;
    };
    // One bad end discards both: -1 to 60 becomes 36 to 127, not 36 to 60. Reversed ends count as
    // bad, while a range of a single key is accepted.
    for (const auto c : { Case { 30, 20, 36, 127 }, Case { -1, 60, 36, 127 }, Case { 0, 128, 36, 127 },
                          Case { 40, 64, 40, 64 }, Case { 0, 127, 0, 127 }, Case { 60, 60, 60, 60 } })
    {
        KeyboardStrip strip (false, c.low, c.high);
        EXPECT_EQ (strip.getLowKey(), c.wantLow) << c.low << ".." << c.high;
        EXPECT_EQ (strip.getHighKey(), c.wantHigh) << c.low << ".." << c.high;
    }
}

TEST (KeyboardStrip, LaysKeysOutFromTheLowKeyAndDropsTheTopOnesThatDoNotFit)
{
    PlayedStrip p;
    const auto keys = p.strip->keyLayout();
    ASSERT_FALSE (keys.empty());
    // 486 pixels hold 18 white keys of 27 from C2 (36) up to F4 (65); black keys follow them.
    EXPECT_EQ (keys.front().note, 36);
    EXPECT_EQ (keys.front().bounds(), juce::Rectangle<int> (100, 10, 27, 120));
    const auto whites = std::count_if (keys.begin(), keys.end(), [] (const KeyRect& k) { return !k.black; });
    EXPECT_EQ (whites, 18);
    // White keys come first in the list, then the black ones, so index 17 is the last white key
    // and 18 the first black one.
    EXPECT_EQ (keys[17].note, 65);
    EXPECT_EQ (keys[18].note, 37);
    EXPECT_TRUE (keys[18].black);
    // Centred on the border between the first two white keys, at x 127, and 72 of the 120 pixels
    // high.
    EXPECT_EQ (keys[18].bounds(), juce::Rectangle<int> (127 - 8, 10, 16, 72));
    // The highest white key gets no black key above it.
    EXPECT_EQ (std::count_if (keys.begin(), keys.end(), [] (const KeyRect& k) { return k.note == 66; }), 0);

    // A black key needs a white neighbour on both sides. 37 has none below it in this range, so
    // the keys start at 38.
    KeyboardStrip fromBlack (false, 37, 127);
    fromBlack.setSize (600, 140);
    const auto shifted = fromBlack.keyLayout();
    EXPECT_EQ (shifted.front().note, 38);
    EXPECT_EQ (std::count_if (shifted.begin(), shifted.end(), [] (const KeyRect& k) { return k.note == 37; }),
               0);

    // 40 pixels are less than the space in front of the keys, yet one white key is still laid out.
    KeyboardStrip narrow (false, 36, 127);
    narrow.setSize (40, 140);
    const auto one = narrow.keyLayout();
    ASSERT_EQ (one.size(), 1u);
    EXPECT_EQ (one[0].note, 36);

    KeyboardStrip topOnly (false, 60, 61); // C4 and C#4, but no white key after C#4
    topOnly.setSize (600, 140);
    EXPECT_EQ (topOnly.keyLayout().size(), 1u);
}

TEST (KeyboardStrip, VelocityRisesFromTheTopOfTheKeyToItsBottom)
{
    PlayedStrip p;
    // The key runs from y 10 to 130 and velocity is the share of that height. The top would give
    // 0, so it is held at 0.05; y 70 gives 60 / 120 = 0.5.
    EXPECT_FLOAT_EQ (p.strip->velocityAt ({ 110.0f, 10.0f }, 36), 0.05f);
    EXPECT_FLOAT_EQ (p.strip->velocityAt ({ 110.0f, 130.0f }, 36), 1.0f);
    EXPECT_FLOAT_EQ (p.strip->velocityAt ({ 110.0f, 70.0f }, 36), 0.5f);
    // Note 20 is not on this strip, so there is no key to measure and a fixed 0.8 is returned.
    EXPECT_FLOAT_EQ (p.strip->velocityAt ({ 110.0f, 70.0f }, 20), 0.8f);
    EXPECT_EQ (p.strip->noteAt ({ 120.0f, 30.0f }), 37); // black keys are tested first
    // The same x as above, but below the black key's end at y 82, so the white key under it
    // answers.
    EXPECT_EQ (p.strip->noteAt ({ 120.0f, 100.0f }), 36);
    EXPECT_EQ (p.strip->noteAt ({ 50.0f, 100.0f }), -1);
}

TEST (KeyboardStrip, TheMouseNoteIsAlwaysReleased)
{
    PlayedStrip p;
    const auto c = p.centreOf (36);
    const auto e = p.centreOf (40);
    corvane::testing::mouseDown (*p.strip, c);
    corvane::testing::mouseDrag (*p.strip, c, c + juce::Point<float> (2.0f, 0.0f)); // same key: nothing
    corvane::testing::mouseDrag (*p.strip, c, e);
    // Leaving the keys ends note 40 at once, so the release that follows has nothing left to send.
    corvane::testing::mouseDrag (*p.strip, c, { 50.0f, 70.0f }); // off the keys
    corvane::testing::mouseUp (*p.strip, c, { 50.0f, 70.0f });
    EXPECT_EQ (p.played, (Played { "on 36 0.50", "off 36", "on 40 0.50", "off 40" }));

    p.played.clear();
    corvane::testing::mouseDown (*p.strip, c);
    corvane::testing::mouseUp (*p.strip, c, c);
    corvane::testing::mouseDown (*p.strip, e);
    // Losing the focus ends the note too, as no mouse release may follow.
    p.strip->focusLost (juce::Component::focusChangedDirectly);
    corvane::testing::mouseDown (*p.strip, c);
    corvane::testing::mouseDown (*p.strip, e); // a second press lets the first go
    EXPECT_EQ (p.strip->getHeldNote(), 40);
    p.strip->stopHeldNote();
    EXPECT_EQ (p.strip->getHeldNote(), -1);
    p.strip->stopHeldNote(); // nothing held: nothing sent
    corvane::testing::mouseDown (*p.strip, c);
    // The destructor lets the held note go, which is why the last entry is "off 36".
    p.strip.reset();
    EXPECT_EQ (p.played, (Played { "on 36 0.50", "off 36", "on 40 0.50", "off 40", "on 36 0.50", "off 36",
                                   "on 40 0.50", "off 40", "on 36 0.50", "off 36" }));

    // With no callbacks playing only changes the drawing.
    KeyboardStrip silent (false, 36, 127);
    silent.setSize (600, 140);
    corvane::testing::mouseDown (silent, { 110.0f, 70.0f });
    // The held note is tracked without callbacks as well, and stopping it must not call the empty
    // ones.
    EXPECT_EQ (silent.getHeldNote(), 36);
    silent.stopHeldNote();
    EXPECT_EQ (silent.getHeldNote(), -1);
}

TEST (KeyboardStrip, LitKeysRepaintOnlyWhenTheSetChanges)
{
    KeyboardStrip strip (false, 36, 127);
    strip.setSize (600, 140);
    shell::testing::RepaintCounter counter (strip);
    strip.setKeyActive (40, true);
    strip.setKeyActive (40, true);
    EXPECT_EQ (counter.repaints(), 1);
    EXPECT_TRUE (strip.isKeyLit (40));
    strip.setKeyActive (40, false);
    // Key 41 was never lit, so switching it off changes nothing and the count stays at 2.
    strip.setKeyActive (41, false);
    EXPECT_EQ (counter.repaints(), 2);
    EXPECT_FALSE (strip.isKeyLit (40));
}

TEST (KeyboardStrip, ClearingMarkedKeysRepaintsOnlyWhenSomeWereMarked)
{
    KeyboardStrip strip (false, 48, 127);
    strip.setSize (600, 140);
    shell::testing::RepaintCounter counter (strip);
    strip.clearMarkedKeys();
    EXPECT_EQ (counter.repaints(), 0);

    strip.setKeyActive (50, true);
    strip.setKeyActive (55, true);
    // Taken as a starting point, so the check below is only about clearing: two calls, one
    // repaint.
    const int marked = counter.repaints();
    strip.clearMarkedKeys();
    strip.clearMarkedKeys();
    EXPECT_EQ (counter.repaints(), marked + 1);
    EXPECT_FALSE (strip.isKeyLit (50));
    EXPECT_FALSE (strip.isKeyLit (55));
}

TEST (KeyboardStrip, PaintsKeysLitKeysAndZonesInTheThemesColours)
{
    PlayedStrip p;
    p.strip->setKeyActive (38, true); // a white key
    p.strip->setKeyActive (39, true); // a black key
    p.strip->zones = { { 43, 45, 2 } };
    const auto whiteLow = [] (int theme)
    {
        if (theme == 1)
            return juce::Colour (200, 207, 214);
        if (theme == 2)
            return juce::Colour (187, 187, 172);
        return juce::Colour (213, 207, 195);
    };
    // Counts the callback's runs, so the images have to arrive in the order of themes 0, 1, 2. It
    // goes up at the end of the callback, after the last colour that depends on it.
    int theme = 0;
    testing::checkInEveryTheme (
        *p.strip, "shell-keyboard-strip",
        [&] (const juce::Image& image)
        {
            EXPECT_TRUE (pixelIs (image, { 5, 5 }, palette::surface));
            // C2 near its bottom shows the white key's lower gradient colour.
            EXPECT_TRUE (pixelIs (image, { 105, 128 }, whiteLow (theme), 4));
            // Key 38 covers x 127 to 154. At y 128, below the black keys, its lit colour is the
            // accent laid over the white key's own.
            EXPECT_TRUE (pixelIs (image, { 145, 128 },
                                  whiteLow (theme).overlaidWith (palette::accent.withAlpha (0.55f)), 4));
            // On black key 39, which covers x 146 to 162 down to y 82.
            EXPECT_TRUE (pixelIs (image, { 154, 40 }, palette::valueText));
            // G2 (43) lies in zone colour 2.
            EXPECT_TRUE (pixelIs (image, { 220, 128 },
                                  whiteLow (theme).overlaidWith (tokens::paletteColour (2).withAlpha (0.3f)),
                                  4));
            // The wheel wells' thumbs.
            EXPECT_TRUE (pixelIs (image, { 14 + 15, 57 }, palette::accent));
            ++theme;
        });
    EXPECT_EQ (corvane::testing::textsNotShown (*p.strip, { "Pitch", "Mod" }), "");

    p.strip->darkBackground = true;
    // The flag gives a background of its own only in theme 1; the others keep the surface colour.
    for (const auto t : corvane::testing::allThemes)
    {
        corvane::testing::ScopedTheme scoped (t);
        const auto image = corvane::testing::paintInTheme (*p.strip, t);
        EXPECT_TRUE (pixelIs (image, { 5, 5 }, t == 1 ? juce::Colour (13, 24, 35) : palette::surface)) << t;
    }

    p.strip->showWheels = false;
    // Without the wheels the keys move from x 100 to 14. No resize comes in between, so the layout
    // has to follow the flag by itself.
    EXPECT_EQ (p.strip->keyLayout().front().x, 14);
}
} // namespace
} // namespace corvane::shell
