/*
 * Drives the equaliser's editor through its public face: tests open it on a prepared processor,
 * feed in clicks, wheel turns, parameter values or meter peaks, and call tick() by hand to let it
 * poll. They then read back parameters, editor state, repaint regions or single pixels of a
 * painted image. Pixel positions are in units of a face 1050 wide and 700 high, so at 2100 by 1400
 * one unit is two pixels. Saved settings must be in the processor's state before open(), because
 * that call builds the editor.
 */
#include "effects/eq/editor/tests/EqEditorSupport.h"

#include "effects/face/SelectedBox.h"
#include "plugin/drawing/BandParameterId.h"
#include "plugin/drawing/FacePainters.h"
#include "testing/MissingGlyphs.h"

namespace corvane::eq
{
namespace
{
using corvane::testing::ScopedTheme;
using testing::OpenEq;

// outputPeaks() hands out a const reference, so the cast is what lets a test write levels. The
// next tick() then picks them up from the same object.
Processor::Peaks& peaksOf (Processor& processor)
{
    // The audio thread's side of the meters, stood in for by the test.
    return const_cast<Processor::Peaks&> (processor.outputPeaks());
}

TEST (EqEditor, ASavedSizeIsKeptWithinTheLimits)
{
    OpenEq eq;
    // Set before open(), as the size is taken up while the editor is built. Width and height are
    // limited separately: 3000 comes down to 2100, twice the design width, and 300 goes up to 525,
    // three quarters of the design height. The result is therefore not in the 3:2 shape of the
    // design.
    eq.processor.parameterState().state.setProperty ("editorWidth", 3000, nullptr);
    eq.processor.parameterState().state.setProperty ("editorHeight", 300, nullptr);
    auto& editor = eq.open();
    EXPECT_EQ (editor.getWidth(), 2100);
    EXPECT_EQ (editor.getHeight(), 525);
}

TEST (EqEditor, MonitorButtonsSetTheirModes)
{
    OpenEq eq;
    eq.open();
    // Stereo comes last so that its 0 is a change from Mono's 1 and not a value that was there
    // before any click.
    for (const auto& [title, value] : std::vector<std::pair<const char*, float>> {
             { "Delta", 2.0f }, { "Mono", 1.0f }, { "Stereo", 0.0f } })
    {
        eq.click (title);
        EXPECT_EQ (eq.plain (ids::monitor), value) << title;
    }
}

TEST (EqEditor, BandLabelsFollowTypeAndFrequency)
{
    OpenEq eq;
    // Joins the labels of all bands in band order, so one comparison also catches a label that
    // moved to another band. It needs no editor, as the labels are worked out from the parameters.
    const auto labels = [&]
    {
        juce::StringArray all;
        for (int band = 0; band < bandCount; ++band)
            all.add (bandLabel (eq.processor.parameterState(), band));
        return all.joinIntoString (", ");
    };
    EXPECT_EQ (labels(), "Low Shelf, Bell 1, Bell 2, Bell 3, Presence, High Shelf");
    // A bell's number counts only the bells without a name of their own. Band 2 at 4000 Hz turns
    // into Presence, so band 3, which was Bell 2, becomes Bell 1 and band 4 becomes Bell 2. Band 5
    // at 12500 Hz changes from Presence to Air, while the types of bands 1 and 6 give Low Cut and
    // High Cut whatever their frequency.
    testing::apply (eq.processor, { { "band1_type", 4.0f },
                                    { "band2_freq", 4000.0f },
                                    { "band3_freq", 650.0f },
                                    { "band5_freq", 12500.0f },
                                    { "band6_type", 3.0f } });
    EXPECT_EQ (labels(), "Low Cut, Presence, Bell 1, Bell 2, Air, High Cut");
}

TEST (EqEditor, TheBandControlsFollowTheSelectedBand)
{
    OpenEq eq;
    auto& editor = eq.open();
    // Remembered to show later that the knob, now bound to band 4, no longer writes to the band it
    // served before the click.
    const auto first = eq.plain ("band1_freq");
    eq.click ("Band 4");
    // Titles count from 1 and indices from 0, so "Band 4" is index 3. The editor and the curve
    // must agree on it.
    EXPECT_EQ (editor.selectedBandIndex(), 3);
    EXPECT_EQ (editor.curve().selectedBand(), 3);
    // The synchronous notification runs the listeners before setValue returns, so the parameter
    // can be read on the next line without running messages.
    editor.knob (0).setValue (2345.0, juce::sendNotificationSync);
    EXPECT_NEAR (eq.plain ("band4_freq"), 2345.0f, 0.5f);
    EXPECT_EQ (eq.plain ("band1_freq"), first);
    // Combo box ids start at 1, since 0 means nothing is selected; id 6 is therefore type value 5.
    editor.typeSelector().setSelectedId (6, juce::sendNotificationSync);
    EXPECT_EQ (eq.plain ("band4_type"), 5.0f);
    EXPECT_EQ (eq.plain ("band1_type"), 1.0f);
}

TEST (EqEditor, AnalyserSettingsComeFromTheState)
{
    // One saved text and what the editor must make of it: three flags, then smoothing and range.
    struct Case
    {
        const char* text;
        std::array<bool, 3> flags;
        double smoothing, range;
    };
    // The first text has numbers out of range: 250 is limited to 100 and 10 is raised to 36. The
    // second has three fields instead of five and is dropped whole, so even its readable flags
    // 0,1,1 give way to the defaults. In the third only the unreadable flag turns to false, and 40
    // and 90 are kept.
    for (const auto& c : { Case { "0,1,1,250,10", { false, true, true }, 100.0, 36.0 },
                           Case { "0,1,1", { true, false, false }, 60.0, 72.0 },
                           Case { "1,x,0,40,90", { true, false, false }, 40.0, 90.0 } })
    {
        OpenEq eq;
        eq.processor.parameterState().state.setProperty ("analyzer", c.text, nullptr);
        auto& editor = eq.open();
        EXPECT_EQ (editor.analyserFlags(), c.flags) << c.text;
        EXPECT_EQ (editor.analyserKnob (0).getValue(), c.smoothing) << c.text;
        EXPECT_EQ (editor.analyserKnob (1).getValue(), c.range) << c.text;
        // The range is a positive span below 0 dB, so the curve's floor is its negative: a range
        // of 36 puts the floor at -36.
        EXPECT_EQ (editor.curve().analyserFloor(), -(float) c.range) << c.text;
    }
}

TEST (EqEditor, AnAnalyserFlagSurvivesAStateRoundTrip)
{
    // Outlives the inner block, so the first processor and its editor are gone before the second
    // pair starts and the flag can only travel in these bytes.
    juce::MemoryBlock saved;
    {
        OpenEq eq;
        eq.open();
        eq.click ("Pre");
        // Saved while the editor is still open: the click itself must have written the flag to the
        // state, not the closing of the editor.
        eq.processor.getStateInformation (saved);
    }
    OpenEq restored;
    // Restored before open(), because the editor reads the flags when it is built. Spectrum is on
    // by default, so with Pre added the first two flags are true.
    restored.processor.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (restored.open().analyserFlags(), (std::array<bool, 3> { true, true, false }));
}

TEST (EqEditor, ClosingMidAuditionEndsIt)
{
    OpenEq eq;
    auto& curve = eq.open().curve();
    const auto handle = curve.handlePosition (2);
    // A right press on a handle solos its band for as long as it is held. No release follows,
    // which leaves ending the solo to the editor's destructor.
    corvane::testing::mouseDown (curve, handle, juce::ModifierKeys::rightButtonModifier);
    // Without a solo under way the last check would pass for nothing, hence the assertion. -1
    // stands for no solo.
    ASSERT_EQ (eq.processor.soloBand().load(), 2);
    eq.editor.reset();
    EXPECT_EQ (eq.processor.soloBand().load(), -1);
}

TEST (EqEditor, ReadoutTexts)
{
    // The unit is chosen before rounding: 999.6 is below 1000, so it stays in Hz and reads "1000
    // Hz", while 1000.0 reads "1 kHz".
    const std::vector<std::pair<double, const char*>> frequencies {
        { 999.6, "1000 Hz" }, { 80.2, "80 Hz" }, { 1000.0, "1 kHz" }, { 12500.0, "12.5 kHz" }
    };
    for (const auto& [hz, text] : frequencies)
        EXPECT_EQ (frequencyReadout (hz), text) << hz;
    // Zeros at the end are dropped: 3.04 with one decimal rounds to 3.0 and reads "3". Zero
    // decimals does not mean a whole number, as 12.34 keeps its digits. That value is a float
    // widened to double, about 12.3400002, and the surplus digits must not show.
    const std::vector<std::tuple<double, int, const char*>> values {
        { 2.5, 1, "2.5" },     { 3.04, 1, "3" },       { 1.0, 1, "1" },
        { -0.25, 2, "-0.25" }, { 12.34f, 0, "12.34" }, { 100.0, 0, "100" }
    };
    for (const auto& [value, decimals, text] : values)
        EXPECT_EQ (formatValue (value, decimals), text) << value;
}

TEST (EqEditor, TheMeterHoldsAPeakAndFallsInFortyTicks)
{
    OpenEq eq;
    auto& editor = eq.open();
    // Full scale is 0 dB, and half of it is 20 * log10 (0.5) = -6.02 dB.
    peaksOf (eq.processor).left = 1.0f;
    peaksOf (eq.processor).right = 0.5f;
    editor.tick();
    EXPECT_EQ (editor.heldLevel (0), 0.0f);
    EXPECT_NEAR (editor.heldLevel (1), -6.02f, 0.01f);
    peaksOf (eq.processor).left = 0.0f;
    peaksOf (eq.processor).right = 0.0f;
    // From 0 to -48 dB in 40 ticks is 1.2 dB a tick on average. Evenly spread, 39 ticks leave the
    // level at -46.8, still above the floor, and the fortieth brings it to -48. Checking both
    // sides pins the count of ticks, not just the end.
    for (int i = 0; i < 39; ++i)
        editor.tick();
    EXPECT_GT (editor.heldLevel (0), -48.0f);
    editor.tick();
    EXPECT_NEAR (editor.heldLevel (0), -48.0f, 0.001f);
}

TEST (EqEditor, MeterBarsFillToTheirLevel)
{
    OpenEq eq;
    auto& editor = eq.open();
    editor.setSize (2100, 1400);
    // Reads a pixel in the left channel's bar at a design height. The factor 2 holds only for the
    // size set above.
    const auto at = [] (const juce::Image& image, float designY)
    { return image.getPixelAt (2 * 992, juce::roundToInt (2 * designY)); };
    const auto surface = perk::faceColour ("--surface"), low = perk::faceColour ("--plugin-band-low"),
               high = perk::faceColour ("--plugin-band-high");

    // -60 dB lies under the meter's floor of -48, so the bar must stay empty over its whole
    // height.
    peaksOf (eq.processor).left = juce::Decibels::decibelsToGain (-60.0f);
    editor.tick();
    auto image = eq.paint();
    for (const float y : { 95.0f, 120.0f, 170.0f })
        EXPECT_EQ (at (image, y), surface) << y;

    peaksOf (eq.processor).left = juce::Decibels::decibelsToGain (-3.0f);
    editor.tick();
    image = eq.paint();
    // Pairs of points close in on the two edges. At -3 dB the fill begins between 98.5 and 100.5,
    // and the colour changes from high to low between 133 and 134.5.
    EXPECT_EQ (at (image, 98.5f), surface);
    EXPECT_EQ (at (image, 100.5f), high);
    EXPECT_EQ (at (image, 133.0f), high);
    EXPECT_EQ (at (image, 134.5f), low);
    EXPECT_EQ (at (image, 181.0f), low);
}

TEST (EqEditor, TheFaceShowsSelectionMonitorAndFlags)
{
    // Checks the same design points in every theme at about 0.75, 1 and 2 times the design size,
    // with a fresh processor and editor for each pairing.
    for (const auto theme : corvane::testing::allThemes)
        for (const int width : { 788, 1050, 2100 })
        {
            OpenEq eq;
            testing::apply (eq.processor, { { ids::monitor, 0.0f }, { ids::bypass, 1.0f } });
            eq.processor.parameterState().state.setProperty ("analyzer", "1,0,1,60,72", nullptr);
            auto& editor = eq.open();
            // After the editor's theme link has read the appearance settings.
            ScopedTheme scoped (theme);
            // The integer division gives heights of 525, 700 and 1400, which keeps the 3:2 shape,
            // so a single factor s serves both axes.
            editor.setSize (width, width * 2 / 3);
            eq.click ("Band 3");
            const auto s = (float) width / 1050.0f;
            const auto image = eq.paint();
            const auto pixel = [&] (float x, float y)
            { return image.getPixelAt (juce::roundToInt (x * s), juce::roundToInt (y * s)); };

            // What the shared painters give inside a box, painted apart.
            juce::Image swatch (juce::Image::ARGB, 8, 8, true);
            {
                juce::Graphics g (swatch);
                paintSelectedBox (g, { 0, 0, 8, 8 });
            }
            const auto selected = swatch.getPixelAt (4, 4);
            // Wiped so that the second painter starts on an empty image and nothing of the first
            // box shows through.
            swatch.clear (swatch.getBounds());
            juce::Colour stripFill, stripInk;
            {
                juce::Graphics g (swatch);
                stripInk = drawing::selectedStrongColours (g, { 0, 0, 8, 8 }, 0.0f, juce::Colour (0xFF123456),
                                                           juce::Colour (0xFFF4F0DF));
            }
            stripFill = swatch.getPixelAt (4, 4);
            const auto where = "theme " + std::to_string (theme) + " width " + std::to_string (width);

            // A point inside a band's card, clear of its left edge: band 2 is read at x = 189 +
            // 190.8 + 80 = 459.8. Band 3 is selected, so index 2 gives the selected fill, which
            // later checks use as their reference.
            const auto card = [&] (int band)
            { return pixel (189.0f + 95.4f * (float) band + 80.0f, 372.0f); };
            const auto fill = card (2);
            EXPECT_NE (fill, card (0)) << where;
            // The first and last cards are both unselected and must look alike; this also shows
            // that the difference above comes from the selection.
            EXPECT_EQ (card (0), card (5)) << where;
            EXPECT_EQ (pixel (665, 124), selected) << where << " Spectrum on";
            EXPECT_NE (pixel (724, 124), selected) << where << " Pre off";
            EXPECT_EQ (pixel (769, 124), selected) << where << " Post on";
            EXPECT_EQ (pixel (440, 650), selected) << where << " Stereo lit";
            EXPECT_NE (pixel (373, 650), selected) << where << " Mono dark";
            EXPECT_EQ (pixel (571, 650), fill) << where << " Bypass filled";
            EXPECT_EQ (pixel (930, 8), theme == 0 ? fill : stripFill) << where << " preset box";
            if (width >= 1050)
            {
                EXPECT_EQ (pixel (307.5f, 40.0f), perk::faceColour ("--value-arc-gold")) << where;
            }
            if (width == 2100)
            {
                // Rounded down to stay on the thin edge line: 2 * (189 + 190.8 + 0.8) = 761.2
                // gives column 761, where the card itself starts at 759.6.
                EXPECT_EQ (image.getPixelAt ((int) std::floor (2.0f * (189.0f + 2 * 95.4f + 0.8f)), 2 * 398),
                           perk::faceColour ("--value-arc-gold"))
                    << where;
            }
            juce::ignoreUnused (stripInk);

            // Swaps both states, so a button painted as lit regardless of its parameter fails in
            // one of the two pictures.
            testing::apply (eq.processor, { { ids::monitor, 1.0f }, { ids::bypass, 0.0f } });
            // The Bypass button follows its parameter through the polled hub.
            ASSERT_TRUE (
                corvane::testing::runMessagesUntil ([&] { return !eq.button ("Bypass").getToggleState(); }));
            const auto after = eq.paint();
            const auto afterPixel = [&] (float x, float y)
            { return after.getPixelAt (juce::roundToInt (x * s), juce::roundToInt (y * s)); };
            EXPECT_EQ (afterPixel (373, 650), selected) << where << " Mono lit";
            EXPECT_NE (afterPixel (440, 650), selected) << where;
            EXPECT_NE (afterPixel (571, 650), fill) << where;

            // Only the width with one pixel per unit is written, which gives one picture per
            // theme. It is the first painting, with Stereo and Bypass lit.
            if (width == 1050)
                corvane::testing::writePng (image,
                                            juce::File (CORVANE_EQ_ARTIFACTS)
                                                .getChildFile ("eq-theme" + juce::String (theme) + ".png"));
            EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
        }
}

TEST (EqEditor, TheSidebarShowsTheTitleAndTheFooterTheBrandInEveryTheme)
{
    OpenEq eq;
    auto& editor = eq.open();
    // The face is drawn into the backdrop cache, so its own painting is what shows the texts.
    EXPECT_EQ (corvane::testing::textsNotShown ([&editor] (juce::Graphics& g) { editor.paintFace (g); },
                                                { 1050, 700 }, { "qEQ", "CorVane" }),
               "");
}

TEST (EqEditor, TheScrollMarkSpansTheListShare)
{
    OpenEq eq;
    auto& editor = eq.open();
    editor.setSize (2100, 1400);
    // The mark counts as present where the pixel at x = 176 is painted and differs from the one
    // three units to its right, so no theme colour has to be known here.
    const auto marked = [&] (const juce::Image& image, float y)
    {
        return image.getPixelAt (2 * 176, juce::roundToInt (2 * y)).getAlpha() > 0 &&
               image.getPixelAt (2 * 176, juce::roundToInt (2 * y)) !=
                   image.getPixelAt (2 * 179, juce::roundToInt (2 * y));
    };
    // The lengths below hold for 27 entries only. Ten rows fit, which leaves 27 - 10 = 17 as the
    // last offset.
    ASSERT_EQ (editor.entriesShown().size(), 27u);
    auto image = eq.paint();
    // 1800 / 27 units long, moving (180 - 66.7) / 17 units a row.
    EXPECT_TRUE (marked (image, 470.0f));
    EXPECT_TRUE (marked (image, 529.0f));
    EXPECT_FALSE (marked (image, 534.0f));
    // Thirty turns are more than the 17 rows there are to scroll, so the offset has to stop at its
    // end. The wheel position is in pixels; at this size it is (40, 500) in design units.
    for (int i = 0; i < 30; ++i)
        corvane::testing::wheel (editor, { 80.0f, 1000.0f }, -1.0f);
    EXPECT_EQ (editor.rowOffset(), 17);
    // At the last offset the mark has moved down by 180 - 66.7 = 113.3 units, so the point at 575
    // is now above it.
    image = eq.paint();
    EXPECT_FALSE (marked (image, 575.0f));
    EXPECT_TRUE (marked (image, 581.0f));
    EXPECT_TRUE (marked (image, 643.0f));
}

TEST (EqEditor, TheWheelScrollsRowsWithinTheListAndPassesOnElsewhere)
{
    // Counts the wheel events that the editor hands on to its parent.
    struct Parent : juce::Component
    {
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
        int wheels = 0;
    } parent;
    OpenEq eq;
    auto& editor = eq.open();
    parent.addAndMakeVisible (editor);
    // Twenty turns for 17 rows: the last three move nothing, yet the list still keeps them, as the
    // parent's count of 0 shows further down.
    for (int i = 0; i < 20; ++i)
        corvane::testing::wheel (editor, { 60.0f, 500.0f }, -1.0f);
    EXPECT_EQ (editor.rowOffset(), 17);
    for (int i = 0; i < 20; ++i)
        corvane::testing::wheel (editor, { 60.0f, 500.0f }, 1.0f);
    EXPECT_EQ (editor.rowOffset(), 0);
    EXPECT_EQ (parent.wheels, 0);
    // One point above the list in the same column and one far to its right. Neither may scroll the
    // list, and both must reach the parent.
    corvane::testing::wheel (editor, { 60.0f, 300.0f }, -1.0f);
    corvane::testing::wheel (editor, { 700.0f, 500.0f }, -1.0f);
    EXPECT_EQ (editor.rowOffset(), 0);
    EXPECT_EQ (parent.wheels, 2);
    parent.removeChildComponent (&editor);
}

TEST (EqEditor, TheFaceRendersOncePerChange)
{
    OpenEq eq;
    auto& editor = eq.open();
    // The first painting fills the cache, so the count is taken after it.
    eq.paint();
    const auto renders = editor.faceRenders();
    eq.paint();
    EXPECT_EQ (editor.faceRenders(), renders) << "a repaint without change draws the image";

    // The theme entry always picks a theme other than the current one. The size entry is last
    // because the key checked after the loop must hold the bounds it leaves.
    const std::vector<std::pair<const char*, std::function<void()>>> changes {
        { "parameter",
          [&] {
              testing::apply (eq.processor, { { "band2_gain", 3.0f } });
          } },
        { "selection", [&] { eq.click ("Band 5"); } },
        { "preset list", [&] { eq.click ("Vintage"); } },
        { "theme", [&] { tokens::setTheme (tokens::currentTheme() == 0 ? 2 : 0); } },
        { "size", [&] { editor.setSize (1400, 933); } },
    };
    const ScopedTheme keep (tokens::currentTheme());
    for (const auto& [what, change] : changes)
    {
        const auto before = editor.faceRenders();
        change();
        // Painted twice on purpose: the first call has to render the change and the second has to
        // reuse it, so the count grows by exactly one.
        eq.paint();
        eq.paint();
        EXPECT_EQ (editor.faceRenders(), before + 1) << what;
    }
    EXPECT_TRUE (editor.cachedKey().contains ("|0 0 1400 933|")) << editor.cachedKey();
}

TEST (EqEditor, TheMoreMenuFollowsHistoryAndCompare)
{
    OpenEq eq;
    auto& editor = eq.open();
    // Builds the menu anew on each call, as its texts and enabled states are fixed once it is
    // made. Separators carry the id 0 and are left out.
    const auto items = [&]
    {
        std::map<int, std::pair<juce::String, bool>> found;
        const auto menu = editor.moreMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID > 0)
                found[it.getItem().itemID] = { it.getItem().text, it.getItem().isEnabled };
        return found;
    };
    EXPECT_EQ (items()[1], std::make_pair (juce::String ("Undo"), false));
    EXPECT_EQ (items()[2], std::make_pair (juce::String ("Redo"), false));
    EXPECT_EQ (items()[3].first, "Copy A to B");

