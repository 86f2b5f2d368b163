/*
 * Drives the real editor on a real processor and checks layout, targets, menus, presets, undo,
 * displays and painting. Most tests share a fixture that builds the editor at 1050 x 700, act
 * through a target's action, a menu answer or a parameter, then read the raw parameter, a face
 * condition or painted pixels. A second fixture puts the editor in a window to see which cells one
 * timer tick repaints. Positions are given in the face's own 1411 x 941 units, so whatever looks
 * at editor pixels first scales by 700 / 941. Meter tests need a processed block first, since the
 * displays read what the audio side published.
 */
#include "effects/dynamics/compressor/CompressorEditor.h"
#include "effects/dynamics/compressor/CompressorFace.h"
#include "effects/dynamics/compressor/CompressorParameters.h"
#include "effects/dynamics/tests/RepaintedCells.h"
#include "effects/face/FaceTextHelpers.h"
#include "plugin/drawing/RepaintCellMask.h"
#include "plugin/drawing/TextCulling.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace corvane::compressor
{
namespace
{
using corvane::testing::allThemes;

/** Counts host gestures and value changes of every parameter. */
struct GestureCount : juce::AudioProcessorListener
{
    int begins = 0, ends = 0, changes = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }
};

// Reads the value in the parameter's own units, not the host's 0 to 1 range, so a choice reads as
// its index: 5 after "Model FET".
float plain (Processor& processor, const char* id)
{
    return processor.parameterState().getRawParameterValue (id)->load();
}

struct EditorFixture : ::testing::Test
{
    EditorFixture()
    {
        editor = std::make_unique<Editor> (processor);
        editor->setSize (1050, 700);
    }

    drawing::Target* target (const juce::String& label)
    {
        for (const auto& t : editor->targets())
            if (t->getName() == label)
                return t.get();
        // The failure is recorded without leaving the test, and the caller gets null.
        ADD_FAILURE() << "no target " << label;
        return nullptr;
    }

    // Looks through the canvas's direct children by component ID. A miss gives null without a
    // failure, so callers assert on the result.
    juce::Component* child (const juce::String& id)
    {
        for (auto* c : editor->canvas().getChildren())
            if (c->getComponentID() == id)
                return c;
        return nullptr;
    }

    // Declared before the editor so that it is destroyed after it: the editor works on this
    // processor until its own end.
    Processor processor;
    std::unique_ptr<Editor> editor;
};

TEST_F (EditorFixture, TheFaceHoldsEveryRegionKnobAndDisplayAtItsBounds)
{
    EXPECT_EQ (editor->canvas().getComponentID(), "compressor.face");
    EXPECT_EQ (editor->canvas().getBounds(), juce::Rectangle<int> (0, 0, 1411, 941));
    // Bounds are in face units, untouched by the canvas's scaling transform, and a tolerance of 1
    // absorbs rounding to whole pixels.
    const std::pair<const char*, juce::Rectangle<int>> placed[] = {
        { "compressor.region.header", { 0, 0, 1411, 72 } },
        { "compressor.region.sidechain", { 1176, 80, 227, 613 } },
        { "compressor.region.footer", { 248, 858, 1155, 74 } },
        { "compressor.display.transfer", { 265, 134, 317, 340 } },
        { "compressor.display.reduction", { 624, 134, 301, 295 } },
        { "compressor.parameter.threshold", { 261, 534, 100, 100 } },
        { "compressor.parameter.mix", { 941, 534, 100, 100 } },
        { "compressor.parameter.stereoLink", { 1250, 571, 78, 78 } },
        { "compressor.parameter.slope", { 1299, 230, 84, 84 } },
    };
    for (const auto& [id, bounds] : placed)
    {
        auto* component = child (id);
        ASSERT_NE (component, nullptr) << id;
        EXPECT_NEAR (component->getX(), bounds.getX(), 1) << id;
        EXPECT_NEAR (component->getY(), bounds.getY(), 1) << id;
        EXPECT_NEAR (component->getWidth(), bounds.getWidth(), 1) << id;
    }
    // The order of the displays is relied on elsewhere: 0 is the curve, which no meter moves, 1 is
    // the dial and 2 is a meter. The count is asserted first because the indexing below needs all
    // four.
    ASSERT_EQ (editor->displays().size(), 4u);
    EXPECT_FALSE (editor->displays()[0]->followsMeters());
    for (size_t i = 1; i < 4; ++i)
        EXPECT_TRUE (editor->displays()[i]->followsMeters());
}

TEST_F (EditorFixture, TheFaceScalesCentredAndNeverBeyondItsLargestSize)
{
    struct Case
    {
        int width, height;
        float scale;
        int x, y;
    };
    // The scale is the smaller of width / 1411 and height / 941, capped at 1050 / 1411, and the
    // rest is split evenly. At 900 x 400 the height decides: the face is about 600 wide, which
    // leaves 150 on each side. At 1600 x 1200 the cap decides: a face of about 1050 x 700 leaves
    // 275 and 250.
    const Case cases[] = {
        { 600, 400, 400.0f / 941.0f, 0, 0 }, // 0.425, the height's ratio a hair below the width's
        { 1050, 700, 700.0f / 941.0f, 0, 0 },
        { 900, 400, 400.0f / 941.0f, 150, 0 },
        { 1600, 1200, 1050.0f / 1411.0f, 275, 250 },
    };
    for (const auto& c : cases)
    {
        // Setting the bounds directly does not pass through the size limits, so even 1600 x 1200
        // reaches the layout.
        editor->setBounds (0, 0, c.width, c.height);
        editor->resized();
        const auto transform = editor->canvas().getTransform();
        EXPECT_NEAR (transform.mat00, c.scale, 1e-5f) << c.width << "x" << c.height;
        EXPECT_NEAR (transform.mat02, c.x, 1.0f) << c.width << "x" << c.height;
        EXPECT_NEAR (transform.mat12, c.y, 1.0f) << c.width << "x" << c.height;
    }
}

TEST_F (EditorFixture, WiredTargetsActInOneGestureAndTheOthersStayDisabled)
{
    GestureCount count;
    processor.addListener (&count);
    struct Case
    {
        const char* label;
        const char* id;
        float expected;
    };
    // The order matters: "Peak" comes after "RMS" and "Model Clean" after "Model FET", so each
    // expected 0 is a real move back, from 1 and from 5, rather than a value that already stood
    // there.
    const Case cases[] = {
        { "RMS", ids::detector, 1.0f },       { "Peak", ids::detector, 0.0f },
        { "Mid / Side", ids::midSide, 1.0f }, { "Sidechain listen", ids::listen, 1.0f },
        { "Model FET", ids::model, 5.0f },    { "Model Clean", ids::model, 0.0f },
    };
    for (const auto& c : cases)
    {
        auto* t = target (c.label);
        ASSERT_NE (t, nullptr);
        EXPECT_TRUE (t->isEnabled()) << c.label;
        EXPECT_EQ (t->getTooltip(), c.label);
        // The listener counts over all cases, so each case compares against the counts just before
        // its own action.
        const int begins = count.begins, ends = count.ends;
        ASSERT_TRUE (t->action != nullptr) << c.label;
        t->action();
        EXPECT_EQ (plain (processor, c.id), c.expected) << c.label;
        EXPECT_EQ (count.begins - begins, 1) << c.label;
        EXPECT_EQ (count.ends - ends, 1) << c.label;
    }
    processor.removeListener (&count);

    // These targets exist on the face but must neither be enabled nor show their own label as a
    // tooltip.
    for (const auto* label :
         { "Appearance settings", "SATURATION", "SIDECHAIN", "MIX", "Preset search", "Meter IN", "Meter GR",
           "Meter OUT", "Sidechain enable", "Filter type", "Oversampling", "HQ" })
    {
        auto* t = target (label);
        ASSERT_NE (t, nullptr);
        EXPECT_FALSE (t->isEnabled()) << label;
        EXPECT_EQ (t->getTooltip(), "Not connected yet") << label;
    }
}

TEST_F (EditorFixture, MenusSetItemNToIndexNMinusOneAndDismissingChangesNothing)
{
    struct Case
    {
        const char* id;
        int item;
        float expected;
    };
    // Item numbers start at 1 because 0 is what a dismissed popup menu returns. Each 0 row follows
    // a row that set the same parameter, so it shows the value staying: mode goes to 2 with item 3
    // and is still 2 after the dismissal.
    const Case cases[] = {
        { ids::mode, 3, 2.0f },     { ids::mode, 0, 2.0f },  { ids::external, 2, 1.0f },
        { ids::external, 0, 1.0f }, { ids::model, 7, 6.0f }, { ids::detector, 2, 1.0f },
    };
    for (const auto& c : cases)
    {
        auto menu = editor->menuFor (c.id);
        EXPECT_GT (menu.menu.getNumItems(), 0) << c.id;
        menu.answer (c.item);
        EXPECT_EQ (plain (processor, c.id), c.expected) << c.id << " item " << c.item;
    }
    // Threshold is a continuous parameter with no choices to list, so its menu is empty.
    EXPECT_EQ (editor->menuFor (ids::threshold).menu.getNumItems(), 0);
}

// "SETTINGS" and "More controls" flip the same overlay, so one can close what the other opened.
// "COMPRESSOR" just hides: the second click on it, with the overlay already hidden, must not bring
// it back.
TEST_F (EditorFixture, SettingsAndMoreToggleTheOverlayAndCompressorHidesIt)
{
    auto& overlay = editor->overlay();
    EXPECT_FALSE (overlay.isVisible());
    target ("SETTINGS")->action();
    EXPECT_TRUE (overlay.isVisible());
    target ("More controls")->action();
    EXPECT_FALSE (overlay.isVisible());
    target ("More controls")->action();
    target ("COMPRESSOR")->action();
    EXPECT_FALSE (overlay.isVisible());
    target ("COMPRESSOR")->action();
    EXPECT_FALSE (overlay.isVisible());
}

TEST_F (EditorFixture, TheActiveCategoryClickedAgainClearsTheFilter)
{
    // 6 is the condition's value while no category filters the list; "Mastering" is row 3.
    EXPECT_EQ (editor->conditionValue ("category"), 6);
    target ("Mastering")->action();
    EXPECT_EQ (editor->conditionValue ("category"), 3);
    // With the filter on, stepping to the next preset stays within the category, so these two
    // names depend on the order of the Mastering presets in the factory lists.
    target ("Next preset")->action();
    EXPECT_EQ (editor->presets().library->currentName(), "Mastering Glue");
    target ("Next preset")->action();
    EXPECT_EQ (editor->presets().library->currentName(), "VCA Master Clamp");
    target ("Mastering")->action();
    EXPECT_EQ (editor->conditionValue ("category"), 6);
    target ("Snapshot B")->action();
    EXPECT_EQ (editor->conditionValue ("snapshotB"), 1);
}

TEST_F (EditorFixture, UndoRightAfterAnEditAndSnapshotsLeaveLookaheadAlone)
{
    editor->setParameter (ids::knee, 15.0f);
    // One tick is run by hand and Undo follows at once, without waiting for the history to settle;
    // the fresh edit must be undoable all the same.
    editor->timerCallback();
    target ("Undo")->action();
    EXPECT_EQ (plain (processor, ids::knee), 6.0f);
    target ("Redo")->action();
    EXPECT_EQ (plain (processor, ids::knee), 15.0f);

    // Both slots start with the values from when the editor was built, so B still has the knee at
    // 6. Leaving A stores its 15, and coming back restores it. Lookahead is not among the ids the
    // slots cover, so the 9 set here outlives both switches.
    editor->setParameter (ids::lookahead, 9.0f);
    target ("Snapshot B")->action();
    EXPECT_EQ (plain (processor, ids::knee), 6.0f);
    target ("Snapshot A")->action();
    EXPECT_EQ (plain (processor, ids::knee), 15.0f);
    EXPECT_EQ (plain (processor, ids::lookahead), 9.0f);
}

TEST_F (EditorFixture, TheEditorSizeKeepsWithinItsLimits)
{
    const auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 600);
    EXPECT_EQ (constrainer->getMinimumHeight(), 400);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1050);
    EXPECT_EQ (constrainer->getMaximumHeight(), 700);
}

