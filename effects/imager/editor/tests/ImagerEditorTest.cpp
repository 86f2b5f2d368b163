/*
 * Drives the real processor and editor through parameter writes, played audio, timer ticks,
 * synthetic mouse drags and menu callbacks, then checks the pixels painted, the parameters written
 * back and the areas repainted. A fixture owns both objects, and time passes only through explicit
 * calls to tick(), so results depend on tick counts and not on a clock. The display tests skip the
 * editor and paint one display at scale 1 from a hand-made state, so design coordinates serve as
 * pixel coordinates. Expected colours come from the same embedded palette the displays read,
 * blended by hand where a tint lies over a background.
 */
#include "effects/imager/editor/ImagerEditor.h"

#include "effects/face/FaceValue.h"
#include "effects/imager/ImagerParameters.h"
#include "plugin/drawing/RepaintCellMask.h"
#include "plugin/editor/Appearance.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace corvane::imager
{
namespace
{
/** The real processor with its editor at the default size. */
struct Fixture
{
    // Declared ahead of the editor because the editor keeps a reference to it, so it has to be
    // constructed first and destroyed last.
    Processor processor;
    std::unique_ptr<Editor> editor;

    Fixture()
    {
        processor.prepareToPlay (48000.0, 512);
        // createEditor() passes ownership to the caller as the JUCE base type; the cast gives
        // access to tick(), findTarget() and the other members the tests call.
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        editor->setSize (Editor::defaultWidth, Editor::defaultHeight);
    }
    ~Fixture() { editor.reset(); }

    // Reads the plain value in the parameter's own unit, not the 0 to 1 value a host sees. The id
    // has to exist, since JUCE returns a null pointer for an unknown one.
    float value (const juce::String& id) const
    {
        return processor.parameterState().getRawParameterValue (id)->load();
    }

    // Takes a plain value and converts it to the normalised range that setValueNotifyingHost()
    // expects. The round trip through a normalised float can shift the last digits, so the width
    // and crossover checks below allow 0.002.
    void set (const juce::String& id, float plain)
    {
        auto* p = processor.parameterState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    // Picks a menu item without opening a popup: it calls the "choose" function stored in the
    // target's "menuChoice" property. A failed ASSERT leaves only this helper, so the calling test
    // carries on and reports its own checks too.
    void choose (const juce::String& label, int item)
    {
        auto* target = editor->findTarget (label);
        ASSERT_NE (target, nullptr) << label;
        auto choice = target->getProperties()["menuChoice"];
        ASSERT_TRUE (choice.getDynamicObject() != nullptr) << label;
        const juce::var argument (item);
        choice.getDynamicObject()->invokeMethod ("choose",
                                                 juce::var::NativeFunctionArgs (choice, &argument, 1));
    }

    /** A design point in editor pixels. */
    juce::Point<int> at (float x, float y) const
    {
        // At the default size the scale is 1050 / 1536 = 700 / 1024, about 0.684, so design point
        // (600, 480) lands on editor pixel (410, 328).
        return juce::Point<float> (x, y).transformedBy (editor->face().getTransform()).roundToInt();
    }

    /** Blocks of a sine pair through the processor, as a host's audio would arrive. */
    void play (int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < 512; ++i)
            {
                // The phase runs on across the blocks of one call and starts again at zero on the
                // next call. At 48 kHz a step of 0.05 radians is a tone of about 382 Hz. The right
                // channel carries the same wave at 0.3 of the level, so mid and side both have
                // signal.
                const float x = 0.5f * std::sin ((float) (b * 512 + i) * 0.05f);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, 0.3f * x);
            }
            processor.processBlock (buffer, midi);
        }
    }

    /** The curve editor's press, drag and release at design points. */
    void dragCurve (juce::Point<float> from, juce::Point<float> to)
    {
        // Mouse events are relative to the component they hit, so the curve's own position is
        // subtracted from the design points first.
        auto& curve = editor->curve();
        const auto origin = curve.getPosition().toFloat();
        testing::mouseDown (curve, from - origin);
        testing::mouseDrag (curve, from - origin, to - origin);
        testing::mouseUp (curve, from - origin, to - origin);
    }
};

