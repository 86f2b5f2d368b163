/*
 * Checks the EQ curve view by sending it mouse events, parameter changes and timer ticks, then
 * reading back parameters, painted pixels and repaint counts. LoneView supplies a processor and a
 * view without an editor, while the audition test opens the whole editor because it also checks
 * the selected band. Parameter ids count bands from 1, but the view and the solo value count from
 * 0, so "band5_freq" belongs to handle 4. Expected positions depend on the view's size: at a
 * height of 196 the 0 dB line is y 98.
 */
#include "effects/eq/editor/tests/EqEditorSupport.h"

#include "plugin/drawing/BandParameterId.h"
#include "testing/ParameterGestures.h"

namespace corvane::eq
{
namespace
{
using testing::OpenEq;

/** A view of its own over a processor, laid out at the size given. */
struct LoneView
{
    // Must stay ahead of view: members are built in this order and destroyed in reverse, so the
    // processor outlives the view made from it.
    Processor processor;
    CurveView view { processor };

    explicit LoneView (int width = 618, int height = 196) { view.setSize (width, height); }
    // Turns the normalised 0 to 1 value into the parameter's own units. The id must exist, as the
    // lookup's result is used at once.
    float plain (const juce::String& id) const
    {
        const auto* p = processor.parameterState().getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }
};

TEST (EqCurveView, TheNearestHandleWithinReachWinsAndTheLowerBandOnATie)
{
    // 20 px wide: 20 Hz at x 0, 20 kHz at x 20; a pass band sits on the 0 dB line, y 98. The
    // bands not in play are pushed to the top edge.
    LoneView lone (20, 196);
    for (int band = 0; band < bandCount; ++band)
        testing::apply (lone.processor, { { plugin::bandParameterId (band, ids::bandType), 0.0f },
                                          { plugin::bandParameterId (band, ids::bandGain), 24.0f } });
    // Has to follow the loop, which gave these two bands a gain of 24 as well. Their y of 98 below
    // therefore shows that a pass band's handle ignores gain.
    testing::apply (lone.processor, { { "band5_type", 3.0f },
                                      { "band5_freq", 20.0f },
                                      { "band3_type", 4.0f },
                                      { "band3_freq", 20000.0f } });
    ASSERT_EQ (lone.view.handlePosition (4), juce::Point<float> (0.0f, 98.0f));
    ASSERT_EQ (lone.view.handlePosition (2), juce::Point<float> (20.0f, 98.0f));

    // At x 10 both handles are 10 away and the lower band, 2, wins; at 9.9 band 4 is nearer. A
    // distance of 13.9 is a hit and exactly 14 a miss, so the reach excludes its limit.
    const std::vector<std::pair<juce::Point<float>, int>> cases { { { 10.0f, 98.0f }, 2 },
                                                                  { { 9.9f, 98.0f }, 4 },
                                                                  { { 0.0f, 111.9f }, 4 },
                                                                  { { 0.0f, 112.0f }, -1 },
                                                                  { { 20.0f, 84.0f }, -1 } };
    for (const auto& [point, band] : cases)
        EXPECT_EQ (lone.view.handleAt (point), band) << point.toString();
}

TEST (EqCurveView, APassBandHandleStaysOnTheZeroLineAndMovesInFrequencyOnly)
{
    LoneView lone;
    testing::apply (lone.processor,
                    { { "band6_type", 3.0f }, { "band6_gain", 9.0f }, { "band6_freq", 5000.0f } });
    auto& view = lone.view;
    const auto handle = view.handlePosition (5);
    EXPECT_EQ (handle.y, 98.0f);
    corvane::testing::ParameterGestures gestures (lone.processor);
    corvane::testing::mouseDown (view, handle);
    corvane::testing::mouseDrag (view, handle, handle + juce::Point<float> (-40.0f, -30.0f));
    // Offsets are measured from the press, so the two drags come to -60, not -100. With 20 Hz to
    // 20 kHz spread over 618 px, 5000 Hz sits near x 494 and ends near 2557 Hz.
    corvane::testing::mouseDrag (view, handle, handle + juce::Point<float> (-60.0f, -50.0f));
    corvane::testing::mouseUp (view, handle, handle + juce::Point<float> (-60.0f, -50.0f));
    EXPECT_EQ (lone.plain ("band6_gain"), 9.0f);
    EXPECT_NEAR (lone.plain ("band6_freq"), 20.0f * std::pow (1000.0f, (handle.x - 60.0f) / 618.0f), 1.0f);

    // One gesture on each of frequency, gain and Q, however many drag events.
    EXPECT_EQ (gestures.begun.size(), 3u);
    EXPECT_EQ (gestures.ended.size(), 3u);
}

TEST (EqCurveView, AltDragDoublesQOverFiftyPixelsWhateverTheEventRate)
{
    for (const int events : { 1, 25 })
    {
        LoneView lone;
        testing::apply (lone.processor, { { "band2_q", 1.5f } });
        auto& view = lone.view;
        const auto handle = view.handlePosition (1);
        const auto alt =
            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
        corvane::testing::mouseDown (view, handle, alt);
        // One jump of 50 px and 25 steps of 2 px must both take Q from 1.5 to 3.
        for (int i = 1; i <= events; ++i)
            corvane::testing::mouseDrag (
                view, handle, handle - juce::Point<float> (0.0f, 50.0f * (float) i / (float) events), alt);
        EXPECT_NEAR (lone.plain ("band2_q"), 3.0f, 0.002f) << events << " events";
        // At 50 px a doubling, 2000 px is 40 doublings, so Q stops at its limits: 18 here and 0.1
        // on the way down.
        corvane::testing::mouseDrag (view, handle, handle - juce::Point<float> (0.0f, 2000.0f), alt);
        EXPECT_EQ (lone.plain ("band2_q"), 18.0f);
        corvane::testing::mouseDrag (view, handle, handle + juce::Point<float> (0.0f, 2000.0f), alt);
        EXPECT_NEAR (lone.plain ("band2_q"), 0.1f, 1e-6f);
        corvane::testing::mouseUp (view, handle, handle, alt);
    }
}

TEST (EqCurveView, TheRightButtonAuditionsWithoutMoving)
{
    OpenEq eq;
    auto& editor = eq.open();
    auto& view = editor.curve();
    const auto handle = view.handlePosition (3);
    const auto before = eq.plain ("band4_freq");
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    corvane::testing::mouseDown (view, handle, right);
    EXPECT_EQ (eq.processor.soloBand().load(), 3);
    EXPECT_EQ (editor.selectedBandIndex(), 3);
    // The drag comes before the release, so the frequency check covers movement while the band is
    // still soloed. A solo value of -1 means no band.
    corvane::testing::mouseDrag (view, handle, handle + juce::Point<float> (30.0f, 0.0f), right);
    corvane::testing::mouseUp (view, handle, handle + juce::Point<float> (30.0f, 0.0f), right);
    EXPECT_EQ (eq.processor.soloBand().load(), -1);
    EXPECT_EQ (eq.plain ("band4_freq"), before);
}

TEST (EqCurveView, ADoubleClickSwitchesABandOffAndItsHandleFades)
{
    LoneView lone;
    testing::apply (lone.processor, { { "band3_freq", 1500.0f }, { "band3_gain", 9.0f } });
    auto& view = lone.view;
    // Hidden so that the spectrum can't tint the pixel sampled at the handle's centre.
    view.setSpectrumVisible (false);
    const auto handle = view.handlePosition (2);
    corvane::testing::doubleClick (view, handle);
    EXPECT_FALSE (view.isBandOn (2));
    const auto image = corvane::testing::paintInTheme (view, 1);
    EXPECT_TRUE (corvane::testing::pixelMatches (image, juce::roundToInt (handle.x),
                                                 juce::roundToInt (handle.y),
                                                 juce::Colours::white.withAlpha (0.35f), 3));
    // Clicking the same point again also shows that a faded handle can still be hit.
    corvane::testing::doubleClick (view, handle);
    EXPECT_TRUE (view.isBandOn (2));
}

TEST (EqCurveView, SmoothingSetsTheAnalysersFallRate)
{
    LoneView lone;
    // The rate falls geometrically from 120 to 8: at 60 it is 120 * (8 / 120)^0.6, about 23.63,
    // where a straight line would give 52.8. Smoothing above 100 counts as 100.
    for (const auto& [smoothing, rate] : std::vector<std::pair<float, double>> {
             { 0.0f, 120.0 }, { 60.0f, 23.64 }, { 100.0f, 8.0 }, { 250.0f, 8.0 } })
    {
        lone.view.setSmoothing (smoothing);
        EXPECT_NEAR (lone.processor.postEqAnalyser().currentFallRate(), rate, 0.01) << smoothing;
        EXPECT_NEAR (lone.processor.preEqAnalyser().currentFallRate(), rate, 0.01) << smoothing;
    }
}

TEST (EqCurveView, SilenceShowsNoSpectrumAndFlatBandsAFlatLine)
{
    LoneView lone;
    for (int band = 0; band < bandCount; ++band)
        testing::apply (lone.processor, { { plugin::bandParameterId (band, ids::bandType), 0.0f },
                                          { plugin::bandParameterId (band, ids::bandGain), 0.0f } });
    auto& view = lone.view;
    view.tick();
    const auto image = corvane::testing::paintInTheme (view, 1);
    const juce::Colour line (0xFFF3ECD0);
    for (const int x : { 30, 200, 400, 600 })
        EXPECT_TRUE (corvane::testing::pixelMatches (image, x, 98, line, 6)) << x;
    // y 190 is near the bottom edge and far from the flat line at 98, so the line can't colour
    // this pixel.
    EXPECT_EQ (image.getPixelAt (300, 190).getAlpha(), 0) << "a track that never sounded shows no spectrum";

    // Noise through the processor: its spectrum fills the lower part of the view with its tint.
    lone.processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // The fixed seed feeds the same noise on every run.
    juce::Random random (7);
    for (int block = 0; block < 40; ++block)
    {
        // Refilled for each block because processBlock writes its output into the same buffer. The
        // 40 blocks make 20480 samples, about 0.43 s at 48 kHz.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);
        lone.processor.processBlock (buffer, midi);
    }
    view.tick();
    EXPECT_GT (corvane::testing::paintInTheme (view, 1).getPixelAt (300, 190).getAlpha(), 0);
    view.setSpectrumVisible (false);
    EXPECT_EQ (corvane::testing::paintInTheme (view, 1).getPixelAt (300, 190).getAlpha(), 0);
}

TEST (EqCurveView, AnUntouchedSilentViewDoesNotRepaint)
{
    LoneView lone;
    lone.view.tick();
    // The first tick may repaint, so the count is taken after it. Ten idle ticks must then add
    // nothing, and one parameter change exactly one.
    const auto settled = lone.view.timerRepaints();
    for (int i = 0; i < 10; ++i)
        lone.view.tick();
    EXPECT_EQ (lone.view.timerRepaints(), settled);
    testing::apply (lone.processor, { { "band2_gain", 4.0f } });
    lone.view.tick();
    EXPECT_EQ (lone.view.timerRepaints(), settled + 1);
}
} // namespace
} // namespace corvane::eq
