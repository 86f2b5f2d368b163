/*
 * Checks which texts, text colours, fonts, backing panels and icons the face draws, mostly by
 * comparing pictures. Small JSON layouts are assembled from strings, painted through a Face in a
 * given theme, and compared with a second layout that spells out the expected result, or with
 * glyphs drawn by hand. Other tests ask a built face which texts it shows, or sample single pixels
 * against theme colours. The processor supplies the live state, so a test sets parameters, presets
 * or views on it before the picture or query that depends on them.
 */
#include "design/kit/KitText.h"
#include "design/tokens/Tokens.h"
#include "instruments/qbass/Processor.h"
#include "instruments/qbass/editor/tests/FaceTestSupport.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvane::qbass
{
namespace
{
using namespace facetests;
using corvane::testing::allThemes;
using corvane::testing::ScopedTheme;
using corvane::testing::textsNotShown;
using fixtures::setPlain;

// The same colour is written out as 250, 30, 30 in redPixels and in the hand-drawn reference of
// the symbol font test, so the three have to change together.
const juce::String red = "rgb(250, 30, 30)";

// Builds characters from their code points, so the symbols under test need not appear literally in
// this source.
juce::String charText (juce::juce_wchar c)
{
    return juce::String::charToString (c);
}

// Going through the JSON writer adds the quotes and escapes what needs it, so a line break in a
// sample such as "Top\nBottom" stays valid inside the layout text.
juce::String quoted (const juce::String& text)
{
    return juce::JSON::toString (juce::var (text));
}

// Gives x, y, width and height in the order the layout's "bounds" arrays use, so { 10, 10, 200, 60
// } describes an area ending at x 210 and y 70.
juce::String rect (juce::Rectangle<float> r)
{
    return "[" + juce::String (r.getX()) + ", " + juce::String (r.getY()) + ", " +
           juce::String (r.getWidth()) + ", " + juce::String (r.getHeight()) + "]";
}

/** A text entry in red; extra members are appended as JSON. */
juce::String textEntry (const juce::String& text, juce::Rectangle<float> box, float size,
                        const juce::String& extra = {})
{
    // The owners default to -1, meaning no button or knob. Because extra comes last, a caller can
    // name "ownerKnob" a second time, and the later member is the one that counts when the text is
    // parsed. Moving extra to the front would undo that.
    return "{\"text\": " + quoted (text) + ", \"bounds\": " + rect (box) +
           ", \"size\": " + juce::String (size) + ", \"foreground\": \"" + red +
           "\", \"ownerButton\": -1, \"ownerKnob\": -1" + (extra.isEmpty() ? juce::String() : ", " + extra) +
           "}";
}

/** The face of a layout painted in a theme, after an optional change to the built face. */
juce::Image paintLayout (Processor& processor, const juce::String& themeJson, tokens::Theme theme,
                         const std::function<void (Face&)>& change = {})
{
    // The theme is set before the face is built and stays set until the picture is finished. The
    // layout holds the same content for each theme id, so differences between themes come from
    // colours and drawing, not from the entries.
    ScopedTheme scoped (theme);
    Face face (processor, layoutOf (themeJson));
    face.setBounds (0, 0, 400, 120);
    // Runs once the controls exist and have their bounds, but before painting, so a test can move
    // a slider that the layout has just created.
    if (change)
        change (face);
    return corvane::testing::paintInTheme (face, theme);
}

// Counts pixels whose largest channel difference exceeds the tolerance: with 24, a difference of
// 24 passes and 25 is counted. The loops follow the size of the first image, so both pictures
// should have the same size.
int pixelsDiffering (const juce::Image& a, const juce::Image& b, int tolerance)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += distance (a.getPixelAt (x, y), b.getPixelAt (x, y)) > tolerance ? 1 : 0;
    return n;
}

/** Pixels of the area close to the text's red. */
int redPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    // The wide tolerance of 60 lets partly blended glyph edges count too. The tests use this to
    // prove that a reference picture contains text at all.
    return corvane::testing::pixelsNear (image, area, juce::Colour (250, 30, 30), 60);
}

