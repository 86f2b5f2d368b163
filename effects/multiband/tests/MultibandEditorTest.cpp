/*
 * Drives the real Multiband editor against a live processor and judges it by parameter values,
 * component state and the pixels it paints into images. Most tests share one fixture that prepares
 * the processor and opens a 1050 x 700 editor. Widgets reach parameters through polled
 * attachments, so a test that sets a parameter has to run messages, or call the editor's refresh
 * itself, before it looks at a widget. The refresh also advances a tick count, and several
 * displays show new data only on certain ticks. The paint culling, the shadow cache and the test
 * signal's phase outlive a single test, so the order of tests can matter.
 */
#include "effects/multiband/editor/MultibandEditor.h"
#include "design/tokens/Theme.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"
#include "testing/ParameterGestures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::multiband
{
namespace
{
using corvane::testing::allThemes;

// Takes the value in the parameter's own unit and hands the host the normalised 0 to 1 form. The
// id must exist, as the pointer is used unchecked. The value passes through normalised floats, so
// reading it back may differ slightly and many tests compare with a tolerance.
void setPlain (Processor& p, const juce::String& id, float value)
{
    auto* parameter = p.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Reads the parameter itself, not the widget, so it shows what a gesture or reset wrote without
// waiting for a poll.
float plainOf (Processor& p, const juce::String& id)
{
    auto* parameter = p.parameterState().getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

// The gesture recorder's lists are compared with these indices, so a test can tell which parameter
// a gesture belonged to.
int indexOf (Processor& p, const juce::String& id)
{
    return p.parameterState().getParameter (id)->getParameterIndex();
}

/** Lets the polled attachments see the parameters' changes. */
void poll()
{
    corvane::testing::runMessages (80);
}

// Culling is module-wide: this must run before any editor paints.
TEST (MultibandPainting, CullingKnowsNothingBeforeAnEditorPaints)
{
    // This component has never been painted, so culling has no repaint area to judge it by. The
    // answer must then be "not clean", because a wrong "clean" would make a widget skip its first
    // painting.
    juce::Component c;
    c.setSize (10, 10);
    EXPECT_FALSE (PaintCulling::isClean (c, { 0.0f, 0.0f, 10.0f, 10.0f }));
    EXPECT_EQ (PaintCulling::scale(), 1.0f);
}

TEST (MultibandPainting, TrimmedNumbersDropTrailingZerosAndPoint)
{
    struct Case
    {
        double value;
        int decimals;
        const char* text;
    };
    // Only zeros after the decimal point go: 0.50 becomes 0.5 and 20.00 loses its point too, while
    // the zeros of 1200 stay because they are part of the whole number.
    for (const auto& c : { Case { 0.5, 2, "0.5" }, Case { 20.0, 2, "20" }, Case { 2.5, 2, "2.5" },
                           Case { 3.0, 2, "3" }, Case { 1200.0, 2, "1200" }, Case { -24.0, 1, "-24" } })
        EXPECT_EQ (formatTrimmed (c.value, c.decimals), c.text) << c.value;
    // 120 stays in hertz while 1200 is divided by 1000 and trimmed to 1.2, so the kHz form also
    // follows the trimming rule: 20000 gives 20 and not 20.00.
    EXPECT_EQ (frequencyText (120.0), "120 Hz");
    EXPECT_EQ (frequencyText (1200.0), "1.2 kHz");
    EXPECT_EQ (frequencyText (20000.0), "20 kHz");
}

TEST (MultibandPainting, MoreThanSixtyFourShadowShapesEmptyTheCache)
{
    juce::Image image (juce::Image::ARGB, 200, 200, true);
    juce::Graphics g (image);
    tokens::Shadow shadow;
    shadow.blur = 2.0f;
    shadow.colour = juce::Colours::black;
    int most = 0;
    // Each width is a new shadow shape, so every pass adds an entry. From an empty cache the count
    // climbs to 65, one past the limit, the next new shape empties it, and the few widths left of
    // the 70 leave about five entries at the end.
    for (int w = 1; w <= 70; ++w)
    {
        paintShadow (g, { 10.0f, 10.0f, (float) w, 10.0f }, 2.0f, shadow);
        most = std::max (most, cachedShadowCount());
    }
    EXPECT_EQ (most, 65);
    EXPECT_LT (cachedShadowCount(), 10);
}

// Gives each test its own processor, prepared at the 48 kHz and 512 samples that the audio helper
// uses, and an editor that is sized but not on the desktop. Tests that need a showing editor add
// it to the desktop themselves.
struct MultibandEditor : ::testing::Test
{
    MultibandEditor()
    {
        processor.prepareToPlay (48000.0, 512);
        editor.reset (static_cast<Editor*> (processor.createEditor()));
        editor->setSize (1050, 700);
    }

    juce::Component& find (const juce::String& id)
    {
        auto* c = corvane::testing::findComponent (*editor, id);
        EXPECT_NE (c, nullptr) << id;
        static juce::Component none;
        return c != nullptr ? *c : none;
    }

    // Must be declared before the editor: members are destroyed in reverse order, and a JUCE
    // editor refers to its processor while it is being deleted.
    Processor processor;
    std::unique_ptr<Editor> editor;
};

/** Blocks of a loud two-tone signal through the processor, so meters, history and spectra move. */
void renderAudio (Processor& p, int blocks)
{
    juce::AudioBuffer<float> buffer (p.getTotalNumInputChannels(), 512);
    juce::MidiBuffer midi;
    // Keeps counting between calls, so the sines run on without a jump when a test renders in
    // several short bursts. A restart at zero would put a click at each call.
    static int phase = 0;
    for (int b = 0; b < blocks; ++b)
    {
        // The processor writes its output into the same buffer, so it is cleared before each
        // block. Only the first two channels are then filled and further input channels stay
        // silent.
        buffer.clear();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
            {
                const double t = (phase + i) / 48000.0;
                // With the default crossovers the 80 Hz tone lies in the lowest band (20 to 120
                // Hz) and the 3 kHz tone in the third (1.2 to 5 kHz). The two amplitudes add up to
                // 0.8 at most, below full scale.
                buffer.setSample (
                    c, i,
                    (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 80.0 * t) +
                             0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 3000.0 * t)));
            }
        phase += 512;
        p.processBlock (buffer, midi);
    }
}

/** Alpha of a pixel of the component painted into a larger transparent image at (16, 16). */
juce::Image paintWithMargin (juce::Component& c, tokens::Theme theme)
{
    corvane::testing::ScopedTheme scoped (theme);
    // The extra 32 pixels give a 16 pixel margin on each side, which catches shadows drawn outside
    // the component's bounds. Component pixel (x, y) is found at (16 + x, 16 + y) in the image.
    juce::Image image (juce::Image::ARGB, c.getWidth() + 32, c.getHeight() + 32, true);
    juce::Graphics g (image);
    g.setOrigin (16, 16);
    c.paintEntireComponent (g, true);
    return image;
}

int alphaAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha();
}

TEST_F (MultibandEditor, PaintsInEveryThemeAndCullsOutsideTheEditor)
{
    for (auto theme : allThemes)
    {
        const auto image = corvane::testing::paintInTheme (*editor, theme);
        ASSERT_EQ (image.getWidth(), 1050);
        // The surface fills the window at the default size: no bare background at the corners' insides.
        EXPECT_GT (alphaAt (image, 525, 690), 250) << theme;
    }
    // The first two areas lie wholly left of or above the window, so nothing in them can need
    // painting. The third runs from -10 to 20 on both axes and overlaps the window's corner, so it
    // must not be culled.
    EXPECT_TRUE (PaintCulling::isClean (*editor, { -40.0f, 10.0f, 30.0f, 30.0f }));
    EXPECT_TRUE (PaintCulling::isClean (*editor, { 10.0f, -40.0f, 30.0f, 30.0f }));
    EXPECT_FALSE (PaintCulling::isClean (*editor, { -10.0f, -10.0f, 30.0f, 30.0f }));

    // A repaint of one corner leaves the rest clean.
    juce::Image image (juce::Image::ARGB, 1050, 700, true);
    juce::Graphics g (image);
    // Culling goes by the area of the latest paint. With a 16 x 16 clip, the 4 x 4 box at (8, 8)
    // is inside and must paint, while the box that starts at x 24 lies right of the clip and may
    // be skipped.
    g.reduceClipRegion (0, 0, 16, 16);
    editor->paintEntireComponent (g, true);
    EXPECT_FALSE (PaintCulling::isClean (*editor, { 8.0f, 8.0f, 4.0f, 4.0f }));
    EXPECT_TRUE (PaintCulling::isClean (*editor, { 24.0f, 0.0f, 100.0f, 12.0f }));
}

TEST_F (MultibandEditor, TheHeaderAndTheFooterShowTheProductNameInEveryTheme)
{
    EXPECT_EQ (corvane::testing::textsNotShown (*editor, { "Corvane Multiband", "Corvane Multiband v1.0.0" }),
               "");
}

TEST_F (MultibandEditor, AMetersRepaintRendersNoCachedLayer)
{
    juce::Image image (juce::Image::ARGB, 1050, 700, true);
    {
        juce::Graphics g (image);
        // This full paint fills the layer caches, so a render counted later can only come from the
        // small repaint. The block ends this Graphics before a second one is opened on the same
        // image.
        editor->paintEntireComponent (g, false);
    }
    auto& meters = editor->globalMeters();
    processor.inputPeak[0].store (-6.0f);
    meters.refresh (processor, true);
    // Taken after the full paint and the meter refresh, so the comparison covers nothing but the
    // repaint clipped to one meter column. An increase would mean that a moving meter rebuilds
    // static artwork.
    const auto before = layerRenderCount();
    juce::Graphics g (image);
    g.reduceClipRegion (editor->getLocalArea (&meters, meters.columnBox (0)));
    editor->paintEntireComponent (g, false);
    EXPECT_EQ (layerRenderCount(), before);
}

TEST_F (MultibandEditor, ALayerRendersOncePerScale)
{
    corvane::testing::paintInTheme (*editor, 1);
    auto& panel = editor->bandMetersPanel();
    LayerCache cache;
    int painted = 0;
    // Each call paints into a fresh image, but the cache object and the key "k" stay the same, so
    // the scale is the only thing that can force a new render.
    const auto layer = [&] (float scale)
    {
        juce::Image image (juce::Image::ARGB, 400, 400, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        paintCachedLayer (cache, g, panel, "k", { 0.0f, 0.0f, 50.0f, 50.0f },
                          [&] (juce::Graphics& lg)
                          {
                              ++painted;
                              lg.fillAll (juce::Colours::red);
                          });
    };
    // The first value is the surface scale of a 1050 x 700 editor. Changing to 1.0 needs a second
    // render, and repeating 1.0 reuses it, so three paints run the callback twice. Going back to
    // the first scale is not covered.
    layer (0.68359375f);
    layer (1.0f);
    EXPECT_EQ (cache.renders, 2);
    layer (1.0f);
    EXPECT_EQ (cache.renders, 2);
    EXPECT_EQ (painted, 2);
}

TEST_F (MultibandEditor, PowerTogglesLightByTheirParameter)
{
    struct Case
    {
        const char* id;
        float value;
        bool lit;
    };
    const auto lit = tokenColour ("--selected-strong-bg");
    // The two switches light the opposite way round: a bypass button shows power, so it is lit at
    // 0 when the band is working, while the sidechain button is lit at 1.
    for (const auto& c : { Case { "band2_bypass", 0.0f, true }, Case { "band2_bypass", 1.0f, false },
                           Case { "band2_sidechain", 1.0f, true }, Case { "band2_sidechain", 0.0f, false } })
    {
        setPlain (processor, c.id, c.value);
        poll();
        auto* button = dynamic_cast<mbui::ActionButton*> (
            &find ("multiband.parameter." + juce::String (c.id) + ".control"));
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->style, mbui::ActionButton::power);
        EXPECT_LT (button->getWidth(), 41);
        const auto image = corvane::testing::paintInTheme (*button, 1);
        // Token colours depend on the current theme, so the dark theme must be active when the
        // expected colour is looked up, to match the image painted in theme 1.
        corvane::testing::ScopedTheme dark (1);
        // The sampled square holds 16 pixels inside the button's top left corner. More than 10
        // near the lit colour counts as lit, which leaves room for a few pixels blended with an
        // edge or the icon.
        const int near =
            corvane::testing::pixelsNear (image, { 3, 3, 4, 4 }, tokenColour ("--selected-strong-bg"), 8);
        EXPECT_EQ (near > 10, c.lit) << c.id << " " << c.value << " " << lit.toString();
    }
}

TEST_F (MultibandEditor, HeaderSoloSegmentsSquareTheirInnerCornersAndCastNoShadowInTheDark)
{
    struct Case
    {
        int band;
        tokens::Theme theme;
        bool leftSquare, rightSquare;
    };
    // A square corner has an opaque corner pixel and a rounded one does not. The outer ends of the
    // group, left of band 1 and right of band 4, stay round. The middle bands are round on both
    // sides in theme 0 but square on both in theme 1, so the expectation depends on the theme as
    // well as the position.
    for (const auto& c : { Case { 1, 0, false, true }, Case { 4, 0, true, false },
                           Case { 2, 0, false, false }, Case { 3, 0, false, false },
                           Case { 2, 1, true, true }, Case { 3, 1, true, true }, Case { 1, 1, false, true } })
    {
        auto& button = find ("multiband.global-solo." + juce::String (c.band));
        const auto image = paintWithMargin (button, c.theme);
        // The painted plate may have a fractional width that differs from the component's, so the
        // right corner comes from this property. A width of 40.6 would give 16 + 40 - 1 = 55, the
        // last column the plate covers completely.
        const float paintWidth = (float) button.getProperties()["multiband.paint-width"];
        const int right = 16 + (int) std::floor (paintWidth) - 1; // the last whole pixel
        EXPECT_EQ (alphaAt (image, 16, 16) > 250, c.leftSquare) << c.band << " theme " << c.theme;
        EXPECT_EQ (alphaAt (image, right, 16) > 250, c.rightSquare) << c.band << " theme " << c.theme;
        if (c.theme == 1)
        {
            EXPECT_EQ (alphaAt (image, 16 + button.getWidth() / 2, 16 + button.getHeight() + 2), 0) << c.band;
        }
    }
    // A plain button outside the segments does cast one.
    const auto reset = paintWithMargin (editor->resetButton(), 1);
    EXPECT_GT (alphaAt (reset, 16 + editor->resetButton().getWidth() / 2,
                        16 + editor->resetButton().getHeight() + 1),
               0);
}

TEST_F (MultibandEditor, SplitHandlesFollowDragsKeysAndTheWheel)
{
    auto& handle = editor->splitHandle (0);
    corvane::testing::ParameterGestures gestures (processor);
    // Turns a position in the parent plot into the handle's own coordinates. The handle is
    // captured by reference and its x is read at each call, because it moves as its crossover
    // changes.
    const auto at = [&] (float plotX) { return juce::Point<float> (plotX - (float) handle.getX(), 20.0f); };
    corvane::testing::mouseDown (handle, at (44.0f));
    EXPECT_NEAR (plainOf (processor, "cross1"), 20.0f, 0.01f);
    // Position 1134 stands for 20 kHz on the plot, but the first crossover stops at 500 Hz, so
    // dragging to the far right shows the clamp. The press before it already wrote 20 Hz, without
    // any movement.
    corvane::testing::mouseDrag (handle, at (44.0f), at (1134.0f));
    EXPECT_NEAR (plainOf (processor, "cross1"), 500.0f, 0.01f);
    corvane::testing::mouseUp (handle, at (44.0f), at (1134.0f));
    const auto cross1 = indexOf (processor, "cross1");
    // Press, drag and release all changed the value, yet there is exactly one begin and one end. A
    // begin for each mouse event would split one drag into several steps in the host's automation.
    EXPECT_EQ (gestures.begun, std::vector<int> { cross1 });
    EXPECT_EQ (gestures.ended, std::vector<int> { cross1 });

    auto& mid = editor->splitHandle (1);
    const float interval =
        processor.parameterState().getParameter ("cross2")->getNormalisableRange().interval;
    setPlain (processor, "cross2", 1200.0f);
    // The handle steps from the value it holds itself, which follows the parameter through a
    // polled attachment. Without this wait the key press would start from the old frequency.
    poll();
    ASSERT_TRUE (corvane::testing::pressKey (
        mid, juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0)));
    // Shift with an arrow key moves six intervals in one press. Home and End below go to the ends
    // of the allowed span, 501 and 3000 Hz here, with the first crossover still at 500 Hz from the
    // drag.
    EXPECT_NEAR (plainOf (processor, "cross2"), 1200.0f + 6.0f * interval, 0.0005f);
    corvane::testing::pressKey (mid, juce::KeyPress (juce::KeyPress::homeKey));
    EXPECT_NEAR (plainOf (processor, "cross2"), 501.0f, 0.001f);
    corvane::testing::pressKey (mid, juce::KeyPress (juce::KeyPress::endKey));
    EXPECT_NEAR (plainOf (processor, "cross2"), 3000.0f, 0.001f);
    setPlain (processor, "cross2", 1200.0f);
    poll();
    // Half a unit of wheel travel still moves exactly one interval: the step follows the
    // parameter's resolution and is not scaled by the wheel's distance.
    corvane::testing::wheel (mid, { 5.0f, 5.0f }, 0.5f);
    EXPECT_NEAR (plainOf (processor, "cross2"), 1200.0f + interval, 0.0005f);
}

