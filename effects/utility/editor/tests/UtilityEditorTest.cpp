/*
 * Tests the Utility editor through the real processor, from painted pixels down to the functions
 * that format its numbers. The parameterised cases paint the face or its menus once for each theme
 * and compare pixels with the theme's colours. The others press controls by name, feed audio
 * blocks and drive the editor's clock through tickAt, then read back parameters, readouts and
 * repaint areas. Time and menus are handed in by the tests, so those cases wait for no timer and
 * open no popup. The theme is shared state, which the fixture sets back after each themed case.
 */
#include "effects/utility/editor/UtilityEditor.h"
#include "design/kit/StyleContext.h"
#include "design/tokens/Theme.h"
#include "design/tokens/TokenLookup.h"
#include "effects/face/FaceValue.h"
#include "effects/shared/drawing/tests/KitEditorFixture.h"
#include "effects/utility/UtilityParameters.h"
#include "effects/utility/editor/UtilityDisplays.h"
#include "effects/utility/presets/UtilityPresets.h"
#include "plugin/controls/SymbolText.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"
#include "testing/ParameterGestures.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace corvane::utility
{
namespace
{
// The default height of 700 over the face's 1024 units.
constexpr float defaultScale = 0.68359375f;

using testing::setPlain;

float plain (Processor& processor, const char* id)
{
    return testing::plainValue (processor, id);
}

/** The real processor with its editor at the default size. */
struct Fixture : drawing::kittest::KitEditorFixture<Processor, Editor>
{
    /** One block of constants through the processor, which publishes its meters. */
    void play (float left, float right)
    {
        // Both channels need their own fill, as left and right levels are tested apart. The length
        // of 512 matches the block size that the reduction test prepares the processor for.
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), left, 512);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), right, 512);
        processor.processBlock (buffer, midi);
    }
};

juce::Colour role (const char* name)
{
    const auto value = drawing::descriptionValue ("paint_json")["roles"][name];
    return corvane::testing::colourOfRgb (value);
}

// Runs each of its cases with a theme index as the parameter.
class UtilityFace : public ::testing::TestWithParam<int>
{
protected:
    // Theme 1 is put back because the setting outlives the test and would otherwise leak into the
    // cases that set no theme.
    void TearDown() override { tokens::setTheme (1); }

    juce::Image paint (Fixture& f)
    {
        // The theme is set before the look-and-feel change is sent, since the editor takes up the
        // new colours in response to that change.
        tokens::setTheme (GetParam());
        f.editor->sendLookAndFeelChange();
        return testing::paintInTheme (*f.editor, GetParam());
    }
};

// Samples single pixels at places where only a state's colour tells the cases apart. The
// unselected row and the switched-off track are checked too, so a face painted in the accent all
// over would fail.
TEST_P (UtilityFace, TheSelectedCategoryAndTheToggleStatesShowInEveryTheme)
{
    Fixture f;
    // "Utility" is selected: its sidebar row wears the accent, "Home" does not.
    auto image = paint (f);
    const auto utilityRow = Fixture::at (240, 400), homeRow = Fixture::at (240, 180);
    EXPECT_TRUE (testing::pixelMatches (image, utilityRow.x, utilityRow.y, role ("--accent"), 8));
    EXPECT_FALSE (testing::pixelMatches (image, homeRow.x, homeRow.y, role ("--accent"), 8));
    // The soft clip switch's track left of its thumb takes the accent when on.
    const auto track = Fixture::at (1166, 568);
    // Off is set explicitly, so the parameter's default does not decide the first result.
    setPlain (f.processor, ids::softClip, 0.0f);
    EXPECT_FALSE (testing::pixelMatches (paint (f), track.x, track.y, role ("--accent"), 8));
    setPlain (f.processor, ids::softClip, 1.0f);
    EXPECT_TRUE (testing::pixelMatches (paint (f), track.x, track.y, role ("--accent"), 8));
}