TEST (QBassFaceTexts, MockUpSamplesAndLineBreaksOfFaceTextsDrawAsTheirLiveForms)
{
    // Each sample, painted, must look exactly like the live text written out where it belongs.
    const juce::Rectangle<float> box (10, 10, 200, 60);
    // One line in a box as high as the font size. The line positions used below spread over the 60
    // high box: the last line starts at 10 + 60 - 14 = 56, and the middle one of three at (10 +
    // 56) / 2 = 33.
    const auto line = [&] (const juce::String& text, float y) {
        return textEntry (text, { 10, y, 200, 14 }, 14);
    };
    // An empty setup leaves the processor as it is. A literal may hold several entries joined by
    // commas, since it is pasted into the "text" array whole.
    const struct
    {
        const char* name;
        juce::String sample, literal;
        std::function<void (Processor&)> setup;
    } cases[] = {
        { "swing amount", textEntry ("100%", box, 14), textEntry ("35%", box, 14),
          [] (Processor& p) { setPlain (p, "seqswing", 35.0f); } },
        { "roman three and ideographic space",
          textEntry (charText (0x2162) + charText (0x3000) + "low", box, 14),
          textEntry ("III low", box, 14),
          {} },
        { "large preset name without a pack",
          textEntry ("Modern Finger Bass", { 10, 10, 120, 40 }, 22),
          textEntry ("Empty slot / Test tone", { 10, 10, 120, 40 }, 22),
          {} },
        { "two lines",
          textEntry ("Top\nBottom", box, 14),
          line ("Top", 10) + ", " + line ("Bottom", 56),
          {} },
        { "three lines",
          textEntry ("One\nTwo\nThree", box, 14),
          line ("One", 10) + ", " + line ("Two", 33) + ", " + line ("Three", 56),
          {} },
        { "a trailing break is an empty last line", textEntry ("Top\n", box, 14), line ("Top", 10), {} },
    };
    // All cases share this processor, so the swing of 35 set by the first one stays in force for
    // the rest. A new case whose sample depends on swing has to set its own value.
    auto processor = withoutPack();
    for (const auto& c : cases)
    {
        if (c.setup)
            c.setup (*processor);
        for (auto theme : allThemes)
        {
            const auto sample = paintLayout (*processor, "{\"text\": [" + c.sample + "]}", theme);
            const auto literal = paintLayout (*processor, "{\"text\": [" + c.literal + "]}", theme);
            // Two blank pictures would also be equal, so the expected text must first be seen to
            // leave red pixels.
            EXPECT_GT (redPixels (literal, { 0, 0, 400, 120 }), 20) << c.name;
            EXPECT_EQ (pixelsDiffering (sample, literal, 24), 0) << c.name << " in theme " << theme;
        }
    }
}

TEST (QBassFaceTexts, AValueTextShowsItsKnobInDecibelsCentredUnderIt)
{
    // The ring spans x 300 to 364, which puts its centre at 332. "ID" is a placeholder replaced
    // per case; the replacement is case-sensitive, so the "id" member name is left alone.
    const juce::String knob = R"({"id": "ID", "bounds": [300, 0, 64, 94], "ring": [300, 0, 64, 64],
        "body": [309, 9, 46, 46], "min": -60, "max": 12, "value": 0})";
    // With value true the text is to be replaced by the knob's reading; with false it is drawn as
    // written, which is how the expected picture is made. The owner given here overrides the -1
    // from textEntry, and weight 600 corresponds to the bold font measured below.
    const auto valueText = [] (const juce::String& text, bool value, float x)
    {
        return textEntry (
            text, { x, 100, 104, 14 }, 12,
            "\"weight\": 600, \"ownerKnob\": 0, \"baseline\": 111, \"baselineValid\": true, \"value\": " +
                juce::String (value ? "true" : "false"));
    };
    // The values cover the formatting edges: whole numbers lose their decimals, 2.25 keeps both,
    // 11.999 rounds up to 12, and -0.001 becomes 0 without a minus sign. The last id is an
    // unmapped knob, whose sample text must survive.
    const struct
    {
        const char* knobId;
        double value;
        juce::String shown;
    } cases[] = {
        { "qbass.parameter.output", 0.0, "0 dB" },     { "qbass.parameter.output", -3.5, "-3.5 dB" },
        { "qbass.parameter.output", 2.25, "2.25 dB" }, { "qbass.parameter.output", -60.0, "-60 dB" },
        { "qbass.parameter.output", 11.999, "12 dB" }, { "qbass.parameter.output", -0.001, "0 dB" },
        { "qbass.unmapped.sparkle", -3.5, "Sample" },
    };
    auto processor = withoutPack();
    for (const auto& c : cases)
        for (auto theme : allThemes)
        {
            const auto k = juce::String (knob).replace ("ID", c.knobId);
            // Applied to the sample and the expected picture alike, so the knob is drawn in the
            // same position in both and a difference can come from the text alone. No notification
            // is sent, so the slider's listeners do not react.
            const auto setValue = [&c] (Face& face)
            { face.getKnobs().front()->slider.setValue (c.value, juce::dontSendNotification); };
            const auto sample = paintLayout (
                *processor, "{\"knobs\": [" + k + "], \"text\": [" + valueText ("Sample", true, 280) + "]}",
                theme, setValue);
            // A live value is centred under the knob's centre, 332; a disabled knob's text stays put.
            const bool live = c.shown != "Sample";
            // The expected text starts half its width left of the centre: a text 40 wide would
            // start at 332 - 20 = 312. The measuring font has to match the size and weight given
            // in valueText.
            const auto width = kit::pluginUiFont (12, true).getFont().getStringWidthFloat (c.shown);
            const auto literal =
                paintLayout (*processor,
                             "{\"knobs\": [" + k + "], \"text\": [" +
                                 valueText (c.shown, false, live ? 332 - width / 2 : 280) + "]}",
                             theme, setValue);
            // The strip starts at y 98, below the knob's bounds, which end at 94, so red found
            // here belongs to the value text.
            EXPECT_GT (redPixels (literal, { 270, 98, 130, 18 }), 10) << c.shown;
            EXPECT_EQ (pixelsDiffering (sample, literal, 24), 0) << c.shown << " in theme " << theme;
        }
}