TEST_F (MultibandEditor, FloatControlsWriteTheirValuesAsTheProductDoes)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
        const char* unit;
    };
    // The number format belongs to the parameter: a frequency of 60 and a threshold of -24 keep
    // one decimal, while key gain and attack at whole values have none. The ratio writes its ":1"
    // into the value text itself, and Q rounds 0.707 to 0.7 and has no unit.
    for (const auto& c :
         { Case { "band1_frequency", 60.0f, "60.0", "Hz" }, Case { "band1_keyGain", 0.0f, "0", "dB" },
           Case { "band1_attack", 20.0f, "20", "ms" }, Case { "band1_ratio", 2.5f, "2.5:1", ":1" },
           Case { "band1_threshold", -24.0f, "-24.0", "dB" }, Case { "band1_q", 0.707f, "0.7", "" } })
    {
        setPlain (processor, c.id, c.value);
        poll();
        auto* control =
            dynamic_cast<mbui::FloatControl*> (&find ("multiband.parameter." + juce::String (c.id)));
        ASSERT_NE (control, nullptr) << c.id;
        EXPECT_EQ (control->valueText(), c.text) << c.id;
        EXPECT_EQ (control->unit, c.unit) << c.id;
    }
    EXPECT_EQ (editor->globalControls()[0]->inlineValueText(), "100%");
}

