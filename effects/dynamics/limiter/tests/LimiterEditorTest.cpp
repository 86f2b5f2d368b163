/*
 * Tests the limiter editor on a real Processor, without a host. EditorFixture joins the two: tests
 * set parameters or click targets, push steady levels through the processor, then read back scene
 * state, parameter values or painted pixels. The readout, curve and scale functions are tested on
 * their own, and their results explain the pixel positions the painting tests probe.
 * WindowedEditor adds a desktop window for the one test that watches which areas a timer tick
 * repaints.
 */
#include "effects/dynamics/limiter/editor/LimiterEditor.h"
#include "effects/dynamics/limiter/LimiterParameters.h"
#include "effects/dynamics/limiter/editor/LimiterFace.h"
#include "effects/dynamics/tests/RepaintedCells.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::limiter
{
namespace
{
using corvane::testing::allThemes;

/** Counts host gestures of every parameter. */
struct GestureCount : juce::AudioProcessorListener
{
    int begins = 0, ends = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }
};

// Reads the value in the parameter's own unit, so a choice comes back as its index and a switch as
// 0 or 1.
float plain (Processor& processor, const char* id)
{
    return processor.parameterState().getRawParameterValue (id)->load();
}

// The host-facing setter takes a value from 0 to 1, hence the conversion. No gesture is opened
// here, so a GestureCount does not see these changes.
void set (Processor& processor, const char* id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Owns a processor and its editor for one test. The helpers look parts up by name, type or
// component id, so tests do not depend on their position in the editor's lists.
struct EditorFixture : ::testing::Test
{
    EditorFixture()
    {
        editor = std::make_unique<Editor> (processor);
        // This is the editor's largest size, and the pixel positions used in the tests below
        // assume it.
        editor->setSize (1050, 700);
    }

    drawing::Target& target (const juce::String& label)
    {
        for (const auto& t : editor->targets())
            if (t->getName() == label)
                return *t;
        // The failure is recorded without ending the test, because a reference has to be returned;
        // the first target merely stands in for the one not found.
        ADD_FAILURE() << "no target " << label;
        return *editor->targets().front();
    }

    // Runs the target's action directly, with no mouse event. The assertions return from this
    // helper only, so the calling test goes on after a failed click.
    void click (const juce::String& label)
    {
        auto& t = target (label);
        ASSERT_TRUE (t.isEnabled()) << label;
        ASSERT_TRUE (t.action) << label;
        t.action();
    }

    /** The display of that kind. */
    template <typename Kind>
    LimiterDisplay& display()
    {
        for (const auto& d : editor->displays())
            if (dynamic_cast<Kind*> (d.get()) != nullptr)
                return *d;
        ADD_FAILURE() << "no such display";
        return *editor->displays().front();
    }

    // Looks at the direct children of the canvas and gives null when none has the id, so callers
    // check before use.
    juce::Component* child (const juce::String& id)
    {
        for (auto* c : editor->canvas().getChildren())
            if (c->getComponentID() == id)
                return c;
        return nullptr;
    }

    /** A steady level through the processor until its meters settle. */
    void processLevel (float level, int blocks = 40)
    {
        // Prepares the processor anew on each call. The default 40 blocks of 512 are 20480
        // samples, about 0.43 s at 48 kHz.
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            // processBlock writes its output into the same buffer, so the input has to be filled
            // in again before each block.
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), level, 512);
            processor.processBlock (buffer, midi);
        }
    }

    // Declared before the editor, and so destroyed after it: the editor is built on this processor
    // and must not outlive it.
    Processor processor;
    std::unique_ptr<Editor> editor;
};

