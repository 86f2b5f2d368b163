/*
 * Drives the gain editor against a real processor, with no host or window around them. The fixture
 * builds the pair, and a test then presses targets by their label, sends blocks through the
 * processor and moves time and ticks by hand. Results are read back as plain parameter values,
 * scene values, readouts, host gestures or painted pixels. A level shows up in the readouts only
 * after a block has been played and the editor has ticked, in that order. User presets go to one
 * sandbox folder shared by the tests of this executable, so a test that writes files there has to
 * delete them.
 */
#include "effects/gain/editor/GainEditor.h"

#include "effects/gain/GainParameters.h"
#include "effects/gain/editor/GainFace.h"
#include "effects/gain/editor/tests/GainFixture.h"
#include "plugin/drawing/tests/SceneTexts.h"
#include "plugin/presets/PresetBrowserModel.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace corvane::gain
{
namespace
{
using testing::plain;
using testing::playLevels;
using testing::set;

/** Every host gesture and value change of the processor's parameters, in order. */
struct GestureLog : juce::AudioProcessorListener
{
    // Entries hold the kind of event and the parameter index but no value, as in "begin 0", "set
    // 0", "end 0".
    juce::StringArray events;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        events.add ("set " + juce::String (index));
    }
    // Pure virtual in the listener, so it needs a body, though these tests look at parameter
    // events only.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.add ("begin " + juce::String (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.add ("end " + juce::String (index));
    }
};

// GoogleTest builds a new fixture for each test, so parameters, editor and time start afresh while
// the preset folder on disk carries over.
struct GainEditorTest : ::testing::Test
{
    GainEditorTest()
    {
        // Has to come before the editor is built: the first call empties the folder and points
        // CORVANE_PRESETS_DIR at it. Later calls return the same folder and change nothing.
        testing::presetSandbox();
        processor.prepareToPlay (48000.0, 512);
        editor = std::make_unique<Editor> (processor);
        // The lambda reads the member at each call, so a test moves the editor's time by assigning
        // to now, in milliseconds.
        editor->clock = [this] { return now; };
    }

    // Runs the action bound to a target directly, without a mouse event. A missing, disabled or
    // unbound target is a failure here, not a silent no-op. The assertions return from this helper
    // only, so the calling test records the failure and carries on.
    void click (const juce::String& label)
    {
        auto* target = editor->findTarget (label);
        ASSERT_NE (target, nullptr) << label;
        ASSERT_TRUE (target->isEnabled()) << label;
        ASSERT_TRUE (target->action) << label;
        target->action();
    }

    /** A design point in editor pixels. */
    juce::Point<int> at (float x, float y) const
    {
        // Uses the face's current transform, so it follows a resize. At the opening size the scale
        // is 933 / 1448 = 0.644, and with no offset (800, 40) lands on pixel (515, 26).
        return juce::Point<float> (x, y).transformedBy (editor->face().getTransform()).roundToInt();
    }

    // Declared before the editor because members are destroyed in reverse order: the editor must
    // go while its processor still exists.
    GainProcessor processor;
    std::unique_ptr<Editor> editor;
    double now = 0.0;
};

