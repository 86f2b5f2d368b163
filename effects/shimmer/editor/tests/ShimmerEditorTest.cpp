/*
 * Drives a real processor and its editor without a host and checks what a user would see or
 * change: repainted areas, graph bars, texts, menus, mouse gestures and theme colours. The fixture
 * steps the editor by hand and logs each reported repaint under the number of its tick, so repaint
 * cadences can be checked exactly. Parameters go in as plain values or through simulated clicks
 * and drags, and are read back from the processor. Painting goes into images whose pixels are
 * compared with the theme's colours or with each other. Legend, fade and readout texts are checked
 * as plain functions, with no editor.
 */
#include "effects/shimmer/editor/ShimmerEditor.h"

#include "design/tokens/Theme.h"
#include "effects/face/FaceSlots.h"
#include "effects/face/FaceValue.h"
#include "effects/shimmer/ShimmerParameters.h"
#include "testing/AudioThreadChecks.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"
#include "testing/ParameterGestures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace corvane::shimmer
{
namespace
{
constexpr corvane::tokens::Theme dorvik = 0, dark = 1, dorvikDark = 2;
// In design units, not editor pixels: the logged repaint areas equal this even while the editor is
// 1050 by 700.
const juce::Rectangle<int> wholeCanvas { 0, 0, Editor::designWidth, Editor::designHeight };

// Reads the value in the parameter's own units, such as 70 for a feedback of 70 %. The id must
// exist, since the pointer is used without a check.
float plain (Processor& processor, const juce::String& id)
{
    return processor.parameterState().getRawParameterValue (id)->load();
}

// The host-facing setter takes 0 to 1, so the plain value is converted first, which also snaps it
// to the parameter's range. No gesture is begun or ended here, so tests that count gestures go
// through the controls instead.
void setPlain (Processor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** The real processor with its editor at the default size; every tick's repaints logged with
    the tick's number since the editor opened. */
struct Fixture
{
    struct Repaint
    {
        int tick;
        juce::Rectangle<int> area;
    };

    Processor processor;
    std::unique_ptr<Editor> editor;
    std::vector<Repaint> repaints;
    int ticks = 0;

    Fixture()
    {
        processor.setPlayConfigDetails (2, 2, 48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        editor->setSize (1050, 700);
        // Installed after setSize, so repaints caused by the first layout are not logged. The
        // lambda holds this, which ties the editor's life to the fixture's.
        editor->repaintWatch = [this] (juce::Rectangle<int> area) { repaints.push_back ({ ticks, area }); };
    }
    // Members die in reverse order, so repaints and ticks would go before the editor, whose
    // repaintWatch writes to them. Dropping the editor first keeps that callback's targets alive
    // for as long as it can be called.
    ~Fixture() { editor.reset(); }

    void tick (int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // Counted before the call, so a repaint made during the first tick is logged with tick
            // 1. The tests on cadence rely on this when they take the number modulo 3 or 6.
            ++ticks;
            editor->tick();
        }
    }

    /** Ticks until the first full repaint is behind and nothing else moves. */
    void settle()
    {
        // Twelve ticks contain turns of both cadences the tests look for, every third and every
        // sixth tick. Only the log is cleared; ticks keeps counting, so later modulo checks stay
        // in phase with the editor.
        tick (12);
        repaints.clear();
    }

    // ASSERT_NE returns from press alone, not from the calling test, so a missing label is
    // reported here and the test goes on with its next line.
    void press (const juce::String& label)
    {
        auto* target = editor->findTarget (label);
        ASSERT_NE (target, nullptr) << label;
        testing::click (*target, target->getLocalBounds().getCentre().toFloat());
    }

    // Works in whole blocks of 512, so samples is rounded up: 1024 gives two blocks, 1025 would
    // give three. The fixed seed makes the noise the same on each call. The buffer is filled anew
    // for each block because processBlock works in place.
    void process (int samples, float amplitude)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (7);
        for (int done = 0; done < samples; done += 512)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (c, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));
            processor.processBlock (buffer, midi);
        }
    }

    // Paints at once, with no message loop, so barsDrawn can be read straight after it. The image
    // has the editor's pixel size, not the design size.
    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
        return image;
    }

    // Counts exact matches only: a whole-canvas repaint that happens to cover the area is not
    // included.
    int repaintsOf (juce::Rectangle<int> area) const
    {
        return (int) std::count_if (repaints.begin(), repaints.end(),
                                    [area] (const Repaint& r) { return r.area == area; });
    }
};

