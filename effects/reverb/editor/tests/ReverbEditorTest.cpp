/*
 * Drives the real processor and editor without a host. A typical test sets a parameter or clicks a
 * child, calls timerCallback by hand in place of waiting for the timer, then checks parameter
 * values, the areas recorded in repaints, or pixels of the painted face. Measurements finish on a
 * thread of their own, so tests that need one run the message loop until its counters move, or
 * stop the thread to hold it still. The readout and look tests need no editor and build just what
 * they check. The first test also writes screenshots to the artifact folder.
 */
#include "effects/reverb/editor/ReverbEditor.h"
#include "design/tokens/TokenLookup.h"
#include "effects/reverb/ReverbParameters.h"
#include "effects/reverb/ReverbProcessor.h"
#include "effects/reverb/editor/ReverbFaceText.h"
#include "instrument/faces/FacePrimitives.h"
#include "platform/TextInputWindowMark.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace corvane::reverb
{
namespace
{
using corvane::testing::paintInTheme;
using corvane::testing::runMessagesUntil;

/** The real processor and the editor it makes, prepared and fed a block so the scope has data. */
struct EditorFixture : ::testing::Test
{
    void SetUp() override
    {
        processor.prepareToPlay (48000.0, 512);
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        // A fatal failure here keeps the test body from running, so tests may dereference editor
        // without a check.
        ASSERT_NE (editor, nullptr);
        // Belongs to this editor alone: a test that makes another one gets no entries in repaints
        // from it unless it sets the watch again.
        editor->repaintWatch = [this] (juce::Rectangle<int> area) { repaints.add (area); };
    }

    // Closes the editor while repaints still exists. Members are destroyed in reverse order, so
    // otherwise the array the watch writes to would go first.
    void TearDown() override { editor.reset(); }

    // Looks at direct children and takes the first with the title. A missing one records a failure
    // and gives null, so callers that dereference the result depend on the title being there.
    juce::Component* child (const juce::String& title) const
    {
        for (auto* c : editor->getChildren())
            if (c->getTitle() == title)
                return c;
        ADD_FAILURE() << "no child titled " << title;
        return nullptr;
    }

    template <typename Type>
    Type& childAs (const juce::String& title) const
    {
        // The cast of a null child is null too, so a missing title ends in the same exception as a
        // wrong type; a reference could not report either.
        auto* found = dynamic_cast<Type*> (child (title));
        if (found == nullptr)
            throw std::runtime_error ("child of another type");
        return *found;
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        return *processor.parameterState().getParameter (id);
    }

    // The plain value, not the 0 to 1 one: a choice reads as its index and a switch as 0 or 1.
    float value (const juce::String& id)
    {
        return processor.parameterState().getRawParameterValue (id)->load();
    }

    void setFromHost (const juce::String& id, float plain)
    {
        auto& p = parameter (id);
        // The host-side call takes a normalised value, hence the conversion from the plain one.
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    /** A tick with the signature settled first, so only what the test changes shows. */
    void settle()
    {
        editor->timerCallback();
        repaints.clear();
    }

    // Looks for one entry equal to the full bounds; smaller areas that together cover the editor
    // don't count.
    bool repaintedWhole() const { return repaints.contains (editor->getLocalBounds()); }

    // Declared before editor so that it is destroyed after it.
    Processor processor;
    std::unique_ptr<Editor> editor;
    juce::Array<juce::Rectangle<int>> repaints;
};

juce::File artifactFolder()
{
    return juce::File (CORVANE_REVERB_ARTIFACTS);
}

/** Records the gestures and values a parameter sees. */
struct GestureLog : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++changes; }
    // A gesture start raises begun and an end raises ended, so equal counts mean that no gesture
    // was left open.
    void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended)++; }
    int begun = 0, ended = 0, changes = 0;
};

TEST_F (EditorFixture, opensAtItsSizeAndLeavesAScreenshotInEachTheme)
{
    EXPECT_EQ (editor->getWidth(), 1050);
    EXPECT_EQ (editor->getHeight(), 700);
    artifactFolder().createDirectory();
    // Indexed by the theme number, so the order must match it: 0 is dorvik and 1 is dark.
    const char* const names[] = { "dorvik", "dark", "dorvik-dark" };
    for (const auto theme : corvane::testing::allThemes)
    {
        const auto image = paintInTheme (*editor, theme);
        EXPECT_TRUE (corvane::testing::writePng (
            image, artifactFolder().getChildFile (juce::String ("reverb-") + names[theme] + ".png")));
        EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
    }

    // The smallest and largest sizes.
    for (const int width : { 788, 2100 })
    {
        // Whole-number division: 788 gives a height of 525 and 2100 gives 1400.
        editor->setSize (width, width * 2 / 3);
        EXPECT_TRUE (corvane::testing::writePng (
            paintInTheme (*editor, 1),
            artifactFolder().getChildFile ("reverb-" + juce::String (width) + ".png")));
    }
    editor->setSize (1050, 700);

    // The other views with audio passing, in the dark theme.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // A fixed seed gives the same noise on each run.
    juce::Random random (5);
    const auto feed = [&]
    {
        // Twenty blocks of 512 samples are about 0.21 s at 48 kHz. The left channel reaches 0.3
        // and the right 0.15, so the stereo views show a picture that leans to one side.
        for (int block = 0; block < 20; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (c, i, (random.nextFloat() - 0.5f) * (c == 0 ? 0.6f : 0.3f));
            processor.processBlock (buffer, midi);
        }
    };
    for (const auto* view : { "Spectrum view", "Space view", "Impulse view" })
    {
        corvane::testing::click (*child (view), { 5.0f, 5.0f });
        for (int tick = 0; tick < 3; ++tick)
        {
            feed();
            editor->timerCallback();
        }
        // The file name takes the first word of the title in lower case: "Spectrum view" becomes
        // reverb-spectrum.png.
        EXPECT_TRUE (corvane::testing::writePng (
            paintInTheme (*editor, 1),
            artifactFolder().getChildFile (
                "reverb-" + juce::String (view).upToFirstOccurrenceOf (" ", false, false).toLowerCase() +
                ".png")));
    }
}