// The flat blend a translucent fill should leave: each channel moves from base towards top by
// alpha, and the top colour's own alpha is dropped. For example (13, 24, 35) under (24, 198, 212)
// at 0.16 gives about (15, 52, 63).
juce::Colour over (juce::Colour base, juce::Colour top, float alpha)
{
    return base.interpolatedWith (top.withAlpha (1.0f), alpha);
}

/** The displays' palette, installed here so a test that opens no editor reads it too. */
juce::var palette()
{
    drawing::setFaceSource (&imagerResource, { "displays_json" });
    return drawing::faceValue();
}

juce::Colour paletteInk (const char* key)
{
    const auto v = palette()[key];
    return corvane::testing::colourOfRgb (v);
}

/** One display painted alone at scale 1, design units, over black. */
template <typename Paint>
juce::Image paintDisplay (Paint paint, const DisplayState& state)
{
    // The opaque black fill gives translucent paint a known base; without it the pixels would keep
    // partial alpha and could not be compared with an opaque colour.
    juce::Image image (juce::Image::ARGB, 1536, 1024, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    paint (g, palette(), state);
    return image;
}

TEST (ImagerFace, ThemesPaintTheirOwnFace)
{
    Fixture f;
    const struct
    {
        tokens::Theme theme;
        juce::Colour face, well;
    } cases[] = { { 1, juce::Colour (20, 28, 36), juce::Colour (13, 24, 35) },
                  { 0, juce::Colour (236, 231, 223), juce::Colour (16, 32, 42) },
                  { 2, juce::Colour (30, 38, 40), juce::Colour (10, 28, 32) } };
    for (const auto& c : cases)
    {
        const auto image = testing::paintInTheme (*f.editor, c.theme);
        ASSERT_EQ (image.getWidth(), 1050);
        ASSERT_EQ (image.getHeight(), 700);
        // One probe lies on the bare face, the other inside the curve's well, where a band tint at
        // 0.16 opacity covers the background. The tint is the same in the three themes, so only
        // the well colour beneath it changes.
        const auto face = f.at (10.0f, 500.0f), well = f.at (600.0f, 480.0f);
        EXPECT_TRUE (testing::pixelMatches (image, face.x, face.y, c.face, 3)) << c.theme;
        EXPECT_TRUE (testing::pixelMatches (image, well.x, well.y,
                                            over (c.well, juce::Colour (24, 198, 212), 0.16f), 4))
            << c.theme << " " << image.getPixelAt (well.x, well.y).toDisplayString (true);
    }
}

TEST (ImagerFace, OpensAndClosesRepeatedlyAndKeepsScreenshots)
{
    Processor processor;
    for (int i = 0; i < 3; ++i)
    {
        // Each editor is destroyed at the end of its pass, before the next one opens on the same
        // processor. setSize() is not called here, so the editor has to arrive at its default size
        // by itself.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        EXPECT_EQ (editor->getWidth(), Editor::defaultWidth);
        EXPECT_EQ (editor->getHeight(), Editor::defaultHeight);
    }
    Fixture f;
    f.set ("width1", 30.0f);
    f.set ("width4", 170.0f);
    f.set ("solo3", 1.0f);
    for (int t = 0; t < 6; ++t)
    {
        // Two blocks are 1024 samples, about 21 ms at 48 kHz. They go in before the tick so that
        // the timer code finds fresh audio each time and the saved pictures show live meters and
        // traces.
        f.play (2);
        f.editor->tick();
    }
    const juce::File artifacts (CORVANE_IMAGER_ARTIFACTS);
    artifacts.createDirectory();
    for (const auto theme : testing::allThemes)
        EXPECT_TRUE (testing::writePng (testing::paintInTheme (*f.editor, theme),
                                        artifacts.getChildFile ("face-" + juce::String (theme) + ".png")));
    EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
}

TEST (ImagerFace, TheBackdropRendersOncePerKey)
{
    Fixture f;
    testing::paintInTheme (*f.editor, 1);
    // Counted after a first paint, so the cache is already filled. The repeat paint and the width
    // change must then leave the count alone, while "mode", which the face's "when" conditions do
    // test, must add exactly one render.
    const int first = f.editor->backdropCache().renders;
    testing::paintInTheme (*f.editor, 1);
    f.set ("width2", 150.0f); // no "when" names it
    testing::paintInTheme (*f.editor, 1);
    EXPECT_EQ (f.editor->backdropCache().renders, first);
    f.set ("mode", 2.0f);
    testing::paintInTheme (*f.editor, 1);
    EXPECT_EQ (f.editor->backdropCache().renders, first + 1);
}

TEST (ImagerFace, AFaceLayerBelowAQuarterScaleRendersAtAQuarter)
{
    juce::Component component;
    component.setBounds (0, 0, 400, 200);
    drawing::BackdropCache entry;
    juce::Image target (juce::Image::ARGB, 40, 20, true);
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (0.1f));
    paintFaceLayer (entry, g, component, "test", { 0, 0, 400, 200 },
                    [] (juce::Graphics& ig) { ig.fillAll (juce::Colours::red); }, {});
    // The context scale of 0.1 is raised to 0.25, so 400 × 200 becomes 100 × 50, plus one pixel
    // each way. Rendering at the true scale would give a width near 41 instead.
    EXPECT_EQ (entry.alignedImage.getWidth(), 101);
    EXPECT_EQ (entry.alignedImage.getHeight(), 51);
}

