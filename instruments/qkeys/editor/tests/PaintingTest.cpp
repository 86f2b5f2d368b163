/*
 * Paints the face, or one of its controls, into an image and probes pixels against the colours the
 * theme should give. Expected colours come either from literals or from the face's own colour
 * functions, which are read while the matching theme is in force. Other tests follow the state
 * behind the painting: how often a tick asks for a repaint, and which texts the panels show.
 * Clicks on the panel buttons take effect through the message queue, so those tests run messages
 * before looking.
 */
#include "design/tokens/Tokens.h"
#include "instruments/qkeys/editor/Face.h"
#include "instruments/qkeys/editor/tests/EditorFixture.h"
#include "instruments/qkeys/processor/Processor.h"
#include "testing/GuiTestSupport.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

namespace corvane::qkeys
{
namespace
{
using Face = Editor::Face;
using corvane::testing::allThemes;

using QKeysPaintingTest = fixtures::EditorTest;

TEST_F (QKeysPaintingTest, TheKeyboardHalvesTakeTheirLayersColoursInEveryTheme)
{
    auto& log = testing::LogCapture::instance();
    // The capture is a shared instance, so it is emptied before the face is built; the count at
    // the end then covers construction as well as the painting in each theme.
    log.clear();
    Face face (*processor);
    // Both arrays are indexed by the theme number itself, so the themes must stay numbered 0 to 2,
    // and a new theme needs an entry in each.
    const juce::Colour lower[] { juce::Colour (0xff86b8a6), juce::Colour (0xffa4dac8),
                                 juce::Colour (0xffa4dac8) };
    const juce::Colour upper[] { juce::Colour (0xffb9acc2), juce::Colour (0xff8c72dc),
                                 juce::Colour (0xffb9acc2) };
    for (const auto theme : allThemes)
    {
        const auto image = testing::paintInTheme (face, theme);
        const juce::File artifacts (CORVANE_QKEYS_ARTIFACTS);
        artifacts.createDirectory();
        EXPECT_TRUE (testing::writePng (
            image, artifacts.getChildFile ("face-theme-" + juce::String (theme) + ".png")));
        // Near the top of each white key, where the gradient still shows its top colour.
        for (const auto& [note, colour] : { std::pair { 59, lower[theme] }, std::pair { 60, upper[theme] } })
        {
            // Notes 59 and 60 are neighbouring white keys, so the pair pins the change from the
            // lower to the upper colour to the gap between them. The probe is the key's middle
            // column, three pixels below its top.
            const auto key = Face::keyBounds (note);
            EXPECT_TRUE (testing::pixelMatches (image, key.getCentreX(), key.getY() + 3, colour, 4))
                << "note " << note << " in theme " << theme << ": "
                << image.getPixelAt (key.getCentreX(), key.getY() + 3).toDisplayString (true);
        }
        // The zone brackets in the layers' colours.
        juce::Colour layerB;
        {
            // Layer colours depend on the theme in force, so they must be read inside this scope.
            // The second layer's colour is copied out for the check that follows the scope.
            testing::ScopedTheme scoped (theme);
            layerB = Face::layerColour (1);
            EXPECT_TRUE (testing::pixelMatches (image, 400, 868, Face::layerColour (0), 2)) << theme;
            EXPECT_TRUE (testing::pixelMatches (image, 1000, 869, layerB, 2)) << theme;
        }
        if (theme == 0)
        {
            EXPECT_EQ (layerB, juce::Colour (0xff56447c));
        }
    }
    // Every token the face and its regions name resolves in every theme.
    EXPECT_EQ (log.countStartingWith ("token fallback: "), 0) << log.lines().joinIntoString ("\n");
}

TEST_F (QKeysPaintingTest, APressedKeyPaintsBrighter)
{
    Face face (*processor);
    face.setBounds (0, 0, Face::designWidth, Face::designHeight);
    // The keys are stored by note counted from the first one, so the note number has to be shifted
    // before it can serve as an index.
    auto* key = face.keys[(std::size_t) (64 - Face::firstNote)].get();
    const auto before = testing::paintInTheme (*key, 1);
    key->setState (juce::Button::buttonDown);
    const auto lit = testing::paintInTheme (*key, 1);
    const auto x = key->getWidth() / 2;
    EXPECT_TRUE (testing::pixelMatches (before, x, 3, juce::Colour (0xff8c72dc), 4));
    // The expected colour is worked out from the unpressed one, which is also the upper half's
    // colour for theme 1 in the keyboard test; changing that colour means changing both tests.
    EXPECT_TRUE (testing::pixelMatches (lit, x, 3, juce::Colour (0xff8c72dc).brighter (0.3f), 4));
}

TEST_F (QKeysPaintingTest, PowerButtonsShowTheirLayerWhileOnAndAreMutedWhileOff)
{
    Face face (*processor);
    face.setBounds (0, 0, Face::designWidth, Face::designHeight);
    auto& power = face.powerButtons[1];
    for (const auto theme : allThemes)
    {
        // Both colours are fetched under the theme the button is then painted in; colours from
        // another theme would make the pixel counts meaningless.
        juce::Colour on, off;
        {
            testing::ScopedTheme scoped (theme);
            on = Face::layerColour (1);
            off = Face::colourFor ("--muted");
        }
        // Sets the look directly, without notifying the button's listeners, so the test does not
        // go through a click.
        power.setToggleState (true, juce::dontSendNotification);
        // Counting matching pixels over the whole button leaves the exact shape and place of the
        // symbol free; more than ten must be near the layer's colour.
        EXPECT_GT (testing::pixelsNear (testing::paintInTheme (power, theme), power.getLocalBounds(), on, 3),
                   10)
            << theme;
        power.setToggleState (false, juce::dontSendNotification);
        const auto muted = testing::paintInTheme (power, theme);
        EXPECT_GT (testing::pixelsNear (muted, power.getLocalBounds(), off, 3), 10) << theme;
        // Muted means that no trace of the layer's colour is left, not just that some muted ink
        // has been added.
        EXPECT_EQ (testing::pixelsNear (muted, power.getLocalBounds(), on, 3), 0) << theme;
    }
}

TEST_F (QKeysPaintingTest, TheTitleReadsAsOneWordCentredOverTheHeader)
{
    Face face (*processor);
    for (const auto theme : allThemes)
    {
        const auto image = testing::paintInTheme (face, theme);
        testing::ScopedTheme scoped (theme);
        // The ink of the title row, in either of its colours, from its first to its last column.
        const auto accent = Face::colourFor ("--plugin-band-low"), text = Face::colourFor ("--text");
        // Minus one stands for no ink found yet, and the assertion after the scan stops the test
        // if it is still there.
        int first = -1, last = -1, accentLast = -1;
        // The scanned columns run from 415 to 914, evenly around the expected centre of 665. Ink
        // from column 600 to column 730, for instance, gives (600 + 730) / 2 = 665.
        for (int x = 415; x < 915; ++x)
            for (int y = 50; y < 88; ++y)
            {
                const auto isAccent = testing::pixelMatches (image, x, y, accent, 6);
                if (isAccent || testing::pixelMatches (image, x, y, text, 6))
                {
                    // Columns are the outer loop, so the first hit is the leftmost ink and each
                    // later hit can only move the last column to the right. Swapping the loops
                    // would break both.
                    first = first < 0 ? x : first;
                    last = x;
                    if (isAccent)
                        accentLast = x;
                }
            }
        ASSERT_GE (first, 0) << theme;
        EXPECT_NEAR ((first + last) / 2.0, 665.0, 4.0) << theme;
        // Where the theme's accent and text colours are told apart, the accent ink is the q's.
        if (std::abs (accent.getPerceivedBrightness() - text.getPerceivedBrightness()) > 0.2f)
        {
            // Accent ink must reach past the first inked column yet end left of the title's
            // middle. Where the two colours are close in brightness this is skipped, since a pixel
            // could then match either of them.
            EXPECT_GT (accentLast, first) << "the q is in the accent, theme " << theme;
            EXPECT_LT (accentLast, (first + last) / 2) << "and comes first, theme " << theme;
        }
    }
    // The helper returns the texts it could not find, so an empty string means that every one was
    // shown.
    EXPECT_EQ (testing::textsNotShown (face, { "Octave", "Library", "FX", "Settings", "C3",
                                               "Pianos, synths, orchestral and performance keys" }),
               juce::String());
}

TEST_F (QKeysPaintingTest, AnIdleFaceRequestsNoRepaint)
{
    Face face (*processor);
    // The first tick may still repaint to catch up with the initial state, so the counter and the
    // hash are taken after it.
    face.tick();
    const auto settled = face.pollRepaints;
    const auto hash = face.computeStateHash();
    face.tick();
    face.tick();
    EXPECT_EQ (face.pollRepaints, settled);
    EXPECT_EQ (face.computeStateHash(), hash);

    auto* drive = processor->parameterState().getParameter ("drive");
    drive->setValueNotifyingHost (0.4f);
    // The hash already differs before the next tick because it is computed from the current
    // values; the tick then turns that difference into exactly one more repaint.
    EXPECT_NE (face.computeStateHash(), hash);
    face.tick();
    EXPECT_EQ (face.pollRepaints, settled + 1);
    // The wheel position is an atomic in the processor and not set through a parameter here, so
    // the face has to pick it up by polling.
    processor->modWheel.store (64);
    face.tick();
    EXPECT_EQ (face.pollRepaints, settled + 2) << "the modulation wheel shows";
}

TEST_F (QKeysPaintingTest, PanelsShowTheirHeadingsAndTheSplitWarning)
{
    Face face (*processor);
    face.setBounds (0, 0, Face::designWidth, Face::designHeight);
    face.rangeButtons[1].triggerClick();
    // A triggered click is delivered as a message, so the panel is not open until the queue has
    // run.
    testing::runMessages();
    ASSERT_TRUE (face.rangePanelOpen);
    EXPECT_EQ (testing::textsNotShown (face, { "Layer B key range" }), juce::String());

    auto& state = processor->parameterState();
    const auto setPlain = [&state] (const char* id, float v)
    {
        auto* p = state.getParameter (id);
        // The host call takes a value from 0 to 1, so the plain value, such as key 100, is
        // converted through the parameter's own range first.
        p->setValueNotifyingHost (p->convertTo0to1 (v));
    };
    setPlain ("keyboardMode", 1.0f);
    // Layer A now starts at key 100 while layer B ends at key 90, which leaves no boundary with A
    // below it and B above it, so the warning must show.
    setPlain ("layerA.keyLow", 100.0f);
    setPlain ("layerB.keyHigh", 90.0f);
    face.refreshControls();
    EXPECT_EQ (testing::textsNotShown (face, { "Split boundary", "Outer ranges must allow a split" }),
               juce::String());

    face.globalButton.triggerClick();
    testing::runMessages();
    EXPECT_FALSE (face.rangePanelOpen) << "the panels never open together";
    EXPECT_EQ (testing::textsNotShown (face, { "Output" }), juce::String());
}
} // namespace
} // namespace corvane::qkeys