/** A child's reference rectangle, for the layout table. */
struct Placement
{
    const char* title;
    float x, y, width, height;
};

TEST_F (EditorFixture, theSidebarShowsTheTitleAndTheBrandInEveryTheme)
{
    EXPECT_EQ (corvane::testing::textsNotShown (*editor, { "qReverb", "CorVane" }), "");
}

TEST_F (EditorFixture, childrenFollowTheLayoutTableAtEverySize)
{
    // Places are in reference units, which equal pixels at width 1050. The user presets row lies
    // eight steps of 30.1 below the All row, so its y is 407.8 and rounds to 408.
    const Placement table[] = {
        { "Predelay (ms)", 865, 267, 37, 37 },
        { "Decay", 908, 267, 37, 37 },
        { "Size", 952, 267, 37, 37 },
        { "Stereo width", 995, 267, 37, 37 },
        { "Damping (Hz)", 861, 392, 30, 30 },
        { "Wet mix", 944, 526, 72, 72 },
        { "Decay (tail)", 379, 563, 41, 41 },
        { "Bypass", 1022, 58, 20, 20 },
        { "Freeze", 1016, 396, 22, 22 },
        { "Previous preset", 748, 4, 32, 38 },
        { "Choose preset", 783, 4, 176, 38 },
        { "Next preset", 968, 4, 30, 38 },
        { "Save preset", 1001, 9, 32, 29 },
        { "Category All", 11, 167, 150, 30 },
        { "Category User presets", 11, 167 + 30.1f * 8, 150, 30 },
        { "Search presets", 32, 133, 125, 27 },
        { "Spectrum view", 563, 66, 66, 22 },
        { "Modulation on", 601.5f, 485, 18, 18 },
        { "Post mix", 983, 623, 54, 28 },
        { "Choose early reflections room", 205, 625, 127, 26 },
        { "Next modulation mode", 708, 625, 13, 26 },
        { "Output", 876, 83, 97, 97 },
        { "Duck release", 855, 563, 41, 41 },
    };
    for (const int width : { 1050, 788, 2100 })
    {
        editor->setSize (width, width * 2 / 3);
        const auto s = (float) width / 1050.0f;
        for (const auto& row : table)
        {
            // Position and size are rounded separately, not edge by edge. At width 788 the scale
            // is 0.7505, so the Decay knob's x of 908 becomes 681 and its width of 37 becomes 28.
            // A layout that rounded the right edge instead could differ by a pixel.
            const juce::Rectangle<int> expected (juce::roundToInt (row.x * s), juce::roundToInt (row.y * s),
                                                 juce::roundToInt (row.width * s),
                                                 juce::roundToInt (row.height * s));
            // A missing child has already recorded its failure, so the remaining rows are still
            // checked.
            if (auto* c = child (row.title))
            {
                EXPECT_EQ (c->getBounds(), expected) << row.title << " at width " << width;
            }
        }
    }
    // 0.7317073 is 30 / 41: a dome 30 across in a knob 41 square. The expected value goes through
    // float because the nearest double to the decimal is a different number.
    EXPECT_DOUBLE_EQ ((double) childAs<juce::Slider> ("Decay (tail)").getProperties()["domeRatio"],
                      (double) 0.7317073f);
}

TEST_F (EditorFixture, aWindowOfOtherProportionsIsBroughtToThreeByTwo)
{
    // 1200 by 700 is a ratio of 1.71. The tolerance of 0.005 leaves room for whole-pixel sizes.
    editor->setBoundsConstrained ({ 0, 0, 1200, 700 });
    EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 1.5, 0.005)
        << editor->getWidth() << " x " << editor->getHeight();
    // A saved size of other proportions comes back at three by two too.
    processor.parameterState().state.setProperty ("editorWidth", 1200, nullptr);
    processor.parameterState().state.setProperty ("editorHeight", 700, nullptr);
    // The new editor is made before reset destroys the old one, so both exist for a moment. The
    // size properties must be set by then.
    editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
    EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 1.5, 0.005);
}

TEST_F (EditorFixture, anIdleEditorAndSilenceRepaintNothing)
{
    settle();
    // Ten ticks with no audio and no change: one stray repaint in any of them fails the test.
    for (int i = 0; i < 10; ++i)
        editor->timerCallback();
    EXPECT_TRUE (repaints.isEmpty());
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ (editor->meterLevel (i), -96.0f);
}

TEST_F (EditorFixture, aFullScalePeakShowsZeroDecibelsAndFallsToTheBottomInFiftyTicks)
{
    settle();
    // A peak of 1.0 is 0 dB, the top of the meter.
    processor.inputPeak.raise (1.0f);
    editor->timerCallback();
    EXPECT_FLOAT_EQ (editor->meterLevel (0), 0.0f);
    EXPECT_TRUE (repaints.contains (editor->toEditor (Editor::meterArea)));
    // From 0 to -60 dB in 50 ticks is a fall of 1.2 dB a tick; the tolerance covers the rounding
    // that adds up over the steps.
    for (int i = 0; i < 50; ++i)
        editor->timerCallback();
    EXPECT_NEAR (editor->meterLevel (0), -60.0f, 1e-3f);
}