// Looks the role up in the theme in force at the time of the call. To compare with another theme's
// image, a ScopedTheme has to be alive here, as in PaintsEveryThemeFromItsOwnSection.
juce::Colour roleColour (const char* role)
{
    const auto rgba = corvane::drawing::faceValue()["roles"][role];
    return corvane::testing::colourOfRgb (rgba);
}

// Takes design units and gives the editor pixel to probe. It relies on the editor's first child
// carrying the scaling transform.
juce::Point<int> onEditor (const Editor& editor, float x, float y)
{
    return juce::Point<float> (x, y)
        .transformedBy (editor.getChildComponent (0)->getTransform())
        .roundToInt();
}

TEST (ShimmerFace, OpensAtItsSizeWithTheFirstPresetAndScalesDown)
{
    Fixture f;
    EXPECT_EQ (f.editor->getWidth(), 1050);
    EXPECT_EQ (f.editor->getHeight(), 700);
    // 1050 / 0.68359375 and 700 / 0.68359375 give 1536 and 1024, and at 600 by 400 the scale
    // 0.390625 gives the same two numbers. Both sizes thus fit the canvas exactly in width and in
    // height.
    EXPECT_FLOAT_EQ (f.editor->faceScale(), 0.68359375f);
    EXPECT_EQ (f.editor->presetLibrary().currentName(), "Lush Glow");
    EXPECT_EQ (f.editor->face().getComponentID(), "shimmer.face");
    f.editor->setSize (600, 400);
    EXPECT_FLOAT_EQ (f.editor->faceScale(), 0.390625f);
    EXPECT_FLOAT_EQ (f.editor->face().getTransform().mat00, 0.390625f);
}

TEST (ShimmerFace, BuildsEveryKnobAndHorizontalSlidersOnParametersAndPlainRegions)
{
    Fixture f;
    const auto& controls = f.editor->controls();
    ASSERT_EQ (controls.knobs.size(), 8u);
    EXPECT_EQ (controls.targets.size(), 15u); // the two range targets are the sliders
    ASSERT_EQ (controls.sliders.size(), 2u);
    EXPECT_EQ (controls.regions.size(), 18u);
    auto& tree = f.processor.parameterState();
    for (const auto& knob : controls.knobs)
        EXPECT_NE (tree.getParameter (corvane::drawing::faceParameterId (knob->slider.getComponentID())),
                   nullptr);
    // The order counts: the drag test below takes sliders[0] to be feedback.
    const juce::StringArray sliderIds { "shimmer.parameter.feedback.control",
                                        "shimmer.parameter.mix.control" };
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ (controls.sliders[i]->getComponentID(), sliderIds[(int) i]);
        EXPECT_EQ (controls.sliders[i]->getSliderStyle(), juce::Slider::LinearHorizontal);
        EXPECT_EQ (controls.sliders[i]->getHeight(), 30);
    }
    // Regions must let clicks through to the controls they overlap, so only the flag for the
    // component itself is checked.
    for (const auto& region : controls.regions)
    {
        bool self = true, children = true;
        region->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self) << region->getComponentID();
    }
}

TEST (ShimmerFace, ASteadyFaceRepaintsNothingAndOneChangeRepaintsItWhole)
{
    Fixture f;
    // Audio runs before the first tick, so meters and graph have something new as well. The tick
    // must still report a single repaint of the whole canvas, with no separate ones for those
    // parts.
    f.process (4096, 0.5f);
    f.tick();
    ASSERT_EQ (f.repaints.size(), 1u);
    EXPECT_EQ (f.repaints[0].area, wholeCanvas);
    f.settle();
    f.tick (30);
    EXPECT_TRUE (f.repaints.empty());

    setPlain (f.processor, ids::feedback, 70.0f);
    f.tick (30);
    ASSERT_EQ (f.repaints.size(), 1u);
    EXPECT_EQ (f.repaints[0].area, wholeCanvas);
}

