/*
 * Drives the real processor and editor together, changing state through plain parameter values or
 * through clicks on named targets, then reading back what the editor did. The results are checked
 * at several depths: parameter values and gestures, the layers chosen for a state, pixels of the
 * painted face, and the counters of the layer and comb caches. Most tests build a Fixture of their
 * own, and the table tests build a new one for each row where changes would otherwise add up.
 * Where a check depends on the editor's periodic work, the test calls tick itself, so the order of
 * change, tick and check matters.
 */
#include "effects/flanger/editor/FlangerEditor.h"

#include "effects/face/FaceSlots.h"
#include "effects/face/FaceText.h"
#include "effects/face/FaceValue.h"
#include "effects/flanger/FlangerParameters.h"
#include "testing/AudioThreadChecks.h"
#include "testing/EditorFixture.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"
#include "testing/ParameterGestures.h"
#include "testing/PlainValues.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace corvane::flanger
{
namespace
{
using corvane::testing::openCallOut;
using corvane::testing::plainValue;
using corvane::testing::setPlain;
namespace face = ::corvane::drawing;

/** The real processor with its editor at the default size. */
struct Fixture : testing::EditorFixture<Processor, Editor>
{
    Fixture()
        : EditorFixture (Editor::defaultWidth, Editor::defaultHeight)
    {
    }

    juce::AudioProcessorValueTreeState& state() { return processor.parameterState(); }
    float value (const char* id) { return plainValue (state(), id); }
    void set (const char* id, float v) { setPlain (state(), id, v); }

    DrawingTarget& target (const juce::String& label)
    {
        auto* found = editor->findTarget (label);
        EXPECT_NE (found, nullptr) << label;
        return *found;
    }

    void press (const juce::String& label) { testing::clickCentre (target (label)); }

    /** The canvas and its knobs painted at one pixel a design unit. */
    juce::Image paintFace()
    {
        // The face is painted directly, without the transform that fits it into the editor, so a
        // pixel position here equals a design position. Tests that paint the whole editor must map
        // their points first.
        juce::Image image (juce::Image::ARGB, 1536, 1024, true);
        juce::Graphics g (image);
        editor->face().paintEntireComponent (g, false);
        return image;
    }

    /** The layers that the current state paints in place of the face's own. */
    std::set<int> swappedLayers()
    {
        // The set holds positions in the layers array, counted from 0, not the values stored
        // there. A position counts as swapped when variantLayer returns something other than the
        // base entry at that place.
        std::set<int> swapped;
        const auto* layers = face::faceValue()["layers"].getArray();
        const auto current = editor->layerState();
        for (int i = 0; i < layers->size(); ++i)
            if (editor->variantLayer (layers->getReference (i), i, current) != layers->getReference (i))
                swapped.insert (i);
        return swapped;
    }
};

juce::Colour roleColour (const char* role)
{
    // The colour is looked up afresh on each call, so a test that compares themes has to call this
    // while the wanted theme is in force.
    const auto c = face::faceValue()["roles"][role];
    return corvane::testing::colourOfRgb (c);
}

TEST (FlangerEditor, TheCanvasScalesIntoTheEditorAndStaysCentred)
{
    Fixture f;
    EXPECT_EQ (f.editor->face().getComponentID(), "flanger.face");
    EXPECT_EQ (f.editor->face().getBounds(), juce::Rectangle<int> (0, 0, 1536, 1024));
    // The scale is the smaller of width / 1536 and height / 1024. For 900 by 700 these are 0.586
    // and 0.684, so the width decides; the canvas becomes 600 high and the 100 spare pixels split
    // into 50 above and 50 below.
    const struct
    {
        int width, height;
        float scale;
        int x, y;
    } cases[] = {
        { 1050, 700, 0.68359375f, 0, 0 },
        { 600, 400, 0.390625f, 0, 0 },
        { 900, 700, 900.0f / 1536.0f, 0, 50 },
    };
    for (const auto& c : cases)
    {
        // Resizing changes only the transform of the face, whose own bounds stay 1536 by 1024, so
        // the placed rectangle has to be worked out through getTransform.
        f.editor->setSize (c.width, c.height);
        EXPECT_FLOAT_EQ (f.editor->faceScale(), c.scale) << c.width;
        const auto placed =
            juce::Rectangle<float> (0, 0, 1536, 1024).transformedBy (f.editor->face().getTransform());
        EXPECT_NEAR (placed.getX(), (float) c.x, 0.5f) << c.width;
        EXPECT_NEAR (placed.getY(), (float) c.y, 0.5f) << c.width;
        EXPECT_NEAR (placed.getWidth(), 1536.0f * c.scale, 0.01f) << c.width;
    }
}

TEST (FlangerEditor, TheFaceBuildsItsControlsFromTheDescriptions)
{
    Fixture f;
    // Every knob is live and named after its parameter.
    for (const auto* id :
         { "rate", "depth", "manual", "feedback", "lowCut", "highCut", "phase", "width", "output", "spread" })
    {
        auto* knob = f.editor->findKnob (juce::String ("flanger.parameter.") + id);
        ASSERT_NE (knob, nullptr) << id;
        EXPECT_TRUE (knob->connected) << id;
        EXPECT_EQ (knob->slider.getTooltip(), f.state().getParameter (id)->getName (100)) << id;
    }
    // The two ranges are face sliders, a 30-unit strip across the drawn track, not targets.
    EXPECT_EQ (f.editor->findTarget ("Mix"), nullptr);
    // Sliders are looked up with the ".control" suffix, while findKnob above takes the parameter's
    // name without it.
    auto* mix = f.editor->findSlider ("flanger.parameter.mix.control");
    ASSERT_NE (mix, nullptr);
    EXPECT_EQ (mix->getBounds(), juce::Rectangle<int> (51, 842, 170, 30));
    EXPECT_EQ (mix->getTooltip(), "Mix");
    EXPECT_NE (f.editor->findSlider ("flanger.parameter.stereoOffset.control"), nullptr);
    // The save button is not connected in the face, yet the preset wiring gives it its label.
    EXPECT_EQ (f.target ("Save preset").getTooltip(), "Save preset");
    EXPECT_EQ (f.target ("Cycle division").getTooltip(), "Cycle division");
    EXPECT_EQ (f.target ("Choose preset").getComponentID(), "flanger.preset");
    auto* plot = f.editor->face().findChildWithID ("flanger.region.plot");
    ASSERT_NE (plot, nullptr);
    EXPECT_EQ (plot->getBounds(), juce::Rectangle<int> (352, 194, 780, 353));
    // Both flags start as true, so the check passes only if the call clears them both. Clicks then
    // fall through the plot to whatever lies beneath it.
    bool children = true, self = true;
    plot->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
}

TEST (FlangerEditor, AKnobNamingNoParameterShowsItsDesignPositionDisabled)
{
    Processor processor;
    // The juce::var built from this pointer counts references to the object and so takes over its
    // ownership; deleting it here would free it twice.
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("id", "flanger.parameter.nothing.control");
    entry->setProperty ("index", 0);
    entry->setProperty ("minimum", 2.0);
    entry->setProperty ("maximum", 12.0);
    // 7 differs from both ends of the range 2 to 12, so a knob that ignored the position and
    // rested at either end would fail.
    entry->setProperty ("position", 7.0);
    DrawingKnob knob (processor, juce::var (entry));
    EXPECT_FALSE (knob.connected);
    EXPECT_FALSE (knob.slider.isEnabled());
    EXPECT_EQ (knob.slider.getTooltip(), "Not connected yet");
    EXPECT_DOUBLE_EQ (knob.slider.getMinimum(), 2.0);
    EXPECT_DOUBLE_EQ (knob.slider.getMaximum(), 12.0);
    EXPECT_DOUBLE_EQ (knob.slider.getValue(), 7.0);
}

TEST (FlangerEditor, TheRateKnobRestsWhileSyncedAndDrawsItsDisabledBody)
{
    Fixture f;
    auto* rate = f.editor->findKnob ("flanger.parameter.rate");
    ASSERT_NE (rate, nullptr);
    const juce::Point<int> body (441, 712); // below the centre, clear of the pointer
    const auto free = f.paintFace().getPixelAt (body.x, body.y);
    EXPECT_TRUE (rate->slider.isEnabled());

    // The rate is still drawn and readable while synced, so the test checks three things after the
    // tick: the enabled flag, a drag that must have no effect, and the colour of the body.
    f.set (ids::sync, 1.0f);
    f.editor->tick();
    EXPECT_FALSE (rate->slider.isEnabled());
    const auto from = rate->slider.getLocalBounds().getCentre().toFloat();
    // A full press, drag and release of 60 pixels upwards must leave the rate at the 0.25 Hz it
    // started with.
    testing::mouseDown (rate->slider, from);
    testing::mouseDrag (rate->slider, from, from.translated (0.0f, -60.0f));
    testing::mouseUp (rate->slider, from, from.translated (0.0f, -60.0f));
    EXPECT_FLOAT_EQ (f.value (ids::rate), 0.25f);
    const auto synced = f.paintFace().getPixelAt (body.x, body.y);
    EXPECT_TRUE (testing::pixelMatches (f.paintFace(), body.x, body.y, roleColour ("--raised"), 3));
    EXPECT_NE (free, synced);

    f.set (ids::sync, 0.0f);
    f.editor->tick();
    EXPECT_TRUE (rate->slider.isEnabled());
}

TEST (FlangerEditor, AKnobDragIsOneGesture)
{
    Fixture f;
    testing::ParameterGestures gestures (f.processor);
    auto* depth = f.editor->findKnob ("flanger.parameter.depth");
    ASSERT_NE (depth, nullptr);
    const auto from = depth->slider.getLocalBounds().getCentre().toFloat();
    // The five drag steps are all measured from the same starting point, reaching 30 pixels up.
    // However many steps there are, the gesture begins at the press and ends at the release.
    testing::mouseDown (depth->slider, from);
    for (int i = 1; i <= 5; ++i)
        testing::mouseDrag (depth->slider, from, from.translated (0.0f, -6.0f * (float) i));
    testing::mouseUp (depth->slider, from, from.translated (0.0f, -30.0f));
    EXPECT_EQ (gestures.begun.size(), 1u);
    // Comparing the two lists checks which parameters ended as well as how many, so a gesture
    // closed on the wrong parameter fails.
    EXPECT_EQ (gestures.ended, gestures.begun);
    EXPECT_GT (f.value (ids::depth), 75.0f);
}

TEST (FlangerEditor, ASteadySignalRepaintsOnlyTheMetersThenNothing)
{
    Fixture f;
    std::vector<juce::Rectangle<int>> areas;
    f.editor->repaintWatch = [&areas] (juce::Rectangle<int> area) { areas.push_back (area); };
    const juce::Rectangle<int> whole (0, 0, 1536, 1024);
    const auto meters = face::meterBounds();
    EXPECT_TRUE (whole.contains (meters) && meters.getWidth() < 100);

    f.editor->tick();
    // The first tick repaints the whole canvas. That entry stays at index 0 of the list, which is
    // why the loop over the meter areas below starts at 1.
    ASSERT_EQ (areas, std::vector<juce::Rectangle<int>> { whole });
    // The flanged output takes a while to settle; until then only the meters move.
    int quiet = 0;
    // quiet counts blocks in a row that add no repaint, and falls back to 0 at each block that
    // adds one. Three in a row end the loop; 400 blocks bound it if the signal never settles.
    for (int block = 0; block < 400 && quiet < 3; ++block)
    {
        const auto before = areas.size();
        f.play (0.5f);
        quiet = areas.size() == before ? quiet + 1 : 0;
    }
    EXPECT_EQ (quiet, 3);
    // Without at least one area after the first, the loop below would have nothing to compare and
    // would pass without testing the meters.
    ASSERT_GT (areas.size(), 1u);
    for (size_t i = 1; i < areas.size(); ++i)
        EXPECT_EQ (areas[i], meters) << i;
    EXPECT_GT (f.editor->meters()[0], 0.1f);

    // Once the peaks stop, a meter falls by a tenth a tick, each quarter dB repainting the box.
    juce::AudioBuffer<float> silence (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 400 && f.processor.peak (0) > 0.0; ++block)
    {
        // processBlock writes its output into the same buffer, so what is left of the effect's
        // tail must be cleared before each pass or it would be fed back as input.
        silence.clear();
        f.processor.processBlock (silence, midi);
    }
    ASSERT_EQ (f.processor.peak (0), 0.0);
    // Only the processor has run during the silence, not the editor's tick, so the meter still
    // holds its old level here. The next tick must bring it to nine tenths of that.
    const float held = f.editor->meters()[0];
    areas.clear();
    f.editor->tick();
    EXPECT_FLOAT_EQ (f.editor->meters()[0], held * 0.9f);
    EXPECT_EQ (areas, std::vector<juce::Rectangle<int>> { meters });

    // The view repaints the whole canvas once.
    areas.clear();
    f.press ("TIME VIEW");
    f.editor->tick();
    EXPECT_EQ (f.editor->graphView(), 1);
    // Only the first area is compared with the whole canvas, so meter repaints that follow it do
    // not fail the test.
    ASSERT_FALSE (areas.empty());
    EXPECT_EQ (areas.front(), whole);
}

TEST (FlangerEditor, EachStateSwapsOnlyItsOwnLayers)
{
    struct Case
    {
        const char* what;
        std::function<void (Fixture&)> change;
        std::set<int> swapped;
    };
    // Each row lists the full set of swapped positions, so an extra layer fails as surely as a
    // missing one. Rows can share a position: negative swaps 49 and 50, inverted swaps 49 and 51.
    const Case cases[] = {
        { "base", [] (Fixture&) {}, {} },
        { "classic", [] (Fixture& f) { f.set (ids::throughZero, 0.0f); }, { 13, 14, 17, 18 } },
        { "tape", [] (Fixture& f) { f.set (ids::variant, 1.0f); }, { 15, 16, 17, 18 } },
        { "multi-stage", [] (Fixture& f) { f.set (ids::variant, 2.0f); }, { 17, 18, 19, 20 } },
        { "negative", [] (Fixture& f) { f.set (ids::feedback, -40.0f); }, { 49, 50 } },
        { "inverted", [] (Fixture& f) { f.set (ids::invert, 1.0f); }, { 49, 51 } },
        { "triangle", [] (Fixture& f) { f.set (ids::shape, 1.0f); }, { 34, 35, 36, 37 } },
        { "random", [] (Fixture& f) { f.set (ids::waveExtra, 3.0f); }, { 34, 35, 42, 43 } },
        { "sync", [] (Fixture& f) { f.set (ids::sync, 1.0f); }, { 44, 45 } },
        { "time view", [] (Fixture& f) { f.press ("TIME VIEW"); }, { 31 } },
        { "compare B", [] (Fixture& f) { f.press ("Compare B"); }, { 9 } },
        { "subtle", [] (Fixture& f) { f.set (ids::voicing, 0.0f); }, { 22, 23 } },
        { "extreme", [] (Fixture& f) { f.set (ids::voicing, 2.0f); }, { 23, 24 } },
        { "mono", [] (Fixture& f) { f.set (ids::stereoMode, 0.0f); }, { 26, 27 } },
        { "cross", [] (Fixture& f) { f.set (ids::stereoMode, 2.0f); }, { 27, 28 } },
        { "auto gain", [] (Fixture& f) { f.set (ids::autoGain, 1.0f); }, { 55, 56 } },
    };
    for (const auto& c : cases)
    {
        // A new fixture for each row starts from the base state again; otherwise the swaps of
        // earlier rows would show up in later ones.
        Fixture f;
        c.change (f);
        EXPECT_EQ (f.swappedLayers(), c.swapped) << c.what;
    }
}

TEST (FlangerEditor, TheModeTextsAreRecolouredOnlyWhereTheFaceSaysSo)
{
    struct Case
    {
        const char* what;
        float variant, throughZero;
        bool classicStrong, throughZeroStrong;
    };
    // Tape has no text variant: its button lights, the texts keep their base colours.
    const Case cases[] = { { "through-zero", 0.0f, 1.0f, false, true },
                           { "classic", 0.0f, 0.0f, true, false },
                           { "tape", 1.0f, 1.0f, false, true } };
    for (const auto& c : cases)
    {
        Fixture f;
        f.set (ids::variant, c.variant);
        f.set (ids::throughZero, c.throughZero);
        const auto image = f.paintFace();
        const auto strong = roleColour ("--text-strong");
        // Each rectangle encloses one label in design units. A label counts as strong when more
        // than 20 of its pixels lie near the strong colour, which leaves room for the blended
        // edges of the glyphs.
        const int classic = testing::pixelsNear (image, { 150, 199, 70, 28 }, strong, 6);
        const int throughZero = testing::pixelsNear (image, { 150, 323, 120, 28 }, strong, 6);
        EXPECT_EQ (classic > 20, c.classicStrong) << c.what << " " << classic;
        EXPECT_EQ (throughZero > 20, c.throughZeroStrong) << c.what << " " << throughZero;
    }
}

TEST (FlangerEditor, TheCompareSlotRendersTheCachedLayersOnce)
{
    Fixture f;
    f.paintFace();
    // Later counts are compared with this one, so the test does not depend on how many renders the
    // first paint needs.
    const auto first = f.editor->layerCache().renders;
    EXPECT_TRUE (f.editor->layerCache().key.startsWith ("dark|0,0,0,0,0,0,1,1,0"))
        << f.editor->layerCache().key;
    f.paintFace();
    EXPECT_EQ (f.editor->layerCache().renders, first);
    // Choosing slot B changes the sixth number of the key from 0 to 1. The two paints that follow
    // must share a single new render, as the second finds the key unchanged.
    f.press ("Compare B");
    f.paintFace();
    f.paintFace();
    EXPECT_EQ (f.editor->layerCache().renders, first + 1);
    EXPECT_TRUE (f.editor->layerCache().key.startsWith ("dark|0,0,0,0,0,1,1,1,0"));
}

TEST (FlangerEditor, TheFacePaintsTheStateInEveryTheme)
{
    Fixture f;
    const juce::File artifacts (CORVANE_FLANGER_ARTIFACTS);
    artifacts.createDirectory();
    // Maps a design position to a pixel of the editor, because the images below show the whole
    // editor at its own size and not the bare canvas.
    const auto at = [&f] (float x, float y)
    { return juce::Point<float> (x, y).transformedBy (f.editor->face().getTransform()).roundToInt(); };
    std::vector<juce::Colour> panels;
    for (const auto theme : testing::allThemes)
    {
        // The end of each pass leaves the variant at 1, so it has to go back to 0 before the next
        // theme is painted and checked.
        f.set (ids::variant, 0.0f);
        auto image = testing::paintInTheme (*f.editor, theme);
        testing::writePng (image, artifacts.getChildFile ("face-" + juce::String (theme) + ".png"));
        EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
        // The expected colours below are read from the face while this theme is active, so they
        // match the theme the image was painted in.
        const testing::ScopedTheme scoped (theme);
        const auto panel = roleColour ("--panel"), selected = roleColour ("--selected-strong-bg");
        panels.push_back (panel);
        const auto canvas = at (10, 1010), throughZero = at (60, 316), tape = at (60, 254);
        EXPECT_TRUE (testing::pixelMatches (image, canvas.x, canvas.y, panel, 3)) << theme;
        EXPECT_TRUE (testing::pixelMatches (image, throughZero.x, throughZero.y, selected, 3)) << theme;
        EXPECT_FALSE (testing::pixelMatches (image, tape.x, tape.y, selected, 3)) << theme;
        // The comb's floor and the well of the graph are drawn in the face's own colours.
        const auto well = at (352 + 70, 194 + 40);
        EXPECT_TRUE (testing::pixelMatches (image, well.x, well.y, roleColour ("--plugin-display-well"), 3))
            << theme;

        f.set (ids::variant, 1.0f);
        image = testing::paintInTheme (*f.editor, theme);
        EXPECT_TRUE (testing::pixelMatches (image, tape.x, tape.y, selected, 3)) << theme;
        EXPECT_FALSE (testing::pixelMatches (image, throughZero.x, throughZero.y, selected, 3)) << theme;
    }
    EXPECT_NE (panels[0], panels[1]);
    EXPECT_NE (panels[1], panels[2]);

    // The time view, synced, with the taps apart.
    f.set (ids::variant, 0.0f);
    f.set (ids::sync, 1.0f);
    f.set (ids::stereoOffset, 40.0f);
    f.press ("TIME VIEW");
    testing::writePng (testing::paintInTheme (*f.editor, 0), artifacts.getChildFile ("time-view.png"));
}

TEST (FlangerEditor, TheHeaderAndTheFooterShowTheNameAndTheBrandInEveryTheme)
{
    Fixture f;
    EXPECT_EQ (corvane::testing::textsNotShown (*f.editor, { "Flanger", "CorVane", "Flanger" }), "");
}

TEST (FlangerEditor, TheTextsShowTheLiveValues)
{
    Fixture f;
    f.set (ids::highCut, 12500.0f);
    f.set (ids::output, -0.0004f);
    auto& cache = face::faceTextCache();
    // The text cache is shared and may hold texts from earlier paints, so it is emptied first.
    // What it holds afterwards was drawn by the one paint below.
    cache.entries.clear();
    f.paintFace();
    std::set<juce::String> drawn;
    for (const auto& [key, entry] : cache.entries)
        drawn.insert (std::get<0> (key));
    // The output of -0.0004 dB must read as "0 dB" without a minus sign, and 12500 Hz as "12.5
    // kHz". The escaped bytes are UTF-8, so the strings go through fromUTF8 rather than the plain
    // constructor.
    for (const auto* text :
         { "0.25 Hz", "75 %", "5 ms", "40 %", "50 Hz", "12.5 kHz", "0 dB", "100 %", "50 %", "120", "1/2",
           "Stereo Offset  0 %", "Custom \xe2\x8c\x84", "4 \xe2\x8c\x83\xe2\x8c\x84" })
        EXPECT_EQ (drawn.count (juce::String::fromUTF8 (text)), 1u) << text;
    EXPECT_EQ (drawn.count (juce::String::fromUTF8 ("180\xc2\xb0")), 1u);
    EXPECT_EQ (drawn.count ("8 kHz"), 0u);
    // Not the factory values: the first preset holds an output of 3.2 dB.
    EXPECT_EQ (f.editor->presetLibrary().currentName(), "Custom");
}

TEST (FlangerEditor, TheCombCurvesAreRebuiltOnlyForSettingsOfTheResponse)
{
    Fixture f;
    f.paintFace();
    EXPECT_EQ (f.editor->combCache().rebuilds(), 1);
    // These settings are absent from responseKey, as is the stereo mode set below, so repainting
    // after each one must find the key unchanged and keep the count at 1.
    for (const auto* id : { ids::rate, ids::phase, ids::width, ids::stereoOffset })
    {
        f.set (id, 1.0f);
        f.paintFace();
    }
    f.set (ids::stereoMode, 2.0f);
    f.paintFace();
    EXPECT_EQ (f.editor->combCache().rebuilds(), 1);
    // Depth is part of the key, so this change must bring exactly one more rebuild.
    f.set (ids::depth, 20.0f);
    f.paintFace();
    EXPECT_EQ (f.editor->combCache().rebuilds(), 2);
    // The time view reads the parameters alone and leaves the comb as it is.
    f.press ("TIME VIEW");
    f.set (ids::feedback, -30.0f);
    f.paintFace();
    EXPECT_EQ (f.editor->combCache().rebuilds(), 2);
}

TEST (FlangerEditor, OpensAndClosesRepeatedlyWhileAudioRuns)
{
    Processor processor;
    processor.prepareToPlay (48000.0, 256);
    // Declared after the processor and therefore destroyed before it, so the audio never outlives
    // the object it runs on.
    const testing::BackgroundAudio audio (processor);
    for (int i = 0; i < 3; ++i)
    {
        // createEditor hands ownership to the caller. The unique_ptr deletes the editor at the end
        // of each pass, so it closes while the audio is still running.
        std::unique_ptr<Editor> editor (dynamic_cast<Editor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr);
        editor->setSize (Editor::minimumWidth, Editor::minimumHeight);
        for (int tick = 0; tick < 3; ++tick)
            editor->tick();
        testing::paintInTheme (*editor, testing::allThemes[i]);
    }
}

TEST (FlangerEditor, OptionTargetsActOnTheValuesAtTheClickInOneGestureEach)
{
    Fixture f;
    testing::ParameterGestures gestures (f.processor);
    for (const auto* label :
         { "Classic",      "Tape mode",       "Through-Zero",     "Multi-Stage mode",   "Subtle voicing",
           "Wide voicing", "Extreme voicing", "Mono stereo mode", "Stereo stereo mode", "Cross stereo mode",
           "Sine",         "Triangle",        "Square waveform",  "Saw waveform",       "Random waveform",
           "Positive",     "Negative",        "Inverted",         "Auto Gain",          "Tempo sync" })
    {
        const auto before = gestures.begun.size();
        f.press (label);
        // The count need only grow, because one click may begin gestures on several parameters:
        // Negative, for example, changes both feedback and invert.
        EXPECT_GT (gestures.begun.size(), before) << label;
        EXPECT_EQ (gestures.ended, gestures.begun) << label;
    }
    // The toggles and signs read the values when clicked, not when wired.
    f.set (ids::autoGain, 0.0f);
    f.press ("Auto Gain");
    EXPECT_FLOAT_EQ (f.value (ids::autoGain), 1.0f);
    f.press ("Auto Gain");
    EXPECT_FLOAT_EQ (f.value (ids::autoGain), 0.0f);
    // Negative must keep the size of the feedback and change its sign, from 40 to -40, and also
    // clear invert.
    f.set (ids::feedback, 40.0f);
    f.set (ids::invert, 1.0f);
    f.press ("Negative");
    EXPECT_FLOAT_EQ (f.value (ids::feedback), -40.0f);
    EXPECT_FLOAT_EQ (f.value (ids::invert), 0.0f);
    f.set (ids::variant, 1.0f);
    f.press ("Classic");
    EXPECT_FLOAT_EQ (f.value (ids::variant), 0.0f);
    EXPECT_FLOAT_EQ (f.value (ids::throughZero), 0.0f);
}

TEST (FlangerEditor, MenusAnswerThroughTheirHandlers)
{
    Fixture f;
    // The stages menu ticks the current count and sets the chosen one.
    auto stages = f.editor->stagesMenu();
    EXPECT_EQ (stages.menu.getNumItems(), 5);
    stages.answer (5);
    EXPECT_FLOAT_EQ (f.value (ids::stages), 4.0f);
    ASSERT_TRUE (testing::chooseMenuItem (f.target ("Stages"), 9));
    EXPECT_FLOAT_EQ (f.value (ids::stages), 4.0f); // clamped to the last choice
    ASSERT_TRUE (testing::chooseMenuItem (f.target ("Stages"), 1));
    EXPECT_FLOAT_EQ (f.value (ids::stages), 1.0f);

    // The division target does nothing while free, though it stays enabled.
    f.press ("Cycle division");
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    f.set (ids::sync, 1.0f);
    f.press ("Cycle division");
    // The menu opens through the message loop, so messages are run until one is there to dismiss.
    // The condition closes the menu in the same step, leaving none open for the checks below.
    EXPECT_TRUE (testing::runMessagesUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }));
    // Item numbers start at 1 and choices at 0, so answer 4 sets choice 3. Answer 0 is what a
    // popup menu gives when dismissed without a choice, and it must leave the division alone.
    f.editor->divisionMenu().answer (4);
    EXPECT_FLOAT_EQ (f.value (ids::division), 3.0f);
    f.editor->divisionMenu().answer (0);
    EXPECT_FLOAT_EQ (f.value (ids::division), 3.0f);

    // Reset keeps bypass; the first preset then shows as edited.
    f.set (ids::bypass, 1.0f);
    f.set (ids::depth, 10.0f);
    f.editor->moreOptionsMenu().answer (1);
    EXPECT_FLOAT_EQ (f.value (ids::depth), 75.0f);
    EXPECT_FLOAT_EQ (f.value (ids::sync), 0.0f);
    EXPECT_FLOAT_EQ (f.value (ids::bypass), 1.0f);
    EXPECT_EQ (f.editor->presetLibrary().current, 0);
    EXPECT_EQ (f.editor->presetLibrary().currentName(), "Custom");
    ASSERT_TRUE (testing::chooseMenuItem (f.target ("More options"), 2));
    EXPECT_FLOAT_EQ (f.value (ids::bypass), 0.0f);
    f.editor->onToggle (7);
    EXPECT_FLOAT_EQ (f.value (ids::bypass), 0.0f);
}