TEST_F (EditorFixture, enteringTheSpectrumViewRepaintsAllAndStartsWithOneTick)
{
    settle();
    corvane::testing::click (*child ("Spectrum view"), { 5.0f, 5.0f });
    // The click itself asks for the display area; the full repaint comes with the next tick, so
    // the list is cleared between the two.
    EXPECT_TRUE (repaints.contains (editor->toEditor (Editor::displayArea)));
    repaints.clear();
    editor->timerCallback();
    EXPECT_TRUE (repaintedWhole());
    // The first step in the view counts as exactly 0.066 s, however long the test took between
    // click and tick.
    EXPECT_DOUBLE_EQ (editor->lastSpectrumSeconds(), 0.066);
}

TEST_F (EditorFixture, aHostChangeRepaintsAllWithinATick)
{
    // Takes up whatever was pending, so the full repaint below can be put down to the filter
    // change.
    settle();
    setFromHost (ids::lpf, 4000.0f);
    editor->timerCallback();
    EXPECT_TRUE (repaintedWhole());
}

TEST_F (EditorFixture, aFinishedMeasurementRepaintsTheDisplay)
{
    // Lets the measurement made on opening finish first; otherwise its arrival could be taken for
    // that of the new settings.
    ASSERT_TRUE (runMessagesUntil ([&] { return editor->measurement().generation() > 0; }));
    settle();
    const auto before = editor->measurement().generation();
    setFromHost (ids::decay, 0.5f);
    // This tick takes up the parameter change and its own repaint, which is then cleared. What
    // appears afterwards comes from the finished measurement.
    editor->timerCallback();
    repaints.clear();
    ASSERT_TRUE (runMessagesUntil ([&] { return editor->measurement().generation() > before; }));
    editor->timerCallback();
    EXPECT_TRUE (repaints.contains (editor->toEditor (Editor::displayArea)));
}

TEST_F (EditorFixture, theStereoFieldFollowsTheScopeInTheViewsThatShowIt)
{
    settle();
    // Moving the write index stands in for ten new samples of audio; the remainder keeps it inside
    // the ring.
    processor.scopeWriteIndex.store ((processor.scopeWriteIndex.load() + 10) % Processor::scopeSize);
    editor->timerCallback();
    // Exactly one area, and inside the display: the moving dots must not cost a repaint of the
    // whole face.
    ASSERT_EQ (repaints.size(), 1);
    EXPECT_TRUE (editor->toEditor (Editor::displayArea).contains (repaints[0]));
}

/** A chooser button, where the parameter starts, and the index it should reach. */
struct ChoiceStep
{
    const char* button;
    const char* id;
    float start, expected;
};

TEST_F (EditorFixture, choosersWrapAndSwitchTheirSectionOn)
{
    // The cases step across the ends: room 3 forward to 0 and 0 back to 3, and the same for the
    // two modes.
    const ChoiceStep steps[] = {
        { "Next early reflections room", ids::earlyRoom, 3, 0 },
        { "Previous early reflections room", ids::earlyRoom, 0, 3 },
        { "Previous modulation mode", ids::modMode, 0, 1 },
        { "Next modulation mode", ids::modMode, 1, 0 },
    };
    for (const auto& step : steps)
    {
        setFromHost (step.id, step.start);
        // Both sections go off after the start value is set and before the click, so a section
        // found on was switched on by the click.
        setFromHost (ids::earlyOn, 0.0f);
        setFromHost (ids::modOn, 0.0f);
        corvane::testing::click (*child (step.button), { 3.0f, 3.0f });
        EXPECT_EQ (value (step.id), step.expected) << step.button;
        // The id picks the section to check. Wrapping it in a String compares the text; two bare
        // pointers would compare addresses.
        EXPECT_EQ (value (juce::String (step.id) == ids::earlyRoom ? ids::earlyOn : ids::modOn), 1.0f)
            << step.button;
    }
}

TEST_F (EditorFixture, aRoomChosenFromTheMenuSwitchesEarlyReflectionsOnEvenWhenUnchanged)
{
    for (const int room : { 3, 0 })
    {
        setFromHost (ids::earlyOn, 0.0f);
        auto menu = editor->choiceMenu (ids::earlyRoom, roomNames());
        // Menu results count from 1, because 0 means dismissed: room 3 is answer 4.
        menu.answer (room + 1);
        EXPECT_EQ (value (ids::earlyRoom), (float) room);
        EXPECT_EQ (value (ids::earlyOn), 1.0f);
    }
    setFromHost (ids::earlyOn, 0.0f);
    // With 0 the section must stay off, so a closed menu must not be taken for the first room.
    editor->choiceMenu (ids::earlyRoom, roomNames()).answer (0);
    EXPECT_EQ (value (ids::earlyOn), 0.0f) << "a dismissed menu";
}

TEST_F (EditorFixture, aMenuAnsweredAfterTheEditorClosedDoesNothing)
{
    // The menu outlives the editor here, as a menu still open on screen would. Its answer of 3
    // would mean room 2, so both values at 0 show that nothing was written.
    auto menu = editor->choiceMenu (ids::earlyRoom, roomNames());
    editor.reset();
    menu.answer (3);
    EXPECT_EQ (value (ids::earlyRoom), 0.0f);
    EXPECT_EQ (value (ids::earlyOn), 0.0f);
}

