/*
 * Drives the Doubler's editor, its displays and its look without a host, and checks them by
 * painted pixels, parameter values, begun gestures and repaint counts. Most tests start from an
 * Opened, which holds a prepared processor and the editor made on it, then change parameters with
 * setPlain or work the child controls found by name. Parameter changes are expected on the face
 * after editor.refresh(), so tests call it before they read labels, visibility or repaint counts.
 * Clicks made with triggerClick arrive as messages, so runMessages must follow them before
 * anything is checked.
 */
#include "effects/doubler/DoublerEditor.h"
#include "effects/doubler/DoublerLook.h"
#include "effects/doubler/DoublerParameters.h"
#include "effects/doubler/DoublerProcessor.h"
#include "effects/doubler/tests/DoublerTestSupport.h"
#include "plugin/drawing/FacePainters.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"

#include <gtest/gtest.h>

namespace corvane::doubler
{
namespace
{
using testing::plainValue;
using testing::setPlain;

// Looks through the direct children only and takes the first that has both the name and the type.
// An empty name therefore finds the first unnamed child of that type, which is how the tests reach
// the Waves display and the status label.
template <typename Type>
Type& child (juce::Component& parent, const juce::String& name)
{
    for (auto* component : parent.getChildren())
        if (component->getName() == name)
            if (auto* typed = dynamic_cast<Type*> (component))
                return *typed;
    ADD_FAILURE() << "no " << name;
    // ADD_FAILURE only records the failure and goes on; with no component to refer to, the
    // function has to leave by an exception, which ends the calling test.
    throw std::runtime_error ("missing component");
}

/** Counts gestures the processor's parameters begin. */
struct Gestures : juce::AudioProcessorListener
{
    // Registers with the processor here and leaves it in the destructor, so a Gestures must go
    // before its processor. The tests declare it after Opened, which gives that order.
    explicit Gestures (juce::AudioProcessor& p)
        : processor (p)
    {
        processor.addListener (this);
    }
    ~Gestures() override { processor.removeListener (this); }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    // Counts beginnings only, so a drag that changes the value many times inside one gesture still
    // adds one.
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
    juce::AudioProcessor& processor;
    int begun = 0;
};

// Runs one stereo block of 2048 frames, the block size Opened prepares for, through the processor
// on the calling thread. A different seed gives the displays different audio to show.
void playNoise (Processor& processor, int seed, float level = 0.5f)
{
    auto buffer = testing::noise (2, 2048, seed);
    buffer.applyGain (level);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

// The processor is declared before the editor, so it is destroyed after it; the editor is built on
// a reference to the processor and must not outlive it.
struct Opened
{
    Processor processor;
    std::unique_ptr<Editor> editor;

    Opened() { processor.prepareToPlay (48000.0, 2048); }
    Editor& open()
    {
        // On a second call the new editor is built before the assignment destroys the old one, so
        // two editors briefly share the processor. References from an earlier open() are dead
        // afterwards.
        editor = std::make_unique<Editor> (processor);
        return *editor;
    }
};

// A combo box with nothing selected returns an empty text and paints its placeholder instead, so
// the placeholder is read in that case. Either way the result is the name on show.
juce::String shownPreset (Editor& editor)
{
    return child<juce::ComboBox> (editor, "presets").getText().isEmpty()
               ? child<juce::ComboBox> (editor, "presets").getTextWhenNothingSelected()
               : child<juce::ComboBox> (editor, "presets").getText();
}

TEST (DoublerEditor, FaceInEveryThemeAndSize)
{
    Opened opened;
    auto& editor = opened.open();
    EXPECT_EQ (editor.getWidth(), 1050);
    EXPECT_EQ (editor.getHeight(), 700);
    for (const auto& [width, height] :
         { std::pair { 788, 525 }, std::pair { 1050, 700 }, std::pair { 2100, 1400 } })
        for (const auto theme : corvane::testing::allThemes)
        {
            SCOPED_TRACE (juce::String (width) + " theme " + juce::String (theme));
            editor.setSize (width, height);
            // Pixel positions below are given for a face 1050 wide and multiplied by this. At 788
            // wide s is about 0.75, so the dot at (43.5, 310.5) is looked for at (33, 233).
            const float s = (float) width / 1050.0f;
            // Stays in force to the end of the loop body, so the colours looked up by the checks
            // come from the same theme as the painted image.
            const corvane::testing::ScopedTheme scoped (theme);
            editor.sendLookAndFeelChange(); // as the theme link does after a switch
            const auto image = corvane::testing::paintInTheme (editor, theme);
            corvane::testing::writePng (image, juce::File (CORVANE_DOUBLER_ARTIFACTS)
                                                   .getChildFile ("doubler-" + juce::String (width) +
                                                                  "-theme" + juce::String (theme) + ".png"));
            EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
            // Voice 1's dot in its band colour, the left meter's empty well.
            EXPECT_TRUE (corvane::testing::pixelMatches (image, juce::roundToInt (43.5f * s),
                                                         juce::roundToInt (310.5f * s), voiceColour (0), 12));
            EXPECT_TRUE (corvane::testing::pixelMatches (image, juce::roundToInt (798.0f * s),
                                                         juce::roundToInt (530.0f * s),
                                                         perk::faceColour ("--plugin-display-well"), 3));
            EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 255) << image.getPixelAt (5, 5).toString();
        }
    // Twice the design size at 2100 wide: scale, fonts, and the displays.
    editor.setSize (2100, 1400);
    auto& width = child<juce::Slider> (editor, ids::width);
    EXPECT_EQ (drawing::scaleOf (width), 2.0);
    // Halved, this is a 91 by 91 square at (323, 454) in the design's own units; the font heights
    // below are likewise twice 13 and twice 9.5.
    EXPECT_EQ (width.getBounds(), juce::Rectangle<int> (646, 908, 182, 182));
    EXPECT_FLOAT_EQ (child<juce::Label> (editor, "widthValue").getFont().getHeight(), 26.0f);
    EXPECT_FLOAT_EQ (child<juce::Label> (editor, "voice1PanValue").getFont().getHeight(), 19.0f);
}

TEST (DoublerEditor, TheTitleAndTheFooterShowTheNameAndTheBrandInEveryTheme)
{
    Opened opened;
    auto& editor = opened.open();
    editor.setSize (Editor::designWidth, Editor::designHeight);
    // The texts are static, drawn into the cached backdrop.
    EXPECT_EQ (corvane::testing::textsNotShown ([&editor] (juce::Graphics& g) { editor.paintBackdrop (g); },
                                                { Editor::designWidth, Editor::designHeight },
                                                { "DOUBLER", "CorVane", "Doubler" }),
               "");
}

// Each check opens a new editor on the processor's present values, so the name has to be worked
// out on opening, without a refresh.
TEST (DoublerEditor, PresetShownOnOpeningAndCustomAfterAnyChangeButBypass)
{
    Opened opened;
    EXPECT_EQ (shownPreset (opened.open()), "Vocal - Thick and Wide");
    setPlain (opened.processor, { { ids::bypass, 1.0f } });
    EXPECT_EQ (shownPreset (opened.open()), "Vocal - Thick and Wide");
    setPlain (opened.processor, { { "voice4Pan", 12.0f } });
    EXPECT_EQ (shownPreset (opened.open()), "Custom");
}

TEST (DoublerEditor, StylesApplyAndStayShownUntilAChange)
{
    Opened opened;
    auto& editor = opened.open();
    auto& box = child<juce::ComboBox> (editor, "presets");
    // The synchronous notification runs the box's handler before the call returns, so the
    // parameters can be read on the next line without running messages. Combo box ids start at 1,
    // as 0 means no selection; 2 is the second style.
    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (opened.processor.readSettings().voiceCount, 2);
    EXPECT_FLOAT_EQ (plainValue (opened.processor, ids::width), 100.0f);
    EXPECT_FLOAT_EQ (plainValue (opened.processor, ids::mix), 50.0f);
    EXPECT_FLOAT_EQ (plainValue (opened.processor, ids::detune), 6.0f);
    EXPECT_EQ (plainValue (opened.processor, ids::tone), 0.0f);
    editor.refresh();
    EXPECT_EQ (shownPreset (editor), "Subtle Pair");
    EXPECT_FALSE (child<juce::Slider> (editor, ids::lowCut).isEnabled()); // tone is off
    EXPECT_FALSE (child<juce::Slider> (editor, ids::highCut).isEnabled());
    EXPECT_TRUE (child<juce::Slider> (editor, ids::mix).isEnabled());
    setPlain (opened.processor, { { ids::mix, 51.0f } });
    editor.refresh();
    EXPECT_EQ (shownPreset (editor), "Custom");

    // Previous: from Custom and from the first entry to the last, from the last to the third.
    auto& previous = child<juce::TextButton> (editor, "previous");
    // Five clicks over four entries: the first leaves Custom for the last entry, the next three
    // walk up to the first, and the fifth wraps round to the last again.
    for (const auto* expected :
         { "Delay Only", "Eight Voices", "Subtle Pair", "Vocal - Thick and Wide", "Delay Only" })
    {
        previous.triggerClick();
        corvane::testing::runMessages();
        EXPECT_EQ (shownPreset (editor), expected);
    }
    EXPECT_FLOAT_EQ (plainValue (opened.processor, ids::detune), 0.0f);
}

// The second slot starts out with the values the editor opened with. Leaving the first slot stores
// its changed width, which the switch back at the end brings out again.
TEST (DoublerEditor, CompareSlotsSwapEverythingButBypass)
{
    Opened opened;
    auto& editor = opened.open();
    const auto opening = editor.currentValues();
    setPlain (opened.processor, { { ids::width, 40.0f }, { ids::bypass, 1.0f } });
    // Made after setPlain, so the gestures counted are those of the compare switches alone.
    Gestures gestures (opened.processor);
    editor.switchCompare (0); // already A
    EXPECT_EQ (gestures.begun, 0);
    editor.switchCompare (1);
    EXPECT_EQ (editor.currentValues(), opening);
    // Of the swapped values only the width differed, yet 42 gestures begin: the switch also sets
    // parameters whose value stays the same. A parameter added to the swap changes this number.
    EXPECT_EQ (gestures.begun, 42);
    EXPECT_EQ (plainValue (opened.processor, ids::bypass), 1.0f);
    editor.switchCompare (0);
    EXPECT_FLOAT_EQ (plainValue (opened.processor, ids::width), 40.0f);
}

// The voices parameter is a choice index, not a count: 1 stands for two voices, 2 for four and 3
// for eight. Only eight need the second bank, so its button shows at 3 and goes at 2.
TEST (DoublerEditor, CountButtonsAndTheVoiceBank)
{
    Opened opened;
    auto& editor = opened.open();
    auto& bankButton = child<juce::TextButton> (editor, "bank");
    EXPECT_FALSE (bankButton.isVisible());
    child<juce::TextButton> (editor, "count3").triggerClick();
    corvane::testing::runMessages();
    EXPECT_EQ (plainValue (opened.processor, ids::voices), 3.0f);
    editor.refresh();
    EXPECT_TRUE (bankButton.isVisible());
    EXPECT_TRUE (child<juce::TextButton> (editor, "count3").getToggleState());
    EXPECT_FALSE (child<juce::TextButton> (editor, "count2").getToggleState());
    EXPECT_TRUE (child<juce::Slider> (editor, "voice1Delay").isVisible());
    EXPECT_FALSE (child<juce::Slider> (editor, "voice5Delay").isVisible());
    bankButton.triggerClick();
    corvane::testing::runMessages();
    EXPECT_EQ (bankButton.getButtonText(), "Voices 5-8");
    EXPECT_FALSE (child<juce::Slider> (editor, "voice1Delay").isVisible());
    EXPECT_TRUE (child<juce::Label> (editor, "voice8LevelValue").isVisible());
    // Back to four voices: the bank returns to 1-4.
    setPlain (opened.processor, { { ids::voices, 2.0f } });
    // The second bank is still open here. If the count fell without the bank going back, the rows
    // would show voices 5 to 8 with no button left to leave them.
    editor.refresh();
    EXPECT_FALSE (bankButton.isVisible());
    EXPECT_EQ (bankButton.getButtonText(), "Voices 1-4");
    EXPECT_TRUE (child<juce::Slider> (editor, "voice1Delay").isVisible());
}

TEST (DoublerEditor, TypedValuesGoThroughTheParameterAndTextWithoutADigitChangesNothing)
{
    Opened opened;
    auto& editor = opened.open();
    auto& lowCut = child<juce::Label> (editor, "lowCutValue");
    struct Case
    {
        const char* label;
        const char* id;
        const char* text;
        float value;
    };
    // The cases build on each other and must keep their order: "abc" expects the 150 typed just
    // before it, and "wide" the 80. "2.5k" is read as 2500 and held at the low cut's top of 1000;
    // "9.96" lands on 10, a value the delay can take.
    for (const auto& c :
         { Case { "lowCutValue", ids::lowCut, "2.5k", 1000.0f },
           Case { "lowCutValue", ids::lowCut, "150", 150.0f },
           Case { "lowCutValue", ids::lowCut, "abc", 150.0f },
           Case { "widthValue", ids::width, "80 %", 80.0f }, Case { "widthValue", ids::width, "wide", 80.0f },
           Case { "highCutValue", ids::highCut, "3.3k", 3300.0f },
           Case { "voice2DelayValue", "voice2Delay", "9.96", 10.0f } })
    {
        child<juce::Label> (editor, c.label).setText (c.text, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (plainValue (opened.processor, c.id), c.value) << c.label << " " << c.text;
    }
    // The last text typed into the low cut label was "abc", so the refresh has to put the
    // parameter's own text back in its place.
    editor.refresh();
    EXPECT_EQ (lowCut.getText(), "150 Hz");
    EXPECT_EQ (child<juce::Label> (editor, "highCutValue").getText(), "3.3 kHz");
    setPlain (opened.processor, { { ids::highCut, 12000.0f } });
    editor.refresh();
    EXPECT_EQ (child<juce::Label> (editor, "highCutValue").getText(), "12.0 kHz");
    EXPECT_EQ (child<juce::Label> (editor, "voice1DelayValue").getText(), "8 ms");
    EXPECT_EQ (child<juce::Label> (editor, "widthValue").getText(), "80 %");
}

TEST (DoublerEditor, APanValueShowsWhileHoveredOrEdited)
{
    Opened opened;
    auto& editor = opened.open();
    auto& knob = child<juce::Slider> (editor, "voice1Pan");
    auto& value = child<juce::Label> (editor, "voice1PanValue");
    // The value is hidden by a transparent text colour, so its alpha is what tells hidden from
    // shown.
    const auto shown = [&value] { return value.findColour (juce::Label::textColourId).getAlpha(); };
    const auto event = [] (juce::Component& on)
    {
        const auto now = juce::Time::getCurrentTime();
        // The hover listener is called directly with a hand-made event; what differs between calls
        // is the component the event is said to come from.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &on, &on, now, {}, now, 1, false);
    };
    auto& hover = editor.panHover();
    EXPECT_EQ (shown(), 0);
    hover.mouseEnter (event (knob));
    // 0.9 of 255 is 229.5, so the tolerance of 1 takes either rounding.
    EXPECT_NEAR (shown(), 229, 1); // the text at 0.9
    hover.mouseExit (event (knob));
    EXPECT_EQ (shown(), 0);
    hover.mouseEnter (event (value));
    EXPECT_NEAR (shown(), 229, 1);
    value.showEditor();
    hover.mouseExit (event (knob));
    EXPECT_NEAR (shown(), 229, 1) << "stays while edited";
    // True throws away what the text editor holds, so closing it sets no pan value.
    value.hideEditor (true);
}

TEST (DoublerEditor, AKnobDragIsOneGesture)
{
    Opened opened;
    auto& editor = opened.open();
    auto& knob = child<juce::Slider> (editor, ids::mix);
    Gestures gestures (opened.processor);
    const juce::Point<float> centre (45.0f, 45.0f);
    corvane::testing::mouseDown (knob, centre);
    // Each position is measured from the centre, not from the step before: 8 pixels up, then 16,
    // and so on to 40. The value may change at each step, but the host must see a single gesture.
    for (int step = 1; step <= 5; ++step)
        corvane::testing::mouseDrag (knob, centre, centre.translated (0.0f, -8.0f * (float) step));
    corvane::testing::mouseUp (knob, centre, centre.translated (0.0f, -40.0f));
    EXPECT_EQ (gestures.begun, 1);
    // 75 is the mix's default, so an upward drag has to end above it.
    EXPECT_GT (plainValue (opened.processor, ids::mix), 75.0f);
}

/** A control painted alone in the look at a scale. */
juce::Image paintControl (juce::Component& control, float scale, juce::Rectangle<int> bounds)
{
    // Set before the bounds, so that a control laying itself out when resized already finds its
    // scale.
    control.getProperties().set ("scale", (double) scale);
    control.setBounds (bounds);
    return corvane::testing::paintInTheme (control, 1);
}

TEST (DoublerEditor, KnobArcsAndPressedButtons)
{
    // Declared ahead of the controls, so it is destroyed after them; a look must outlive the
    // components that point to it.
    DoublerLook look;
    const corvane::testing::ScopedTheme theme (1);
    juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel (&look);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.0);
    const float start = juce::degreesToRadians (perk::faceMetric ("--knob-start-angle"));
    const int size = 100;
    // Rotary angles run clockwise from twelve o'clock, hence sine for x and minus cosine for y: 90
    // degrees would give (93, 50). The knob stands at its minimum, so this point at the arc's
    // start must already show the value colour.
    const auto startPoint =
        juce::Point<float> (50.0f, 50.0f) + juce::Point<float> (std::sin (start), -std::cos (start)) * 43.0f;
    auto image = paintControl (knob, 1.0f, { 0, 0, size, size });
    EXPECT_TRUE (corvane::testing::pixelMatches (image, (int) startPoint.x, (int) startPoint.y,
                                                 perk::faceColour ("--value-arc"), 8));
    knob.setEnabled (false);
    image = paintControl (knob, 1.0f, { 0, 0, size, size });
    EXPECT_TRUE (corvane::testing::pixelMatches (image, (int) startPoint.x, (int) startPoint.y,
                                                 perk::faceColour ("--muted"), 8));
    knob.setLookAndFeel (nullptr);

    juce::TextButton button ("4");
    button.setName ("count2");
    button.setToggleState (true, juce::dontSendNotification);
    button.setLookAndFeel (&look);
    button.getProperties().set ("scale", 2.0);
    button.setBounds (0, 0, 100, 60);
    for (const bool down : { false, true })
    {
        // A fresh transparent image for each pass, so any alpha above 0 was drawn by this one
        // call.
        juce::Image pill (juce::Image::ARGB, 100, 60, true);
        juce::Graphics g (pill);
        look.drawButtonBackground (g, button, {}, false, down);
        // The pressed pill is drawn smaller. Pixel 1 from the left edge is covered only while the
        // button is up, pixel 3 in both states.
        EXPECT_EQ (pill.getPixelAt (1, 30).getAlpha() > 0, !down) << down; // 2 pixels in at scale 2
        EXPECT_GT (pill.getPixelAt (3, 30).getAlpha(), 0);
    }
    button.setLookAndFeel (nullptr);
}

TEST (DoublerEditor, LaneAlphaFollowsTheVoiceCount)
{
    Opened opened;
    setPlain (opened.processor, { { ids::voices, 1.0f } });
    auto& editor = opened.open();
    // At twice the design size the row centres at 145.5 and 203.5 fall on 291 and 407; the checks
    // read one pixel below them.
    editor.setSize (2100, 1400);
    auto& waves = child<Waves> (editor, "");
    editor.refresh();
    const corvane::testing::ScopedTheme theme (1);
    auto image = corvane::testing::paintInTheme (waves, 1);
    EXPECT_EQ (image.getPixelAt (113, 408).getAlpha(), 0) << "no audio: only the backdrop";

    playNoise (opened.processor, 1);
    editor.refresh();
    image = corvane::testing::paintInTheme (waves, 1);
    // Rows 2 and 3 hold voices 2 and 3 (yE 145.5 and 203.5): the second sounds, the third is idle.
    EXPECT_EQ (image.getPixelAt (113, 292).getAlpha(), 255);
    // An idle lane is drawn at 0.4 strength, and 0.4 of 255 is 102. The next check makes the pixel
    // opaque to see that it holds a colour and not black.
    EXPECT_NEAR (image.getPixelAt (113, 408).getAlpha(), 102, 3);
    EXPECT_TRUE (image.getPixelAt (113, 408).withAlpha (1.0f).getPerceivedBrightness() > 0.0f);
    corvane::testing::writePng (
        corvane::testing::paintInTheme (editor, 1),
        juce::File (CORVANE_DOUBLER_ARTIFACTS).getChildFile ("doubler-playing-theme1.png"));
}

TEST (DoublerEditor, IdleVoicesAreDimmedInTheirRows)
{
    Opened opened;
    setPlain (opened.processor, { { ids::voices, 1.0f } });
    auto& editor = opened.open();
    editor.refresh();
    const auto image = corvane::testing::paintInTheme (editor, 1);
    const corvane::testing::ScopedTheme theme (1);
    // Row dots at (43.5, 310.5 + 76 i): voice 2 at full strength, voice 3 at 0.45 over the panel.
    const auto panel = image.getPixelAt (33, 462);
    EXPECT_TRUE (corvane::testing::pixelMatches (image, 43, 386, voiceColour (1), 6));
    EXPECT_TRUE (
        corvane::testing::pixelMatches (image, 43, 462, panel.interpolatedWith (voiceColour (2), 0.45f), 6))
        << image.getPixelAt (43, 462).toString();
}

TEST (DoublerEditor, WithoutAudioTheStereoImageShowsOnlyItsAxesAndVoiceMarkers)
{
    Field field;
    field.setSize (229, 164);
    field.settings.voiceCount = 2;
    const corvane::testing::ScopedTheme theme (1);
    const auto image = corvane::testing::paintInTheme (field, 1);
    // The markers fit x = 117 + 80 * pan: 117 - 64 = 53 and 117 + 64 = 181. On that scale the
    // empty spot checked at 85 is a pan of -0.4.
    EXPECT_TRUE (corvane::testing::pixelMatches (image, 53, 83, voiceColour (0), 6));  // pan -0.8
    EXPECT_TRUE (corvane::testing::pixelMatches (image, 181, 83, voiceColour (1), 6)); // pan +0.8
    EXPECT_EQ (image.getPixelAt (85, 83).getAlpha(), 0) << "voice 3 is beyond the count";
    EXPECT_EQ (image.getPixelAt (150, 50).getAlpha(), 0);
}

TEST (DoublerEditor, LaneDelayTexts)
{
    // The delay is rounded to one decimal and a zero decimal is dropped: 49.96 becomes 50.0 and
    // reads "+50 ms", while 12.5 keeps its half.
    for (const auto& [ms, text] : { std::pair { 8.0f, "+8 ms" }, std::pair { 10.0f, "+10 ms" },
                                    std::pair { 12.5f, "+12.5 ms" }, std::pair { 49.96f, "+50 ms" } })
        EXPECT_EQ (laneDelayText (ms), text);
}

TEST (DoublerEditor, MeterScaleAndColours)
{
    Meters meters;
    meters.setSize (40, 92);
    const corvane::testing::ScopedTheme theme (1);
    struct Case
    {
        float db;
        bool empty, full;
        const char* colour;
    };
    // Pixel row 68 lies near the bar's foot and row 1 at its top, so -60 dB and below leave both
    // empty and 6 dB fills both. At 0.5 dB the foot itself turns coral, so the colour follows the
    // level and not the height.
    for (const auto& c :
         { Case { -60.0f, true, false, "" }, Case { -90.0f, true, false, "" },
           Case { 6.0f, false, true, "--value-arc-coral" }, Case { 0.0f, false, false, "--plugin-band-low" },
           Case { 0.5f, false, false, "--value-arc-coral" } })
    {
        SCOPED_TRACE (c.db);
        // Meter levels are linear gains: 0 dB is 1, 6 dB about 2 and -60 dB 0.001. Only the left
        // channel is given a level, and the pixels are read at x = 6 in its bar.
        meters.levels = { std::pow (10.0f, c.db / 20.0f), 0.0f };
        const auto image = corvane::testing::paintInTheme (meters, 1);
        const auto well = perk::faceColour ("--plugin-display-well");
        EXPECT_EQ (corvane::testing::pixelMatches (image, 6, 68, well, 2), c.empty);
        EXPECT_EQ (corvane::testing::pixelMatches (image, 6, 1, well, 2), !c.full);
        if (*c.colour != 0)
        {
            EXPECT_TRUE (corvane::testing::pixelMatches (image, 6, 68, perk::faceColour (c.colour), 2));
        }
    }
}

TEST (DoublerEditor, RepaintsFollowChangesOnly)
{
    Opened opened;
    auto& editor = opened.open();
    editor.refresh();
    // A copy of running totals that are never set back here, so the checks compare differences
    // from it.
    auto before = editor.repaints();
    editor.refresh();
    EXPECT_EQ (editor.repaints().waves, before.waves) << "idle";
    EXPECT_EQ (editor.repaints().buttons, before.buttons);
    EXPECT_EQ (editor.repaints().meters, before.meters);

    editor.switchCompare (1);
    editor.refresh();
    EXPECT_EQ (editor.repaints().waves, before.waves + 1);
    EXPECT_EQ (editor.repaints().field, before.field + 1);
    EXPECT_EQ (editor.repaints().buttons, before.buttons + 1);

    // Moving audio: the scopes take turns.
    before = editor.repaints();
    // Each refresh with new audio repaints one of the two scopes, so six ticks give three repaints
    // each. The noise is very quiet, which leaves the meters room for a clear jump at full level
    // further down.
    for (int tick = 0; tick < 6; ++tick)
    {
        playNoise (opened.processor, tick + 2, 0.001f);
        editor.refresh();
    }
    EXPECT_EQ (editor.repaints().waves, before.waves + 3);
    EXPECT_EQ (editor.repaints().field, before.field + 3);

    // Meters only after half a decibel.
    playNoise (opened.processor, 20, 1.0f);
    before = editor.repaints();
    editor.refresh();
    EXPECT_EQ (editor.repaints().meters, before.meters + 1);
    // No audio has come in since the last refresh, so the meters must not be painted again.
    editor.refresh();
    EXPECT_EQ (editor.repaints().meters, before.meters + 1);
}

TEST (DoublerEditor, MenusToggleMonoCheckAndResetToTheFirstStyle)
{
    Opened opened;
    auto& editor = opened.open();
    Gestures gestures (opened.processor);
    editor.makeMenu (true).answer (2);
    EXPECT_EQ (plainValue (opened.processor, ids::monoCheck), 1.0f);
    EXPECT_EQ (gestures.begun, 1);
    editor.makeMenu (true).answer (2);
    EXPECT_EQ (plainValue (opened.processor, ids::monoCheck), 0.0f);
    EXPECT_EQ (gestures.begun, 2);

    // Mono check is switched on again so that the reset below has to turn it off as well as bring
    // back the first style's width.
    editor.makeMenu (true).answer (2);
    setPlain (opened.processor, { { ids::width, 20.0f } });
    editor.refresh();
    EXPECT_EQ (shownPreset (editor), "Custom");
    editor.makeMenu (true).answer (1);
    editor.refresh();
    EXPECT_EQ (plainValue (opened.processor, ids::monoCheck), 0.0f);
    EXPECT_FLOAT_EQ (plainValue (opened.processor, ids::width), 135.0f);
    EXPECT_EQ (shownPreset (editor), "Vocal - Thick and Wide");

    // 0 is what a popup menu returns when it is dismissed; the other ids must likewise leave the
    // values alone.
    for (const int id : { 0, 3, 4, 7 })
    {
        const auto values = editor.currentValues();
        editor.makeMenu (true).answer (id);
        EXPECT_EQ (editor.currentValues(), values) << id;
    }
    const auto fileMenu = editor.makeMenu (false);
    EXPECT_EQ (fileMenu.menu.getNumItems(), 2);
}

// Menus and file dialogs answer later, when the editor may already be closed. Both callbacks are
// held by value across the reset, then run; they must notice that the editor is gone and neither
// touch a parameter nor write a file.
TEST (DoublerEditor, AnswersAfterClosingDoNothing)
{
    Opened opened;
    auto& editor = opened.open();
    auto menu = editor.makeMenu (true);
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("closed.qdbl");
    // Clears a file left by an earlier run, which would otherwise fail the check that nothing was
    // written.
    file.deleteFile();
    auto save = editor.presetFileCompletion (true);
    opened.editor.reset();
    menu.answer (2);
    save (file);
    EXPECT_EQ (plainValue (opened.processor, ids::monoCheck), 0.0f);
    EXPECT_FALSE (file.exists());
}

TEST (DoublerEditor, PresetFileCompletionsReportInTheStatusLine)
{
    Opened opened;
    auto& editor = opened.open();
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("doubler-editor");
    folder.createDirectory();
    const auto file = folder.getChildFile ("Doubler.qdbl");
    auto& status = child<juce::Label> (editor, "");
    // True saves and false loads. The save comes first because the load reads the file it wrote.
    editor.presetFileCompletion (true) (file);
    EXPECT_EQ (status.getText(), "Preset saved");
    editor.presetFileCompletion (false) (file);
    EXPECT_EQ (status.getText(), "Preset loaded");
    editor.presetFileCompletion (false) ({});
    EXPECT_EQ (status.getText(), "Preset loaded") << "a cancelled dialog reports nothing";

    editor.presetFile (false);
    const auto* loading = editor.heldChooser();
    ASSERT_NE (loading, nullptr);
    // A second dialog replaces the one being held. From here on loading is compared as an address
    // only and must not be dereferenced.
    editor.presetFile (true);
    EXPECT_NE (editor.heldChooser(), loading);
    // Closes the editor while it still holds a file chooser, which has to work without an answer
    // from the dialog.
    opened.editor.reset();
}

// Builds, refreshes and destroys ten editors while another thread keeps calling processBlock, so
// that a crash or a thread checker can show clashes between the two.
TEST (DoublerEditor, OpensAndClosesRepeatedlyWhileAudioRuns)
{
    Opened opened;
    std::atomic<bool> running { true };
    std::thread audio (
        [&]
        {
            // 256 frames stay within the 2048 the processor was prepared for. Each block is silent
            // but for one sample on the left, which keeps the signal from being all zeros.
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            while (running)
            {
                buffer.clear();
                buffer.setSample (0, 0, 0.5f);
                opened.processor.processBlock (buffer, midi);
            }
        });
    for (int i = 0; i < 10; ++i)
    {
        opened.open();
        opened.editor->refresh();
        opened.editor.reset();
    }
    // Cleared before the join, or the loop would never end. The join in turn must come before the
    // test returns, as the thread uses the processor inside opened.
    running = false;
    audio.join();
    SUCCEED();
}
} // namespace
} // namespace corvane::doubler
