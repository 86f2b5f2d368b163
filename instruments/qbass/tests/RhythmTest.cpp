/*
 * Checks the notes a step rhythm makes from held keys, reading the processor's event list instead
 * of its audio. rhythm() builds a processor that runs free at 120 BPM, and play() renders it block
 * by block and gathers the events at their places in the whole render. The tests compare that list
 * with positions worked out from tempo, step length and swing. The rhythm pattern has to be set
 * after rhythm() and before play().
 */
#include "instruments/qbass/tests/QBassFixtures.h"

#include <gtest/gtest.h>

namespace corvane::qbass
{
namespace
{
using fixtures::setPlain;

/** A note event the rhythm sent, at its place in the whole render. */
struct Sent
{
    // Samples from the start of play(), not from the start of the block.
    int at, note;
    bool on;
    bool operator== (const Sent& o) const { return at == o.at && note == o.note && on == o.on; }
};

// GoogleTest prints a mismatch through this, as "on 40 at 6000" instead of raw bytes.
std::ostream& operator<< (std::ostream& out, const Sent& s)
{
    return out << (s.on ? "on " : "off ") << s.note << " at " << s.at;
}

/** A playing transport at a fixed tempo, from a position in quarter notes. */
struct Transport : juce::AudioPlayHead
{
    // Reports the same position on each call, however much has been rendered, so it suits a test
    // of a single block.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (120.0);
        info.setPpqPosition (ppq);
        return info;
    }
    // One quarter note in, which is step 2 when the steps are eighths.
    double ppq = 1.0;
};

/** A processor without a pack (the synth plays) with the rhythm running free at 120 BPM. */
std::unique_ptr<Processor> rhythm (int rate, float swing = 0.0f)
{
    // Comes before the processor is made, so that it finds no pack to load.
    fixtures::removeDefaultPack();
    auto processor = std::make_unique<Processor>();
    fixtures::prepareOffline (*processor);
    setPlain (*processor, "seqfollow", 0.0f);
    setPlain (*processor, "seqtempo", 120.0f);
    // An index into the rate choices, not a note length: 1 is "1/8", 2 is "1/16" and 3 is "1/32".
    setPlain (*processor, "seqrate", (float) rate);
    setPlain (*processor, "seqswing", swing);
    setPlain (*processor, "seqrun", 1.0f);
    return processor;
}

/** Renders blocks of 512 with the events and collects the note events the rhythm made. */
std::vector<Sent> play (Processor& processor, int samples,
                        const std::vector<std::pair<juce::MidiMessage, int>>& events)
{
    std::vector<Sent> sent;
    constexpr int block = 512;
    // Only whole blocks are rendered, so the length is rounded up: 29000 samples become 57 blocks,
    // or 29184.
    for (int start = 0; start < samples; start += block)
    {
        std::vector<std::pair<juce::MidiMessage, int>> due;
        for (const auto& [message, at] : events)
            if (at >= start && at < start + block)
                due.push_back ({ message, at - start });
        // One block per call, because blockEvents is read straight after it and its offsets count
        // from that block's start. The audio is dropped.
        fixtures::render (processor, block, due, block);
        int count = 0;
        const auto* list = processor.blockEvents (count);
        for (int i = 0; i < count; ++i)
            if (list[i].kind == Processor::SynthEvent::noteOn ||
                list[i].kind == Processor::SynthEvent::noteOff)
                sent.push_back (
                    { start + list[i].offset, list[i].note, list[i].kind == Processor::SynthEvent::noteOn });
    }
    return sent;
}

TEST (QBassRhythm, PresetsWriteThePatternIntoTheState)
{
    // A pattern has sixteen characters, "d" for a step that plays and "." for a rest. Number 9 is
    // no preset and gives the same empty pattern as 0.
    fixtures::removeDefaultPack();
    Processor processor;
    EXPECT_EQ (processor.rhythmPattern(), "d..d..d....d..d.");
    const struct
    {
        int preset;
        const char* text;
    } cases[] = { { 3, "d...d...d...d..." }, { 1, "dddddddddddddddd" }, { 2, ".d.d.d.d.d.d.d.d" },
                  { 4, "d.d.d.d.d.d.d.d." }, { 0, "................" }, { 9, "................" } };
    for (const auto& c : cases)
    {
        processor.applyRhythmPreset (c.preset);
        EXPECT_EQ (processor.parameterState().state["rhythmPattern"].toString(), c.text) << c.preset;
    }
    // Steps count from zero, so five rests come first. The empty pattern left by the last case is
    // why a single "d" is expected.
    processor.setRhythmStep (5, true);
    EXPECT_EQ (processor.rhythmCell (5), 104);
    EXPECT_EQ (processor.parameterState().state["rhythmPattern"].toString(), ".....d..........");
}

TEST (QBassRhythm, StepsFollowTheTempoGateAndSwing)
{
    // A sixteenth at 120 BPM and 48 kHz is 48000 * 0.5 / 4 = 6000 samples. Full swing delays the
    // odd steps by half of that: 6000 becomes 9000 and 18000 becomes 21000.
    const struct
    {
        float swing;
        std::vector<int> onsets;
    } cases[] = { { 0.0f, { 0, 6000, 12000, 18000, 24000 } }, { 100.0f, { 0, 9000, 12000, 21000, 24000 } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.swing);
        auto processor = rhythm (2, c.swing);
        processor->applyRhythmPreset (1);
        const auto sent =
            play (*processor, 29000, { { juce::MidiMessage::noteOn (1, 40, (juce::uint8) 90), 0 } });
        // Each note lasts 90 % of a step, or ends where a late step starts the next.
        std::vector<Sent> expected;
        for (std::size_t i = 0; i < c.onsets.size(); ++i)
        {
            expected.push_back ({ c.onsets[i], 40, true });
            // 5400 is 90 % of 6000. With full swing the note from 9000 would last until 14400, but
            // the step at 12000 cuts it, and its off is listed before the new on. The last note
            // gets no off, since 24000 + 5400 = 29400 lies beyond the 29184 samples rendered.
            if (i + 1 < c.onsets.size())
                expected.push_back ({ std::min (c.onsets[i] + 5400, c.onsets[i + 1]), 40, false });
        }
        EXPECT_EQ (sent, expected);
    }
}

TEST (QBassRhythm, FollowingTheHostStartsOnItsStep)
{
    // The host stands at quarter 1.0, and 1.0 / 0.5 is eighth step 2. A pattern with step 2 alone
    // must sound at once. One with step 0 alone must stay silent, which a rhythm that began at its
    // own first step would not.
    for (const int onlyStep : { 2, 0 })
    {
        SCOPED_TRACE (onlyStep);
        auto processor = rhythm (1);
        setPlain (*processor, "seqfollow", 1.0f);
        Transport transport;
        processor->setPlayHead (&transport);
        processor->applyRhythmPreset (0);
        processor->setRhythmStep (onlyStep, true);
        const auto sent =
            play (*processor, 512, { { juce::MidiMessage::noteOn (1, 40, (juce::uint8) 90), 0 } });
        if (onlyStep == 2)
            EXPECT_EQ (sent, (std::vector<Sent> { { 0, 40, true } }));
        else
            EXPECT_TRUE (sent.empty());
        // The transport is declared after the processor and so is destroyed first. Without this
        // the processor would be left with a dangling pointer.
        processor->setPlayHead (nullptr);
    }
}

TEST (QBassRhythm, TheLowestHeldKeyPlaysAndAReleaseEndsItAtTheNextBlock)
{
    auto processor = rhythm (2);
    processor->applyRhythmPreset (1);
    const auto sent = play (*processor, 15000,
                            { { juce::MidiMessage::noteOn (1, 33, (juce::uint8) 90), 0 },
                              { juce::MidiMessage::noteOn (1, 28, (juce::uint8) 90), 0 },
                              { juce::MidiMessage::noteOff (1, 28), 7000 } });
    // Key 28 wins although 33 was pressed first. Its release at 7000 lies in the block that starts
    // at 6656 = 13 * 512, and the note ends on that block's first sample. Key 33 then waits for a
    // step: the one at 12000.
    const std::vector<Sent> expected {
        { 0, 28, true }, { 5400, 28, false }, { 6000, 28, true }, { 6656, 28, false }, { 12000, 33, true }
    };
    EXPECT_EQ (sent, expected) << "the release is heard at the start of the block after it";
}

TEST (QBassRhythm, NoKeyHeldPlaysNothing)
{
    // Thirty-seconds are 3000 samples long, so several enabled steps go by in the 24000 samples
    // without a key to play.
    auto processor = rhythm (3);
    processor->applyRhythmPreset (1);
    EXPECT_TRUE (play (*processor, 24000, {}).empty());
}
} // namespace
} // namespace corvane::qbass