TEST (ShimmerFace, MetersRepaintOnEveryThirdTickOnlyForAQuarterDecibel)
{
    Fixture f;
    f.settle();
    const auto meters = corvane::drawing::meterBounds();
    struct Step
    {
        float peak;
        int repaints;
    };
    // 0.5 × 1.01 moves the reading by 0.09 dB, within its quarter-dB step.
    const Step steps[] = { { 0.5f, 1 }, { 0.505f, 0 }, { 0.6f, 1 } };
    for (const auto& step : steps)
    {
        f.repaints.clear();
        f.processor.peakLeft.store (step.peak);
        f.processor.peakRight.store (step.peak);
        // Nine ticks hold three meter turns, so a count of 1 also shows that the two turns after
        // the change stayed quiet.
        f.tick (9);
        EXPECT_EQ (f.repaintsOf (meters), step.repaints) << step.peak;
        EXPECT_EQ ((int) f.repaints.size(), step.repaints) << step.peak;
        for (const auto& repaint : f.repaints)
            EXPECT_EQ (repaint.tick % 3, 0);
    }
}

TEST (ShimmerFace, AMeterFallsToTheBottomInSixtySixTicks)
{
    Fixture f;
    f.processor.peakLeft.store (1.0f);
    f.tick();
    EXPECT_FLOAT_EQ (f.editor->meterLevels()[0], 1.0f);
    f.processor.peakLeft.store (0.0f);
    int ticks = 0;
    // The bound of 100 ends the loop should the level stop falling. A factor of 0.9 per tick would
    // give the expected count: 0.9 to the power 65 is about 0.00106, and to the power 66 about
    // 0.00095, the first value below 0.001.
    while (f.editor->meterLevels()[0] >= 0.001f && ticks < 100)
    {
        f.tick();
        ++ticks;
    }
    EXPECT_EQ (ticks, 66);
}

TEST (ShimmerFace, TheGraphRepaintsOnItsViewsCadenceOnlyWhenItsContentMoved)
{
    Fixture f;
    f.settle();
    const auto graph = corvane::drawing::graphLayerBounds();
    f.tick (12);
    EXPECT_EQ (f.repaintsOf (graph), 0);

    // One new meter entry moves the decay history.
    f.process (1024, 0.5f);
    // Twelve ticks hold two turns of the decay view. The first shows the new entries and the
    // second finds nothing new, hence exactly one repaint.
    f.tick (12);
    ASSERT_EQ (f.repaintsOf (graph), 1);
    EXPECT_EQ (f.repaints.back().tick % 6, 0);

    f.editor->chooseView (1);
    f.tick();
    // The repaint caused by changing the view is cleared away here, so that only those caused by
    // new audio are counted below.
    f.settle();
    f.process (8192, 0.5f);
    f.tick (6);
    ASSERT_GE (f.repaintsOf (graph), 1);
    // Reads as "if it is the graph, its tick is a multiple of 3"; repaints of other areas pass.
    // The six ticks above hold two such turns wherever the count stands.
    for (const auto& repaint : f.repaints)
        EXPECT_TRUE (repaint.area != graph || repaint.tick % 3 == 0) << repaint.tick;
}

TEST (ShimmerFace, KnobsFollowTheAlgorithmAndTheModulationSwitch)
{
    Fixture f;
    const auto knob = [&f] (const char* id) -> const kit::ControlSlider&
    {
        for (const auto& k : f.editor->controls().knobs)
            if (k->getComponentID() == juce::String ("shimmer.parameter.") + id)
                return k->slider;
        // The lambda returns a reference, so it has no null to answer with; an unknown id ends the
        // test with an exception instead.
        throw std::runtime_error (id);
    };
    struct Case
    {
        float algorithm, modulation;
        bool interval, motion;
    };
    // Interval is enabled for algorithm 0 alone among those tried, as the others bring their own
    // shift. The last case repeats the first to show that disabled knobs come back, not just that
    // they go.
    const Case cases[] = {
        { 0, 1, true, true }, { 1, 1, false, true }, { 1, 0, false, false }, { 0, 1, true, true }
    };
    for (const auto& c : cases)
    {
        setPlain (f.processor, ids::algorithm, c.algorithm);
        setPlain (f.processor, ids::modulation, c.modulation);
        f.tick();
        EXPECT_EQ (knob ("interval").isEnabled(), c.interval) << c.algorithm;
        EXPECT_EQ (knob ("rate").isEnabled(), c.motion) << c.modulation;
        EXPECT_EQ (knob ("depth").isEnabled(), c.motion) << c.modulation;
        EXPECT_TRUE (knob ("damping").isEnabled());
    }
}

TEST (ShimmerGraph, AnEmptyHistoryDrawsNoBarButTheLegend)
{
    Fixture f;
    const auto image = f.paint();
    EXPECT_EQ (f.editor->barsDrawn(), 0);
    // (352, 229) is the graph's corner on the canvas, and (650, 32) the legend's input dot within
    // the graph.
    const auto dot = onEditor (*f.editor, 352.0f + 650.0f, 229.0f + 32.0f);
    EXPECT_TRUE (testing::pixelMatches (image, dot.x, dot.y, roleColour ("--input"), 12));
}

