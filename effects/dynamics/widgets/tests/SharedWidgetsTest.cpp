/*
 * Checks the sidechain listen button, the scene-placed widgets, the gain-reduction meter and the
 * shared editor routines against a test processor and a test face. The names the shared headers
 * expect from an editor come first, then the headers themselves, so the tests use widget classes
 * built in this namespace. Listening carries the processor: its blocks turn a button's request
 * into a routing status the tests read back. Drawing tests render to an image under each theme and
 * compare single pixels with that theme's colours. Routine tests drive a counting editor and watch
 * parameter values and gestures.
 */
#include "design/tokens/Palette.h"
#include "design/tokens/Theme.h"
#include "effects/dynamics/tests/TestProcessor.h"
#include "platform/UserDataFolder.h"
#include "plugin/drawing/Scene.h"
#include "testing/GuiTestSupport.h"
#include "testing/ParameterGestures.h"

#include <gtest/gtest.h>

namespace corvane::drawing::testing
{
const char* faceTestResource (const char* name, int& size);
}

namespace corvane::dynamics::testing
{
namespace
{
using Processor = TestProcessor;

// Must keep this name and come before the widget headers: their paint code calls faceScene()
// unqualified, and CORVANE_DYNAMICS_OWN_SCENE leaves out the header's own definition.
const drawing::Scene& faceScene()
{
    // Parsed on the first call and kept for the process, so the references to its root that paint
    // code takes stay valid.
    static const drawing::Scene scene = drawing::sceneFromResource (drawing::testing::faceTestResource, true);
    return scene;
}

// SliderLook rounds this to the thumb radius it reports, which insets the track by 11 at each end;
// the pixel positions in the slider look test depend on it.
constexpr float sliderThumbRadius = 11.0f;

// MeterDisplay asks for this on each paint, so a test changes the meter by storing a new meterGain
// and rendering again.
float meterGainOf (const Processor& processor)
{
    return processor.meterGain.load();
}

} // namespace
} // namespace corvane::dynamics::testing

// The test's own copy of the widgets, as each editor has its own, over the test face.
#define CORVANE_DYNAMICS_NAMESPACE dynamics::testing
#define CORVANE_DYNAMICS_OWN_SCENE
// clang-format off
#include "effects/dynamics/widgets/SharedWidgets.h"
#include "effects/dynamics/widgets/SharedDisplays.h"
// clang-format on

