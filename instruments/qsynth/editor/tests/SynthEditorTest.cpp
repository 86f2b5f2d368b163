/*
 * Drives the real synth editor and its processor together, with no host. The Open fixture owns
 * both, and tests press, drag or call editor members directly, then read parameters, component
 * state or painted pixels. Nothing advances by itself: changes made in the processor reach the
 * editor when a test calls tick(), audio moves when a test calls processBlock, and posted messages
 * arrive while a test runs the message loop. Time for the editor comes from a field of the
 * fixture. Pixel tests use a 1536 by 1024 window, where the scale is 1 and design coordinates are
 * pixel coordinates.
 */
#include "instruments/qsynth/editor/SynthEditor.h"
#include "design/kit/StyleContext.h"
#include "design/tokens/Tokens.h"
#include "instrument/pages/FxRackPage.h"
#include "instrument/pages/ScaledPage.h"
#include "instruments/qsynth/SynthProcessor.h"
#include "testing/EditorFixture.h"
#include "testing/GuiTestSupport.h"
#include "testing/ParameterGestures.h"
#include "testing/PlainValues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

namespace corvane::synth
{
namespace
{
using testing::plainValue;
using testing::setPlain;

// Looks the colour up for the theme active at the moment of the call, so a test comparing pixels
// must activate the theme it painted with before asking for the expected colour.
juce::Colour token (const char* name)
{
    return tokens::colour (name, kit::themeIsDorvik() ? 1 : 0);
}

/** The real processor, prepared, and its editor at a width (height in proportion). */
struct Open
{
    Processor processor;
    std::unique_ptr<Editor> editor;
    // The editor's clock reads this field, so a test moves time forward by adding to it and then
    // calling tick(). Time stands still otherwise, which keeps time-dependent checks repeatable.
    double now = 1000.0;

    // Height is not derived from width, so the caller keeps the 3:2 shape: 1050 by 700, 1536 by
    // 1024 or 2310 by 1540. The scale is the width over 1536.
    explicit Open (int width = 1050, int height = 700)
    {
        processor.setPlayConfigDetails (0, 2, 48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        // Installed before the first tick, so that tick already reads the fixture's time. The
        // lambda holds this object's address, so an Open must stay where it was built.
        editor->clock = [this] { return now; };
        editor->setSize (width, height);
        // Lets the editor take in the processor's starting state, so that later ticks react to
        // what the test changed and not to the first reading.
        editor->tick();
    }

    // The editor goes while its processor is still alive. A test may already have reset the
    // pointer, in which case this does nothing.
    ~Open() { editor.reset(); }

    juce::AudioProcessorValueTreeState& state() { return processor.parameterState(); }
    Editor& e() { return *editor; }

    /** One block; the peak of channel 0. */
    float block()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        // No MIDI is passed in, so a note heard in this block must have come through the editor or
        // the processor's own state.
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        return buffer.getMagnitude (0, 0, 512);
    }

    /** Types into the search field and waits for the list to follow. */
    void search (const juce::String& text)
    {
        editor->searchField.setText (text, true);
        // The text field posts its change notification as a message, so the filter has not run
        // when setText returns. Checking the list without this would see the old one.
        testing::runMessages();
    }

    // Knobs are stored by parameter index. The id must belong to a parameter that has a knob,
    // because the pointer is used unchecked.
    juce::Slider& knob (const char* id) { return *editor->knobs[(size_t) parameterIndex (id)]; }