TEST (ShimmerGraph, TheFrequencyViewOfASilentInputDrawsNoBar)
{
    Fixture f;
    f.editor->chooseView (1);
    // The third tick is the first turn on which this view can refresh its graph.
    f.tick (3);
    f.paint();
    EXPECT_EQ (f.editor->barsDrawn(), 0);
}

TEST (ShimmerGraph, BinsAreClampedToTheScaleAndFadeOutAtTheRightEdge)
{
    Fixture f;
    f.editor->chooseView (1);
    struct Case
    {
        int bin;
        float db;
        int bars;
    };
    // The floor itself draws nothing: -80 dB gives no bar, -79 dB gives one. At 0 dB bin 126 is
    // still visible while bin 127 has faded out completely. NaN has to count as no bar.
    const Case cases[] = { { 10, -80.0f, 0 }, { 10, -79.0f, 1 },
                           { 10, 0.0f, 1 },   { 127, 0.0f, 0 },
                           { 126, 0.0f, 1 },  { 10, std::numeric_limits<float>::quiet_NaN(), 0 } };
    for (const auto& c : cases)
    {
        // Everything else is put below the -80 dB floor, so the count depends on the one bin set
        // next. No tick runs between writing and painting, so these are the values that get drawn.
        for (auto& spectrum : f.editor->shownSpectra())
            spectrum.fill (-120.0f);
        f.editor->shownSpectra()[1][(size_t) c.bin] = c.db;
        f.paint();
        EXPECT_EQ (f.editor->barsDrawn(), c.bars) << c.bin << " at " << c.db;
    }

    // Above 0 dB a bin draws as it would at 0 dB.
    const auto at = [&f] (float db)
    {
        for (auto& spectrum : f.editor->shownSpectra())
            spectrum.fill (-120.0f);
        f.editor->shownSpectra()[0][20] = db;
        return f.paint();
    };
    const auto loud = at (12.0f), full = at (0.0f), quieter = at (-3.0f);
    const auto graph = juce::Rectangle<float> (352, 229, 800, 360)
                           .transformedBy (f.editor->face().getTransform())
                           .getSmallestIntegerContainer();
    const auto differences = [&graph] (const juce::Image& a, const juce::Image& b)
    {
        int n = 0;
        for (int y = graph.getY(); y < graph.getBottom(); ++y)
            for (int x = graph.getX(); x < graph.getRight(); ++x)
                n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return n;
    };
    // The second check gives the first its worth: it proves that the comparison does notice a
    // change of 3 dB in a single bin.
    EXPECT_EQ (differences (loud, full), 0);
    EXPECT_GT (differences (quieter, full), 0);
}

TEST (ShimmerGraph, DecayBarsSkipSilentRows)
{
    Fixture f;
    auto& history = f.editor->shownHistory();
    history.assign (500, { 0.0f, 0.0f, 0.0f });
    // 1.0e-7 is -140 dB and counts as silence although it is not zero, so this row gives two bars
    // and the other 499 give none.
    history[100] = { 0.1f, 1.0e-7f, 0.5f };
    f.paint();
    EXPECT_EQ (f.editor->barsDrawn(), 2);
}

TEST (ShimmerGraph, TheLegendNamesTheShiftOfTheAlgorithm)
{
    struct Case
    {
        int algorithm;
        float interval;
        const char* text;
    };
    // A plus sign is written for zero too, and whole numbers have no decimals. Algorithms 1 to 4
    // each get an interval that differs from the expected shift, so a legend that used the
    // parameter would fail.
    const Case cases[] = { { 0, 12.0f, "Shimmer (+12)" }, { 0, -3.5f, "Shimmer (-3.5)" },
                           { 0, 0.0f, "Shimmer (+0)" },   { 1, -5.0f, "Shimmer (+12)" },
                           { 2, -5.0f, "Shimmer (+7)" },  { 3, 1.0f, "Shimmer (+12)" },
                           { 4, 9.0f, "Shimmer (+0)" } };
    for (const auto& c : cases)
        EXPECT_EQ (drawing::shimmerLegend (c.algorithm, c.interval), c.text)
            << c.algorithm << " " << c.interval;
}