// A full-scale left and a faint right channel make the third meter's source visible: it must light
// at the top as the left one does.
TEST_P (UtilityFace, FullScalePeaksFillTheirMetersAndTheThirdFollowsTheLouder)
{
    Fixture f;
    // A constant of 1.0 peaks at 0 dB and 0.001 at -60 dB. The block has to run before the paint,
    // which reads the peaks the processor published.
    f.play (1.0f, 0.001f);
    const auto image = paint (f);
    // One cap colour is expected in all three themes, with a tolerance of 12 per comparison.
    const juce::Colour cap (145, 115, 46);
    // Near the top of each 260-unit meter: lit where the level reaches 0 dB.
    const auto left = Fixture::at (1272, 274), right = Fixture::at (1312, 274),
               louder = Fixture::at (1352, 274);
    EXPECT_TRUE (testing::pixelMatches (image, left.x, left.y, cap, 12));
    EXPECT_FALSE (testing::pixelMatches (image, right.x, right.y, cap, 12));
    EXPECT_TRUE (testing::pixelMatches (image, louder.x, louder.y, cap, 12));
}

// Leaves one image for each theme and uses the same paint to check glyphs and the colours of menu
// and search field.
TEST_P (UtilityFace, EachThemesScreenshotLandsInTheArtifacts)
{
    Fixture f;
    f.play (0.5f, 0.3f);
    const juce::File folder (CORVANE_UTILITY_ARTIFACTS);
    ASSERT_TRUE (folder.createDirectory());
    // The theme's id is part of the name, so the three runs do not overwrite each other.
    const auto file = folder.getChildFile ("utility-" + juce::String (tokens::themeId (GetParam())) + ".png");
    ASSERT_TRUE (testing::writePng (paint (f), file));
    // Asked after the paint above, because a glyph can only be found missing once the text has
    // been drawn.
    EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
    EXPECT_GT (file.getSize(), 0);
    // The menus and the search field follow the theme that was just set.
    const bool dorvik = kit::themeIsDorvik();
    EXPECT_EQ (f.editor->drawingKit().look.findColour (juce::PopupMenu::backgroundColourId),
               tokens::colour ("--panel", dorvik));
    EXPECT_EQ (f.editor->drawingKit().look.findColour (juce::PopupMenu::highlightedTextColourId),
               tokens::colour ("--selected-strong-ink", dorvik));
    EXPECT_EQ (f.editor->drawingKit().search->findColour (juce::TextEditor::textColourId),
               tokens::colour ("--text", dorvik));
}

// The highest alpha in the area, right and bottom edges excluded. 0 proves that nothing was drawn
// there, provided the image started out transparent.
juce::uint8 mostOpaque (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::uint8 most = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            most = std::max (most, image.getPixelAt (x, y).getAlpha());
    return most;
}