TEST_F (GainEditorTest, PaintsItsFaceInEveryThemeAndKeepsScreenshots)
{
    ASSERT_EQ (editor->getWidth(), 933);
    ASSERT_EQ (editor->getHeight(), 700);
    // The tighter side sets the scale: 933 / 1448 is 0.6443 and 700 / 1086 is 0.6446, so the width
    // decides.
    EXPECT_FLOAT_EQ (editor->face().getTransform().mat00, 933.0f / 1448.0f);
    // These values put the "+6" shortcut and the "Mono" switch in their lit state, which the pixel
    // checks below rely on.
    set (processor, ids::gain, 6.0f);
    set (processor, ids::width, 150.0f);
    set (processor, ids::mono, 1.0f);
    playLevels (processor, { 0.7f, 0.4f }, 4);
    editor->tick();
    // The folder comes from the build. The images are left there after the run, one for each
    // theme.
    const juce::File artifacts (CORVANE_GAIN_ARTIFACTS);
    artifacts.createDirectory();
    for (const auto theme : corvane::testing::allThemes)
    {
        // The role lookup below takes no theme argument, so it has to happen while this theme is
        // in force.
        const corvane::testing::ScopedTheme scoped (theme);
        const auto image = corvane::testing::paintInTheme (*editor, theme);
        ASSERT_EQ (image.getWidth(), 933);
        EXPECT_TRUE (corvane::testing::writePng (
            image, artifacts.getChildFile (juce::String ("editor-") + tokens::themeId (theme) + ".png")));
        EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
        const auto role = [] (const char* name)
        { return drawing::Scene::themeRole (gainScene().root, name); };
        // Points are in design units and go through at(). The list is built inside the loop
        // because a role's colour depends on the theme.
        const std::pair<juce::Point<int>, juce::Colour> pixels[] = {
            { at (800.0f, 40.0f), role ("--header") },     // the header band
            { at (600.0f, 130.0f), role ("--panel") },     // the input panel
            { at (310.0f, 670.0f), role ("--button-on") }, // "Mono" on
            { at (900.0f, 520.0f), role ("--button-on") }, // the "+6" shortcut
            { at (1040.0f, 300.0f), role ("--panel") },    // the gain panel's edge
        };
        for (const auto& [p, colour] : pixels)
            EXPECT_TRUE (corvane::testing::pixelMatches (image, p.x, p.y, colour, 4))
                << theme << " at " << p.toString() << ": "
                << image.getPixelAt (p.x, p.y).toDisplayString (true);
    }
}

// Needs neither editor nor processor, as it asks the scene itself, hence a plain TEST without the
// fixture.
TEST (GainFace, TheIdentityPanelAndThePanCaptionReadAsTheFaceGivesThem)
{
    // Static texts of the face, which the editor draws from its cached backdrop.
    EXPECT_EQ (drawing::testing::sceneTextsNotShown (gainScene(),
                                                     { "Gain", "Transparent gain staging",
                                                       "for clean mixes and", "controlled levels.", "Pan" }),
               "");
}

TEST_F (GainEditorTest, TheBackdropRendersOncePerConditionState)
{
    corvane::testing::paintInTheme (*editor, 1);
    // The baseline is taken after a first paint, so the count below covers only what the later
    // changes cause.
    const int first = editor->backdropCache().renders;
    corvane::testing::paintInTheme (*editor, 1);
    set (processor, ids::pan, 0.4f); // no condition names it
    corvane::testing::paintInTheme (*editor, 1);
    EXPECT_EQ (editor->backdropCache().renders, first);
    // Gain moves to -6 and then to -6.5, and both moves count: one reaches a value the scene's
    // conditions know, the other leaves it.
    const std::pair<const char*, float> changes[] = { { ids::mono, 1.0f },
                                                      { ids::gain, -6.0f },
                                                      { ids::gain, -6.5f } };
    for (const auto& [id, value] : changes)
    {
        // Painting after each change keeps two changes from sharing one render, which would make
        // the total too low.
        set (processor, id, value);
        corvane::testing::paintInTheme (*editor, 1);
    }
    click ("Compare B");
    corvane::testing::paintInTheme (*editor, 1);
    click ("Category Gain");
    corvane::testing::paintInTheme (*editor, 1);
    // Three parameter changes, the switch to B and the chosen category make five new condition
    // states. The repeated paint and the pan change add none.
    EXPECT_EQ (editor->backdropCache().renders, first + 5);
}

TEST_F (GainEditorTest, ScalesWithinItsLimitsAndOpensRepeatedly)
{
    const auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 600);
    EXPECT_EQ (constrainer->getMinimumHeight(), 450);
    EXPECT_EQ (constrainer->getMaximumWidth(), 933);
    EXPECT_EQ (constrainer->getMaximumHeight(), 700);
    // The smallest size has the face's own 4:3 shape, so both candidates for the scale agree: 600
    // / 1448 = 450 / 1086 = 0.414.
    editor->setSize (600, 450);
    const auto t = editor->face().getTransform();
    EXPECT_FLOAT_EQ (t.mat00, juce::jmin (600.0f / 1448.0f, 450.0f / 1086.0f));
    // The width left over is split evenly and rounded to a whole pixel, so the face starts on a
    // pixel edge. Here nothing is left over and the offset is 0.
    EXPECT_NEAR (t.mat02, std::round ((600.0f - 1448.0f * t.mat00) / 2.0f), 0.01f);
    EXPECT_EQ (corvane::testing::paintInTheme (*editor, 1).getWidth(), 600);
    // With the first editor gone, the width of 600 seen below can only come from what the
    // processor kept.
    editor.reset();
    for (int i = 0; i < 3; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> another (processor.createEditorIfNeeded());
        ASSERT_NE (another, nullptr);
        EXPECT_EQ (another->getWidth(), 600); // the size the state kept
        // Must run before the pointer deletes the editor at the end of the pass. The processor
        // remembers its active editor, and createEditorIfNeeded would otherwise hand back the
        // deleted one next time round.
        processor.editorBeingDeleted (another.get());
    }
}

