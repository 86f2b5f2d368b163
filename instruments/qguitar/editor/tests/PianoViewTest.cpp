/*
 * Drives the on-screen piano with mouse events and checks the result from two sides: the note the
 * view says is sounding, and the notes the processor reports after a block. A press or release
 * only reaches the processor's list when a block is run, so the order of mouse calls and play()
 * decides which events land together. The Keyboard fixture keeps view, processor and buffer
 * together for this.
 */
#include "instruments/qguitar/editor/PianoView.h"
#include "instruments/qguitar/QGuitarProcessor.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace corvane::qguitar
{
namespace
{
using Heard = std::vector<std::pair<int, bool>>; // note, on

/** qGuitar without a pack, playing each note as it comes, so a block shows what the view queued. */
struct Keyboard
{
    // Declared before the view, which refers to it and may still send a note-off while being
    // destroyed; members are destroyed in reverse order, so the processor outlives the view.
    Processor guitar;
    int base = 48;
    PianoView view { guitar, [this] { return base; } };
    juce::AudioBuffer<float> buffer { 2, 256 };

    Keyboard()
    {
        // These settings keep notes from being changed or delayed, so a press shows up in the next
        // block. The values are plain ones and are converted because setValueNotifyingHost takes 0
        // to 1.
        for (const auto& [id, value] : { std::pair<const char*, float> { "playMode", 3.0f },
                                         { "humanize", 0.0f },
                                         { "timing", 0.0f },
                                         { "realisticBehavior", 0.0f } })
        {
            auto* parameter = guitar.parameterState().getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
        guitar.prepareToPlay (48000.0, 256);
        // Two octaves have 14 white keys, so 700 pixels make each 50 wide, which the positions in
        // the tests rely on.
        view.setSize (700, 100);
    }

    Heard play()
    {
        buffer.clear();
        juce::MidiBuffer midi;
        guitar.processBlock (buffer, midi);
        int count = 0;
        const auto* notes = guitar.blockNotes (count);
        Heard heard;
        for (int i = 0; i < count; ++i)
            heard.emplace_back (notes[i].note, notes[i].noteOn);
        return heard;
    }
};

TEST (PianoView, PositionsFindBlackKeysFirstThenTheWhiteKey)
{
    Keyboard k;
    struct Case
    {
        float x, y;
        int offset;
    };
    // At y 30, x 60 hits C sharp; at y 70 it hits the D below. The pair at x 112 pins the black
    // keys' lower end between y 57 and 58. At x 163 there is F even high up, since no black key
    // lies between E and F. Positions past either end give the nearest end key.
    for (const auto& c : { Case { 60, 30, 1 }, Case { 60, 70, 2 }, Case { 699, 10, 23 }, Case { 0, 99, 0 },
                           Case { 112, 57, 3 }, Case { 112, 58, 4 }, Case { 163, 20, 5 },
                           Case { 400, 20, 13 }, Case { -5, 80, 0 }, Case { 900, 80, 23 } })
        EXPECT_EQ (k.view.noteAt ({ c.x, c.y }), k.base + c.offset) << c.x << ", " << c.y;
    k.base = 72;
    EXPECT_EQ (k.view.noteAt ({ 60, 30 }), 73) << "the base note comes from the editor";
}

TEST (PianoView, ADragMovesTheNoteAndMouseUpLetsItGo)
{
    Keyboard k;
    testing::mouseDown (k.view, { 60, 70 });
    EXPECT_EQ (k.view.soundingNote(), 50);
    EXPECT_EQ (k.play(), (Heard { { 50, true } }));
    testing::mouseDrag (k.view, { 60, 70 }, { 70, 80 });
    EXPECT_TRUE (k.play().empty()) << "the same key plays nothing new";
    testing::mouseDrag (k.view, { 60, 70 }, { 60, 30 });
    // The old note's off comes before the new note's on, within one block.
    EXPECT_EQ (k.play(), (Heard { { 50, false }, { 49, true } }));
    testing::mouseUp (k.view, { 60, 70 }, { 60, 30 });
    EXPECT_EQ (k.view.soundingNote(), -1);
    EXPECT_EQ (k.play(), (Heard { { 49, false } }));

    k.base = 120; // the top keys lie above 127
    // The last key would be 120 + 23 = 143, which is no MIDI note, so nothing may sound or be
    // queued.
    testing::mouseDown (k.view, { 699, 80 });
    EXPECT_EQ (k.view.soundingNote(), -1);
    EXPECT_TRUE (k.play().empty());
}

TEST (PianoView, LosingFocusOrTheViewMidPressLetsTheNoteGo)
{
    Keyboard k;
    testing::mouseDown (k.view, { 10, 80 });
    k.view.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_EQ (k.view.soundingNote(), -1);
    EXPECT_EQ (k.play(), (Heard { { 48, true }, { 48, false } }));
    {
        // The inner scope destroys this view with its key still down. No block runs in between, so
        // the on and the off both arrive in the next one.
        PianoView other (k.guitar, [] { return 60; });
        other.setSize (700, 100);
        testing::mouseDown (other, { 10, 80 });
    }
    EXPECT_EQ (k.play(), (Heard { { 60, true }, { 60, false } }));
    for (int key = 0; key < 128; ++key)
        EXPECT_FALSE (k.guitar.isHeldKey (key)) << key;
}

TEST (PianoView, HeldKeysLightAndChangeTheHash)
{
    Keyboard k;
    const auto idle = k.view.keysHash();
    const auto image = [&k]
    {
        juce::Image picture (juce::Image::ARGB, 700, 100, true);
        juce::Graphics g (picture);
        k.view.paint (g);
        return picture;
    };
    const auto before = image();
    EXPECT_TRUE (testing::pixelMatches (before, 25, 80, juce::Colour (0xfffbfbfa)));
    EXPECT_TRUE (testing::pixelMatches (before, 49, 80, juce::Colour (0xffaaaabb)));
    EXPECT_TRUE (testing::pixelMatches (before, 50, 20, juce::Colour (0xff16191a)));
    k.view.activeColour = [] { return juce::Colour (0xff00aa55); };
    testing::mouseDown (k.view, { 25, 80 });
    // Runs a block so the processor has taken the press before the hash and picture are read; the
    // release below is handled the same way.
    k.play();
    EXPECT_NE (k.view.keysHash(), idle);
    EXPECT_TRUE (testing::pixelMatches (image(), 25, 80, juce::Colour (0xff00aa55)));
    testing::mouseUp (k.view, { 25, 80 }, { 25, 80 });
    k.play();
    EXPECT_EQ (k.view.keysHash(), idle);
}
} // namespace
} // namespace corvane::qguitar