TEST_F (MultibandEditor, ADisabledMenuItemStaysReadable)
{
    mbui::FieldLook look;
    juce::Image image (juce::Image::ARGB, 200, 30, true);
    juce::Graphics g (image);
    corvane::testing::ScopedTheme dark (1);
    // The second of the five flags is isActive, so this draws a disabled, unticked and
    // unhighlighted item.
    look.drawPopupMenuItem (g, { 0, 0, 200, 30 }, false, false, false, false, false, "Filtered key", {},
                            nullptr, nullptr);
    int most = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x)
            most = std::max (most, alphaAt (image, x, y));
    // The strongest pixel is the solid core of a glyph, free of edge smoothing, so its alpha shows
    // the text's opacity. For a fully opaque ink 255 x 0.65 gives 166, and a result within 6 of
    // that passes.
    EXPECT_NEAR (most, juce::roundToInt (tokenColour ("--plugin-display-ink").getAlpha() * 0.65f), 6);
}

TEST_F (MultibandEditor, AThresholdDragIsOneGesture)
{
    corvane::testing::ParameterGestures gestures (processor);
    auto& knob = find ("multiband.parameter.band1_threshold.control");
    const juce::Point<float> centre (20.0f, 20.0f);
    corvane::testing::mouseDown (knob, centre);
    // Upward movement is negative y and raises the value. Two drag steps are sent so that a
    // gesture opened or closed at each step would show up as extra entries in the lists.
    corvane::testing::mouseDrag (knob, centre, centre.translated (0.0f, -30.0f));
    corvane::testing::mouseDrag (knob, centre, centre.translated (0.0f, -60.0f));
    corvane::testing::mouseUp (knob, centre, centre.translated (0.0f, -60.0f));
    const auto threshold = indexOf (processor, "band1_threshold");
    EXPECT_EQ (gestures.begun, std::vector<int> { threshold });
    EXPECT_EQ (gestures.ended, std::vector<int> { threshold });
    EXPECT_GT (plainOf (processor, "band1_threshold"), -24.0f);

    // A wheel notch on the control is one interval, as one gesture.
    auto& control = find ("multiband.parameter.band1_threshold");
    const float before = plainOf (processor, "band1_threshold");
    corvane::testing::wheel (control, { 30.0f, 50.0f }, 0.5f);
    // The threshold's interval is 0.001 dB, so the tolerance has to stay well below it or an
    // ignored wheel would pass. The lists then hold two entries, one for the drag and one for the
    // wheel.
    EXPECT_NEAR (plainOf (processor, "band1_threshold"), before + 0.001f, 0.0002f);
    EXPECT_EQ (gestures.begun, (std::vector<int> { threshold, threshold }));
    EXPECT_EQ (gestures.ended, (std::vector<int> { threshold, threshold }));
}

