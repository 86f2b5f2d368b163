/*
 * Checks the effects page from its pure functions (value texts, compressor and saturation curves,
 * meter length) up to painted pixels, repaint areas and parameter gestures. The rig opens an
 * editor on the Effects tab with both timers stopped, so state advances when a test runs messages
 * or calls tick(). Positions are written in design units of a 1050-wide editor and scaled to the
 * real width by the rig's helpers. Paint tests render the editor in a theme and then look up the
 * expected colours under that same theme, which is why a ScopedTheme accompanies each painted
 * image.
 */
#include "instruments/qdrums/editor/tests/EditorFixtures.h"

#include <cmath>

namespace corvane::drums
{
// The accessors return references, so tests click and read the page's own controls, not copies of
// them.
struct EffectsPageAccess
{
    static auto& knobs (EffectsPage& p) { return p.knobs; }
    static auto& roomTypeBox (EffectsPage& p) { return p.roomTypeBox; }
    static auto& cardButtons (EffectsPage& p) { return p.cardButtons; }
    static auto& rowButtons (EffectsPage& p) { return p.rowButtons; }
    static auto& cardSwitches (EffectsPage& p) { return p.cardSwitches; }
    static auto& rowSwitches (EffectsPage& p) { return p.rowSwitches; }
    static auto& displayEq (EffectsPage& p) { return p.displayEq; }
    static void stopTimer (EffectsPage& p) { p.stopTimer(); }
};

namespace
{
using fixtures::EditorRig;
using A = EditorAccess;
using P = EffectsPageAccess;

/** An editor on its Effects tab at width, its timers stopped so tests tick them. */
struct EffectsRig : EditorRig
{
    // The base class has already opened the editor at 1050 by 700, so this resizes it; 788 gives a
    // height of 525, the integer part of 525.33. The tab click arrives as a message and has to be
    // run before the page is current. The page has a timer of its own, stopped last, once those
    // messages are done.
    explicit EffectsRig (int width = 1050)
    {
        A::stopTimer (*editor);
        editor->setSize (width, width * 2 / 3);
        A::tabs (*editor)[2].triggerClick();
        testing::runMessagesUntil ([this] { return A::page (*editor) == 2; });
        P::stopTimer (page());
    }
    EffectsPage& page() { return A::effectsPage (*editor); }
    // Read from the current width, so it follows a resize: 1 at 1050, 2 at 2100 and about 0.75 at
    // 788.
    float s() const { return (float) editor->getWidth() / 1050.0f; }
    /** The editor pixel under a design point. */
    juce::Point<int> at (float x, float y) const
    {
        // Rounds down to the pixel that contains the point: (259.2, 115) is pixel (259, 115) at
        // scale 1 and (518, 230) at scale 2.
        return { (int) std::floor (x * s()), (int) std::floor (y * s()) };
    }
    bool pixelIs (const juce::Image& image, float x, float y, juce::Colour colour, int tolerance = 12) const
    {
        const auto p = at (x, y);
        return testing::pixelMatches (image, p.x, p.y, colour, tolerance);
    }
    /** Some pixel of the 3 x 3 around a design point has the colour. */
    bool near (const juce::Image& image, float x, float y, juce::Colour colour, int tolerance = 12) const
    {
        const auto p = at (x, y);
        // The margin is one pixel on each side whatever the scale, which absorbs antialiasing and
        // rounding of thin lines.
        return testing::pixelsNear (image, { p.x - 1, p.y - 1, 3, 3 }, colour, tolerance) > 0;
    }
    juce::Rectangle<int> area (float x, float y, float w, float h) const
    {
        // Uses the editor's own scaling, so expected bounds round exactly as the editor's layout
        // does.
        return Editor::scaledRectangle (s(), { x, y, w, h });
    }
    std::vector<const EffectsPage::Knob*> visibleKnobs()
    {
        std::vector<const EffectsPage::Knob*> list;
        // Keeps the page's own knob order, which the section test compares together with the
        // titles. isVisible() is the knob's own flag and does not depend on its parents.
        for (const auto& k : P::knobs (page()))
            if (k->slider.isVisible())
            {
                list.push_back (k.get());
            }
        return list;
    }
};

/** The smallest largest-channel difference between the colour and a pixel of the area. */
int closest (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    // Larger than any channel difference, so an empty area returns 256 and matches nothing. A
    // pixel that is off by 3, 10 and 0 in its channels counts as 10; an exact match gives 0.
    int best = 256;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            best = std::min (best, std::max ({ std::abs (c.getRed() - colour.getRed()),
                                               std::abs (c.getGreen() - colour.getGreen()),
                                               std::abs (c.getBlue() - colour.getBlue()) }));
        }
    return best;
}

/** The EQ well's mapping of frequency and gain to design coordinates. */
float eqX (double f)
{
    // Logarithmic from 20 Hz at 362 to 20 kHz at 825, a ratio of 1000 over 463 units. 250 Hz lands
    // at about 531.3 and 1 kHz at about 624.2.
    return 362.0f + 463.0f * (float) (std::log (f / 20.0) / std::log (1000.0));
}
float eqY (double dB)
{
    // 0 dB is at 290 and 18 dB spans 85 units, with y growing downwards: +18 dB is at 205, -18 dB
    // at 375 and +12 dB at about 233.3.
    return 290.0f - (float) (dB / 18.0) * 85.0f;
}
} // namespace