TEST_F (EditorFixture, draggingAKnobOfASwitchedOffSectionSwitchesItOn)
{
    // The second entry is the section the knob must switch on; null means that it must leave all
    // three alone.
    const std::pair<const char*, const char*> knobs[] = { { "HPF", ids::toneOn },
                                                          { "Diffusion", nullptr },
                                                          { "Duck", nullptr } };
    for (const auto& [title, section] : knobs)
    {
        for (const auto* id : { ids::toneOn, ids::modOn, ids::earlyOn })
            setFromHost (id, 0.0f);
        auto& knob = *child (title);
        const juce::Point<float> centre (knob.getWidth() / 2.0f, knob.getHeight() / 2.0f);
        corvane::testing::mouseDown (knob, centre);
        // A drag of 6 up from the centre, enough to count as a change of value rather than a plain
        // click.
        corvane::testing::mouseDrag (knob, centre, centre.translated (0.0f, -6.0f));
        corvane::testing::mouseUp (knob, centre, centre.translated (0.0f, -6.0f));
        // All three switches are checked for each knob, so one that turns on a wrong section fails
        // as well.
        for (const auto* id : { ids::toneOn, ids::modOn, ids::earlyOn })
            EXPECT_EQ (value (id), section != nullptr && juce::String (id) == section ? 1.0f : 0.0f)
                << title << " " << id;
    }
}

TEST_F (EditorFixture, preWhenAlreadyOnStartsNoGestureAndNoRepaint)
{
    setFromHost (ids::outputPre, 1.0f);
    settle();
    GestureLog log;
    // Added after the parameter is set, so the log holds nothing but what the clicks cause.
    parameter (ids::outputPre).addListener (&log);
    corvane::testing::click (*child ("Pre mix"), { 5.0f, 5.0f });
    EXPECT_EQ (log.begun, 0);
    EXPECT_TRUE (repaints.isEmpty());
    // Post is the other side of the same parameter, so one complete gesture takes it to 0. The
    // full repaint is expected without a timer call from the test.
    corvane::testing::click (*child ("Post mix"), { 5.0f, 5.0f });
    EXPECT_EQ (log.begun, 1);
    EXPECT_EQ (log.ended, 1);
    EXPECT_EQ (value (ids::outputPre), 0.0f);
    EXPECT_TRUE (repaintedWhole());
    // The log is a local and the parameter outlives it, so it has to be taken off before the test
    // returns.
    parameter (ids::outputPre).removeListener (&log);
}

TEST_F (EditorFixture, doubleClickingModulationDepthResetsItAndMovesTheOtherKnob)
{
    setFromHost (ids::modDepth, 60.0f);
    auto& knob = childAs<juce::Slider> ("Modulation depth");
    // The knob follows its parameter through the message loop. Waiting for 60 ensures that the
    // double click starts from the changed value.
    ASSERT_TRUE (runMessagesUntil ([&] { return std::abs (knob.getValue() - 60.0) < 1e-3; }));
    corvane::testing::doubleClick (knob, { 20.0f, 20.0f });
    EXPECT_NEAR (value (ids::modDepth), 18.0f, 1e-3f);
    auto& other = childAs<juce::Slider> ("Mod Depth");
    // A second knob shows the same parameter, so it must follow to 18 without being touched.
    EXPECT_TRUE (runMessagesUntil ([&] { return std::abs (other.getValue() - 18.0) < 1e-3; }));
}

TEST (ReverbReadouts, numbersReadAsTheFaceShowsThem)
{
    EXPECT_EQ (formatDecimal (2.0, 1), "2");
    EXPECT_EQ (formatDecimal (3.8, 1), "3.8");
    EXPECT_EQ (formatDecimal (2.456, 2), "2.46");
    // 999.6 is below 1000 and so stays in hertz, although rounding then prints it as 1000.
    EXPECT_EQ (frequencyText (999.6f), "1000 Hz");
    EXPECT_EQ (frequencyText (1000.0f), "1 kHz");
    EXPECT_EQ (frequencyText (180.0f), "180 Hz");
    EXPECT_EQ (timeLabel (0.025), "25 ms");
    EXPECT_EQ (timeLabel (1.5), "1.5 s");
    DecayEstimate estimate;
    // A new estimate is not valid, so the text falls back; with valid set, the number is shown to
    // at most two decimals.
    EXPECT_EQ (rt60Text (estimate), "RT60 estimate unavailable");
    estimate.valid = true;
    estimate.rt60 = 2.456;
    EXPECT_EQ (rt60Text (estimate), "RT60 ~ 2.46 s");
    estimate.rt60 = 2.5;
    EXPECT_EQ (rt60Text (estimate), "RT60 ~ 2.5 s");
}

TEST (ReverbReadouts, theTimeSpanEndsAtTheLastAudiblePoint)
{
    // A point at exactly -80 dB does not count, so nothing is audible here and the span is 1 s.
    EXPECT_DOUBLE_EQ (timeSpanOf ({ { 0.0, -80.0 }, { 0.5, -90.0 } }), 1.0);
    // The last audible point is at 0.05 s, which the minimum raises to 0.1 s.
    EXPECT_DOUBLE_EQ (timeSpanOf ({ { 0.0, 0.0 }, { 0.05, -20.0 }, { 0.3, -85.0 } }), 0.1);
    // -79 dB still counts and -81 dB does not, so the span ends at 2.0 and not at 2.5.
    EXPECT_DOUBLE_EQ (timeSpanOf ({ { 0.0, 0.0 }, { 2.0, -79.0 }, { 2.5, -81.0 } }), 2.0);
    EXPECT_DOUBLE_EQ (timeSpanOf ({}), 1.0);
    const char* const labels[] = { "25 ms", "50 ms", "75 ms", "100 ms" };
    // The shortest span, 0.1 s, cut into four gives steps of 25 ms.
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ (timeLabel (i * 0.1 / 4.0), labels[i - 1]);
}