TEST_F (EditorFixture, ADragOnTheThresholdKnobChangesItInOneGesture)
{
    GestureCount count;
    processor.addListener (&count);
    auto* knob = dynamic_cast<drawing::Knob*> (child ("compressor.parameter.threshold"));
    ASSERT_NE (knob, nullptr);
    const float before = plain (processor, ids::threshold);
    // The pointer goes up by 30 and then 50 pixels, which raises the value. Two drag events
    // between one press and one release must still reach the host as a single gesture.
    corvane::testing::mouseDown (knob->slider, { 50, 50 });
    corvane::testing::mouseDrag (knob->slider, { 50, 50 }, { 50, 20 });
    corvane::testing::mouseDrag (knob->slider, { 50, 50 }, { 50, 0 });
    corvane::testing::mouseUp (knob->slider, { 50, 50 }, { 50, 0 });
    corvane::testing::runMessagesUntil ([&] { return plain (processor, ids::threshold) != before; });
    EXPECT_GT (plain (processor, ids::threshold), before);
    EXPECT_EQ (count.begins, 1);
    EXPECT_EQ (count.ends, 1);
    processor.removeListener (&count);
}

/** The editor in a window: what a timer tick repaints after a change, read from the repaint cell
    mask of the paint pass that a one-pixel fence repaint at the top-left corner joins. */