// Calls the look's paint methods directly on a 200 by 30 row, so that positions can be checked
// without opening a menu.
TEST_P (UtilityFace, MenusAndLabelsArePaintedInTheThemesTokens)
{
    Fixture f;
    // The theme and the change message come before any colour is read, since the look's table is
    // refilled for the new theme while the expected tokens are looked up afresh.
    tokens::setTheme (GetParam());
    f.editor->sendLookAndFeelChange();
    auto& look = f.editor->drawingKit().look;
    const bool dorvik = kit::themeIsDorvik();
    const auto highlight = tokens::colour ("--selected-strong-bg", dorvik),
               ink = tokens::colour ("--selected-strong-ink", dorvik),
               text = tokens::colour ("--text", dorvik);
    const juce::Rectangle<int> item (0, 0, 200, 30);
    const auto paintItem = [&] (auto&& draw)
    {
        // Cleared to transparent, which the alpha checks below rely on: an untouched pixel reads
        // 0.
        juce::Image image (juce::Image::ARGB, item.getWidth(), item.getHeight(), true);
        juce::Graphics g (image);
        draw (g);
        return image;
    };

    // Highlighted and ticked: the highlight fills the row, the tick sits 10 to 21 in, the text after 28.
    const auto ticked = paintItem (
        [&] (juce::Graphics& g)
        { look.drawPopupMenuItem (g, item, false, true, true, true, false, "On", {}, nullptr, nullptr); });
    // Two points clear of tick and text, near the top and the bottom of the row, show that the
    // fill spans its height.
    EXPECT_TRUE (testing::pixelMatches (ticked, 150, 2, highlight, 2));
    EXPECT_TRUE (testing::pixelMatches (ticked, 2, 28, highlight, 2));
    // With the row's middle at 15 the tick runs from y 10 to 19, which this area encloses.
    EXPECT_GT (testing::pixelsNear (ticked, { 10, 9, 12, 10 }, ink, 40), 3) << "the tick";
    EXPECT_GT (testing::pixelsNear (ticked, { 28, 4, 40, 22 }, ink, 40), 5) << "the text";

    // Inactive: no fill, its text at half alpha after the tick column.
    const auto inactive = paintItem (
        [&] (juce::Graphics& g) {
            look.drawPopupMenuItem (g, item, false, false, false, false, false, "Off", {}, nullptr, nullptr);
        });
    EXPECT_EQ (inactive.getPixelAt (150, 2).getAlpha(), 0);
    EXPECT_EQ (mostOpaque (inactive, { 0, 0, 27, 30 }), 0);
    // Half of 255 is about 128, so 135 leaves room for rounding and still rejects opaque text. The
    // lower limit is looser because thin strokes may cover no pixel completely.
    const auto halfAlpha = mostOpaque (inactive, { 28, 0, 100, 30 });
    EXPECT_GT (halfAlpha, 60);
    EXPECT_LE (halfAlpha, 135);

    // A separator spans the row inset by 8, at its middle, in "--edge-control".
    const auto separator = paintItem (
        [&] (juce::Graphics& g)
        { look.drawPopupMenuItem (g, item, true, true, false, false, false, {}, {}, nullptr, nullptr); });
    // The row is 30 high, so the line lies on y 15 and runs from x 8 to 192. The two checks below
    // cover the columns outside it.
    EXPECT_TRUE (testing::pixelMatches (separator, 100, 15, tokens::colour ("--edge-control", dorvik), 2));
    EXPECT_EQ (mostOpaque (separator, { 0, 0, 8, 30 }), 0);
    EXPECT_EQ (mostOpaque (separator, { 192, 0, 8, 30 }), 0);

    // The header's text in "--text", 8 in.
    const auto header = paintItem ([&] (juce::Graphics& g)
                                   { look.drawPopupMenuSectionHeader (g, item, "Utility settings"); });
    EXPECT_GT (testing::pixelsNear (header, { 8, 2, 184, 26 }, text, 40), 10);
    EXPECT_EQ (mostOpaque (header, { 0, 0, 8, 30 }), 0);

    // Labels: a bold title, plain others, text in the label's colour inset by 4.
    juce::Label title, plainLabel;
    title.setComponentID ("utility.entry.title");
    EXPECT_TRUE (look.getLabelFont (title).isBold());
    EXPECT_FALSE (look.getLabelFont (plainLabel).isBold());
    EXPECT_FLOAT_EQ (look.getLabelFont (plainLabel).getHeight(), 15.0f);
    // The label resolves its text colour through its look, so it needs this one before drawLabel
    // asks for the colour.
    title.setLookAndFeel (&look);
    title.setBounds (item);
    title.setText ("Delay", juce::dontSendNotification);
    title.setColour (juce::Label::backgroundColourId, juce::Colours::black);
    const auto label = paintItem ([&] (juce::Graphics& g) { look.drawLabel (g, title); });
    EXPECT_TRUE (testing::pixelMatches (label, 1, 1, juce::Colours::black, 2));
    EXPECT_GT (testing::pixelsNear (label, { 4, 4, 192, 22 }, text, 40), 10);
    // The label lets go of the look, which belongs to the fixture's editor and not to the label.
    title.setLookAndFeel (nullptr);
}