    /** The face alone, without its children, at scale 1 of the editor's size. */
    juce::Image face (tokens::Theme theme)
    {
        // The theme scope ends when this returns. Callers that compare the image with token()
        // therefore open a scope of their own.
        testing::ScopedTheme scoped (theme);
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        // Calling paint directly, not paintEntireComponent, is what leaves the children out, so a
        // pixel under a knob or the keyboard shows what the face itself drew there.
        editor->paint (g);
        return image;
    }
};

TEST (QSynthEditor, TheDefaultSizePlacesTheSearchFieldAtItsScaledRectangle)
{
    Open o;
    // 1050 / 1536 is 175 / 256, which a double holds exactly, so the comparison needs no
    // tolerance.
    EXPECT_DOUBLE_EQ (o.e().scale(), 0.68359375);
    EXPECT_EQ (o.e().searchField.getBounds(), juce::Rectangle<int> (14, 425, 171, 31));
    // The strip's own margins (14 and 10 at 1.125 s) give way to 2 and 5 at the window's scale.
    EXPECT_EQ (o.e().keyboardPanel.getBounds(), juce::Rectangle<int> (215, 586, 691, 99));
    // Negative on purpose: set against the 691 by 99 panel, the strip overhangs by 9 on the left
    // and right (-9 + 709 = 691 + 9) and by 3 above and below (-3 + 105 = 99 + 3).
    EXPECT_EQ (o.e().keyboard.getBounds(), juce::Rectangle<int> (-9, -3, 709, 105));
}

TEST (QSynthEditor, ChildrenTakeTheirDesignRectanglesAtBothEndsOfTheSizeRange)
{
    const struct
    {
        int width, height;
        const char* child;
        juce::Rectangle<int> expected;
    } cases[] = {
        // 1050 wide: s = 0.68359375; 2310 wide: s = 1.50390625; halves round to even.
        { 1050, 700, "Preset", { 817, 4, 159, 39 } },
        { 1050, 700, "Next preset", { 984, 8, 25, 32 } },
        { 1050, 700, "Cutoff", { 697, 373, 36, 36 } },
        { 1050, 700, "Master", { 932, 315, 68, 68 } },
        { 1050, 700, "Reverb hall", { 900, 407, 131, 25 } },
        { 1050, 700, "FX tab", { 432, 8, 29, 32 } },
        { 2310, 1540, "Preset", { 1797, 9, 349, 86 } },
        { 2310, 1540, "Cutoff", { 1532, 821, 78, 78 } },
        { 2310, 1540, "Master", { 2050, 693, 150, 150 } },
        { 2310, 1540, "Settings tab", { 1289, 18, 149, 71 } },
    };
    for (const auto& c : cases)
    {
        // A fresh editor for each row, so no size is reached by resizing from another one and each
        // row stands on its own.
        Open o (c.width, c.height);
        auto* child = testing::findComponent (o.e(), c.child);
        ASSERT_NE (child, nullptr) << c.child;
        EXPECT_EQ (child->getBounds(), c.expected) << c.child << " at " << c.width;
    }
    Open wide (2310, 1540);
    const auto s = wide.e().scale();
    // Both edges are rounded first and then subtracted, so the right and bottom edges land on
    // their own rounded positions. Here 297 and 1526 become 447 and 2295, giving a width of 1848,
    // and 72 and 843 become 108 and 1268, giving a height of 1160.
    EXPECT_EQ (wide.e().pageArea(),
               juce::Rectangle<int> ((int) std::nearbyint (297 * s), (int) std::nearbyint (72 * s),
                                     (int) std::nearbyint (1526 * s) - (int) std::nearbyint (297 * s),
                                     (int) std::nearbyint (843 * s) - (int) std::nearbyint (72 * s)));
}

// Both requests are 4:3 while the design is 3:2. The checks therefore pin the limits alone and
// leave open which size inside them the editor settles on.
TEST (QSynthEditor, TheWindowStaysWithinItsLimits)
{
    Open o;
    o.e().setSize (400, 300);
    EXPECT_GE (o.e().getWidth(), 788);
    EXPECT_GE (o.e().getHeight(), 525);
    o.e().setSize (4000, 3000);
    EXPECT_LE (o.e().getWidth(), 2310);
    EXPECT_LE (o.e().getHeight(), 1540);
}

TEST (QSynthEditor, AKeyPressedWithTheMouseSoundsUntilReleased)
{
    Open o;
    auto& strip = o.e().keyboard;
    const auto layout = strip.keyLayout();
    ASSERT_FALSE (layout.empty());
    const auto key = layout.front();
    const auto at = key.bounds().getCentre().toFloat();
    testing::mouseDown (strip, at);
    EXPECT_EQ (strip.getHeldNote(), key.note);
    // The loudest of eight blocks, about 85 ms at 48 kHz, is kept, so a sound that fades in slowly
    // still passes. The first block alone could be nearly silent.
    float peak = 0.0f;
    for (int b = 0; b < 8; ++b)
        peak = std::max (peak, o.block());
    EXPECT_GT (peak, 0.001f);
    EXPECT_TRUE (o.processor.noteFlags[(size_t) key.note].load());
    testing::mouseUp (strip, at, at);
    EXPECT_EQ (strip.getHeldNote(), -1);
    // Releasing the mouse changes the strip at once, but the processor needs blocks to act on it.
    // Its flag must be clear within four blocks, about 43 ms.
    for (int b = 0; b < 4; ++b)
        o.block();
    EXPECT_FALSE (o.processor.noteFlags[(size_t) key.note].load());
}

// Closes the editor with a key still pressed and no mouse-up sent, while another thread keeps
// rendering. The release can then come from nothing but the closing itself.
TEST (QSynthEditor, ClosingWhileAudioRunsReleasesTheHeldNote)
{
    Processor processor;
    processor.setPlayConfigDetails (0, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    // Stands in for a host's audio thread, rendering without pause. The counter lets the main
    // thread tell that blocks have finished since a given moment.
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 512);
            while (running.load())
            {
                juce::MidiBuffer midi;
                processor.processBlock (buffer, midi);
                blocks.fetch_add (1);
            }
        });
    int note = -1;
    // Three rounds on one processor also show that a closed editor leaves it able to open another
    // and play again.
    for (int i = 0; i < 3; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        auto& strip = dynamic_cast<Editor&> (*editor).keyboard;
        const auto key = strip.keyLayout().front();
        note = key.note;
        testing::mouseDown (strip, key.bounds().getCentre().toFloat());
        // The block under way at this reading may have begun before the press, so one more
        // finished block proves little. With 10 seen, the wait lasts until at least 13: block 11
        // may be the old one, but 12 and 13 began after the press.
        const auto seen = blocks.load();
        ASSERT_TRUE (testing::runMessagesUntil (
            [&] { return blocks.load() > seen + 2 && processor.noteFlags[(size_t) note].load(); }));
        // createEditorIfNeeded registered this editor as the processor's active one, so the
        // processor has to be told before the object is destroyed. The fixture uses createEditor,
        // which does not register, and so has no such step.
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        const auto closed = blocks.load();
        EXPECT_TRUE (testing::runMessagesUntil (
            [&] { return blocks.load() > closed + 2 && !processor.noteFlags[(size_t) note].load(); }))
            << "the note held by the mouse outlived the editor";
    }
    running.store (false);
    audio.join();
}

TEST (QSynthEditor, SoundingNotesFrom36To96ReachTheStripAndNoOthers)
{
    Open o;
    // The flags are set by hand and no block is rendered before they are read, so the processor
    // cannot change them in between. All 128 are set, which makes the strip do the limiting: 35
    // and 97 must stay dark while 36 and 96 light.
    for (auto& flag : o.processor.noteFlags)
        flag = true;
    o.e().tick();
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (o.e().keyboard.isKeyLit (note), note >= 36 && note <= 96) << note;
    for (auto& flag : o.processor.noteFlags)
        flag = false;
    o.e().tick();
    EXPECT_FALSE (o.e().keyboard.isKeyLit (60));
}

TEST (QSynthEditor, TheWheelsWriteTheirRequestsAndOnlyTheModWheelFollowsFromOutside)
{
    Open o;
    auto& pitch = o.e().pitchWheel;
    const auto centre = pitch.getLocalBounds().getCentre().toFloat();
    testing::mouseDown (pitch, centre);
    testing::mouseDrag (pitch, centre, centre.translated (0, -30));
    // 8192 is the centre of MIDI's 14-bit pitch range, so an upward drag has to land above it.
    EXPECT_GT (o.processor.pitchWheelRequest.load(), 8192);
    testing::mouseUp (pitch, centre, centre.translated (0, -30));

    // Plays the part of an outside change. The shown value is read after the write and before the
    // tick, so the comparison covers what the tick does and not how the wheel moved on release.
    o.processor.pitchWheelRequest = 0;
    const auto shown = pitch.getValue();
    o.e().tick();
    EXPECT_EQ (pitch.getValue(), shown) << "the pitch wheel is never set from outside";

    auto& mod = o.e().modWheel;
    o.processor.modWheelRequest = 90;
    o.e().tick();
    EXPECT_EQ (mod.getValue(), 90);
    const auto modCentre = mod.getLocalBounds().getCentre().toFloat();
    testing::mouseDown (mod, modCentre);
    // A new request arrives while the button is down. The check below rules out 10 and does not
    // demand 90, because the press itself may have moved the wheel.
    o.processor.modWheelRequest = 10;
    o.e().tick();
    EXPECT_NE (mod.getValue(), 10) << "followed while the user drags";
    testing::mouseUp (mod, modCentre, modCentre);
}