namespace corvane::dynamics::testing
{
namespace
{

using corvane::testing::allThemes;
using corvane::testing::ScopedTheme;

// Looks the colour up at the time of the call, so ask for it while the ScopedTheme being tested is
// still in scope.
juce::Colour role (const char* name)
{
    return drawing::Scene::themeRole (faceScene().root, name);
}

::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 12)
{
    const auto close = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    // Alpha is not compared: a pixel that is partly covered can still match, and a test that cares
    // about opacity checks it separately.
    if (close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen()) &&
        close (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual.toDisplayString (true) << " is not near " << expected.toDisplayString (true);
}

/** A theme node of the generated test face by id: its meter display or its mix target. */
juce::var faceNode (const char* list, const char* id)
{
    // The list must be an array in the current theme's description, since getArray() gives null
    // for anything else and the result is dereferenced.
    for (const auto& node : *drawing::themeOf (faceScene().root)[list].getArray())
        if (node["id"] == id)
            return node;
    // An unknown id gives a void var, not a failure here; a widget placed from it would show the
    // mistake in its id and bounds.
    return {};
}

/** The test processor prepared, with the monitor output on or off, and one block run so the
    routing status follows. */
struct Listening
{
    explicit Listening (bool monitor)
    {
        // Preparing comes before the first block, which setMonitor runs; 64 matches the buffer
        // length used in block().
        processor.prepareToPlay (48000.0, 64);
        setMonitor (monitor);
    }

    void setMonitor (bool on)
    {
        // Output bus 1 is the monitor. The block that follows lets the processor see the new
        // layout, so routingStatus is current when this returns.
        processor.getBus (false, 1)->enable (on);
        block();
    }

    void block()
    {
        // processBlock shares one buffer between inputs and outputs, so it needs the larger
        // channel count. The count is read for each block because switching the monitor changes
        // the outputs.
        juce::AudioBuffer<float> buffer (
            juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), 64);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    Processor processor;
};

// The listen mode sits above listenModeShift in the status word, and the shift drops the bits
// below it. The tests see 0 for not listening, 1 for the monitor output and 2 for replacing the
// main output.
int listenMode (const Processor& processor)
{
    return processor.routingStatus.load() >> plugin::Base::listenModeShift;
}

TEST (SidechainListenButton, AHeldButtonRequestsTheModeOfTheLayout)
{
    for (const bool monitor : { false, true })
    {
        Listening setup (monitor);
        plugin::SidechainListenButton button (setup.processor, false, "Sibilant", {}, "the sibilants");
        button.setBounds (0, 0, 200, 40);
        button.setVisible (true);
        corvane::testing::mouseDown (button, { 20, 20 });
        EXPECT_EQ (setup.processor.listenRequest.load(), monitor ? 1 : 2);
        // The press only stores the request; the status takes it over when a block runs.
        setup.block();
        EXPECT_EQ (listenMode (setup.processor), monitor ? 1 : 2);
        corvane::testing::mouseUp (button, { 20, 20 }, { 20, 20 });
        // Release clears both the request and the mode in the status at once: no block runs
        // between mouseUp and these two checks.
        EXPECT_EQ (setup.processor.listenRequest.load(), 0);
        EXPECT_EQ (listenMode (setup.processor), 0);
    }
}

TEST (SidechainListenButton, EnablingTheMonitorWhileHeldDropsTheRequestUntilRelease)
{
    for (const bool compact : { false, true })
    {
        Listening setup (false);
        int presses = 0;
        plugin::SidechainListenButton button (
            setup.processor, compact, "Delta", [&presses] { ++presses; }, "the delta");
        button.setBounds (0, 0, 200, 40);
        button.setVisible (true);
        corvane::testing::mouseDown (button, { 20, 20 });
        EXPECT_EQ (presses, 1);
        // The held press asked for mode 2, replacing the main output. The block run inside
        // setMonitor finds the monitor enabled and drops that request instead of turning it into
        // mode 1.
        setup.setMonitor (true);
        EXPECT_EQ (setup.processor.listenRequest.load(), 0) << compact;
        EXPECT_EQ (listenMode (setup.processor), 0) << compact;
        const juce::String release = compact ? "OFF" : "RELEASE TO LISTEN AGAIN";
        // The text catches up through the message loop rather than inside processBlock, so
        // messages have to run before it can be compared.
        EXPECT_TRUE (corvane::testing::runMessagesUntil ([&] { return button.getButtonText() == release; }))
            << button.getButtonText();
        corvane::testing::mouseUp (button, { 20, 20 }, { 20, 20 });
        // The monitor is still on after the release, so the idle text is the monitor's form,
        // without "MIX" or "IN MIX".
        const juce::String released = compact ? "" : "Delta";
        EXPECT_TRUE (corvane::testing::runMessagesUntil ([&] { return button.getButtonText() == released; }))
            << button.getButtonText();
    }
}

TEST (SidechainListenButton, AKeyPressPicksItsModeAndReleaseEndsIt)
{
    for (const bool monitor : { false, true })
    {
        Listening setup (monitor);
        plugin::SidechainListenButton button (setup.processor, true, "Gain Reduction", {},
                                              "the gain reduction");
        // Setting the state directly gives the button a press with no mouse event, which is how a
        // key press reaches it.
        button.setState (juce::Button::buttonDown);
        EXPECT_EQ (setup.processor.listenRequest.load(), monitor ? 1 : 2);
        button.setState (juce::Button::buttonNormal);
        EXPECT_EQ (setup.processor.listenRequest.load(), 0);
        // The mode was reset: a press after the layout changed picks the new one.
        setup.setMonitor (!monitor);
        // With the layout swapped the expected modes swap too: a first press that asked for 1 is
        // followed by one that asks for 2, and the other way round.
        button.setState (juce::Button::buttonDown);
        EXPECT_EQ (setup.processor.listenRequest.load(), monitor ? 2 : 1);
    }
}

TEST (SidechainListenButton, TextsAndTooltipsFollowTheMonitor)
{
    const struct
    {
        bool compact, monitor;
        const char* text;
    } cases[] = {
        { true, false, "MIX" },
        { true, true, "" },
        { false, false, "Sibilant IN MIX" },
        { false, true, "Sibilant" },
    };
    for (const auto& c : cases)
    {
        Listening setup (c.monitor);
        plugin::SidechainListenButton button (setup.processor, c.compact, "Sibilant", {}, "the sibilants");
        // Set before it is first shown.
        EXPECT_EQ (button.getButtonText(), c.text);
        // The tooltip depends on the monitor alone; compact and wide buttons explain themselves in
        // the same words.
        EXPECT_EQ (
            button.getTooltip(),
            c.monitor ? "Hold to hear the sibilants on the separate monitor output."
                      : "Hold to replace the main output with the sibilants. Audible in the mix while held.");
    }
}

TEST (SidechainListenButton, HidingOrDestroyingAHeldButtonEndsListening)
{
    Listening setup (false);
    {
        plugin::SidechainListenButton button (setup.processor, false, "Sibilant", {}, "the sibilants");
        button.setBounds (0, 0, 200, 40);
        button.setVisible (true);
        corvane::testing::mouseDown (button, { 20, 20 });
        setup.block();
        // An assertion that stops the test: if the mode had not reached 2, the zeros checked below
        // would prove nothing.
        ASSERT_EQ (listenMode (setup.processor), 2);
        // No mouse release and no block follow, so hiding alone has to clear both values.
        button.setVisible (false);
        EXPECT_EQ (setup.processor.listenRequest.load(), 0);
        EXPECT_EQ (listenMode (setup.processor), 0);

        button.setVisible (true);
        // Held again when the scope ends, so the checks after the brace see what the destructor
        // did.
        button.setState (juce::Button::buttonDown);
        setup.block();
        ASSERT_EQ (listenMode (setup.processor), 2);
    }
    EXPECT_EQ (setup.processor.listenRequest.load(), 0);
    EXPECT_EQ (listenMode (setup.processor), 0);
}

TEST (SidechainListenButton, HeadphoneMarkOnlyWhileTheMonitorIsEnabled)
{
    for (const auto theme : allThemes)
        for (const bool monitor : { false, true })
        {
            Listening setup (monitor);
            plugin::SidechainListenButton button (setup.processor, false, "Sibilant", {}, "the sibilants");
            button.setBounds (0, 0, 200, 40);
            ScopedTheme scoped (theme);
            // A face far from the mark's colour, whatever the look-and-feel would choose.
            button.setColour (juce::TextButton::buttonColourId, mirelo::palette::text.contrasting (1.0f));
            const auto image = button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
            // Inside the left ear cup: x 6 to 9.2, y 20 to 27.2.
            EXPECT_EQ (near (image.getPixelAt (7, 24), mirelo::palette::text, 8), monitor)
                << theme << " " << monitor;
        }
}

TEST (ListenButton, PlacedFromItsNodeAndDrawsOnlyItsMarks)
{
    Listening setup (true);
    ListenButton button (setup.processor, "Gain Reduction", "Listen Gain Reduction", {}, "the gain reduction",
                         juce::JSON::parse ("{\"bounds\": [10.4, 20.6, 120.6, 40.2]}"));
    EXPECT_EQ (button.getName(), "Listen Gain Reduction");
    EXPECT_EQ (button.getComponentID(), "listen.gain.reduction");
    // Each edge is rounded on its own: 10.4 to 10, 20.6 to 21, 120.6 to 121 and 40.2 to 40.
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (10, 21, 121, 40));
    for (const auto theme : allThemes)
    {
        ScopedTheme scoped (theme);
        for (const bool down : { false, true })
        {
            // Starts fully transparent, so any alpha in a pixel was put there by paintButton.
            juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
            {
                juce::Graphics g (image);
                button.paintButton (g, false, down);
            }
            // No text and no headphone mark, though the monitor is on: only the press fill.
            const auto pixel = image.getPixelAt (12, 24);
            // The press fill has alpha 0.35, and 0.35 * 255 is about 89; unpressed and not
            // highlighted, nothing is filled.
            if (!down)
                EXPECT_EQ (pixel.getAlpha(), 0) << theme;
            else
                EXPECT_TRUE (near (pixel, role ("--selected-strong-bg"), 4) &&
                             std::abs (pixel.getAlpha() - 89) <= 2)
                    << theme << " " << pixel.toDisplayString (true);
        }
    }
}

TEST (SliderControl, TakesItsParameterFromTheNodeIdAndGrowsItsBounds)
{
    Listening setup (false);
    SliderControl control (setup.processor.parameterState(),
                           faceNode ("targets", "facetest.parameter.mix.control"));
    EXPECT_EQ (control.parameterId, "mix");
    // The control reaches 10 beyond its node above and below: a node 20 high with its top at 330
    // becomes 40 high from 320.
    EXPECT_EQ (control.getBounds(), juce::Rectangle<int> (700, 320, 300, 40));
    EXPECT_EQ (control.slider.getBounds(), control.getLocalBounds());
    EXPECT_EQ (control.slider.getName(), "Mix");

    auto* mix = setup.processor.parameterState().getRawParameterValue ("mix");
    // Sent synchronously, so the attachment has passed the value to the parameter before the next
    // line reads it.
    control.slider.setValue (80.0, juce::sendNotificationSync);
    EXPECT_NEAR (mix->load(), 80.0f, 1.0e-3f);
    // A double-click brings back the parameter's default, which SliderControl converts from its
    // normalised form to 50 for the slider.
    corvane::testing::doubleClick (control.slider, { 150, 20 });
    EXPECT_NEAR (mix->load(), 50.0f, 1.0e-3f);
}

TEST (SliderControl, LookFillsTheValueAndDrawsTheThumbInEveryTheme)
{
    Listening setup (false);
    SliderControl control (setup.processor.parameterState(),
                           faceNode ("targets", "facetest.parameter.mix.control"));
    for (const auto theme : allThemes)
    {
        ScopedTheme scoped (theme);
        // The mix is still at its default of 50, so the fill is 278 * 0.5 = 139 wide and ends at
        // 11 + 139 = 150: x 40 is filled, 260 is not.
        const auto image = control.createComponentSnapshot (control.getLocalBounds(), true, 1.0f);
        // Track from 11 to 289 (the thumb radius in from each end); half of it filled; the thumb at 150.
        EXPECT_TRUE (near (image.getPixelAt (40, 20), role ("--kit-value-ink"))) << theme;
        EXPECT_TRUE (near (image.getPixelAt (260, 20), role ("--surface"))) << theme;
        EXPECT_TRUE (near (image.getPixelAt (150, 20), role ("--surface"))) << theme;
        // The ring has radius 10 and a stroke of 2 around (150, 20), so it covers about y 9 to 11
        // here; the wider tolerance allows for its smoothed edge.
        EXPECT_TRUE (near (image.getPixelAt (150, 10), role ("--value-arc"), 40)) << theme;
    }
}

TEST (MeterDisplay, BarGrowsWithReductionAndIsFullFrom24Decibels)
{
    Listening setup (false);
    MeterDisplay meter (setup.processor, faceNode ("displays", "facetest.display.meter"));
    // At exactly 100 by 286 the paint scale is 1 with no offset, so image pixels equal design
    // units.
    meter.setBounds (0, 0, 100, 286);
    EXPECT_FALSE (meter.followsHistory());
    // Both start as true, so the false checked below must come from the call.
    bool clicks = true, childClicks = true;
    meter.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);
    const struct
    {
        // A gain of 0.5 is -6.02 dB, which fills 6.02 / 24 * 272 = 68 units, from 276 up to 208.
        // 0.0630957 is -24 dB and fills the bar to 4; 0.01, at -40 dB, is clamped there, and 0
        // skips the logarithm and counts as -100 dB.
        float gain;
        int barTop; // design units; 276 is no bar
    } cases[] = {
        { 1.0f, 276 }, { 0.5f, 208 }, { 0.0630957f, 4 }, { 0.01f, 4 }, { 0.0f, 4 },
    };
    for (const auto theme : allThemes)
        for (const auto& c : cases)
        {
            setup.processor.meterGain = c.gain;
            ScopedTheme scoped (theme);
            const auto image = meter.createComponentSnapshot (meter.getLocalBounds(), true, 1.0f);
            // Rows 206 and 210 lie on either side of the 208 edge, and 8 and 272 are just inside
            // the ends of the bar.
            for (const int y : { 8, 150, 206, 210, 272 })
            {
                const auto expected = y > c.barTop ? role ("--kit-value-ink") : role ("--surface");
                EXPECT_TRUE (near (image.getPixelAt (32, y), expected))
                    << theme << " gain " << c.gain << " y " << y;
            }
            // The 0 dB mark is one unit thick around y 4, from 3.5 to 4.5, so it covers half of
            // this row.
            EXPECT_TRUE (near (image.getPixelAt (52, 4), role ("--muted"), 40)) << theme;
        }
}

