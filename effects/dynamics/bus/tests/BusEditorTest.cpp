/*
 * Drives the Bus editor without a host: the tests set parameters or render audio into a real
 * processor, call tick() in place of waiting for the timer, then look at texts, pixels, repaint
 * counts and recorded parameter gestures. The fixture prepares the processor at 8 kHz with
 * 400-frame blocks, so one rendered block completes one 50 ms history point. Clicks made with
 * triggerClick() arrive through the message queue and need the message loop to run, while menu
 * answers and the replaced file dialogs act within the call. Drawing helpers are also tested on
 * bare images.
 */
#include "effects/dynamics/bus/editor/BusEditor.h"
#include "effects/dynamics/bus/presets/BusPresets.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"
#include "testing/ParameterGestures.h"

#include "effects/dynamics/bus/tests/BusTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::bus
{
namespace
{
using corvane::testing::allThemes;
using testing::plain;
using testing::setPlain;

// The id must name an existing parameter, as the pointer is used unchecked. The index is what the
// recorded gestures are compared with.
int indexOf (Processor& p, const char* id)
{
    return p.parameterState().getParameter (id)->getParameterIndex();
}

/** Blocks of a steady level, enough for that many history points at 8 kHz. */
void renderPoints (Processor& p, int points, float level = 0.5f)
{
    juce::AudioBuffer<float> buffer (2, 400);
    juce::MidiBuffer midi;
    for (int n = 0; n < points; ++n)
    {
        // Filled again for each block because processBlock() writes its output over the buffer.
        // The sign alternates but the magnitude does not, so the detector sees a constant level:
        // 0.5 settles at about -6 dB.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 400; ++i)
                buffer.setSample (c, i, i % 2 == 0 ? level : -level);
        p.processBlock (buffer, midi);
    }
}

/** Answers the editor's file dialogs and alerts, and puts the real ones back afterwards. */
struct AnsweredDialogs
{
    // Left empty, this stands for a cancelled dialog.
    juce::File answer;
    bool lastWasSave = false;
    juce::File lastInitial;
    juce::StringArray alerts;
    // Copied before the constructor's body replaces the functions, so it holds the ones that were
    // in place before.
    Editor::Dialogs saved = Editor::dialogs();

    // Both functions capture this object, so it has to outlive each dialog the editor opens while
    // they are installed.
    AnsweredDialogs()
    {
        Editor::dialogs().chooseFile = [this] (Editor&, bool save, const juce::File& initial,
                                               std::function<void (const juce::File&)> done)
        {
            lastWasSave = save;
            lastInitial = initial;
            // Answered within the call, so a test can check the result on its next line.
            done (answer);
        };
        Editor::dialogs().showAlert = [this] (const juce::String& title, const juce::String& message)
        { alerts.add (title + ": " + message); };
    }
    ~AnsweredDialogs() { Editor::dialogs() = saved; }
};

// A processor ready to play and an open editor on it, made anew for each test.
struct BusEditor : ::testing::Test
{
    BusEditor()
    {
        processor.prepareToPlay (8000.0, 400);
        editor.reset (static_cast<Editor*> (processor.createEditor()));
    }

    juce::String boxText() const { return editor->presetBox().getText(); }

    // Declared before the editor so that it is destroyed after it, since the editor keeps a
    // reference to the processor.
    Processor processor;
    std::unique_ptr<Editor> editor;
};

TEST_F (BusEditor, TheCanvasShowsWholeCentredAndNeverAboveItsLargestScale)
{
    struct Case
    {
        int width, height;
        float scale;
    };
    // The scale is the smallest of width / 1536, height / 1024 and the limit. 600 x 400 gives
    // 0.390625 both ways, 1050 x 700 just reaches the limit, and 1050 x 500 is bound by its height
    // at about 0.488, leaving a canvas 750 wide in the middle.
    for (const auto& c : { Case { 600, 400, 600.0f / 1536.0f }, Case { 1050, 700, 0.68359375f },
                           Case { 1050, 500, 500.0f / 1024.0f } })
    {
        editor->setSize (c.width, c.height);
        EXPECT_FLOAT_EQ (editor->canvasScale(), c.scale) << c.width << "x" << c.height;
        const auto shown = editor->face().getBoundsInParent().toFloat();
        // One pixel of tolerance allows for bounds rounded to whole pixels.
        EXPECT_NEAR (shown.getCentreX(), c.width / 2.0f, 1.0f);
        EXPECT_NEAR (shown.getCentreY(), c.height / 2.0f, 1.0f);
        EXPECT_LE (shown.getRight(), (float) c.width + 0.5f);
    }
    // A larger window than the editor size allows still shows the canvas at its largest scale.
    editor->resized();
    EXPECT_LE (editor->canvasScale(), Editor::largestScale);
}

// The pictures are written for people to look at and are not compared with a reference. The test
// fails when a file cannot be written or a character has no glyph.
TEST_F (BusEditor, ScreenshotsInEveryTheme)
{
    renderPoints (processor, 120, 0.4f);
    editor->setSize (1050, 700);
    editor->tick();
    const juce::File folder (CORVANE_BUS_ARTIFACTS);
    ASSERT_TRUE (folder.createDirectory());
    for (const auto theme : allThemes)
    {
        // As a theme change re-themes an open editor.
        const corvane::testing::ScopedTheme scoped (theme);
        editor->sendLookAndFeelChange();
        editor->tick();
        const auto image = corvane::testing::paintInTheme (*editor, theme);
        EXPECT_TRUE (corvane::testing::writePng (
            image, folder.getChildFile ("bus-" + juce::String (tokens::themeId (theme)) + ".png")));
        EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
    }
}

TEST_F (BusEditor, TheIdentityAndTheFooterShowTheBrandAndTheNameInEveryTheme)
{
    // Both texts are listed twice, once for the identity and once for the footer.
    EXPECT_EQ (corvane::testing::textsNotShown (*editor, { "CorVane", "Bus", "CorVane", "Bus" }), "");
}

TEST_F (BusEditor, AThemeChangeRecoloursTheTexts)
{
    for (const auto theme : allThemes)
    {
        const corvane::testing::ScopedTheme scoped (theme);
        editor->sendLookAndFeelChange();
        // Read while the scoped theme is in force, so the expected colour belongs to the theme
        // under test.
        const auto text = tokenColour ("--text");
        EXPECT_EQ (editor->styleDescription().findColour (juce::Label::textColourId), text) << (int) theme;
        EXPECT_EQ (editor->presetBox().findColour (juce::ComboBox::textColourId), text) << (int) theme;
    }
}

TEST_F (BusEditor, KnobArcsAndValueTexts)
{
    auto& threshold = editor->knob (0);
    // The top of the track, at twelve o'clock, is half way along the arc.
    const int x = 134, y = (int) std::lround (113.96875 - 66.710625);
    for (const auto theme : allThemes)
    {
        SCOPED_TRACE (theme);
        // The knob's slider follows its parameter on the attachment's own timer.
        const auto reach = [&] (float value)
        {
            setPlain (processor, "threshold", value);
            // Both values used, -36 and 0, are exact in float and double, so the wait can compare
            // for equality.
            corvane::testing::runMessagesUntil ([&]
                                                { return threshold.control().getValue() == (double) value; });
        };
        reach (-36.0f);
        const auto atMinimum = corvane::testing::paintInTheme (threshold, theme);
        reach (0.0f);
        const auto atMaximum = corvane::testing::paintInTheme (threshold, theme);
        const corvane::testing::ScopedTheme scoped (theme);
        // At the minimum the top of the arc still shows the track; at the maximum the value arc
        // has passed over it.
        EXPECT_TRUE (corvane::testing::pixelMatches (atMinimum, x, y, tokenColour ("--knob-dark-track"), 8))
            << atMinimum.getPixelAt (x, y).toDisplayString (true) << " "
            << tokenColour ("--knob-dark-track").toDisplayString (true);
        EXPECT_TRUE (corvane::testing::pixelMatches (atMaximum, x, y, tokenColour ("--value-arc-dark"), 8));
        // The arc's far end, at the bottom right, is lit only at the maximum.
        const float end = juce::MathConstants<float>::pi * 2.75f;
        // Angles run clockwise from twelve o'clock, so 2.75 pi is a full turn plus 135 degrees.
        // Taking 2 off both coordinates moves the sample from the arc's tip towards the centre, to
        // about (179, 159).
        const int ex = (int) std::lround (134 + 66.710625 * std::sin (end) - 2);
        const int ey = (int) std::lround (113.96875 - 66.710625 * std::cos (end) - 2);
        EXPECT_TRUE (corvane::testing::pixelMatches (atMaximum, ex, ey, tokenColour ("--value-arc-dark"), 12))
            << atMaximum.getPixelAt (ex, ey).toDisplayString (true) << " " << ex << "," << ey;
        EXPECT_FALSE (
            corvane::testing::pixelMatches (atMinimum, ex, ey, tokenColour ("--value-arc-dark"), 12));
    }
    // The rows are glue, threshold and ratio in this order of checks; glue is kept as 0 to 1 and
    // shown as a percentage.
    EXPECT_EQ (DrawingKnob::valueText (floatRows[2], 0.5), "50 %");
    EXPECT_EQ (DrawingKnob::valueText (floatRows[0], -12.0), "-12.0 dB");
    EXPECT_EQ (DrawingKnob::valueText (floatRows[1], 2.0), "2.0:1");
}

TEST (BusDrawing, HoveringBrightensTheDomeByTheThemesFactor)
{
    for (const auto theme : allThemes)
    {
        const corvane::testing::ScopedTheme scoped (theme);
        const auto dome = [] (bool hovered)
        {
            juce::Image image (juce::Image::ARGB, 102, 102, true);
            juce::Graphics g (image);
            DrawingKnobLook::paintDome (g, hovered);
            return image.getPixelAt (51, 70);
        };
        const auto plainDome = dome (false), lit = dome (true);
        const float expected = theme == 1 ? 1.18f : 1.03f;
        // Comparing the same pixel lit and unlit leaves the dome's own colour out of the result.
        // Theme 1 brightens by 18 %, the others by 3 %.
        EXPECT_NEAR (lit.getBrightness() / plainDome.getBrightness(), expected, 0.02f) << (int) theme;
    }
}

TEST (BusDrawing, AZeroSizeButtonPaintsNothing)
{
    for (const int kind : { 0, 1, 2, 3, 4 })
    {
        DrawingButton button ("A");
        button.kind = kind;
        button.setToggleState (true, juce::dontSendNotification);
        button.setSize (0, 0);
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        {
            juce::Graphics g (image);
            // The origin sits in the middle of the image, so a stroke or shadow spilling out of
            // the empty button to any side would land on pixels that are checked.
            g.setOrigin (20, 20);
            button.paintButton (g, true, true);
        }
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << kind << " at " << x << "," << y;
    }
}

TEST (BusDrawing, MeterPositionsAndReadouts)
{
    struct Case
    {
        float level;
        bool output;
        float fraction;
    };
    // Fraction 0 is the loud end and 1 the quiet end. On the output scale -40 dB lies 4 dB into a
    // last quarter that spans 24 dB, which gives about 0.79, while the input scale has already
    // ended there. Levels past either end stay on it, and NaN counts as the quiet end.
    for (const auto& c : { Case { -40.0f, true, (3.0f + 4.0f / 24.0f) / 4.0f }, Case { -40.0f, false, 1.0f },
                           Case { 3.0f, false, 0.0f }, Case { -6.0f, false, 0.25f },
                           Case { -120.0f, true, 1.0f }, Case { std::nanf (""), true, 1.0f } })
        EXPECT_NEAR (meterFraction (c.level, c.output ? outputMarks : inputMarks), c.fraction, 1e-5f)
            << c.level;
    // Readouts at or below -119 dB show as minus infinity; above that they are rounded to one
    // decimal.
    EXPECT_EQ (meterReadout (-120.0f), "-inf dB");
    EXPECT_EQ (meterReadout (-119.0f), "-inf dB");
    EXPECT_EQ (meterReadout (-118.9f), "-118.9 dB");
    EXPECT_EQ (meterReadout (-3.04f), "-3.0 dB");
}

TEST_F (BusEditor, TheHistoryDrawsTheNewestPointAtTheRightEdge)
{
    // Maps a point in the plot's drawing coordinates to a pixel of the display.
    const auto plotPixel = [] (float x, float y)
    { return juce::Point<float> (x, y).transformedBy (historyTransform()).roundToInt(); };
    for (const auto theme : allThemes)
    {
        SCOPED_TRACE (theme);
        // A new processor for each theme, so that the first picture really has no history in it.
        Processor fresh;
        fresh.prepareToPlay (8000.0, 400);
        DrawingHistory display (fresh);
        display.setBounds (0, 0, 936, 385);
        const auto empty = corvane::testing::paintInTheme (display, theme);
        // An input level of -12 dB fills the plot from half way down to the bottom.
        renderPoints (fresh, 20, std::pow (10.0f, -12.0f / 20.0f));
        const auto drawn = corvane::testing::paintInTheme (display, theme);
        // Twenty points fill a small part of a history that holds 400, so they reach x = 880 near
        // the right edge but not x = 200.
        const auto inside = plotPixel (880.0f, 300.0f);
        const auto left = plotPixel (200.0f, 300.0f);
        EXPECT_NE (drawn.getPixelAt (inside.x, inside.y), empty.getPixelAt (inside.x, inside.y))
            << "the input area under the newest points";
        EXPECT_EQ (drawn.getPixelAt (left.x, left.y), empty.getPixelAt (left.x, left.y))
            << "nothing where no point was yet";
    }
}

TEST_F (BusEditor, ReductionsAndLevelsBeyondTheScaleStayOnThePlotsEdge)
{
    // Full scale at -36 dBFS and 4:1 reduces by about 24.75 dB, leaving the output near -28 dB.
    setPlain (processor, "threshold", -36.0f);
    setPlain (processor, "ratio", 4.0f);
    processor.prepareToPlay (8000.0, 400);
    DrawingHistory display (processor);
    display.setBounds (0, 0, 936, 385);
    const auto empty = corvane::testing::paintInTheme (display, 1);
    renderPoints (processor, 60, 1.0f);
    // These two conditions have to hold first. If the reduction or the output stayed within 24 dB,
    // the pixel checks below would say nothing about values beyond the scale.
    ASSERT_GT (processor.historyEntry (processor.publishedPoints() - 1).reductionDb.load(), 24.0f);
    ASSERT_LT (processor.historyEntry (processor.publishedPoints() - 1).outputDb.load(), -24.0f);
    const auto drawn = corvane::testing::paintInTheme (display, 1);
    const auto pixel = [] (float x, float y)
    { return juce::Point<float> (x, y).transformedBy (historyTransform()).roundToInt(); };
    // Half a unit inside the plot's lower edge, where a curve held at the limit has to show.
    const auto onEdge = pixel (860.0f, plotTop + plotHeight - 0.5f);
    EXPECT_NE (drawn.getPixelAt (onEdge.x, onEdge.y), empty.getPixelAt (onEdge.x, onEdge.y));
    // Looks at the rows from 3 to 8 units under the plot, which must be the same as before the
    // audio.
    for (float y = plotTop + plotHeight + 3.0f; y < plotTop + plotHeight + 9.0f; y += 1.0f)
    {
        const auto below = pixel (860.0f, y);
        EXPECT_EQ (drawn.getPixelAt (below.x, below.y), empty.getPixelAt (below.x, below.y)) << y;
    }
}

TEST_F (BusEditor, KnobDragsAndAltClicksAreOneGestureEach)
{
    auto& slider = editor->knob (0).control();
    corvane::testing::ParameterGestures gestures (processor);
    const juce::Point<float> centre { 51.0f, 51.0f };
    corvane::testing::mouseDown (slider, centre);
    // Dragging 40 pixels upwards raises the threshold from its default of -12 dB.
    corvane::testing::mouseDrag (slider, centre, centre.translated (0.0f, -40.0f));
    corvane::testing::mouseUp (slider, centre, centre.translated (0.0f, -40.0f));
    EXPECT_GT (plain (processor, "threshold"), -12.0f);
    // An Alt-click puts the default back, and must do so inside a gesture of its own.
    corvane::testing::click (slider, centre,
                             juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
    EXPECT_NEAR (plain (processor, "threshold"), -12.0f, 1e-3f);
    // Parentheses matter here: they make two copies of the index, one for the drag and one for the
    // click, where braces would make a list of the number 2 and the index.
    const std::vector<int> expected (2, indexOf (processor, "threshold"));
    EXPECT_EQ (gestures.begun, expected);
    EXPECT_EQ (gestures.ended, expected);
}

TEST_F (BusEditor, ThePresetBoxFollowsTheValues)
{
    EXPECT_EQ (boxText(), "Mix Bus Glue");
    EXPECT_FALSE (editor->presetBox().isItemEnabled (customPresetId));
    // 0.503 is 0.003 from the preset's 0.5 and so outside the tolerance of 0.002; 0.501 further
    // down is inside it.
    setPlain (processor, "glue", 0.503f);
    editor->tick();
    EXPECT_EQ (boxText(), "Custom");
    setPlain (processor, "glue", 0.501f);
    editor->tick();
    EXPECT_EQ (boxText(), "Mix Bus Glue");

    auto& previous = editor->headerButton (Editor::previousButton);
    // Going back from preset 1 wraps to 3, then passes 2 and returns to 1.
    const char* expected[] = { "Gentle Clean", "Drum Bus Punch", "Mix Bus Glue" };
    for (const char* name : expected)
    {
        previous.triggerClick();
        // triggerClick() posts its click, so nothing has changed until messages are run.
        corvane::testing::runMessagesUntil ([&] { return boxText() == name; }, 5000);
        editor->tick();
        EXPECT_EQ (boxText(), name);
    }
    EXPECT_NEAR (plain (processor, "threshold"), -12.0f, 1e-3f);
    // No preset has an output of 4 dB, so the box turns to Custom at the tick, and going back from
    // there leads to preset 3 with its threshold of -9 dB.
    setPlain (processor, "output", 4.0f);
    editor->tick();
    previous.triggerClick();
    corvane::testing::runMessagesUntil (
        [&] { return std::abs (plain (processor, "threshold") + 9.0f) < 1e-3f; }, 5000);
    editor->tick();
    EXPECT_EQ (boxText(), "Gentle Clean");

    auto menu = editor->moreMenu();
    // Item 1 of the menu applies the preset with id 1, and the style description has to follow it.
    menu.answer (1);
    editor->tick();
    EXPECT_EQ (boxText(), "Mix Bus Glue");
    EXPECT_EQ (editor->styleDescription().getText(), styleDescriptionText (1));
}

TEST_F (BusEditor, CompareSlotsRestoreFiveValuesButNotBypass)
{
    corvane::testing::ParameterGestures gestures (processor);
    editor->selectSlot (0);
    EXPECT_TRUE (gestures.begun.empty()) << "the active slot does nothing";
    setPlain (processor, "threshold", -20.0f);
    setPlain (processor, "style", 2.0f);
    // Leaving A stores its -20 dB and Punch, to be found again when A is selected further down.
    editor->selectSlot (1);
    EXPECT_NEAR (plain (processor, "threshold"), -12.0f, 1e-3f)
        << "B holds the values the editor opened with";
    EXPECT_EQ (plain (processor, "style"), 1.0f);
    // B now differs from A in threshold and ratio, so returning to A must undo both. Bypass is not
    // part of a slot and has to stay on.
    setPlain (processor, "threshold", -30.0f);
    setPlain (processor, "ratio", 4.0f);
    setPlain (processor, "bypass", 1.0f);
    editor->selectSlot (0);
    EXPECT_NEAR (plain (processor, "threshold"), -20.0f, 1e-3f);
    EXPECT_NEAR (plain (processor, "ratio"), 2.0f, 1e-3f);
    EXPECT_EQ (plain (processor, "style"), 2.0f);
    EXPECT_EQ (plain (processor, "bypass"), 1.0f);
    // The tick comes before the toggle states of the two buttons are read.
    editor->tick();
    EXPECT_TRUE (editor->headerButton (Editor::compareA).getToggleState());
    EXPECT_FALSE (editor->headerButton (Editor::compareB).getToggleState());
}

TEST_F (BusEditor, ClicksWheelsAndMenuItemsWriteThroughGestures)
{
    corvane::testing::ParameterGestures gestures (processor);
    editor->styleButton (2).triggerClick();
    corvane::testing::runMessagesUntil ([&] { return plain (processor, "style") == 2.0f; }, 5000);
    EXPECT_EQ (plain (processor, "style"), 2.0f);

    auto& ratio = editor->knob (1);
    // One wheel unit moves the ratio by 0.001.
    corvane::testing::wheel (ratio, { 134.0f, 200.0f }, 1.0f);
    EXPECT_NEAR (plain (processor, "ratio"), 2.001f, 1e-4f);

    auto menu = editor->moreMenu();
    menu.answer (3);
    EXPECT_EQ (plain (processor, "bypass"), 1.0f);
    // Built again because the first menu was made while bypass was still off.
    const auto again = editor->moreMenu();
    juce::PopupMenu::MenuItemIterator items (again.menu);
    bool ticked = false;
    while (items.next())
        if (items.getItem().itemID == 3)
            ticked = items.getItem().isTicked;
    EXPECT_TRUE (ticked);

    // In the order of the actions above. Equal lists of begun and ended gestures show that each
    // action opened and closed exactly one.
    const std::vector<int> expected { indexOf (processor, "style"), indexOf (processor, "ratio"),
                                      indexOf (processor, "bypass") };
    EXPECT_EQ (gestures.begun, expected);
    EXPECT_EQ (gestures.ended, expected);
}

TEST_F (BusEditor, RepaintsFollowTheHashes)
{
    editor->setSize (1050, 700);
    const auto start = editor->repaints();
    for (int i = 0; i < 6; ++i)
        editor->tick();
    EXPECT_EQ (editor->repaints().history, start.history) << "an idle editor repaints nothing";
    EXPECT_EQ (editor->repaints().plot, start.plot);
    EXPECT_EQ (editor->repaints().knobs, start.knobs);

    // All three points arrive before the first tick, and the ticks together must repaint the plot
    // once, without repainting the whole history.
    renderPoints (processor, 3);
    const auto before = editor->repaints();
    for (int i = 0; i < 3; ++i)
        editor->tick();
    EXPECT_EQ (editor->repaints().plot, before.plot + 1) << "one plot repaint in three ticks";
    EXPECT_EQ (editor->repaints().history, before.history);
    EXPECT_GE (editor->repaints().meters, before.meters + 1);

    // No audio is rendered in between, so the levels and their hash stay the same.
    const auto metersBefore = editor->repaints().meters;
    for (int i = 0; i < 4; ++i)
        editor->tick();
    EXPECT_EQ (editor->repaints().meters, metersBefore) << "meters that did not move";

    // A changed parameter, unlike new points, repaints the whole history display as well as the
    // knobs.
    setPlain (processor, "glue", 0.2f);
    editor->tick();
    EXPECT_EQ (editor->repaints().history, before.history + 1);
    EXPECT_EQ (editor->repaints().knobs, before.knobs + 1);

    EXPECT_EQ (Editor::meterHashPart (std::numeric_limits<float>::quiet_NaN()), 0x7fffu);
    EXPECT_EQ (Editor::meterHashPart (std::numeric_limits<float>::infinity()), 0x7fffu);
    // Both levels fall into one quarter-decibel step, so such a small move causes no repaint.
    // Levels 0.3 dB apart, as on the next line, cannot share a step.
    EXPECT_EQ (Editor::meterHashPart (-6.1f), Editor::meterHashPart (-6.05f));
    EXPECT_NE (Editor::meterHashPart (-6.0f), Editor::meterHashPart (-6.3f));
}

TEST_F (BusEditor, PresetFilesThroughTheDialogs)
{
    // Its destructor puts the real dialogs back even when a failed ASSERT leaves the test early.
    AnsweredDialogs dialogs;
    // createTempFile() picks an unused name without creating anything, so the name can serve for a
    // directory.
    const auto folder = juce::File::createTempFile ("bus-editor");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Mine.qbus");

    setPlain (processor, "threshold", -25.0f);
    setPlain (processor, "style", 0.0f);
    dialogs.answer = file;
    editor->choosePresetFile (true);
    EXPECT_TRUE (dialogs.lastWasSave);
    EXPECT_EQ (dialogs.lastInitial.getFileName(), "Bus.qbus");
    EXPECT_TRUE (dialogs.alerts.isEmpty());

    // Moves both values away from what was saved, so that the later load has something to restore
    // and the cancelled one something to leave alone.
    setPlain (processor, "threshold", -5.0f);
    setPlain (processor, "style", 1.0f);
    dialogs.answer = juce::File();
    editor->choosePresetFile (false);
    EXPECT_NEAR (plain (processor, "threshold"), -5.0f, 1e-3f) << "cancelled";
    dialogs.answer = file;
    editor->choosePresetFile (false);
    EXPECT_FALSE (dialogs.lastWasSave);
    EXPECT_NEAR (plain (processor, "threshold"), -25.0f, 1e-3f);
    EXPECT_EQ (plain (processor, "style"), 0.0f);

    // A save the file system refuses says so, naming the file, and keeps the old one.
    const auto occupied = folder.getChildFile ("Occupied.qbus");
    // A directory with a file in it takes the target's name, so a preset file cannot be put in its
    // place and the save has to fail.
    ASSERT_TRUE (occupied.createDirectory());
    ASSERT_TRUE (occupied.getChildFile ("old").replaceWithText ("old"));
    dialogs.answer = occupied;
    editor->choosePresetFile (true);
    ASSERT_EQ (dialogs.alerts.size(), 1);
    EXPECT_TRUE (dialogs.alerts[0].contains (occupied.getFullPathName())) << dialogs.alerts[0];
    EXPECT_EQ (occupied.getChildFile ("old").loadFileAsString(), "old");
    folder.deleteRecursively();
}
} // namespace
} // namespace corvane::bus