TEST_F (EditorFixture, SceneStateAnswersEveryKeyTheFaceUses)
{
    struct Case
    {
        const char* setId;
        float value;
        const char* key;
        int expected;
    };
    // The keys ending in "Off" and "kneeHard" are inverted, giving 1 while the parameter is 0. The
    // drive rows fix how halves round, to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -0.5
    // gives 0. The last row expects 6, the value with no style chosen.
    const Case cases[] = {
        { ids::truePeak, 0.0f, "truePeakOff", 1 },
        { ids::truePeak, 1.0f, "truePeakOff", 0 },
        { ids::autoRelease, 0.0f, "autoReleaseOff", 1 },
        { ids::autoRelease, 1.0f, "autoReleaseOff", 0 },
        { ids::softClip, 0.0f, "softClipOff", 1 },
        { ids::softClip, 1.0f, "softClipOff", 0 },
        { ids::knee, 0.0f, "kneeHard", 1 },
        { ids::knee, 1.0f, "kneeHard", 0 },
        { ids::delta, 1.0f, "delta", 1 },
        { ids::bypass, 1.0f, "bypass", 1 },
        { ids::drive, 2.5f, "drive", 2 },
        { ids::drive, 3.5f, "drive", 4 },
        { ids::drive, -0.5f, "drive", 0 },
        { ids::release, 80.6f, "release", 81 },
        { ids::drive, 0.0f, "category", 6 },
    };
    for (const auto& c : cases)
    {
        // One processor serves the whole table, so settings from earlier rows stay in force; a row
        // relies only on the parameter it sets itself.
        set (processor, c.setId, c.value);
        EXPECT_EQ (editor->sceneState (c.key), c.expected) << c.key << " with " << c.setId << " " << c.value;
    }
}

TEST_F (EditorFixture, TheFaceHoldsItsRegionsKnobsAndDisplaysAtTheirBounds)
{
    EXPECT_EQ (editor->canvas().getComponentID(), "limiter.face");
    EXPECT_EQ (editor->canvas().getBounds(), juce::Rectangle<int> (0, 0, 1411, 941));
    // Bounds are in the canvas's own design pixels, before the transform that scales it into the
    // editor.
    const std::pair<const char*, juce::Rectangle<int>> placed[] = {
        { "limiter.region.header", { 0, 0, 1411, 72 } },
        { "limiter.region.levels", { 1176, 72, 227, 470 } },
        { "limiter.region.output", { 1001, 782, 402, 150 } },
        { "limiter.display.transfer", { 650, 602, 376, 174 } },
        { "limiter.display.reduction", { 977, 367, 180, 180 } },
        { "limiter.display.levels", { 1193, 126, 193, 407 } },
    };
    for (const auto& [id, bounds] : placed)
    {
        auto* component = child (id);
        // Ends the test here, since the next line would dereference a null component.
        ASSERT_NE (component, nullptr) << id;
        EXPECT_EQ (component->getBounds(), bounds) << id;
    }
    juce::StringArray live;
    for (const auto& knob : editor->knobs())
        live.add (knob->parameterId);
    // The order counts: other tests take the front knob as the drive, and index 1 below is the
    // threshold.
    EXPECT_EQ (live, juce::StringArray ({ "drive", "threshold", "ceiling", "release", "outputTrim" }));
    EXPECT_EQ (editor->knobs()[1]->getBounds(), juce::Rectangle<int> (409, 398, 112, 112));

    ASSERT_EQ (editor->displays().size(), 3u);
    EXPECT_EQ (display<CurveDisplay>().getComponentID(), "limiter.display.transfer");
    EXPECT_EQ (display<GaugeDisplay>().getComponentID(), "limiter.display.reduction");
    EXPECT_EQ (display<LevelsDisplay>().getComponentID(), "limiter.display.levels");
    // The curve depends on parameters alone, so a meter change need not repaint it; the gauge and
    // the level bars show measured values. The windowed test checks the repaints that follow from
    // this.
    EXPECT_FALSE (display<CurveDisplay>().followsMeters());
    EXPECT_TRUE (display<GaugeDisplay>().followsMeters());
    EXPECT_TRUE (display<LevelsDisplay>().followsMeters());

    const auto& root = limiterScene().root;
    EXPECT_EQ (root["themes"]["dark"]["layers"].size(), 299);
    EXPECT_EQ (root["themes"]["dorvik"]["layers"].size(), 293);
    EXPECT_EQ (root["themes"]["dorvik-dark"]["layers"].size(), 293);
    for (const auto& asset :
         { "logo-dark.svg", "logo-light.svg", "hero-landscape.png", "sidebar-landscape.png" })
    {
        EXPECT_TRUE (root["assets"].getArray()->contains (asset)) << asset;
        // Resource names drop the hyphens and turn the dot into an underscore: "logo-dark.svg"
        // becomes "logodark_svg".
        const auto name = juce::String (asset).removeCharacters ("-").replaceCharacter ('.', '_');
        int size = 0;
        EXPECT_NE (findFaceResource (name.toRawUTF8(), size), nullptr) << name;
        EXPECT_GT (size, 0) << name;
    }
}