/** An editor on the routines that counts its face repaints and its look-and-feel changes. */
struct TestEditor : juce::Component, EditorRoutines
{
    // juce::Component is the first base, so it is already constructed when EditorRoutines takes
    // the reference. That constructor also fills both snapshots with the processor's values at
    // this moment.
    explicit TestEditor (Processor& processor)
        : EditorRoutines (processor, *this)
    {
    }
    void repaintFace() override { ++repaints; }
    void lookAndFeelChanged() override { ++lookChanges; }
    int repaints = 0, lookChanges = 0;
};

using Gestures = corvane::testing::ParameterGestures;

// Gestures are recorded by parameter index, so tests translate ids with this. The id must exist,
// as the pointer is used unchecked.
int indexOf (Processor& processor, const char* id)
{
    return processor.parameterState().getParameter (id)->getParameterIndex();
}

// Takes the parameter's own units and opens no gesture, so edits made this way leave the gesture
// record empty.
void setPlain (Processor& processor, const char* id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float plain (Processor& processor, const char* id)
{
    return processor.parameterState().getRawParameterValue (id)->load();
}

TEST (EditorRoutines, SnapshotsRestoreTheirEditsAndTouchOnlyWhatDiffers)
{
    Listening setup (false);
    auto& processor = setup.processor;
    TestEditor editor (processor);
    EXPECT_EQ (editor.collectValues().size(), (size_t) processor.getParameters().size());

    Gestures gestures (processor);
    setPlain (processor, "mix", 80.0f);
    // Slot 0 is already current, so the call returns before storing, restoring or repainting
    // anything.
    editor.selectSnapshot (0);
    EXPECT_EQ (editor.repaints, 0) << "the current slot";
    EXPECT_TRUE (gestures.begun.empty());
    EXPECT_FLOAT_EQ (plain (processor, "mix"), 80.0f);

    // Slot 0 keeps the mix at 80, while slot 1 still holds the values from construction; the mix
    // is the one difference, hence one gesture.
    editor.selectSnapshot (1);
    EXPECT_EQ (editor.currentSnapshot(), 1);
    EXPECT_FLOAT_EQ (plain (processor, "mix"), 50.0f);
    EXPECT_EQ (gestures.begun, std::vector<int> { indexOf (processor, "mix") });
    EXPECT_EQ (editor.repaints, 1);

    setPlain (processor, "lookahead", 100.0f);
    gestures.begun.clear();
    // Slot 1 now keeps lookahead 100 with mix 50, and going back to slot 0 changes both.
    editor.selectSnapshot (0);
    EXPECT_FLOAT_EQ (plain (processor, "mix"), 80.0f);
    EXPECT_FLOAT_EQ (plain (processor, "lookahead"), 0.0f);
    auto touched = gestures.begun;
    // Both lists are sorted so the check does not rely on the order in which the processor holds
    // its parameters.
    std::sort (touched.begin(), touched.end());
    auto expected = std::vector<int> { indexOf (processor, "mix"), indexOf (processor, "lookahead") };
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (touched, expected);

    editor.selectSnapshot (1);
    EXPECT_FLOAT_EQ (plain (processor, "mix"), 50.0f);
    EXPECT_FLOAT_EQ (plain (processor, "lookahead"), 100.0f);
}

TEST (EditorRoutines, PreviousPresetShowsItsNameAndStopAuditionEndsListening)
{
    Listening setup (false);
    auto& processor = setup.processor;
    // Declared before the editor, which keeps a plain pointer to it, so the library outlives that
    // pointer.
    presets::PresetLibrary library (presets::ParameterSet (processor.parameterState(), { "mix" }),
                                    processor.getName());
    ASSERT_TRUE (
        library.parseFactoryList (R"({"presets": [{"name": "Soft", "category": "Test", "values": {"mix": 20}},
        {"name": "Hard", "category": "Test", "values": {"mix": 90}}]})"));
    TestEditor editor (processor);
    editor.presetLibrary = &library;
    editor.previousPreset();
    EXPECT_EQ (editor.shownPresetName, library.currentName());
    // With no preset chosen yet, either entry is accepted as the previous one; the check is that
    // its name is shown.
    EXPECT_TRUE (editor.shownPresetName == "Soft" || editor.shownPresetName == "Hard")
        << editor.shownPresetName;
    EXPECT_EQ (editor.repaints, 1);

    // Sets the request a held button would make, so the block below starts a real audition for
    // stopAudition to end.
    processor.listenRequest = 2;
    setup.block();
    ASSERT_EQ (listenMode (processor), 2);
    editor.stopAudition();
    EXPECT_EQ (processor.listenRequest.load(), 0);
    EXPECT_EQ (listenMode (processor), 0);
}