TEST (ShimmerGraph, TheFadeInterpolatesItsStops)
{
    const auto stops =
        juce::JSON::parse (R"([ { "offset": 0, "opacity": 1 }, { "offset": 0.55, "opacity": 0.8 },
                                               { "offset": 1, "opacity": 0 } ])");
    struct Case
    {
        float t, opacity;
    };
    // 0.275 is halfway from 0 to 0.55, so the opacity is halfway from 1 to 0.8, which is 0.9.
    // Likewise 0.775 lies midway between 0.55 and 1 and gives 0.4.
    const Case cases[] = {
        { 0.0f, 1.0f }, { 0.275f, 0.9f }, { 0.55f, 0.8f }, { 0.775f, 0.4f }, { 1.0f, 0.0f }
    };
    for (const auto& c : cases)
        EXPECT_NEAR (drawing::fadeOpacity (stops, c.t), c.opacity, 1e-5f) << c.t;
    // Two stops at one offset leave no width to interpolate over. At 0.5 the first stop already
    // qualifies and gives 0.3; 0.7 is past both, so the last one's 0.9 holds.
    const auto same =
        juce::JSON::parse (R"([ { "offset": 0.5, "opacity": 0.3 }, { "offset": 0.5, "opacity": 0.9 } ])");
    EXPECT_FLOAT_EQ (drawing::fadeOpacity (same, 0.5f), 0.3f);
    EXPECT_FLOAT_EQ (drawing::fadeOpacity (same, 0.7f), 0.9f);
    EXPECT_FLOAT_EQ (
        drawing::fadeOpacity (juce::JSON::parse (R"([ { "offset": 0, "opacity": 0.6 } ])"), 0.4f), 0.6f);
}

TEST (ShimmerTexts, ReadoutsOfRawValues)
{
    struct Case
    {
        const char* id;
        double value;
        const char* text;
    };
    // Damping and diffusion are stored as 0 to 1 and multiplied by 100, while feedback and mix are
    // already percentages. Zero semitones has no sign, unlike the legend's "+0". Trailing zeros
    // are dropped, and 999.5 still reads in Hz.
    const Case cases[] = { { "interval", 12.0, "+12 semitones" }, { "interval", -7.0, "-7 semitones" },
                           { "interval", 0.0, "0 semitones" },    { "highCut", 12000.0, "12 kHz" },
                           { "highCut", 999.5, "999.5 Hz" },      { "lowCut", 141.42, "141.42 Hz" },
                           { "rate", 0.25, "0.25 Hz" },           { "damping", 0.35, "35 %" },
                           { "diffusion", 0.655, "65.5 %" },      { "output", -3.25, "-3.25 dB" },
                           { "feedback", 85.0, "85 %" },          { "mix", 40.5, "40.5 %" } };
    for (const auto& c : cases)
        EXPECT_EQ (valueText (c.id, c.value), c.text) << c.id << " " << c.value;
}

/** The overlay's texts alone over the algorithm row, in one state. */
juce::Image algorithmRowTexts (const drawing::LayerState& state)
{
    juce::Image image (juce::Image::ARGB, 900, 120, true);
    juce::Graphics g (image);
    // Moves the canvas point (320, 600) to the image's corner, which is why the caption boxes
    // below subtract those numbers.
    g.setOrigin ({ -320, -600 });
    drawing::TextSources sources;
    // Constant answers keep the readouts the same in every image, so any difference comes from the
    // state alone.
    sources.readout = [] (const juce::String&) { return juce::String ("1"); };
    sources.raw = [] (const juce::String&) { return 1.0f; };
    drawing::paintTexts (g, state, sources);
    return image;
}

TEST (ShimmerTexts, OnlyTheAlgorithmRecoloursCaptions)
{
    Fixture f;
    const auto highlight = roleColour ("--accent-text");
    // The caption boxes of "Shimmer" and "Octave" in the image above.
    const juce::Rectangle<int> shimmerCaption (354 + 46 - 320, 626 - 600, 100, 52),
        octaveCaption (516 + 46 - 320, 26, 100, 52);
    const auto base = algorithmRowTexts ({ 0, 0, 0 });
    const auto octave = algorithmRowTexts ({ 1, 0, 0 });
    EXPECT_GT (testing::pixelsNear (base, shimmerCaption, highlight, 8), 0);
    EXPECT_EQ (testing::pixelsNear (base, octaveCaption, highlight, 8), 0);
    EXPECT_EQ (testing::pixelsNear (octave, shimmerCaption, highlight, 8), 0);
    EXPECT_GT (testing::pixelsNear (octave, octaveCaption, highlight, 8), 0);

    const auto same = [&base] (const juce::Image& other)
    {
        for (int y = 0; y < base.getHeight(); ++y)
            for (int x = 0; x < base.getWidth(); ++x)
                if (base.getPixelAt (x, y) != other.getPixelAt (x, y))
                    return false;
        return true;
    };
    EXPECT_TRUE (same (algorithmRowTexts ({ 0, 1, 0 }))) << "modulation off";
    EXPECT_TRUE (same (algorithmRowTexts ({ 0, 0, 1 }))) << "compare slot B";
}