// Checks the fallback twice: by the pixels that paintSymbolGlyph leaves, and by the typeface of
// the run that the layout chose.
TEST (UtilityEditor, APowerSignInAFontWithoutItComesFromASymbolFont)
{
    // U+23FB drawn in the interface font, which lacks it: the fallback finds a symbol font.
    const juce::String power (juce::CharPointer_UTF8 ("\xe2\x8f\xbb"));
    const auto font = kit::pluginUiFont (40.0f, false).getFont();
    juce::Image image (juce::Image::ARGB, 80, 60, true);
    {
        // The inner scope ends this Graphics before the image's pixels are counted.
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        paintSymbolGlyph (g, power, { 0.0f, 0.0f, 80.0f, 60.0f }, font, juce::Justification::centredLeft);
    }
    EXPECT_GT (testing::pixelsNear (image, image.getBounds(), juce::Colours::white, 60), 20)
        << "the glyph drew";
    const auto runs = kit::layoutSymbolText (power, { 0.0f, 0.0f, 80.0f, 60.0f }, font,
                                             juce::Justification::centredLeft, 0.0f);
    // One character must give one run; the assertion also guards the access to front below.
    ASSERT_EQ (runs.size(), 1u);
    EXPECT_NE (runs.front().font.getTypefaceName(), font.getTypefaceName());
}

// Opens and closes an editor four times while another thread keeps calling processBlock, as a host
// does when its window is closed during playback.
TEST (UtilityEditor, ClosingWhileAudioRunsIsSafe)
{
    Processor processor;
    // Preparation ends before the thread starts, so it never overlaps with a block.
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            while (!stop.load())
            {
                // Processing works in place, so each round clears the last output and sets one
                // sample again. That keeps the displays supplied with a signal.
                buffer.clear();
                buffer.setSample (0, 7, 0.9f);
                processor.processBlock (buffer, midi);
                ++blocks;
            }
        });
    for (int i = 0; i < 4; ++i)
    {
        // Owned by the loop body, so each round destroys its editor while the audio thread is
        // still running.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        editor->setSize (1050, 700);
        // Waits for at least three further blocks with the message loop running, so editor and
        // audio really overlap. A failure is only recorded here: returning early would leave the
        // thread unjoined.
        const int seen = blocks.load();
        EXPECT_TRUE (testing::runMessagesUntil ([&] { return blocks.load() > seen + 2; }));
    }
    // The thread uses locals of this function, so it is stopped and joined before they go.
    // Destroying a joinable std::thread would also end the program.
    stop = true;
    audio.join();
}

// Values are theme indices handed to tokens::setTheme, so every UtilityFace case runs three times.
INSTANTIATE_TEST_SUITE_P (Themes, UtilityFace, ::testing::Values (0, 1, 2));

// Covers the default scale, both size limits and a window whose shape differs from the face's.
TEST (UtilityEditor, TheFaceIsDrawnAtItsScaleWithinItsSizeLimits)
{
    Fixture f;
    EXPECT_FLOAT_EQ (f.editor->drawingKit().placement.scale, defaultScale);
    auto* constrainer = f.editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    for (const auto& [asked, given] :
         { std::pair { juce::Rectangle<int> (2000, 1400), juce::Rectangle<int> (1050, 700) },
           std::pair { juce::Rectangle<int> (300, 200), juce::Rectangle<int> (600, 400) } })
    {
        auto bounds = asked;
        // The last two flags stand for a drag by the bottom right corner. Too large a request is
        // cut to 1050 by 700, too small a one raised to 600 by 400.
        constrainer->checkBounds (bounds, f.editor->getBounds(), {}, false, false, true, true);
        EXPECT_EQ (bounds.getWidth(), given.getWidth());
        EXPECT_EQ (bounds.getHeight(), given.getHeight());
    }
    // A smaller window scales the face by its height and centres it.
    f.editor->setSize (1050, 500);
    // The height decides: 500 / 1024 is about 0.488. The face is 1536 units wide and so takes 750
    // of the 1050 pixels, which leaves 150 on either side.
    EXPECT_FLOAT_EQ (f.editor->drawingKit().placement.scale, 500.0f / 1024.0f);
    EXPECT_EQ (f.editor->drawingKit().placement.origin.x, 150);
}