TEST (EditorRoutines, ChooseSetsTheChosenIndexInOneGestureWhileTheEditorIsOpen)
{
    Listening setup (false);
    auto& processor = setup.processor;
    // Held by pointer so the test can close the editor while the menu's answer is still around.
    auto editor = std::make_unique<TestEditor> (processor);
    const auto source = indexOf (processor, "sidechainSource");
    Gestures gestures (processor);

    // The parameter must be an AudioParameterChoice to get a menu; an unknown id fails the same
    // cast, so both come back empty.
    EXPECT_EQ (editor->choiceMenuFor ("mix").menu.getNumItems(), 0) << "not a choice parameter";
    EXPECT_EQ (editor->choiceMenuFor ("missing").menu.getNumItems(), 0);

    auto menu = editor->choiceMenuFor ("sidechainSource");
    EXPECT_EQ (menu.menu.getNumItems(), 2);
    // 0 is what a dismissed menu reports, and the setter ignores any id below 1.
    menu.answer (0);
    EXPECT_TRUE (gestures.begun.empty()) << "dismissed";
    EXPECT_FLOAT_EQ (plain (processor, "sidechainSource"), 0.0f);

    processor.listenRequest = 2;
    // Item ids start at 1 and indices at 0, so item 2 sets index 1.
    menu.answer (2);
    EXPECT_FLOAT_EQ (plain (processor, "sidechainSource"), 1.0f);
    EXPECT_EQ (gestures.begun, std::vector<int> { source });
    EXPECT_EQ (gestures.ended, std::vector<int> { source });
    EXPECT_EQ (processor.listenRequest.load(), 0) << "a new key source ends listening";

    menu.answer (1);
    EXPECT_FLOAT_EQ (plain (processor, "sidechainSource"), 0.0f);
    EXPECT_EQ (gestures.begun.size(), 2u);

    editor.reset();
    // The setter holds a bare pointer to the editor, so the answer has to notice that the editor
    // is gone and not call it.
    menu.answer (2);
    EXPECT_FLOAT_EQ (plain (processor, "sidechainSource"), 0.0f) << "answered after the editor closed";
    EXPECT_EQ (gestures.begun.size(), 2u);
}