TEST_F (GainEditorTest, ReadoutsFormatAsTheFaceShowsThem)
{
    // The cases sit on the edges of rounding and sign. A gain of -0.04 rounds to zero and loses
    // its minus sign, and 2.46 rounds up to +2.5. Pan and balance turn the sign into a side and
    // the size into per cent, so -0.25 reads "L 25 %". A balance of 0.0004 still counts as centre,
    // while -0.0005 already names its side although it rounds to 0 %.
    const std::tuple<const char*, float, const char*> cases[] = {
        { ids::gain, 6.0f, "+6.0 dB" },       { ids::gain, -60.0f, "-60.0 dB" },
        { ids::gain, 0.0f, "0.0 dB" },        { ids::gain, -0.04f, "0.0 dB" },
        { ids::inputTrim, 2.46f, "+2.5 dB" }, { ids::outputTrim, -12.0f, "-12.0 dB" },
        { ids::pan, -0.25f, "L 25 %" },       { ids::pan, 1.0f, "R 100 %" },
        { ids::balance, 0.0004f, "C" },       { ids::balance, -0.0005f, "L 0 %" },
        { ids::width, 150.4f, "150 %" },      { ids::width, 0.0f, "0 %" },
    };
    for (const auto& [id, value, text] : cases)
        EXPECT_EQ (formatGainValue (id, value), text) << id << " " << value;
    // Levels of -100 dB and below read "-inf". Just above that, -99.96 rounds to -100 and is shown
    // as a number. A decimal appears only when it is not zero: 5.26 gives "5.3" but -3 gives "-3".
    const std::pair<float, const char*> meters[] = { { -100.0f, "-inf" }, { -120.0f, "-inf" },
                                                     { -99.96f, "-100" }, { -3.0f, "-3" },
                                                     { -0.04f, "0" },     { 5.26f, "5.3" } };
    for (const auto& [db, text] : meters)
        EXPECT_EQ (meterReadoutText (db), text) << db;
}

TEST_F (GainEditorTest, ShortcutsAndTrimButtonsSetTheirValues)
{
    click ("+6");
    EXPECT_EQ (plain (processor, ids::gain), 6.0f);
    // The scene value is the whole number that the face's conditions compare with, so the shortcut
    // that was pressed can light up.
    EXPECT_EQ (editor->sceneValue (ids::gain), 6);
    click ("-12");
    EXPECT_EQ (plain (processor, ids::gain), -12.0f);
    set (processor, ids::gain, 2.37f);
    // A gain of 2.37 must not be rounded to 2 here, so the scene gets a number far outside the
    // gain range instead.
    EXPECT_EQ (editor->sceneValue (ids::gain), -99999);

    // Each pair of clicks ends with the trim back at 0, so the -12 button starts from the same
    // state as the +12 button before it.
    const std::pair<const char*, const char*> trims[] = { { "Input trim +12", ids::inputTrim },
                                                          { "Input trim -12", ids::inputTrim },
                                                          { "Output trim +12", ids::outputTrim },
                                                          { "Output trim -12", ids::outputTrim } };
    for (const auto& [label, id] : trims)
    {
        const float target = juce::String (label).endsWith ("+12") ? 12.0f : -12.0f;
        click (label);
        EXPECT_EQ (plain (processor, id), target) << label;
        // Pressing a button whose value is already set takes it back: the trim goes 0, 12, 0.
        click (label);
        EXPECT_EQ (plain (processor, id), 0.0f) << label;
    }
}