// Rows sit where the formats differ: gain drops needless decimals while outputTrim keeps one, the
// lowest gain reads "Off", a pan too small to show reads "C", and a release of 99.6 rounds to
// whole milliseconds.
TEST (UtilityEditor, ReadoutsSayTheirValuesInTheirUnits)
{
    const struct
    {
        const char* id;
        float value;
        const char* text;
    } rows[] = { { "gain", -100.0f, "Off" },         { "gain", -5.5f, "-5.5 dB" },
                 { "gain", 0.0f, "0 dB" },           { "gain", 3.25f, "3.25 dB" },
                 { "pan", -0.5f, "50 % L" },         { "pan", 0.000005f, "C" },
                 { "pan", 0.25f, "25 % R" },         { "width", 1.4f, "140 %" },
                 { "width", 1.0f, "100 %" },         { "outputTrim", 0.0f, "0.0 dB" },
                 { "limCeiling", -0.1f, "-0.1 dB" }, { "limRelease", 99.6f, "100 ms" } };
    for (const auto& row : rows)
        EXPECT_EQ (readoutText (row.id, row.value), row.text) << row.id << " " << row.value;
    // 48 samples at 48000 Hz last 1 ms; no delay still shows two decimals.
    EXPECT_EQ (latencyText (48.0f, 48000.0), "1.00 ms");
    EXPECT_EQ (latencyText (0.0f, 44100.0), "0.00 ms");
}

// Pins both scales at their ends, in the middle and beyond.
TEST (UtilityEditor, ReductionSegmentsAndBarsFollowTheirScales)
{
    // Twenty segments share 12 dB, 0.6 dB each, so 6 dB lights ten. 30 dB stays at twenty and a
    // negative amount at none.
    const struct
    {
        float db;
        int segments;
    } reductions[] = { { 0.0f, 0 }, { 6.0f, 10 }, { 12.0f, 20 }, { 30.0f, 20 }, { -3.0f, 0 } };
    for (const auto& row : reductions)
        EXPECT_EQ (reductionSegments (row.db), row.segments) << row.db;
    // The bars map -49 to 0 dB onto 0 to 115 units. -24.5 dB is halfway and gives 57.5; values
    // outside are held at the ends.
    const struct
    {
        float db, height;
    } bands[] = { { -49.0f, 0.0f }, { -80.0f, 0.0f }, { 0.0f, 115.0f }, { 6.0f, 115.0f }, { -24.5f, 57.5f } };
    for (const auto& row : bands)
        EXPECT_NEAR (barHeight (row.db), row.height, 1e-4f) << row.db;
}