TEST (ShimmerTexts, AMeterRepaintDrawsOnlyTheTextsBesideTheMeters)
{
    Fixture f;
    juce::Image image (juce::Image::ARGB, Editor::designWidth, Editor::designHeight, true);
    juce::Graphics g (image);
    drawing::TextSources sources;
    sources.readout = [] (const juce::String&) { return juce::String(); };
    sources.raw = [] (const juce::String&) { return 0.0f; };
    EXPECT_EQ (drawing::paintTexts (g, {}, sources), 45);
    // The clip stays reduced for the rest of this Graphics, so the full count has to be taken
    // first. Texts outside the clip are skipped and not counted.
    g.reduceClipRegion (corvane::drawing::meterBounds());
    EXPECT_EQ (drawing::paintTexts (g, {}, sources), 3); // "L", "R" and "OUT"
}

TEST (ShimmerFace, PaintsEveryThemeFromItsOwnSection)
{
    Fixture f;
    const juce::File artifacts (CORVANE_SHIMMER_ARTIFACTS);
    artifacts.createDirectory();
    const auto corner = onEditor (*f.editor, 8.0f, 130.0f);
    for (const auto theme : { dark, dorvik, dorvikDark })
    {
        const auto renders = f.editor->layerCache().renders;
        const auto image = testing::paintInTheme (*f.editor, theme);
        EXPECT_GT (f.editor->layerCache().renders, renders) << theme;
        // paintInTheme has already returned its image; this puts the theme in force again so that
        // roleColour reads the matching section.
        const testing::ScopedTheme scoped (theme);
        EXPECT_TRUE (testing::pixelMatches (image, corner.x, corner.y, roleColour ("--bg"), 3)) << theme;
        testing::writePng (image, artifacts.getChildFile ("face-" + juce::String (theme) + ".png"));
        EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
    }
    // A look-and-feel change must empty the cache key, so that layers drawn with the old look are
    // not taken for current ones.
    f.editor->sendLookAndFeelChange();
    EXPECT_TRUE (f.editor->layerCache().key.isEmpty());

    // Both views with content, for the eye.
    auto& history = f.editor->shownHistory();
    history.resize (Processor::meterRingSize);
    for (size_t k = 0; k < history.size(); ++k)
    {
        // Decays from 0.4 and starts afresh every 250 rows; 60 rows in, it is down to about 0.15.
        // The input shows as a burst in the first 20 rows of each stretch.
        const float level = 0.4f * std::exp (-(float) (k % 250) / 60.0f);
        history[k] = { k % 250 < 20 ? 0.3f : 0.0f, level, level * 0.5f };
    }
    testing::writePng (testing::paintInTheme (*f.editor, dark), artifacts.getChildFile ("decay-view.png"));
    f.editor->chooseView (1);
    for (size_t s = 0; s < 3; ++s)
        for (size_t j = 0; j < Editor::bands; ++j)
            f.editor->shownSpectra()[s][j] = -12.0f - 0.4f * (float) j - 8.0f * (float) s;
    testing::writePng (testing::paintInTheme (*f.editor, dark),
                       artifacts.getChildFile ("frequency-view.png"));
    EXPECT_GT (f.editor->barsDrawn(), 0);
}

// A call-out box is a desktop window of its own and not a child of the editor, so the desktop is
// searched. The answer is the first one found, or null, and is valid only until that box closes.
juce::CallOutBox* shownCallOut()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
            return box;
    return nullptr;
}