TEST (ImagerFace, AFaceLayerTakesItsPixelPhaseFromThePaintRoot)
{
    // The editor sits one pixel into its window: at a scale of 1.5 that is half a device pixel,
    // which the window would see and the editor being painted does not.
    juce::Component window, editor, child;
    window.setBounds (0, 0, 300, 200);
    window.addAndMakeVisible (editor);
    editor.setBounds (1, 0, 200, 100);
    editor.addAndMakeVisible (child);
    child.setBounds (0, 0, 100, 50);
    juce::Image target (juce::Image::ARGB, 450, 300, true);
    // Paints the child into a fresh cache entry and returns the last part of its key, the
    // fractional device-pixel offset as "x,y". With a filled mask the offset counts from the
    // editor, where the child sits at 0. With an invalid mask it counts from the window: 1 × 1.5 =
    // 1.5, which leaves 0.50.
    auto phaseOf = [&] (bool editorIsRoot)
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (1.5f));
        if (editorIsRoot)
            drawing::fillRepaintCellMask (g, editor);
        else
            drawing::repaintCellMask().valid = false;
        drawing::BackdropCache entry;
        paintFaceLayer (entry, g, child, "test", { 0, 0, 100, 50 }, [] (juce::Graphics&) {}, {});
        return entry.alignedKey.fromLastOccurrenceOf ("|", false, false);
    };
    EXPECT_EQ (phaseOf (false), "0.50,0.00");
    EXPECT_EQ (phaseOf (true), "0.00,0.00");
    // The mask is shared state that outlives this test, so it is invalidated again before later
    // paints can take their phase from a component that no longer exists.
    drawing::repaintCellMask().valid = false;
}

TEST (ImagerFace, KnobReadoutsRoundAsTheFaceShowsThem)
{
    // Percent readouts round halves to the even neighbour: 82.5 shows 82 but 83.5 shows 84. Both
    // values are exact in a float, so they are true ties. The output level keeps one decimal, even
    // at zero.
    const std::tuple<const char*, float, const char*> cases[] = {
        { "output", -3.46f, "-3.5 dB" }, { "width1", 82.5f, "82 %" },     { "width3", 83.5f, "84 %" },
        { "output", 0.0f, "0.0 dB" },    { "width2", -200.0f, "-200 %" },
    };
    for (const auto& [id, value, text] : cases)
        EXPECT_EQ (drawing::knobReadout (id, value), text) << id << " " << value;
}