TEST (DrumsEffects, ValueFormats)
{
    using F = ValueFormat;
    struct Case
    {
        F format;
        float value;
        const char* text;
    };
    // The cases sit on the edges of each format. The unit follows the unrounded value, so 999.6
    // stays in Hz as "1000 Hz", and 9999 keeps two decimals as "10.00 kHz". Exact halves go to the
    // even digit: 80.5 gives 80, 24.5 gives 24, 25.5 gives 26. A value that rounds to zero carries
    // no sign, a ratio drops a zero decimal, and a level of -59.9 still reads "Off".
    const Case cases[] = {
        { F::frequency, 999.4f, "999 Hz" },
        { F::frequency, 999.6f, "1000 Hz" },
        { F::frequency, 1000.0f, "1.00 kHz" },
        { F::frequency, 12500.0f, "12.5 kHz" },
        { F::frequency, 9999.0f, "10.00 kHz" },
        { F::frequency, 80.5f, "80 Hz" },
        { F::signedDecibels, 0.04f, "0.0 dB" },
        { F::signedDecibels, 0.06f, "+0.1 dB" },
        { F::signedDecibels, -3.0f, "-3.0 dB" },
        { F::twoDecimals, 0.707f, "0.71" },
        { F::wholeDecibels, -18.5f, "-18 dB" },
        { F::wholeDecibels, -17.6f, "-18 dB" },
        { F::ratio, 4.02f, "4:1" },
        { F::ratio, 2.5f, "2.5:1" },
        { F::ratio, 19.96f, "20:1" },
        { F::milliseconds, 9.94f, "9.9 ms" },
        { F::milliseconds, 10.4f, "10 ms" },
        { F::milliseconds, 0.1f, "0.1 ms" },
        { F::decibels, 6.0f, "6.0 dB" },
        { F::decibels, -0.25f, "-0.2 dB" },
        { F::percent, 24.5f, "24 %" },
        { F::percent, 25.5f, "26 %" },
        { F::levelOrOff, -60.0f, "Off" },
        { F::levelOrOff, -59.9f, "Off" },
        { F::levelOrOff, -59.8f, "-59.8 dB" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (valueText (c.format, c.value), c.text) << (int) c.format << " " << c.value;
}

TEST (DrumsEffects, CurvesAndMeterLength)
{
    // Steps of 0.5 are exact in binary, so the loop hits -3 itself, the last input at which the
    // second curve must still equal its input.
    for (float e = -48.0f; e <= 0.0f; e += 0.5f)
    {
        // A ratio of 1 never compresses: the diagonal, shifted by the makeup.
        EXPECT_FLOAT_EQ (EffectsPage::compressorCurve (e, -20.0f, 1.0f, 6.0f), e + 6.0f) << e;
        // The knee starts 3 dB under the threshold.
        if (e <= -3.0f)
        {
            EXPECT_FLOAT_EQ (EffectsPage::compressorCurve (e, 0.0f, 4.0f, 0.0f), e) << e;
        }
        else
        {
            EXPECT_LT (EffectsPage::compressorCurve (e, 0.0f, 4.0f, 0.0f), e) << e;
        }
    }
    // At the threshold the input is 3 dB into a knee 6 dB wide, and the quadratic knee gives 3 * 3
    // / (2 * 6) = 0.75 times the slope change. For a ratio of 4 that is 0.75 * (0.25 - 1) =
    // -0.5625 dB.
    for (float ratio : { 2.0f, 4.0f, 20.0f })
        EXPECT_NEAR (EffectsPage::compressorCurve (-18.0f, -18.0f, ratio, 0.0f) + 18.0f,
                     0.75f * (1.0f / ratio - 1.0f), 1e-5f)
            << ratio;
    // Far above the knee the slope is 1 / ratio.
    EXPECT_NEAR (EffectsPage::compressorCurve (-6.0f, -30.0f, 4.0f, 0.0f), -30.0f + 24.0f / 4.0f, 1e-4f);

    // Without drive the curve is the identity at every mix tested. With full drive, the mix
    // decides: 0.25 rises above 0.9 when fully wet and stays 0.25 when fully dry.
    for (float mix : { 0.0f, 50.0f, 100.0f })
        for (float u = -1.0f; u <= 1.0f; u += 0.125f)
            EXPECT_NEAR (EffectsPage::saturationCurve (u, 0.0f, mix), u, 1e-6f) << mix << " " << u;
    EXPECT_GT (EffectsPage::saturationCurve (0.25f, 100.0f, 100.0f), 0.9f);
    EXPECT_NEAR (EffectsPage::saturationCurve (0.25f, 100.0f, 0.0f), 0.25f, 1e-6f);

    struct Meter
    {
        float gr, length;
    };
    // 24 dB of reduction fills the 463 units, so -12 dB gives half, 231.5. More reduction is held
    // at full length, and a positive reading at 0.
    for (const auto& m : { Meter { -30.0f, 463.0f }, Meter { -24.0f, 463.0f }, Meter { -12.0f, 231.5f },
                           Meter { 0.0f, 0.0f }, Meter { 3.0f, 0.0f } })
        EXPECT_FLOAT_EQ (EffectsPage::meterLength (m.gr), m.length) << m.gr;
}

TEST (DrumsEffects, SectionsShowTheirOwnKnobs)
{
    EffectsRig rig;
    auto& page = rig.page();
    EXPECT_EQ (page.selected(), 1);
    EXPECT_FALSE (P::roomTypeBox (page).isVisible());
    struct Section
    {
        int index;
        std::vector<juce::String> titles;
    };
    const Section sections[] = {
        { 0,
          { "EQ Low Shelf frequency", "EQ Low Shelf gain", "EQ Low Mid frequency", "EQ Low Mid gain",
            "EQ Low Mid Q", "EQ High Mid frequency", "EQ High Mid gain", "EQ High Mid Q",
            "EQ High Shelf frequency", "EQ High Shelf gain" } },
        { 1,
          { "Compressor Threshold", "Compressor Ratio", "Compressor Attack", "Compressor Release",
            "Compressor Makeup" } },
        { 2, { "Saturation Drive", "Saturation Mix", "Saturation Output" } },
        { 3, { "Room Room", "Room Overheads", "Room Width" } },
    };
    // The page starts on section 1 and the clicks go 0, 1, 2, 3 twice, so each click moves to a
    // different section and the wait below cannot pass on an old selection.
    for (bool useRows : { false, true })
        for (const auto& section : sections)
        {
            auto& button = (useRows ? P::rowButtons (page) : P::cardButtons (page))[(size_t) section.index];
            button.triggerClick();
            ASSERT_TRUE (testing::runMessagesUntil ([&] { return page.selected() == section.index; }))
                << button.getTitle();
            std::vector<juce::String> shown;
            for (const auto* k : rig.visibleKnobs())
                shown.push_back (k->slider.getTitle());
            EXPECT_EQ (shown, section.titles) << button.getTitle();
            EXPECT_EQ (P::roomTypeBox (page).isVisible(), section.index == 3) << button.getTitle();
        }

    EXPECT_EQ (P::cardButtons (page)[2].getTitle(), "Choose Saturation");
    EXPECT_EQ (P::rowButtons (page)[2].getTitle(), "Choose Saturation from the list");
    EXPECT_EQ (P::rowButtons (page)[2].getTooltip(), "Show the Saturation controls");
    EXPECT_EQ (P::cardSwitches (page)[0].getTitle(), "EQ on");
    EXPECT_EQ (P::rowSwitches (page)[0].getTooltip(), "Switch the EQ on or off");
    // An index outside the range is clamped to the first or last section and does not read past
    // the names.
    EXPECT_STREQ (EffectsPage::sectionName (-1), "EQ");
    EXPECT_STREQ (EffectsPage::sectionName (9), "Room");
}

TEST (DrumsEffects, KnobsSitAtTheirDesignPlacesAtEveryWidth)
{
    struct Place
    {
        const char* id;
        int section;
        float cx, cy;
    };
    const Place places[] = { { "eq1freq", 0, 390.5f, 450 }, { "eq2q", 0, 534.5f, 535 },
                             { "eq4gain", 0, 793.5f, 450 }, { "comprelease", 1, 686, 372 },
                             { "satout", 2, 794, 310 },     { "width", 3, 660, 300 } };
    // 788 gives a scale that is not a whole number, about 0.7505, where rounding shows; 2100
    // doubles everything.
    for (int width : { 1050, 788, 2100 })
    {
        EffectsRig rig (width);
        auto& page = rig.page();
        EXPECT_EQ (page.getBounds(), rig.area (200, 46, 639, 564)) << width;
        for (const auto& p : places)
        {
            page.selectSection (p.section);
            for (const auto& k : P::knobs (page))
                if (k->parameterId == p.id)
                {
                    // Slider bounds are relative to the page, the design places to the editor, so
                    // the page's position is added. Bounds are whole pixels, so a centre can be
                    // off by a fraction; 1.5 pixels allows for that.
                    const auto inEditor = k->slider.getBounds() + page.getPosition();
                    EXPECT_NEAR (inEditor.getCentreX(), p.cx * rig.s(), 1.5f) << p.id << " " << width;
                    EXPECT_NEAR (inEditor.getCentreY(), p.cy * rig.s(), 1.5f) << p.id << " " << width;
                    EXPECT_EQ ((float) k->slider.getProperties()["domeRatio"], 0.76f);
                    // Compared exactly, so the page has to hand its sliders the same float scale
                    // that the editor's width divided by 1050 gives.
                    EXPECT_EQ ((float) k->slider.getProperties()["scale"], rig.s());
                }
        }
        page.selectSection (3);
        EXPECT_EQ (P::roomTypeBox (page).getBounds() + page.getPosition(), rig.area (362, 205, 140, 28))
            << width;
    }
}

TEST (DrumsEffects, SwitchesToggleInOneGestureAndLightTheCard)
{
    EffectsRig rig;
    auto& page = rig.page();
    struct Switch
    {
        int section;
        const char* id;
    };
    for (const auto& sw : { Switch { 0, "fxeq" }, Switch { 1, "fxcomp" }, Switch { 2, "fxsat" } })
        for (bool row : { false, true })
        {
            // A fresh counter for every click, so the count of one belongs to this click alone.
            // The card switch and then the row switch flip the same parameter, which brings it
            // back to where it started.
            fixtures::GestureCounter gestures (*rig.processor);
            const float before = rig.value (sw.id);
            (row ? P::rowSwitches (page) : P::cardSwitches (page))[(size_t) sw.section].triggerClick();
            ASSERT_TRUE (testing::runMessagesUntil ([&] { return rig.value (sw.id) != before; })) << sw.id;
            EXPECT_EQ (rig.value (sw.id), before > 0.5f ? 0.0f : 1.0f);
            EXPECT_EQ (gestures.beginsOf (sw.id), 1) << sw.id;
            // Counted over all parameters: a gesture left open on any of them makes the two sizes
            // differ.
            EXPECT_EQ (gestures.begun.size(), gestures.ended.size());
        }

    rig.set ("fxeq", 1.0f);
    rig.set ("fxcomp", 0.0f);
    // The EQ card's icon dot and the compressor card's polyline middle point.
    for (auto theme : testing::allThemes)
    {
        const auto image = testing::paintInTheme (*rig.editor, theme);
        testing::ScopedTheme scoped (theme);
        const auto gold = tokenColour ("--value-arc-gold"), muted = tokenColour ("--muted");
        const auto text = tokenColour ("--text");
        // The EQ is on and the compressor off, so gold is expected in the first card and must be
        // absent from the whole icon of the second. The middle of the polyline lies at 396.3 +
        // 0.55 * 84 = 442.5.
        EXPECT_TRUE (rig.pixelIs (image, 259.2f, 115, gold)) << theme;
        EXPECT_TRUE (rig.near (image, 396.3f + 0.55f * 84.0f, 119.5f, muted, 12)) << theme;
        EXPECT_EQ (testing::pixelsNear (image, rig.area (396.3f, 106, 84, 31), gold, 30), 0) << theme;
        // The active card's name is in the text colour, the inactive one's dimmed towards muted.
        const auto dimmed = text.interpolatedWith (muted, 0.4f);
        const auto activeName = rig.area (256, 68, 78, 28), dimmedName = rig.area (418.3f, 68, 78, 28);
        // Thin antialiased letters may hold no pixel of the pure text colour, so the nearest
        // distances are compared with each other instead of against a fixed tolerance.
        EXPECT_LT (closest (image, activeName, text), closest (image, dimmedName, text)) << theme;
        EXPECT_LT (closest (image, dimmedName, dimmed), closest (image, dimmedName, text)) << theme;
    }
}

TEST (DrumsEffects, RoomOffAndOn)
{
    EffectsRig rig;
    rig.page().selectSection (3);
    rig.set ("room", -60.0f);
    rig.set ("overheads", -60.0f);
    EXPECT_FALSE (rig.page().sectionActive (3));
    EXPECT_EQ (testing::textsNotShown (*rig.editor, { "Off", "Off", "Room type" }), "");
    // Cards repeat every 162.3 units from 214, and the dot sits 22 units into the card: the fourth
    // one is at 214 + 486.9 + 22 = 722.9.
    const float roomDot = 214.0f + 3.0f * 162.3f + 22.0f;
    for (float level : { -60.0f, -59.8f })
    {
        // The overheads stay at -60 throughout, so raising the room level alone has to light the
        // section. The two levels lie on either side of -59.9, the point up to which the readout
        // says "Off".
        rig.set ("room", level);
        for (auto theme : testing::allThemes)
        {
            const auto image = testing::paintInTheme (*rig.editor, theme);
            testing::ScopedTheme scoped (theme);
            const auto dot = tokenColour (level > -59.9f ? "--value-arc-gold" : "--muted");
            EXPECT_TRUE (rig.pixelIs (image, roomDot, 82, dot)) << level << " card, theme " << theme;
            EXPECT_TRUE (rig.pixelIs (image, 226, 305, dot)) << level << " row, theme " << theme;
        }
    }
    EXPECT_EQ (testing::textsNotShown (*rig.editor, { "-59.8 dB", "Off" }), "");
}

TEST (DrumsEffects, EqCurveFollowsTheBands)
{
    EffectsRig rig;
    rig.page().selectSection (0);
    rig.set ("fxeq", 1.0f);
    for (auto theme : testing::allThemes)
    {
        const auto image = testing::paintInTheme (*rig.editor, theme);
        testing::ScopedTheme scoped (theme);
        // Flat bands: the curve lies on the 0 dB line away from the handles.
        EXPECT_TRUE (rig.near (image, eqX (40), 290, tokenColour ("--value-arc-gold"), 30)) << theme;
        EXPECT_TRUE (rig.near (image, eqX (1000), 290, tokenColour ("--value-arc-gold"), 30)) << theme;
    }

    rig.set ("eq2freq", 250.0f);
    rig.set ("eq2gain", 12.0f);
    for (auto theme : testing::allThemes)
    {
        const auto image = testing::paintInTheme (*rig.editor, theme);
        testing::ScopedTheme scoped (theme);
        // The handle sits 12 dB up at 250 Hz, its ring in gold, and the curve passes under it.
        EXPECT_TRUE (rig.pixelIs (image, eqX (250), eqY (12), tokenColour ("--panel"), 8)) << theme;
        EXPECT_TRUE (rig.near (image, eqX (250) + 4.5f, eqY (12), tokenColour ("--value-arc-gold"))) << theme;
        EXPECT_FALSE (rig.near (image, eqX (250), 290, tokenColour ("--value-arc-gold"), 30)) << theme;
    }
    const double f = 250.0;
    double dB = 0.0;
    // Asks the page's equaliser itself for its gain at 250 Hz, apart from any drawing. 0.2 dB is
    // allowed around the band's 12 dB.
    P::displayEq (rig.page()).responseCurve (&f, 1, &dB, 1);
    EXPECT_NEAR (dB, 12.0, 0.2);

    // Every band at its extreme keeps the curve inside the well (between the handles at 250 and
    // 2500 Hz it is clamped one unit inside).
    for (int b = 1; b <= 4; ++b)
        rig.set ("eq" + juce::String (b) + "gain", 18.0f);
    // A low Q widens the two middle bands until they overlap, so their gains add up to more than
    // 18 dB between them and the curve would leave the well if it were not held.
    rig.set ("eq2q", 0.3f);
    rig.set ("eq3q", 0.3f);
    for (auto theme : testing::allThemes)
    {
        const auto image = testing::paintInTheme (*rig.editor, theme);
        testing::ScopedTheme scoped (theme);
        const auto gold = tokenColour ("--value-arc-gold");
        // The well's top edge is at 205. Rows 197 to 203 must hold no gold, rows 205 to 207 must
        // hold the clamped curve. The columns 600 to 669 lie between the two middle handles at
        // about 531 and 686, so their rings are not counted.
        EXPECT_EQ (testing::pixelsNear (image, rig.area (600, 197, 70, 7), gold, 30), 0) << theme;
        EXPECT_GT (testing::pixelsNear (image, rig.area (600, 205, 70, 3), gold, 30), 0) << theme;
    }
    for (int b = 1; b <= 4; ++b)
        rig.set ("eq" + juce::String (b) + "gain", -18.0f);
    for (auto theme : testing::allThemes)
    {
        const auto image = testing::paintInTheme (*rig.editor, theme);
        testing::ScopedTheme scoped (theme);
        const auto gold = tokenColour ("--value-arc-gold");
        // The mirror case at the bottom edge, 375: nothing gold from 376 on, and the curve within
        // rows 372 to 374.
        EXPECT_EQ (testing::pixelsNear (image, rig.area (600, 376, 70, 10), gold, 30), 0) << theme;
        EXPECT_GT (testing::pixelsNear (image, rig.area (600, 372, 70, 3), gold, 30), 0) << theme;
    }
}

TEST (DrumsEffects, CompressorAndSaturationCurvesDrawOnTheDiagonal)
{
    EffectsRig rig;
    rig.set ("fxcomp", 1.0f);
    rig.set ("fxsat", 1.0f);
    // A ratio of 1 without makeup, and no drive at a full mix, both return the input unchanged, so
    // either curve must coincide with its plot's diagonal.
    rig.set ("compratio", 1.0f);
    rig.set ("compmakeup", 0.0f);
    rig.set ("satdrive", 0.0f);
    rig.set ("satmix", 100.0f);
    for (int section : { 1, 2 })
    {
        rig.page().selectSection (section);
        // The plots' diagonals run from (L, B) to (L + PW, T).
        const float L = section == 1 ? 390.0f : 380.0f, B = section == 1 ? 420.0f : 422.0f;
        const float PW = section == 1 ? 174.0f : 194.0f, PH = section == 1 ? 190.0f : 194.0f;
        for (auto theme : testing::allThemes)
        {
            const auto image = testing::paintInTheme (*rig.editor, theme);
            testing::ScopedTheme scoped (theme);
            // For the compressor, 0.3 is the point (390 + 52.2, 420 - 57) = (442.2, 363).
            for (float p : { 0.3f, 0.55f, 0.8f })
                EXPECT_TRUE (rig.near (image, L + p * PW, B - p * PH, tokenColour ("--value-arc-gold")))
                    << section << " " << p << " theme " << theme;
        }
    }
    // Switched off, the compressor curve is muted.
    rig.set ("fxcomp", 0.0f);
    rig.page().selectSection (1);
    const auto image = testing::paintInTheme (*rig.editor, 0);
    testing::ScopedTheme scoped (0);
    // The area is the compressor's whole plot: its top is 420 - 190 = 230.
    EXPECT_EQ (
        testing::pixelsNear (image, rig.area (390, 230, 174, 190), tokenColour ("--value-arc-gold"), 30), 0);
}

TEST (DrumsEffects, MeterFillsAndRepaintsOnlyItsStrip)
{
    for (int width : { 1050, 2100 })
    {
        EffectsRig rig (width);
        auto& page = rig.page();
        float reading = 0.0f;
        page.gainReduction = [&] { return reading; };
        // isShowing() needs a window on the desktop as well as visible parents, so the editor gets
        // one for this part and gives it up again at the end of the loop.
        rig.editor->addToDesktop (0);
        rig.editor->setVisible (true);
        ASSERT_TRUE (page.isShowing());
        std::vector<juce::Rectangle<int>> areas;
        page.repainted = [&] (juce::Rectangle<int> area) { areas.push_back (area); };
        page.tick(); // the first tick takes in every value
        ASSERT_EQ (areas.size(), 1u);
        EXPECT_EQ (areas[0], page.getLocalBounds());
        areas.clear();
        page.tick();
        EXPECT_TRUE (areas.empty()) << "an idle page repaints";

        // In page coordinates. With the page at (200, 46) the strip starts at (362, 458) in the
        // editor, the same left edge the fill checks below use.
        const auto strip =
            (juce::Rectangle<float> (162, 412, 463, 36) * rig.s()).getSmallestIntegerContainer();
        EXPECT_EQ (page.meterStrip(), strip);
        struct Step
        {
            float gr;
            bool repaints;
        };
        // The order matters, as each reading is compared with the one before. -3.01 and -3.04 both
        // read -3.0, so the second repaints nothing; -3.06 reads -3.1 and repaints; repeating it
        // does not.
        for (const auto& step : { Step { -3.01f, true }, Step { -3.04f, false }, Step { -3.06f, true },
                                  Step { -3.06f, false }, Step { 0.0f, true } })
        {
            areas.clear();
            reading = step.gr;
            page.tick();
            if (step.repaints)
            {
                ASSERT_EQ (areas.size(), 1u) << step.gr;
                EXPECT_EQ (areas[0], strip) << step.gr;
            }
            else
            {
                EXPECT_TRUE (areas.empty()) << step.gr;
            }
        }

        // Another section does not watch the meter.
        page.selectSection (0);
        // This tick takes in the change of section, so that whatever is recorded after the clear
        // could come only from the new reading.
        page.tick();
        areas.clear();
        reading = -10.0f;
        page.tick();
        EXPECT_TRUE (areas.empty());
        rig.editor->removeFromDesktop();
    }

    EffectsRig rig;
    float reading = 0.0f;
    rig.page().gainReduction = [&] { return reading; };
    struct Fill
    {
        float gr, length;
    };
    // Each end of the bar is probed 4 units to either side, clear of its antialiased edge. For -12
    // dB the end is at 362 + 231.5 = 593.5, so 589.5 must be bar and 597.5 track. A full meter has
    // no track to probe and an empty one no bar, which the two conditions below leave out.
    for (const auto& f :
         { Fill { -30.0f, 463.0f }, Fill { -12.0f, 231.5f }, Fill { 0.0f, 0.0f }, Fill { 2.0f, 0.0f } })
    {
        reading = f.gr;
        for (auto theme : testing::allThemes)
        {
            const auto image = testing::paintInTheme (*rig.editor, theme);
            testing::ScopedTheme scoped (theme);
            const auto bar = tokenColour ("--plugin-band-high"), track = tokenColour ("--surface");
            if (f.length > 10.0f)
            {
                EXPECT_TRUE (rig.pixelIs (image, 362.0f + f.length - 4.0f, 485, bar, 6))
                    << f.gr << " " << theme;
            }
            if (f.length < 450.0f)
            {
                EXPECT_TRUE (rig.pixelIs (image, 362.0f + f.length + 4.0f, 485, track, 6))
                    << f.gr << " " << theme;
            }
        }
    }
    // An exact half again, rounded to the even digit: -6.25 reads "-6.2 dB".
    reading = -6.25f;
    EXPECT_EQ (testing::textsNotShown (*rig.editor, { "Gain reduction", "-6.2 dB" }), "");
}

TEST (DrumsEffects, AutomationRepaintsThePageOnceAndOnlyWhileItShows)
{
    EffectsRig rig;
    auto& page = rig.page();
    rig.editor->addToDesktop (0);
    rig.editor->setVisible (true);
    int repaints = 0;
    page.repainted = [&] (juce::Rectangle<int>) { ++repaints; };
    page.tick();
    repaints = 0;
    rig.set ("compthresh", -30.0f);
    // The first tick notices the new threshold and repaints; the second must find nothing changed.
    // One repaint over both shows that the value was remembered.
    page.tick();
    page.tick();
    EXPECT_EQ (repaints, 1);

    for (int tab : { 0, 1 })
    {
        A::tabs (*rig.editor)[(size_t) tab].triggerClick();
        ASSERT_TRUE (testing::runMessagesUntil ([&] { return A::page (*rig.editor) == tab; }));
        EXPECT_FALSE (page.isVisible());
        repaints = 0;
        // Two different drives, so there is a real change waiting on each of the hidden tabs.
        rig.set ("satdrive", tab == 0 ? 60.0f : 70.0f);
        page.tick();
        EXPECT_EQ (repaints, 0) << tab;
    }
    // A value that changed while hidden shows when the page comes back.
    A::tabs (*rig.editor)[2].triggerClick();
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return A::page (*rig.editor) == 2; }));
    // The counter was 0 when the page was last hidden, so the one repaint covers the return and
    // this tick together. If a hidden tick took the value as seen, the page could come back with
    // nothing to repaint.
    page.tick();
    EXPECT_EQ (repaints, 1);
    rig.editor->removeFromDesktop();
}