// Takes one face through several processor states without rebuilding it, so the texts must follow
// the state and not what held when the face was built. The steps build on each other: favourite
// marks, the selection and the renamed entry carry over to the next check.
TEST (QBassFaceTexts, ButtonTextsShowThePresetsPackRateAndAmpTheProcessorHolds)
{
    auto bass = withPack();
    auto& processor = *bass;
    auto& library = processor.presetLibrary();
    const juce::String star = charText (0x2606), chevron = charText (0x2304);
    const auto button =
        [] (const juce::String& role, juce::Rectangle<float> r, const juce::String& flags = {})
    {
        return "{\"id\": \"b\", \"text\": \"x\", \"unmapped\": \"" + role + "\", \"bounds\": " + rect (r) +
               (flags.isEmpty() ? juce::String() : ", " + flags) + "}";
    };
    // The owner is an index into the layout's "buttons" array. No colour is given, because this
    // test asks which texts show and not how they look.
    const auto owned = [] (int owner, const juce::String& text, juce::Rectangle<float> r)
    {
        return "{\"text\": " + quoted (text) + ", \"bounds\": " + rect (r) +
               ", \"size\": 13, \"ownerButton\": " + juce::String (owner) + ", \"ownerKnob\": -1}";
    };
    // The buttons get indices 0 to 5 in the order written: preset row, preset field, Favourites,
    // favourite star, rhythm rate, amp preset. The owned texts refer to these numbers, so a button
    // inserted in between shifts the owners after it.
    const auto layout =
        "{\"buttons\": [" + button ("Preset selection", { 0, 0, 200, 24 }, "\"preset\": true") + ", " +
        button ("Preset selection", { 0, 30, 200, 30 }, "\"presetField\": true") + ", " +
        button ("Favourites", { 0, 64, 200, 24 }) + ", " + button ("Favourite preset", { 210, 0, 30, 30 }) +
        ", " + button ("Rhythm rate", { 250, 0, 56, 40 }) + ", " +
        button ("Amp preset", { 210, 64, 180, 30 }) + "], \"text\": [" +
        owned (0, "Row sample", { 4, 0, 150, 24 }) + ", " + owned (0, star, { 170, 0, 24, 24 }) + ", " +
        owned (1, "Field sample", { 4, 30, 190, 30 }) + ", " +
        owned (2, "+ Add to Favourites", { 4, 64, 190, 24 }) + ", " + owned (3, "*", { 210, 0, 30, 30 }) +
        ", " + owned (4, "1/8 " + chevron, { 254, 0, 30, 40 }) + ", " +
        owned (5, "Studio DI", { 214, 64, 170, 30 }) + "]}";
    // Looks the name up at the time of the call, so it follows a renamed entry. It needs at least
    // one visible row, so it cannot be used once the search has emptied the list.
    const auto rowName = [&] (Face& face)
    { return library.entries[(size_t) face.getVisibleRows().front()].name; };

    // Whether each text shows, in every theme.
    const auto check =
        [] (Face& face, const juce::StringArray& shown, const juce::StringArray& hidden, const char* when)
    {
        // An empty result means that all the texts were found. Repeating a text in the list asks
        // for it that many times. Hidden texts are asked for one by one, because a joint query
        // would already be non-empty if a single one were missing.
        EXPECT_EQ (textsNotShown (face, shown), "") << when;
        for (const auto& text : hidden)
            EXPECT_NE (textsNotShown (face, { text }), "") << when << ": " << text << " shows";
    };

    // Clears the selection before the face is built, so that the first check sees the field's
    // "Init" and not a preset's name.
    library.current = library.currentRetired = -1;
    auto face = std::make_unique<Face> (processor, layoutOf (layout));
    face->setBounds (0, 0, 400, 120);
    // The row button must stand for row 0, because rowName and first both read the front of the
    // visible rows.
    ASSERT_EQ (face->getButtons().front()->presetRow, 0);
    const auto first = face->getVisibleRows().front();
    // The favourite can only be toggled, so it is tested first; a blind toggle would mark a preset
    // that was not yet a favourite.
    if (library.isFavourite (first))
        library.toggleFavourite (first);
    // Value 3 reads as 1/32, and 2.4 further down reads as 1/16, the text of the nearest whole
    // step, 2. The sample "1/8" is replaced while the chevron after it stays.
    setPlain (processor, "seqrate", 3.0f);
    // The favourite store is keyed by the pack's folder name, so an empty name would make the
    // settings below meaningless; hence the assertion.
    const auto folder = face->packFolderName();
    ASSERT_TRUE (folder.isNotEmpty());
    processor.favouriteStore().set (folder, false);
    check (*face,
           { rowName (*face), star, "Init", "+ Add to Favourites", "1/32", chevron, processor.ampTabLabel() },
           { "Row sample", "Field sample", "Studio DI", "Remove from Favourites", "1/8" },
           "nothing selected");

    // Turns both favourites on, the pack's folder and the first preset. The toggle works as "on"
    // here because the mark was cleared above.
    processor.favouriteStore().set (folder, true);
    library.toggleFavourite (first);
    processor.selectPreset (first);
    setPlain (processor, "seqrate", 2.4f);
    // The row's and the preset button's stars are now filled (drawn, not set in a font).
    check (*face, { rowName (*face), "Remove from Favourites", "1/16" }, { star, "Init" },
           "a favourite selected");
    EXPECT_EQ (textsNotShown (*face, { rowName (*face), rowName (*face) }), "") << "the field names it too";

    // A preset that happens to carry a sample's name keeps it (favourites go by name, so the
    // star is cleared first).
    library.toggleFavourite (first);
    // "Studio DI" is the amp button's sample text, and the first check showed that the amp button
    // replaces it. Seeing it twice now therefore means the row and the field, with neither
    // mistaken for a sample.
    library.entries[(size_t) first].name = "Studio DI";
    check (*face, { "Studio DI", "Studio DI" }, {}, "the row and the field");

    // A row past the search's matches shows neither name nor star: the field alone names the
    // preset, and the preset button alone shows a hollow star once it is no favourite.
    face->getSearchBox().setText ("zzzz-no-such-preset", true);
    // JUCE delivers a text editor's change message later, so the filter is run directly and the
    // list is up to date before the check.
    face->filterPresetList();
    check (*face, { "Studio DI", star }, {}, "a row without a preset");
    // Asking for two must fail where asking for one succeeded just above, which together pins the
    // count to exactly one. The next line does the same for the star.
    EXPECT_NE (textsNotShown (*face, { "Studio DI", "Studio DI" }), "");
    EXPECT_NE (textsNotShown (*face, { star, star }), "");
    // Takes back the folder's favourite mark that this test set.
    processor.favouriteStore().set (folder, false);
}

