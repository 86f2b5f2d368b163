/*
 * Checks the pictures and helper functions behind the editor face, using a synthetic scene instead
 * of a real one. The painting tests draw into off-screen images and then compare single pixels, or
 * count pixels close to a colour inside a known rectangle. The backdrop tests also read the
 * cache's own key, image and render counter, which tell a reused picture from a redrawn one. The
 * theme is module-wide state, so a test that depends on it sets it before painting, and a
 * ThemeGuard puts the old one back. The remaining tests feed plain values to the text, scaling,
 * action and colour helpers and compare the results exactly or within a small tolerance.
 */
#include "plugin/drawing/Backdrop.h"
#include "plugin/drawing/FaceSupport.h"
#include "plugin/drawing/Highlights.h"
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/tests/DrawingTestSupport.h"

namespace corvane::drawing
{
namespace
{
using namespace testing;

// GoogleTest builds a new fixture for each test, so each one starts with an empty cache and the
// render counts below are totals for that test alone.
struct BackdropFixture : ::testing::Test
{
    void paintAt (float scale)
    {
        // The extra pixel keeps the target at least as large as the scaled 400 by 300 face when
        // the product is cut to an integer: 1.25 gives 501 by 376.
        juce::Image image (juce::Image::ARGB, (int) (400 * scale) + 1, (int) (300 * scale) + 1, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        // The state text goes into the key as it stands and is not derived from values, so the two
        // can differ, as pickup does here. Without a component the cache fills key and image; with
        // one it fills alignedKey and alignedImage.
        cache.paint (g, syntheticScene(), values, "ampOn=1;pickup=2;", nullptr);
    }

    ThemeGuard guard;
    BackdropCache cache;
    ValueSource values = valuesOf ({ { "ampOn", 1 } });
};

TEST_F (BackdropFixture, KeyNamesStateScaleAndTheme)
{
    // Theme 1 appears in the key under its id, "dark". The scale is written with three decimals,
    // and the picture measures 400 * 1.25 = 500 by 300 * 1.25 = 375.
    tokens::setTheme (1);
    paintAt (1.25f);
    EXPECT_EQ (cache.key, "ampOn=1;pickup=2;|1.250|dark");
    EXPECT_EQ (cache.image.getWidth(), 500);
    EXPECT_EQ (cache.image.getHeight(), 375);
    paintAt (0.1f);
    EXPECT_EQ (cache.key, "ampOn=1;pickup=2;|0.250|dark") << "the scale is at least 0.25";
}

TEST_F (BackdropFixture, RendersOncePerKeyAndNotOnAPlainRepaint)
{
    // The counter runs through the whole test: 1 after the first pair, 2 after the new scale, 3
    // for theme 2, 4 on the return to theme 0 and 5 after the key is emptied.
    tokens::setTheme (0);
    paintAt (1.0f);
    paintAt (1.0f);
    EXPECT_EQ (cache.renders, 1);
    paintAt (2.0f);
    paintAt (2.0f);
    EXPECT_EQ (cache.renders, 2) << "a new scale renders once";
    tokens::setTheme (2);
    paintAt (2.0f);
    tokens::setTheme (0);
    paintAt (2.0f);
    EXPECT_EQ (cache.renders, 4) << "one image per form: switching back renders again";
    // State, scale and theme are the same as in the last paint, so the emptied key is the only
    // reason left to render.
    cache.key = {};
    paintAt (2.0f);
    EXPECT_EQ (cache.renders, 5) << "an emptied key renders again";
}

TEST_F (BackdropFixture, CachedPictureMatchesTheDirectPaintInEveryTheme)
{
    // The same cache serves each pass and the state text stays empty, so only the theme part of
    // the key separates the passes. A picture kept from the previous theme would show up as a
    // colour difference.
    for (auto theme : allThemes)
    {
        tokens::setTheme (theme);
        // Each Graphics lives in its own block, so drawing has ended before the pixels are read.
        juce::Image direct (juce::Image::ARGB, 400, 300, true), cached (juce::Image::ARGB, 400, 300, true);
        {
            juce::Graphics g (direct);
            paintLayers (g, syntheticScene(), themeOf (syntheticScene().root), values);
        }
        {
            juce::Graphics g (cached);
            cache.paint (g, syntheticScene(), values, "", nullptr);
        }
        for (const auto& [x, y] :
             { std::pair { 11, 30 }, { 121, 30 }, { 50, 124 }, { 50, 180 }, { 360, 245 } })
            EXPECT_TRUE (near (cached.getPixelAt (x, y), direct.getPixelAt (x, y), 2)) << x << "," << y;
    }
}

TEST_F (BackdropFixture, PixelAlignedFormKeysTheAreaAndPhase)
{
    tokens::setTheme (1);
    juce::Component window, face;
    window.setBounds (0, 0, 500, 400);
    window.addAndMakeVisible (face);
    // The face sits at 10, 20 in its window, yet the key names the area as 0 0 400 300, which is
    // relative to the face. The last part of the key is the fractional pixel offset.
    face.setBounds (10, 20, 400, 300);

    juce::Image image (juce::Image::ARGB, 500, 400, true);
    {
        juce::Graphics g (image);
        cache.paint (g, syntheticScene(), values, "ampOn=1;", &face);
        cache.paint (g, syntheticScene(), values, "ampOn=1;", &face);
    }
    EXPECT_EQ (cache.alignedKey, "ampOn=1;|dark|1.000|0 0 400 300|0.00,0.00");
    EXPECT_EQ (cache.renders, 1);
    EXPECT_EQ (cache.alignedImage.getWidth(), 401);

    // Half a pixel of shift changes only the phase, from 0.00,0.00 to 0.50,0.00. That is enough to
    // render again, because the old picture was drawn for another pixel grid.
    face.setTransform (juce::AffineTransform::translation (0.5f, 0.0f));
    {
        juce::Graphics g (image);
        cache.paint (g, syntheticScene(), values, "ampOn=1;", &face);
    }
    EXPECT_EQ (cache.alignedKey, "ampOn=1;|dark|1.000|0 0 400 300|0.50,0.00");
    EXPECT_EQ (cache.renders, 2);
}

TEST_F (BackdropFixture, AnOpaqueImageTakesTheTargetsFormatWithoutRenderingAgain)
{
    juce::Component face;
    face.setBounds (0, 0, 40, 30);
    cache.opaque = true;
    const auto painter = [] (juce::Graphics& g)
    {
        // The gradient covers the whole 40 by 30 area with opaque colours, so no pixel is left
        // transparent. The half-pixel ellipse then adds translucent and blended edge pixels to
        // compare.
        g.setGradientFill ({ juce::Colours::gold, 0, 0, juce::Colours::teal, 40, 30, false });
        g.fillRect (0, 0, 40, 30);
        g.setColour (juce::Colours::white.withAlpha (0.4f));
        g.fillEllipse (5.5f, 4.5f, 20.0f, 12.0f);
    };
    // ARGB comes twice so that the cached image has to change format in both directions. The key
    // and area stay the same, and the render count must still be 1 after the loop.
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB, juce::Image::ARGB })
    {
        juce::Image direct (format, 40, 30, true), cached (format, 40, 30, true);
        {
            juce::Graphics g (direct);
            painter (g);
        }
        {
            juce::Graphics g (cached);
            cache.paintPixelAligned (g, face, "k", { 0, 0, 40, 30 }, painter, {});
        }
        EXPECT_EQ (cache.alignedImage.getFormat(), format);
        // The comparison is exact, and ASSERT ends the test at the first differing pixel instead
        // of reporting up to 1200 of them.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ (cached.getPixelAt (x, y), direct.getPixelAt (x, y)) << x << "," << y;
    }
    EXPECT_EQ (cache.renders, 1);
}

/** The synthetic face with a highlight painted over it, in the given theme. */
template <typename Highlight>
juce::Image faceWith (Highlight&& highlight)
{
    // There is no theme parameter: the caller sets the theme first, and must paint the pictures it
    // compares under the same one.
    juce::Image image (juce::Image::ARGB, 400, 300, true);
    juce::Graphics g (image);
    paintLayers (g, syntheticScene(), themeOf (syntheticScene().root), {});
    highlight (g);
    return image;
}

/** How many pixels of area are within tolerance of colour. */
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 24)
{
    int count = 0;
    // Right and bottom are exclusive. The comparison includes alpha, so a transparent pixel does
    // not count as close to an opaque colour at the tolerances used here.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += near (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;
    return count;
}