// Steps the editor's clock by hand, so the fall times are checked exactly and without waiting.
TEST (UtilityEditor, AStoppedReductionFallsBackFastInAQuarterAndSlowInHalfASecond)
{
    Fixture f;
    setPlain (f.processor, ids::limiter, 1.0f);
    // The constant of 1.0 is 0 dB, so a threshold of -6 dB asks for 6 dB of reduction. The
    // processor reports it as -6, the editor shows it as 6.
    setPlain (f.processor, ids::limThreshold, -6.0f);
    f.processor.prepareToPlay (48000.0, 512);
    f.play (1.0f, 1.0f);
    ASSERT_NEAR (f.processor.limiterReduction(), -6.0f, 0.05f);
    double now = 1000.0;
    f.editor->tickAt (now);
    EXPECT_NEAR (f.editor->fastReduction(), 6.0f, 0.05f);
    EXPECT_NEAR (f.editor->slowReduction(), 6.0f, 0.05f);
    // The limiter's own release would hold the reduction: switched off, it reports none.
    setPlain (f.processor, ids::limiter, 0.0f);
    f.play (0.0f, 0.0f);
    f.play (0.0f, 0.0f);
    ASSERT_EQ (f.processor.limiterReduction(), 0.0f);
    // Eight ticks of 31.25 ms make exactly 0.25 s. By then the fast value has lost its 6 dB and
    // the slow one half of them; the next eight ticks bring the slow one to 0.
    for (int tick = 0; tick < 8; ++tick)
        f.editor->tickAt (now += 1000.0 / 32.0);
    EXPECT_EQ (f.editor->fastReduction(), 0.0f) << "0.25 s";
    EXPECT_NEAR (f.editor->slowReduction(), 3.0f, 0.05f);
    for (int tick = 0; tick < 8; ++tick)
        f.editor->tickAt (now += 1000.0 / 32.0);
    EXPECT_EQ (f.editor->slowReduction(), 0.0f) << "0.5 s";
}

// A category limits what the preset steps can reach, while "Home" lets them reach every entry.
TEST (UtilityEditor, ANewEditorBrowsesUtilityAndTheCategoriesNarrowTheSteps)
{
    Fixture f;
    EXPECT_EQ (f.editor->category(), presetCategoryNames().indexOf ("Utility"));
    f.press ("Preset category EQ");
    // The category has a single match, so every further step has to come back to it.
    for (int i = 0; i < 3; ++i)
    {
        f.press ("Next preset");
        EXPECT_EQ (f.editor->library().currentName(), "DC Clean");
    }
    f.press ("Preset category Home");
    juce::StringArray visited;
    // As many steps as there are entries must visit each of them once. Names are collected without
    // repeats, so an entry that is skipped or visited twice makes the count too small.
    for (size_t i = 0; i < f.editor->library().entries.size(); ++i)
    {
        f.press ("Next preset");
        visited.addIfNotAlreadyThere (f.editor->library().currentName());
    }
    EXPECT_EQ (visited.size(), (int) f.editor->library().entries.size());
}

// Starts from half-set and foreign states, where a plain on/off flip would give the wrong result.
TEST (UtilityEditor, PolarityMonoAndSwapToggleAsPairs)
{
    Fixture f;
    // With only the left side inverted the pair counts as off, so the first press turns both on
    // and the second turns both off. The face lights this toggle by the same rule.
    setPlain (f.processor, ids::invertL, 1.0f);
    f.press ("Phase Invert");
    EXPECT_EQ (plain (f.processor, ids::invertL), 1.0f);
    EXPECT_EQ (plain (f.processor, ids::invertR), 1.0f);
    f.press ("Phase Invert");
    EXPECT_EQ (plain (f.processor, ids::invertL), 0.0f);
    EXPECT_EQ (plain (f.processor, ids::invertR), 0.0f);

    // From another listening mode the press selects mono, 1, instead of switching off. Only a
    // press while mono is active returns to 0; swap does the same with 6.
    setPlain (f.processor, ids::listen, 5.0f);
    f.press ("Mono");
    EXPECT_EQ (plain (f.processor, ids::listen), 1.0f);
    f.press ("Mono");
    EXPECT_EQ (plain (f.processor, ids::listen), 0.0f);
    f.press ("Swap left and right");
    EXPECT_EQ (plain (f.processor, ids::listen), 6.0f);
    f.press ("Swap left and right");
    EXPECT_EQ (plain (f.processor, ids::listen), 0.0f);

    f.press ("Global Bypass");
    EXPECT_EQ (plain (f.processor, ids::bypass), 1.0f);
    f.press ("A / B");
    // Slot 1 is also the state in which the face shows this toggle as on.
    EXPECT_EQ (f.editor->compareSlots().activeSlot(), 1);
}