TEST (EditorRoutines, ChooseAppearanceStoresTheThemeAndRethemes)
{
    Listening setup (false);
    const auto options = platform::appearanceFileOptions();
    // Removed first, so finding no file after the dismissal proves that nothing was written.
    platform::settingsFilePath (options).deleteFile();
    // Starts from a theme other than the one chosen below, so that a switch to 0 can be seen.
    tokens::setTheme (1);
    auto editor = std::make_unique<TestEditor> (setup.processor);
    auto menu = editor->appearanceMenu();
    EXPECT_EQ (menu.menu.getNumItems(), 3);

    menu.answer (0);
    EXPECT_FALSE (platform::settingsFilePath (options).existsAsFile()) << "dismissed";
    EXPECT_EQ (editor->lookChanges, 0);

    menu.answer (2); // "Dorvik"
    EXPECT_EQ (platform::openSettingsFile (options)->getValue ("theme"), "dorvik");
    EXPECT_EQ (tokens::currentTheme(), 0);
    // The editor is told of the new theme once, through its lookAndFeelChanged.
    EXPECT_EQ (editor->lookChanges, 1);

    editor.reset();
    // Item 1 is a different theme, so an answer that still took effect would show in both the
    // stored value and the current theme.
    menu.answer (1);
    EXPECT_EQ (platform::openSettingsFile (options)->getValue ("theme"), "dorvik") << "a closed editor";
    EXPECT_EQ (tokens::currentTheme(), 0);
    // The current theme is shared state that outlasts this test, so it is put back to the value
    // set at the start.
    tokens::setTheme (1);
}
} // namespace
} // namespace corvane::dynamics::testing