TEST (ReverbReadouts, aLongTitleIsSqueezedToItsLimit)
{
    const juce::String title ("qReverb");
    // A limit far beyond the title's width gives the font unsqueezed, as the measure for the two
    // checks below.
    const auto natural = squeezedTitleFont (title, 10000.0f);
    const auto width = natural.getStringWidthFloat (title);
    // A title exactly as wide as the limit still fits and keeps its scale.
    EXPECT_FLOAT_EQ (squeezedTitleFont (title, width).getHorizontalScale(), natural.getHorizontalScale());
    EXPECT_NEAR (squeezedTitleFont (title, width / 2.0f).getStringWidthFloat (title), width / 2.0f, 0.5f);
}

/** How far apart two colours are: the largest channel difference, alpha included. */
int distance (juce::Colour a, juce::Colour b)
{
    // The channels are unsigned bytes, but the subtraction is done in int, so a negative
    // difference reaches abs intact.
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
}

/** The same for an edge pixel that only partly covers: colour alone, and it must show. */
bool edgeShows (juce::Colour pixel, juce::Colour colour)
{
    // Both colours are made opaque before comparing. A half-covered pixel keeps its colour at an
    // alpha near 128, which distance alone would put 127 away; the alpha check rejects pixels that
    // barely show.
    return pixel.getAlpha() > 64 && distance (pixel.withAlpha (1.0f), colour.withAlpha (1.0f)) <= 40;
}

/** Colour pixels of the editor's face painted in the theme, scale 1. */
juce::Image paintFace (Editor& editor, corvane::tokens::Theme theme = 1)
{
    corvane::testing::ScopedTheme scoped (theme);
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    editor.paintFace (g);
    return image;
}

/** Pixels within tolerance of colour inside area. */
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    // Right and bottom edges are excluded, so an area one wide counts a single column.
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += distance (image.getPixelAt (x, y), colour) <= tolerance ? 1 : 0;
    return count;
}

TEST (ReverbLookTest, theFreezeKeyIsAWhitePlusOffAndAGoldPlusAndRingOn)
{
    corvane::testing::ScopedTheme theme (1);
    ReverbLook look;
    juce::ToggleButton freeze ("Freeze");
    freeze.getProperties().set ("freeze", true);
    freeze.setLookAndFeel (&look);
    freeze.setBounds (0, 0, 22, 22);
    const auto well = perk::faceColour ("--plugin-display-well");
    const auto gold = perk::faceColour ("--value-arc-gold");

    auto off = paintInTheme (freeze, 1);
    // The key is 22 square, so (11, 11) lies on the plus. (5, 5) is about 8 from the centre, clear
    // of both arms and inside the disc.
    EXPECT_LE (distance (off.getPixelAt (11, 11), juce::Colours::white), 40);
    EXPECT_LE (distance (off.getPixelAt (5, 5), well), 8) << "the disc";
    EXPECT_GT (distance (off.getPixelAt (11, 1), gold), 60) << "no ring while off";

    freeze.setToggleState (true, juce::dontSendNotification);
    auto on = paintInTheme (freeze, 1);
    EXPECT_LE (distance (on.getPixelAt (11, 11), gold), 40);
    // The ring covers the outer 1.5 of the key, so pixel row 1 is only half gold. The check
    // therefore asks for a pixel clearly nearer to gold than when off, not for gold itself.
    EXPECT_LT (distance (on.getPixelAt (11, 1), gold) + 30, distance (off.getPixelAt (11, 1), gold))
        << "the ring";
    freeze.setLookAndFeel (nullptr);
}

TEST (ReverbLookTest, aKnobAtItsMinimumShowsASliverOfArcAndPointsAtTheStart)
{
    corvane::testing::ScopedTheme theme (1);
    ReverbLook look;
    juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.0);
    knob.setLookAndFeel (&look);
    knob.setBounds (0, 0, 100, 100);
    const auto image = paintInTheme (knob, 1);
    // The angle runs clockwise from straight up, which is why the lambda below takes x from the
    // sine and y from the negative cosine.
    const auto start = juce::degreesToRadians (perk::faceMetric ("--knob-start-angle"));
    const auto at = [&] (float angle, float radius)
    {
        return image.getPixelAt (juce::roundToInt (50.0f + radius * std::sin (angle)),
                                 juce::roundToInt (50.0f - radius * std::cos (angle)));
    };
    EXPECT_LE (distance (at (start, 43.0f), perk::faceColour ("--value-arc-gold")), 40) << "the sliver";
    const auto ink = perk::faceColour ("--plugin-display-ink");
    // The dome is 75 across, so this samples 22.5 from the centre. The next check turns 0.3
    // radians further, nearly 7 pixels along that circle, and must be off the pointer.
    EXPECT_LE (distance (at (start, 0.3f * 75.0f), ink), 40) << "the pointer on the start angle";
    EXPECT_GT (distance (at (start + 0.3f, 0.3f * 75.0f), ink), 40);
    // Without "domeRatio" the dome is 0.75 of the square: it reaches 37.5 below the centre.
    EXPECT_GT (image.getPixelAt (50, 86).getAlpha(), 200);
    // Pixel row 86 ends at 37 below the centre, within the dome; row 89 begins at 39, past its
    // edge.
    EXPECT_EQ (image.getPixelAt (50, 89).getAlpha(), 0);
    knob.setLookAndFeel (nullptr);
}