TEST (ImagerFace, OnlyTheFirstReadoutOfAKnobAndOnePresetNameDraw)
{
    // Texts in white on black: a box is drawn when it holds a bright pixel.
    auto node = [] (const char* extra, float y, juce::String when)
    {
        // The object is reference counted, and the var returned at the end takes it over. "extra"
        // decides whether the node is a preset name or a readout of the width1 knob; an empty
        // "when" leaves the condition out altogether.
        auto* o = new juce::DynamicObject();
        o->setProperty ("readout", true);
        o->setProperty ("x", 0);
        o->setProperty ("y", y);
        o->setProperty ("width", 200);
        o->setProperty ("height", 30);
        o->setProperty ("box", juce::Array<juce::var> { 0, y, 200, 30 });
        o->setProperty ("size", 24);
        o->setProperty ("colour", "rgb(255, 255, 255)");
        if (juce::String (extra) == "preset")
            o->setProperty ("class", "preset-name");
        else
            o->setProperty ("knob", "imager.parameter.width1.control");
        if (when.isNotEmpty())
        {
            auto* w = new juce::DynamicObject();
            w->setProperty ("param", "mode");
            juce::Array<juce::var> values;
            for (const auto& v : juce::StringArray::fromTokens (when, ",", ""))
                values.add (v.getIntValue());
            w->setProperty ("values", values);
            o->setProperty ("when", juce::var (w));
        }
        return juce::var (o);
    };
    juce::Array<juce::var> texts { node ("knob", 0, "0"), node ("knob", 40, "2"), node ("preset", 80, "0"),
                                   node ("preset", 120, "1,2,3"), node ("preset", 160, "2") };
    juce::Image image (juce::Image::ARGB, 240, 200, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        // The first callback answers 2 for whichever parameter a "when" names, so lists containing
        // 2 hold and "0" fails. The second supplies the knob value, which knobReadout turns into
        // "82 %".
        const drawing::FaceTexts view { [] (const juce::String&) { return 2; },
                                        [] (const juce::String&) { return 82.5f; }, drawing::knobReadout,
                                        "Init" };
        drawing::paintFaceTexts (g, juce::var (texts), view);
    }
    // Scans the 200 × 30 box whose top is at y. The rows are 40 apart, so a text inside its own
    // box cannot count for its neighbour.
    auto drawn = [&image] (int y)
    {
        for (int py = y; py < y + 30; ++py)
            for (int px = 0; px < 200; ++px)
                if (image.getPixelAt (px, py).getBrightness() > 0.5f)
                    return true;
        return false;
    };
    EXPECT_TRUE (drawn (0));    // the knob's first readout, whatever its "when"
    EXPECT_FALSE (drawn (40));  // a second one of the same knob
    EXPECT_FALSE (drawn (80));  // a preset name whose "when" fails
    EXPECT_TRUE (drawn (120));  // the first that holds
    EXPECT_FALSE (drawn (160)); // one preset name per paint
}

TEST (ImagerDisplays, ASoloedColumnIsBrighter)
{
    DisplayState state;
    // Solo flags count from 0 and the palette's band inks from 1, so index 3 belongs to "band4".
    // Its tint rises from 0.16 to 0.34, while the Low column keeps 0.16 although another band is
    // soloed.
    state.settings.solo[3] = true;
    const auto image = paintDisplay (paintCurve, state);
    const auto well = paletteInk ("well");
    // Low column at 150 Hz, High column at 14 kHz, both clear of grid lines and the curve.
    EXPECT_TRUE (
        testing::pixelMatches (image, (int) curveX (64.0), 285, over (well, paletteInk ("band1"), 0.16f), 3));
    EXPECT_TRUE (testing::pixelMatches (image, (int) curveX (14000.0), 285,
                                        over (well, paletteInk ("band4"), 0.34f), 3));
}

TEST (ImagerDisplays, BandRangesReadAsTheFaceWritesThem)
{
    // The unit is written once, after the upper end, even where the ends differ: 120 to 1200 reads
    // "120 – 1.2 kHz". From 1000 up a value is shown in kHz with at most one decimal and no
    // trailing zero. Here 1.25 rounds up to 1.3, unlike the knob readouts, which would round a tie
    // to even.
    const std::tuple<double, double, const char*> cases[] = {
        { 20, 120, "20 – 120 Hz" },    { 120, 1200, "120 – 1.2 kHz" },  { 1200, 8000, "1.2 – 8 kHz" },
        { 8000, 20000, "8 – 20 kHz" }, { 20, 400, "20 – 400 Hz" },      { 400, 4000, "400 – 4 kHz" },
        { 4000, 16000, "4 – 16 kHz" }, { 16000, 20000, "16 – 20 kHz" }, { 1250, 3333, "1.3 – 3.3 kHz" },
    };
    // fromUTF8 is needed because the dash lies outside ASCII, which is what the plain String
    // constructor expects.
    for (const auto& [low, high, text] : cases)
        EXPECT_EQ (bandRangeText (low, high), juce::String::fromUTF8 (text));
}

