/*
 * Checks what the whole drum editor paints: the readout texts, the words on each page, single
 * pixels of meters and keys, and the images it caches. Most tests set parameters or play notes,
 * paint the editor in each theme, and compare texts or pixels. The two cache tests compare a
 * reused drawing with a fresh one, pixel by pixel. The screenshot test writes the pages to image
 * files and checks only that they were written.
 */
#include "instruments/qdrums/editor/FaceFormats.h"
#include "instruments/qdrums/editor/tests/EditorFixtures.h"

namespace corvane::drums
{
using fixtures::EditorRig;
using A = EditorAccess;

TEST (DrumsFace, ReadoutFormats)
{
    struct Case
    {
        int knob;
        float value;
        const char* text;
    };
    // The limits follow the rounded text: 1999.4 still reads "1999 ms", but 1999.5 would round to
    // 2000 and reads "Off"; 19999.5 does the same for knob 5. Knob 0 puts a plus on any value
    // above zero, even when it rounds to 0.0. The value -3.25 is an exact half in binary and goes
    // to the even digit, -3.2.
    const Case cases[] = {
        { 0, 0.0f, "0.0 st" },       { 0, 0.04f, "+0.0 st" }, { 0, -3.25f, "-3.2 st" },
        { 1, 49.6f, "50 %" },        { 3, 12.4f, "12 ms" },   { 4, 1999.4f, "1999 ms" },
        { 4, 1999.5f, "Off" },       { 5, 999.4f, "999 Hz" }, { 5, 1000.0f, "1.0 kHz" },
        { 5, 19999.4f, "20.0 kHz" }, { 5, 19999.5f, "Off" },  { 6, 0.707f, "0.71" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (padValueText (c.knob, c.value), c.text) << c.knob << " " << c.value;
    // The lowest level reads "Off" instead of a number, and -59.8 is already an ordinary value.
    EXPECT_EQ (roomLevelText (-60.0f), "Off");
    EXPECT_EQ (roomLevelText (-59.8f), "-59.8 dB");
    EXPECT_EQ (generalNumber (-6.5f), "-6.5");
    EXPECT_EQ (generalNumber (0.0f), "0");
}

TEST (DrumsFace, TextsOfEveryPageShowInEveryTheme)
{
    EditorRig rig;
    // These values give the texts looked for below: "Off", "-59.8 dB", "999 Hz", "+0.0 st" and
    // "1/8".
    rig.set ("room", -60.0f);
    rig.set ("overheads", -59.8f);
    rig.set ("pad01cut", 999.4f);
    rig.set ("pad01tune", 0.04f);
    rig.set ("seqdiv", 0.0f);
    A::tabs (*rig.editor)[0].triggerClick();
    testing::runMessages();
    // textsNotShown() gives an empty string when all the texts were found in all the themes, and
    // otherwise names each missing text and its theme.
    EXPECT_EQ (testing::textsNotShown (*rig.editor,
                                       { "Kits",        "Grooves",   "Mixer",        "Effects",
                                         "Performance", "Drums",     "Master",       "Room & Overheads",
                                         "Kit Channel", "Off",       "-59.8 dB",     "999 Hz",
                                         "+0.0 st",     "Groove",    "Closed Hat",   "1/8",
                                         "All Kits",    "User Kits", "FACTORY KITS", "Built-in voices" }),
               "");
    // Eight beat numbers at 1/8; the ninth does not exist.
    EXPECT_EQ (testing::textsNotShown (*rig.editor, { "8" }), "");

    A::tabs (*rig.editor)[1].triggerClick();
    testing::runMessagesUntil ([&] { return A::page (*rig.editor) == 1; });
    EXPECT_EQ (testing::textsNotShown (*rig.editor, { "Pad 1", "Pad 16", "Level", "Chance" }), "");
}

TEST (DrumsFace, GrooveReadoutsAndASampleKitsLaneNames)
{
    EditorRig rig (false);
    // The pack is written into the rig's kit folder before the editor opens and is then loaded by
    // path.
    auto manifest = fixtures::gridManifest ("named.kit", 4, 4, "Boom");
    fixtures::writePack (std::filesystem::path (rig.kits.getFullPathName().toStdString()) / "named",
                         manifest);
    rig.open();
    rig.set ("pad01hum", 10.0f);
    // loadKit() returns an optional error, so no value means that the kit loaded.
    ASSERT_FALSE (rig.processor->loadKit (rig.kits.getChildFile ("named").getFullPathName()).has_value());
    // The tick is run by hand so that the editor takes over the new kit now instead of waiting for
    // its timer.
    rig.editor->tick();
    const auto laneName = rig.processor->kitDescription().padNames[0];
    // An empty lane name would make the search below prove nothing.
    ASSERT_TRUE (laneName.isNotEmpty());
    EXPECT_EQ (testing::textsNotShown (*rig.editor, { "25 %", laneName }), "");
    // Absence is tested by expecting the full failure message, so this string must follow any
    // change to its wording or to the set of themes.
    EXPECT_EQ (testing::textsNotShown (*rig.editor, { "Closed Hat" }),
               "\"Closed Hat\" 0 of 1 times in theme 0, \"Closed Hat\" 0 of 1 times in theme 1, "
               "\"Closed Hat\" 0 of 1 times in theme 2")
        << "a lane kept its built-in name";
}

TEST (DrumsFace, EmptyListMessages)
{
    EditorRig rig;
    // The category is written straight into the editor, so listKits() has to be called to rebuild
    // the rows. No kit is installed, which leaves category 7 empty.
    A::category (*rig.editor) = 7;
    rig.editor->listKits();
    EXPECT_EQ (testing::textsNotShown (*rig.editor, { "No kits in this category yet" }), "");
    A::searchField (*rig.editor).setText ("zzz", true);
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return A::searchField (*rig.editor).getText() == "zzz"; }));
    rig.editor->listKits();
    EXPECT_EQ (testing::textsNotShown (*rig.editor, { "No kits match" }), "");
    // The search text stays in the field, so category 0 lists nothing either, although the
    // built-in voices belong to it.
    A::category (*rig.editor) = 0;
    rig.editor->listKits();
    EXPECT_EQ (testing::textsNotShown (*rig.editor, { "No kits match" }), "");
}