TEST (ShimmerTargets, TypedDecayInItsCallOutBox)
{
    Fixture f;
    struct Case
    {
        const char* typed;
        float decay;
    };
    // Typed numbers are clamped to 0.1 to 8, so "12" becomes 8 and ".05" becomes 0.1. "0" and "."
    // count as no entry and leave the 4 set before each case.
    const Case cases[] = { { "12", 8.0f }, { ".05", 0.1f }, { "0", 4.0f }, { ".", 4.0f }, { "2.5", 2.5f } };
    for (const auto& c : cases)
    {
        setPlain (f.processor, ids::decay, 4.0f);
        f.press ("Decay");
        ASSERT_TRUE (testing::runMessagesUntil ([] { return shownCallOut() != nullptr; }));
        auto* entry = dynamic_cast<juce::TextEditor*> (shownCallOut()->getChildComponent (0));
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (entry->getText(), "4");
        EXPECT_EQ (entry->getWidth(), 110);
        entry->setText (c.typed);
        entry->onReturnKey();
        EXPECT_NEAR (plain (f.processor, ids::decay), c.decay, 1e-4f) << c.typed;
        // The box goes away through the message loop. Without this wait the next case could find
        // the old box and type into it.
        ASSERT_TRUE (testing::runMessagesUntil ([] { return shownCallOut() == nullptr; })) << c.typed;
    }
}

TEST (ShimmerTargets, GraphViewChoiceAndMenu)
{
    Fixture f;
    auto* target = f.editor->findTarget ("Graph view");
    ASSERT_NE (target, nullptr);
    auto choice = target->getProperties()["menuChoice"];
    ASSERT_NE (choice.getDynamicObject(), nullptr);
    const auto choose = [&choice] (const juce::var* argument)
    {
        choice.getDynamicObject()->invokeMethod (
            "choose", juce::var::NativeFunctionArgs (choice, argument, argument ? 1 : 0));
    };
    const juce::var five (5), minusOne (-1);
    // The index is clamped to the two views: 5 selects view 1 and -1 selects view 0. A call
    // without an argument leaves the view as it is.
    choose (&five);
    EXPECT_EQ (f.editor->currentView(), 1);
    choose (nullptr);
    EXPECT_EQ (f.editor->currentView(), 1);
    choose (&minusOne);
    EXPECT_EQ (f.editor->currentView(), 0);

    // Menu ids start at 1, one above the view's number, because a popup menu answers 0 when it is
    // dismissed.
    ASSERT_TRUE (testing::chooseMenuItem (*target, 2));
    EXPECT_EQ (f.editor->currentView(), 1);
    const auto menu = f.editor->viewMenu();
    juce::PopupMenu::MenuItemIterator items (menu.menu);
    juce::StringArray texts;
    while (items.next())
    {
        texts.add (items.getItem().text);
        EXPECT_EQ (items.getItem().isTicked, items.getItem().itemID == 2);
    }
    EXPECT_EQ (texts, juce::StringArray ({ "Decay View", "Frequency View" }));
    menu.answer (1);
    EXPECT_EQ (f.editor->currentView(), 0);
    menu.answer (0);
    EXPECT_EQ (f.editor->currentView(), 0);
}

TEST (ShimmerTargets, MoreOptionsResetStepAndBypass)
{
    Fixture f;
    for (const bool bypassed : { false, true })
    {
        setPlain (f.processor, ids::bypass, bypassed ? 1.0f : 0.0f);
        const auto menu = f.editor->moreMenu();
        juce::PopupMenu::MenuItemIterator items (menu.menu);
        juce::StringArray texts;
        while (items.next())
        {
            texts.add (items.getItem().text);
            EXPECT_EQ (items.getItem().isTicked, bypassed && items.getItem().itemID == 3);
        }
        EXPECT_EQ (texts, juce::StringArray ({ "Reset parameters", "Next preset", "Bypass" }));
    }

    setPlain (f.processor, ids::feedback, 70.0f);
    setPlain (f.processor, ids::algorithm, 3.0f);
    f.editor->moreMenu().answer (1);
    EXPECT_NEAR (plain (f.processor, ids::feedback), 45.0f, 1e-3f);
    EXPECT_NEAR (plain (f.processor, ids::algorithm), 0.0f, 1e-3f);
    // Bypass was left on by the last pass of the loop above, and resetting must not touch it. The
    // menu's third item then switches it off.
    EXPECT_NEAR (plain (f.processor, ids::bypass), 1.0f, 1e-3f);
    EXPECT_EQ (f.editor->presetLibrary().currentName(), "Lush Glow");

    ASSERT_TRUE (testing::chooseMenuItem (*f.editor->findTarget ("More options"), 3));
    EXPECT_NEAR (plain (f.processor, ids::bypass), 0.0f, 1e-3f);
    f.editor->moreMenu().answer (2);
    EXPECT_EQ (f.editor->presetLibrary().currentName(), "Fifth Cloud");
}