// The rows depend on their order: text that is no number must leave the value set by the row
// before it.
TEST (UtilityEditor, TheDelayEntryTakesANumberWithOrWithoutItsUnit)
{
    Fixture f;
    const struct
    {
        const char* typed;
        // "abc" therefore expects the 120 typed before it, and "12abc" the 48: a number followed
        // by anything but the unit is refused as a whole.
        float expected;
    } rows[] = {
        { "250 smp", 250.0f }, { "120", 120.0f }, { "abc", 120.0f }, { "  48smp ", 48.0f }, { "12abc", 48.0f }
    };
    DrawingValueEntry entry (f.processor, ids::delay);
    EXPECT_EQ (entry.title.getText(), "Delay");
    // Found by the ID that LookPaints::createSliderTextBox gives the box, so this also shows that
    // the entry uses that look.
    auto* box = dynamic_cast<juce::Label*> (testing::findComponent (entry.slider, "utility.entry.value"));
    ASSERT_NE (box, nullptr) << "the value's text box";
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 15.0f);
    for (const auto& row : rows)
    {
        // The synchronous notification makes the parameter change before the next line reads it.
        entry.slider.setValue (entry.slider.getValueFromText (row.typed), juce::sendNotificationSync);
        EXPECT_EQ (plain (f.processor, ids::delay), row.expected) << row.typed;
    }
}

// Takes the menu's answer callback and calls it with item numbers, as a choice in the real menu
// would.
TEST (UtilityEditor, TheSettingsMenuTogglesPolarityAndOpensTheEntry)
{
    Fixture f;
    // Declared before the hook that captures it by reference. The hook stores the menu instead of
    // showing it.
    plugin::MenuWithAnswer shown;
    f.editor->showMenu = [&shown] (plugin::MenuWithAnswer menu, juce::Component&)
    { shown = std::move (menu); };
    f.press ("More native settings");
    ASSERT_TRUE (shown.answer);
    shown.answer (1);
    EXPECT_EQ (plain (f.processor, ids::invertL), 1.0f);
    f.editor->addToDesktop (0);
    shown.answer (3);
    ASSERT_NE (f.editor->openEntry.getComponent(), nullptr);
    EXPECT_EQ (f.editor->openEntry->title.getText(), "Delay");
    // 0 is what a popup menu returns when it is closed without a choice.
    shown.answer (0);
    EXPECT_EQ (plain (f.processor, ids::invertL), 1.0f) << "a dismissed menu does nothing";
    // A SafePointer turns null once its component is deleted, so it can be tested after the editor
    // is gone.
    juce::Component::SafePointer<DrawingValueEntry> entry (f.editor->openEntry);
    // The editor is destroyed with its entry still open. The entry may outlive it for a moment,
    // but then has to be disabled; its deletion arrives through the message loop.
    f.editor.reset();
    // Whatever is left of the box closes without reaching the parameters again.
    EXPECT_TRUE (entry == nullptr || !entry->slider.isEnabled());
    EXPECT_TRUE (testing::runMessagesUntil ([&entry] { return entry == nullptr; })) << "the entry closes";
}

// A host records one change per gesture, so two moves within one drag must share a single begin
// and end.
TEST (UtilityEditor, AKnobDragIsOneGesture)
{
    Fixture f;
    testing::ParameterGestures gestures (f.processor);
    // The first knob is the gain, as the last check of this test shows.
    auto& slider = f.editor->drawingKit().knobs.front()->slider;
    const auto centre = slider.getLocalBounds().getCentre().toFloat();
    testing::mouseDown (slider, centre);
    testing::mouseDrag (slider, centre, centre.translated (0.0f, -30.0f));
    // The pointer goes up by 60 in total, and dragging upwards raises the value.
    testing::mouseDrag (slider, centre, centre.translated (0.0f, -60.0f));
    testing::mouseUp (slider, centre, centre.translated (0.0f, -60.0f));
    ASSERT_EQ (gestures.begun.size(), 1u);
    EXPECT_EQ (gestures.begun, gestures.ended);
    EXPECT_GT (plain (f.processor, ids::gain), 0.0f);
}