struct WindowedEditor : EditorFixture
{
    WindowedEditor()
    {
        // A window is needed because a component outside one has no paint pass whose cells could
        // be read.
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    // The window goes before the base fixture destroys the editor.
    ~WindowedEditor() override { editor->removeFromDesktop(); }

    std::vector<juce::Point<int>> nextPassCells() { return dynamics::testing::nextPassCells (*editor); }

    // Makes the change, then runs the editor's timer callback by hand, so the result does not hang
    // on when the real timer fires.
    std::vector<juce::Point<int>> repaintedAfter (const std::function<void()>& change)
    {
        return dynamics::testing::repaintedAfter (*editor, change, [this] { editor->timerCallback(); });
    }

    // The change is told its attempt number so that it can set a new value each time, as repeating
    // the same value would move nothing. The predicate decides whether a pass shows the expected
    // cells and nothing else.
    template <typename Clean>
    std::vector<juce::Point<int>> repaintedCleanlyAfter (const std::function<void (int attempt)>& change,
                                                         Clean&& clean)
    {
        return dynamics::testing::repaintedCleanlyAfter (
            *editor, change, [this] { editor->timerCallback(); }, std::forward<Clean> (clean));
    }

    /** A block of a steady level, different for every attempt, so the meters always move. */
    void processLevel (int attempt)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        // Attempt 0 gives 0.5 on the left and -0.25 on the right, attempt 1 gives 0.25 and -0.125,
        // so the two channels also differ from each other.
        const float level = 0.5f / (float) (attempt + 1);
        for (int i = 0; i < 512; ++i)
            buffer.setSample (0, i, level), buffer.setSample (1, i, -0.5f * level);
        processor.processBlock (buffer, midi);
    }
};