TEST (QSynthEditor, ControlsWriteTheirParameters)
{
    Open o;
    {
        // Records which parameters begin and end a change gesture. The enclosing block ends the
        // recorder before the selector and the switch are used.
        testing::ParameterGestures gestures (o.processor);
        auto& cutoff = o.knob ("cutoff");
        const auto before = plainValue (o.state(), "cutoff");
        const auto c = cutoff.getLocalBounds().getCentre().toFloat();
        testing::mouseDown (cutoff, c);
        testing::mouseDrag (cutoff, c, c.translated (0, -20));
        testing::mouseDrag (cutoff, c, c.translated (0, -40));
        testing::mouseUp (cutoff, c, c.translated (0, -40));
        EXPECT_GT (plainValue (o.state(), "cutoff"), before);
        const auto index = parameterIndex ("cutoff");
        // Two drag steps must still make one gesture. Comparing whole vectors proves there was a
        // single begin, for this parameter and no other, and the next line does the same for the
        // end.
        EXPECT_EQ (gestures.begun, std::vector<int> { index });
        EXPECT_EQ (gestures.ended, std::vector<int> { index });
    }
    // Item ids start at 1 because a ComboBox reserves 0 for no selection, while the parameter
    // counts choices from 0. Id 3 is therefore value 2.
    o.e().choiceSelectors[0].setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (plainValue (o.state(), "osc1wave"), 2.0f);
    const auto chorus = plainValue (o.state(), "chorusenabled");
    testing::click (o.e().effectSwitches[0], { 5, 5 });
    EXPECT_NE (plainValue (o.state(), "chorusenabled"), chorus);
}

TEST (QSynthEditor, ThePollRepaintsOnlyForChanges)
{
    Open o;
    int faceRepaints = 0;
    // Repaints of children are reported here too, so the address test counts those of the face
    // alone.
    o.e().repaintWatch = [&] (juce::Component& c) { faceRepaints += &c == &o.e() ? 1 : 0; };
    o.e().tick();
    o.e().tick();
    EXPECT_EQ (faceRepaints, 0) << "an idle editor";

    // A value that is not a number never compares equal, so every tick repaints.
    o.state().getRawParameterValue ("resonance")->store (std::numeric_limits<float>::quiet_NaN());
    o.e().tick();
    o.e().tick();
    EXPECT_EQ (faceRepaints, 2);
    // Goes back to an ordinary number and spends one tick on the repaint that causes. Only then is
    // the counter cleared, or that repaint would be charged to the note below.
    setPlain (o.state(), "resonance", 0.3f);
    o.e().tick();
    faceRepaints = 0;

    o.processor.noteFlags[60] = true;
    o.e().tick();
    EXPECT_TRUE (o.e().keyboard.isKeyLit (60));
    EXPECT_EQ (faceRepaints, 0) << "a sounding note repaints the strip alone";
}

TEST (QSynthEditor, UnconnectedFeaturesCarryHints)
{
    Open o;
    const char* const names[] = { "Browse tab", "Mix tab", "Performance tab", "Oscillator link" };
    const auto panel = token ("--panel");
    for (const auto* name : names)
    {
        auto* hint = dynamic_cast<plugin::DisabledHint*> (testing::findComponent (o.e(), name));
        ASSERT_NE (hint, nullptr) << name;
        EXPECT_EQ (hint->getTooltip(), "Not connected yet");
        EXPECT_EQ (hint->colour(), panel) << name;
    }
    // Leaving page 0 clears the colour of the three tab hints, while the oscillator link keeps the
    // panel colour. The name's ending decides which is expected, so a new tab name in the list has
    // to end in "tab".
    o.e().pageStack->show (3);
    for (const auto* name : names)
    {
        auto* hint = dynamic_cast<plugin::DisabledHint*> (testing::findComponent (o.e(), name));
        const bool tab = juce::String (name).endsWith ("tab");
        EXPECT_EQ (hint->colour(), tab ? juce::Colours::transparentBlack : panel) << name;
    }
}

