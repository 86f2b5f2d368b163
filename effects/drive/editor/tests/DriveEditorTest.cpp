/*
 * Runs the real processor with its editor and checks what comes back: pixels of the painted face,
 * parameter values, the loaded preset and the areas asked to repaint. A fixture holds both
 * objects; a test sets parameters or presses targets by their labels, ticks the editor by hand
 * where its timer matters, then looks. The tests of the face's looks run once per theme, with the
 * theme set before painting and put back afterwards because it is shared by the whole process.
 * Work that arrives later, such as a dialog opening, is awaited by running the message loop.
 */
#include "effects/drive/editor/DriveEditor.h"
#include "design/kit/StyleContext.h"
#include "design/tokens/Theme.h"
#include "design/tokens/TokenLookup.h"
#include "effects/drive/DriveParameters.h"
#include "effects/drive/presets/DrivePresets.h"
#include "effects/face/FaceValue.h"
#include "effects/shared/drawing/tests/KitEditorFixture.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"
#include "testing/ParameterGestures.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace corvane::drive
{
namespace
{
// Pixels per design unit at the default size: 1050 / 1536 and 700 / 1024 both give 0.68359375.
// Text widths measured in design units are multiplied by it before they are compared with pixel
// positions.
constexpr float defaultScale = 0.68359375f;

using testing::setPlain;

float plain (Processor& processor, const char* id)
{
    return testing::plainValue (processor, id);
}

/** The real processor with its editor at the default size. */
struct Fixture : drawing::kittest::KitEditorFixture<Processor, Editor>
{
    /** One block of a constant through the processor, which publishes its output level. */
    void play (float sample)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int i = 0; i < 2; ++i)
        {
            // processBlock leaves its output in the buffer, so the constant is written afresh for
            // the second block; without this the second block would process the first one's
            // result.
            buffer.clear();
            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), sample, 512);
            processor.processBlock (buffer, midi);
        }
    }
};

// Reads the colour from the drawing's own paint description, so an expected colour follows the
// description and is not repeated here as a number.
juce::Colour role (const char* name)
{
    const auto value = drawing::descriptionValue ("paint_json")["roles"][name];
    return corvane::testing::colourOfRgb (value);
}

class DriveFace : public ::testing::TestWithParam<int>
{
protected:
    // The theme outlives the fixture, so a test that left theme 0 or 2 behind would change the
    // colours seen by whichever test runs next.
    void TearDown() override { tokens::setTheme (1); }

    /** The editor after a change to this theme, as the suite's theme setting makes one. */
    juce::Image paint (Fixture& f)
    {
        // The order matters: the theme is set first, then the look-and-feel change tells the open
        // editor about it, and only then is the face painted. Painting straight after setTheme
        // would skip the path that a real theme change takes.
        tokens::setTheme (GetParam());
        f.editor->sendLookAndFeelChange();
        return testing::paintInTheme (*f.editor, GetParam());
    }
};

TEST_P (DriveFace, TheHeroFollowsTheDriveTypeAndTogglesTheirParameters)
{
    Fixture f;
    std::vector<juce::Colour> heroes;
    for (int type = 0; type < 5; ++type)
    {
        setPlain (f.processor, ids::driveType, (float) type);
        // One pixel inside the hero picture stands for the whole picture, so the point has to lie
        // where all five pictures differ.
        heroes.push_back (paint (f).getPixelAt (Fixture::at (588, 258).x, Fixture::at (588, 258).y));
    }
    // Compares each pair once, ten pairs for five types, so two types sharing a picture are found
    // even when they are not neighbours.
    for (size_t a = 0; a < heroes.size(); ++a)
        for (size_t b = a + 1; b < heroes.size(); ++b)
            EXPECT_NE (heroes[a], heroes[b]) << "types " << a << " and " << b << " show the same picture";

    // The soft clip switch: its thumb sits left when off, the accent track shows there when on.
    const auto left = Fixture::at (1214, 852);
    // Both states are read at the same point: with the switch off the thumb covers it, with the
    // switch on the thumb has moved away and the track shows.
    setPlain (f.processor, ids::softClip, 0.0f);
    EXPECT_TRUE (testing::pixelMatches (paint (f), left.x, left.y, role ("--text"), 8));
    setPlain (f.processor, ids::softClip, 1.0f);
    EXPECT_TRUE (testing::pixelMatches (paint (f), left.x, left.y, role ("--accent"), 8));
}