TEST_F (MultibandEditor, TheSurfaceScalesUniformlyAndNeverGrows)
{
    struct Case
    {
        int width, height;
        float scale;
    };
    // The surface is 1536 x 1024 units, since 1050 / 1536 and 700 / 1024 are both 0.68359375. The
    // smaller of the two ratios wins: at 1050 x 350 the width would allow 0.684 but the height
    // allows only 0.342, so the surface is narrower than the window and sits centred in it.
    for (const auto& c : { Case { 1050, 700, 0.68359375f }, Case { 525, 350, 0.341796875f },
                           Case { 1050, 350, 0.341796875f } })
    {
        editor->setSize (c.width, c.height);
        EXPECT_FLOAT_EQ (editor->surfaceScale(), c.scale) << c.width << " x " << c.height;
        const auto area = editor->getLocalArea (&editor->surface(), editor->surface().getLocalBounds());
        EXPECT_NEAR (area.getCentreX(), c.width / 2, 1);
    }
}

TEST_F (MultibandEditor, BandCaptionsFollowTheCrossovers)
{
    // Neighbouring bands share a crossover, so each inner frequency appears twice, while 20 Hz and
    // 20 kHz are the fixed outer ends. The escaped bytes are an en dash in UTF-8, which is why the
    // strings go through fromUTF8.
    const char* expected[] = { "20 Hz \xe2\x80\x93 120 Hz", "120 Hz \xe2\x80\x93 1.2 kHz",
                               "1.2 kHz \xe2\x80\x93 5 kHz", "5 kHz \xe2\x80\x93 20 kHz" };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (editor->band (i).select->rangeText, juce::String::fromUTF8 (expected[i])) << i;
        EXPECT_EQ (editor->band (i).detail->subtitle, juce::String::fromUTF8 (expected[i])) << i;
    }
}

TEST_F (MultibandEditor, SelectingABandShowsOnlyItsDetailAndEndsListening)
{
    // Combo box ids start at 1 because JUCE reserves 0 for no selection, and the request is the id
    // less one: item 3 asks for 2, item 1 for 0. The synchronous notification makes the change
    // arrive before the next line reads it.
    editor->listenBox().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (processor.listenRequest.load(), 2);
    // Band indices start at 0 while the titles count from 1, so index 2 is shown as BAND 3.
    // Choosing a band also drops the listen request to 0 and puts the box back on item 1, so
    // listening does not carry over to the new band.
    editor->selectBand (2);
    for (int i = 0; i < 4; ++i)
    {
        auto& b = editor->band (i);
        EXPECT_EQ (b.detail->isVisible(), i == 2) << i;
        EXPECT_EQ (b.select->getToggleState(), i == 2) << i;
        EXPECT_EQ (b.strip->selected, i == 2) << i;
    }
    EXPECT_EQ (juce::Colour (editor->band (2).strip->accent), tokenColour ("--plugin-band-high-mid"));
    EXPECT_EQ (editor->bandMetersPanel().title, "BAND 3 METERS");
    EXPECT_EQ (processor.listenBand.load(), 2);
    EXPECT_EQ (processor.listenRequest.load(), 0);
    EXPECT_EQ (editor->listenBox().getSelectedId(), 1);
}

TEST_F (MultibandEditor, GlobalChoicesDisableWhatTheyOverride)
{
    struct Case
    {
        float detection, processing;
        bool detectors, makeup;
    };
    // The two choices act independently: any detection other than 0 disables all four band
    // detectors, and processing 1 disables auto makeup. The mixed cases catch one choice
    // overriding the other's result.
    for (const auto& c : { Case { 0, 0, true, true }, Case { 1, 0, false, true }, Case { 2, 1, false, false },
                           Case { 0, 1, true, false } })
    {
        setPlain (processor, "detection", c.detection);
        setPlain (processor, "processing", c.processing);
        editor->refreshBands();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (editor->band (i).detector->isEnabled(), c.detectors) << c.detection;
        EXPECT_EQ (editor->autoMakeupToggle().isEnabled(), c.makeup) << c.processing;
    }
}