TEST (ImagerDisplays, MetersAndGaugeShowTheirValues)
{
    const auto teal = paletteInk ("teal"), track = paletteInk ("track");
    // The gauge's far end (at +110°) and a bar's top.
    const juce::Point<int> arcEnd { (int) std::lround (1287.0 + 76.0 * std::sin (1.85)),
                                    (int) std::lround (822.0 - 76.0 * std::cos (1.85)) };
    const struct
    {
        double width, peak;
        juce::Colour arc;
        bool barFull;
    } cases[] = { { 0.0, 0.001, track, false }, { 200.0, 1.0, teal, true } };
    // The arc is probed at 1.85 radians, about 106°, just short of its end, which is pixel (1360,
    // 843). Width 0 leaves the bare track there and width 200 covers it. A peak of 0.001 is -60 dB
    // and leaves the bar's top empty, while 1.0, or 0 dB, fills it.
    for (const auto& c : cases)
    {
        DisplayState state;
        state.width = c.width;
        state.peaks = { c.peak, c.peak, c.peak, c.peak };
        const auto image = paintDisplay (paintMeters, state);
        EXPECT_TRUE (testing::pixelMatches (image, arcEnd.x, arcEnd.y, c.arc, 3)) << c.width;
        EXPECT_TRUE (testing::pixelMatches (image, 1116, 732, c.barFull ? teal : paletteInk ("well"), 3))
            << c.peak;
    }
}

TEST (ImagerDisplays, TheCorrelationMarkerStaysOnTheBar)
{
    // The position is linear, 1236 + 150 × c, so 0.63 lands on 1330.5. Values outside -1 to 1 stop
    // at the ends, 1086 and 1386.
    const std::pair<double, float> cases[] = { { -1.0, 1086.0f }, { 0.0, 1236.0f }, { 1.0, 1386.0f },
                                               { 0.63, 1330.5f }, { 3.0, 1386.0f }, { -7.0, 1086.0f } };
    for (const auto& [c, x] : cases)
        EXPECT_FLOAT_EQ (correlationMarkerX (c), x) << c;
}

TEST (ImagerDisplays, TheNewestTraceIsTheMostOpaque)
{
    std::array<ScopeTrace, 4> traces;
    for (size_t t = 0; t < 4; ++t)
        traces[t].push_back ({ 1150.0f + 40.0f * (float) t, 260.0f, 2.0f, 2.0f });
    // The state holds only a pointer to the traces, so the array has to stay alive until the paint
    // is done. Each trace is one 2 × 2 mark, 40 units from the next, and index 0 is the newest.
    DisplayState state;
    state.traces = &traces;
    const auto image = paintDisplay (paintScope, state);
    // Starts above the largest possible green of 1.0, so the first comparison passes and the later
    // ones test that each older mark is dimmer.
    float previous = 2.0f;
    for (size_t t = 0; t < 4; ++t)
    {
        const float green = image.getPixelAt (1151 + 40 * (int) t, 261).getFloatGreen();
        EXPECT_LT (green, previous) << t;
        previous = green;
    }
}

TEST (ImagerCurve, DraggingABandPointSetsItsWidthInOneGesture)
{
    Fixture f;
    int gestures = 0;
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        int& count;
        explicit Counter (int& c)
            : count (c)
        {
        }
        void parameterValueChanged (int, float) override {}
        // Counts gesture starts only, so one press, drag and release adds exactly one, however
        // many values change in between.
        void parameterGestureChanged (int, bool starting) override { count += starting ? 1 : 0; }
    } counter (gestures);
    auto* width1 = f.processor.parameterState().getParameter ("width1");
    width1->addListener (&counter);
    const auto low = bandPoint (f.processor.readSettings(), 0);
    f.dragCurve (low, { low.x, 230.0f });
    EXPECT_NEAR (f.value ("width1"), 200.0f, 0.002f);
    // The first drag moved the point, so its position is read again; a press at the old place
    // would lie outside the pick radius. The two drags end at the width limits, 200 and -200.
    const auto top = bandPoint (f.processor.readSettings(), 0);
    f.dragCurve (top, { top.x, 900.0f });
    EXPECT_NEAR (f.value ("width1"), -200.0f, 0.002f);
    EXPECT_EQ (gestures, 2);
    // The listener is a local object and the parameter lives on in the fixture, so it has to be
    // unregistered before it goes out of scope.
    width1->removeListener (&counter);
}