TEST_F (WindowedEditor, AnIdleEditorAndAHiddenOverlaysLookaheadRepaintNothing)
{
    const auto empty = [] (const std::vector<juce::Point<int>>& cells) { return cells.empty(); };
    EXPECT_TRUE (repaintedCleanlyAfter ([] (int) {}, empty).empty());
    const auto lookahead = [this] (int attempt)
    {
        // Each attempt sets a different normalised value, 0.1, then 0.2, so the parameter really
        // changes. Nothing may repaint, since lookahead is shown on the overlay and that is
        // hidden.
        processor.parameterState()
            .getParameter (ids::lookahead)
            ->setValueNotifyingHost (0.1f * (float) (attempt + 1));
    };
    EXPECT_TRUE (repaintedCleanlyAfter (lookahead, empty).empty());
    // The counter-check: a visible knob's change does repaint, so the empty results above are not
    // down to a pass that sees nothing.
    EXPECT_FALSE (repaintedAfter (
                      [this]
                      { processor.parameterState().getParameter (ids::knee)->setValueNotifyingHost (0.5f); })
                      .empty());
}

/** The dial, both meters and the level texts below them, in editor pixels, with a cell's slack. */
juce::Rectangle<float> meterFollowers()
{
    // The dial and the meters together span x 624 to 1157 and y 134 to 430 in face units; the
    // level texts are then added from the scene by their owner.
    auto area = juce::Rectangle<float> (624, 134, 301, 295).getUnion ({ 961, 148, 196, 282 });
    const auto texts = drawing::themeOf (compressorScene().root)["texts"];
    for (int i = 0; i < texts.size(); ++i)
        if (texts[i]["owner"].toString() == "compressor.region.levels")
            area = area.getUnion (drawing::textNodeBounds (texts[i]));
    // Converted to editor pixels, then widened by 8, the edge length of a repaint cell, because a
    // cell is repainted whole even if the change touches just its border.
    return area.transformedBy (juce::AffineTransform::scale (700.0f / 941.0f)).expanded (8.0f);
}