// The rows pin the rounding and the units. At most two decimals stay and trailing zeros go:
// -18.0618 gives -18.06 and 0.30 gives 0.3. Cutoff drops its fraction. A percentage may be stored
// either way: delayfeedback holds 0.35 for 35%, reverbmix holds 25 for 25%. Semitones differ by
// parameter too, as envpitch keeps its half and osc2semi shows 2.5 as 2.
TEST (QSynthEditor, ValueTexts)
{
    const struct
    {
        const char* id;
        float value;
        const char* text;
    } cases[] = {
        { "attack", 0.2f, "0.2 s" },          { "sustain", 1.0f, "1" },
        { "output", -18.0618f, "-18.06 dB" }, { "delayfeedback", 0.35f, "35%" },
        { "reverbmix", 25.0f, "25%" },        { "resonance", 0.25f, "0.25" },
        { "osc1octave", 1.0f, "1 oct" },      { "cutoff", 2500.4f, "2500 Hz" },
        { "delaytime", 375.0f, "375 ms" },    { "envpitch", -12.5f, "-12.5 st" },
        { "lforate", 0.30f, "0.3 Hz" },       { "osc2semi", 2.5f, "2 st" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatValue (parameterIndex (c.id), c.value), c.text) << c.id;
}

TEST (QSynthEditor, AZeroEnvelopeRisesAtTheLeftHoldsAndDropsAtTheRight)
{
    Open o (1536, 1024);
    setPlain (o.state(), "attack", 0.002f);
    setPlain (o.state(), "decay", 0.002f);
    setPlain (o.state(), "release", 0.002f);
    setPlain (o.state(), "sustain", 0.5f);
    for (auto theme : testing::allThemes)
    {
        const auto image = o.face (theme);
        testing::ScopedTheme scoped (theme);
        const auto text = token ("--text");
        // Sustain 0 lies at y 731 and sustain 1 at 44 pixels higher, 687. Half sustain gives 731 -
        // 22 = 709.
        const auto plateau = (int) std::lround (731 - 44 * 0.5);
        EXPECT_TRUE (testing::pixelMatches (image, 318, 700, text, 40)) << "the rise, theme " << theme;
        EXPECT_TRUE (testing::pixelMatches (image, 480, plateau, text, 40)) << "the plateau, theme " << theme;
        // The drop is searched for in a small box, x 647 to 651 and y 712 to 723, between the
        // plateau at 709 and the base at 731. One matching pixel is enough, so the exact column of
        // the line is not fixed.
        EXPECT_GT (testing::pixelsNear (image, { 647, 712, 5, 12 }, text, 40), 0)
            << "the drop, theme " << theme;
        // A point close to the full-sustain level of 687. It shows that the line really came down
        // to 709 and that the area above it is not filled with the text colour.
        EXPECT_FALSE (testing::pixelMatches (image, 480, 690, text, 40))
            << "above the plateau, theme " << theme;
    }
}

TEST (QSynthEditor, TheHeroLineFollowsThePresetLabel)
{
    Processor processor;
    EXPECT_EQ (heroDescription ("Custom", processor.presetLibrary()), "");
    EXPECT_EQ (heroDescription ("Ambient Motion", processor.presetLibrary()),
               "Evolving pad with soft movement.");
    // The generic "category preset" text applies to presets outside the featured list. If the
    // first entry is featured it has a text of its own, and this last check is skipped.
    const auto& first = processor.presetLibrary().entries.front();
    bool featured = false;
    for (const auto& f : featuredPresets)
        featured = featured || first.name == f.name;
    if (!featured)
    {
        EXPECT_EQ (heroDescription (first.name, processor.presetLibrary()), first.category + " preset");
    }
}

TEST (QSynthEditor, TheKeyboardBedAndEmptyCardsInEveryTheme)
{
    Open o (1536, 1024);
    // A search without matches is the way to get empty cards. The assertion after it makes sure
    // the pixels below really come from that state.
    o.search ("no preset is called this");
    ASSERT_FALSE (o.e().cards[0].isEnabled());
    for (auto theme : testing::allThemes)
    {
        const auto image = o.face (theme);
        testing::ScopedTheme scoped (theme);
        // The bed takes its colour from a different token in theme 0 than in the others. A flat
        // fill can be matched within 3, whereas the thin glyph below needs 30 for its smoothed
        // edges.
        const auto bed = theme == 0 ? token ("--surface") : token ("--plugin-display-well");
        EXPECT_TRUE (testing::pixelMatches (image, 700, 990, bed, 3)) << "theme " << theme;
        // The empty first card keeps its thumbnail and shows its glyph and bar muted.
        EXPECT_TRUE (testing::pixelMatches (image, 351 + 60, 391, token ("--muted"), 30))
            << "theme " << theme;
        // The thumbnail's colours are not pinned. Two points of one column, 48 pixels apart, must
        // merely differ, which a plain card background would not give.
        const auto thumbnail = image.getPixelAt (351 + 85, 312);
        EXPECT_FALSE (thumbnail == image.getPixelAt (351 + 85, 360)) << "no thumbnail, theme " << theme;
    }
}

TEST (QSynthEditor, TheLooksGeometry)
{
    EXPECT_EQ (selectorInsets (47.0f, 1.0f).left, 16.0f);
    EXPECT_EQ (selectorInsets (47.0f, 1.0f).reserve, 30.0f);
    EXPECT_EQ (selectorInsets (47.0f, 1.0f).chevron, 18.0f);
    EXPECT_EQ (selectorInsets (48.0f, 1.0f).left, 20.0f);
    EXPECT_EQ (selectorInsets (48.0f, 1.0f).reserve, 44.0f);
    EXPECT_EQ (selectorInsets (48.0f, 1.0f).chevron, 24.0f);
    // At scale 0.5 the limit of 48 falls to 24, so a height of 47 now gets the roomy insets. The
    // left inset is still 20 and not 10, so the results are design units that the caller has to
    // scale.
    EXPECT_EQ (selectorInsets (47.0f, 0.5f).left, 20.0f) << "the threshold scales";

    SynthLook look;
    const auto accent = token ("--teal-light");
    {
        juce::Slider slider;
        slider.setBounds (0, 0, 200, 30);
        juce::Image image (juce::Image::ARGB, 200, 30, true);
        juce::Graphics g (image);
        // The position 5000 lies far outside the 200 pixel track. The drawing has to clamp it, or
        // the thumb would land outside the image and pixel 190 would stay empty.
        look.drawLinearSlider (g, 0, 0, 200, 30, 5000.0f, 0, 0, juce::Slider::LinearHorizontal, slider);
        EXPECT_TRUE (testing::pixelMatches (image, 190, 15, accent, 3))
            << "the thumb sits at the track's end";
        EXPECT_EQ (image.getPixelAt (199, 2).getAlpha(), 0) << "nothing drawn past it";
    }
    {
        juce::Slider knob;
        knob.setBounds (0, 0, 100, 100);
        // Sets or removes the property on each call, since the knob is shared and a ratio left
        // from an earlier call would carry over.
        const auto dome = [&] (bool withRatio)
        {
            if (withRatio)
                knob.getProperties().set ("domeRatio", 0.5);
            else
                knob.getProperties().remove ("domeRatio");
            juce::Image image (juce::Image::ARGB, 100, 100, true);
            juce::Graphics g (image);
            look.drawRotarySlider (g, 0, 0, 100, 100, 0.5f, 0, 0, knob);
            return image;
        };
        // Straight down lies in the arc's gap: only the dome can cover it.
        const auto plain = dome (false);
        EXPECT_GT (plain.getPixelAt (50, 50 + 35).getAlpha(), 200) << "0.77 of 100 reaches 38.5";
        EXPECT_EQ (plain.getPixelAt (50, 50 + 41).getAlpha(), 0);
        // A ratio of 0.5 gives a dome radius of 25, so the point 35 below the centre, covered at
        // the default ratio, is now clear.
        EXPECT_EQ (dome (true).getPixelAt (50, 50 + 35).getAlpha(), 0);
    }
    {
        juce::TextButton button ("Visible text?");
        button.setBounds (0, 0, 120, 40);
        button.setLookAndFeel (&look);
        juce::Image image (juce::Image::ARGB, 120, 40, true);
        {
            juce::Graphics g (image);
            button.paintEntireComponent (g, true);
        }
        button.setLookAndFeel (nullptr);
        // With a tolerance of 0, all 4800 pixels must be fully transparent. This look leaves text
        // buttons undrawn, because the face paints what belongs there, so even a set label must
        // not show.
        EXPECT_EQ (testing::pixelsNear (image, image.getBounds(), juce::Colours::transparentBlack, 0),
                   120 * 40);
    }
}

// One button row both opens and closes: a press on another effect's button switches the card
// without closing it, and a second press on the same button closes it. The hall selector is
// visible for effect 2.
TEST (QSynthEditor, SettingsButtonsOpenSwitchAndCloseThePopover)
{
    Open o;
    auto& popover = o.e().popover;
    testing::clickCentre (o.e().settingsButtons[1]);
    EXPECT_EQ (popover.getSelectedEffect(), 1);
    EXPECT_TRUE (popover.isVisible());
    testing::clickCentre (o.e().settingsButtons[2]);
    EXPECT_EQ (popover.getSelectedEffect(), 2) << "another effect switches";
    EXPECT_TRUE (o.e().popoverHall.isVisible());
    testing::clickCentre (o.e().settingsButtons[2]);
    EXPECT_FALSE (popover.isOpen()) << "the open effect closes";
    EXPECT_FALSE (popover.isVisible());
}

TEST (QSynthEditor, TheOpenEffectsChevronIsLit)
{
    Open o (1536, 1024);
    // Rows are 44.5 apart and the result is truncated: row 0 gives y 707, and row 1 gives 751 from
    // 751.5.
    const auto chevronOf = [&] (int k) { return juce::Point<int> (1506, (int) (695 + 44.5 * k + 12)); };
    o.e().openPopover (1);
    for (auto theme : testing::allThemes)
    {
        const auto image = o.face (theme);
        testing::ScopedTheme scoped (theme);
        const auto lit = chevronOf (1), dim = chevronOf (0);
        EXPECT_TRUE (testing::pixelMatches (image, lit.x, lit.y, token ("--teal-light"), 40)) << theme;
        EXPECT_TRUE (testing::pixelMatches (image, dim.x, dim.y, token ("--muted"), 40)) << theme;
    }
    // Closes the popover itself, without a settings button, so the chevron has to follow the
    // popover's state and not a click.
    o.e().popover.close();
    const auto image = o.face (1);
    testing::ScopedTheme scoped (1);
    EXPECT_TRUE (testing::pixelMatches (image, chevronOf (1).x, chevronOf (1).y, token ("--muted"), 40));
}

TEST (QSynthEditor, ThePopoverClosesOnEscapeAndOnPressesElsewhere)
{
    Open o;
    auto& popover = o.e().popover;
    o.e().openPopover (0);
    // The return value says whether the key was used. Any key other than Escape has to be passed
    // on, so it must give false and leave the card open.
    EXPECT_FALSE (popover.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (popover.isOpen());
    EXPECT_TRUE (popover.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (popover.isOpen());

    o.e().openPopover (2);
    // A press on one of the settings buttons, or while the hall list is open, keeps it open.
    EXPECT_TRUE (popover.keepOpen (&o.e().settingsButtons[0]));
    EXPECT_FALSE (popover.keepOpen (&o.e().cards[0]));
    const auto pressOn = [&] (juce::Component& target)
    {
        // Builds a press whose target is the given component and hands it straight to the popover.
        // The popover judges by that target, not by coordinates, so all positions can stay at
        // zero.
        const auto& source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::MouseEvent event (source, {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target,
                                      juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1,
                                      false);
        popover.mouseDown (event);
    };
    pressOn (o.e().popoverHall);
    EXPECT_TRUE (popover.isOpen()) << "a press inside the card";
    pressOn (o.e().cards[0]);
    EXPECT_FALSE (popover.isOpen()) << "a press elsewhere";
}

TEST (QSynthEditor, ChoosingAHallFromThePopoverKeepsItOpen)
{
    Open o;
    // A popup list needs a real window to open from, so the editor goes on the desktop for this
    // test and is taken off again at the end.
    o.e().addToDesktop (0);
    o.e().setVisible (true);
    auto& popover = o.e().popover;
    o.e().openPopover (2);
    auto& hall = o.e().popoverHall;
    hall.showPopup();
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return hall.isPopupActive(); }));
    // The list is a window of its own, outside the card: a press on it must not close the card.
    juce::Component* outside = nullptr;
    // The popup is found as a visible desktop window other than the editor. The search assumes
    // that no other window has been left open by then.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* c = juce::Desktop::getInstance().getComponent (i); c != &o.e() && c->isShowing())
            outside = c;
    ASSERT_NE (outside, nullptr) << "the hall list";
    const auto& source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::MouseEvent event (source, {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, outside, outside,
                                  juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    popover.mouseDown (event);
    EXPECT_TRUE (popover.isOpen());
    hall.hidePopup();
    // The list closes through messages. Waiting until it is gone, before the editor leaves the
    // desktop, keeps a leftover menu from reaching the next test.
    juce::PopupMenu::dismissAllActiveMenus();
    testing::runMessagesUntil ([&] { return !hall.isPopupActive(); });
    o.e().removeFromDesktop();
}

TEST (QSynthEditor, ThePopoverLetsItsMarginThroughAndFollowsTheWindow)
{
    Open o;
    auto& popover = o.e().popover;
    const auto closedBounds = popover.getBounds();
    o.e().setSize (1536, 1024);
    EXPECT_EQ (popover.getBounds(), closedBounds) << "nothing is laid out while closed";

    o.e().openPopover (1);
    EXPECT_EQ (popover.getBounds(), juce::Rectangle<int> (1240, 485, 292, 178));
    // The component is larger than its card. Points 6 in from the top left corner, or 281 across a
    // width of 292, fall in the margin and must not count as hits, while (13, 13) is on the card.
    EXPECT_FALSE (popover.hitTest (6, 6));
    EXPECT_TRUE (popover.hitTest (13, 13));
    EXPECT_FALSE (popover.hitTest (281, 100));
    EXPECT_NE (o.e().getComponentAt (popover.getPosition() + juce::Point<int> (4, 100)), &popover)
        << "a click in the margin reaches what lies below";

    // With the popover open a resize has to lay it out again, unlike the resize above while it was
    // closed.
    o.e().setSize (2310, 1540);
    const auto s = o.e().scale();
    const auto r = [s] (double v) { return (int) std::nearbyint (v * s); };
    // Position and size are each scaled and rounded on their own. At 1.50390625 this gives 1865,
    // 729, 439 and 268.
    EXPECT_EQ (popover.getBounds(), juce::Rectangle<int> (r (1240), r (485), r (292), r (178)));

    int repaints = 0;
    o.e().repaintWatch = [&] (juce::Component& c) { repaints += &c == &o.e() ? 1 : 0; };
    o.e().tick();
    EXPECT_EQ (repaints, 0) << "an idle editor with the popover open";
    popover.close();
    // The face paints the chevrons, not the popover, so closing has to repaint the face, and once
    // is enough.
    EXPECT_EQ (repaints, 1) << "closing repaints the chevrons";
}

TEST (QSynthEditor, PopoverControlsShareTheInstrumentPageParameters)
{
    Open o;
    o.e().openPopover (0);
    testing::click (o.e().effectSwitches[0], { 5, 5 });
    const bool on = plainValue (o.state(), "chorusenabled") > 0.5f;
    // The switch on the page flips with the click, but its twin in the popover learns of the
    // change through the parameter, which may need the message loop to run.
    EXPECT_TRUE (testing::runMessagesUntil ([&] { return o.e().popoverSwitches[0].getToggleState() == on; }));
    EXPECT_EQ (o.e().effectSwitches[0].getToggleState(), on);

    // Created after the switch click, so the chorus switch's own gesture is not among those
    // recorded.
    testing::ParameterGestures gestures (o.processor);
    // The first index is the effect and the second the control within it, so this is the chorus
    // rate.
    auto& rate = *o.e().popoverSliders[0][0];
    const auto before = plainValue (o.state(), "chorusrate");
    const auto c = rate.getLocalBounds().getCentre().toFloat();
    testing::mouseDown (rate, c);
    testing::mouseDrag (rate, c, c.translated (0, -25));
    testing::mouseUp (rate, c, c.translated (0, -25));
    EXPECT_GT (plainValue (o.state(), "chorusrate"), before);
    const auto index = parameterIndex ("chorusrate");
    EXPECT_EQ (gestures.begun, std::vector<int> { index });
    EXPECT_EQ (gestures.ended, std::vector<int> { index });
}

TEST (QSynthEditor, TheFxTabShowsTheRack)
{
    Open o;
    o.e().pageStack->show (3);
    auto* rack = dynamic_cast<plugin::FxRackPage*> (o.e().pageStack->find (3));
    ASSERT_NE (rack, nullptr);
    EXPECT_EQ (rack->getBounds(), o.e().pageArea());
    const auto layout = rack->computeLayout();
    ASSERT_EQ (layout.stageBoxes.size(), 3u);
    // The boxes are 101 high and 108 apart, leaving gaps of 7 at y 47, 155 and 263. At the default
    // window the page area is 840 wide, which is 808 plus 16 on both sides.
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ (layout.stageBoxes[(size_t) n],
                   juce::Rectangle<float> (16, 47 + 108.0f * (float) n, 808, 101));
    juce::StringArray texts;
    for (const auto* knob : layout.knobRecords)
        texts.add (rack->valueText (*knob));
    // No parameter was touched, so these are default values passed through the rack's own
    // formatting.
    for (const auto* expected : { "0.8 Hz", "375 ms", "35%", "25%" })
        EXPECT_TRUE (texts.contains (expected)) << expected << " in " << texts.joinIntoString (", ");
    const auto power = plainValue (o.state(), "fxenabled");
    rack->togglePower ("fxenabled");
    EXPECT_NE (plainValue (o.state(), "fxenabled"), power);
}

TEST (QSynthEditor, TheSettingsTabAndTheInstrumentTabSwapThePageArea)
{
    Open o;
    std::vector<juce::Component*> pageZero;
    // Gathers what the instrument page shows, before any tab is pressed. Growing the area by 2
    // allows for children whose rounded edges fall just outside it. The check that the list is not
    // empty keeps the loops below from passing without testing anything.
    for (auto* child : o.e().getChildren())
        if (child->isVisible() && o.e().pageArea().expanded (2).contains (child->getBounds()))
            pageZero.push_back (child);
    ASSERT_FALSE (pageZero.empty());
    auto* settingsTab = testing::findComponent (o.e(), "Settings tab");
    ASSERT_NE (settingsTab, nullptr);
    testing::clickCentre (*settingsTab);
    auto* outer = dynamic_cast<plugin::ScaledPage*> (o.e().pageStack->find (5));
    ASSERT_NE (outer, nullptr);
    EXPECT_EQ (outer->getBounds(), o.e().pageArea());
    // Two pages are nested. The outer one works in design units, where the page area spans 1526 -
    // 297 = 1229.
    EXPECT_EQ (outer->designWidth, 1229);
    auto* inner = dynamic_cast<plugin::ScaledPage*> (&outer->getChild());
    ASSERT_NE (inner, nullptr);
    // 840 by 527 is the page area in pixels at the default window: 1043 - 203 across and 576 - 49
    // down. The settings page is thus laid out at that size and scaled for others.
    EXPECT_EQ (inner->designWidth, 840);
    EXPECT_EQ (inner->designHeight, 527);
    for (auto* child : pageZero)
        EXPECT_FALSE (child->isVisible()) << child->getTitle();

    // The same component pointers are read again afterwards, so switching pages must hide and show
    // the children and not rebuild them.
    testing::clickCentre (*testing::findComponent (o.e(), "Instrument tab"));
    EXPECT_EQ (o.e().pageStack->current, 0);
    for (auto* child : pageZero)
        EXPECT_TRUE (child->isVisible()) << child->getTitle();
}

TEST (QSynthEditor, AThemeChosenOnTheSettingsPageRethemesTheFace)
{
    // Starts in theme 1 whatever was active before, so that the chip pressed below makes a real
    // change.
    testing::ScopedTheme scoped (1);
    Open o (1536, 1024);
    const auto dark = o.face (1);
    int repaints = 0;
    o.e().repaintWatch = [&] (juce::Component& c) { repaints += &c == &o.e() ? 1 : 0; };
    o.e().pageStack->show (5);
    auto* page = o.e().pageStack->find (5);
    ASSERT_NE (page, nullptr);
    auto* chip = dynamic_cast<juce::Button*> (testing::findComponent (*page, "Theme Dorvik"));
    ASSERT_NE (chip, nullptr);
    // Showing the page may itself repaint the face. Clearing the count here leaves just the
    // repaints that follow the theme change.
    repaints = 0;
    testing::clickCentre (*chip);
    ASSERT_TRUE (testing::runMessagesUntil ([] { return tokens::currentTheme() == 0; }));
    EXPECT_TRUE (testing::runMessagesUntil ([&] { return repaints > 0; }));
    // Painted by hand because face() sets a theme itself, which would hide whether the chosen one
    // took effect.
    juce::Image image (juce::Image::ARGB, o.e().getWidth(), o.e().getHeight(), true);
    {
        juce::Graphics g (image);
        o.e().paint (g);
    }
    EXPECT_TRUE (testing::pixelMatches (image, 700, 990, token ("--surface"), 3))
        << "the bed of the new theme";
    EXPECT_NE (image.getPixelAt (700, 990), dark.getPixelAt (700, 990));
}

TEST (QSynthEditor, ASearchMatchingNothingEmptiesTheCards)
{
    Open o;
    o.search ("nothing is called this");
    EXPECT_EQ (o.e().presetSelector.getTextWhenNothingSelected(), "No matching preset");
    EXPECT_EQ (o.e().presetSelector.getNumItems(), 0);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FALSE (o.e().cards[(size_t) i].isEnabled());
        EXPECT_EQ (o.e().cards[(size_t) i].getButtonText(), "");
        // -1 marks a card without a preset. Other values are indices into the library's entries.
        EXPECT_EQ (o.e().cardPreset[(size_t) i], -1);
    }
    EXPECT_FALSE (o.e().previousButton.isEnabled());
    EXPECT_FALSE (o.e().nextButton.isEnabled());
}

TEST (QSynthEditor, TheSearchIgnoresCaseAndSurroundingSpaces)
{
    Open o;
    o.search ("  aMBIENT moTION ");
    ASSERT_EQ (o.e().filteredOrder.size(), 1u);
    // filteredOrder holds library indices, not positions in the list, so a match is looked up
    // through the library.
    EXPECT_EQ (o.processor.presetLibrary().entries[(size_t) o.e().filteredOrder[0]].name, "Ambient Motion");
}

TEST (QSynthEditor, CategoryRowsFilterTheList)
{
    Open o;
    auto& library = o.processor.presetLibrary();
    // Stores the sound as it stands, with cutoff at its default of 2500. That is the value the
    // card must bring back after the edit to 3333 below.
    ASSERT_TRUE (library.saveUserPreset ("My Own Sound", {}));
    // Row 9 lists the user's presets and row 0 the whole library. Choosing one row switches the
    // other off.
    testing::clickCentre (o.e().categoryRows[9]);
    ASSERT_FALSE (o.e().filteredOrder.empty());
    for (auto index : o.e().filteredOrder)
        EXPECT_FALSE (library.entries[(size_t) index].isFactory);
    EXPECT_TRUE (o.e().categoryRows[9].getToggleState());
    EXPECT_FALSE (o.e().categoryRows[0].getToggleState());
    // Choosing the user's own preset brings its sound back.
    setPlain (o.state(), "cutoff", 3333.0f);
    juce::Button* own = nullptr;
    for (auto& card : o.e().cards)
        if (card.getButtonText() == "My Own Sound")
            own = &card;
    ASSERT_NE (own, nullptr);
    testing::clickCentre (*own);
    EXPECT_NEAR (plainValue (o.state(), "cutoff"), 2500.0f, 0.5f);
    testing::clickCentre (o.e().categoryRows[0]);
    EXPECT_EQ (o.e().filteredOrder.size(), library.entries.size());
    EXPECT_TRUE (o.e().categoryRows[0].getToggleState());
    // The new preset is the last entry, because nothing has been saved after it.
    library.deleteUserPreset ((int) library.entries.size() - 1);
}

TEST (QSynthEditor, AnEditedSoundShowsCustomWithNothingChosen)
{
    Open o;
    setPlain (o.state(), "cutoff", 777.0f);
    o.e().tick();
    EXPECT_EQ (o.e().presetLabel, "Custom");
    // 0 is a ComboBox's value for no selection. The word Custom is shown as its placeholder and is
    // not an item.
    EXPECT_EQ (o.e().presetSelector.getSelectedId(), 0);
    EXPECT_EQ (o.e().presetSelector.getTextWhenNothingSelected(), "Custom");
    for (auto& card : o.e().cards)
        EXPECT_FALSE (card.getToggleState());
}

// The category in row 2 must hold at least two presets, or the wrap could not be told from staying
// put. Starting at the last one, next goes to the first and previous returns to the last. The note
// is pressed again before each way of choosing, because each has to release it by itself.
TEST (QSynthEditor, PreviousAndNextWrapInTheFilteredOrderAndStopAHeldNote)
{
    Open o;
    testing::clickCentre (o.e().categoryRows[2]);
    const auto order = o.e().filteredOrder;
    ASSERT_GE (order.size(), 2u);
    auto& library = o.processor.presetLibrary();
    o.e().selectPreset (order.back());
    auto& strip = o.e().keyboard;
    const auto at = strip.keyLayout().front().bounds().getCentre().toFloat();
    testing::mouseDown (strip, at);
    ASSERT_NE (strip.getHeldNote(), -1);
    testing::clickCentre (o.e().nextButton);
    EXPECT_EQ (strip.getHeldNote(), -1);
    EXPECT_EQ (library.current, order.front());
    EXPECT_EQ (o.e().presetLabel, library.entries[(size_t) order.front()].name);
    testing::clickCentre (o.e().previousButton);
    EXPECT_EQ (library.current, order.back());

    testing::mouseDown (strip, at);
    // Item ids are the library index plus 1, since 0 means no selection.
    o.e().presetSelector.setSelectedId (order.front() + 1, juce::sendNotificationSync);
    EXPECT_EQ (strip.getHeldNote(), -1) << "a selector item";
    EXPECT_EQ (library.current, order.front());

    testing::mouseDown (strip, at);
    testing::clickCentre (o.e().cards[1]);
    EXPECT_EQ (strip.getHeldNote(), -1);
    // Cards follow the filtered order, so card 1 holds its second preset and not library entry 1.
    EXPECT_EQ (library.current, order[1]);
    EXPECT_TRUE (o.e().cards[1].getToggleState());
}

/** The More menu as the editor builds it, answered by the test. */
struct MenuCatcher
{
    // Holds the menu as it was when shown. Ticks and enabled items do not follow later changes, so
    // a test has to show the menu again before reading them.
    plugin::MenuWithAnswer last;
    int shown = 0;

    explicit MenuCatcher (Editor& editor)
    {
        // The lambda keeps this catcher's address, so the catcher must stay in place for as long
        // as the editor may show a menu.
        editor.menus = [this] (plugin::MenuWithAnswer menu, juce::Component&)
        {
            last = std::move (menu);
            ++shown;
        };
    }

    /** Whether the item is ticked and enabled. */
    std::pair<bool, bool> state (int id) const
    {
        for (juce::PopupMenu::MenuItemIterator it (last.menu); it.next();)
            if (it.getItem().itemID == id)
                return { it.getItem().isTicked, it.getItem().isEnabled };
        // An id that is not in the menu gives the same answer as an item that is unticked and
        // disabled.
        return { false, false };
    }
};

// Items 3 and 4 are slots A and B. The first switch to B copies the current sound, so nothing
// changes until the edit to 1234. Going back to A restores the opening value, and B then still
// holds 1234, which shows that each slot is stored when it is left.
TEST (QSynthEditor, CompareSlotsSwapTheSound)
{
    Open o;
    MenuCatcher menu (o.e());
    testing::clickCentre (o.e().moreButton);
    ASSERT_EQ (menu.shown, 1);
    EXPECT_TRUE (menu.state (3).first);
    EXPECT_FALSE (menu.state (4).first);

    const auto opened = plainValue (o.state(), "cutoff");
    menu.last.answer (4);
    EXPECT_NEAR (plainValue (o.state(), "cutoff"), opened, 0.5f) << "B starts as the sound it replaces";
    setPlain (o.state(), "cutoff", 1234.0f);
    o.e().showMoreMenu();
    EXPECT_TRUE (menu.state (4).first);
    EXPECT_FALSE (menu.state (3).first);
    menu.last.answer (3);
    EXPECT_NEAR (plainValue (o.state(), "cutoff"), opened, 0.5f) << "A brings back the values from before";
    menu.last.answer (4);
    EXPECT_NEAR (plainValue (o.state(), "cutoff"), 1234.0f, 0.5f);

    int repaints = 0;
    o.e().repaintWatch = [&] (juce::Component&) { ++repaints; };
    // Item 5 copies one slot to the other and leaves the current sound alone. The counter takes
    // any component, so not even a child may repaint.
    menu.last.answer (5);
    EXPECT_EQ (repaints, 0) << "copying refreshes nothing";
}

TEST (QSynthEditor, ABurstOfEditsIsOneUndoStep)
{
    Open o;
    MenuCatcher menu (o.e());
    o.e().showMoreMenu();
    EXPECT_FALSE (menu.state (6).second);
    EXPECT_FALSE (menu.state (7).second);
    const auto start = plainValue (o.state(), "cutoff");
    // Five edits, from 1000 to 1400, each seen by a tick 50 after the one before. These gaps are
    // too short to end the step, so the edits join into one.
    for (int i = 0; i < 5; ++i)
    {
        setPlain (o.state(), "cutoff", 1000.0f + 100.0f * (float) i);
        o.now += 50.0;
        o.e().tick();
    }
    // A quiet gap of 400 ends the burst at this tick. Until a tick has seen such a gap, the burst
    // is still open.
    o.now += 400.0;
    o.e().tick();
    o.e().showMoreMenu();
    EXPECT_TRUE (menu.state (6).second);
    menu.last.answer (6);
    EXPECT_NEAR (plainValue (o.state(), "cutoff"), start, 0.5f) << "one step undoes the whole burst";
    o.e().showMoreMenu();
    EXPECT_FALSE (menu.state (6).second);
    EXPECT_TRUE (menu.state (7).second);
    menu.last.answer (7);
    // Redo returns to 1400, the last value of the burst, and not to the first edit.
    EXPECT_NEAR (plainValue (o.state(), "cutoff"), 1400.0f, 0.5f);
}

TEST (QSynthEditor, SaveCurrentAsStoresAUserPreset)
{
    Open o;
    MenuCatcher menu (o.e());
    o.e().showMoreMenu();
    menu.last.answer (2);
    auto* dialog = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr);
    dialog->getTextEditor ("name")->setText ("Saved From The Menu");
    // Leaves the dialog with the result 1, which the editor takes as saving. The result is
    // delivered through a message, so the test then waits for the entry to appear.
    dialog->exitModalState (1);
    auto& library = o.processor.presetLibrary();
    const auto saved = [&]
    {
        for (auto& entry : library.entries)
            if (entry.name == "Saved From The Menu" && !entry.isFactory)
                return true;
        return false;
    };
    ASSERT_TRUE (testing::runMessagesUntil (saved));
    testing::clickCentre (o.e().categoryRows[9]);
    bool listed = false;
    for (int i = 0; i < o.e().presetSelector.getNumItems(); ++i)
        listed = listed || o.e().presetSelector.getItemText (i) == "Saved From The Menu";
    EXPECT_TRUE (listed);
    // Runs from the end because deleting an entry moves the later ones down, and a forward loop
    // would skip some.
    for (int i = (int) library.entries.size() - 1; i >= 0; --i)
        if (!library.entries[(size_t) i].isFactory)
            library.deleteUserPreset (i);
}

TEST (QSynthEditor, AMenuAnswerAfterTheEditorClosedDoesNothing)
{
    Open o;
    MenuCatcher menu (o.e());
    o.e().showMoreMenu();
    setPlain (o.state(), "cutoff", 1500.0f);
    // The saved answer now outlives the editor it was made for, as when a menu is still open while
    // the window closes. It has to notice that and do nothing. The processor lives on in the
    // fixture, so the cutoff can still be read.
    o.editor.reset();
    menu.last.answer (4);
    menu.last.answer (6);
    EXPECT_NEAR (plainValue (o.state(), "cutoff"), 1500.0f, 0.5f);
}

// Writes pictures for people to look at. The test fails when a file cannot be written and does not
// compare the images with anything.
TEST (QSynthEditor, ScreenshotsInEveryTheme)
{
    Open o;
    const juce::File folder (CORVANE_QSYNTH_ARTIFACTS);
    ASSERT_TRUE (folder.createDirectory());
    for (auto theme : testing::allThemes)
    {
        const auto image = testing::paintInTheme (o.e(), theme);
        EXPECT_TRUE (
            testing::writePng (image, folder.getChildFile ("qsynth-" + tokens::themeId (theme) + ".png")));
    }
    o.e().openPopover (1);
    EXPECT_TRUE (testing::writePng (testing::paintInTheme (o.e(), 1),
                                    folder.getChildFile ("qsynth-popover-dark.png")));
    // Closed first so that the card does not cover the pages drawn next.
    o.e().popover.close();
    for (const auto& [page, name] : { std::pair<int, const char*> { 3, "fx" }, { 5, "settings" } })
    {
        o.e().pageStack->show (page);
        for (auto theme : testing::allThemes)
            EXPECT_TRUE (testing::writePng (testing::paintInTheme (o.e(), theme),
                                            folder.getChildFile (juce::String ("qsynth-") + name + "-" +
                                                                 tokens::themeId (theme) + ".png")));
    }
}
} // namespace
} // namespace corvane::synth