TEST_F (MultibandEditor, FilteredKeyNeedsTheMonitorOutput)
{
    processor.routingStatus.store (0);
    // The editor applies the routing status on its own timer, so both directions wait for
    // messages. Seeing the item disabled first proves that the later enabling comes from the
    // status and not from the initial state.
    ASSERT_TRUE (corvane::testing::runMessagesUntil ([&] { return !editor->listenBox().isItemEnabled (2); }));
    processor.routingStatus.store (4);
    ASSERT_TRUE (corvane::testing::runMessagesUntil ([&] { return editor->listenBox().isItemEnabled (2); }));
}

TEST_F (MultibandEditor, AHiddenEditorEndsListeningEveryTick)
{
    // The fixture's editor was never put on the desktop, so it does not count as showing. Its
    // timer must clear the request by itself, or a closed or covered editor could leave the output
    // on the listening signal.
    processor.listenRequest.store (1);
    EXPECT_TRUE (corvane::testing::runMessagesUntil ([&] { return processor.listenRequest.load() == 0; }));
}

TEST_F (MultibandEditor, ResetLeavesBypassAndRestoresEverythingElse)
{
    setPlain (processor, "bypass", 1.0f);
    setPlain (processor, "band3_threshold", -50.0f);
    setPlain (processor, "mix", 40.0f);
    // triggerClick only posts the click, so the reset happens later in the message loop and the
    // test has to wait for it. The menu's answer further down acts at once and is checked without
    // waiting.
    editor->resetButton().triggerClick();
    ASSERT_TRUE (corvane::testing::runMessagesUntil ([&] { return plainOf (processor, "mix") == 100.0f; }));
    EXPECT_EQ (plainOf (processor, "bypass"), 1.0f);
    EXPECT_NEAR (plainOf (processor, "band3_threshold"), -24.0f, 0.001f);

    // Moves one parameter away again so that the menu's reset has something to restore. Bypass is
    // still on from above and must survive this route as well.
    setPlain (processor, "mix", 40.0f);
    auto menu = editor->appearanceMenu();
    menu.answer (4);
    EXPECT_EQ (plainOf (processor, "mix"), 100.0f);
    EXPECT_EQ (plainOf (processor, "bypass"), 1.0f);
}

TEST_F (MultibandEditor, HeaderSoloAndStripSoloShowOneParameter)
{
    // Two separate buttons bind the same parameter. The click changes the parameter, and the other
    // button learns of it only through its own polled attachment, hence the wait. Band index 1 is
    // the parameter prefix "band2".
    auto& header = editor->band (1).headerSolo->action;
    auto& strip = editor->band (1).solo->action;
    header.triggerClick();
    ASSERT_TRUE (corvane::testing::runMessagesUntil ([&] { return strip.getToggleState(); }));
    EXPECT_EQ (plainOf (processor, "band2_solo"), 1.0f);
}

TEST_F (MultibandEditor, EveryIdExists)
{
    EXPECT_EQ (editor->getComponentID(), "multiband.editor");
    juce::StringArray ids { "multiband.face",
                            "multiband.region.header",
                            "multiband.region.band-strips",
                            "multiband.region.footer",
                            "multiband.region.crossover-display",
                            "multiband.display.spectrum",
                            "multiband.region.global-meters",
                            "multiband.meter.global",
                            "multiband.region.band-meters",
                            "multiband.meter.band",
                            "multiband.region.global-controls",
                            "multiband.reset",
                            "multiband.appearance",
                            "multiband.audition.source" };
    for (const char* id : { "sidechainSource", "detection", "processing", "bypass", "link", "autoMakeup",
                            "mix", "lookahead", "output" })
        ids.add ("multiband.parameter." + juce::String (id));
    // The crossovers have handles instead of full parameter widgets, so only their ".control" id
    // is looked up.
    for (int k = 1; k <= 3; ++k)
        ids.add ("multiband.parameter.cross" + juce::String (k) + ".control");
    for (int n = 1; n <= 4; ++n)
    {
        const juce::String b (n);
        ids.addArray ({ "multiband.region.band-" + b, "multiband.region.band-detail-" + b,
                        "multiband.region.band-" + b + "-compressor",
                        "multiband.region.band-" + b + "-sidechain",
                        "multiband.region.band-" + b + "-gain-reduction",
                        "multiband.region.band-" + b + "-transfer-curve", "multiband.display.history." + b,
                        "multiband.display.transfer." + b, "multiband.display.key-filter." + b,
                        "multiband.band-select." + b, "multiband.global-solo." + b,
                        "multiband.character." + b, "multiband.character-caption." + b });
        for (const char* suffix :
             { "threshold", "ratio", "attack", "release", "gain", "knee", "range", "frequency", "q",
               "keyGain", "detector", "filter", "bypass", "solo", "sidechain" })
            ids.add ("multiband.parameter.band" + b + "_" + suffix);
    }
    // EXPECT instead of ASSERT lets the loop finish, so one run lists every id that is absent.
    // Each band contributes 13 region and display ids and 15 parameter ids.
    for (const auto& id : ids)
        EXPECT_NE (corvane::testing::findComponent (*editor, id), nullptr) << id;
    EXPECT_EQ (editor->band (2).detail->title, juce::String::fromUTF8 ("BAND 3 \xe2\x80\x93 HIGH-MID"));
}

TEST_F (MultibandEditor, ASecondEditorGetsNoSpectrumUntilTheFirstCloses)
{
    // createEditor is called directly so that two editors can exist for one processor. Only one of
    // them holds the spectrum capture at a time, and the first keeps it when the second closes.
    // Once it is gone a new editor can take the capture.
    std::unique_ptr<Editor> second (static_cast<Editor*> (processor.createEditor()));
    EXPECT_TRUE (editor->spectrumCapture().enabled());
    EXPECT_FALSE (second->spectrumCapture().enabled());
    second.reset();
    editor.reset();
    std::unique_ptr<Editor> third (static_cast<Editor*> (processor.createEditor()));
    EXPECT_TRUE (third->spectrumCapture().enabled());
}