TEST (ImagerCurve, TiltHoldsTheInnerPointsAndLeavingRestoresThem)
{
    Fixture f;
    f.set ("width2", 130.0f);
    f.set ("width3", 90.0f);
    // This tick runs in mode 0, before Tilt is entered, so the editor has seen the widths 130 and
    // 90. The tick after the mode change overwrites both with the tilted widths, rounded to whole
    // percent.
    f.editor->tick();
    f.set ("mode", 1.0f);
    f.set ("width1", 40.0f);
    f.set ("width4", 160.0f);
    f.editor->tick();
    const auto tilted = ImagerEngine::effectiveWidths (f.processor.readSettings());
    EXPECT_NEAR (f.value ("width2"), std::nearbyint (tilted[1] * 100.0), 0.002f);
    EXPECT_NEAR (f.value ("width3"), std::nearbyint (tilted[2] * 100.0), 0.002f);

    const auto inner = bandPoint (f.processor.readSettings(), 1);
    const float before = f.value ("width2");
    // In Tilt the inner points are derived from the outer ones, so dragging one must not write its
    // parameter.
    f.dragCurve (inner, { inner.x, 250.0f });
    EXPECT_NEAR (f.value ("width2"), before, 0.002f);

    f.set ("width3", f.value ("width3") + 5.0f); // moved by hand while in Tilt: kept
    f.set ("mode", 0.0f);
    f.editor->tick();
    // Restoring is decided band by band: width2 still holds what Tilt wrote and returns to 130,
    // while width3 was changed since and keeps its new value.
    EXPECT_NEAR (f.value ("width2"), 130.0f, 0.002f);
    EXPECT_NEAR (f.value ("width3"), std::nearbyint (tilted[2] * 100.0) + 5.0f, 0.002f);
}

TEST (ImagerCurve, TheMidCrossoverKeepsItsDistance)
{
    Fixture f;
    const struct
    {
        // With the low crossover at 300, a drag to 100 stops at 450, held off by its neighbour.
        // With it at 40 the stop is 300, the mid crossover's own lower limit. The third drag meets
        // neither limit and lands where it was dropped.
        float low, dragTo, expected;
    } cases[] = { { 300.0f, 100.0f, 450.0f }, { 40.0f, 100.0f, 300.0f }, { 120.0f, 2000.0f, 2000.0f } };
    for (const auto& c : cases)
    {
        f.set ("xover1", c.low);
        // Set back to 1200 on each pass, because the previous drag moved the line and the next
        // press has to hit it.
        f.set ("xover2", 1200.0f);
        const float x = curveX (1200.0);
        f.dragCurve ({ x, 480.0f }, { curveX (c.dragTo), 480.0f });
        EXPECT_NEAR (f.value ("xover2"), c.expected, 0.002f) << c.low << " " << c.dragTo;
    }
}

TEST (ImagerCurve, APressFarFromEveryPointStartsNoDrag)
{
    Fixture f;
    auto& curve = f.editor->curve();
    const auto low = bandPoint (f.processor.readSettings(), 0);
    // Around a band point 45 design units is too far and 30 is close enough. A crossover line is
    // still caught 5 units to its side. Band indices count from 0, crossover indices from 1, so
    // the 8 kHz line is 3.
    EXPECT_EQ (curve.pick (low + juce::Point<float> (0.0f, 45.0f)).kind, CurveEditor::Drag::none);
    const auto picked = curve.pick (low + juce::Point<float> (0.0f, 30.0f));
    EXPECT_EQ (picked.kind, CurveEditor::Drag::band);
    EXPECT_EQ (picked.index, 0);
    const auto line = curve.pick ({ curveX (8000.0) + 5.0f, 500.0f });
    EXPECT_EQ (line.kind, CurveEditor::Drag::crossover);
    EXPECT_EQ (line.index, 3);
}

