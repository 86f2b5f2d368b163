/*
 * Paints the choir's editor into images and compares chosen pixels with the colours of the theme
 * in force, or asks which texts were drawn. Fixed coordinates are in the 933 by 700 design size,
 * and points on a knob come from along and knobAngle. Expected colours are looked up in the
 * current theme, so the theme an image was painted in is set again before its pixels are compared.
 */
#include "instruments/choir/tests/ChoirFaceFixtures.h"
#include "plugin/drawing/FacePainters.h"

#include <cmath>

namespace corvane::choir
{
namespace
{
using fixtures::FaceRig;
namespace testing = corvane::testing;

// One hit among the 3 by 3 pixels around the point is enough, since rounding and antialiasing can
// move a thin stroke by a pixel.
bool anyNear (const juce::Image& image, juce::Point<int> at, juce::Colour colour, int tolerance)
{
    return testing::pixelsNear (image, { at.x - 1, at.y - 1, 3, 3 }, colour, tolerance) > 0;
}

/** The point at distance r from a knob's centre along angle (radians clockwise from twelve). */
juce::Point<int> along (const juce::Slider& knob, float r, float angle)
{
    // The bounds are relative to the knob's parent, so the point fits the editor's image at the
    // design size, where the face is not stretched.
    const auto c = knob.getBounds().toFloat().getCentre();
    // Cosine is subtracted because y grows downwards, and the 0.5 turns a coordinate into a pixel
    // index: from a centre of (50.5, 50.5), r 10 at a quarter turn gives pixel (60, 50).
    return { juce::roundToInt (c.x + r * std::sin (angle) - 0.5f),
             juce::roundToInt (c.y - r * std::cos (angle) - 0.5f) };
}

float knobAngle (float position)
{
    // The tokens are in degrees. Position 0 gives the start angle, 0.5 the middle of the sweep and
    // 1 its end.
    return juce::degreesToRadians (perk::faceMetric ("--knob-start-angle") +
                                   position * perk::faceMetric ("--knob-sweep-angle"));
}

juce::Colour fixed (juce::uint32 light, const char* darkToken, tokens::Theme theme)
{
    // The light theme is held to a literal colour and the others to a token, which is read from
    // the current theme and not from the theme argument; the two must agree.
    return theme == 0 ? juce::Colour (light) : perk::faceColour (darkToken);
}

TEST (ChoirFacePainting, ThemesColourTheSelectedRowTheDomesAndTheBareCombo)
{
    FaceRig rig;
    // One PNG is kept for each theme, such as face-0.png for theme 0; the expectations do not read
    // them.
    const juce::File artifacts (CORVANE_CHOIR_ARTIFACTS);
    artifacts.createDirectory();
    for (auto theme : testing::allThemes)
    {
        const auto image = testing::paintInTheme (*rig.editor, theme);
        testing::writePng (image, artifacts.getChildFile ("face-" + juce::String (theme) + ".png"));
        const testing::ScopedTheme scoped (theme);
        const auto what = "theme " + std::to_string (theme);
        const juce::Colour selectedFill (theme == 0 ? 0xFFCEDDD4u : 0xFF1A334Bu);
        // "All Presets" is selected, the row below it is not.
        EXPECT_TRUE (testing::pixelMatches (image, 150, 150, selectedFill, 2)) << what;
        // The tolerance is wider than for the selected row, which makes this check stricter: even
        // a colour within 6 of the selected fill fails.
        EXPECT_FALSE (testing::pixelMatches (image, 150, 186, selectedFill, 6)) << what;

        // Dynamics stands at 100: its pointer at the sweep's end, its edge opposite.
        const auto& dynamicsKnob = rig.face().knobs[0];
        const auto end = knobAngle (1.0f);
        EXPECT_TRUE (anyNear (image, along (dynamicsKnob, 0.25f * 31.0f, end),
                              fixed (0xFF26383Cu, "--plugin-display-ink", theme), 24))
            << what;
        EXPECT_TRUE (anyNear (image, along (dynamicsKnob, 15.0f, end + 3.14159f),
                              fixed (0xFFA9A59Du, "--edge-control", theme), 24))
            << what;
        // At 100 the value arc covers the whole sweep, so the middle of the sweep has to show the
        // value colour.
        EXPECT_TRUE (anyNear (image, along (dynamicsKnob, 19.3f, knobAngle (0.5f)),
                              perk::faceColour ("--value-arc"), 24))
            << what;

        // The bare space combo draws no well of its own: the space well shows where its edge would be.
        EXPECT_TRUE (testing::pixelMatches (image, 760, 424, perk::faceColour ("--surface"), 3)) << what;
        // textsNotShown names the texts it did not find, so an empty result means that the whole
        // list was drawn.
        EXPECT_EQ (testing::textsNotShown (
                       *rig.editor, { "VOCAL BLEND", "ARTICULATIONS",   "EXPRESSION", "SPACE",      "MASTER",
                                      "Volume",      "Celestial Choir", "Full Choir", "Full Choir", "Soprano",
                                      "Soprano",     "Grand Hall",      "Dynamics",   "Mix",        "Pitch",
                                      "Mod",         "Sustain",         "Phrase",     "-6 dB",      "Init" }),
                   "")
            << what;
    }
}

TEST (ChoirFacePainting, TheMinimumSizeStretchesEveryPart)
{
    FaceRig rig;
    rig.editor->setSize (700, 525);
    for (auto theme : testing::allThemes)
    {
        const auto image = testing::paintInTheme (*rig.editor, theme);
        ASSERT_EQ (image.getWidth(), 700);
        const testing::ScopedTheme scoped (theme);
        const juce::Colour selectedFill (theme == 0 ? 0xFFCEDDD4u : 0xFF1A334Bu);
        // This is the selected row's point (150, 150) scaled down: 150 * 700 / 933 is about 112.5
        // and rounds to 113 across, and 150 * 525 / 700 is 112.5, taken as 112, down.
        EXPECT_TRUE (
            testing::pixelMatches (image, juce::roundToInt (150 * 700.0f / 933.0f), 112, selectedFill, 3))
            << "theme " << theme;
    }
}

TEST (ChoirFacePainting, ADisabledKnobDrawsItsArcMuted)
{
    FaceRig rig;
    // This knob stands at its maximum, so its arc covers the middle of the sweep whether enabled
    // or not, and only the colour there differs.
    auto& knob = rig.face().knobs[0];
    for (auto theme : testing::allThemes)
        for (bool enabled : { true, false })
        {
            knob.setEnabled (enabled);
            const auto image = testing::paintInTheme (*rig.editor, theme);
            const testing::ScopedTheme scoped (theme);
            EXPECT_TRUE (anyNear (image, along (knob, 19.3f, knobAngle (0.5f)),
                                  perk::faceColour (enabled ? "--value-arc" : "--muted"), 24))
                << "theme " << theme << (enabled ? " enabled" : " disabled");
        }
}

/** Moves the display's pointer to the screen point and reports the move to the editor's window
    (no window manager forwards it there), until the component is under it or not, as asked. */
bool pointAt (juce::Component& editor, juce::Component& component, juce::Point<int> target, bool over)
{
    // The state is tested before each attempt, so a component already as asked gets no event.
    // Otherwise up to 100 attempts, each running messages for 20 ms, give the move about two
    // seconds to arrive.
    for (int attempt = 0; attempt < 100 && component.isMouseOver() != over; ++attempt)
    {
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (target.toFloat());
        // The peer takes positions relative to its window: with the editor at (40, 40), the screen
        // point (45, 45) is sent as (5, 5).
        if (auto* peer = editor.getPeer())
            peer->handleMouseEvent (
                juce::MouseInputSource::InputSourceType::mouse,
                (target - editor.getScreenPosition()).toFloat(), {}, juce::MouseInputSource::defaultPressure,
                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
        testing::runMessages (20);
    }
    return component.isMouseOver() == over;
}

TEST (ChoirFacePainting, APointerOverAKnobOrTheComboOutlinesIt)
{
    FaceRig rig;
    rig.editor->setTopLeftPosition (40, 40);
    // pointAt sends its moves through the editor's peer, which exists only while the editor is on
    // the desktop.
    rig.editor->addToDesktop (0);
    rig.editor->setVisible (true);
    struct Case
    {
        juce::Component& control;
        juce::Point<int> outline; ///< a pixel of the hover outline, in the editor
    };
    // Vibrato stands at 0, so below its dome only the ring can be; the combo's outline runs along
    // its left edge, above its text.
    const Case cases[] = { { rig.face().knobs[1], along (rig.face().knobs[1], 17.5f, 3.14159f) },
                           { rig.face().spaceBox, { 689, 430 } } };
    const auto away = rig.editor->getScreenBounds().getTopLeft().translated (5, 5);
    // How far the outline's pixel is from "--value-arc", on its farthest channel: a thin stroke
    // shades its pixels, so the hovered pixel is compared with the same pixel unhovered.
    const auto distance = [] (const juce::Image& image, juce::Point<int> at)
    {
        // The token is read when the lambda runs, so call it while the theme of the image is still
        // in force.
        const auto a = image.getPixelAt (at.x, at.y), b = perk::faceColour ("--value-arc");
        return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                           std::abs (a.getBlue() - b.getBlue()) });
    };
    for (const auto& c : cases)
    {
        // The first index is 1 for hovered and 0 for not, the second is the theme.
        std::array<std::array<int, 3>, 2> seen {};
        // Hovered comes first, so the pointer has left this control before the next case begins.
        for (bool over : { true, false })
        {
            ASSERT_TRUE (
                pointAt (*rig.editor, c.control, over ? c.control.getScreenBounds().getCentre() : away, over))
                << c.control.getTitle();
            for (auto theme : testing::allThemes)
            {
                const auto image = testing::paintInTheme (*rig.editor, theme);
                const testing::ScopedTheme scoped (theme);
                seen[over ? 1 : 0][(std::size_t) theme] = distance (image, c.outline);
            }
        }
        for (auto theme : testing::allThemes)
        {
            const auto what = c.control.getTitle() + " theme " + juce::String (theme);
            // Hovered, the pixel must lie within 60 of the arc colour. Unhovered, it must be over
            // 60 farther off than that: after a hovered distance of 40, more than 100.
            EXPECT_LT (seen[1][(std::size_t) theme], 60) << what;
            EXPECT_GT (seen[0][(std::size_t) theme], seen[1][(std::size_t) theme] + 60) << what;
        }
    }
}

TEST (ChoirFacePainting, TheFavouriteHeartFillsForAFavourite)
{
    FaceRig rig ({ "ah" });
    auto& library = rig.choir->presetLibrary();
    // The favourite calls below take the index of the current preset, so one has to be loaded
    // first.
    ASSERT_TRUE (fixtures::loadPreset (*rig.choir, "Mm Hum"));
    for (bool favourite : { false, true })
    {
        // There is only a toggle to work with, so it is used just when the state differs from the
        // wanted one.
        if (library.isFavourite (library.current) != favourite)
            library.toggleFavourite (library.current);
        for (auto theme : testing::allThemes)
        {
            const auto image = testing::paintInTheme (*rig.editor, theme);
            const testing::ScopedTheme scoped (theme);
            EXPECT_EQ (testing::pixelMatches (image, 682, 66, perk::faceColour ("--value-arc"), 8), favourite)
                << "theme " << theme;
        }
    }
    // The loop ends with the preset marked as a favourite; this clears the mark again.
    library.toggleFavourite (library.current);
}

TEST (ChoirFacePainting, ThePackNameStopsAtItsFirstDashAndAbsentSaysSo)
{
    struct Case
    {
        const char* name;
        bool loaded;
        const char* shown;
        const char* hidden;
    };
    const Case cases[] = {
        { "Cathedral Voices - Ah - Wide", true, "Cathedral Voices", "Cathedral Voices - Ah - Wide" },
        { "Plain Ah", true, "Plain Ah", "No pack loaded" },
        { "Plain Ah", false, "No pack loaded", "Plain Ah" },
    };
    for (const auto& c : cases)
    {
        // With no vowels no pack is written, so in the last case the name is never put into a
        // manifest and must not be drawn.
        FaceRig rig (c.loaded ? std::vector<const char*> { "ah" } : std::vector<const char*> {},
                     fixtures::sectionNames(), c.name);
        // The face's own drawing: the preset box lies over the name.
        const auto paintFace = [&rig] (juce::Graphics& g) { rig.face().paint (g); };
        EXPECT_EQ (testing::textsNotShown (paintFace, { 933, 700 }, { c.shown }), "") << c.name;
        // Here a non-empty result is wanted: the hidden text has to be reported as not drawn.
        EXPECT_NE (testing::textsNotShown (paintFace, { 933, 700 }, { c.hidden }), "") << c.name;
    }
}
} // namespace
} // namespace corvane::choir