TEST (DrumsFace, TabBarMetersAndKeysAtTwoWidths)
{
    for (int width : { 1050, 2100 })
    {
        EditorRig rig;
        rig.editor->setSize (width, width * 2 / 3);
        const float s = (float) width / 1050.0f;
        // Points are given in design units and scaled to pixels, so one set of numbers serves both
        // widths.
        const auto at = [s] (float x, float y) { return juce::Point<int> ((int) (x * s), (int) (y * s)); };
        for (auto theme : testing::allThemes)
        {
            const auto image = testing::paintInTheme (*rig.editor, theme);
            // tokenColour() and oliveSurface() read the current theme, so it is set here for the
            // expected colours as well as for the painting above.
            testing::ScopedTheme scoped (theme);
            const auto gold = tokenColour ("--value-arc-gold");
            auto p = at (228, 42);
            EXPECT_TRUE (testing::pixelMatches (image, p.x, p.y, gold, 6)) << "Kits bar, theme " << theme;
            p = at (393, 42);
            EXPECT_FALSE (testing::pixelMatches (image, p.x, p.y, gold, 6)) << "Mixer bar, theme " << theme;
            // Silence still fills the meter 23.4 units: its cap reaches 150, the track shows above.
            p = at (994.5f, 152);
            EXPECT_TRUE (testing::pixelMatches (image, p.x, p.y, tokenColour ("--plugin-band-high"), 6))
                << theme;
            p = at (994.5f, 120);
            EXPECT_TRUE (testing::pixelMatches (image, p.x, p.y, tokenColour ("--surface"), 6)) << theme;
            // The Kick key, not flashing, is the darkened olive.
            p = at (387, 640);
            EXPECT_FALSE (testing::pixelMatches (image, p.x, p.y, oliveSurface(), 2)) << theme;
            // Both wells of the grid's off cells: steps 4-7 are lighter than 0-3 at 1/16.
            const auto early = image.getPixelAt (at (328, 435).x, at (328, 435).y);
            // A cell is 27.6 units wide, so adding four of them moves from step 0 to the same
            // place in step 4, x = 438 at width 1050.
            const auto late = image.getPixelAt (at (328 + 27.6f * 4, 435).x, at (328, 435).y);
            EXPECT_NE (early, late) << theme;
            EXPECT_TRUE (
                testing::pixelMatches (image, at (328, 435).x, at (328, 435).y, tokenColour ("--surface"), 3))
                << theme;
        }
    }
}