TEST (ImagerTimer, LinkedBandsFollowTheChangedOne)
{
    Fixture f;
    f.set ("link1", 1.0f);
    f.set ("link3", 1.0f);
    // Gives the editor its baseline widths. A change is found by comparing with the previous tick,
    // so without this one it could not tell that width1 is the band that moved and width3 the one
    // to follow.
    f.editor->tick();
    f.set ("width1", 130.0f);
    f.editor->tick();
    EXPECT_NEAR (f.value ("width3"), 130.0f, 0.002f);
    EXPECT_NEAR (f.value ("width2"), 100.0f, 0.002f);
    EXPECT_NEAR (f.value ("width4"), 100.0f, 0.002f);
}

TEST (ImagerTimer, WhenAudioStopsTheMetersFallAndTheScopeEmpties)
{
    Fixture f;
    for (int t = 0; t < 6; ++t)
    {
        f.play (2);
        f.editor->tick();
    }
    // Traces and a clear peak must exist first, or the checks for emptying and falling further
    // down would prove nothing.
    ASSERT_FALSE (f.editor->scopeTraces()[0].empty());
    const double peak = f.editor->displayState().peaks[2];
    ASSERT_GT (peak, 0.1);
    int stalledAt = -1;
    for (int t = 1; t <= 20 && stalledAt < 0; ++t)
    {
        f.editor->tick();
        if (f.editor->isStalled())
            stalledAt = t;
    }
    // The scope counts as stalled on the 13th tick without new audio, about 0.43 s at 30 Hz.
    EXPECT_EQ (stalledAt, 13);
    const double before = f.editor->displayState().peaks[2];
    f.editor->tick();
    // Once stalled, a peak keeps 0.85 of its value per tick. After another 60 ticks that leaves
    // about 0.00006 of it; correlation and width must have settled near zero by then too.
    EXPECT_NEAR (f.editor->displayState().peaks[2], before * 0.85, 1e-12);
    for (const auto& trace : f.editor->scopeTraces())
        EXPECT_TRUE (trace.empty());
    for (int t = 0; t < 60; ++t)
        f.editor->tick();
    EXPECT_NEAR (f.editor->displayState().correlation, 0.0, 1e-3);
    EXPECT_NEAR (f.editor->displayState().width, 0.0, 1e-2);
}

TEST (ImagerTimer, RepaintsOnlyWhatMoved)
{
    Fixture f;
    std::vector<juce::Rectangle<int>> areas;
    f.editor->repaintWatch = [&areas] (juce::Rectangle<int> r) { areas.push_back (r); };
    f.editor->tick();
    ASSERT_EQ (areas.size(), 1u); // the first tick paints the face
    // Twenty ticks outlast the 13 it takes to notice that there is no audio, so the meters have
    // settled before the idle period is measured.
    for (int t = 0; t < 20; ++t)
        f.editor->tick(); // the meters learn there is no audio
    areas.clear();
    for (int t = 0; t < 20; ++t)
        f.editor->tick();
    EXPECT_TRUE (areas.empty()); // idle

    int ticksWithRepaints = 0, ticks = 0;
    for (int t = 0; t < 20; ++t)
    {
        f.play (2);
        // The count before the tick separates this tick's areas from earlier ones. A meter repaint
        // reports three areas together, and it may happen on no more than half of the ticks.
        const auto before = areas.size();
        f.editor->tick();
        ++ticks;
        if (areas.size() > before)
        {
            ++ticksWithRepaints;
            EXPECT_EQ (areas.size() - before, 3u);
        }
    }
    EXPECT_GT (ticksWithRepaints, 0);
    EXPECT_LE (ticksWithRepaints, ticks / 2);
    // These are design units, not editor pixels: the first area reaches x = 1491, beyond the
    // editor's width of 1050.
    const juce::Rectangle<int> meterRects[] = { { 1081, 218, 410, 236 },
                                                { 1080, 530, 420, 80 },
                                                { 1080, 680, 420, 210 } };
    for (const auto& area : areas)
        EXPECT_TRUE (area == meterRects[0] || area == meterRects[1] || area == meterRects[2]);
}

