#include "effects/reverb/editor/ReverbEditor.h"
#include "effects/reverb/ReverbParameters.h"
#include "effects/reverb/ReverbProcessor.h"
#include "effects/reverb/editor/ReverbFaceText.h"
#include "platform/TextInputWindowMark.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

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
        ASSERT_NE (editor, nullptr);
        editor->repaintWatch = [this] (juce::Rectangle<int> area) { repaints.add (area); };
    }

    void TearDown() override { editor.reset(); }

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
        auto* found = dynamic_cast<Type*> (child (title));
        if (found == nullptr)
            throw std::runtime_error ("child of another type");
        return *found;
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        return *processor.parameterState().getParameter (id);
    }

    float value (const juce::String& id)
    {
        return processor.parameterState().getRawParameterValue (id)->load();
    }

    void setFromHost (const juce::String& id, float plain)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    /** A tick with the signature settled first, so only what the test changes shows. */
    void settle()
    {
        editor->timerCallback();
        repaints.clear();
    }

    bool repaintedWhole() const { return repaints.contains (editor->getLocalBounds()); }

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
    void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended)++; }
    int begun = 0, ended = 0, changes = 0;
};

TEST_F (EditorFixture, opensAtItsSizeAndLeavesAScreenshotInEachTheme)
{
    EXPECT_EQ (editor->getWidth(), 1050);
    EXPECT_EQ (editor->getHeight(), 700);
    artifactFolder().createDirectory();
    const char* const names[] = { "dorvik", "dark", "dorvik-dark" };
    for (const auto theme : corvane::testing::allThemes)
    {
        const auto image = paintInTheme (*editor, theme);
        EXPECT_TRUE (corvane::testing::writePng (
            image, artifactFolder().getChildFile (juce::String ("reverb-") + names[theme] + ".png")));
    }
}

/** A child's reference rectangle, for the layout table. */
struct Placement
{
    const char* title;
    float x, y, width, height;
};

TEST_F (EditorFixture, childrenFollowTheLayoutTableAtEverySize)
{
    const Placement table[] = {
        { "Predelay (ms)", 865, 267, 37, 37 },     { "Decay", 908, 267, 37, 37 },
        { "Size", 952, 267, 37, 37 },              { "Stereo width", 995, 267, 37, 37 },
        { "Damping (Hz)", 861, 392, 30, 30 },      { "Wet mix", 944, 526, 72, 72 },
        { "Decay (tail)", 379, 563, 41, 41 },      { "Bypass", 1022, 58, 20, 20 },
        { "Freeze", 1016, 396, 22, 22 },           { "Previous preset", 748, 4, 32, 38 },
        { "Choose preset", 783, 4, 176, 38 },      { "Next preset", 968, 4, 30, 38 },
        { "Save preset", 1001, 9, 32, 29 },        { "Category All", 11, 167, 150, 30 },
        { "Category User presets", 11, 167 + 30.1f * 8, 150, 30 },
        { "Search presets", 32, 133, 125, 27 },    { "Spectrum view", 563, 66, 66, 22 },
        { "Modulation on", 601.5f, 485, 18, 18 },  { "Post mix", 983, 623, 54, 28 },
        { "Choose early reflections room", 205, 625, 127, 26 },
        { "Next modulation mode", 708, 625, 13, 26 },
        { "Output", 876, 83, 97, 97 },             { "Duck release", 855, 563, 41, 41 },
    };
    for (const int width : { 1050, 788, 2100 })
    {
        editor->setSize (width, width * 2 / 3);
        const auto s = (float) width / 1050.0f;
        for (const auto& row : table)
        {
            const juce::Rectangle<int> expected (juce::roundToInt (row.x * s), juce::roundToInt (row.y * s),
                                                 juce::roundToInt (row.width * s), juce::roundToInt (row.height * s));
            if (auto* c = child (row.title))
            {
                EXPECT_EQ (c->getBounds(), expected) << row.title << " at width " << width;
            }
        }
    }
    EXPECT_DOUBLE_EQ ((double) childAs<juce::Slider> ("Decay (tail)").getProperties()["domeRatio"], (double) 0.7317073f);
}

TEST_F (EditorFixture, aWindowOfOtherProportionsIsBroughtToThreeByTwo)
{
    editor->setBoundsConstrained ({ 0, 0, 1200, 700 });
    EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 1.5, 0.005)
        << editor->getWidth() << " x " << editor->getHeight();
    // A saved size of other proportions comes back at three by two too.
    processor.parameterState().state.setProperty ("editorWidth", 1200, nullptr);
    processor.parameterState().state.setProperty ("editorHeight", 700, nullptr);
    editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
    EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 1.5, 0.005);
}