TEST (FlangerEditor, TheTypedTempoIsClampedAndZeroOrLessChangesNothing)
{
    const struct
    {
        const char* typed;
        float tempo;
    } cases[] = { { "500", 300.0f }, { "12", 30.0f }, { "97.5", 97.5f },
                  { "abc", 120.0f }, { "0", 120.0f }, { "0.0", 120.0f } };
    for (const auto& c : cases)
    {
        Fixture f;
        // A component only shows once it is visible and held by a desktop window, so both steps
        // come before the click that opens the call-out.
        f.editor->addToDesktop (0);
        f.editor->setVisible (true);
        f.press ("Tempo fallback");
        ASSERT_TRUE (testing::runMessagesUntil ([] { return openCallOut() != nullptr; })) << c.typed;
        auto* entry = dynamic_cast<juce::TextEditor*> (openCallOut()->getChildComponent (0));
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (entry->getText(), "120");
        entry->setText (c.typed);
        testing::pressKey (*entry, juce::KeyPress (juce::KeyPress::returnKey));
        // The call-out closes through the message loop too, so the tempo is read only after it has
        // gone.
        EXPECT_TRUE (testing::runMessagesUntil ([] { return openCallOut() == nullptr; })) << c.typed;
        EXPECT_FLOAT_EQ (f.value (ids::tempo), c.tempo) << c.typed;
    }
}
} // namespace
} // namespace corvane::flanger