// The canvas keeps its proportions, is centred across the editor and stops growing at the scale it
// has at 1050 by 700. Only horizontal centring is checked here.
TEST_F (EditorFixture, TheFaceScalesCentredAndNeverBeyondItsLargestSize)
{
    const float largest = 1050.0f / 1411.0f;
    for (const auto& [width, height] :
         { std::pair { 1050, 700 }, std::pair { 600, 400 }, std::pair { 1600, 1200 } })
    {
        // setBounds does not consult the constrainer, so the 1600 by 1200 case really is laid out
        // beyond the allowed maximum.
        editor->setBounds (0, 0, width, height);
        const auto transform = editor->canvas().getTransform();
        EXPECT_LE (transform.mat00, largest) << width;
        if (width >= 1050)
        {
            // The tolerance covers the two axes not agreeing exactly: 1050 / 1411 is about 0.74415
            // but 700 / 941 about 0.74389, and the smaller one has to win for the face to fit.
            EXPECT_NEAR (transform.mat00, largest, 5e-4f) << width;
        }
        // The left margin is half the width left over, rounded to a whole pixel. At 1600 wide the
        // face takes about 1050, leaving 550 and so a margin of 275.
        EXPECT_NEAR (transform.mat02, std::round ((width - 1411.0f * transform.mat00) / 2.0f), 0.5f) << width;
    }
    const auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 600);
    EXPECT_EQ (constrainer->getMinimumHeight(), 400);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1050);
    EXPECT_EQ (constrainer->getMaximumHeight(), 700);
}

TEST_F (EditorFixture, TogglesActInOneGestureAndTheUnwiredTargetsStayAsTheSceneMadeThem)
{
    GestureCount count;
    processor.addListener (&count);
    const std::pair<const char*, const char*> toggles[] = {
        { "True Peak", ids::truePeak }, { "Auto Release", ids::autoRelease },
        { "Soft Clip", ids::softClip }, { "Transfer knee", ids::knee },
        { "Delta", ids::delta },        { "Bypass", ids::bypass },
    };
    // All six parameters start at 0, so the first click must give 1 and the second 0. The knee
    // behaves like a switch because it has just two choices.
    for (const auto& [label, id] : toggles)
    {
        EXPECT_EQ (target (label).getTooltip(), label);
        for (const float expected : { 1.0f, 0.0f })
        {
            // The counts are taken just before the click, so exactly one begin and one end must
            // come from it. A host needs the pair to record the change as one edit.
            const int begins = count.begins, ends = count.ends;
            click (label);
            EXPECT_EQ (plain (processor, id), expected) << label;
            EXPECT_EQ (count.begins, begins + 1) << label;
            EXPECT_EQ (count.ends, ends + 1) << label;
        }
    }
    // The listener is a local that dies before the fixture's processor, so it must be taken off
    // first.
    processor.removeListener (&count);

    // The loop left the knee at Hard, so this click makes it Soft and "kneeHard" falls to 0.
    click ("Transfer knee");
    EXPECT_EQ (editor->sceneState ("kneeHard"), 0);
    EXPECT_TRUE (editor->stateDescription().contains ("kneeHard=0;"));

    EXPECT_FALSE (target ("Appearance settings").isEnabled());
    EXPECT_EQ (target ("Appearance settings").getTooltip(), "Not connected yet");
    EXPECT_TRUE (target ("CHARACTER").isEnabled());
    for (const auto* label : { "DYNAMICS", "ISP Protection", "Oversampling", "Stereo Link", "Output Only" })
    {
        EXPECT_FALSE (target (label).isEnabled()) << label;
        EXPECT_EQ (target (label).getTooltip(), "Not connected yet") << label;
    }
    EXPECT_EQ (target ("Compare").getTooltip(), "Compare A and B");
}