TEST_P (DriveFace, MetersAreFullAtZeroDecibelsAndEmptyAtMinusThirtySix)
{
    Fixture f;
    const juce::Colour emptyColour (145, 115, 46);
    // All three points lie inside the area that the meters repaint, x 1284 to 1388 and y 156 to
    // 516 in design units.
    const auto left = Fixture::at (1310, 305), right = Fixture::at (1366, 305),
               both = Fixture::at (1336, 506);
    f.play (0.0f);
    // Checks the level before the picture, so that a wrong colour further down points at the
    // drawing and not at a signal that never reached the end of the scale.
    ASSERT_LE (f.processor.outputLevelDb (0), -36.0f);
    auto image = paint (f);
    for (auto point : { left, right, both })
        EXPECT_TRUE (testing::pixelMatches (image, point.x, point.y, emptyColour, 3)) << point.toString();

    // The gains lift a full-scale constant far enough for the published level to reach 0 dB, the
    // top of the meters' range.
    setPlain (f.processor, ids::input, 12.0f);
    setPlain (f.processor, ids::output, 6.0f);
    f.play (1.0f);
    ASSERT_GE (f.processor.outputLevelDb (0), 0.0f);
    image = paint (f);
    const auto full = tokens::colour ("--selected-olive-bg", kit::themeIsDorvik());
    for (auto point : { left, right, both })
        EXPECT_TRUE (testing::pixelMatches (image, point.x, point.y, full, 3)) << point.toString();
}

TEST_P (DriveFace, ALongerPresetNameMovesTheCaretRightByTheWidthDifference)
{
    Fixture f;
    // The rightmost ink inside the preset field is the caret's right edge.
    auto caretRight = [&] (const juce::Image& image)
    {
        const auto field = role ("--inset");
        const auto from = Fixture::at (566, 32), to = Fixture::at (854, 56);
        // Walks columns from the right edge of the field towards the left and stops at the first
        // one holding a pixel more than 40 away from the field's colour. An empty field gives -1,
        // which the later check that the first position is above 0 catches.
        for (int x = to.x; x >= from.x; --x)
            for (int y = from.y; y <= to.y; ++y)
                if (!testing::pixelMatches (image, x, y, field, 40))
                    return x;
        return -1;
    };
    const auto nameEntry = drawing::descriptionValue ("scene_json")["texts"][0];
    // The entry is picked by position, so this check fails clearly if another text ever comes
    // first in the scene; the font measured below would then belong to something else.
    ASSERT_EQ (nameEntry["owner"].toString(), "drive.preset");
    const auto font = fontFromSpec (nameEntry);
    const auto before = caretRight (paint (f));
    const juce::String longer = "Bass Grit Parallel";
    // Finds the preset by name, so the test does not depend on its place in the library. If the
    // name is absent nothing loads, and the next check stops the test.
    for (int i = 0; i < (int) f.editor->library().entries.size(); ++i)
        if (f.editor->library().entries[(size_t) i].name == longer)
            f.editor->library().load (i);
    ASSERT_EQ (f.editor->library().currentName(), longer);
    const auto after = caretRight (paint (f));
    // The caret stands one space after the name, so both widths include that space. The difference
    // is in design units until the scale turns it into pixels; two pixels are left for rounding
    // and soft edges.
    const auto expected =
        (font.getStringWidthFloat (longer + " ") - font.getStringWidthFloat ("Init ")) * defaultScale;
    ASSERT_GT (before, 0);
    EXPECT_NEAR ((float) (after - before), expected, 2.0f);
}

TEST_P (DriveFace, EachThemesScreenshotLandsInTheArtifacts)
{
    Fixture f;
    const juce::File folder (CORVANE_DRIVE_ARTIFACTS);
    ASSERT_TRUE (folder.createDirectory());
    // The theme's id is part of the file name, which keeps the runs for different themes from
    // overwriting each other.
    const auto file = folder.getChildFile ("drive-" + juce::String (tokens::themeId (GetParam())) + ".png");
    ASSERT_TRUE (testing::writePng (paint (f), file));
    // Asked only after the face has been painted, since missing glyphs come to light while text is
    // drawn.
    EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
    EXPECT_GT (file.getSize(), 0);
    EXPECT_EQ (f.editor->drawingKit().search->findColour (juce::TextEditor::textColourId),
               tokens::colour ("--text", kit::themeIsDorvik()))
        << "the search field takes the theme's text colour";
}