TEST (ShimmerTargets, MenusAnsweredAfterTheEditorClosedDoNothing)
{
    Fixture f;
    auto more = f.editor->moreMenu();
    auto view = f.editor->viewMenu();
    setPlain (f.processor, ids::feedback, 70.0f);
    // The menus are held beyond the editor's life, as happens when a popup is answered late. Their
    // answers must notice that it is gone: feedback stays at 70 instead of being reset, and bypass
    // stays off.
    f.editor.reset();
    more.answer (1);
    more.answer (3);
    view.answer (2);
    EXPECT_NEAR (plain (f.processor, ids::feedback), 70.0f, 1e-3f);
    EXPECT_NEAR (plain (f.processor, ids::bypass), 0.0f, 1e-3f);
}

TEST (ShimmerTargets, LabelsToggleAndSelectInsideOneGesture)
{
    Fixture f;
    testing::ParameterGestures gestures (f.processor);
    f.press ("Modulation");
    EXPECT_NEAR (plain (f.processor, ids::modulation), 0.0f, 1e-3f);
    f.press ("Modulation");
    EXPECT_NEAR (plain (f.processor, ids::modulation), 1.0f, 1e-3f);
    f.press ("Reverse");
    EXPECT_NEAR (plain (f.processor, ids::algorithm), 4.0f, 1e-3f);
    f.press ("Fifth");
    EXPECT_NEAR (plain (f.processor, ids::algorithm), 2.0f, 1e-3f);
    // Four presses make four gestures, and the equal lists show that each one begun was also
    // ended. The compare press comes after this check and is not part of the count.
    EXPECT_EQ (gestures.begun.size(), 4u);
    EXPECT_EQ (gestures.begun, gestures.ended);
    f.press ("Compare B");
    EXPECT_EQ (f.editor->compareStore().activeSlot(), 1);
}

TEST (ShimmerTargets, KnobAndSliderDragsAreOneGestureAndADoubleClickResets)
{
    Fixture f;
    auto& controls = f.editor->controls();
    const kit::ControlSlider* damping = nullptr;
    for (const auto& knob : controls.knobs)
        if (knob->getComponentID() == "shimmer.parameter.damping")
            damping = &knob->slider;
    ASSERT_NE (damping, nullptr);
    auto& knob = const_cast<kit::ControlSlider&> (*damping);
    auto& slider = *controls.sliders[0];

    testing::ParameterGestures gestures (f.processor);
    const auto knobCentre = knob.getLocalBounds().getCentre().toFloat();
    testing::mouseDown (knob, knobCentre);
    testing::mouseDrag (knob, knobCentre, knobCentre.translated (0.0f, -60.0f));
    testing::mouseUp (knob, knobCentre, knobCentre.translated (0.0f, -60.0f));
    EXPECT_GT (plain (f.processor, ids::damping), 0.36f);

    // Ten pixels in from either end, at half of the slider's height of 30.
    const juce::Point<float> left (10.0f, 15.0f), right ((float) slider.getWidth() - 10.0f, 15.0f);
    testing::mouseDown (slider, left);
    testing::mouseDrag (slider, left, right);
    testing::mouseUp (slider, left, right);
    EXPECT_GT (plain (f.processor, ids::feedback), 80.0f);
    EXPECT_EQ (gestures.begun.size(), 2u);
    EXPECT_EQ (gestures.begun, gestures.ended);

    // Done after the gestures were counted, so it cannot disturb that check. It brings feedback
    // back to 45, the value "Reset parameters" also gives.
    testing::doubleClick (slider, left);
    EXPECT_NEAR (plain (f.processor, ids::feedback), 45.0f, 1e-3f);
}

TEST (ShimmerFace, OpensAndClosesWhileAudioRuns)
{
    Processor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    // Declared after the processor and therefore destroyed before it. It outlives all four
    // editors, so each of them opens, switches views, paints and closes with audio running.
    const testing::BackgroundAudio audio (processor);
    for (int i = 0; i < 4; ++i)
    {
        std::unique_ptr<Editor> editor (dynamic_cast<Editor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr);
        editor->setSize (600, 400);
        for (int tick = 0; tick < 4; ++tick)
        {
            editor->chooseView (tick % 2);
            editor->tick();
        }
        testing::paintInTheme (*editor, dark);
    }
}
} // namespace
} // namespace corvane::shimmer