// Covers both halves of the style filter: while "Punch" is chosen, stepping stays within its
// presets, and choosing it again lifts the filter without changing the current preset.
TEST_F (EditorFixture, AStyleFilterLimitsNextPresetAndClickedAgainClearsIt)
{
    click ("Punch");
    EXPECT_EQ (editor->categoryFilter(), "Punch");
    EXPECT_EQ (editor->sceneState ("category"), 1);
    juce::StringArray seen;
    // Four presets carry the style, so eight steps go round twice and show the wrap from "Bass
    // Control" back to "Drum Punch".
    for (int i = 0; i < 8; ++i)
    {
        click ("Next preset");
        seen.add (editor->presetName());
    }
    EXPECT_EQ (seen, juce::StringArray ({ "Drum Punch", "Tight Bus", "Drum Bus Clipper", "Bass Control",
                                          "Drum Punch", "Tight Bus", "Drum Bus Clipper", "Bass Control" }));
    click ("Punch");
    EXPECT_EQ (editor->categoryFilter(), "");
    EXPECT_EQ (editor->sceneState ("category"), 6);
    click ("Next preset"); // on from "Bass Control", the last preset, through all of them
    EXPECT_EQ (editor->presetName(), "Natural Master");
    EXPECT_TRUE (editor->stateDescription().endsWith ("Natural Master"));
}

TEST_F (EditorFixture, CompareTwiceReturnsToSlotA)
{
    // These edits are made while slot A is active, so the first click on Compare must store them
    // there before it moves to slot B.
    set (processor, ids::drive, 4.0f);
    set (processor, ids::ceiling, -2.0f);
    click ("Compare");
    EXPECT_EQ (editor->presets().compare->activeSlot(), 1);
    // Made in slot B. Going back to A must replace the drive of 10 with A's 4, while delta, which
    // the slots do not cover, keeps its new value.
    set (processor, ids::drive, 10.0f);
    set (processor, ids::delta, 1.0f);
    click ("Compare");
    EXPECT_EQ (editor->presets().compare->activeSlot(), 0);
    EXPECT_FLOAT_EQ (plain (processor, ids::drive), 4.0f);
    EXPECT_FLOAT_EQ (plain (processor, ids::ceiling), -2.0f);
    EXPECT_EQ (plain (processor, ids::delta), 1.0f); // not part of a slot
}

TEST_F (EditorFixture, ADragOnTheDriveKnobWritesItInOneGesture)
{
    GestureCount count;
    processor.addListener (&count);
    auto& knob = *editor->knobs().front();
    ASSERT_EQ (knob.parameterId, "drive");
    corvane::testing::mouseDown (knob.slider, { 56, 56 });
    // Moves 36 pixels straight up from the point pressed. The drive starts at 0 dB, and the check
    // below asks for a rise above 0.5 dB, leaving the exact knob travel open.
    corvane::testing::mouseDrag (knob.slider, { 56, 56 }, { 56, 20 });
    corvane::testing::mouseUp (knob.slider, { 56, 56 }, { 56, 20 });
    processor.removeListener (&count);
    EXPECT_GT (plain (processor, ids::drive), 0.5f);
    // One begin and one end for the whole drag: a gesture for each mouse movement would split it
    // into many edits in the host.
    EXPECT_EQ (count.begins, 1);
    EXPECT_EQ (count.ends, 1);
}

TEST (LimiterReadouts, KnobTextsCarryOneDecimalAtMostAndTheirUnit)
{
    // The -0.04 row makes sure that a small negative value rounded to zero loses its sign and
    // reads "0 dB", not "-0 dB".
    const std::tuple<const char*, float, const char*> cases[] = {
        { "threshold", -6.0f, "-6 dB" }, { "ceiling", -0.5f, "-0.5 dBFS" }, { "release", 100.0f, "100 ms" },
        { "drive", 0.0f, "0 dB" },       { "outputTrim", -0.04f, "0 dB" },  { "release", 12.345f, "12.3 ms" },
    };
    for (const auto& [id, value, text] : cases)
        EXPECT_EQ (readoutText (id, value), text) << id << " " << value;
    EXPECT_EQ (gaugeText (0.0f), "0 dB");
    // The gauge text takes a positive reduction, shows it as negative and stops at 48 dB, so 60
    // reads the same as 48 would.
    EXPECT_EQ (gaugeText (60.0f), "-48 dB");
    EXPECT_EQ (meterText (-120.0f), "-inf");
    EXPECT_EQ (meterText (-3.26f), "-3.3");
}