// The untouched face shows t0 selected. Selecting index 2 must move the pill to t2, give t2 the
// accent ink and give t0 the colour of t1, which is unselected in both pictures.
TEST (SegmentSelection, PillMovesAndTheSelectedTabTakesItsBorderInk)
{
    ThemeGuard guard;
    const juce::StringArray tabs { "t0", "t1", "t2" };
    for (auto theme : allThemes)
    {
        tokens::setTheme (theme);
        const auto p = paletteFor (tokens::themeId (theme));
        const auto plain = faceWith ([] (juce::Graphics&) {});
        const auto selected =
            faceWith ([&] (juce::Graphics& g) { paintSegmentSelection (g, syntheticScene(), {}, tabs, 2); });
        saveArtifact (selected, juce::String ("tabs-") + tokens::themeId (theme));

        // Shrinking such a 40 by 12 rectangle by 3 leaves 34 by 6 pixels of text area, so the
        // accent-coloured border of the pill is not counted as text.
        const juce::Rectangle<int> t0 (10, 55, 40, 12), t1 (60, 55, 40, 12), t2 (110, 55, 40, 12);
        EXPECT_GT (pixelsNear (plain, t0, p.accent), 20) << "the face shows its first tab selected";
        EXPECT_EQ (pixelsNear (selected, t0, p.accent), 0) << "the pill left the first tab";
        EXPECT_GT (pixelsNear (selected, t2.reduced (3), p.accent), 5) << "t2's text takes the border ink";
        EXPECT_GT (pixelsNear (selected, t0.reduced (3), p.panel.darker (0.5f), 30), 5)
            << "t0's text takes t1's colour";
        EXPECT_EQ (pixelsNear (selected, t0.reduced (3), p.text, 30), 0);
        EXPECT_TRUE (near (selected.getPixelAt (200, 200), plain.getPixelAt (200, 200), 0))
            << "clipped to the strip";
    }
}