    testing::apply (eq.processor, { { "band2_gain", 5.0f } });
    // The history is given the time, so the test need not wait. After these two calls the change
    // is one undo step: a single Undo returns the gain to 0 and leaves nothing more to undo.
    editor.history().tick (1000.0);
    editor.history().tick (1400.0);
    EXPECT_TRUE (items()[1].second);
    // The var shares ownership of the object behind it, so it can still be called after the editor
    // has been destroyed, as the end of this test does.
    const auto choose = editor.controlTitled ("More")->getProperties()["menuChoice"];
    choose.call ("choose", 1);
    EXPECT_EQ (eq.plain ("band2_gain"), 0.0f);
    EXPECT_FALSE (items()[1].second);
    EXPECT_TRUE (items()[2].second);

    eq.click ("Compare B");
    ASSERT_EQ (editor.compareSlots().activeSlot(), 1);
    EXPECT_EQ (items()[3].first, "Copy B to A");
    // Set while B is active, so A can only get 160 through the copy.
    testing::apply (eq.processor, { { ids::width, 160.0f } });
    choose.call ("choose", 3);
    eq.click ("Compare A");
    EXPECT_EQ (eq.plain (ids::width), 160.0f) << "A holds B's values";

    eq.editor.reset();
    choose.call ("choose", 2); // the editor is gone: nothing happens
    EXPECT_EQ (eq.plain ("band2_gain"), 0.0f);
}

TEST (EqEditor, TheTimerRepaintsOnlyWhatChanged)
{
    OpenEq eq;
    auto& editor = eq.open();
    std::vector<juce::Rectangle<int>> regions;
    editor.repaintWatch = [&] (juce::Rectangle<int> area) { regions.push_back (area); };
    // The first tick may still bring the new editor up to date. Its regions are thrown away, so
    // the next tick shows what an idle editor repaints: nothing.
    editor.tick();
    regions.clear();
    editor.tick();
    EXPECT_TRUE (regions.empty());

    testing::apply (eq.processor, { { ids::saturation, 20.0f } });
    editor.tick();
    // The whole list is compared, so a region that is missing, extra or in another order fails.
    EXPECT_EQ (regions, (std::vector<juce::Rectangle<int>> {
                            { 189, 358, 664, 237 }, { 349, 639, 556, 43 }, { 880, 178, 96, 14 } }));
    regions.clear();

    peaksOf (eq.processor).left = 0.5f;
    editor.tick();
    // A new level touches the meter's own area only, which spans x 982 to 1046 and y 80 to 188.
    EXPECT_EQ (regions, (std::vector<juce::Rectangle<int>> { { 982, 80, 64, 108 } }));
}
} // namespace
} // namespace corvane::eq