TEST_F (MultibandEditor, MetersShowLevelsAndTheLargestReduction)
{
    auto& meters = editor->globalMeters();
    for (auto& v : processor.bandReduction)
        v.store (0.0f);
    // The global meter shows the largest of the four reductions, 5 dB from the second band, while
    // the band meter shows the one picked by listenBand, 1 dB from the first. Different values
    // make a mix-up visible.
    processor.bandReduction[1].store (5.0f);
    processor.bandReduction[0].store (1.0f);
    processor.listenBand.store (0);
    meters.refresh (processor, true);
    editor->bandMeters().refresh (processor, true);
    EXPECT_EQ (meters.shownReduction, 5.0f);
    EXPECT_EQ (editor->bandMeters().shownReduction, 1.0f);
    // Odd ticks take the value but show nothing new.
    processor.bandReduction[1].store (6.0f);
    meters.refresh (processor, false);
    EXPECT_EQ (meters.shownReduction, 5.0f);
    meters.refresh (processor, true);
    EXPECT_EQ (meters.shownReduction, 6.0f);
}

/** Rows of the global meters' bar at x whose pixel is the band colour. */
int filledRows (const juce::Image& image, int x, juce::Colour colour)
{
    int rows = 0;
    // Each 1 x 1 area yields 0 or 1, so the sum is the number of matching rows in that column.
    for (int y = 0; y < image.getHeight(); ++y)
        rows += corvane::testing::pixelsNear (image, { x, y, 1, 1 }, colour, 10);
    return rows;
}

TEST_F (MultibandEditor, MeterBarsFillByLevel)
{
    struct Case
    {
        float inputDb, reductionDb;
        int inputRows, reductionRows; // of the 202 and 222 inner rows
    };
    DrawingMeters meters (true);
    meters.setSize (298, 316);
    corvane::testing::ScopedTheme dark (1);
    const auto low = tokenColour ("--plugin-band-low");
    // The input bar spans 60 dB: 0 dB fills it, -30 dB half of it, and -120 dB is held at empty.
    // Reduction grows over the same 60 dB, so 6 dB is a tenth of 222 rows, about 22, which lies
    // within the tolerance of 3 around 20.
    for (const auto& c :
         { Case { -120.0f, 0.0f, 0, 0 }, Case { 0.0f, 6.0f, 200, 20 }, Case { -30.0f, 60.0f, 100, 220 } })
    {
        meters.shownInput = { c.inputDb, c.inputDb };
        meters.shownReduction = c.reductionDb;
        const auto image = corvane::testing::paintInTheme (meters, 1);
        EXPECT_NEAR (filledRows (image, 50, low), c.inputRows, 3) << c.inputDb;
        EXPECT_NEAR (filledRows (image, 163, low), c.reductionRows, 3) << c.reductionDb;
    }
}

TEST_F (MultibandEditor, SilenceShowsNoReduction)
{
    // A point of the reduction history between its grid lines, clear of the "Play audio" request.
    auto& history = *editor->band (0).displays[0];
    const auto inside = juce::Point<float> (280.0f, 70.0f).transformedBy (history.designTransform()).toInt();
    // Sampled before any audio has run, as the reference for an empty plot. The same point is
    // compared after the silence, so a fill drawn below the 0 dB line would change it.
    const auto before = corvane::testing::paintInTheme (history, 1).getPixelAt (inside.x, inside.y);

    editor->addToDesktop (0);
    editor->setVisible (true);
    juce::AudioBuffer<float> silence (processor.getTotalNumInputChannels(), 512);
    silence.clear();
    juce::MidiBuffer midi;
    for (int block = 0; block < 40; ++block)
        processor.processBlock (silence, midi);
    // New data appears only on certain ticks: the history repaints on even ones and the overview
    // on multiples of three. Any four ticks in a row include both kinds.
    for (int i = 0; i < 4; ++i)
        editor->refreshBands();

    auto& meters = editor->globalMeters();
    meters.refresh (processor, true);
    EXPECT_EQ (meters.shownReduction, 0.0f);
    corvane::testing::ScopedTheme dark (1);
    const auto image = corvane::testing::paintInTheme (meters, 1);
    EXPECT_EQ (filledRows (image, 163, tokenColour ("--plugin-band-low")), 0) << "an empty GLOBAL GR bar";

    // The history hangs from its 0 dB line: silence draws the line and fills nothing below it.
    const auto after = corvane::testing::paintInTheme (history, 1);
    // The check for void must come first: an absent property converts to 0, so the next line would
    // pass even if the history had never been drawn.
    ASSERT_FALSE (history.getProperties()["capture.history-db"].isVoid()) << "the history is drawn";
    EXPECT_EQ ((float) history.getProperties()["capture.history-db"], 0.0f);
    EXPECT_TRUE (corvane::testing::pixelMatches (after, inside.x, inside.y, before, 2));

    const juce::File folder (CORVANE_MULTIBAND_ARTIFACTS);
    ASSERT_TRUE (folder.createDirectory());
    corvane::testing::writePng (corvane::testing::paintInTheme (*editor, 1),
                                folder.getChildFile ("multiband-silence-dark.png"));
}

TEST_F (MultibandEditor, AFullGlobalBarRoundsItsTopAndANearlyFullOneDoesNot)
{
    struct Case
    {
        float level;
        int row; // the first whole row of the fill: bar top 88, inner height 202
        bool square;
    };
    DrawingMeters meters (true);
    meters.setSize (298, 316);
    corvane::testing::ScopedTheme dark (1);
    const auto cap = tokenColour ("--plugin-band-high");
    // The inner bar starts at row 89. At 0 dB the fill reaches that row and follows the rounded
    // top; at -1 dB it begins 202 / 60 = 3.4 rows lower, at 92.4, so 93 is the first whole row and
    // its edge is straight.
    for (const auto& c : { Case { 0.0f, 89, false }, Case { -1.0f, 93, true } })
    {
        meters.shownInput = { c.level, c.level };
        const auto image = corvane::testing::paintInTheme (meters, 1);
        // x 41 is the fill's first whole column, inside a rounded corner's reach.
        EXPECT_EQ (corvane::testing::pixelsNear (image, { 41, c.row, 1, 1 }, cap, 12) == 1, c.square)
            << c.level;
        // Column 50 is clear of the corner, so it must have the fill colour in both cases. This
        // shows that the blank pixel at x 41 comes from the rounding and not from a missing fill.
        EXPECT_EQ (corvane::testing::pixelsNear (image, { 50, c.row, 1, 1 }, cap, 12), 1) << c.level;
    }
}

