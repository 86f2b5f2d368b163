/*
 * Drives the bus processor directly, without a host, and checks its sound, meters, history, saved
 * state and parameter gestures. Audio tests set parameters, call prepareToPlay, process a signal
 * in place and then read the meters or the history points that the processing published. One test
 * reads that history from a second thread while blocks are running, relying on the stamp of each
 * entry. State tests save from one processor and load into another, or damage a good state and
 * expect the load to change nothing.
 */
#include "effects/dynamics/bus/BusProcessor.h"
#include "testing/AllocationCounter.h"
#include "testing/OutputRecordings.h"

#include "effects/dynamics/bus/tests/BusTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace corvane::bus
{
namespace
{
using testing::plain;
using testing::setPlain;
using testing::stateOf;
// Fills every channel with the same 1 kHz sine, starting at phase zero, so left and right are
// identical.
juce::AudioBuffer<float> sine (int channels, int frames, float amplitude, double rate)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, amplitude * (float) std::sin (2.0 * M_PI * 1000.0 * i / rate));
    return buffer;
}

// Processes the signal in place, so a caller who needs the input afterwards must copy it first.
// The last block is shorter when the length is no multiple of blockSize: 1000 frames at 480 give
// 480, 480 and 40.
void render (Processor& p, juce::AudioBuffer<float>& signal, int blockSize = 480)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        const int n = std::min (blockSize, signal.getNumSamples() - start);
        // The block refers to the signal's own memory from start onwards, which is why nothing has
        // to be copied back.
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), signal.getNumChannels(), start, n);
        p.processBlock (block, midi);
    }
}

// Needs at least one published point, since it reads the entry at the count less one.
const Processor::HistoryEntry& newest (const Processor& p)
{
    return p.historyEntry (p.publishedPoints() - 1);
}

TEST (BusProcessor, TheHostTextsOfTheFloatParameters)
{
    Processor p;
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    for (const auto& c : { Case { "glue", 0.5f, "50.0 %" }, Case { "ratio", 2.0f, "2.0:1" },
                           Case { "threshold", -12.0f, "-12.0 dBFS" }, Case { "output", 0.0f, "0.0 dB" } })
    {
        // Host texts are made from the normalised value, so the plain value is converted to the 0
        // to 1 range first.
        auto* parameter = p.parameterState().getParameter (c.id);
        EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (c.value), 32), c.text);
    }
    auto* glue = p.parameterState().getParameter ("glue");
    // The way back from text must undo the percent scale: 50 % becomes 0.5 and not 50.
    EXPECT_FLOAT_EQ (glue->convertFrom0to1 (glue->getValueForText ("50 %")), 0.5f);
    EXPECT_EQ (valueText (0.25f, ""), "0.250");
    EXPECT_FLOAT_EQ (valueFromText ("-6.5 dB", "dB"), -6.5f);
}

TEST (BusProcessor, AFullScaleSineSettlesToFourAndAHalfDecibelsInMetersAndHistory)
{
    Processor p;
    p.prepareToPlay (48000.0, 480);
    // Five seconds of signal give the gain reduction time to settle before the newest point is
    // read.
    auto signal = sine (2, 48000 * 5, 1.0f, 48000.0);
    render (p, signal);
    ASSERT_GT (p.publishedPoints(), 90u);
    const auto& point = newest (p);
    EXPECT_NEAR (point.reductionDb.load(), 4.5f, 0.05f);
    EXPECT_NEAR (point.inputDb.load() - point.outputDb.load(), 4.5f, 0.35f) << "Warm adds a little colour";
    EXPECT_NEAR (p.meters().inputLeft.load(), 0.0f, 0.01f);
    EXPECT_NEAR (p.meters().inputLeft.load() - p.meters().outputLeft.load(), 4.5f, 0.35f);
    // Both channels carry the same samples, so their meters must agree exactly and not just
    // closely.
    EXPECT_EQ (p.meters().outputLeft.load(), p.meters().outputRight.load());
}