TEST_F (GainEditorTest, SwitchesAndBypassToggleInOneGestureEach)
{
    GestureLog log;
    processor.addListener (&log);
    const std::pair<const char*, const char*> switches[] = { { "Mono", ids::mono },
                                                             { "Phase invert L", ids::invertL },
                                                             { "Phase invert R", ids::invertR },
                                                             { "Swap L/R", ids::swap },
                                                             { "Bypass", ids::bypass } };
    for (const auto& [label, id] : switches)
    {
        // Cleared before the first click only. The events of the second click stay in the log
        // until the next pass wipes them.
        log.events.clear();
        click (label);
        EXPECT_EQ (plain (processor, id), 1.0f) << label;
        // One press is begin, set and end, in that order. A fourth event would mean that the
        // switch wrote its parameter twice or opened a second gesture.
        ASSERT_EQ (log.events.size(), 3) << label;
        EXPECT_TRUE (log.events[0].startsWith ("begin") && log.events[2].startsWith ("end")) << label;
        click (label);
        EXPECT_EQ (plain (processor, id), 0.0f) << label;
    }
    processor.removeListener (&log);
}

TEST_F (GainEditorTest, AKnobDragIsOneGesture)
{
    GestureLog log;
    processor.addListener (&log);
    // The search goes by parameter and not by position, so the order of the knobs in the controls
    // does not matter here.
    juce::Component* knob = nullptr;
    for (const auto& k : editor->controls().knobs)
        if (k->parameterId == ids::gain)
            knob = &k->slider;
    ASSERT_NE (knob, nullptr);
    const auto centre = knob->getLocalBounds().getCentre().toFloat();
    // Five moves of 12 pixels each, from -12 to -60. Screen y grows downwards, so negative offsets
    // pull the knob up and raise the gain from its default of 0.
    corvane::testing::mouseDown (*knob, centre);
    for (int step = 1; step <= 5; ++step)
        corvane::testing::mouseDrag (*knob, centre, centre.translated (0.0f, -12.0f * (float) step));
    // Released at the point of the last move, so the release brings no further change of position.
    corvane::testing::mouseUp (*knob, centre, centre.translated (0.0f, -60.0f));
    processor.removeListener (&log);
    EXPECT_GT (plain (processor, ids::gain), 0.0f);
    // The two zeros differ in meaning: "begin 0" names the gain parameter's index, and the
    // expected 0 is the position in the log, which makes it the first event.
    EXPECT_EQ (log.events.indexOf ("begin 0"), 0);
    EXPECT_EQ (log.events[log.events.size() - 1], "end 0");
    // The first and last events alone would also fit a drag that opened and closed a gesture at
    // each of its five moves, so the begins are counted too.
    int begins = 0;
    for (const auto& e : log.events)
        begins += e.startsWith ("begin") ? 1 : 0;
    EXPECT_EQ (begins, 1);
}

TEST_F (GainEditorTest, TheMappedKnobsDriveTheirParameters)
{
    const std::pair<const char*, const char*> mapped[] = { { "gain.parameter.inputTrim", ids::inputTrim },
                                                           { "gain.parameter.outputTrim", ids::outputTrim },
                                                           { "gain.parameter.balance", ids::balance },
                                                           { "gain.parameter.width", ids::width },
                                                           { "gain.parameter.pan", ids::pan },
                                                           { "gain.parameter.gain", ids::gain } };
    // Equal sizes, together with the search for each entry below, leave no knob on the face
    // without a row in this table.
    ASSERT_EQ (editor->controls().knobs.size(), std::size (mapped));
    for (const auto& [controlId, parameterId] : mapped)
    {
        const auto found =
            std::find_if (editor->controls().knobs.begin(), editor->controls().knobs.end(),
                          [id = controlId] (const auto& k) { return k->getComponentID() == id; });
        // The streamed lambda runs only when the assertion fails. It lists the knobs that do
        // exist, as control and parameter pairs.
        ASSERT_NE (found, editor->controls().knobs.end()) << controlId << " among "
                                                          << [this]
        {
            // Hides the ids namespace inside this lambda, so parameter constants cannot be named
            // here.
            juce::StringArray ids;
            for (const auto& k : editor->controls().knobs)
                ids.add (k->getComponentID() + "/" + k->parameterId);
            return ids.joinIntoString (" ");
        }();
        EXPECT_EQ ((*found)->parameterId, parameterId);
    }
}