TEST (DrumsFace, AFlashingPadLightsItsKey)
{
    EditorRig rig;
    // prepareToPlay() does not store the rate and block size that the processor reports, so they
    // are set first.
    rig.processor->setRateAndBufferSizeDetails (48000.0, 256);
    rig.processor->prepareToPlay (48000.0, 256);
    // One note 36 in a single block lights pad 0. The painting follows with no further block, so
    // the flash is still up.
    fixtures::processNotes (*rig.processor, { { 0, 36, 120 } }, 256);
    ASSERT_GT (rig.processor->padFlash (0), 0.3f);
    for (auto theme : testing::allThemes)
    {
        const auto image = testing::paintInTheme (*rig.editor, theme);
        testing::ScopedTheme scoped (theme);
        // This is the Kick key's point from the test above, where the same colour must not appear.
        // The editor has its default width, so no scaling is needed.
        EXPECT_TRUE (testing::pixelMatches (image, 387, 640, oliveSurface(), 2)) << theme;
    }
}

TEST (DrumsFace, ScreenshotsOfEachPageInEachTheme)
{
    EditorRig rig (false);
    fixtures::installKit ("acoustic", "corvane.factory.kit.acoustic", "Acoustic");
    fixtures::installKit ("mine", "mine", "Garage");
    rig.open();
    rig.processor->setStep (0, 0, stepOnVelocity);
    rig.processor->setStep (2, 2, stepOnVelocity);
    // The folder comes from a build definition and is created if it does not exist.
    const juce::File folder (CORVANE_DRUMS_ARTIFACTS);
    ASSERT_TRUE (folder.createDirectory());
    const char* pages[] = { "kits", "mixer" };
    for (int page = 0; page < 2; ++page)
    {
        A::tabs (*rig.editor)[(size_t) page].triggerClick();
        testing::runMessagesUntil ([&] { return A::page (*rig.editor) == page; });
        for (auto theme : testing::allThemes)
        {
            const auto image = testing::paintInTheme (*rig.editor, theme);
            // The page and theme go into the name, for example "face-mixer-theme2.png", so no
            // image overwrites another.
            const auto file = folder.getChildFile (juce::String ("face-") + pages[page] + "-theme" +
                                                   juce::String (theme) + ".png");
            EXPECT_TRUE (testing::writePng (image, file));
            EXPECT_TRUE (file.existsAsFile());
        }
    }
}
} // namespace corvane::drums