// The field's sample is a preset name, so showing it unchanged would suggest a preset that is not
// loaded. Without a pack the library still has entries to select: the test needs at least three,
// since it picks index 2.
TEST (QBassFaceTexts, WithoutAPackThePresetFieldOffersTheTestToneUntilAPresetIsChosen)
{
    auto processor = withoutPack();
    auto& library = processor->presetLibrary();
    library.current = library.currentRetired = -1;
    Face face (*processor,
               layoutOf (R"({"buttons": [{"id": "f", "bounds": [0, 0, 300, 40], "presetField": true,
                   "unmapped": "Preset selection"}],
                 "text": [{"ownerButton": 0, "text": "Modern Finger Bass", "bounds": [8, 0, 280, 40], "size": 13}]})"));
    face.setBounds (0, 0, 300, 40);
    EXPECT_EQ (textsNotShown (face, { "Empty slot / Test tone" }), "");
    processor->selectPreset (2);
    EXPECT_EQ (textsNotShown (face, { library.entries[2].name }), "");
    EXPECT_NE (textsNotShown (face, { "Empty slot / Test tone" }), "");
}

// Covers one character for each of the three symbol roles and one from the private use area that
// none of them holds. Each is placed between "a" and "b", so a wrong advance width would shift the
// "b" and show in the comparison.
TEST (QBassFaceTexts, ACharacterTheInterfaceFontLacksComesFromTheFirstSymbolFontHoldingIt)
{
    const struct
    {
        juce::juce_wchar character;
        int role; // index into the symbol roles; -1: no font holds it
    } cases[] = { { 0x2606, 1 }, { 0x2304, 0 }, { 0x223F, 2 }, { 0xE000, -1 } };
    const auto ui = kit::pluginUiFont (20, false).getFont();
    auto processor = withoutPack();
    for (const auto& c : cases)
    {
        // The characters are chosen so that the interface font lacks them and earlier roles too.
        const auto* uiCoverage = kit::embeddedCoverage (ui);
        // These assertions guard the test data. If the interface font gained one of the
        // characters, no fallback would take place and the comparison would prove nothing.
        ASSERT_NE (uiCoverage, nullptr);
        ASSERT_FALSE (uiCoverage->contains (c.character));
        for (int role = 0; role < 3; ++role)
        {
            const auto font = kit::symbolFontAtEm (kit::symbolRoleNames[(size_t) role], 20);
            // Demands that the expected role, and no other of the three, holds the character:
            // U+2304 must be in role 0 and absent from 1 and 2. For -1 the comparison is false for
            // all three roles, so none may hold it.
            ASSERT_EQ (kit::embeddedCoverage (font)->contains (c.character), role == c.role) << role;
        }
        if (c.role >= 0)
        {
            EXPECT_EQ (symbolFont (c.character, 20).getTypefacePtr(),
                       kit::symbolFontAtEm (kit::symbolRoleNames[(size_t) c.role], 20).getTypefacePtr());
        }

        const juce::Rectangle<float> box (10, 10, 300, 40);
        for (auto theme : allThemes)
        {
            const auto sample = paintLayout (
                *processor, "{\"text\": [" + textEntry ("a" + charText (c.character) + "b", box, 20) + "]}",
                theme);
            // The reference: the runs drawn by hand on the face's bare ground, on the line's baseline;
            // a character no font holds takes a space's width.
            auto reference = paintLayout (*processor, "{}", theme);
            {
                // The inner block ends the graphics context before the image's pixels are read.
                juce::Graphics g (reference);
                g.setColour (juce::Colour (250, 30, 30));
                // The box runs from y 10 to 50, so its centre is 30. Half of ascent minus descent
                // puts the line's middle there: with an ascent of 15 and a descent of 5, the
                // baseline is 35 and the line spans 20 to 40.
                const auto baseline = 30.0f + (ui.getAscent() - ui.getDescent()) * 0.5f;
                auto pen = 10.0f;
                const auto draw = [&] (const juce::Font& font, const juce::String& text)
                {
                    juce::GlyphArrangement glyphs;
                    glyphs.addLineOfText (font, text, pen, baseline);
                    glyphs.draw (g);
                    // Each run starts where the previous one's measured width ends, even if the
                    // next uses another font, so the order of the draw calls is the order of the
                    // text.
                    pen += font.getStringWidthFloat (text);
                };
                draw (ui, "a");
                if (c.role >= 0)
                    draw (kit::symbolFontAtEm (kit::symbolRoleNames[(size_t) c.role], 20),
                          charText (c.character));
                else
                    pen += ui.getStringWidthFloat (" ");
                draw (ui, "b");
            }
            EXPECT_GT (redPixels (reference, { 0, 0, 400, 120 }), 40);
            EXPECT_EQ (pixelsDiffering (sample, reference, 24), 0)
                << "U+" << juce::String::toHexString ((int) c.character) << " in theme " << theme;
        }
    }
}