using dynamics::testing::allWithin;

TEST_F (WindowedEditor, AMeterChangeRepaintsOnlyTheDialAndTheMeters)
{
    processor.prepareToPlay (48000.0, 512);
    const auto followed = meterFollowers();
    // Guards the test itself: were the area wide enough to take in the threshold knob, staying
    // within it would prove little.
    EXPECT_FALSE (followed.contains (juce::Rectangle<float> (261, 534, 100, 100) * (700.0f / 941.0f)))
        << "not the knobs";
    const auto cells =
        repaintedCleanlyAfter ([this] (int attempt) { processLevel (attempt); },
                               [&] (const auto& c) { return !c.empty() && allWithin (c, followed); });
    EXPECT_FALSE (cells.empty());
    for (const auto cell : cells)
        EXPECT_TRUE (followed.contains ((float) cell.x * 8.0f + 4.0f, (float) cell.y * 8.0f + 4.0f))
            << "cell " << cell.x << "," << cell.y;
}

TEST_F (WindowedEditor, ReadoutsOutsideTheRepaintedCellsAreSkipped)
{
    processor.prepareToPlay (48000.0, 512);
    // In such a pass, of all readouts only the level texts below the meters are drawn.
    const auto drawnReadouts = [this]
    {
        juce::StringArray drawn;
        const auto texts = drawing::themeOf (compressorScene().root)["texts"];
        for (int i = 0; i < texts.size(); ++i)
            if ((bool) texts[i]["readout"] &&
                !drawing::nodeContains (editor->canvas(), drawing::readRect (texts[i]["box"])))
                drawn.add (texts[i]["text"].toString() + "@" +
                           juce::String ((int) drawing::readFloat (texts[i]["x"])));
        return drawn.joinIntoString (" ");
    };
    const auto followed = meterFollowers();
    // Run for the cell mask it leaves behind, which the readout check below then meets; the cells
    // themselves are not needed.
    repaintedCleanlyAfter ([this] (int attempt) { processLevel (attempt); },
                           [&] (const auto& c) { return !c.empty() && allWithin (c, followed); });
    // "-inf dB" is the text stored in the scene, not the level on show, which is finite after the
    // blocks above.
    EXPECT_EQ (drawnReadouts(), "-inf dB@975 -inf dB@1080");
}

// Opens, paints and closes six editors while a second thread keeps processing, so building and
// destroying an editor overlaps with blocks that publish meters. The block counter and the stop
// flag are atomic because both threads use them.
TEST (CompressorEditorLifetime, OpensAndClosesRepeatedlyWhileAudioRuns)
{
    Processor processor;
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            while (running)
            {
                for (int c = 0; c < 2; ++c)
                    juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.3f, 256);
                processor.processBlock (buffer, midi);
                ++blocks;
            }
        });
    for (int round = 0; round < 6; ++round)
    {
        const int before = blocks.load();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1050);
        // At least five more blocks must finish while messages run, which gives the open editor's
        // timer time to work alongside the audio.
        EXPECT_EQ (editor->getHeight(), 700);
        // The editor's timer reads what the blocks publish.
        EXPECT_TRUE (corvane::testing::runMessagesUntil ([&] { return blocks.load() > before + 4; }));
        corvane::testing::paintInTheme (*editor, (corvane::tokens::Theme) (round % 3));
        // The processor has to forget its active editor before that editor is destroyed; otherwise
        // the next round's createEditorIfNeeded would hand back the old pointer.
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
    // The thread is stopped and joined before the processor and the counters it uses go out of
    // scope.
    running = false;
    audio.join();
}