// The values are the indices handed to setTheme. The four face tests above run once for each,
// twelve runs in all.
INSTANTIATE_TEST_SUITE_P (Themes, DriveFace, ::testing::Values (0, 1, 2));

TEST (DriveEditor, OpensAndClosesWhileAudioRuns)
{
    Processor processor;
    processor.prepareToPlay (48000.0, 512);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    // Audio runs on its own thread for the whole test while editors come and go on this one, so
    // state shared between the two is used from both sides at once.
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            while (running.load())
            {
                buffer.clear();
                buffer.setSample (0, 0, 0.5f);
                processor.processBlock (buffer, midi);
                blocks.fetch_add (1);
            }
        });
    for (int i = 0; i < 3; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        editor->setSize (1050, 700);
        const auto before = blocks.load();
        // Waits for at least three more blocks after the editor exists, so audio has really run
        // beside it before it is ticked, painted and destroyed at the end of the pass.
        ASSERT_TRUE (testing::runMessagesUntil ([&] { return blocks.load() > before + 2; }));
        dynamic_cast<Editor&> (*editor).tick();
        juce::Image image (juce::Image::ARGB, 1050, 700, true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }
    // The thread uses the processor and both counters by reference, so it has to finish before
    // they go out of scope.
    running = false;
    audio.join();
}

TEST (DriveEditor, TheFaceScalesToFitAndNeverGrowsPastItsDefault)
{
    Fixture f;
    EXPECT_FLOAT_EQ (f.editor->drawingKit().placement.scale, defaultScale);
    f.editor->setSize (600, 400);
    // 600 / 1536 and 400 / 1024 both give 0.390625; the two sizes tested share the face's 3:2
    // shape, so width and height agree on the scale.
    EXPECT_FLOAT_EQ (f.editor->drawingKit().placement.scale, 0.390625f);
}

TEST (DriveEditor, ReadoutTexts)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    // The cases sit on the borders between formats. Drive is a fraction, so 0.25 reads as 25 %,
    // while mix is already in percent. Frequencies change unit at exactly 1000. A zero output
    // loses its decimal, but a zero low band keeps it.
    for (const auto& c : { Case { "drive", 0.25f, "25 %" }, Case { "drive", 0.125f, "12.5 %" },
                           Case { "mix", 100.0f, "100 %" }, Case { "output", 0.0f, "0 dB" },
                           Case { "output", -3.5f, "-3.5 dB" }, Case { "mixDynamics", 49.6f, "50 %" },
                           Case { "postFilterFrequency", 999.0f, "999 Hz" },
                           Case { "postFilterFrequency", 1000.0f, "1.0 kHz" },
                           Case { "postFilterFrequency", 20000.0f, "20.0 kHz" },
                           Case { "preFilterFrequency", 80.0f, "80 Hz" }, Case { "low", 0.0f, "0.0 dB" },
                           Case { "input", -2.26f, "-2.3 dB" } })
        EXPECT_EQ (readoutText (c.id, c.value), c.text) << c.id << " " << c.value;
}