TEST (BusProcessor, HostBypassAndTheBypassParameterDelayTheInputByThirtyTwo)
{
    // The first pass bypasses through processBlockBypassed, the second through the bypass
    // parameter; both must give the same delayed signal.
    for (const bool host : { true, false })
    {
        SCOPED_TRACE (host);
        Processor p;
        setPlain (p, "threshold", -36.0f);
        setPlain (p, "output", 9.0f);
        if (!host)
            setPlain (p, "bypass", 1.0f);
        p.prepareToPlay (48000.0, 512);
        EXPECT_EQ (p.getLatencySamples(), 32);
        auto signal = sine (2, 4800, 0.8f, 48000.0);
        const auto input = signal;
        juce::MidiBuffer midi;
        for (int start = 0; start < signal.getNumSamples(); start += 480)
        {
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, 480);
            host ? p.processBlockBypassed (block, midi) : p.processBlock (block, midi);
        }
        // The first 32 frames precede the delayed input and are left out. The comparison also
        // crosses block borders: frame 480, the first of the second block, must equal input frame
        // 448, so the delay has to carry samples from one block to the next.
        for (int i = 32; i < signal.getNumSamples(); ++i)
            ASSERT_EQ (signal.getSample (1, i), input.getSample (1, i - 32)) << i;
        // The signal is far above the threshold of -36, so a reduction of exactly zero shows that
        // bypass also reaches the history.
        EXPECT_EQ (newest (p).reductionDb.load(), 0.0f);
        EXPECT_NEAR (p.meters().outputLeft.load(), p.meters().inputLeft.load(), 0.01f);
    }
}

TEST (BusProcessor, AMonoBusKeepsTheRightMetersAtTheFloor)
{
    Processor p;
    // The mono layout has to be set before prepareToPlay, which prepares for the channels it
    // finds.
    p.setPlayConfigDetails (1, 1, 48000.0, 480);
    p.prepareToPlay (48000.0, 480);
    auto signal = sine (1, 4800, 0.5f, 48000.0);
    render (p, signal);
    // An amplitude of 0.5 is about -6 dB, just above this bound, while the absent right channel
    // stays at -120.
    EXPECT_GT (p.meters().inputLeft.load(), -7.0f);
    EXPECT_EQ (p.meters().inputRight.load(), -120.0f);
    EXPECT_EQ (p.meters().outputRight.load(), -120.0f);
}

TEST (BusProcessor, ABlockOfMoreThanFourHundredPointsPublishesTheNewest)
{
    Processor p;
    p.prepareToPlay (8000.0, 512); // a point every 400 samples
    // One call carries 162000 frames, far more than the 512 announced, and so completes 405 points
    // at once.
    auto signal = sine (2, 400 * 405, 0.5f, 8000.0);
    juce::MidiBuffer midi;
    p.processBlock (signal, midi);
    ASSERT_EQ (p.publishedPoints(), 405u);
    // The last 400 points, 5 to 404, must still be readable. Each stamp is the point's index plus
    // one, so entry 404 carries 405.
    for (std::uint64_t i = 5; i < 405; ++i)
        ASSERT_EQ (p.historyEntry (i).stamp.load(), i + 1) << i;
    EXPECT_FLOAT_EQ (newest (p).inputDb.load(), p.engine().historyPoint (404).inputDb);
}