TEST (CompressorDisplays, DialNeedleTextAndMeterBars)
{
    // The scale is uneven: the first dB of reduction turns the needle 43 degrees, from 115 to 72,
    // and -30 dB is the end stop at -135. A gain increase rests at zero in both angle and text,
    // while beyond the stop the text still tells the true figure, such as -45.5 dB.
    const std::tuple<float, float, const char*> dial[] = {
        { 3.0f, 115.0f, "0 dB" }, { 0.0f, 115.0f, "0 dB" },      { -1.0f, 72.0f, "-1 dB" },
        { -4.0f, 5.0f, "-4 dB" }, { -30.0f, -135.0f, "-30 dB" }, { -45.5f, -135.0f, "-45.5 dB" },
    };
    for (const auto& [change, angle, text] : dial)
    {
        EXPECT_NEAR (dialAngle (change), angle, 1e-4f) << change;
        EXPECT_EQ (DialDisplay::text (change), text) << change;
    }
    // Values are the y of a bar's top, which grows downwards as the level falls. At -120 dB and
    // below it stays at 262, the foot of the scale.
    const std::pair<float, float> bars[] = {
        { 12.0f, 8.0f }, { 0.0f, 48.0f }, { -3.0f, 68.0f }, { -120.0f, 262.0f }, { -200.0f, 262.0f }
    };
    for (const auto& [db, top] : bars)
        EXPECT_NEAR (meterTop (db), top, 1e-4f) << db;
}

TEST (CompressorDisplays, TheThresholdLabelMovesToTheLeftOfALineFarRight)
{
    // The line of a threshold T stands at (T + 48) / 60 * 342 + 58.
    const auto lineOf = [] (float t) { return (t + 48.0f) / 60.0f * 342.0f + 58.0f; };
    // At -7 dB the line stands at 291.7 and the label goes 125 to its left; at -8 dB it stands at
    // 286 and the label sits 8 to its right. The switch lies between the two.
    EXPECT_NEAR (thresholdLabelX (lineOf (-7.0f)), lineOf (-7.0f) - 125.0f, 1e-4f);
    EXPECT_NEAR (thresholdLabelX (lineOf (-8.0f)), lineOf (-8.0f) + 8.0f, 1e-4f);
}

TEST_F (EditorFixture, SilenceEmptiesTheMetersAndTheHeldBarFallsPerPaint)
{
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    buffer.clear();
    // A single sample of 0.5 sets the block's peak, and 20 * log10 (0.5) is -6.0206 dB.
    buffer.setSample (0, 7, 0.5f);
    processor.processBlock (buffer, midi);
    auto& meter = dynamic_cast<MeterDisplay&> (*editor->displays()[2]);
    corvane::testing::paintInTheme (meter, 0);
    EXPECT_NEAR (meter.heldDb(), -6.0206f, 1e-3f);
    buffer.clear();
    processor.processBlock (buffer, midi);
    // The held value drops by 0.6 dB for each paint, not with time, so three paints after the
    // silent block end at -7.8206. An extra paint anywhere in this test would shift the expected
    // figures.
    for (int paint = 1; paint <= 3; ++paint)
    {
        corvane::testing::paintInTheme (meter, 0);
        EXPECT_NEAR (meter.heldDb(), -6.0206f - 0.6f * (float) paint, 1e-3f) << paint;
    }
    // After silence only the held bar still shows.
    const auto image = corvane::testing::paintInTheme (meter, 0);
    // The meter is drawn in a 100 x 290 box, fitted into the component at one scale and centred,
    // so the probe points below are converted the same way.
    const float s = juce::jmin ((float) meter.getWidth() / 100.0f, (float) meter.getHeight() / 290.0f);
    const auto empty = [&] (float x, float y)
    {
        const corvane::testing::ScopedTheme theme (0);
        // A pixel in the casing's colour means no bar covers it.
        const auto casing = drawing::Scene::themeRole (compressorScene().root, "--knob-dark-high");
        return corvane::testing::pixelMatches (
            image, juce::roundToInt (((float) meter.getWidth() - 100.0f * s) / 2.0f + x * s),
            juce::roundToInt (((float) meter.getHeight() - 290.0f * s) / 2.0f + y * s), casing, 6);
    };
    EXPECT_TRUE (empty (38.5f, 200.0f)) << "the left bar is empty";
    EXPECT_TRUE (empty (58.5f, 200.0f)) << "the right bar is empty";
    EXPECT_FALSE (empty (78.5f, 200.0f)) << "the held bar still stands";
}