TEST (ReverbLookTest, aFocusedTextButtonShowsOnlyItsRing)
{
    ReverbLook look;
    juce::Component window;
    juce::TextButton button ("Pre");
    button.setLookAndFeel (&look);
    button.setBounds (10, 10, 54, 28);
    window.setSize (80, 50);
    window.addAndMakeVisible (button);
    // Counting fully clear pixels against the whole 54 by 28 area shows that not one was drawn.
    EXPECT_EQ (countNear (paintInTheme (button, 1), { 0, 0, 54, 28 }, juce::Colours::transparentBlack, 0),
               54 * 28)
        << "an unfocused button draws nothing";
    // A component takes keyboard focus only when it is showing in a real window, so the parent
    // goes on the desktop first.
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (corvane::testing::giveKeyboardFocus (button));
    const auto image = paintInTheme (button, 1);
    corvane::testing::ScopedTheme theme (1);
    // The middle of the top edge, where the ring may cover a pixel only in part; hence edgeShows
    // and not distance.
    EXPECT_TRUE (edgeShows (image.getPixelAt (27, 1), perk::faceColour ("--value-arc"))) << "the ring";
    EXPECT_EQ (image.getPixelAt (27, 14).getAlpha(), 0) << "nothing inside it";
    window.removeFromDesktop();
    button.setLookAndFeel (nullptr);
}

TEST_F (EditorFixture, theActiveMixPointIsTheSelectedPill)
{
    for (const float pre : { 1.0f, 0.0f })
    {
        setFromHost (ids::outputPre, pre);
        const auto image = paintFace (*editor);
        corvane::testing::ScopedTheme theme (1);
        const auto fill = corvane::tokens::colour ("--selected-strong-bg", 0);
        // Each comparison must equal the expected state, so the unselected pill is checked for
        // lacking the fill too. The points lie near the top left of their pills.
        EXPECT_EQ (distance (image.getPixelAt (934, 626), fill) <= 6, pre > 0.5f) << "Pre";
        EXPECT_EQ (distance (image.getPixelAt (990, 626), fill) <= 6, pre <= 0.5f) << "Post";
    }
}

TEST_F (EditorFixture, metersShowTheHighBandAboveMinusEighteenDecibels)
{
    // Output left at -18 dB, output right at -12 dB.
    processor.outputPeakLeft.raise (std::pow (10.0f, -18.0f / 20.0f));
    processor.outputPeakRight.raise (std::pow (10.0f, -12.0f / 20.0f));
    // The raised peaks reach the meters through this tick; a paint before it would show them
    // empty.
    editor->timerCallback();
    const auto image = paintFace (*editor);
    corvane::testing::ScopedTheme theme (1);
    const auto low = perk::faceColour ("--plugin-band-low"), high = perk::faceColour ("--plugin-band-high");
    // Guards the checks below: if a theme brought the two bands close together, a tolerance of 4
    // could no longer tell them apart.
    ASSERT_GT (distance (low, high), 30);
    // The sampled columns, 4 in from each bar's left edge. The 60 dB scale takes 100 pixels from y
    // 84, so -18 dB is at 84 + 30 = 114 and -12 dB at 84 + 20 = 104. The right bar thus has ten
    // rows of the high band and the left none.
    const int left = 1008 + 4, right = 1021 + 4;
    EXPECT_LE (distance (image.getPixelAt (left, 116), low), 4);
    EXPECT_GT (distance (image.getPixelAt (left, 112), low), 4) << "nothing above y 114";
    EXPECT_EQ (countNear (image, { left, 84, 1, 100 }, high, 4), 0);
    EXPECT_NEAR (countNear (image, { right, 84, 1, 100 }, high, 4), 10, 2);
}

TEST_F (EditorFixture, theDecayViewWaitsForAMeasurementOfTheCurrentSettings)
{
    const auto curvePixels = [&]
    {
        // The plot's area in reference units, searched for the colour of the curve.
        return countNear (paintFace (*editor), editor->toEditor ({ 215, 150, 478, 172 }),
                          juce::Colour (0xFFF3ECD0u), 12);
    };
    ASSERT_TRUE (
        runMessagesUntil ([&] { return editor->measurement().isCurrent (editor->measurement().result()); }));
    EXPECT_GT (curvePixels(), 100);
    // Held, so the new settings cannot be measured before the paint looks.
    ASSERT_TRUE (editor->measurement().stop());
    setFromHost (ids::decay, 1.0f);
    // The old result still exists but no longer matches the settings, so its curve must not be
    // drawn.
    EXPECT_EQ (curvePixels(), 0) << "measuring the new settings";
    ASSERT_TRUE (editor->measurement().startThread (juce::Thread::Priority::low));
    ASSERT_TRUE (
        runMessagesUntil ([&] { return editor->measurement().isCurrent (editor->measurement().result()); }));
    EXPECT_GT (curvePixels(), 100);
}

TEST_F (EditorFixture, theHazeIsTheSameOnEveryPaint)
{
    // Held, so no measurement lands between the two paints.
    ASSERT_TRUE (editor->measurement().stop());
    // Settings changed while the thread is stopped stay unmeasured, so both paints meet the same
    // state.
    setFromHost (ids::decay, 7.0f);
    const auto first = paintFace (*editor), second = paintFace (*editor);
    const auto plot = editor->toEditor ({ 215, 150, 478, 172 });
    for (int y = plot.getY(); y < plot.getBottom(); ++y)
        for (int x = plot.getX(); x < plot.getRight(); ++x)
            ASSERT_EQ (first.getPixelAt (x, y), second.getPixelAt (x, y)) << x << ", " << y;
}

