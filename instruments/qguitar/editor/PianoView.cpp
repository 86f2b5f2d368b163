/*
 * Draws a two-octave keyboard and turns mouse positions into notes queued on the guitar processor.
 * Hit testing, painting and the hash share one layout: whiteNote gives a white key's note, and
 * blackAfter tells whether a black key, one semitone higher, straddles its right edge. The member
 * note holds the mouse note now sounding, or -1, and playKeyAt and release keep it in step with
 * the queue.
 */
#include "instruments/qguitar/editor/PianoView.h"

#include <array>
#include <cmath>

namespace corvane::qguitar
{
namespace
{
constexpr std::array<int, 7> whiteOffsets { 0, 2, 4, 5, 7, 9, 11 };
// A black key follows C, D, F, G and A.
constexpr std::array<bool, 7> blackAfter { true, true, false, true, true, true, false };
constexpr std::uint64_t hashStart = 0x14650fb0739d0383ull;
constexpr std::uint64_t hashPrime = 0x100000001b3ull;

// With base 48, key 9 is in the second octave at offset 4, so 48 + 12 + 4 = 64.
int whiteNote (int base, int key)
{
    return base + 12 * (key / 7) + whiteOffsets[(std::size_t) (key % 7)];
}
} // namespace

PianoView::PianoView (guitar::Processor& guitar, std::function<int()> baseNoteOf)
    : processor (guitar)
    , baseNote (std::move (baseNoteOf))
{
    setComponentID ("keyboard");
    setTooltip ("Secondary keyboard: click or drag to play");
    setWantsKeyboardFocus (true);
}

PianoView::~PianoView()
{
    release();
}

int PianoView::noteAt (juce::Point<float> point) const
{
    const int from = base();
    const float k = keyWidth();
    for (int b = 0; b < whiteKeys - 1; ++b)
    {
        if (!blackAfter[(std::size_t) (b % 7)])
            continue;
        // A black key is centred on the boundary after white key b: with keys 50 wide, the first
        // one covers x from 37 up to 63.
        const float left = (float) (b + 1) * k - blackKeyWidth / 2.0f;
        if (point.x >= left && point.x < left + blackKeyWidth && point.y >= 0.0f && point.y < blackKeyHeight)
            return whiteNote (from, b) + 1;
    }
    // The limit maps a drag past either side to the end key, and a view without width avoids the
    // division.
    const int key = k > 0.0f ? juce::jlimit (0, whiteKeys - 1, (int) std::floor (point.x / k)) : 0;
    return whiteNote (from, key);
}

void PianoView::playKeyAt (juce::Point<float> point)
{
    const int wanted = noteAt (point);
    if (wanted == note || wanted > 127 || wanted < 0)
        return;
    release();
    note = wanted;
    processor.queueUiNote (note, velocity, false);
    repaint();
}

void PianoView::release()
{
    // Mouse up, focus loss and destruction can follow one another, so a second call must queue
    // nothing.
    if (note < 0)
        return;
    processor.queueUiNote (note, 0.0f, true);
    note = -1;
    repaint();
}

bool PianoView::lit (int key) const
{
    return key >= 0 && key < 128 && (key == note || processor.isHeldKey (key) || processor.isSounding (key));
}

std::uint64_t PianoView::keysHash() const
{
    const int from = base();
    auto h = hashStart;
    for (int i = 0; i < whiteKeys; ++i)
    {
        const int key = whiteNote (from, i);
        h = (h ^ (lit (key) ? 1u : 0u) ^ (lit (key + 1) ? 2u : 0u)) * hashPrime;
    }
    return h;
}

void PianoView::paint (juce::Graphics& g)
{
    const int from = base();
    const float k = keyWidth();
    const auto height = (float) getHeight();
    const auto ink = activeColour ? activeColour() : juce::Colour (0xff3aa7ff);
    g.fillAll (juce::Colour (0xfffbfbfa));
    for (int i = 0; i < whiteKeys; ++i)
    {
        if (lit (whiteNote (from, i)))
        {
            g.setColour (ink);
            g.fillRect (juce::Rectangle<float> ((float) i * k, 0.0f, k, height));
        }
        g.setColour (juce::Colour (0xffaaaabb));
        g.fillRect (juce::Rectangle<float> ((float) (i + 1) * k - 1.0f, 0.0f, 1.0f, height));
    }
    // Black keys come second so that they cover the white fills and separators.
    for (int b = 0; b < whiteKeys - 1; ++b)
    {
        if (!blackAfter[(std::size_t) (b % 7)])
            continue;
        g.setColour (lit (whiteNote (from, b) + 1) ? ink : juce::Colour (0xff16191a));
        g.fillRoundedRectangle ((float) (b + 1) * k - blackKeyWidth / 2.0f, 0.0f, blackKeyWidth,
                                blackKeyHeight, 3.0f);
    }
}
} // namespace corvane::qguitar