TEST_F (MultibandEditor, GainBarFillsTowardsTwelveDecibels)
{
    struct Case
    {
        float reduction;
        float share;
    };
    DrawingGainBar bar;
    bar.setSize (340, 26);
    corvane::testing::ScopedTheme dark (1);
    const auto colour = tokenColour ("--plugin-band-low");
    // The strip is 225 pixels wide and full at 12 dB, so 6 dB fills about 112. A larger reduction
    // is held at full, and a negative one draws nothing.
    for (const auto& c :
         { Case { 12.0f, 1.0f }, Case { 20.0f, 1.0f }, Case { 6.0f, 0.5f }, Case { -3.0f, 0.0f } })
    {
        bar.shownReduction = c.reduction;
        const auto image = corvane::testing::paintInTheme (bar, 1);
        const int filled = corvane::testing::pixelsNear (image, { 40, 13, 225, 1 }, colour, 10);
        EXPECT_NEAR (filled, 225.0f * c.share, 4.0f) << c.reduction;
    }
}

TEST_F (MultibandEditor, GainBarsShowNewValuesOnlyOnEvenTicks)
{
    auto& bar = *editor->band (0).gainBar;
    // Brings the tick count to an even number so that the next refresh is an odd one. No messages
    // run in this test, so the editor's timer cannot add ticks in between.
    if (editor->ticks() % 2 == 1)
        editor->refreshBands();
    processor.bandReduction[0].store (4.0f);
    editor->refreshBands(); // odd
    EXPECT_TRUE (bar.dirty);
    EXPECT_EQ (bar.shownReduction, 0.0f);
    editor->refreshBands(); // even
    EXPECT_EQ (bar.shownReduction, 4.0f);
}

TEST_F (MultibandEditor, TheOverviewPublishesItsResponseAndClampsCrossovers)
{
    setPlain (processor, "cross1", 500.0f);
    setPlain (processor, "cross2", 1200.0f);
    setPlain (processor, "cross3", 5000.0f);
    // At a rate of 1000 Hz the crossovers of 500, 1200 and 5000 Hz lie at or above half the rate.
    // They are expected at 350, 400 and 450 Hz, which are 0.35, 0.40 and 0.45 of the rate, so they
    // stay in order and apart.
    processor.publishedSampleRate.store (1000.0);
    processor.bandGain[1].store (3.0f);
    auto& plot = editor->mainPlot();
    plot.refresh (true, true);
    corvane::testing::paintInTheme (*editor, 1);
    const auto crossovers = plot.getProperties()["capture.crossovers"];
    ASSERT_EQ (crossovers.size(), 3);
    EXPECT_NEAR ((double) crossovers[0], 350.0, 1e-6);
    EXPECT_NEAR ((double) crossovers[1], 400.0, 1e-6);
    EXPECT_NEAR ((double) crossovers[2], 450.0, 1e-6);
    EXPECT_EQ ((double) plot.getProperties()["capture.rate"], 1000.0);

    const auto response = plot.getProperties()["capture.response"];
    ASSERT_EQ (response.size(), 40);
    for (int i = 0; i < 40; ++i)
    {
        const auto& entry = response[i];
        EXPECT_EQ ((int) entry["band"], i / 10 + 1);
        // Recomputes each point: the magnitude in decibels, lowered by 18, plus the band's gain. A
        // magnitude of 1 with 3 dB of gain plots at -15. The 1e-6 floor keeps the logarithm of
        // zero finite, and the display value is then limited to -84 to 12 dB.
        const double plotted = 20.0 * std::log10 (std::max ((double) entry["magnitude"], 1e-6)) - 18.0 +
                               (double) entry["gainDb"];
        EXPECT_NEAR ((double) entry["plottedDb"], plotted, 1e-6);
        EXPECT_NEAR ((double) entry["displayDb"], juce::jlimit (-84.0, 12.0, plotted), 1e-6);
    }
    // The entries come in groups of ten per band, so entry 10 is the first of the second band,
    // whose gain was set to 3 dB above.
    EXPECT_EQ ((double) response[10]["gainDb"], 3.0);
}

TEST (MultibandPlot, SpectraAboveHalfTheRateSitAtTheFloorAndLevelsStayInside)
{
    std::array<float, SpectrumCapture::bins> spectrum {};
    spectrum.fill (30.0f);
    // 30 kHz is above the 24 kHz half rate, so the result is the floor although each bin holds 30
    // dB. Below half the rate the same 30 dB is limited to the plot's top of 12.
    EXPECT_EQ (DrawingPlot::spectrumLevel (spectrum, 30000.0, 48000.0), -84.0f);
    EXPECT_EQ (DrawingPlot::spectrumLevel (spectrum, 1000.0, 48000.0), 12.0f);
    spectrum.fill (-120.0f);
    EXPECT_EQ (DrawingPlot::spectrumLevel (spectrum, 1000.0, 48000.0), -84.0f);
    spectrum[10] = -40.0f;
    spectrum[11] = -20.0f;
    // A bin is 48000 / 2048 = 23.4 Hz wide, so this frequency of about 246 Hz lies midway between
    // bins 10 and 11. Levels are interpolated in decibels, and -40 and -20 meet at -30.
    EXPECT_NEAR (DrawingPlot::spectrumLevel (spectrum, 10.5 * 48000.0 / 2048.0, 48000.0), -30.0f, 1e-3f);
}

TEST (MultibandPlot, ABypassedBandsTransferCurveIsTheUnityLine)
{
    BandSettings band;
    band.threshold = -30.0;
    band.ratio = 4.0;
    band.gain = 6.0;
    band.bypass = true;
    for (double input : { -60.0, -30.0, 0.0, 12.0 })
        EXPECT_EQ (MultibandEngine::staticOutputDb (band, true, false, input), input);
    band.bypass = false;
    // An input of 0 dB is 30 dB over the threshold, and 4:1 leaves 7.5 of that, a reduction of
    // 22.5 dB. The bound only demands more than 20 dB of reduction after the 6 dB gain, so it does
    // not depend on the exact curve.
    EXPECT_LT (MultibandEngine::staticOutputDb (band, false, false, 0.0), 0.0 + 6.0 - 20.0);
}