TEST_F (GainEditorTest, ThePeakFallsOnSilenceWhileRmsDropsAtOnce)
{
    playLevels (processor, { 1.0f, 0.5f });
    editor->tick();
    EXPECT_NEAR (editor->readouts()[0], 0.0f, 1e-4f);
    // Slot 0 is the peak and slot 2 the RMS over both channels: (1.0² + 0.5²) / 2 = 0.625, whose
    // root is about -2.04 dB.
    EXPECT_NEAR (editor->readouts()[2], 20.0f * std::log10 (std::sqrt (0.625f)), 1e-3f);
    // A single silent block is enough. After it the ticks alone bring the peak down, with no
    // further audio.
    playLevels (processor, { 0.0f, 0.0f });
    float previous = editor->readouts()[0];
    // At 0.8 dB a tick the peak needs 150 ticks from 0 to -120 dB, so 200 ticks also cover the
    // time it rests on the floor.
    for (int t = 0; t < 200; ++t)
    {
        editor->tick();
        const float shown = editor->readouts()[0];
        EXPECT_NEAR (shown, juce::jmax (previous - 0.8f, -120.0f), 1e-3f) << t;
        EXPECT_EQ (editor->readouts()[2], -120.0f) << t;
        // The text turns to "-inf" at -100 dB, after about 125 ticks, while the value goes on
        // falling to -120.
        EXPECT_EQ (meterReadoutText (shown) == "-inf", shown <= -100.0f) << shown;
        previous = shown;
    }
    EXPECT_EQ (previous, -120.0f);
}

TEST_F (GainEditorTest, CategoriesFilterThePresetSteps)
{
    // The number 5 stands for no chosen category. Pressing the chosen category a second time comes
    // back to it.
    EXPECT_EQ (editor->sceneValue ("category"), 5);
    click ("Category Stereo");
    EXPECT_EQ (editor->categoryFilter(), "Stereo");
    EXPECT_EQ (editor->sceneValue ("category"), 2);
    click ("Category Stereo");
    EXPECT_EQ (editor->categoryFilter(), "");
    EXPECT_EQ (editor->sceneValue ("category"), 5);

    auto& library = editor->presetLibrary();
    juce::StringArray seen;
    // One step more than there are presets, so the last one shows the wrap from the end to the
    // start.
    for (int i = 0; i < 14; ++i)
    {
        click ("Next preset");
        seen.add (editor->presetName());
    }
    EXPECT_EQ (seen[0], "Boost 6 dB");
    EXPECT_EQ (seen[12], "Unity Reference");
    EXPECT_EQ (seen[13], "Boost 6 dB"); // wrapped
    // User presets would be counted here as well, so this holds only while the sandbox contains no
    // preset files.
    EXPECT_EQ (library.entries.size(), 13u);

    click ("Category Utility");
    juce::StringArray utility;
    // The current preset, "Boost 6 dB", is outside this category. Stepping back from there enters
    // at the category's last preset, and the fifth step over its four presets wraps round.
    for (int i = 0; i < 5; ++i)
    {
        click ("Previous preset");
        utility.add (editor->presetName());
    }
    EXPECT_EQ (utility, (juce::StringArray { "Left Phase Test", "Swap Channels", "Flip Phase", "Mono Check",
                                             "Left Phase Test" }));

    // With no user presets there is nothing to step to.
    click ("Category User Presets");
    EXPECT_EQ (editor->sceneValue ("category"), 4);
    const auto before = editor->presetName();
    click ("Next preset");
    EXPECT_EQ (editor->presetName(), before);
}

TEST_F (GainEditorTest, UnconnectedTargetsStayDisabled)
{
    // These targets are present and can be found, but click() would fail on them because it
    // insists on an enabled target.
    for (const auto* label :
         { "SETTINGS", "Appearance settings", "Section UTILITY", "Section STEREO", "Monitoring Peak",
           "Monitoring RMS", "Link Channels", "Unlink Channels", "Signal source" })
    {
        auto* target = editor->findTarget (label);
        ASSERT_NE (target, nullptr) << label;
        EXPECT_FALSE (target->isEnabled()) << label;
        EXPECT_EQ (target->getTooltip(), "Not connected yet") << label;
    }
    // Connected targets carry their own label as the tooltip and can be reached from the keyboard.
    for (const auto* label :
         { "Section GAIN", "Compare A", "Category Gain", "Preset", "Mono", "+6", "Bypass" })
    {
        auto* target = editor->findTarget (label);
        ASSERT_NE (target, nullptr) << label;
        EXPECT_TRUE (target->isEnabled()) << label;
        EXPECT_TRUE (target->getWantsKeyboardFocus()) << label;
        EXPECT_EQ (target->getTooltip(), label);
    }
}