/** A signal held in the whole scope and where its dots land against the field's centre. */
struct FieldCase
{
    float left, right;
    int dx, dy; ///< sign of the expected offset
};

TEST_F (EditorFixture, theStereoFieldPutsLeftUpperRightAndRightUpperLeft)
{
    corvane::testing::click (*child ("Space view"), { 5.0f, 5.0f });
    const juce::Point<float> centre (454.0f, 238.0f);
    const FieldCase cases[] = { { 0.5f, 0.0f, 1, -1 }, { 0.0f, 0.5f, -1, -1 }, { 0.5f, 0.5f, 0, -1 } };
    for (const auto& c : cases)
    {
        // Filling the whole ring makes the position of the write index irrelevant.
        for (int k = 0; k < Processor::scopeSize; ++k)
        {
            processor.scopeLeft[(size_t) k] = c.left;
            processor.scopeRight[(size_t) k] = c.right;
        }
        const auto image = paintFace (*editor);
        // Left alone at 0.5 gives 0.5 * 0.7071 * 1.4 * 82 = 40.6 to the right and as much upwards,
        // so the dot lands near (495, 197). Equal channels cancel sideways and rise 81.2. The
        // minus is there because y grows downwards.
        const auto dx = (c.left - c.right) * 0.7071f * 1.4f * 82.0f,
                   dy = -(c.left + c.right) * 0.7071f * 1.4f * 82.0f;
        // Checks the formula against the sign in the table; offsets within half a pixel count as
        // none.
        EXPECT_EQ ((dx > 0.5f) - (dx < -0.5f), c.dx);
        EXPECT_EQ ((dy > 0.5f) - (dy < -0.5f), c.dy);
        const auto dot = centre.translated (dx, dy).roundToInt();
        // Searching 3 by 3 pixels with a wide tolerance allows for rounding and soft dot edges.
        EXPECT_GT (
            countNear (image, juce::Rectangle<int> (3, 3).withCentre (dot), juce::Colour (0xFF7FE0D0u), 90),
            0)
            << c.left << " / " << c.right;
    }
}

TEST_F (EditorFixture, aSilentSpectrumWaitsForAudio)
{
    corvane::testing::click (*child ("Spectrum view"), { 5.0f, 5.0f });
    editor->timerCallback();
    // The area searched below covers the upper 160 of the plot's 172 rows and so leaves out the
    // strip where the flat line lies.
    const auto image = paintFace (*editor);
    // The line lies flat on the bottom of the plot; nothing of it rises into the plot.
    EXPECT_EQ (countNear (image, editor->toEditor ({ 215, 150, 478, 160 }), juce::Colour (0xFFF3ECD0u), 12),
               0);
}

// Turns positions in the library into names, in the order given, so a failure prints something
// readable.
juce::StringArray namesOf (Editor& editor, const std::vector<int>& indexes)
{
    juce::StringArray names;
    auto& library = editor.presetLibrary();
    for (const auto index : indexes)
        names.add (library.entries[(size_t) index].name);
    return names;
}

TEST_F (EditorFixture, nextStepsThroughTheChosenCategory)
{
    corvane::testing::click (*child ("Category Spring"), { 5.0f, 5.0f });
    juce::StringArray shown;
    // The category holds three presets, so the fourth step shows the wrap back to the first.
    for (int i = 0; i < 4; ++i)
    {
        corvane::testing::click (*child ("Next preset"), { 5.0f, 5.0f });
        shown.add (editor->shownPreset());
    }
    EXPECT_EQ (shown, juce::StringArray ({ "Tight Spring", "Surf Spring", "Dub Spring", "Tight Spring" }));
}

TEST_F (EditorFixture, searchingFiltersByNameAndEscapeClearsIt)
{
    auto& search = childAs<juce::TextEditor> ("Search presets");
    search.setText ("hall");
    // The search ignores case and matches within a name, not just at its start; results keep the
    // library's order.
    EXPECT_EQ (namesOf (*editor, editor->filteredPresets()),
               juce::StringArray ({ "Grand Hall Bloom", "Concert Hall", "Ducked Vocal Hall", "Choir Hall" }));
    corvane::testing::pressKey (search, juce::KeyPress (juce::KeyPress::escapeKey));
    // Lets the cleared text take effect before the field and the filter are read.
    corvane::testing::runMessages();
    EXPECT_TRUE (search.isEmpty());
    EXPECT_EQ (editor->filteredPresets().size(), editor->presetLibrary().entries.size());
}

TEST_F (EditorFixture, aSearchThatMatchesNothingStepsThroughEveryPreset)
{
    childAs<juce::TextEditor> ("Search presets").setText ("no such preset");
    // Confirms the filter is empty, so the steps below show the fallback to the whole library from
    // its first entry.
    ASSERT_TRUE (editor->filteredPresets().empty());
    juce::StringArray shown;
    for (int i = 0; i < 3; ++i)
    {
        corvane::testing::click (*child ("Next preset"), { 5.0f, 5.0f });
        shown.add (editor->shownPreset());
    }
    EXPECT_EQ (shown, juce::StringArray ({ "Grand Hall Bloom", "Concert Hall", "Cathedral" }));
}