TEST (SegmentSelection, OutOfRangeIndexOrMissingPillDrawsNothing)
{
    ThemeGuard guard;
    tokens::setTheme (0);
    const auto plain = faceWith ([] (juce::Graphics&) {});
    // Index 0 is the tab the face already shows selected. Index 3 of three tabs and index 1 of one
    // tab are past the end. The list starting with t1 has a valid index, but the face has its pill
    // on t0.
    for (const auto& [tabs, index] : { std::pair { juce::StringArray { "t0", "t1", "t2" }, 0 },
                                       { juce::StringArray { "t0", "t1", "t2" }, 3 },
                                       { juce::StringArray { "t1", "t0", "t2" }, 2 },
                                       { juce::StringArray { "t0" }, 1 } })
    {
        // C++17 does not let a lambda capture structured bindings, so the values get ordinary
        // names first.
        const auto& names = tabs;
        const int selected = index;
        const auto painted = faceWith ([&] (juce::Graphics& g)
                                       { paintSegmentSelection (g, syntheticScene(), {}, names, selected); });
        for (const auto& [x, y] : { std::pair { 12, 60 }, { 30, 61 }, { 80, 61 }, { 130, 61 } })
            EXPECT_EQ (painted.getPixelAt (x, y).getARGB(), plain.getPixelAt (x, y).getARGB())
                << tabs.joinIntoString (",") << " " << index;
    }
}

TEST (ActiveTab, OwnerTextsRecolouredWithAnUnderline)
{
    ThemeGuard guard;
    tokens::setTheme (2);
    // With the texts ending at y = 67, an underline 7 below them covers rows 74 to 76, so row 75
    // carries the ink and row 73 does not.
    const auto ink = juce::Colour (0xff40ff40);
    const auto painted =
        faceWith ([&] (juce::Graphics& g) { paintActiveTab (g, syntheticScene(), {}, "t1", ink); });
    EXPECT_GT (pixelsNear (painted, { 62, 56, 36, 10 }, ink), 5);
    EXPECT_TRUE (near (painted.getPixelAt (80, 75), ink, 2)) << "3-unit underline 7 below the texts";
    EXPECT_FALSE (near (painted.getPixelAt (80, 73), ink, 60));
    EXPECT_EQ (pixelsNear (painted, { 112, 56, 36, 10 }, ink), 0) << "other tabs unchanged";
    // The alpha of 4 does not appear in the text: only red, green and blue are written.
    EXPECT_EQ (rgbText (juce::Colour ((juce::uint8) 1, 2, 3, (juce::uint8) 4)), "rgb(1, 2, 3)");
}

