/*
 * Checks the delay's readout texts, displays and tap sliders, mostly by painting a component into
 * an image and reading single pixels. A small scene root made here supplies the theme colours,
 * apply sets parameters on a real processor, and paintAtDesignSize renders the component without a
 * window. The pixel positions in the tests are the displays' own design coordinates, so a change
 * of layout there has to be followed here.
 */
#include "effects/delay/editor/DelayDisplays.h"
#include "effects/delay/DelayProcessor.h"
#include "effects/delay/editor/DelayReadouts.h"
#include "effects/delay/editor/TapSlider.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::delay
{
namespace
{
// No two roles share a colour, so an exact pixel match also tells which role was painted.
const juce::Colour gold (200, 150, 40), dark (60, 90, 120), ink (240, 240, 240), well (20, 24, 28),
    grid (90, 90, 90), barBack (50, 50, 50), text (220, 220, 220), olive (120, 150, 60), edge (100, 100, 100),
    pointer (180, 180, 180);

/** A scene root whose every theme has the roles the displays paint with. */
juce::var sceneRoot()
{
    auto* roles = new juce::DynamicObject();
    const std::pair<const char*, juce::Colour> table[] = {
        { "--value-arc-gold", gold },
        { "--value-arc-dark", dark },
        { "--plugin-display-ink", ink },
        { "--plugin-display-well", well },
        { "--plugin-display-grid", grid },
        { "--knob-dark-high", barBack },
        { "--text", text },
        { "--selected-olive-bg", olive },
        { "--edge-control", edge },
        { "--knob-dark-pointer", pointer },
    };
    for (const auto& [name, colour] : table)
        roles->setProperty (
            name, juce::Array<juce::var> { colour.getRed(), colour.getGreen(), colour.getBlue(), 255 });
    // All three theme ids point to this one object, so the displays find the same colours
    // whichever theme is current. The vars count references and free it with the last of them.
    auto* theme = new juce::DynamicObject();
    theme->setProperty ("roles", juce::var (roles));
    auto* themes = new juce::DynamicObject();
    for (const char* id : { "dark", "dorvik", "dorvik-dark" })
        themes->setProperty (id, juce::var (theme));
    auto* root = new juce::DynamicObject();
    root->setProperty ("themes", juce::var (themes));
    return juce::var (root);
}

// Sets parameters in their plain units, such as 0.3 for a tap or 2 for a count; convertTo0to1
// makes the normalised value that setValueNotifyingHost takes. The ids must be ones the processor
// has, because the pointer is used as it comes.
void apply (Processor& processor, const std::map<juce::String, float>& values)
{
    for (const auto& [id, value] : values)
    {
        auto* parameter = processor.parameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

juce::Image paintAtDesignSize (juce::Component& display, int width, int height)
{
    display.setBounds (0, 0, width, height);
    // The image starts out transparent, so a pixel the component leaves alone compares equal to
    // juce::Colour().
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    display.paintEntireComponent (g, false);
    return image;
}

TEST (DelayReadouts, ValueTextsInTheParametersUnits)
{
    // The rows cover each unit and the edges of the rules: 999 and 1000 stand on either side of
    // the change to kHz, 249.5 rounds away from zero to 250, and tapCount has no unit and falls
    // through to the bare number. Values with decimals lose trailing zeros, so 375 at two decimals
    // is "375".
    const std::tuple<const char*, double, const char*> cases[] = {
        { "time", 375.0, "375 ms" },        { "offset", -12.5, "-12.5 ms" },
        { "feedback", 35.0, "35 %" },       { "mix", 68.35, "68 %" },
        { "highCut", 999.0, "999 Hz" },     { "highCut", 1000.0, "1 kHz" },
        { "lowCut", 12500.0, "12.5 kHz" },  { "modRate", 0.4, "0.4 Hz" },
        { "shift", 7.0, "7 st" },           { "tempo", 120.5, "120.5 BPM" },
        { "masterGain", -6.26, "-6.3 dB" }, { "tone", -6.2, "-6.2 dB" },
        { "outputGain", 0.0, "0 dB" },      { "width", 119.6, "120 %" },
        { "drive", 32.4, "32 %" },          { "duckThreshold", -24.4, "-24 dB" },
        { "duckRelease", 249.5, "250 ms" }, { "tapCount", 3.0, "3" },
    };
    for (const auto& [id, value, expected] : cases)
        EXPECT_EQ (valueText (id, value), expected) << id << " " << value;
}

TEST (DelayReadouts, SpansInLowestThirtySeconds)
{
    // 0.001 * 32 rounds to 0 and is lifted to 1, hence "1/32". 0.1875 * 32 is 6, which shares the
    // factor 2 with 32, hence "3/16".
    const std::pair<double, const char*> cases[] = {
        { 0.25, "1/4" }, { 0.333, "11/32" }, { 1.0, "1/1" },
        { 0.5, "1/2" },  { 0.001, "1/32" },  { 0.1875, "3/16" },
    };
    for (const auto& [position, expected] : cases)
        EXPECT_EQ (spanText (position), expected) << position;
}

TEST (DelayDisplays, WithThePatternEachRowShowsItsTapsOnTheTimeAxis)
{
    const auto root = sceneRoot();
    Processor processor;
    apply (processor, { { "pattern", 1.0f }, { "tapCount", 2.0f }, { "tap1", 0.3f }, { "tap2", 0.8f } });
    RepeatsDisplay display (processor, {}, root);
    const auto image = paintAtDesignSize (display, 976, 436);
    // Each repeat is a disc of its row's colour (looked at between its centre dot and its rim);
    // the repeats of taps 3 and 4 are not drawn.
    const auto pixel = [&] (float x, float y) { return image.getPixelAt ((int) x, (int) y); };
    // The time axis starts at x 195 and is 686 long, so tap 1 at 0.3 lands on 400.8 and is read at
    // pixel 400. The upper row steps down by 3 with each repeat, 178 then 181; the lower row stays
    // at 300.
    EXPECT_EQ (pixel (195.0f + 0.3f * 686.0f, 178.0f - 5.5f), gold);
    EXPECT_EQ (pixel (195.0f + 0.8f * 686.0f, 181.0f - 5.5f), gold);
    EXPECT_EQ (pixel (195.0f + 0.3f * 686.0f, 300.0f - 5.5f), dark);
    EXPECT_EQ (pixel (195.0f + 0.8f * 686.0f, 300.0f - 5.5f), dark);
    // 184 and 187 continue the upper row's step of 3, which is where a third and fourth repeat
    // would stand if the tap count of 2 were ignored.
    EXPECT_NE (pixel (195.0f + 0.75f * 686.0f, 184.0f - 5.5f), gold);
    EXPECT_NE (pixel (195.0f + 1.0f * 686.0f, 187.0f - 5.5f), gold);
    EXPECT_NE (pixel (195.0f + 0.75f * 686.0f, 300.0f - 5.5f), dark);

    // Without the pattern eight repeats stand 98 apart.
    apply (processor, { { "pattern", 0.0f } });
    // The same display is painted again at unchanged bounds, so it has to pick up the switched
    // pattern parameter without being rebuilt or resized.
    const auto eight = paintAtDesignSize (display, 976, 436);
    corvane::testing::writePng (eight, juce::File (CORVANE_DELAY_ARTIFACTS).getChildFile ("repeats.png"));
    for (int j = 0; j < 4; ++j)
    {
        // Covers the first four of the eight repeats, at x 195, 293, 391 and 489.
        EXPECT_TRUE (corvane::testing::pixelMatches (eight, 195 + 98 * j, 300 - 6, dark, 12)) << j;
        EXPECT_TRUE (corvane::testing::pixelMatches (eight, 195 + 98 * j, 178 + 3 * j - 6, gold, 12)) << j;
    }
}

TEST (DelayDisplays, PingPongDimsAlternateRepeatsInOppositeRows)
{
    for (int j = 0; j < 4; ++j)
    {
        EXPECT_FLOAT_EQ (RepeatsDisplay::repeatStrength (j, 0, 0.35f, false),
                         RepeatsDisplay::repeatStrength (j, 1, 0.35f, false));
        const float left = RepeatsDisplay::repeatStrength (j, 0, 0.35f, true);
        const float right = RepeatsDisplay::repeatStrength (j, 1, 0.35f, true);
        const float full = RepeatsDisplay::repeatStrength (j, 0, 0.35f, false);
        // Even repeats are dimmed in row 0 and odd ones in row 1, each to 0.3 of its strength; the
        // same repeat keeps its full strength in the other row. Repeat 0 is thus faint in row 0
        // and full in row 1.
        EXPECT_FLOAT_EQ (j % 2 == 0 ? left : right, full * 0.3f) << j;
        EXPECT_FLOAT_EQ (j % 2 == 0 ? right : left, full) << j;
    }
}

TEST (DelayDisplays, AFullScalePeakLightsTheBarAndTheHoldEmptiesAfterTheSignalStops)
{
    const auto root = sceneRoot();
    Processor processor;
    apply (processor, { { "mix", 0.0f } }); // dry only: the output peak is the input's
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    const auto block = [&] (float level)
    {
        // processBlock writes its output into the same buffer, so the input level has to be filled
        // in again before each block.
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), level, 512);
        processor.processBlock (buffer, midi);
    };
    MasterDisplay meter (processor, {}, root);
    EXPECT_TRUE (meter.followsMeters());
    EXPECT_EQ (MasterDisplay::barTop (0.0f), 21.0f);
    EXPECT_EQ (MasterDisplay::barTop (-60.0f), 153.0f);

    block (1.0f);
    // The meter sees the block only when tick() runs, so the hold level and the picture are read
    // after it.
    EXPECT_TRUE (meter.tick());
    EXPECT_NEAR (meter.holdDb(), 0.0f, 1e-3f);
    auto image = paintAtDesignSize (meter, 90, 180);
    corvane::testing::writePng (image, juce::File (CORVANE_DELAY_ARTIFACTS).getChildFile ("master.png"));
    for (const int x : { 39, 55, 71 }) // left, hold, right
    {
        // 0 dB puts the top of a bar at y 21: row 22 is just inside the lit part and row 19 just
        // above it, where the bar's background shows.
        EXPECT_EQ (image.getPixelAt (x, 22), gold) << x;
        EXPECT_EQ (image.getPixelAt (x, 19), barBack) << x;
        EXPECT_EQ (image.getPixelAt (x, 100), juce::Colour (142, 170, 122)) << x;
    }

    // Silence: the side bars empty at once, the hold falls 0.6 dB a tick, repainted until it is out.
    block (0.0f);
    // Starts at 1 because the last tick, the one that returns false, does not enter the loop body.
    // The limit of 1000 ends the test should the hold never run out.
    int ticks = 1;
    while (meter.tick())
        ASSERT_LT (++ticks, 1000);
    EXPECT_NEAR (ticks, 100, 1); // 60 dB at 0.6 dB a tick
    image = paintAtDesignSize (meter, 90, 180);
    // y 150 lies just above the foot of the scale at 153, so even a short remnant of a bar would
    // show here.
    for (const int x : { 39, 55, 71 })
        EXPECT_EQ (image.getPixelAt (x, 150), barBack) << x;
}

TEST (DelayDisplays, TheTonePictureIsDrawnInTheThemesColours)
{
    const auto root = sceneRoot();
    Processor processor;
    ToneDisplay tone (processor, {}, root);
    // Twice the design size: the picture scales uniformly.
    const auto image = paintAtDesignSize (tone, 580, 250);
    corvane::testing::writePng (image, juce::File (CORVANE_DELAY_ARTIFACTS).getChildFile ("tone.png"));
    EXPECT_EQ (image.getPixelAt (100, 200), well);
    EXPECT_TRUE (corvane::testing::pixelMatches (image, 2 * 60, 2 * 35, gold, 40)); // the curve's flat start
    EXPECT_EQ (image.getPixelAt (2 * 105, 2 * 35), ink);                            // its first handle
}

TEST (DelayDisplays, AnUnconnectedTapSliderDoesNotRespond)
{
    const auto root = sceneRoot();
    Processor processor;
    // At 24 by 112 one design unit is one pixel, so the coordinates below can be read straight
    // from the drawing code.
    TapSlider connected (processor, "tap2", { 0, 0, 24, 112 }, "Tap 2 position", root);
    TapSlider loose (processor, {}, { 0, 0, 24, 112 }, "Tap 5 position", root);
    EXPECT_TRUE (connected.isConnected());
    EXPECT_EQ (connected.control().getTooltip(), "Tap 2 position");
    EXPECT_EQ (connected.control().getComponentID(), "delay.parameter.tap2.control");
    EXPECT_FALSE (loose.isConnected());
    EXPECT_FALSE (loose.control().isEnabled());
    EXPECT_EQ (loose.control().getTooltip(), "Not connected yet");

    // A drag from the bottom to the top moves the connected one's parameter only.
    for (auto* slider : { &connected, &loose })
    {
        auto& control = slider->control();
        // The slider's travel reaches from y 9 to y 103, so y 12 lies about 0.97 of the way up,
        // beyond the 0.9 asked for below.
        corvane::testing::mouseDown (control, { 12.0f, 100.0f });
        corvane::testing::mouseDrag (control, { 12.0f, 100.0f }, { 12.0f, 12.0f });
        corvane::testing::mouseUp (control, { 12.0f, 100.0f }, { 12.0f, 12.0f });
    }
    // Reads the parameter and not the slider, so the attachment between them is tested as well.
    EXPECT_GT (processor.parameterState().getRawParameterValue ("tap2")->load(), 0.9f);
    EXPECT_EQ (loose.control().getValue(), 0.0);

    // The handle stands at the value: tap 2 near the top, the loose one's small handle at the bottom.
    const auto image = paintAtDesignSize (connected, 24, 112);
    // Above 0.9 the handle's centre lies between y 9.5 and 18.8; with a radius of 9 it covers y
    // 10.
    EXPECT_EQ (image.getPixelAt (12, 10), olive);
    const auto looseImage = paintAtDesignSize (loose, 24, 112);
    EXPECT_EQ (looseImage.getPixelAt (12, 102), edge);
    // The small handle reaches from x 6.5 to 17.5 only. A connected one, from 3 to 21, would have
    // coloured x 4.
    EXPECT_EQ (looseImage.getPixelAt (4, 102), juce::Colour());
}
} // namespace
} // namespace corvane::delay