TEST (LimiterDisplays, TheCurveFollowsKneeDriveCeilingAndBypass)
{
    // Hard knee, drive 6, ceiling -1: flat at -1 from -7 dB in, the input plus 6 below.
    for (float x = -48.0f; x <= 0.0f; x += 0.5f)
    {
        const float hard = curveOutputDb (x, 6.0f, -1.0f, -6.0f, 0.0f, false, false, false);
        // At -7 dB in, the driven input is -7 + 6 = -1, just the ceiling, so the two branches meet
        // there and the curve has no jump.
        EXPECT_NEAR (hard, x >= -7.0f ? -1.0f : x + 6.0f, 1e-4f) << x;
        // With all three flags set the output equals the input exactly, whatever the drive and
        // ceiling.
        EXPECT_EQ (curveOutputDb (x, 6.0f, -1.0f, -6.0f, 0.0f, true, true, true), x) << x;
        const float soft = curveOutputDb (x, 6.0f, -1.0f, -6.0f, 0.0f, true, false, false);
        // The soft knee stays strictly below the ceiling, even at full input, and never rises
        // above the hard curve by more than the rounding allowance.
        EXPECT_LT (soft, -1.0f) << x;
        EXPECT_LE (soft, hard + 1e-4f) << x;
    }
    // The result stops at -48, the lower end of the range the loop walks, although the fifth
    // argument is -60.
    EXPECT_EQ (curveOutputDb (-10.0f, 0.0f, -1.0f, -6.0f, -60.0f, false, false, false), -48.0f);
}

TEST (LimiterDisplays, GaugeAndLevelScales)
{
    // The scale gives small reductions more room: 3 dB already take 0.2 of the arc, while the 24
    // dB from 12 to 36 take 0.3. Values beyond the end stay at 1.
    const std::pair<float, float> gauge[] = { { 0.0f, 0.0f },  { 3.0f, 0.2f },  { 4.5f, 0.3f },
                                              { 12.0f, 0.6f }, { 36.0f, 0.9f }, { 60.0f, 1.0f } };
    for (const auto& [db, h] : gauge)
        EXPECT_NEAR (gaugePosition (db), h, 1e-6f) << db;
    // Heights grow downwards in view box units and the scale is uneven: the first 3 dB take 28.5
    // of the 285 units between 0 and -48 dB. Above 0 dB the top stays at 38, and very low levels
    // stop at 328.
    const std::pair<float, float> levels[] = { { 0.0f, 38.0f },     { -3.0f, 66.5f }, { -48.0f, 323.0f },
                                               { -120.0f, 328.0f }, { 6.0f, 38.0f },  { -200.0f, 328.0f } };
    for (const auto& [db, y] : levels)
        EXPECT_NEAR (levelTop (db), y, 1e-4f) << db;
}

/** A display painted alone in a theme, read at points of its view box. */
struct PaintedDisplay
{
    juce::Image image;
    // Members are initialised in the order declared here, and x and y are worked out from scale,
    // so scale must stay ahead of them.
    float scale, x, y;

    // Fits the whole view box into the display and centres it, splitting the spare length into two
    // margins. The gauge is 180 by 180 with a box of 240 by 205: the scale is the smaller of 0.75
    // and 0.878, so x is 0 and y is (180 - 153.75) / 2, about 13.1.
    PaintedDisplay (LimiterDisplay& display, juce::Point<float> box, tokens::Theme theme)
        : image (corvane::testing::paintInTheme (display, theme))
        , scale (juce::jmin ((float) display.getWidth() / box.x, (float) display.getHeight() / box.y))
        , x (((float) display.getWidth() - box.x * scale) / 2.0f)
        , y (((float) display.getHeight() - box.y * scale) / 2.0f)
    {
    }

    bool shows (juce::Point<float> at, juce::Colour colour) const
    {
        return corvane::testing::pixelMatches (image, juce::roundToInt (x + at.x * scale),
                                               juce::roundToInt (y + at.y * scale), colour, 12);
    }
};

// Angles run clockwise from the top, on a circle of radius 100 about (122, 124): 0 degrees is
// (122, 24) and -90 is (22, 124). The cosine is subtracted because y grows downwards.
juce::Point<float> onGauge (float degrees)
{
    const float a = juce::degreesToRadians (degrees);
    return { 122.0f + 100.0f * std::sin (a), 124.0f - 100.0f * std::cos (a) };
}