TEST (ImagerPresets, TenFactoryPresetsLoadAndSound)
{
    Fixture f;
    auto& library = f.editor->presetLibrary();
    const juce::StringArray expected { "Init",      "Wide and Clear", "Mono Bass", "Tight Low End",
                                       "Airy Top",  "Vocal Focus",    "Wide Mix",  "Narrow Mix",
                                       "Tilt Open", "Mid Side Open" };
    juce::StringArray names;
    for (const auto& preset : library.entries)
    {
        names.add (preset.name);
        EXPECT_TRUE (preset.isFactory);
        EXPECT_EQ (preset.category, "Factory");
        // No preset stores "bypass", so loading one cannot switch the module on or off.
        EXPECT_EQ (preset.values.count ("bypass"), 0u);
    }
    EXPECT_EQ (names, expected); // the retired "Pan Law Natural" is not offered
    for (int i = 0; i < (int) library.entries.size(); ++i)
    {
        SCOPED_TRACE (library.entries[(size_t) i].name);
        ASSERT_TRUE (library.load (i));
        f.processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        double energy = 0.0;
        for (int block = 0; block < 20; ++block)
        {
            for (int s = 0; s < 512; ++s)
            {
                // The channels carry different tones, about 382 and 237 Hz, so a preset that
                // favours mid or side still has material. At unity gain 20 blocks hold an energy
                // near 2560, so the limit of 100 accepts a loss of about 14 dB.
                buffer.setSample (0, s, 0.5f * std::sin ((float) (block * 512 + s) * 0.05f));
                buffer.setSample (1, s, 0.5f * std::sin ((float) (block * 512 + s) * 0.031f));
            }
            f.processor.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < 512; ++s)
                {
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, s)));
                    energy += buffer.getSample (c, s) * buffer.getSample (c, s);
                }
        }
        EXPECT_GT (energy, 100.0);
    }
    // Index 8 counts from 0 in the list above, which makes it "Tilt Open"; mode 1 is Tilt.
    ASSERT_TRUE (library.load (8));
    EXPECT_EQ (f.value ("mode"), 1.0f);
    EXPECT_NEAR (f.value ("width1"), 40.0f, 0.002f);
    EXPECT_NEAR (f.value ("width4"), 160.0f, 0.002f);
    EXPECT_EQ (library.currentName(), "Tilt Open");
}

TEST (ImagerMenus, ThemesScopeAndBypass)
{
    Fixture f;
    // Item ids 21, 22 and 23 stand for themes 1, 0 and 2. Each choice must reach both the saved
    // appearance and the theme in use. The run ends on 21, so theme 1 is what stays in the shared
    // file.
    const std::pair<int, tokens::Theme> themes[] = { { 21, 1 }, { 22, 0 }, { 23, 2 }, { 21, 1 } };
    for (const auto& [item, theme] : themes)
    {
        f.choose ("More", item);
        EXPECT_EQ (plugin::loadAppearance().theme, theme) << item;
        EXPECT_EQ (tokens::currentTheme(), theme) << item;
    }

    f.set ("scope", 1.0f);
    auto menu = f.editor->scopeMenu();
    juce::PopupMenu::MenuItemIterator items (menu.menu);
    juce::StringArray ticked;
    while (items.next())
        if (items.getItem().isTicked)
            ticked.add (items.getItem().text);
    EXPECT_EQ (ticked, juce::StringArray { "Polar" });
    // Menu ids start at 1, since JUCE reports 0 for a dismissed popup, so item 3 stores the value
    // 2.
    f.choose ("Scope view", 3);
    EXPECT_EQ (f.value ("scope"), 2.0f);

    f.choose ("More", 10);
    EXPECT_EQ (f.value ("bypass"), 1.0f);
    f.choose ("More", 10);
    EXPECT_EQ (f.value ("bypass"), 0.0f);
}
} // namespace
} // namespace corvane::imager