TEST (Readout, ValueTextIsShortAndUnitLabelled)
{
    struct Case
    {
        double value;
        const char* label;
        const char* text;
    };
    // Numbers keep six significant digits and lose trailing zeros, so 1234567 becomes 1.23457e+06.
    // Negative zero loses its sign, and an empty label adds no blank after the number.
    const Case cases[] {
        { 360.0, "ms", "360 ms" },
        { 0.5, "%", "0.5 %" },
        { -0.0, "", "0" },
        { 1234567.0, "", "1.23457e+06" },
        { 1234567.0, "Hz", "1.23457e+06 Hz" },
        { 2.50, "dB", "2.5 dB" },
        { -3.0, "st", "-3 st" },
        { 0.000012, "", "1.2e-05" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (readoutValueText (c.value, c.label), c.text) << c.value;
}

TEST (FaceSupport, FormatSignedDropsTheSignOfANegativeZero)
{
    const struct
    {
        float value;
        int decimals;
        const char* text;
    } cases[] = {
        { -0.04f, 1, "0.0" },    { -0.06f, 1, "-0.1" },    { -0.4f, 0, "0" },
        { -12.5f, 2, "-12.50" }, { 3.14159f, 3, "3.142" }, { 0.0f, 1, "0.0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatSigned (c.value, c.decimals), c.text) << c.value;
}

TEST (Readout, MissingParameterDrawsNothing)
{
    juce::Image image (juce::Image::ARGB, 400, 300, true);
    juce::Graphics g (image);
    const auto item =
        juce::JSON::parse (R"j({"text": "Level", "readout": true, "knob": "qguitar.parameter.level.control",
        "x": 0, "y": 0, "width": 80, "height": 20, "box": [0, 0, 80, 20], "colour": "rgb(255, 255, 255)",
        "font": "Inter", "size": 14, "weight": "700"})j");
    // Both paints share one image, so the empty result must be checked before the second paint. A
    // tolerance of 120 accepts channels from 135 up, which lets softened glyph edges count as
    // white.
    paintReadout (g, item, [] (const juce::String&) { return nullptr; });
    EXPECT_EQ (pixelsNear (image, { 0, 0, 80, 20 }, juce::Colours::white, 120), 0);

    juce::AudioParameterFloat level (juce::ParameterID ("level", 1), "Level", { 0.0f, 500.0f }, 360.0f,
                                     juce::AudioParameterFloatAttributes().withLabel ("ms"));
    juce::String asked;
    paintReadout (g, item,
                  [&] (const juce::String& id)
                  {
                      // The lookup receives the bare id "level", taken out of the longer knob name
                      // in the item.
                      asked = id;
                      return &level;
                  });
    EXPECT_EQ (asked, "level");
    EXPECT_GT (pixelsNear (image, { 0, 0, 80, 20 }, juce::Colours::white, 120), 5);
}

TEST (FaceScaling, FitsCentredAndNeverWiderThanTheDefault)
{
    struct Case
    {
        juce::Point<int> editor;
        float scale;
        juce::Point<int> origin;
    };
    // The smaller of the width and height ratios decides, with the width capped at 933. In the
    // first case the face is 933 by about 700, so the left margin is (1866 - 933) / 2 = 466.5,
    // given as 466, and the top margin is 350.
    const Case cases[] {
        { { 1866, 1400 }, 933.0f / 1448.0f, { 466, 350 } },
        { { 600, 700 }, 600.0f / 1448.0f, { 0, 125 } },
        { { 933, 450 }, 450.0f / 1086.0f, { 166, 0 } },
    };
    for (const auto& c : cases)
    {
        const auto placed = placeFace (c.editor, { 1448, 1086 }, 933);
        EXPECT_FLOAT_EQ (placed.scale, c.scale);
        EXPECT_EQ (placed.origin, c.origin) << c.editor.x;
    }
    EXPECT_NEAR (placeFace ({ 1866, 1400 }, { 1448, 1086 }, 933).scale, 0.644, 0.0005);
}

TEST (TargetActions, ToggleSetAndMenuResult)
{
    std::vector<std::pair<juce::String, float>> sets;
    const ParameterSetter set = [&sets] (const juce::String& id, float value)
    { sets.emplace_back (id, value); };
    float current = 0.7f;
    // The getter is read at each call, not when the action is made: 0.7 counts as on and sends 0,
    // while exactly 0.5 counts as off and sends 1.
    const auto toggle = toggleAction ([&current] { return current; }, set, "ampOn");
    toggle();
    current = 0.5f;
    toggle();
    setAction (set, "pickup", 2.0f)();

    auto editor = std::make_unique<juce::Component>();
    const auto menu = menuResultAction (editor.get(), set, "voicing");
    // Menu results start at 1, so 3 sends the value 2. A result of 0 means the menu was dismissed
    // and sends nothing.
    menu (3);
    menu (0);
    // The action may outlive the editor. Once the component is gone, a late result must not reach
    // the setter, so menu (2) adds no entry to the list.
    editor.reset();
    menu (2);

    const std::vector<std::pair<juce::String, float>> expected {
        { "ampOn", 0.0f }, { "ampOn", 1.0f }, { "pickup", 2.0f }, { "voicing", 2.0f }
    };
    EXPECT_EQ (sets, expected);
}

TEST (PageBlanking, BaseColourPerTheme)
{
    EXPECT_EQ (pageBlankColour ("dorvik").getARGB(), 0xffeeeae3u);
    EXPECT_EQ (pageBlankColour ("dorvik-dark").getARGB(), 0xff1e2933u);
    EXPECT_EQ (pageBlankColour ("dark").getARGB(), 0xff1e2b33u);
}
} // namespace
} // namespace corvane::drawing