TEST_F (EditorFixture, TheGaugeArcEndsWhereTheReductionSaysInEveryTheme)
{
    auto& gauge = display<GaugeDisplay>();
    struct Case
    {
        float ceiling, drive;
        std::vector<float> goldAt, plainAt;
    };
    // With a full-scale input the reduction is drive minus ceiling, so -24 and 24 give 48 dB. The
    // two stated ends fit an arc sweeping 205 degrees from -120: 3 dB are 0.2 of it, ending at
    // -79, and 48 dB the whole, ending at 85. Probes keep some degrees away from the ends, such as
    // -85 and -72 around -79.
    const Case cases[] = {
        { 0.0f, 0.0f, {}, { -115.0f, -90.0f, 0.0f } },                 // no reduction: no arc
        { -3.0f, 0.0f, { -115.0f, -85.0f }, { -72.0f, 0.0f, 80.0f } }, // 3 dB: to -79 degrees
        { -24.0f, 24.0f, { -115.0f, 0.0f, 80.0f }, {} },               // 48 dB: to 85 degrees
    };
    for (const auto& c : cases)
    {
        set (processor, ids::ceiling, c.ceiling);
        set (processor, ids::drive, c.drive);
        processLevel (1.0f);
        for (const auto theme : allThemes)
        {
            // The scoped theme comes first because themeRole is given no theme, and the expected
            // gold has to match the theme being painted.
            const corvane::testing::ScopedTheme scoped (theme);
            const auto gold = drawing::Scene::themeRole (limiterScene().root, "--value-arc-gold");
            const PaintedDisplay painted (gauge, { 240.0f, 205.0f }, theme);
            for (const float a : c.goldAt)
                EXPECT_TRUE (painted.shows (onGauge (a), gold))
                    << c.ceiling << " at " << a << " theme " << theme;
            for (const float a : c.plainAt)
                EXPECT_FALSE (painted.shows (onGauge (a), gold))
                    << c.ceiling << " at " << a << " theme " << theme;
        }
    }
}

TEST_F (EditorFixture, TheLevelsFillFromTheirMeters)
{
    auto& levels = display<LevelsDisplay>();
    const auto gold = drawing::Scene::themeRole (limiterScene().root, "--value-arc-gold");
    const auto olive = drawing::Scene::themeRole (limiterScene().root, "--selected-olive-bg");
    const auto track = drawing::Scene::themeRole (limiterScene().root, "--knob-dark-high");
    // The horizontal middles of the input, reduction and output bars, in view box units.
    const float inX = 21.0f, grX = 69.0f, outX = 117.0f;

    processLevel (0.0f); // silence: no bar anywhere
    {
        // The probe at 320 lies just above the -48 dB mark at 323, where even a short bar would
        // cover the track colour.
        const PaintedDisplay painted (levels, { 190.0f, 380.0f }, tokens::currentTheme());
        for (const float x : { inX, grX, outX })
            EXPECT_TRUE (painted.shows ({ x, 320.0f }, track)) << x;
    }
    set (processor, ids::ceiling, 0.0f); // full scale in and out, no reduction
    processLevel (1.0f);
    {
        const PaintedDisplay painted (levels, { 190.0f, 380.0f }, tokens::currentTheme());
        for (const float x : { inX, outX })
        {
            // A full-scale bar begins at 38 and changes colour at -3 dB, which levelTop puts at
            // 66.5. So 42 and 61 must be gold, while 70 and everything probed below it is olive.
            EXPECT_TRUE (painted.shows ({ x, 42.0f }, gold)) << x;
            EXPECT_TRUE (painted.shows ({ x, 61.0f }, gold)) << x;
            EXPECT_TRUE (painted.shows ({ x, 70.0f }, olive)) << x;
            EXPECT_TRUE (painted.shows ({ x, 320.0f }, olive)) << x;
        }
        EXPECT_TRUE (painted.shows ({ grX, 45.0f }, track));
    }
    set (processor, ids::ceiling, -17.0f); // 17 dB of reduction fills the bar
    processLevel (1.0f);
    {
        const PaintedDisplay painted (levels, { 190.0f, 380.0f }, tokens::currentTheme());
        // The reduction bar is probed close to both ends, at 45 and 322, because a partly filled
        // bar would miss one of them.
        EXPECT_TRUE (painted.shows ({ grX, 45.0f }, gold));
        EXPECT_TRUE (painted.shows ({ grX, 322.0f }, gold));
    }
}