TEST_F (MultibandEditor, AHandleNearAGridLineHidesIt)
{
    // The low split at 120 Hz sits 28 units from the 100 Hz line and 81 from the 200 Hz one.
    auto& plot = editor->mainPlot();
    const auto image = corvane::testing::paintInTheme (plot, 1);
    const auto column = [&] (double hz)
    {
        const auto p =
            juce::Point<float> (DrawingPlot::overviewX (hz), 262.0f).transformedBy (plot.designTransform());
        return juce::Point<int> (juce::roundToInt (p.x), juce::roundToInt (p.y));
    };
    const auto lift = [&] (double hz)
    {
        const auto at = column (hz);
        int most = 0;
        // Rounding may put the sampled column one pixel off the grid line, so the columns on both
        // sides are tried as well and the strongest contrast counts.
        for (int dx = -1; dx <= 1; ++dx)
        {
            const auto line = image.getPixelAt (at.x + dx, at.y), beside = image.getPixelAt (at.x - 4, at.y);
            most = std::max (
                most, std::abs ((int) line.getBrightness() * 255 - (int) beside.getBrightness() * 255) +
                          std::abs ((int) line.getGreen() - (int) beside.getGreen()));
        }
        return most;
    };
    EXPECT_GT (lift (200.0), 3);
    EXPECT_LE (lift (100.0), 1);
}

TEST_F (MultibandEditor, BeforeAudioThePlotsAskForIt)
{
    EXPECT_FALSE (editor->spectrumCapture().valid());
    auto& history = *editor->band (0).displays[0];
    corvane::testing::paintInTheme (*editor, 1);
    EXPECT_TRUE (history.getProperties()["capture.history-db"].isVoid());

    // The request box covers the band responses in a plain well until spectra exist.
    auto& plot = editor->mainPlot();
    const auto inBox = juce::Point<float> (365.0f, 226.0f).transformedBy (plot.designTransform()).toInt();
    // Paints the plot afresh on each call, so the same pixel can be read before and after audio.
    // The dark theme is held while the token colour is looked up, to match the image.
    const auto wellNear = [&]
    {
        const auto image = corvane::testing::paintInTheme (plot, 1);
        corvane::testing::ScopedTheme dark (1);
        return corvane::testing::pixelsNear (image, { inBox.x, inBox.y, 1, 1 },
                                             tokenColour ("--plugin-display-well"), 3) == 1;
    };
    EXPECT_TRUE (wellNear());
    editor->addToDesktop (0);
    editor->setVisible (true);
    renderAudio (processor, 10);
    for (int i = 0; i < 4; ++i)
        editor->refreshBands();
    ASSERT_TRUE (editor->spectrumCapture().valid());
    EXPECT_FALSE (wellNear());
}

TEST_F (MultibandEditor, TheCrossoverDisplayDrawsEachBandsResponseBeforeAudio)
{
    auto& plot = editor->mainPlot();
    const auto image = corvane::testing::paintInTheme (plot, 1);
    corvane::testing::ScopedTheme dark (1);
    // A frequency in the middle of each band's pass band, where its curve runs at -18 dB.
    const double middles[] = { 45.0, 380.0, 2400.0, 7500.0 }; // the legend covers the far right
    for (int b = 0; b < 4; ++b)
    {
        // A band at unity magnitude and no gain runs at -18 dB. The search covers 3 x 7 pixels
        // with a wide colour tolerance, because the thin, smoothed curve may fall between rows and
        // blend with what lies behind it.
        const auto at =
            juce::Point<float> (DrawingPlot::overviewX (middles[b]), DrawingPlot::overviewY (-18.0))
                .transformedBy (plot.designTransform())
                .toInt();
        EXPECT_GT (corvane::testing::pixelsNear (image, juce::Rectangle<int> (at.x - 1, at.y - 3, 3, 7),
                                                 tokenColour (mbui::bandToken (b)), 40),
                   0)
            << "band " << b + 1 << " at " << at.toString();
    }
}

TEST_F (MultibandEditor, ScreenshotsWithAudioInEveryTheme)
{
    editor->addToDesktop (0);
    editor->setVisible (true);
    renderAudio (processor, 40);
    for (int i = 0; i < 4; ++i)
        editor->refreshBands();
    EXPECT_TRUE (editor->spectrumCapture().valid());
    const juce::File folder (CORVANE_MULTIBAND_ARTIFACTS);
    ASSERT_TRUE (folder.createDirectory());
    for (const auto theme : allThemes)
    {
        const corvane::testing::ScopedTheme scoped (theme);
        // Components may keep colours from the previous theme, so they are told of the change
        // while the new theme is in force. The scope lasts until the end of the pass and covers
        // the painting and the glyph check.
        editor->sendLookAndFeelChange();
        const auto image = corvane::testing::paintInTheme (*editor, theme);
        EXPECT_TRUE (corvane::testing::writePng (
            image, folder.getChildFile ("multiband-" + juce::String (tokens::themeId (theme)) + ".png")));
        EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
    }
    EXPECT_FALSE (editor->band (0).displays[0]->getProperties()["capture.history-db"].isVoid());
}

TEST_F (MultibandEditor, LiveViewsRepaintAtTheirOwnRates)
{
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto& plot = editor->mainPlot();
    auto& history = *editor->band (0).displays[0];
    renderAudio (processor, 2);
    editor->refreshBands(); // the first data a shown view gets repaints it at once
    int plotRepaints = 0, historyRepaints = 0;
    for (int i = 0; i < 24; ++i)
    {
        renderAudio (processor, 2); // new spectra, history slots and gains every tick
        // The counters are compared around a single refresh, so a repaint can be tied to the tick
        // that refresh produced.
        const int plotBefore = plot.repaints, historyBefore = history.repaints;
        editor->refreshBands();
        if (plot.repaints != plotBefore)
        {
            ++plotRepaints;
            EXPECT_EQ (editor->ticks() % 3, 0u) << editor->ticks();
        }
        if (history.repaints != historyBefore)
        {
            ++historyRepaints;
            EXPECT_EQ (editor->ticks() % 2, 0u) << editor->ticks();
        }
    }
    // The 24 ticks include 8 multiples of three and 12 even ones. The lower limits of 3 and 6
    // prove that the views do keep repainting without requiring a repaint at each opportunity.
    EXPECT_GE (plotRepaints, 3);
    EXPECT_GE (historyRepaints, 6);
}

TEST_F (MultibandEditor, TheFooterGetsItsOwnLogo)
{
    ASSERT_NE (editor->footerComponent().logo, nullptr);
}
} // namespace
} // namespace corvane::multiband
