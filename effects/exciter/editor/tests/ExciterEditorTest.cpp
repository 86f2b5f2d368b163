/*
 * Runs the real processor and editor together and checks the face from outside: parameter values
 * after clicks, drags and keys, pixels of painted images, and the areas the editor asks to
 * repaint. Most tests build a Fixture, reach a control by its label or index, act on it through
 * the testing helpers, and read the result back from the parameter tree. Positions on the face or
 * graph go through the same transforms the editor paints with, so the pixel checks hold at the
 * window's size. The curves, texts and meter are also tested by calling the painting functions
 * directly.
 */
#include "effects/exciter/editor/ExciterEditor.h"
#include "effects/exciter/ExciterParameters.h"
#include "effects/face/FaceTextHelpers.h"
#include "plugin/controls/PolledAttachmentHub.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"
#include "testing/ParameterGestures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::exciter
{
namespace
{
constexpr corvane::tokens::Theme dorvik = 0, dark = 1, dorvikDark = 2;
// Parameter numbers expected in the recorded gestures. They agree with the places in the order
// array of TargetsDoWhatTheirLabelsSay, where bodyHz is 3 and mix is 9.
constexpr int bodyIndex = 3, airIndex = 4, mixIndex = 9, autoGainIndex = 10;

// Reads the value in the parameter's own units, such as Hz or percent, not as 0 to 1. The id must
// exist, since the pointer is used at once.
float plain (Processor& processor, const char* id)
{
    return processor.parameterState().getRawParameterValue (id)->load();
}

// setValueNotifyingHost takes 0 to 1, hence the conversion. No gesture is begun or ended, so the
// call acts like host automation and leaves the gesture lists alone.
void setPlain (Processor& processor, const char* id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** The real processor with its editor at the default size. */
struct Fixture
{
    // The processor is declared first and so outlives the editor, which has to be gone before the
    // processor it belongs to.
    Processor processor;
    std::unique_ptr<Editor> editor;

    Fixture()
    {
        processor.prepareToPlay (48000.0, 512);
        // createEditor passes ownership to the caller; the cast gives the tests access to the
        // members of Editor.
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        editor->setSize (Editor::defaultWidth, Editor::defaultHeight);
    }
    ~Fixture() { editor.reset(); }

    DrawingTarget& target (const juce::String& label)
    {
        auto* found = editor->findTarget (label);
        EXPECT_NE (found, nullptr) << label;
        return *found;
    }

    // Clicks the middle of the control in its own coordinates, so it works at whatever size the
    // editor has.
    void press (const juce::String& label)
    {
        auto& t = target (label);
        testing::click (t, t.getLocalBounds().getCentre().toFloat());
    }

    /** Calls the target property's "choose" with one argument, as a script would. */
    void choose (const juce::String& label, const char* property, const juce::var& argument)
    {
        auto object = target (label).getProperties()[property];
        // A failed ASSERT leaves this helper only, and the calling test carries on with its next
        // line.
        ASSERT_NE (object.getDynamicObject(), nullptr) << label << " " << property;
        // The arguments hold a pointer to argument and not a copy, which is fine because the
        // method runs before choose returns.
        object.getDynamicObject()->invokeMethod ("choose",
                                                 juce::var::NativeFunctionArgs (object, &argument, 1));
    }

    /** A face point in editor pixels. */
    juce::Point<int> at (juce::Point<float> face) const
    {
        return face.transformedBy (editor->face().getTransform()).roundToInt();
    }

    /** A graph point in editor pixels. */
    juce::Point<int> atGraph (float x, float y) const
    {
        // Two steps: graph units to face units with the painter's own transform, then face units
        // to editor pixels.
        return at (juce::Point<float> (x, y).transformedBy (drawing::graphTransform()));
    }
};

juce::Colour themeRole (corvane::tokens::Theme theme, const char* role)
{
    // The face table's own roles.
    if (juce::String (role) == "--face")
        return theme == dorvik ? juce::Colour (236, 231, 223)
               : theme == dark ? juce::Colour (24, 31, 38)
                               : juce::Colour (30, 38, 40);
    // A role not listed above gives transparent black.
    return {};
}

TEST (ExciterEditor, TheFaceScalesIntoTheWindowCentred)
{
    Fixture f;
    EXPECT_EQ (f.editor->getWidth(), 1050);
    EXPECT_EQ (f.editor->getHeight(), 700);
    // 1050 / 1536 and 700 / 1024 are both 0.68359375, so the default window fits the face without
    // a margin.
    EXPECT_FLOAT_EQ (f.editor->faceScale(), 0.68359375f);
    EXPECT_EQ (f.editor->face().getComponentID(), "exciter.face");
    // At 600 wide the scale is 600 / 1536 = 0.390625 and the face is 400 high. The second size has
    // 60 pixels to spare, which should become 30 above and 30 below.
    for (const auto& [width, height, scale] :
         { std::tuple { 600, 400, 0.390625f }, std::tuple { 600, 460, 0.390625f } })
    {
        f.editor->setSize (width, height);
        EXPECT_FLOAT_EQ (f.editor->faceScale(), scale);
        const auto origin = f.at ({ 0.0f, 0.0f });
        const auto end = f.at ({ Editor::faceWidth, Editor::faceHeight });
        EXPECT_EQ (origin.x, 0);
        // One pixel of tolerance, because both points are rounded to whole pixels.
        EXPECT_NEAR (origin.y, height - end.y, 1) << "centred vertically at " << height;
    }
}

TEST (ExciterEditor, EveryThemePaintsItsOwnFaceAndAThemeChangeRendersTheBackdropAgain)
{
    Fixture f;
    const auto folder = juce::File (CORVANE_EXCITER_ARTIFACTS);
    folder.createDirectory();
    for (const auto& [theme, name] : { std::pair { dark, "dark" }, std::pair { dorvik, "dorvik" },
                                       std::pair { dorvikDark, "dorvik-dark" } })
    {
        // Read again for each theme, so every single change of theme has to cause a rendering of
        // its own.
        const auto before = f.editor->backdrop().renders;
        const auto image = testing::paintInTheme (*f.editor, theme);
        EXPECT_GT (f.editor->backdrop().renders, before) << name;
        testing::writePng (image, folder.getChildFile (juce::String ("exciter-") + name + ".png"));
        // Asked after the painting, since the characters have to be drawn before a missing one can
        // show up.
        EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
        // A point close to the corner shows the plain face colour, which differs between the three
        // themes and so proves that the right one was painted.
        const auto corner = f.at ({ 8.0f, 8.0f });
        EXPECT_TRUE (testing::pixelMatches (image, corner.x, corner.y, themeRole (theme, "--face"), 6))
            << name;
    }
}

TEST (ExciterEditor, TheSyntheticCurvesFollowTheSettings)
{
    Fixture f;
    auto state = f.editor->faceState();
    // The index of the curve point nearest to a frequency, 62 for 120 Hz. Comparing two curves at
    // the same index cancels the wobble, which depends on the index alone.
    const auto at = [] (double hz)
    { return (size_t) juce::roundToInt (240.0 * std::log (hz / 20.0) / std::log (1000.0)); };
    const auto base = painting::responseCurves (state);
    // A smaller y is higher on the graph.
    auto more = state;
    // Raises the body bump from 8.4 to 37.8 dB. That passes the top of the graph, where graphY
    // clamps it, but the point still ends higher than before.
    more.low = 90.0;
    EXPECT_LT (painting::responseCurves (more)[2][at (state.bodyHz)], base[2][at (state.bodyHz)]);
    more = state;
    // High feeds the air curve as well as the response, so both are compared.
    more.high = 100.0;
    EXPECT_LT (painting::responseCurves (more)[1][at (state.airHz)], base[1][at (state.airHz)]);
    EXPECT_LT (painting::responseCurves (more)[2][at (state.airHz)], base[2][at (state.airHz)]);
    more = state;
    // Moving a bump must lift the curve at its new centre, which is why the comparison is made at
    // 500 Hz and not at the old frequency.
    more.bodyHz = 500.0;
    EXPECT_LT (painting::responseCurves (more)[2][at (500.0)], base[2][at (500.0)]);
    more = state;
    more.airHz = 2000.0;
    EXPECT_LT (painting::responseCurves (more)[2][at (2000.0)], base[2][at (2000.0)]);
    // In Delta the response scales with Excitement; at 0 it lies on the floor.
    more = state;
    more.layers.view = 2;
    more.excitement = 0.0;
    const auto flat = painting::responseCurves (more);
    for (const float y : flat[2])
        EXPECT_FLOAT_EQ (y, painting::graphY (-24.0));
    // At 100 percent the scaling multiplies by one, so Delta has to match the ordinary view point
    // for point.
    more.excitement = 100.0;
    EXPECT_EQ (painting::responseCurves (more)[2], base[2]);
}

TEST (ExciterEditor, TheHarmonicsViewDrawsBarsAndNoHandles)
{
    Fixture f;
    const auto handleCentre = f.at (f.editor->handle (0).position());
    // The middle of the first bar, x 171, and 5 units above its foot at 250. The digit's box ends
    // at 245, so the digit does not disturb the sample.
    const auto barPixel = f.atGraph (75.0f * 1 + 96.0f, 245.0f);

    // Painted before the view changes, as the reference for both comparisons below.
    const auto spectrum = testing::paintInTheme (*f.editor, dark);
    f.editor->setView (1);
    const auto harmonics = testing::paintInTheme (*f.editor, dark);
    const auto accent = juce::Colour (71, 219, 203);
    EXPECT_TRUE (testing::pixelMatches (harmonics, barPixel.x, barPixel.y, accent, 8));
    // Without this check the accent could have come from something that the spectrum view draws
    // there as well.
    EXPECT_FALSE (testing::pixelMatches (spectrum, barPixel.x, barPixel.y, accent, 8));
    // The handle disappears in the harmonics view, so the pixel at its centre has to change; which
    // colour it takes is left open.
    EXPECT_NE (spectrum.getPixelAt (handleCentre.x, handleCentre.y),
               harmonics.getPixelAt (handleCentre.x, handleCentre.y));
}

TEST (ExciterEditor, TapeInPlaceOfHarmonicChangesTheBackdropKeyAndLayersTwelveToFifteen)
{
    Fixture f;
    const auto harmonic = f.editor->faceState().layers;
    setPlain (f.processor, ids::mode, 1.0f);
    const auto tapeState = f.editor->faceState().layers;
    // Different keys are what keep the cache from showing one mode's backdrop for the other.
    EXPECT_NE (drawing::backdropKey (harmonic.keys()), drawing::backdropKey (tapeState.keys()));
    const auto face = drawing::faceValue();
    const auto* layers = face["layers"].getArray();
    ASSERT_NE (layers, nullptr);
    for (int i = 0; i < layers->size(); ++i)
    {
        const auto& layer = layers->getReference (i);
        // variantLayer hands back the layer it was given when no variant applies, so inequality
        // means that the layer was replaced.
        const bool swapped = drawing::variantLayer (face["variants"], layer, i, tapeState.keys()) != layer;
        // Checks every layer, so a variant on a wrong one fails as well. Adding a layer before
        // number 12 in the table moves these bounds.
        EXPECT_EQ (swapped, i >= 12 && i <= 15) << i;
    }
    const auto before = f.editor->backdrop().renders;
    testing::paintInTheme (*f.editor, dark);
    setPlain (f.processor, ids::mode, 0.0f);
    testing::paintInTheme (*f.editor, dark);
    // This fixture had painted neither mode before, so each of the two paints has to render a
    // backdrop once.
    EXPECT_EQ (f.editor->backdrop().renders, before + 2);
}

TEST (ExciterEditor, AHandleDragsItsFrequencyInOneGestureAndKeysStepIt)
{
    Fixture f;
    testing::ParameterGestures gestures (f.processor);
    auto& body = f.editor->handle (0);
    const auto centre = body.position();
    // The handle reacts beyond its drawn radius of 10: 15 units from the centre still hits, 30
    // does not.
    EXPECT_TRUE (body.hitTest ((int) centre.x + 15, (int) centre.y));
    EXPECT_FALSE (body.hitTest ((int) centre.x + 30, (int) centre.y));
    // Half way along the axis, x 415, where the logarithmic scale gives 20 * sqrt (1000) = 632 Hz.
    const auto graph =
        juce::Point<float> (60.0f + 710.0f * 0.5f, 100.0f).transformedBy (drawing::graphTransform());
    testing::mouseDown (body, centre);
    // Compared directly after the press and before any movement: one begin and one end are
    // expected by then.
    EXPECT_EQ (gestures.begun, std::vector<int> { bodyIndex });
    EXPECT_EQ (gestures.ended, std::vector<int> { bodyIndex });
    // Keeps y at the handle's centre, so the drag is purely horizontal and the frequency follows
    // x.
    testing::mouseDrag (body, centre, { graph.x, centre.y });
    EXPECT_NEAR (plain (f.processor, ids::bodyHz), 20.0 * std::sqrt (1000.0), 1.0); // mid-axis is 632 Hz
    testing::mouseUp (body, centre, { graph.x, centre.y });

    f.editor->setView (1);
    // In the harmonics view the mouse no longer finds the handle, yet the key presses below still
    // have to work.
    EXPECT_FALSE (f.editor->handle (1).hitTest ((int) f.editor->handle (1).position().x,
                                                (int) f.editor->handle (1).position().y));
    auto& air = f.editor->handle (1);
    const float start = plain (f.processor, ids::airHz);
    EXPECT_TRUE (testing::pressKey (air, juce::KeyPress (juce::KeyPress::upKey)));
    // The arrow adds 1 Hz. Shift with the left arrow then takes off 6, from start + 1 down to
    // start - 5.
    EXPECT_FLOAT_EQ (plain (f.processor, ids::airHz), start + 1.0f);
    EXPECT_TRUE (testing::pressKey (
        air, juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FLOAT_EQ (plain (f.processor, ids::airHz), start - 5.0f);
    // A key the handle has no use for must be reported as unhandled, so that it can travel on to
    // other components.
    EXPECT_FALSE (testing::pressKey (air, juce::KeyPress ('x')));
    (void) airIndex;
}

TEST (ExciterEditor, TypedFrequenciesTakeAKOfEitherCase)
{
    Fixture f;
    // The order of the rows matters: "250 Hz" sets the value that the rejected texts "0", "abc"
    // and "-30" must leave in place.
    const struct
    {
        const char* label;
        const char* id;
        const char* text;
        float expected;
    } rows[] = {
        { "Air Frequency", ids::airHz, "8k", 8000.0f },      { "Air Frequency", ids::airHz, "2.5K", 2500.0f },
        { "Air Frequency", ids::airHz, "8K", 8000.0f },      { "Body Frequency", ids::bodyHz, "120", 120.0f },
        { "Body Frequency", ids::bodyHz, "250 Hz", 250.0f }, { "Body Frequency", ids::bodyHz, "0", 250.0f },
        { "Body Frequency", ids::bodyHz, "abc", 250.0f },    { "Body Frequency", ids::bodyHz, "-30", 250.0f },
    };
    for (const auto& row : rows)
    {
        // One fixture serves all rows, so each starts from the value the row before it left.
        f.choose (row.label, "commitText", juce::String (row.text));
        EXPECT_FLOAT_EQ (plain (f.processor, row.id), row.expected) << row.text;
    }
}

TEST (ExciterEditor, ReadoutTexts)
{
    // One decimal at most, dropped when it is zero.
    for (const auto& [value, text] : { std::pair { 62.0, "62" }, std::pair { 48.5, "48.5" } })
        EXPECT_EQ (drawing::formatNumber (value, 1), text);
    // The unit is chosen before rounding: 999.6 is below 1000 and reads "1000 Hz", not "1.0 kHz".
    // Kilohertz show at least one decimal and up to three.
    for (const auto& [hz, text] :
         { std::pair { 8000.0, "8.0 kHz" }, std::pair { 8250.0, "8.25 kHz" }, std::pair { 999.6, "1000 Hz" },
           std::pair { 120.0, "120 Hz" }, std::pair { 15435.0, "15.435 kHz" } })
        EXPECT_EQ (drawing::frequencyText (hz), text);
    EXPECT_EQ (painting::peakText (0.0f), "-inf dB");
    EXPECT_EQ (painting::peakText (1.0f), "0.0 dB");
    EXPECT_EQ (painting::peakText (0.5f), "-6.0 dB");
    // A peak of 1e-5 is -100 dB, just under the limit of -99 dB.
    EXPECT_EQ (painting::peakText (1e-5f), "-inf dB");

    // A full meter at 0 dB, an empty one at -60 dB.
    juce::Image image (juce::Image::ARGB, 1536, 1024, true);
    // No editor is built in this test, so the exciter's face has to be selected before the meter
    // reads its table.
    useExciterFace();
    for (const auto& [peak, filled] : { std::pair { 1.0f, true }, std::pair { 0.001f, false } })
    {
        // Wipes the full meter of the first pass, whose accent would otherwise spoil the check of
        // the empty one.
        image.clear (image.getBounds());
        juce::Graphics g (image);
        painting::paintMeter (g, 0, peak);
        const auto bounds = drawing::readRect (drawing::at (drawing::faceValue()["meters"], 0)["bounds"]);
        const auto accent = drawing::colourFromSpec (drawing::faceValue()["sliderStyle"]["accent"]);
        // At 95 percent of the width and half the height the accent shows only when the meter is
        // nearly full, and the point lies clear of the rounded end's edge.
        const auto near = bounds.getRelativePoint (0.95f, 0.5f).roundToInt();
        EXPECT_EQ (testing::pixelMatches (image, near.x, near.y, accent, 4), filled) << peak;
    }
}

TEST (ExciterEditor, TheAirReadoutStopsAtTheAirLimit)
{
    Processor processor;
    // Built by hand instead of through Fixture, which prepares at 48 kHz, because the limit has to
    // be checked at a lower sample rate.
    processor.prepareToPlay (44100.0, 512);
    setPlain (processor, ids::airHz, 16000.0f);
    std::unique_ptr<Editor> editor (dynamic_cast<Editor*> (processor.createEditor()));
    const auto state = editor->faceState();
    // The parameter stays at 16000 Hz; taking the minimum, as paintTexts does, is what shortens
    // the readout.
    EXPECT_EQ (drawing::frequencyText (std::min (state.airLimit, state.airHz)), "15.435 kHz");
}

TEST (ExciterEditor, TargetsDoWhatTheirLabelsSay)
{
    Fixture f;
    auto& save = f.target ("Save preset");
    EXPECT_TRUE (save.isEnabled());
    EXPECT_EQ (save.getTooltip(), "Save preset");

    // Each press is checked against the number of the choice, so these values depend on the order
    // of the choices in the parameters.
    f.press ("Tube");
    EXPECT_EQ (plain (f.processor, ids::mode), 2.0f);
    f.press ("Guitar");
    EXPECT_EQ (plain (f.processor, ids::target), 3.0f);
    f.press ("Smooth");
    EXPECT_EQ (plain (f.processor, ids::character), 3.0f);
    f.press ("Auto Gain");
    EXPECT_EQ (plain (f.processor, ids::autoGain), 0.0f);
    f.press ("Delta");
    EXPECT_EQ (f.editor->currentView(), 2);

    // Bypass is switched on first, so that the reset in menu choice 1 has something to undo
    // besides the settings pressed above.
    setPlain (f.processor, ids::bypass, 1.0f);
    f.choose ("More options", "menuChoice", 1);
    EXPECT_EQ (plain (f.processor, ids::bypass), 0.0f);
    // Runs parallel to the order array below: an entry added to one needs its partner at the same
    // place in the other.
    const float defaults[] = { 0, 2, 0, 120, 8000, 20, 65, 48, 62, 100, 1 };
    const char* order[] = { ids::mode, ids::target,     ids::character, ids::bodyHz, ids::airHz,   ids::low,
                            ids::high, ids::excitement, ids::harmonics, ids::mix,    ids::autoGain };
    for (size_t i = 0; i < std::size (order); ++i)
        EXPECT_FLOAT_EQ (plain (f.processor, order[i]), defaults[i]) << order[i];
    EXPECT_EQ (f.editor->presetLibrary().currentName(), "Vocal Clarity");
    f.choose ("More options", "menuChoice", 2);
    EXPECT_EQ (plain (f.processor, ids::bypass), 1.0f);
    // Choice 7 must change nothing, so bypass keeps the value that choice 2 gave it.
    f.choose ("More options", "menuChoice", 7);
    EXPECT_EQ (plain (f.processor, ids::bypass), 1.0f);
}

TEST (ExciterEditor, TheAutoGainSwitchFollowsAutomationAndAClickIsOneGesture)
{
    Fixture f;
    auto& autoGain = f.target ("Auto Gain");
    EXPECT_TRUE (autoGain.getToggleState());
    setPlain (f.processor, ids::autoGain, 0.0f);
    // The switch learns of outside changes when the hub polls. The test runs the timer's callback
    // itself instead of waiting for it.
    kit::PolledAttachmentHub::instance()->timerCallback();
    EXPECT_FALSE (autoGain.getToggleState());

    // Created after the automation step, so the lists hold what the click causes and nothing else.
    testing::ParameterGestures gestures (f.processor);
    f.press ("Auto Gain");
    EXPECT_EQ (plain (f.processor, ids::autoGain), 1.0f);
    // After a click the switch shows its new state at once, with no poll in between.
    EXPECT_TRUE (autoGain.getToggleState());
    EXPECT_EQ (gestures.begun, std::vector<int> { autoGainIndex });
    EXPECT_EQ (gestures.ended, std::vector<int> { autoGainIndex });
}

TEST (ExciterEditor, CompareSlotsKeepAnEditAcrossASwitch)
{
    Fixture f;
    setPlain (f.processor, ids::low, 77.0f);
    f.press ("Compare B");
    EXPECT_EQ (f.editor->compareSlots().activeSlot(), 1);
    // Edits slot B while slot A should keep its 77, so going back to A shows whether the two are
    // held apart.
    setPlain (f.processor, ids::low, 10.0f);
    f.press ("Compare A");
    EXPECT_FLOAT_EQ (plain (f.processor, ids::low), 77.0f);
    // An edit made after the return to A. If pressing the current slot loaded it again, this 12
    // would be lost.
    setPlain (f.processor, ids::high, 12.0f);
    f.press ("Compare A"); // already current: nothing moves
    EXPECT_FLOAT_EQ (plain (f.processor, ids::high), 12.0f);
    EXPECT_FLOAT_EQ (plain (f.processor, ids::low), 77.0f);
}

TEST (ExciterEditor, DraggingTheMixSliderIsOneGesture)
{
    Fixture f;
    testing::ParameterGestures gestures (f.processor);
    auto& mix = f.editor->slider (1);
    const auto y = (float) mix.getHeight() / 2.0f;
    // Mix starts at its default of 100, so the press lands near the right end of the slider.
    testing::mouseDown (mix, { (float) mix.getWidth() - 19.0f, y });
    // Two movements within one press: the gesture must span both and end with the release, not
    // with each movement.
    testing::mouseDrag (mix, { (float) mix.getWidth() - 19.0f, y }, { (float) mix.getWidth() / 2.0f, y });
    testing::mouseDrag (mix, { (float) mix.getWidth() - 19.0f, y }, { 40.0f, y });
    testing::mouseUp (mix, { (float) mix.getWidth() - 19.0f, y }, { 40.0f, y });
    EXPECT_EQ (gestures.begun, std::vector<int> { mixIndex });
    EXPECT_EQ (gestures.ended, std::vector<int> { mixIndex });
    // The last position, 40 units from the left edge, is well inside the lower half.
    EXPECT_LT (plain (f.processor, ids::mix), 50.0f);
}

TEST (ExciterEditor, RepaintsTheWholeFaceForAParameterAndOnlyLiveRegionsForAnalysis)
{
    Fixture f;
    std::vector<juce::Rectangle<int>> areas;
    // Collects the areas the editor asks to repaint, in the order it asks, and the comparisons
    // below depend on that order.
    f.editor->repaintWatch = [&areas] (juce::Rectangle<int> area) { areas.push_back (area); };
    const juce::Rectangle<int> whole (0, 0, 1536, 1024);
    f.editor->tick(); // the first tick paints everything
    ASSERT_EQ (areas, std::vector<juce::Rectangle<int>> { whole });
    areas.clear();
    // Eight ticks, as many as the wait for the analysis further down allows, so an idle analysis
    // tick would be noticed here.
    for (int i = 0; i < 8; ++i)
        f.editor->tick();
    EXPECT_TRUE (areas.empty()) << "an idle editor repaints nothing";

    setPlain (f.processor, ids::low, 40.0f);
    f.editor->tick();
    EXPECT_EQ (areas, std::vector<juce::Rectangle<int>> { whole });
    areas.clear();

    // Audio moves the meters; they repaint on analysis ticks only.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Two blocks of a sine at half scale in both channels give the meters and the analysis a
    // signal to show.
    for (int b = 0; b < 2; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, 0.5f * (float) std::sin (0.05 * i));
        f.processor.processBlock (buffer, midi);
    }
    const auto regions = painting::dirtyRegions();
    int ticks = 0;
    // Stops at the first tick that repaints, so areas holds a single batch; the limit of 8 keeps a
    // silent editor from looping for ever.
    while (areas.empty() && ticks < 8)
    {
        f.editor->tick();
        ++ticks;
    }
    // Compares the order too, so the editor has to repaint the regions as dirtyRegions lists them.
    EXPECT_EQ (areas, regions);
    EXPECT_EQ (regions.size(), 13u); // the graph, eight bars, two meters and two output readouts
}
} // namespace
} // namespace corvane::exciter
