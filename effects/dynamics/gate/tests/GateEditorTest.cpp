/*
 * Drives the plug-in's editor against a real processor: clicks, keys and drags go into the
 * components, and the results are read back from parameters, meters, painted pixels and processed
 * audio. The fixture prepares the processor and then creates its editor, and the tests look up
 * parts by component ID or name. Parameter values can be checked right after a click, but what the
 * editor shows in answer follows on the message loop, so those checks wait with runMessagesUntil
 * or tick. Audio runs just when a test calls processBlock, on the same thread.
 */
#include "effects/dynamics/gate/GateProcessor.h"
#include "effects/dynamics/gate/editor/GateValueTexts.h"
#include "platform/TextInputWindowMark.h"
#include "plugin/drawing/Scene.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"
#include "testing/ParameterGestures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::gate
{
namespace face
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace
{
using corvane::testing::allThemes;

// Parsed on the first call and kept for the whole run; the tests use it to look up the theme's
// colours by role instead of writing colour values out.
const drawing::Scene& scene()
{
    static const drawing::Scene parsed = drawing::sceneFromResource (&face::getNamedResource, false);
    return parsed;
}

// Gives the value in real units, such as -24 for the threshold, not the host's 0 to 1. The id must
// exist, as the pointer is used unchecked.
float plain (Processor& processor, const char* id)
{
    return processor.parameterState().getRawParameterValue (id)->load();
}

// Takes real units and converts them, because setValueNotifyingHost expects the normalised 0 to 1
// value.
void set (Processor& processor, const char* id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Searches depth first and returns the first match, testing a child before its descendants; the
// root itself is not tested. A key can be an ID like "gate.face" or a name like "Snapshot B", so
// with duplicates the order of the children decides.
juce::Component* find (juce::Component& root, const juce::String& key)
{
    for (auto* child : root.getChildren())
    {
        if (child->getComponentID() == key || child->getName() == key)
            return child;
        if (auto* found = find (*child, key))
            return found;
    }
    return nullptr;
}

/** One block of the processor, as the host would run it while the editor is open. */
juce::AudioBuffer<float> processBlock (Processor& processor, float level, int samples = 512)
{
    // Input and output share one buffer, so it needs the larger of the two counts; with the
    // monitor bus on, its channels follow the main ones.
    const int channels =
        juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, samples);
    // Each channel runs one sample ahead of the one before it, so a test can tell which channel a
    // signal came from. Sample 100 of channel 0 is level x sin (5.0), of channel 2 level x sin
    // (5.1).
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, level * std::sin (0.05f * (float) (i + c)));
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    return buffer;
}

// The processor is declared before the editor, so it is destroyed after it; the editor refers to
// the processor as long as it lives.
struct GateEditor : ::testing::Test
{
    GateEditor()
    {
        processor.prepareToPlay (48000.0, 512);
        editor.reset (processor.createEditor());
        editor->setSize (1050, 700);
    }

    // Falls back on the editor itself when nothing matches, so that a missing part is reported as
    // a failure with its key and the test goes on with a valid reference.
    juce::Component& child (const juce::String& key)
    {
        auto* found = find (*editor, key);
        EXPECT_NE (found, nullptr) << key;
        return found != nullptr ? *found : *editor;
    }

    void click (const juce::String& key)
    {
        auto& component = child (key);
        corvane::testing::click (component, component.getLocalBounds().getCentre().toFloat());
    }

    /** The editor's timer has run at least once more. */
    void tick()
    {
        bool ticked = false;
        juce::Timer::callAfterDelay (40, [&ticked] { ticked = true; });
        ASSERT_TRUE (corvane::testing::runMessagesUntil ([&ticked] { return ticked; }));
    }

    Processor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// The range parameter is a positive amount but is shown as a negative gain, with no minus at 0.
// Frequencies switch to kHz with one decimal, and the lookahead text carries no unit.
TEST (GateValueTexts, KnobTextsLevelsAndPeaks)
{
    const std::tuple<const char*, float, const char*> texts[] = {
        { "threshold", -24.0f, "-24.0 dB" },  { "range", 60.0f, "-60.0 dB" },
        { "attack", 5.0f, "5 ms" },           { "hold", 50.0f, "50 ms" },
        { "release", 150.0f, "150 ms" },      { "keyHighpass", 80.0f, "80 Hz" },
        { "keyLowpass", 8000.0f, "8.0 kHz" }, { "ratio", 2.0f, "2:1" },
        { "hysteresis", 6.0f, "6 dB" },       { "keyLowpass", 12500.0f, "12.5 kHz" },
        { "attack", 0.5f, "0.5 ms" },         { "ratio", 1.8f, "1.8:1" },
        { "range", 0.0f, "0.0 dB" },          { "lookahead", 7.25f, "7.25" },
    };
    for (const auto& [id, value, text] : texts)
        EXPECT_EQ (formatValue (id, value), text) << id << " " << value;

    // The scale is not linear: the 3 dB below 0 take 28 units, while the 32 dB from -48 to -80
    // take 56. Levels above 0 dB still have room, up to y = 12 at 6 dB.
    const std::pair<float, float> heights[] = { { 0.0f, 68.0f },    { -3.0f, 96.0f },    { -48.0f, 344.0f },
                                                { -80.0f, 400.0f }, { -200.0f, 412.0f }, { 6.0f, 12.0f } };
    for (const auto& [db, y] : heights)
        EXPECT_FLOAT_EQ (levelToY (db), y) << db;

    // A value that rounds to zero loses its minus sign, as -0.04 shows. The bottom of the peak
    // text is "-inf dB", whereas a gain of 0 reads "-100.0 dB" in the reduction text.
    EXPECT_EQ (heldPeakText (-100.0f), "-inf dB");
    EXPECT_EQ (heldPeakText (-12.34f), "-12.3 dB");
    EXPECT_EQ (heldPeakText (-0.04f), "0.0 dB");
    EXPECT_EQ (gainReductionText (1.0f), "0.0 dB");
    EXPECT_EQ (gainReductionText (0.001f), "-60.0 dB");
    EXPECT_EQ (gainReductionText (0.0f), "-100.0 dB");
}

TEST_F (GateEditor, FacePlacesItsPartsAndScalesCentredUpToItsDesignScale)
{
    const std::pair<const char*, juce::Rectangle<int>> placed[] = {
        { "gate.region.history-display", { 295, 108, 1022, 466 } },
        { "gate.region.footer", { 26, 948, 1472, 52 } },
        { "gate.display.history", { 296, 109, 1020, 464 } },
        { "gate.display.reduction", { 1369, 169, 122, 350 } },
        { "gate.parameter.threshold", { 66, 671, 112, 112 } },
        { "gate.parameter.ratio", { 996, 756, 86, 86 } },
        { "gate.parameter.lookahead.control", { 1297, 671, 100, 34 } },
        { "gate.listen", { 43, 831, 144, 52 } },
    };
    // getBounds leaves the component's transform out, so these are the face's design units and
    // hold at whatever size the editor has.
    for (const auto& [key, bounds] : placed)
        EXPECT_EQ (child (key).getBounds(), bounds) << key;

    auto& canvas = child ("gate.face");
    struct Case
    {
        int width, height;
        float scale;
        float x, y;
    };
    // The face measures 1536 x 1024 units and takes the smaller of the two ratios. 800 x 400 gives
    // 400 / 1024 = 0.390625, so the face is 600 wide and 100 remain on either side. 700 x 600
    // gives 700 / 1536, a height of about 466.7, and so 66.7 above and below.
    for (const auto c :
         { Case { 1050, 700, 0.68359375f, 0.0f, 0.0f }, Case { 600, 400, 0.390625f, 0.0f, 0.0f },
           Case { 800, 400, 0.390625f, 100.0f, 0.0f }, Case { 700, 600, 700.0f / 1536.0f, 0.0f, 67.0f } })
    {
        editor->setSize (c.width, c.height);
        const auto transform = canvas.getTransform();
        EXPECT_NEAR (transform.mat00, c.scale, 1e-6f) << c.width << "x" << c.height;
        EXPECT_NEAR (transform.mat02, c.x, 0.5f) << c.width << "x" << c.height;
        EXPECT_NEAR (transform.mat12, c.y, 0.5f) << c.width << "x" << c.height;
    }
}

TEST_F (GateEditor, PaintsInEveryThemeWithTheReductionBarFollowingTheGate)
{
    const juce::File folder (CORVANE_GATE_ARTIFACTS);
    folder.createDirectory();
    auto& reduction = child ("gate.display.reduction");
    // With all three times at 0 the gain jumps straight to its goal, so a single block is enough
    // to open or close the gate before each picture.
    set (processor, "attack", 0.0f);
    set (processor, "release", 0.0f);
    set (processor, "hold", 0.0f);
    for (const auto theme : allThemes)
    {
        const corvane::testing::ScopedTheme scoped (theme);
        // themeRole is not given a theme, so the colours are looked up again in each pass, while
        // the scoped theme is in force.
        const auto surface = drawing::Scene::themeRole (scene().root, "--surface");
        const auto bar = drawing::Scene::themeRole (scene().root, "--kit-value-ink");

        processBlock (processor, 0.9f);
        ASSERT_EQ (processor.meters().gateGain.load(), 1.0f);
        auto image = corvane::testing::paintInTheme (reduction, theme);
        EXPECT_TRUE (corvane::testing::pixelMatches (image, 40, 320, surface, 3))
            << "an open gate: empty bar";

        processBlock (processor, 0.0f);
        // The default range of 60 dB makes the closed gain 10 ^ (-60 / 20) = 0.001.
        ASSERT_NEAR (processor.meters().gateGain.load(), 0.001f, 1e-6f);
        image = corvane::testing::paintInTheme (reduction, theme);
        EXPECT_TRUE (corvane::testing::pixelMatches (image, 40, 10, bar, 3)) << "60 dB down: full bar";

        processBlock (processor, 0.5f);
        const auto whole = corvane::testing::paintInTheme (*editor, theme);
        EXPECT_EQ (whole.getWidth(), 1050);
        corvane::testing::writePng (
            whole, folder.getChildFile (juce::String ("editor-") + tokens::themeId (theme) + ".png"));
        EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
    }
}

TEST_F (GateEditor, TheFooterShowsTheProductNameInEveryTheme)
{
    EXPECT_EQ (corvane::testing::textsNotShown (*editor, { "CorVane Gate" }), "");
}

// The editor starts in gate mode with the key filter on, so the ratio knob is disabled and both
// filter knobs are enabled. A click changes the parameter at once, but the knobs follow later from
// the message loop, hence the waits.
TEST_F (GateEditor, ModeAndFilterSwitchesEnableTheirKnobs)
{
    auto& ratio = child ("gate.parameter.ratio");
    auto& highPass = child ("gate.parameter.keyHighpass");
    auto& lowPass = child ("gate.parameter.keyLowpass");
    EXPECT_FALSE (ratio.isEnabled());
    EXPECT_TRUE (highPass.isEnabled());

    click ("Expander");
    EXPECT_EQ (plain (processor, "mode"), 1.0f);
    ASSERT_TRUE (corvane::testing::runMessagesUntil ([&] { return ratio.isEnabled(); }));
    click ("Gate");
    EXPECT_EQ (plain (processor, "mode"), 0.0f);
    ASSERT_TRUE (corvane::testing::runMessagesUntil ([&] { return !ratio.isEnabled(); }));

    click ("SC FILTER");
    EXPECT_EQ (plain (processor, "keyFilterEnabled"), 0.0f);
    ASSERT_TRUE (
        corvane::testing::runMessagesUntil ([&] { return !highPass.isEnabled() && !lowPass.isEnabled(); }));

    // The detector parameter counts RMS as 0 and Peak as 1, the reverse of GateSettings::rms,
    // where 1 means RMS. L+R comes after L and R, so its click has to bring the channel back from
    // 2 to 0.
    const std::tuple<const char*, const char*, float> choices[] = {
        { "L", "channel", 1.0f },    { "R", "channel", 2.0f },     { "L+R", "channel", 0.0f },
        { "RMS", "detector", 0.0f }, { "Peak", "detector", 1.0f }, { "LOOKAHEAD", "lookaheadEnabled", 1.0f },
    };
    for (const auto& [label, id, value] : choices)
    {
        click (label);
        EXPECT_EQ (plain (processor, id), value) << label;
    }
}

TEST_F (GateEditor, LookaheadFieldTakesTypedStepsAndRestores)
{
    auto* field = dynamic_cast<juce::TextEditor*> (&child ("gate.parameter.lookahead.control"));
    ASSERT_NE (field, nullptr);
    EXPECT_FALSE (field->isEnabled()) << "lookahead is off";
    const auto muted = drawing::Scene::themeRole (scene().root, "--muted");
    EXPECT_EQ (field->findColour (juce::TextEditor::textColourId), muted);
    EXPECT_EQ (field->getText(), "1");

    set (processor, "lookaheadEnabled", 1.0f);
    ASSERT_TRUE (corvane::testing::runMessagesUntil ([&] { return field->isEnabled(); }));
    EXPECT_EQ (field->findColour (juce::TextEditor::textColourId),
               drawing::Scene::themeRole (scene().root, "--text"));
    // Keyboard focus and getPeer both need a native window, which the editor has just while it is
    // on the desktop.
    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_TRUE (corvane::testing::giveKeyboardFocus (*field));
    void* window = editor->getPeer()->getNativeHandle();
    EXPECT_TRUE (
        corvane::testing::runMessagesUntil ([window] { return platform::hasTextInputMark (window); }))
        << "a focused field marks its window for typing";

    struct Case
    {
        const char* typed;
        float value;
        const char* shown;
    };
    // The cases share one field and run in order: "letters" holds no number, so the 7.5 of the
    // case before it must come back. 35 is held to the 20 ms maximum, and 0.256 is rounded to
    // steps of 0.01.
    for (const auto c : { Case { "7.5ms", 7.5f, "7.5" }, Case { "letters", 7.5f, "7.5" },
                          Case { "35", 20.0f, "20" }, Case { " 0.256 ", 0.26f, "0.26" } })
    {
        field->setText (c.typed, true);
        corvane::testing::pressKey (*field, juce::KeyPress (juce::KeyPress::returnKey));
        corvane::testing::runMessages();
        EXPECT_NEAR (plain (processor, "lookahead"), c.value, 1e-4f) << c.typed;
        EXPECT_EQ (field->getText(), c.shown) << c.typed;
    }

    // From 5.00 the up key adds 0.01; down with shift then takes off 0.06, which leaves 4.95.
    set (processor, "lookahead", 5.0f);
    corvane::testing::pressKey (*field, juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_NEAR (plain (processor, "lookahead"), 5.01f, 1e-4f);
    corvane::testing::pressKey (
        *field, juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_NEAR (plain (processor, "lookahead"), 4.95f, 1e-4f);
    EXPECT_EQ (field->getText(), "4.95");

    // Typed text counts for nothing until return: escape puts 4.95 back in the field and the
    // parameter keeps its value.
    field->setText ("12", true);
    corvane::testing::pressKey (*field, juce::KeyPress (juce::KeyPress::escapeKey));
    corvane::testing::runMessages();
    EXPECT_EQ (field->getText(), "4.95");
    EXPECT_NEAR (plain (processor, "lookahead"), 4.95f, 1e-4f);
    editor->removeFromDesktop();
}

// B begins as a copy of A, and a change goes to the snapshot that is active. The second visit to
// each one shows that switching stores the values being left as well as loading the others.
TEST_F (GateEditor, SnapshotsKeepTheirOwnThreshold)
{
    click ("Snapshot B");
    EXPECT_EQ (plain (processor, "threshold"), -24.0f) << "B starts as A";
    set (processor, "threshold", -40.0f);
    click ("Snapshot A");
    EXPECT_EQ (plain (processor, "threshold"), -24.0f);
    click ("Snapshot B");
    EXPECT_EQ (plain (processor, "threshold"), -40.0f);
}

// Without a monitor output, holding the button requests mode 2, in which the key replaces the main
// output. With one, it requests mode 1: the key goes to the monitor and the main output stays
// gated. The button texts change with the layout to say which of the two applies.
TEST_F (GateEditor, ListenButtonsPickTheModeFromTheMonitorOutput)
{
    auto* compact = dynamic_cast<juce::Button*> (&child ("Sidechain listen"));
    auto* wide = dynamic_cast<juce::Button*> (&child ("Gate listen"));
    ASSERT_TRUE (compact != nullptr && wide != nullptr);
    EXPECT_EQ (compact->getButtonText(), "MIX");
    EXPECT_EQ (wide->getButtonText(), "LISTEN IN MIX");

    // With the filter off the key comes through unaltered and can be compared sample by sample. A
    // threshold of 0 dB keeps the gate shut for a level of 0.25, so what is heard cannot be the
    // gated signal.
    set (processor, "keyFilterEnabled", 0.0f);
    set (processor, "threshold", 0.0f);
    corvane::testing::mouseDown (*wide, { 10.0f, 10.0f });
    EXPECT_EQ (processor.listenRequest.load(), 2);
    const auto heard = processBlock (processor, 0.25f);
    EXPECT_NEAR (heard.getSample (0, 100), 0.25f * std::sin (5.0f), 1e-5f)
        << "the key replaces the main output";
    corvane::testing::mouseUp (*wide, { 10.0f, 10.0f }, { 10.0f, 10.0f });
    EXPECT_EQ (processor.listenRequest.load(), 0);

    // The bus layout may not change while the processor is prepared, so it is released first and
    // prepared again afterwards.
    processor.releaseResources();
    auto layout = processor.getBusesLayout();
    layout.outputBuses.getReference (1) = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.prepareToPlay (48000.0, 512);
    processBlock (processor, 0.0f);
    ASSERT_TRUE (corvane::testing::runMessagesUntil ([&] { return wide->getButtonText() == "LISTEN"; }));
    EXPECT_EQ (compact->getButtonText(), "");

    corvane::testing::mouseDown (*compact, { 5.0f, 5.0f });
    EXPECT_EQ (processor.listenRequest.load(), 1);
    const auto kept = processBlock (processor, 0.25f);
    // A shut gate at the default 60 dB leaves at most 0.25 x 0.001 = 0.00025, well below the
    // limit.
    EXPECT_LT (std::abs (kept.getSample (0, 100)), 1.0e-3f) << "the main output stays gated";
    // Channel 2 went in as sin (5.1) at this sample, so finding sin (5.0) shows that the key's
    // left side was written there, not that the input was left standing.
    EXPECT_NEAR (kept.getSample (2, 100), 0.25f * std::sin (5.0f), 1e-5f) << "the monitor carries the key";
    corvane::testing::mouseUp (*compact, { 5.0f, 5.0f }, { 5.0f, 5.0f });
}

// A host records one gesture as one automation move, so two drag steps between press and release
// must give a single begin with its matching end. The recorder has to exist before the press to
// see that begin.
TEST_F (GateEditor, KnobDragIsOneGesture)
{
    corvane::testing::ParameterGestures gestures (processor);
    auto& knob = child ("gate.parameter.threshold.control");
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    corvane::testing::mouseDown (knob, centre);
    corvane::testing::mouseDrag (knob, centre, centre.translated (0.0f, -20.0f));
    corvane::testing::mouseDrag (knob, centre, centre.translated (0.0f, -40.0f));
    corvane::testing::mouseUp (knob, centre, centre.translated (0.0f, -40.0f));
    EXPECT_TRUE (
        corvane::testing::runMessagesUntil ([&] { return plain (processor, "threshold") > -24.0f; }));
    EXPECT_EQ (gestures.begun.size(), 1u);
    EXPECT_EQ (gestures.ended, gestures.begun);
}

TEST_F (GateEditor, AMovingHistoryRepaintsAtMostFifteenTimesASecond)
{
    auto& history = child ("gate.display.history");
    const auto started = juce::Time::getMillisecondCounterHiRes();
    // The changing level gives the display something new at each step, faster than it may repaint.
    // If the loop takes 0.62 s, the limit is ceil (9.3) + 1 = 11 repaints for 20 steps.
    for (int step = 0; step < 20; ++step)
    {
        processBlock (processor, 0.05f * (float) (step % 7), 800);
        corvane::testing::runMessages (30);
    }
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    // A property that is not there reads as 0, so the check for more than 0 also fails if the
    // display stops counting.
    const int repaints = history.getProperties()["capture.repaints"];
    EXPECT_GT (repaints, 0);
    EXPECT_LE (repaints, (int) std::ceil (seconds * 15.0) + 1);

    // Nothing moves: the count stays.
    tick();
    // Two ticks let a repaint that is still due happen before the count is taken. The five that
    // follow last about 200 ms, room for three repaints at fifteen a second.
    tick();
    const int settled = history.getProperties()["capture.repaints"];
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_EQ ((int) history.getProperties()["capture.repaints"], settled);
}
} // namespace
} // namespace corvane::gate