TEST_F (GainEditorTest, CompareRestoresAExactlyAndLeavesBypassAlone)
{
    set (processor, ids::gain, -7.31f);
    set (processor, ids::width, 133.3f);
    // Read back instead of reusing the literals: setting a value converts it to the 0 to 1 range
    // and back, which may shift its last digits. The comparisons below are exact.
    const float a[] = { plain (processor, ids::gain), plain (processor, ids::width) };
    click ("Compare B");
    EXPECT_EQ (editor->sceneValue ("snapshotB"), 1);
    set (processor, ids::gain, 4.0f);
    set (processor, ids::width, 20.0f);
    // A was left with bypass off and B now has it on. Bypass staying on through both switches
    // shows that it belongs to neither snapshot.
    set (processor, ids::bypass, 1.0f);
    click ("Compare A");
    EXPECT_EQ (editor->sceneValue ("snapshotB"), 0);
    EXPECT_EQ (plain (processor, ids::gain), a[0]);
    EXPECT_EQ (plain (processor, ids::width), a[1]);
    EXPECT_EQ (plain (processor, ids::bypass), 1.0f);
    click ("Compare B");
    EXPECT_EQ (plain (processor, ids::gain), 4.0f);
    EXPECT_EQ (plain (processor, ids::bypass), 1.0f);
}

TEST_F (GainEditorTest, OnlyAStateHeldFor300MsBecomesAnUndoStep)
{
    // The first tick lets the editor take in the starting state, a gain of 0, which the undo below
    // has to return to.
    editor->tick();
    set (processor, ids::gain, 3.0f);
    // The holding time runs from the tick that first sees a value, here 100, and not from the
    // moment it was set.
    now = 100.0;
    editor->tick();
    now = 350.0; // held 250 ms
    editor->tick();
    set (processor, ids::gain, 5.0f);
    now = 400.0;
    editor->tick();
    now = 800.0;
    editor->tick(); // 5 held for 400 ms: one step
    // One undo goes from 5 straight to 0, because the 3 was replaced before it had been held for
    // 300 ms and never became a step.
    click ("Undo compare");
    EXPECT_EQ (plain (processor, ids::gain), 0.0f);
    click ("Redo compare");
    EXPECT_EQ (plain (processor, ids::gain), 5.0f);
}

TEST_F (GainEditorTest, FactoryPresetsLoadAndSound)
{
    auto& library = editor->presetLibrary();
    // The order matters as well as the names, since presets are loaded by index and stepped
    // through in this order.
    const juce::StringArray expected { "Boost 6 dB",      "Cut 6 dB",      "Safe Headroom",
                                       "Mono Check",      "Flip Phase",    "Swap Channels",
                                       "Left Phase Test", "Wide Image",    "Narrow Image",
                                       "Balance Left",    "Balance Right", "Input +12 Output -12",
                                       "Unity Reference" };
    juce::StringArray names;
    for (const auto& preset : library.entries)
    {
        names.add (preset.name);
        EXPECT_EQ (preset.values.size(), 10u) << preset.name;
        // A preset that carried bypass would switch it when loaded, and the loop below expects it
        // to stay as the user set it.
        EXPECT_EQ (preset.values.count ("bypass"), 0u) << preset.name;
    }
    EXPECT_EQ (names, expected);
    set (processor, ids::bypass, 1.0f);
    for (int i = 0; i < (int) library.entries.size(); ++i)
    {
        SCOPED_TRACE (library.entries[(size_t) i].name);
        ASSERT_TRUE (library.load (i));
        EXPECT_EQ (plain (processor, ids::bypass), 1.0f);
        // Bypass goes off so that the render really passes through the preset's settings. It goes
        // on again at the end of the pass, ready for the next load.
        set (processor, ids::bypass, 0.0f);
        processor.prepareToPlay (48000.0, 512);
        // The index seeds the noise, so each preset gets its own signal and gets the same one on
        // each run.
        auto buffer = corvane::testing::noiseBuffer (2, 4096, i + 1);
        corvane::testing::renderInBlocks (processor, buffer, 512);
        double energy = 0.0;
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < buffer.getNumSamples(); ++n)
            {
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, n)));
                energy += buffer.getSample (c, n) * buffer.getSample (c, n);
            }
        // Summed over 2 × 4096 samples, 50 is a mean square of about 0.006, or an RMS near 0.08.
        // This rules out silence and says nothing about the exact level.
        EXPECT_GT (energy, 50.0);
        // Bypass was changed after the load, and the preset's name must survive that.
        EXPECT_EQ (library.currentName(), library.entries[(size_t) i].name);
        set (processor, ids::bypass, 1.0f);
    }
    // Index 2 is "Safe Headroom" in the list above.
    ASSERT_TRUE (library.load (2));
    EXPECT_EQ (plain (processor, ids::gain), -12.0f);
    EXPECT_EQ (plain (processor, ids::outputTrim), 3.0f);
}