/** The editor in a window, where a tick's repaints show in the next paint pass. */
struct WindowedEditor : EditorFixture
{
    WindowedEditor()
    {
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    // Runs before the base fixture destroys the editor, so the window is gone by then.
    ~WindowedEditor() override { editor->removeFromDesktop(); }

    /** A display's area in editor pixels at 1050 x 700. */
    template <typename Kind>
    juce::Rectangle<float> areaOf()
    {
        // Display bounds are relative to the canvas, whose transform carries them into editor
        // pixels: the gauge's 180-pixel square at (977, 367) becomes about 134 pixels wide at
        // (727, 273).
        return display<Kind>().getBounds().toFloat().transformedBy (editor->canvas().getTransform());
    }
};

TEST_F (WindowedEditor, AMeterChangeRepaintsTheGaugeAndLevelsButNeverTheCurve)
{
    processor.prepareToPlay (48000.0, 512);
    // Repaints are tracked in cells of 8 pixels, so the allowed area grows by one cell and the
    // forbidden one below shrinks by one. Cells that straddle an edge then cannot fail the test.
    const auto followers = areaOf<GaugeDisplay>().getUnion (areaOf<LevelsDisplay>()).expanded (8.0f);
    const auto curve = areaOf<CurveDisplay>().reduced (8.0f);
    // Calls the timer's handler directly, so the test decides when a tick happens.
    const auto tick = [this] { editor->timerCallback(); };
    const auto level = [this] (int attempt)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        // The level differs with the attempt number, 2 for attempt 0, 1 for attempt 1 and about
        // 0.67 for attempt 2, so that a repeated attempt still moves the meters.
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 2.0f / (float) (attempt + 1), 512);
        processor.processBlock (buffer, midi);
    };
    const auto cells = dynamics::testing::repaintedCleanlyAfter (
        *editor, level, tick,
        [&] (const auto& c) { return !c.empty() && dynamics::testing::allWithin (c, followers); });
    // Without this check the loop below would pass on an empty list and prove nothing.
    EXPECT_FALSE (cells.empty());
    for (const auto cell : cells)
    {
        const juce::Point<float> centre ((float) cell.x * 8.0f + 4.0f, (float) cell.y * 8.0f + 4.0f);
        EXPECT_TRUE (followers.contains (centre)) << "cell " << cell.x << "," << cell.y;
        EXPECT_FALSE (curve.contains (centre)) << "cell " << cell.x << "," << cell.y;
    }
    const auto idle = [] (const auto& c) { return c.empty(); };
    // A tick with no new audio must repaint nothing at all, so an idle editor costs no painting.
    EXPECT_TRUE (dynamics::testing::repaintedCleanlyAfter (
                     *editor, [] (int) {}, tick, idle)
                     .empty());
}

TEST_F (EditorFixture, PaintsInEveryThemeWithTheCompareLetter)
{
    const juce::File folder (CORVANE_LIMITER_ARTIFACTS);
    folder.createDirectory();
    set (processor, ids::drive, 6.0f);
    // Gives the gauge and the bars something to show, since a drive of 6 dB takes a level of 0.8
    // above the default ceiling.
    processLevel (0.8f);
    for (const auto theme : allThemes)
    {
        const corvane::testing::ScopedTheme scoped (theme);
        const auto image = corvane::testing::paintInTheme (*editor, theme);
        EXPECT_EQ (image.getWidth(), 1050);
        corvane::testing::writePng (
            image, folder.getChildFile (juce::String ("editor-") + tokens::themeId (theme) + ".png"));
        EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
        const auto panel = drawing::Scene::themeRole (limiterScene().root, "--panel");
        // The scale from design pixels to the 1050 by 700 image: the probe at (1300, 920), inside
        // the output region, lands on pixel (967, 684).
        const float s = 700.0f / 941.0f;
        EXPECT_TRUE (corvane::testing::pixelMatches (image, juce::roundToInt (1300 * s),
                                                     juce::roundToInt (920 * s), panel, 6))
            << theme;
    }
    // The slot letter beside "Compare" changes from A to B, and nothing else there.
    const auto letter = juce::Rectangle<float> (1340, 876, 20, 20) * (700.0f / 941.0f);
    // Both pictures use the same theme and the same clip, so a difference between them comes from
    // the click.
    const auto a = corvane::testing::paintInTheme (*editor, 1).getClippedImage (letter.toNearestInt());
    click ("Compare");
    const auto b = corvane::testing::paintInTheme (*editor, 1).getClippedImage (letter.toNearestInt());
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    // Asks for more than a few changed pixels, so that a stray one does not pass for a new letter.
    EXPECT_GT (differing, 4);
}
} // namespace
} // namespace corvane::limiter