TEST (BusProcessor, AReaderNeverTakesATornEntry)
{
    // Bypassed, every point's output level equals its input level and the levels change from point
    // to point, so an entry mixing two points shows unequal levels.
    Processor p;
    setPlain (p, "bypass", 1.0f);
    p.prepareToPlay (8000.0, 64);
    std::atomic<bool> done { false };
    std::atomic<long> checked { 0 }, torn { 0 };
    std::thread reader (
        [&]
        {
            while (!done.load())
            {
                const auto count = p.publishedPoints();
                // Starts at the oldest of the last 400 points, or at 0 while fewer exist; the
                // comparison comes first so that the subtraction cannot wrap below zero.
                for (std::uint64_t i = count > 400 ? count - 400 : 0; i < count; ++i)
                {
                    const auto& entry = p.historyEntry (i);
                    // A different stamp means the entry does not hold point i at this moment, for
                    // instance because a newer point took its place, so it is skipped and not
                    // counted as torn. The acquire load keeps the reads of the levels from moving
                    // ahead of this check.
                    if (entry.stamp.load (std::memory_order_acquire) != i + 1)
                        continue;
                    const float in = entry.inputDb.load (std::memory_order_relaxed);
                    const float out = entry.outputDb.load (std::memory_order_relaxed);
                    const float gr = entry.reductionDb.load (std::memory_order_relaxed);
                    // The fence keeps the three relaxed reads before the second look at the stamp.
                    // Without it they could take effect after that look, and a change in between
                    // would go unnoticed.
                    std::atomic_thread_fence (std::memory_order_acquire);
                    // Only an entry whose stamp was the same before and after the reads counts as
                    // checked.
                    if (entry.stamp.load (std::memory_order_relaxed) != i + 1)
                        continue;
                    if (in != out || gr != 0.0f)
                        ++torn;
                    ++checked;
                }
            }
        });
    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;
    juce::Random random (9);
    // Until the reader has checked plenty of entries while the ring wrapped several times.
    for (int n = 0; n < 8000 || checked.load() < 20000; ++n)
    {
        const float level = 0.01f + random.nextFloat();
        // The sign alternates, so the peak of each block equals the drawn level, with the right
        // channel at half of it.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                block.setSample (c, i, (i % 2 == 0 ? level : -level) * (c == 0 ? 1.0f : 0.5f));
        p.processBlock (block, midi);
    }
    // The reader loops until it sees this flag, so it must be set before join or join would never
    // return.
    done = true;
    reader.join();
    EXPECT_EQ (torn.load(), 0) << "of " << checked.load();
}

TEST (BusProcessor, BlocksAllocateAndLockNothing)
{
    Processor p;
    p.prepareToPlay (48000.0, 512);
    auto signal = sine (2, 512, 0.9f, 48000.0);
    juce::MidiBuffer midi;
    for (const float style : { 0.0f, 1.0f, 2.0f })
    {
        // The style is set before the counting starts, so the counts cover the processing calls
        // and not the parameter change.
        setPlain (p, "style", style);
        corvane::testing::CountingScope scope;
        for (int n = 0; n < 20; ++n)
        {
            // Alternating the two calls on one processor also covers each change into and out of
            // host bypass.
            p.processBlock (signal, midi);
            p.processBlockBypassed (signal, midi);
        }
        EXPECT_EQ (scope.counts().allocations, 0) << style;
        EXPECT_EQ (scope.counts().locks, 0) << style;
    }
}

/** A state whose text is padded to make the whole block exactly that many bytes. */
juce::MemoryBlock paddedState (Processor& p, std::size_t bytes)
{
    auto xml = p.parameterState().copyState().createXml();
    xml->setAttribute ("product", "Corvane Bus");
    int padding = 0;
    juce::MemoryBlock block;
    // The block starts empty, so the first pass pads by the full target and overshoots by the size
    // of everything else; the next pass takes that off. With a target of 1000 and 300 other bytes,
    // the padding goes from 1000, giving 1300, to 700, giving 1000. The loop ends after four
    // passes even without a match, so a caller that relies on the size should check it.
    for (int attempt = 0; attempt < 4 && block.getSize() != bytes; ++attempt)
    {
        padding += (int) bytes - (int) block.getSize();
        xml->setAttribute ("padding", juce::String::repeatedString ("x", juce::jmax (0, padding)));
        block.reset();
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
    }
    return block;
}

TEST (BusProcessor, TheStateRestoresAllSixParameters)
{
    Processor source;
    // Each value differs from the parameter's default, so a load that skipped one would show in
    // the fresh target.
    const std::pair<const char*, float> changed[] = { { "threshold", -20.5f }, { "ratio", 3.25f },
                                                      { "glue", 0.8f },        { "output", -4.0f },
                                                      { "style", 2.0f },       { "bypass", 1.0f } };
    for (const auto& [id, value] : changed)
        setPlain (source, id, value);
    Processor target;
    ASSERT_TRUE (target.loadPresetData (stateOf (source)));
    for (const auto& [id, value] : changed)
        EXPECT_NEAR (plain (target, id), value, 1e-3f) << id;
}