TEST_F (GainEditorTest, TheRetiredPresetIsNotOfferedButItsNameRestores)
{
    // The retired preset sits in a list of its own, so stepping and loading by index do not meet
    // it, while its name can still be selected again.
    auto& library = editor->presetLibrary();
    for (const auto& preset : library.entries)
        EXPECT_NE (preset.name, "Clean Gain Stage");
    ASSERT_EQ (library.retired.size(), 1u);
    EXPECT_TRUE (library.restoreSelection ("Clean Gain Stage"));
    EXPECT_EQ (library.currentName(), "Clean Gain Stage");
}

TEST_F (GainEditorTest, AnotherProductsPresetIsNotListed)
{
    const auto folder = editor->presetLibrary().folder;
    ASSERT_TRUE (folder.createDirectory());
    const auto foreign = folder.getChildFile ("Borrowed.cvpreset");
    ASSERT_TRUE (foreign.replaceWithText (
        R"({"product": "Limiter", "name": "Borrowed", "category": "User", "values": {"gain": 3}})"));
    const auto own = folder.getChildFile ("Mine.cvpreset");
    ASSERT_TRUE (own.replaceWithText (
        R"({"product": "Gain", "name": "Mine", "category": "User", "values": {"gain": 3}})"));
    // A second editor is needed because the fixture's own was built before the two files existed.
    Editor reopened (processor);
    // The result holds indices into the library's entries, not the presets themselves.
    const auto users = presets::PresetBrowserModel::entriesInCategory (reopened.presetLibrary(), "", "User");
    ASSERT_EQ (users.size(), 1u);
    EXPECT_EQ (reopened.presetLibrary().entries[(size_t) users[0]].name, "Mine");
    // The folder outlives this test, and a file left behind would add a preset to the lists that
    // other tests compare in full.
    foreign.deleteFile();
    own.deleteFile();
}

TEST_F (GainEditorTest, RepaintsOnlyTheMetersAndTheirReadouts)
{
    std::vector<juce::Rectangle<int>> areas;
    editor->repaintWatch = [&areas] (juce::Rectangle<int> r) { areas.push_back (r); };
    editor->tick(); // the meters draw their first pair
    areas.clear();
    for (int t = 0; t < 10; ++t)
        editor->tick();
    EXPECT_TRUE (areas.empty()); // idle

    // Each meter with its two readouts, in design units. An area must equal one of these exactly,
    // so even a smaller rectangle inside one would fail.
    juce::Rectangle<int> allowed[] = {
        { 305, 157, 132, 337 }, { 1076, 157, 132, 337 }, { 300, 502, 170, 36 },
        { 300, 534, 170, 32 },  { 1071, 502, 170, 36 },  { 1071, 534, 170, 32 }
    };
    for (int t = 0; t < 12; ++t)
    {
        // The levels rise with each pass, from 0.1 and 0.05 to 1.2 and 0.6, so each tick has a new
        // pair to draw.
        playLevels (processor, { 0.1f * (float) (t + 1), 0.05f * (float) (t + 1) });
        editor->tick();
    }
    ASSERT_FALSE (areas.empty());
    for (const auto& area : areas)
        EXPECT_TRUE (std::find (std::begin (allowed), std::end (allowed), area) != std::end (allowed))
            << area.toString();

    areas.clear();
    set (processor, ids::pan, 0.3f);
    editor->tick();
    // No block was played since the last tick, so the meters add nothing and the pan change alone
    // asks for one repaint of the whole face.
    ASSERT_EQ (areas.size(), 1u);
    EXPECT_EQ (areas[0], juce::Rectangle<int> (0, 0, 1448, 1086));
}
} // namespace
} // namespace corvane::gain