TEST_F (EditorFixture, anIdleEditorAndSilenceRepaintNothing)
{
    settle();
    for (int i = 0; i < 10; ++i)
        editor->timerCallback();
    EXPECT_TRUE (repaints.isEmpty());
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ (editor->meterLevel (i), -96.0f);
}

TEST_F (EditorFixture, aFullScalePeakShowsZeroDecibelsAndFallsToTheBottomInFiftyTicks)
{
    settle();
    processor.inputPeak.raise (1.0f);
    editor->timerCallback();
    EXPECT_FLOAT_EQ (editor->meterLevel (0), 0.0f);
    EXPECT_TRUE (repaints.contains (editor->toEditor (Editor::meterArea)));
    for (int i = 0; i < 50; ++i)
        editor->timerCallback();
    EXPECT_NEAR (editor->meterLevel (0), -60.0f, 1e-3f);
}

TEST_F (EditorFixture, enteringTheSpectrumViewRepaintsAllAndStartsWithOneTick)
{
    settle();
    corvane::testing::click (*child ("Spectrum view"), { 5.0f, 5.0f });
    EXPECT_TRUE (repaints.contains (editor->toEditor (Editor::displayArea)));
    repaints.clear();
    editor->timerCallback();
    EXPECT_TRUE (repaintedWhole());
    EXPECT_DOUBLE_EQ (editor->lastSpectrumSeconds(), 0.066);
}

TEST_F (EditorFixture, aHostChangeRepaintsAllWithinATick)
{
    settle();
    setFromHost (ids::lpf, 4000.0f);
    editor->timerCallback();
    EXPECT_TRUE (repaintedWhole());
}

TEST_F (EditorFixture, aFinishedMeasurementRepaintsTheDisplay)
{
    ASSERT_TRUE (runMessagesUntil ([&] { return editor->measurement().generation() > 0; }));
    settle();
    const auto before = editor->measurement().generation();
    setFromHost (ids::decay, 0.5f);
    editor->timerCallback();
    repaints.clear();
    ASSERT_TRUE (runMessagesUntil ([&] { return editor->measurement().generation() > before; }));
    editor->timerCallback();
    EXPECT_TRUE (repaints.contains (editor->toEditor (Editor::displayArea)));
}

TEST_F (EditorFixture, theStereoFieldFollowsTheScopeInTheViewsThatShowIt)
{
    settle();
    processor.scopeWriteIndex.store ((processor.scopeWriteIndex.load() + 10) % Processor::scopeSize);
    editor->timerCallback();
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
    const ChoiceStep steps[] = {
        { "Next early reflections room", ids::earlyRoom, 3, 0 },
        { "Previous early reflections room", ids::earlyRoom, 0, 3 },
        { "Previous modulation mode", ids::modMode, 0, 1 },
        { "Next modulation mode", ids::modMode, 1, 0 },
    };
    for (const auto& step : steps)
    {
        setFromHost (step.id, step.start);
        setFromHost (ids::earlyOn, 0.0f);
        setFromHost (ids::modOn, 0.0f);
        corvane::testing::click (*child (step.button), { 3.0f, 3.0f });
        EXPECT_EQ (value (step.id), step.expected) << step.button;
        EXPECT_EQ (value (juce::String (step.id) == ids::earlyRoom ? ids::earlyOn : ids::modOn), 1.0f) << step.button;
    }
}

TEST_F (EditorFixture, aRoomChosenFromTheMenuSwitchesEarlyReflectionsOnEvenWhenUnchanged)
{
    for (const int room : { 3, 0 })
    {
        setFromHost (ids::earlyOn, 0.0f);
        auto menu = editor->choiceMenu (ids::earlyRoom, roomNames());
        menu.answer (room + 1);
        EXPECT_EQ (value (ids::earlyRoom), (float) room);
        EXPECT_EQ (value (ids::earlyOn), 1.0f);
    }
    setFromHost (ids::earlyOn, 0.0f);
    editor->choiceMenu (ids::earlyRoom, roomNames()).answer (0);
    EXPECT_EQ (value (ids::earlyOn), 0.0f) << "a dismissed menu";
}