TEST (QBassFaceTexts, TheAmpKnobsTextsStandOnAPanelAndAValuesPanelIsAsWideAsTheValue)
{
    // Eleven knobs: ten spares, then Comp (index 10) centred at x 250; the texts lie on the
    // fretboard's well, so the panel shows in every theme.
    juce::StringArray knobs;
    // The spares exist to give Comp index 10. They sit at x 500, outside the 400 wide face, so
    // they do not disturb the picture.
    for (int i = 0; i < 10; ++i)
        knobs.add (R"({"id": "qbass.unmapped.spare", "bounds": [500, 0, 10, 10], "min": 0, "max": 1})");
    knobs.add (
        R"({"id": "qbass.unmapped.comp", "bounds": [200, 0, 100, 30], "min": 0, "max": 100, "value": 38})");
    // The text's own box spans x 20 to 180, well left of Comp. A panel found around 250 therefore
    // has to come from centring the value under its knob.
    const auto owned = [] (int knob, bool value, float y)
    {
        return textEntry ("COMP", { 20, y, 160, 14 }, 12,
                          "\"ownerKnob\": " + juce::String (knob) +
                              ", \"value\": " + (value ? "true" : "false"));
    };
    // Knob 10 gets a panel and knob 9 does not. As a fixed text the panel follows the text's box;
    // as a value it shrinks to the reading's width.
    const struct
    {
        int knob;
        bool value, panel, tight;
    } cases[] = { { 10, false, true, false }, { 10, true, true, true }, { 9, false, false, false } };
    auto processor = withoutPack();
    for (const auto& c : cases)
        for (auto theme : allThemes)
        {
            // The colours are read here, outside paintLayout, so the theme has to be set in this
            // scope as well.
            ScopedTheme scoped (theme);
            const auto layer = kit::themeIsDorvik() ? 1 : 0;
            const auto panel = tokens::colour ("--panel", layer),
                       well = tokens::colour ("--plugin-display-well", layer);
            // The scan accepts pixels within 2 of the panel colour. If panel and well were nearly
            // alike, the bare well would be taken for a panel.
            ASSERT_GT (distance (panel, well), 6) << theme;
            const auto image = paintLayout (
                *processor,
                "{\"regions\": [{\"id\": \"q.fretboard\", \"bounds\": [0, 40, 400, 80]}], "
                "\"knobs\": [" +
                    knobs.joinIntoString (", ") + "], \"text\": [" + owned (c.knob, c.value, 60) + "]}",
                theme);
            // The panel's extent along the row just inside the text's top edge.
            int left = -1, right = -1;
            // Keeps the first and the last matching x. Glyph pixels in between do not matter, and
            // -1 in both means that no panel was found.
            for (int x = 0; x < 400; ++x)
                if (distance (image.getPixelAt (x, 60), panel) <= 2)
                {
                    left = left < 0 ? x : left;
                    right = x;
                }
            if (!c.panel)
            {
                EXPECT_EQ (left, -1) << "knob " << c.knob << " theme " << theme;
                continue;
            }
            ASSERT_GE (left, 0) << "knob " << c.knob << " theme " << theme;
            if (c.tight)
            {
                // The last pixel covers up to right + 1, hence the added one: pixels 225 to 274
                // are centred at exactly 250. The width limit of 100 rules out a panel as wide as
                // the 160 wide text box.
                EXPECT_NEAR ((left + right + 1) * 0.5f, 250.0f, 1.5f) << theme;
                EXPECT_LT (right - left, 100) << theme;
            }
            else
            {
                // The panel reaches 3 beyond the text box on both sides: 20 - 3 = 17, and 180 + 3
                // = 183, whose last pixel is 182.
                EXPECT_NEAR (left, 17, 1) << theme;
                EXPECT_NEAR (right, 182, 1) << theme;
            }
        }
}