TEST_F (EditorFixture, TheKeyboardPressesAFocusedTarget)
{
    auto* rms = target ("RMS");
    ASSERT_NE (rms, nullptr);
    // The handler is called directly, so no window focus is needed. True means the key was
    // consumed; Return and Space both run the target's action.
    EXPECT_TRUE (rms->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (plain (processor, ids::detector), 1.0f);
    EXPECT_TRUE (target ("Mid / Side")->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (plain (processor, ids::midSide), 1.0f);
}

TEST (CompressorDisplays, TheCurveIsTheLawOrTheIdentity)
{
    // threshold, ratio, knee, makeup, mix, output, bypass at inputs -40, -10 and +6 dB.
    EXPECT_NEAR (curveOutputDb (-40, -20, 4, 0, 0, 1, 0, false), -40.0, 1e-9);
    // 10 dB over the threshold at 4:1 leaves 2.5 dB, so -20 + 2.5 gives -17.5.
    EXPECT_NEAR (curveOutputDb (-10, -20, 4, 0, 0, 1, 0, false), -17.5, 1e-9);
    // Right at the threshold a 6 dB knee already reduces: (1 - 1/4) * 3 * 3 / (2 * 6) is 0.5625
    // dB, so the output is -20.5625.
    EXPECT_NEAR (curveOutputDb (-20, -20, 4, 6, 0, 1, 0, false), -20.0 - 0.75 * 9.0 / 12.0, 1e-9);
    // With mix 0 the 5 dB of makeup has no effect but the output trim of -3 still applies; bypass
    // leaves out the trim too.
    for (const double x : { -40.0, -10.0, 6.0 })
    {
        EXPECT_NEAR (curveOutputDb (x, -20, 8, 6, 5, 0.0, -3, false), x - 3.0, 1e-9) << "mix 0 at " << x;
        EXPECT_NEAR (curveOutputDb (x, -20, 8, 6, 5, 1.0, -3, true), x, 1e-9) << "bypass at " << x;
    }
}

/** The editor pixel of a point on the dial's needle: radius and angle in the dial's 360 x 350 box,
    which the display at (624, 134, 301, 295) fits at 301 / 360, on the face at 700 / 941. */
juce::Point<int> onNeedle (float radius, float degrees)
{
    // Angles run clockwise from straight up, hence plus sine for x and minus cosine for y around
    // the pivot at (180, 174). Radius 90 at 115 degrees is the box point (261.6, 212.0), which
    // lands on editor pixel (627, 232).
    const float a = juce::degreesToRadians (degrees), box = 301.0f / 360.0f, face = 700.0f / 941.0f;
    const float x = 180.0f + radius * std::sin (a), y = 174.0f - radius * std::cos (a);
    return { juce::roundToInt ((624.0f + x * box) * face),
             juce::roundToInt ((134.0f + (295.0f - 350.0f * box) / 2.0f + y * box) * face) };
}

TEST_F (EditorFixture, TheDialNeedleRestsAtNoReductionAndPinsBeyondThirtyDecibels)
{
    // Held for the whole test so that the gold looked up here belongs to the same theme the editor
    // is painted in.
    corvane::testing::ScopedTheme theme (0);
    const auto gold = drawing::Scene::themeRole (compressorScene().root, "--value-arc-gold");
    const auto resting = corvane::testing::paintInTheme (*editor, 0);
    EXPECT_TRUE (
        corvane::testing::pixelMatches (resting, onNeedle (90, 115).x, onNeedle (90, 115).y, gold, 40));
    EXPECT_FALSE (
        corvane::testing::pixelMatches (resting, onNeedle (90, -135).x, onNeedle (90, -135).y, gold, 40));

    // A loud tone 60 dB over the threshold at 20:1 takes it down by far more than 30 dB.
    editor->setParameter (ids::threshold, -60.0f);
    editor->setParameter (ids::ratio, 20.0f);
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // 20 blocks of 512 samples are about 213 ms, which gives the attack time to pull the gain
    // down. The sine's phase runs on across blocks, so no jump at a block border disturbs the
    // level.
    for (int block = 0; block < 20; ++block)
    {
        for (int i = 0; i < 512; ++i)
            buffer.setSample (0, i, 0.9f * (float) std::sin (0.05 * (block * 512 + i))),
                buffer.setSample (1, i, buffer.getSample (0, i));
        processor.processBlock (buffer, midi);
    }
    const float change = processor.meters().gainChangeDb.load();
    ASSERT_LT (change, -30.0f);
    // The text follows the real change although the needle has stopped at -30 dB.
    EXPECT_EQ (DialDisplay::text (change), drawing::formatNumber (change, 1) + " dB");
    const auto pinned = corvane::testing::paintInTheme (*editor, 0);
    EXPECT_TRUE (
        corvane::testing::pixelMatches (pinned, onNeedle (90, -135).x, onNeedle (90, -135).y, gold, 40));
    EXPECT_FALSE (
        corvane::testing::pixelMatches (pinned, onNeedle (90, 115).x, onNeedle (90, 115).y, gold, 40));
}

// Counts renders of the cached backdrop. A repeated paint or a parameter that no condition reads
// must reuse it, while a new model or a new theme costs one render each.
TEST_F (EditorFixture, StaticPartsRenderOncePerStateAndTheme)
{
    corvane::testing::paintInTheme (*editor, 0);
    const int first = editor->backdrop().renders;
    corvane::testing::paintInTheme (*editor, 0);
    editor->setParameter (ids::attack, 30.0f); // no condition reads it
    corvane::testing::paintInTheme (*editor, 0);
    EXPECT_EQ (editor->backdrop().renders, first);
    editor->setParameter (ids::model, 3.0f);
    corvane::testing::paintInTheme (*editor, 0);
    EXPECT_EQ (editor->backdrop().renders, first + 1);
    corvane::testing::paintInTheme (*editor, 2);
    EXPECT_EQ (editor->backdrop().renders, first + 2);

    // The dial and the meters keep their static parts the same way; the curve has none.
    const auto dialRenders = editor->displays()[1]->backdropRenders();
    const auto meterRenders = editor->displays()[2]->backdropRenders();
    corvane::testing::paintInTheme (*editor, 2);
    EXPECT_EQ (editor->displays()[1]->backdropRenders(), dialRenders);
    EXPECT_EQ (editor->displays()[2]->backdropRenders(), meterRenders);
    // Theme 0 was painted at the start of the test, yet coming back to it renders the dial's
    // static part once more.
    corvane::testing::paintInTheme (*editor, 0);
    EXPECT_EQ (editor->displays()[1]->backdropRenders(), dialRenders + 1);
    EXPECT_EQ (editor->displays()[0]->backdropRenders(), 0);
}

TEST_F (EditorFixture, PaintsInEveryThemeWithTheDisplaysAndReadouts)
{
    const juce::File folder (CORVANE_COMPRESSOR_ARTIFACTS);
    folder.createDirectory();
    for (const auto theme : allThemes)
    {
        const auto image = corvane::testing::paintInTheme (*editor, theme);
        EXPECT_EQ (image.getWidth(), 1050);
        corvane::testing::writePng (
            image, folder.getChildFile (juce::String ("editor-") + tokens::themeId (theme) + ".png"));
        // An empty string means that no character was left without a glyph.
        EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
    }
    // The overlay over the face, its knobs and readouts live.
    editor->overlay().setVisible (true);
    for (const auto theme : allThemes)
    {
        const corvane::testing::ScopedTheme scoped (theme);
        const auto panel = drawing::Scene::themeRole (compressorScene().root, "--panel-raised");
        const auto image = corvane::testing::paintInTheme (*editor, theme);
        corvane::testing::writePng (
            image, folder.getChildFile (juce::String ("editor-overlay-") + tokens::themeId (theme) + ".png"));
        // The point (1150, 530) in face units is editor pixel (855, 394). Finding the panel's
        // colour there shows that the overlay is painted over the face.
        EXPECT_TRUE (corvane::testing::pixelMatches (image, juce::roundToInt (1150 * 700.0f / 941.0f),
                                                     juce::roundToInt (530 * 700.0f / 941.0f), panel, 4));
    }
}
} // namespace
} // namespace corvane::compressor