TEST_F (EditorFixture, categoryRowsRepaintOnlyTheSidebar)
{
    corvane::testing::click (*child ("Next preset"), { 5.0f, 5.0f });
    // Clears what loading the preset repainted, so the list starts empty before the category
    // clicks.
    settle();
    const auto name = editor->shownPreset();
    corvane::testing::click (*child ("Category Hall"), { 5.0f, 5.0f });
    EXPECT_EQ (editor->currentCategory(), "Hall");
    corvane::testing::click (*child ("Category All"), { 5.0f, 5.0f });
    editor->timerCallback();
    const auto sidebar = editor->toEditor (Editor::sidebarArea);
    // Comparing the whole list fixes the count as well: one sidebar area per click, and nothing
    // added by the tick.
    EXPECT_EQ (repaints, juce::Array<juce::Rectangle<int>> ({ sidebar, sidebar }));
    // The All row is held as an empty category name.
    EXPECT_EQ (editor->currentCategory(), "");
    EXPECT_EQ (editor->shownPreset(), name);
}

TEST_F (EditorFixture, theFocusedSearchFieldMarksItsWindow)
{
    // The mark sits on a native window, so the editor needs one of its own before its handle can
    // be read.
    editor->addToDesktop (0);
    editor->setVisible (true);
    corvane::testing::runMessages();
    auto* window = editor->getPeer()->getNativeHandle();
    ASSERT_TRUE (corvane::testing::giveKeyboardFocus (*child ("Search presets")));
    // The mark is set through the message loop after the focus moves, so it is waited for, as is
    // its removal below.
    EXPECT_TRUE (runMessagesUntil ([&] { return platform::hasTextInputMark (window); }));
    ASSERT_TRUE (corvane::testing::giveKeyboardFocus (*child ("Pre mix")));
    EXPECT_TRUE (runMessagesUntil ([&] { return !platform::hasTextInputMark (window); }));
    editor->removeFromDesktop();
}

TEST_F (EditorFixture, closingMidMeasurementReturnsWithinTheLimit)
{
    // Read before the change, so the wait ends on a render begun afterwards and the editor really
    // closes in the middle of one.
    const auto started = editor->measurement().rendersStarted();
    setFromHost (ids::decay, 8.0f);
    ASSERT_TRUE (runMessagesUntil ([&] { return editor->measurement().rendersStarted() > started; }));
    const auto before = std::chrono::steady_clock::now();
    editor.reset();
    // Closing has to stop a running render; the limit fails an editor that waits for a long decay
    // to finish.
    EXPECT_LT (std::chrono::steady_clock::now() - before, std::chrono::milliseconds (2000));
}

TEST_F (EditorFixture, opensAndClosesRepeatedlyWhileAudioRuns)
{
    std::atomic<bool> running { true };
    // Stands in for the host's audio thread: it keeps processing while this thread opens, ticks,
    // paints and closes editors on the same processor.
    std::thread audio (
        [&]
        {
            // Blocks of 256 stay within the 512 the processor was prepared for.
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            juce::Random random (3);
            while (running)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        buffer.setSample (c, i, random.nextFloat() - 0.5f);
                processor.processBlock (buffer, midi);
            }
        });
    for (int i = 0; i < 5; ++i)
    {
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        for (int tick = 0; tick < 3; ++tick)
            editor->timerCallback();
        paintFace (*editor);
    }
    // The last editor closes while audio is still running, since that is the case under test; the
    // thread is stopped afterwards.
    editor.reset();
    running = false;
    // The thread uses running and the processor by reference, so it must have ended before either
    // is destroyed.
    audio.join();
}

TEST_F (EditorFixture, aThemeChangeRecoloursTheSearchField)
{
    auto& search = childAs<juce::TextEditor> ("Search presets");
    for (const auto theme : corvane::testing::allThemes)
    {
        corvane::testing::ScopedTheme scoped (theme);
        // The field keeps colours of its own, so they have to be set again on this call; the
        // expected values are looked up under the same theme.
        editor->sendLookAndFeelChange();
        EXPECT_EQ (search.findColour (juce::TextEditor::textColourId), perk::faceColour ("--text")) << theme;
        EXPECT_EQ (search.findColour (juce::TextEditor::highlightColourId),
                   perk::faceColour ("--value-arc").withAlpha (0.35f))
            << theme;
    }
}

TEST_F (EditorFixture, inDorvikThePresetBoxTakesTheFaceFillWithATealEdge)
{
    const auto image = paintFace (*editor, 0);
    EXPECT_LE (distance (image.getPixelAt (900, 12), juce::Colour (0xFF3D472Fu)), 3);
    // The preset box starts at x 783 and spans y 4 to 42, so this is the middle of its left edge,
    // a pixel the outline may cover in part.
    EXPECT_TRUE (edgeShows (image.getPixelAt (783, 23), juce::Colour (0xFF286963u)));
    const auto dark = paintFace (*editor, 1);
    corvane::testing::ScopedTheme theme (1);
    EXPECT_LE (distance (dark.getPixelAt (900, 12), corvane::tokens::colour ("--selected-strong-bg", 0)), 3);
}

TEST_F (EditorFixture, returnInTheSearchFieldOpensThePresetMenu)
{
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto& search = childAs<juce::TextEditor> ("Search presets");
    ASSERT_TRUE (corvane::testing::giveKeyboardFocus (search));
    search.setText ("plate");
    corvane::testing::runMessages (200);
    // The call returns whether there was a menu to close. False here means that the one found
    // below was opened by the Return key.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "before";
    corvane::testing::pressKey (search, juce::KeyPress (juce::KeyPress::returnKey));
    // The menu is up once there is one to dismiss.
    EXPECT_TRUE (runMessagesUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }));
    EXPECT_EQ (search.getText(), "plate") << "Return adds no line";
    editor->removeFromDesktop();
}
} // namespace
} // namespace corvane::reverb