// The outline's top edge lies 5 below the icon's top, at y 15, and its middle 15 right of the
// icon's left, which gives the sampled points 25, 125 and 325. The buttons cover x 0 to 200, so
// the icon at 310 has no owner.
TEST (QBassFaceTexts, IconsTakeTheirButtonsStateAndOnlyButtonsDrawThem)
{
    // A square outlined inside each 30 x 30 icon.
    const juce::String icon =
        R"({"bounds": [X, 10, 30, 30], "d": "M5 5 L25 5 L25 25 L5 25 Z", "selected": S})";
    // The capitals X and S each occur once in the template, as placeholders; adding either letter
    // elsewhere in it would corrupt the JSON.
    const auto at = [&] (int x, bool selected)
    { return icon.replace ("X", juce::String (x)).replace ("S", selected ? "true" : "false"); };
    auto processor = withoutPack();
    for (auto theme : allThemes)
    {
        const auto image =
            paintLayout (*processor,
                         "{\"buttons\": [{\"id\": \"a\", \"bounds\": [0, 0, 100, 50], \"plain\": true}, "
                         "{\"id\": \"b\", \"bounds\": [100, 0, 100, 50], \"plain\": true}], \"icons\": [" +
                             at (10, true) + ", " + at (110, false) + ", " + at (310, true) + "]}",
                         theme);
        // paintLayout has already ended its own theme scope, so the theme is set again for the
        // expected colours.
        ScopedTheme scoped (theme);
        const auto layer = kit::themeIsDorvik() ? 1 : 0;
        EXPECT_LE (distance (image.getPixelAt (25, 15), tokens::colour ("--selected-strong-ink", layer)), 3)
            << theme;
        EXPECT_LE (distance (image.getPixelAt (125, 15), tokens::colour ("--teal-light", layer)), 3) << theme;
        // Stroked, not filled: the square's middle stays the ground's.
        EXPECT_EQ (image.getPixelAt (125, 25), image.getPixelAt (160, 25)) << theme;
        // An icon in no button is not drawn.
        EXPECT_EQ (image.getPixelAt (325, 15), image.getPixelAt (360, 15)) << theme;
    }
}