TEST (DriveEditor, WrappedTextBreaksWhereTheNextWordWouldOverflow)
{
    const auto font = kit::pluginUiFont (15.0f, false).getFont();
    juce::Image image (juce::Image::ARGB, 400, 200, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    // The area is only one line high, yet the second line is expected at 10 + 22 = 32: the width
    // decides where text breaks, and the height does not cut it off.
    drawWrappedText (g, "Rich, musical saturation with analog warmth", { 10.0f, 10.0f, 155.0f, 22.0f }, font,
                     22.0f);
    auto inkInRow = [&] (int top)
    {
        for (int y = top; y < top + 22; ++y)
            for (int x = 0; x < 400; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    return true;
        return false;
    };
    EXPECT_TRUE (inkInRow (10));
    EXPECT_TRUE (inkInRow (32)) << "the text needs a second line at 155 wide";
    for (int y = 0; y < 200; ++y)
        for (int x = 10 + 155 + 8; x < 400; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << "ink past the area at " << x << "," << y;
}

TEST (DriveEditor, TargetsDoWhatTheirLabelsSay)
{
    Fixture f;
    setPlain (f.processor, ids::driveType, 0.0f);
    f.press ("Previous drive type");
    EXPECT_EQ (plain (f.processor, ids::driveType), 4.0f) << "Tube steps back to Fuzz";
    f.press ("Next drive type");
    EXPECT_EQ (plain (f.processor, ids::driveType), 0.0f) << "Fuzz steps on to Tube";
    // The labels count from one and the parameter from zero, so type 3 is value 2.
    f.press ("Drive type 3");
    EXPECT_EQ (plain (f.processor, ids::driveType), 2.0f);
    f.press ("Character Aggressive");
    EXPECT_EQ (plain (f.processor, ids::character), 2.0f);
    f.press ("Output Pre/Post Pre");
    EXPECT_EQ (plain (f.processor, ids::outputPosition), 0.0f);
    // Toggles are compared with the value read just before the press, so these checks hold
    // whatever the defaults are.
    const auto preOn = plain (f.processor, ids::preFilterOn);
    f.press ("Pre Filter enable");
    EXPECT_NE (plain (f.processor, ids::preFilterOn), preOn);
    const auto linked = plain (f.processor, ids::stereoLink);
    f.press ("Stereo Link");
    EXPECT_NE (plain (f.processor, ids::stereoLink), linked);

    // The target carries its menu as an object with a "choose" method. Calling that directly makes
    // the choice without opening a popup, which would need someone to answer it.
    auto object = f.target ("Pre Filter type").getProperties()["menuChoice"];
    ASSERT_NE (object.getDynamicObject(), nullptr);
    const juce::var two (2);
    object.getDynamicObject()->invokeMethod ("choose", juce::var::NativeFunctionArgs (object, &two, 1));
    EXPECT_EQ (f.editor->choiceText (ids::preFilterType), "Band Pass");

    EXPECT_EQ (f.target ("Browse").getTooltip(), "Not connected yet");
    EXPECT_FALSE (f.target ("Browse").isEnabled());
}

TEST (DriveEditor, MoreOptionsResetsEveryControlOrOpensTheSaveDialog)
{
    Fixture f;
    std::optional<plugin::MenuWithAnswer> shown;
    // Catches the menu in place of showing it, so the test can give several answers to the same
    // menu.
    f.editor->showMenu = [&shown] (plugin::MenuWithAnswer menu, juce::Component&)
    { shown = std::move (menu); };
    // Moves the preset and two parameters off their defaults first; otherwise a reset that did
    // nothing would pass.
    f.editor->library().load (1);
    setPlain (f.processor, ids::drive, 0.9f);
    setPlain (f.processor, ids::oversampling, 0.0f);
    f.press ("More options");
    ASSERT_TRUE (shown.has_value());
    EXPECT_EQ (shown->menu.getNumItems(), 2);

    shown->answer (0);
    EXPECT_FLOAT_EQ (plain (f.processor, ids::drive), 0.9f) << "a dismissed menu does nothing";
    // Starts listening after the dismissed answer, so the count below covers the reset alone: one
    // gesture for each parameter.
    testing::ParameterGestures gestures (f.processor);
    shown->answer (1);
    for (auto* parameter : f.processor.getParameters())
        EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (40);
    EXPECT_EQ (gestures.begun.size(), f.processor.getParameters().size());
    EXPECT_EQ (f.editor->library().currentName(), "Init");

    // Taken before the dialog opens, so the last wait can tell that the dialog has gone even if
    // other windows were open already.
    const auto windows = juce::TopLevelWindow::getNumTopLevelWindows();
    shown->answer (2);
    juce::AlertWindow* dialog = nullptr;
    ASSERT_TRUE (testing::runMessagesUntil (
        [&]
        {
            for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
                if (auto* alert =
                        dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                    dialog = alert;
            return dialog != nullptr;
        }))
        << "the Save dialog opens (" << windows << " windows before)";
    dialog->exitModalState (0);
    testing::runMessagesUntil ([&] { return juce::TopLevelWindow::getNumTopLevelWindows() == windows; });
}

TEST (DriveEditor, AClickOnAChoiceAndAKnobDragAreOneGestureEach)
{
    Fixture f;
    testing::ParameterGestures gestures (f.processor);
    f.press ("Character Warm");
    auto& knob = *f.editor->drawingKit().knobs.front();
    auto& slider = knob.slider;
    const auto centre = slider.getLocalBounds().getCentre().toFloat();
    testing::mouseDown (slider, centre);
    testing::mouseDrag (slider, centre, centre.translated (0.0f, -30.0f));
    testing::mouseDrag (slider, centre, centre.translated (0.0f, -60.0f));
    testing::mouseUp (slider, centre, centre.translated (0.0f, -60.0f));
    // Two gestures in all: one for the click and one for the drag, although the drag moves twice.
    // A gesture begun at each move would give three.
    ASSERT_EQ (gestures.begun.size(), 2u);
    EXPECT_EQ (gestures.begun, gestures.ended);
    // Also shows that the front knob is bound to drive, as only dragging that knob up can lift
    // this value.
    EXPECT_GT (plain (f.processor, ids::drive), 0.25f);
}

TEST (DriveEditor, SidebarAndSearchPickWhatThePresetStepsVisit)
{
    Fixture f;
    f.press ("Sidebar Distortion");
    EXPECT_EQ (f.editor->category(), presetCategoryNames().indexOf ("Distortion"));
    std::vector<juce::Rectangle<int>> repaints;
    f.editor->repaintWatch = [&repaints] (juce::Rectangle<int> area) { repaints.push_back (area); };
    auto& search = *f.editor->drawingKit().search;
    search.setText ("grit", true);
    // The repaint comes through the message loop and not inside setText, so it has to be waited
    // for.
    EXPECT_TRUE (testing::runMessagesUntil ([&repaints] { return !repaints.empty(); })) << "typing repaints";
    EXPECT_EQ (f.editor->library().currentName(), "Init") << "typing loads nothing";
    f.press ("Next preset");
    EXPECT_EQ (f.editor->library().currentName(), "Diode Grit");
    f.press ("Next preset");
    EXPECT_EQ (f.editor->library().currentName(), "Bass Grit Parallel");

    f.press ("Sidebar Modulation");
    // Clears the search first, so that the empty list below comes from the category and not from
    // the text.
    search.setText ({}, true);
    f.press ("Next preset");
    EXPECT_EQ (f.editor->library().currentName(), "Bass Grit Parallel") << "an empty category steps nowhere";
}

TEST (DriveEditor, AnIdleEditorRepaintsNothingAndMetersRepaintOnlyTheirArea)
{
    Fixture f;
    std::vector<juce::Rectangle<int>> repaints;
    f.editor->repaintWatch = [&repaints] (juce::Rectangle<int> area) { repaints.push_back (area); };
    f.editor->tick();
    ASSERT_EQ (repaints.size(), 1u) << "the first tick paints the whole face";
    EXPECT_EQ (repaints[0], f.editor->drawingKit().canvas.getLocalBounds());
    repaints.clear();
    // Six ticks cover two rounds of the meters, which are looked at once in three ticks, so an
    // unneeded meter repaint would show up here.
    for (int i = 0; i < 6; ++i)
        f.editor->tick();
    EXPECT_TRUE (repaints.empty()) << "an idle editor repaints nothing";

    f.play (0.5f);
    // Any three ticks in a row hold exactly one meter round, so the test need not know where in
    // the round the ticks above stopped.
    f.editor->tick();
    f.editor->tick();
    f.editor->tick();
    ASSERT_EQ (repaints.size(), 1u) << "meters repaint once in three ticks";
    EXPECT_EQ (repaints[0], juce::Rectangle<int> (1284, 156, 104, 360));

    repaints.clear();
    setPlain (f.processor, ids::mix, 50.0f);
    f.editor->tick();
    ASSERT_EQ (repaints.size(), 1u);
    EXPECT_EQ (repaints[0], f.editor->drawingKit().canvas.getLocalBounds())
        << "a parameter repaints the face";
}
} // namespace
} // namespace corvane::drive