// Watches the areas the editor asks to repaint, over idle ticks, new meter levels and a parameter
// change.
TEST (UtilityEditor, AnIdleEditorRepaintsNothingAndMetersRepaintOnlyTheirAreas)
{
    Fixture f;
    // Before the analyser delivers, no bar shows.
    for (const float band : f.editor->bars())
        EXPECT_EQ (barHeight (band), 0.0f);
    std::vector<juce::Rectangle<int>> repaints;
    // The watch is set before the first tick, so the repaint of the whole face is recorded too.
    f.editor->repaintWatch = [&repaints] (juce::Rectangle<int> area) { repaints.push_back (area); };
    double now = 1000.0;
    f.editor->tickAt (now);
    ASSERT_EQ (repaints.size(), 1u) << "the first tick paints the whole face";
    EXPECT_EQ (repaints[0], f.editor->drawingKit().canvas.getLocalBounds());
    repaints.clear();
    // Six ticks cover two rounds of the three-tick meter rhythm, so a needless meter repaint would
    // show.
    for (int i = 0; i < 6; ++i)
        f.editor->tickAt (now += 33.0);
    EXPECT_TRUE (repaints.empty()) << "an idle editor repaints nothing";

    f.play (0.5f, 0.5f);
    int repaintTicks = 0;
    // Any three ticks in a row contain one meter turn, so the count is 1 whatever point in the
    // rhythm the idle ticks ended on.
    for (int i = 0; i < 3; ++i)
    {
        const auto before = repaints.size();
        f.editor->tickAt (now += 33.0);
        repaintTicks += repaints.size() != before ? 1 : 0;
    }
    EXPECT_EQ (repaintTicks, 1) << "meters repaint once in three ticks";
    const auto areas = meterRepaintAreas();
    for (const auto& area : repaints)
        EXPECT_NE (std::find (areas.begin(), areas.end(), area), areas.end()) << area.toString();
    // Together with the loop above: nothing outside the listed areas is repainted, and there are
    // as many repaints as areas.
    EXPECT_EQ (repaints.size(), areas.size());
    // The bars' area reaches the last of the 65, not the template's first alone.
    const auto bar = drawing::descriptionValue ("paint_json")["layers"];
    // Stays empty until the first bar layer is met, so only that one serves as the template. Bar
    // 64 starts at 9 * 64 = 576. The transform is stored as a, b, c, d, e, f, while
    // juce::AffineTransform takes it row by row, hence the indices 0, 2, 4, 1, 3, 5.
    juce::Rectangle<float> lastBar;
    for (const auto& layer : *bar.getArray())
        if (layer["class"].toString() == "ut-spectrum-bar" && lastBar.isEmpty())
            lastBar = juce::Rectangle<float> (9.0f * 64.0f, 0.0f, 6.0f, 115.0f)
                          .transformedBy (juce::AffineTransform (drawing::readFloat (layer["transform"][0]),
                                                                 drawing::readFloat (layer["transform"][2]),
                                                                 drawing::readFloat (layer["transform"][4]),
                                                                 drawing::readFloat (layer["transform"][1]),
                                                                 drawing::readFloat (layer["transform"][3]),
                                                                 drawing::readFloat (layer["transform"][5])));
    EXPECT_TRUE (std::any_of (areas.begin(), areas.end(),
                              [&lastBar] (const juce::Rectangle<int>& area)
                              { return area.toFloat().contains (lastBar); }));

    repaints.clear();
    setPlain (f.processor, ids::width, 1.5f);
    f.editor->tickAt (now += 33.0);
    // One repaint of the whole canvas and no separate meter areas beside it.
    ASSERT_EQ (repaints.size(), 1u);
    EXPECT_EQ (repaints[0], f.editor->drawingKit().canvas.getLocalBounds())
        << "a parameter repaints the face";
}
} // namespace
} // namespace corvane::utility