TEST (QBassFaceTexts, AWiredButtonsTextTakesItsFamilysColourForItsStateNotTheMockUps)
{
    // The mock-up shows "Strings" chosen; with the fret view on "Frets" the two swap colours.
    auto processor = withoutPack();
    // View 1 is "Frets", as the assertion on its selected state confirms below.
    processor->setFretView (1);
    for (auto theme : allThemes)
    {
        ScopedTheme scoped (theme);
        Face face (*processor);
        face.setBounds (0, 0, Editor::designWidth, Editor::designHeight);
        auto* strings = buttonWithRole (face, "Strings view");
        auto* frets = buttonWithRole (face, "Frets view");
        ASSERT_NE (strings, nullptr);
        ASSERT_NE (frets, nullptr);
        // These two assertions set up the conflict being tested: the layout entry marks Strings as
        // selected while the live state selects Frets. Without it, colours taken from the entry
        // would pass too.
        ASSERT_TRUE ((bool) strings->entry["selected"]);
        ASSERT_TRUE (frets->isSelected());
        const auto chosen = face.buttonTextColour ("view", true),
                   other = face.buttonTextColour ("view", false);
        // More than 60 apart, the two colours cannot both lie within the tolerance of 30 used
        // below, so a pixel cannot count for both.
        ASSERT_GT (distance (chosen, other), 60);
        const auto image = corvane::testing::paintInTheme (face, theme);
        // Glyph pixels of each label: inside its text box, clear of the button's outline.
        const auto label = [&] (Face::DrawingButton& button)
        {
            // Finds the first text owned by the button and trims one pixel at top and bottom. A
            // button without a text gives an empty area, which then fails the checks that expect
            // more than 8 pixels.
            for (const auto& text : face.getTexts())
                if ((int) text["ownerButton"] == button.index)
                    return readRect (text["bounds"]).toNearestInt().reduced (0, 1);
            return juce::Rectangle<int>();
        };
        // Each label is checked both ways: its own colour must be present and the other state's
        // colour absent, so a label drawn in both colours would fail too.
        EXPECT_GT (corvane::testing::pixelsNear (image, label (*frets), chosen, 30), 8) << theme;
        EXPECT_EQ (corvane::testing::pixelsNear (image, label (*frets), other, 30), 0) << theme;
        EXPECT_GT (corvane::testing::pixelsNear (image, label (*strings), other, 30), 8) << theme;
        EXPECT_EQ (corvane::testing::pixelsNear (image, label (*strings), chosen, 30), 0) << theme;
    }
    processor->setFretView (0);
}
} // namespace
} // namespace corvane::qbass