TEST (DrumsEffects, DraggingThresholdIsOneGesture)
{
    EffectsRig rig;
    fixtures::GestureCounter gestures (*rig.processor);
    // The pointer stays valid for the test because the page owns the knob and the rig outlives its
    // use. The compressor is the section shown at the start, so this knob is on screen.
    juce::Slider* threshold = nullptr;
    for (const auto& k : P::knobs (rig.page()))
        if (k->parameterId == "compthresh")
        {
            threshold = &k->slider;
        }
    ASSERT_NE (threshold, nullptr);
    const float before = rig.value ("compthresh");
    const juce::Point<float> down (22 * rig.s(), 22 * rig.s());
    testing::mouseDown (*threshold, down);
    // Eight moves upwards, 5 to 40 pixels from the press. They must all fall in the gesture opened
    // by the press, so the drag leaves one begin and one end over all parameters.
    for (int dy = 5; dy <= 40; dy += 5)
        testing::mouseDrag (*threshold, down, down.translated (0, (float) -dy));
    testing::mouseUp (*threshold, down, down.translated (0, -40));
    EXPECT_GT (rig.value ("compthresh"), before);
    EXPECT_EQ (gestures.beginsOf ("compthresh"), 1);
    EXPECT_EQ (gestures.begun.size(), 1);
    EXPECT_EQ (gestures.ended.size(), 1);
    // The readout is compared with the formatted parameter value, so the test does not depend on
    // how far 40 pixels turn the knob.
    EXPECT_EQ (testing::textsNotShown (*rig.editor,
                                       { valueText (ValueFormat::wholeDecibels, rig.value ("compthresh")) }),
               "");
}

