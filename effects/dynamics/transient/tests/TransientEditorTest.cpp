/*
 * Drives a real processor and its editor through clicks, drags, menu answers and audio blocks,
 * then checks parameters, texts, chart points and painted pixels. The TransientEditor fixture
 * supplies a prepared processor with an open editor, and its helpers find components by ID or
 * name. Tests that depend on repainting wait for the editor's timer by its tick counter rather
 * than by elapsed time. The readout and chart tests need no editor and call the reading functions
 * directly.
 */
#include "effects/dynamics/transient/editor/TransientEditor.h"
#include "effects/dynamics/gate/editor/GateValueTexts.h"
#include "effects/dynamics/transient/TransientProcessor.h"
#include "effects/dynamics/transient/editor/TransientReadings.h"
#include "plugin/drawing/Scene.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"
#include "testing/ParameterGestures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace corvane::transient
{
namespace face
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace
{
using corvane::testing::allThemes;

// Parsed on first use and then shared, since the paint test looks up colours in it for every
// theme.
const drawing::Scene& scene()
{
    static const drawing::Scene parsed = drawing::sceneFromResource (&face::getNamedResource, false);
    return parsed;
}

// Reads the value in the parameter's own units, such as dB or an index, not the host's 0 … 1.
float plain (Processor& processor, const char* id)
{
    return processor.parameterState().getRawParameterValue (id)->load();
}

// Takes the value in the parameter's own units; the host call expects 0 … 1, hence the conversion.
void set (Processor& processor, const char* id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

int indexOf (Processor& processor, const char* id)
{
    return processor.parameterState().getParameter (id)->getParameterIndex();
}

// Searches depth first and returns the first match of either ID or name, so a key must be unique
// among the components visited before the wanted one. The root itself is not tested.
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

/** A block of a constant level from silence, as a step the detector answers. */
void processStep (Processor& processor, float level, int samples)
{
    // Both channels carry the same level, so the linked detector sees exactly that peak.
    juce::AudioBuffer<float> buffer (2, samples);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, level);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

// Gives each test its own processor, prepared at 48000 Hz before the editor is created, and an
// editor at its default size.
struct TransientEditor : ::testing::Test
{
    TransientEditor()
    {
        processor.prepareToPlay (48000.0, 512);
        editor.reset (processor.createEditor());
        editor->setSize (933, 700);
    }

    juce::Component& child (const juce::String& key)
    {
        auto* found = find (*editor, key);
        EXPECT_NE (found, nullptr) << key;
        // Falls back to the editor so that a missing key is reported as a failure and the test can
        // go on without a null reference.
        return found != nullptr ? *found : *editor;
    }

    void click (const juce::String& key)
    {
        auto& component = child (key);
        corvane::testing::click (component, component.getLocalBounds().getCentre().toFloat());
    }

    /** Drags a knob far up or down, as a user would to its end. */
    void dragKnob (const juce::String& id, float by)
    {
        // The key may name the slider itself or a component that holds it as a direct child; both
        // are accepted.
        auto* slider = dynamic_cast<juce::Slider*> (&child (id));
        if (slider == nullptr)
            for (auto* c : child (id).getChildren())
                if ((slider = dynamic_cast<juce::Slider*> (c)) != nullptr)
                    break;
        ASSERT_NE (slider, nullptr) << id;
        const auto centre = slider->getLocalBounds().getCentre().toFloat();
        corvane::testing::mouseDown (*slider, centre);
        // Screen y grows downwards, so a positive distance drags up and raises the value.
        corvane::testing::mouseDrag (*slider, centre, centre.translated (0.0f, -by));
        corvane::testing::mouseUp (*slider, centre, centre.translated (0.0f, -by));
    }

    // The editor keeps this count in its properties; the waits and the repaint limits below are
    // measured in it.
    int ticks() { return (int) editor->getProperties()["capture.ticks"]; }

    /** The editor's timer has run at least n more times. */
    void waitTicks (int n)
    {
        // The target is relative to the present count, as the timer may already have run during
        // earlier steps.
        const int wanted = ticks() + n;
        ASSERT_TRUE (corvane::testing::runMessagesUntil ([&] { return ticks() >= wanted; }));
    }

    // Declared before the editor, so it is destroyed after it; the editor works on this processor
    // and must go first.
    Processor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// A linked drag keeps the distance between the two knobs, so the one that reaches its limit first
// stops both.
TEST_F (TransientEditor, LinkedKnobsMoveByTheSameStepAndStopTogether)
{
    set (processor, "link", 1.0f);
    // Sustain has only 2 dB left below its limit of 24, so however far attack is dragged it may
    // rise by 2 as well, to 22.
    set (processor, "attack", 20.0f);
    set (processor, "sustain", 22.0f);
    corvane::testing::ParameterGestures gestures (processor);
    dragKnob ("transient.parameter.attack.control", 2000.0f);
    EXPECT_NEAR (plain (processor, "attack"), 22.0f, 0.01f);
    EXPECT_NEAR (plain (processor, "sustain"), 24.0f, 0.01f);
    // The host must see one complete gesture for each parameter, although only the attack knob was
    // dragged.
    for (const char* id : { "attack", "sustain" })
    {
        const int index = indexOf (processor, id);
        EXPECT_EQ (std::count (gestures.begun.begin(), gestures.begun.end(), index), 1) << id;
        EXPECT_EQ (std::count (gestures.ended.begin(), gestures.ended.end(), index), 1) << id;
    }

    click ("Link attack and sustain");
    EXPECT_EQ (plain (processor, "link"), 0.0f);
    set (processor, "attack", 0.0f);
    set (processor, "sustain", 3.0f);
    // Without the link, attack travels all the way to its lower limit and sustain keeps its 3 dB.
    dragKnob ("transient.parameter.attack.control", -2000.0f);
    EXPECT_NEAR (plain (processor, "attack"), -24.0f, 0.01f);
    EXPECT_EQ (plain (processor, "sustain"), 3.0f) << "link off: one knob";
    click ("Link attack and sustain");
    EXPECT_EQ (plain (processor, "link"), 1.0f);
}

// Each target writes the index of its choice, so Punch and Sustain, both third in their lists,
// give 2.
TEST_F (TransientEditor, ModeAndListenTargetsSetTheirIndexInOneGesture)
{
    corvane::testing::ParameterGestures gestures (processor);
    click ("Mode Punch");
    click ("Listen Sustain");
    EXPECT_EQ (plain (processor, "mode"), 2.0f);
    EXPECT_EQ (plain (processor, "listen"), 2.0f);
    // Comparing whole lists also proves the order and that no other parameter took part in a
    // gesture.
    EXPECT_EQ (gestures.begun,
               (std::vector<int> { indexOf (processor, "mode"), indexOf (processor, "listen") }));
    EXPECT_EQ (gestures.ended, gestures.begun);
    // Clicked after the comparison, so that nothing it records can enter the lists checked above.
    click ("Bypass");
    EXPECT_EQ (plain (processor, "bypass"), 1.0f);
}

TEST_F (TransientEditor, ZoomIsTickedNextTimeAndViewAndZoomLiveInTheEditorOnly)
{
    auto menu = editorMenu (*editor, "zoom");
    ASSERT_NE (menu.answer, nullptr);
    // Menu answers count from 1 because 0 means dismissed: answer 2 selects zoom 1, the two-bar
    // view.
    menu.answer (2);
    EXPECT_EQ (editorZoom (*editor), 1);
    // The menu is requested anew, because its tick reflects the zoom at the time it is built.
    const auto again = editorMenu (*editor, "zoom");
    juce::StringArray ticked;
    for (juce::PopupMenu::MenuItemIterator item (again.menu); item.next();)
        if (item.getItem().isTicked)
            ticked.add (item.getItem().text);
    EXPECT_EQ (ticked, juce::StringArray ("2 Bars"));
    editorMenu (*editor, "zoom").answer (0);
    EXPECT_EQ (editorZoom (*editor), 1) << "a dismissal changes nothing";

    click ("Envelope");
    EXPECT_EQ (editorView (*editor), 1);
    click ("Snapshot B");
    // A second editor on the same processor starts at view 0 and zoom 0, which shows that neither
    // was stored with the processor.
    editor.reset (processor.createEditor());
    EXPECT_EQ (editorView (*editor), 0);
    EXPECT_EQ (editorZoom (*editor), 0);
}

TEST_F (TransientEditor, ResetToDefaultsLeavesListenLinkAndBypass)
{
    // Each value differs from its default, so a parameter the reset misses keeps a value that
    // fails the check below.
    const std::pair<const char*, float> changed[] = { { "attack", 7.0f },      { "sustain", -5.0f },
                                                      { "output", 2.0f },      { "mix", 40.0f },
                                                      { "mode", 2.0f },        { "listen", 2.0f },
                                                      { "link", 1.0f },        { "bypass", 1.0f },
                                                      { "attackTime", 33.0f }, { "sensitivity", 5.0f } };
    for (const auto& [id, value] : changed)
        set (processor, id, value);
    editorMenu (*editor, "options").answer (2);
    // Listen, link and bypass keep the values set above; the others return to their defaults, with
    // mix at 100 because the parameter is in percent.
    const std::pair<const char*, float> expected[] = { { "attack", 0.0f },      { "sustain", 0.0f },
                                                       { "output", 0.0f },      { "mix", 100.0f },
                                                       { "mode", 0.0f },        { "listen", 2.0f },
                                                       { "link", 1.0f },        { "bypass", 1.0f },
                                                       { "attackTime", 10.0f }, { "sensitivity", 0.0f } };
    for (const auto& [id, value] : expected)
        EXPECT_NEAR (plain (processor, id), value, 1e-4f) << id;
}

TEST (TransientReadouts, TextsOfTheKnobsMetersAndChart)
{
    // 0.04 and 0.06 lie on either side of the 0.05 threshold for the plus sign, and -0.04 must
    // read as zero without a minus.
    const std::pair<float, const char*> gains[] = {
        { 6.0f, "+6.0 dB" },  { -4.5f, "-4.5 dB" }, { 0.04f, "0.0 dB" },
        { 0.06f, "+0.1 dB" }, { -0.04f, "0.0 dB" },
    };
    for (const auto& [db, text] : gains)
        EXPECT_EQ (signedDecibelText (db), text) << db;
    EXPECT_EQ (gate::heldPeakText (meterDecibels (0.0f)), "-inf dB");
    EXPECT_EQ (gate::heldPeakText (meterDecibels (0.5f)), "-6.0 dB");

    const char* oneBar[] = { "0 ms", "250", "500", "750", "1.0s" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (chartTimeLabel (i, 1), oneBar[i]);
    // At four bars, label 2 is 2 × 0.25 × 4 × 1000 = 2000; only the last label changes to seconds.
    EXPECT_EQ (chartTimeLabel (2, 4), "2000");
    EXPECT_EQ (chartTimeLabel (4, 2), "2.0s");
    EXPECT_EQ (chartLevelLabel (0.0f), "0");
    EXPECT_EQ (chartLevelLabel (-0.5f), "-0.5");
    EXPECT_EQ (chartLevelLabel (1.0f), "1.0");

    // A 30 dB cut is held to the full 24 dB depth, a boost draws nothing, and 12 dB fills half of
    // the 298 units.
    const std::pair<float, float> depths[] = { { -30.0f, 298.0f }, { 6.0f, 0.0f }, { -12.0f, 149.0f } };
    for (const auto& [db, depth] : depths)
        EXPECT_FLOAT_EQ (gainBarDepth (db), depth) << db;
    // The scale spans 60 dB: -30 dB gives 30 / 60 × 298 = 149, and levels outside the span are
    // held to its ends.
    const std::pair<float, float> heights[] = { { -120.0f, 0.0f }, { -30.0f, 149.0f }, { 3.0f, 298.0f } };
    for (const auto& [db, height] : heights)
        EXPECT_FLOAT_EQ (levelBarHeight (db), height) << db;
}

TEST (TransientReadouts, APeakHoldsThirtySixTicksWhileTheBarsFall)
{
    MeterState meter;
    EXPECT_FALSE (meter.update (MeterState::input, 0.0f, 0.0f)) << "silence stays at -120";
    EXPECT_EQ (meter.heldDb, -120.0f);
    // The left magnitude of 1 is 0 dB and the right about -6 dB; the held peak takes the louder.
    EXPECT_TRUE (meter.update (MeterState::input, 1.0f, 0.5f));
    EXPECT_EQ (meter.heldDb, 0.0f);
    // The loud update sets the hold to 36. Ticks 1 to 36 count it down to 0, and tick 37 takes the
    // current peak of -120. The bar falls from the first tick and is near -49.3 dB at the last,
    // still above its floor.
    for (int tick = 1; tick <= 37; ++tick)
    {
        meter.update (MeterState::input, 0.0f, 0.0f);
        ASSERT_EQ (meter.heldDb, tick <= 36 ? 0.0f : -120.0f) << tick;
        ASSERT_NEAR (meter.levelLeftDb, -4.0f / 3.0f * (float) tick, 1e-3f) << tick;
    }
    EXPECT_TRUE (meter.update (MeterState::gainChange, -30.0f, 0.0f));
    EXPECT_FALSE (meter.update (MeterState::gainChange, -30.0f, 0.0f));
    // NaN is unequal to the stored -30, so it is reported as a change.
    EXPECT_TRUE (meter.update (MeterState::gainChange, std::nanf (""), 0.0f));
}

TEST (TransientChart, PointsFillFromTheRightAndFourBarsShowTheWholeRing)
{
    Processor processor;
    // In bypass the output equals the input, so the expected output peaks are known exactly.
    set (processor, "bypass", 1.0f);
    // At 8000 Hz a 10 ms point is 80 samples, which the block lengths below are multiples of.
    processor.prepareToPlay (8000.0, 512);
    ChartPoints points;
    readChartPoints (processor, 100, points);
    EXPECT_TRUE (std::all_of (points.input.begin(), points.input.end(), [] (float v) { return v == 0.0f; }));
    EXPECT_EQ (chartTraceTop (1, points.input[0]), 534.0f);
    EXPECT_EQ (chartTraceTop (0, points.input[0]), 334.0f);
    EXPECT_EQ (chartTraceBottom (0, points.input[0]), 334.0f);

    // 30 points fill the last 30 of 100 entries, indices 70 to 99.
    processStep (processor, 0.5f, 80 * 30);
    readChartPoints (processor, 100, points);
    EXPECT_EQ (points.input[69], 0.0f) << "older than the first point";
    EXPECT_EQ (points.input[70], 0.5f);
    EXPECT_EQ (points.input[99], 0.5f);
    // Only one of the two traces receives the output peak and the other stays 0, so the sum holds
    // whichever share dominated.
    EXPECT_EQ (points.attackOut[70] + points.sustainOut[70], 0.5f) << "the output in one trace";

    // 400 further points replace the whole ring, so none of the 0.5 points may remain.
    processStep (processor, 0.25f, 80 * 400);
    readChartPoints (processor, 400, points);
    EXPECT_TRUE (std::all_of (points.input.begin(), points.input.end(), [] (float v) { return v == 0.25f; }));
}

// The first part checks meter colours and glyphs in each theme; the second counts repaints while
// the signal keeps changing.
TEST_F (TransientEditor, MetersAndTheFacePaintInEveryThemeAndRefreshAtTheirRates)
{
    const juce::File folder (CORVANE_TRANSIENT_ARTIFACTS);
    folder.createDirectory();
    auto& gain = child ("transient.display.gain");
    auto& input = child ("transient.display.input");
    for (const auto theme : allThemes)
    {
        const corvane::testing::ScopedTheme scoped (theme);
        const auto well = drawing::Scene::themeRole (scene().root, "--plugin-display-well");
        const auto cut = drawing::Scene::themeRole (scene().root, "--coral-fallback");
        const auto level = drawing::Scene::themeRole (scene().root, "--plugin-band-low");

        for (const float attack : { -24.0f, 24.0f })
        {
            // The gain must be set before prepareToPlay, so that its smoothed value starts there.
            // Preparing again also empties the envelopes, without which the second pass would not
            // start from silence and its attack share would be smaller.
            set (processor, "attack", attack);
            processor.prepareToPlay (48000.0, 512);
            // 96 samples are 2 ms. The fast envelope reaches about 0.49 and the slow one about
            // 0.05, a share near 0.9. An attack of -24 dB then cuts by almost 22 dB, which fills
            // most of the well from the top but not its foot; +24 dB is a boost and leaves it
            // empty.
            processStep (processor, 0.5f, 96); // the attack share near 1, the slow envelope behind
            waitTicks (2);
            const auto image = corvane::testing::paintInTheme (gain, theme);
            EXPECT_TRUE (corvane::testing::pixelMatches (image, 34, 10, attack < 0.0f ? cut : well, 3))
                << attack << " " << processor.meters().gainChangeDb.load();
            EXPECT_TRUE (corvane::testing::pixelMatches (image, 34, 296, well, 3));
            const auto levels = corvane::testing::paintInTheme (input, theme);
            EXPECT_TRUE (corvane::testing::pixelMatches (levels, 34, 290, level, 3)) << "-6 dB: a bar";
        }

        processor.prepareToPlay (48000.0, 512);
        processStep (processor, 0.0f, 512);
        // At 4/3 dB a tick, 40 ticks lower a bar by about 53 dB, from -6 dB nearly to the foot of
        // the scale.
        waitTicks (40); // past the peak hold
        const auto silent = corvane::testing::paintInTheme (input, theme);
        EXPECT_TRUE (corvane::testing::pixelMatches (silent, 34, 290, well, 3)) << "silence: an empty bar";

        const auto whole = corvane::testing::paintInTheme (*editor, theme);
        EXPECT_EQ (whole.getWidth(), 933);
        corvane::testing::writePng (
            whole, folder.getChildFile (juce::String ("editor-") + tokens::themeId (theme) + ".png"));
        EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
    }

    const auto count = [this] (const char* name) { return (int) editor->getProperties()[name]; };
    // Earlier waits have already advanced the counters, so only the differences from here count.
    const int startTicks = ticks(), startChart = count ("capture.chart-repaints"),
              startMeters = count ("capture.meter-repaints");
    // A fixed seed repeats the same levels in every run, and the varying levels give chart and
    // meters something new to show.
    juce::Random random (3);
    ASSERT_TRUE (corvane::testing::runMessagesUntil (
        [&]
        {
            processStep (processor, random.nextFloat(), 480);
            return ticks() >= startTicks + 30;
        }));
    const int elapsed = ticks() - startTicks;
    const int chart = count ("capture.chart-repaints") - startChart;
    const int meters = count ("capture.meter-repaints") - startMeters;
    EXPECT_GT (chart, 0);
    EXPECT_GT (meters, 0);
    // Over 30 ticks this allows 11 chart repaints and 16 meter repaints; the extra one covers a
    // span that does not begin on a repaint boundary.
    EXPECT_LE (chart, elapsed / 3 + 1) << "at most 10 a second at 30 ticks a second";
    EXPECT_LE (meters, elapsed / 2 + 1) << "at most 15 a second";
}

// The face is laid out at 1448 × 1086 and scaled by the smaller of the two ratios, so that it fits
// whole.
TEST_F (TransientEditor, TheFaceScalesIntoASmallEditorCentred)
{
    editor->setSize (600, 450);
    auto& canvas = child ("transient.face");
    // Both ratios are about 0.4144, since 600 × 450 has the same 4:3 shape as the face.
    const float expected = juce::jmin (600.0f / 1448.0f, 450.0f / 1086.0f);
    const auto transform = canvas.getTransform();
    EXPECT_NEAR (transform.mat00, expected, 1e-6f);
    EXPECT_NEAR (transform.mat11, expected, 1e-6f);
    // The offset is half of the space left over, rounded to a whole pixel; at this size it is 0 in
    // both directions.
    EXPECT_NEAR (transform.mat02, std::round ((600.0f - 1448.0f * expected) / 2.0f), 1e-6f);
    EXPECT_NEAR (transform.mat12, std::round ((450.0f - 1086.0f * expected) / 2.0f), 1e-6f);
}
} // namespace
} // namespace corvane::transient