TEST_F (EditorFixture, aMenuAnsweredAfterTheEditorClosedDoesNothing)
{
    auto menu = editor->choiceMenu (ids::earlyRoom, roomNames());
    editor.reset();
    menu.answer (3);
    EXPECT_EQ (value (ids::earlyRoom), 0.0f);
    EXPECT_EQ (value (ids::earlyOn), 0.0f);
}

TEST_F (EditorFixture, draggingAKnobOfASwitchedOffSectionSwitchesItOn)
{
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
        corvane::testing::mouseDrag (knob, centre, centre.translated (0.0f, -6.0f));
        corvane::testing::mouseUp (knob, centre, centre.translated (0.0f, -6.0f));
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
    parameter (ids::outputPre).addListener (&log);
    corvane::testing::click (*child ("Pre mix"), { 5.0f, 5.0f });
    EXPECT_EQ (log.begun, 0);
    EXPECT_TRUE (repaints.isEmpty());
    corvane::testing::click (*child ("Post mix"), { 5.0f, 5.0f });
    EXPECT_EQ (log.begun, 1);
    EXPECT_EQ (log.ended, 1);
    EXPECT_EQ (value (ids::outputPre), 0.0f);
    EXPECT_TRUE (repaintedWhole());
    parameter (ids::outputPre).removeListener (&log);
}

TEST_F (EditorFixture, doubleClickingModulationDepthResetsItAndMovesTheOtherKnob)
{
    setFromHost (ids::modDepth, 60.0f);
    auto& knob = childAs<juce::Slider> ("Modulation depth");
    ASSERT_TRUE (runMessagesUntil ([&] { return std::abs (knob.getValue() - 60.0) < 1e-3; }));
    corvane::testing::doubleClick (knob, { 20.0f, 20.0f });
    EXPECT_NEAR (value (ids::modDepth), 18.0f, 1e-3f);
    auto& other = childAs<juce::Slider> ("Mod Depth");
    EXPECT_TRUE (runMessagesUntil ([&] { return std::abs (other.getValue() - 18.0) < 1e-3; }));
}

TEST (ReverbReadouts, numbersReadAsTheFaceShowsThem)
{
    EXPECT_EQ (formatDecimal (2.0, 1), "2");
    EXPECT_EQ (formatDecimal (3.8, 1), "3.8");
    EXPECT_EQ (formatDecimal (2.456, 2), "2.46");
    EXPECT_EQ (frequencyText (999.6f), "1000 Hz");
    EXPECT_EQ (frequencyText (1000.0f), "1 kHz");
    EXPECT_EQ (frequencyText (180.0f), "180 Hz");
    EXPECT_EQ (timeLabel (0.025), "25 ms");
    EXPECT_EQ (timeLabel (1.5), "1.5 s");
    DecayEstimate estimate;
    EXPECT_EQ (rt60Text (estimate), "RT60 estimate unavailable");
    estimate.valid = true;
    estimate.rt60 = 2.456;
    EXPECT_EQ (rt60Text (estimate), "RT60 ~ 2.46 s");
    estimate.rt60 = 2.5;
    EXPECT_EQ (rt60Text (estimate), "RT60 ~ 2.5 s");
}

TEST (ReverbReadouts, theTimeSpanEndsAtTheLastAudiblePoint)
{
    EXPECT_DOUBLE_EQ (timeSpanOf ({ { 0.0, -80.0 }, { 0.5, -90.0 } }), 1.0);
    EXPECT_DOUBLE_EQ (timeSpanOf ({ { 0.0, 0.0 }, { 0.05, -20.0 }, { 0.3, -85.0 } }), 0.1);
    EXPECT_DOUBLE_EQ (timeSpanOf ({ { 0.0, 0.0 }, { 2.0, -79.0 }, { 2.5, -81.0 } }), 2.0);
    EXPECT_DOUBLE_EQ (timeSpanOf ({}), 1.0);
    const char* const labels[] = { "25 ms", "50 ms", "75 ms", "100 ms" };
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ (timeLabel (i * 0.1 / 4.0), labels[i - 1]);
}

TEST (ReverbReadouts, aLongTitleIsSqueezedToItsLimit)
{
    const juce::String title ("qReverb");
    const auto natural = squeezedTitleFont (title, 10000.0f);
    const auto width = natural.getStringWidthFloat (title);
    EXPECT_FLOAT_EQ (squeezedTitleFont (title, width).getHorizontalScale(), natural.getHorizontalScale());
    EXPECT_NEAR (squeezedTitleFont (title, width / 2.0f).getStringWidthFloat (title), width / 2.0f, 0.5f);
}
} // namespace
} // namespace corvane::reverb