TEST (DrumsEffects, ScreenshotsOfEverySectionInEachTheme)
{
    EffectsRig rig;
    rig.set ("fxeq", 1.0f);
    rig.set ("fxcomp", 1.0f);
    rig.set ("eq2gain", 6.0f);
    rig.set ("eq4gain", -4.0f);
    rig.page().gainReduction = [] { return -7.5f; };
    // The folder comes from a macro set outside this code. Creating it also succeeds when it
    // already exists, and names such as "face-effects-eq-theme0.png" are the same on each run.
    const juce::File folder (CORVANE_DRUMS_ARTIFACTS);
    ASSERT_TRUE (folder.createDirectory());
    for (int section = 0; section < EffectsPage::sectionCount; ++section)
    {
        rig.page().selectSection (section);
        for (auto theme : testing::allThemes)
        {
            const auto image = testing::paintInTheme (*rig.editor, theme);
            const auto file = folder.getChildFile (
                "face-effects-" + juce::String (EffectsPage::sectionName (section)).toLowerCase() + "-theme" +
                juce::String (theme) + ".png");
            EXPECT_TRUE (testing::writePng (image, file));
        }
    }
    // The loop ends on the last section, Room, which is the one that shows the "Room type" label.
    EXPECT_EQ (
        testing::textsNotShown (*rig.editor, { "EQ", "Compressor", "Saturation", "Room", "Room type" }), "");
}
} // namespace corvane::drums