TEST (BusProcessor, PresetDataThatIsNotAStateOfTheBusChangesNothing)
{
    Processor p;
    setPlain (p, "ratio", 3.5f);
    const auto good = stateOf (p);
    // Now differs from the 3.5 held in the good state, so a load that took effect in spite of its
    // refusal would show.
    setPlain (p, "ratio", 1.5f);

    const auto withLength = [&good] (std::uint32_t length)
    {
        auto block = good;
        // Bytes 4 to 7 hold the text length; the magic before them and the text after them stay as
        // they were.
        std::memcpy (static_cast<char*> (block.getData()) + 4, &length, 4);
        return block;
    };
    const auto replaced = [&good] (const char* from, const char* to)
    {
        // The edited text is packed again with a correct header and length, so the changed name is
        // the one thing wrong with it.
        auto text = juce::String::fromUTF8 (static_cast<const char*> (good.getData()) + 8).replace (from, to);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (text), block);
        return block;
    };
    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    auto malformed = good;
    // Byte 8 is the first character of the text, where the opening bracket of the XML stands.
    static_cast<char*> (malformed.getData())[8] = '{';
    Processor other;
    auto tooLarge = paddedState (other, Processor::maxPresetBytes + 1);

    // Each case breaks one thing in an otherwise good state. Eight bytes leave a header without
    // text. The case with the top bit keeps the true length, the block size less 9, in its lower
    // bits, and becomes negative when read as a signed number.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "wrong magic", wrongMagic },
        { "length 0", withLength (0) },
        { "length with its top bit", withLength (0x80000000u | (std::uint32_t) (good.getSize() - 9)) },
        { "malformed XML", malformed },
        { "another root", replaced ("PARAMETERS", "STATE") },
        { "one byte over the limit", tooLarge },
    };
    for (const auto& [name, block] : cases)
    {
        EXPECT_FALSE (p.loadPresetData (block)) << name;
        EXPECT_FLOAT_EQ (plain (p, "ratio"), 1.5f) << name;
    }
}

TEST (BusProcessor, PresetDataOfExactlyTheLimitLoads)
{
    Processor source;
    setPlain (source, "glue", 0.9f);
    const auto block = paddedState (source, Processor::maxPresetBytes);
    // Confirms that the padding reached the exact size; otherwise the load below would not test
    // the limit.
    ASSERT_EQ (block.getSize(), Processor::maxPresetBytes);
    Processor target;
    EXPECT_TRUE (target.loadPresetData (block));
    EXPECT_NEAR (plain (target, "glue"), 0.9f, 1e-4f);
}

TEST (BusProcessor, ASnapshotIsOneGesturePerParameter)
{
    // Records the parameter index at the start and end of each gesture, in the order they arrive.
    // It is declared before the processor and so outlives it.
    struct Gestures : juce::AudioProcessorListener
    {
        std::vector<int> begun, ended;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            begun.push_back (index);
        }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
        {
            ended.push_back (index);
        }
    } gestures;
    Processor p;
    p.addListener (&gestures);
    p.applySnapshot ({ -18.0, 3.0, 0.35, 0.0, 2 });
    p.removeListener (&gestures);
    // The five values of a snapshot give indices 0 to 4, once each and in order. Bypass is no part
    // of a snapshot and gets no gesture.
    EXPECT_EQ (gestures.begun, (std::vector<int> { 0, 1, 2, 3, 4 }));
    EXPECT_EQ (gestures.ended, gestures.begun);
    const auto now = p.currentSnapshot();
    EXPECT_NEAR (now.threshold, -18.0, 1e-3);
    EXPECT_NEAR (now.ratio, 3.0, 1e-3);
    EXPECT_NEAR (now.glue, 0.35, 1e-3);
    EXPECT_EQ (now.style, 2);
}

// What each style gave before the glue was made faster.
TEST (BusProcessor, OutputStaysWithTheRecordings)
{
    for (const float style : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (style);
        // A new processor for each style keeps the levels and delayed samples of one rendering out
        // of the next.
        Processor processor;
        corvane::testing::expectMatchesRecording (
            corvane::testing::renderStimulus (processor, { { "style", style } }), __FILE__,
            style == 0.0f ? "bus-clean" : "bus-warm");
    }
}
} // namespace
} // namespace corvane::bus