namespace corvane::drums
{
TEST (DrumsFace, GrooveKnobsRedrawWhenTheThemeChanges)
{
    // The groove panel's knobs and tempo box are drawn from cached images; after a theme change
    // they must look as they do on an editor that only ever knew the new theme.
    const auto differing = [] (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return n;
    };
    // Both areas are in pixels at the default width of 1050, where one design unit is one pixel.
    const juce::Rectangle<int> swing (789, 497, 34, 34), tempo (531, 387, 91, 30);
    EditorRig fresh;
    const auto first = testing::paintInTheme (*fresh.editor, 0);
    for (auto theme : { 1, 2 })
    {
        EditorRig rig;
        (void) testing::paintInTheme (*rig.editor, 0);
        // This editor has already painted in theme 0, so a knob image kept from then would show up
        // as a difference.
        const auto changed = testing::paintInTheme (*rig.editor, theme);
        EditorRig only;
        const auto direct = testing::paintInTheme (*only.editor, theme);
        // If the knob looked the same in both themes, the equality checks below would pass even
        // with a stale image.
        ASSERT_GT (differing (first, direct, swing), 0) << "the knob looks alike in themes 0 and " << theme;
        EXPECT_EQ (differing (changed, direct, swing), 0) << theme;
        EXPECT_EQ (differing (changed, direct, tempo), 0) << theme;
    }
}
} // namespace corvane::drums

namespace corvane::drums
{
TEST (DrumsFace, AStepRepaintFromTheCachedBackdropLooksLikeOneDrawnWhole)
{
    // A repaint inside the groove panel draws its unchanging parts from an image kept per theme,
    // size and lane names; it must leave the pixels a repaint drawing everything leaves.
    EditorRig rig;
    // A timer tick between two repaints could change what is drawn and cause differences unrelated
    // to the cache.
    A::stopTimer (*rig.editor);
    rig.processor->setRateAndBufferSizeDetails (48000.0, 512);
    rig.processor->prepareToPlay (48000.0, 512);
    for (int c : { 0, 3, 6, 9 })
        rig.processor->setStep (c % 8, c, 104);
    rig.set ("seqrun", 1.0f);
    rig.set ("seqdiv", 3.0f);
    // Blocks run until a step is playing, at most 40 of 512 samples, about 0.43 s at 48 kHz. No
    // audio runs afterwards, so the playing step stays put during all the repaints.
    for (int block = 0; block < 40 && rig.processor->playingStep() < 0; ++block)
        fixtures::processNotes (*rig.processor, {}, 512);
    ASSERT_GE (rig.processor->playingStep(), 0);
    const auto repaint = [&] (juce::Rectangle<int> clip, bool cached)
    {
        // The switch is set before each painting: false draws everything anew and gives the
        // reference, true allows the kept image.
        A::grooveBackdropCached (*rig.editor) = cached;
        juce::Image image (juce::Image::ARGB, rig.editor->getWidth(), rig.editor->getHeight(), true);
        juce::Graphics g (image);
        // The clip limits the painting to the panel, as a repaint of that part alone would. Pixels
        // outside it are no part of the comparison.
        g.reduceClipRegion (clip);
        rig.editor->paintEntireComponent (g, true);
        return image;
    };
    for (int width : { 1050, 2100 })
    {
        rig.editor->setSize (width, width * 2 / 3);
        // The panel's design rectangle is scaled like the controls, so at 2100 it becomes 400,
        // 752, 1278, 468.
        const auto area = Editor::scaledRectangle ((float) width / 1050.0f, { 200, 376, 639, 234 });
        for (auto theme : testing::allThemes)
        {
            testing::ScopedTheme scoped (theme);
            const auto whole = repaint (area, false);
            // The first pass draws the image, the second reuses it.
            for (int pass = 0; pass < 2; ++pass)
            {
                const auto cached = repaint (area, true);
                int differing = 0;
                for (int y = area.getY(); y < area.getBottom(); ++y)
                    for (int x = area.getX(); x < area.getRight(); ++x)
                        differing += whole.getPixelAt (x, y) != cached.getPixelAt (x, y) ? 1 : 0;
                // No tolerance is allowed: even one pixel off by the smallest step fails, which
                // also catches a backdrop kept from the previous width or theme.
                EXPECT_EQ (differing, 0) << "width " << width << ", theme " << theme << ", pass " << pass;
            }
        }
    }
}
} // namespace corvane::drums
