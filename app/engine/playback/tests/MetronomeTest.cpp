/*
 * Plays the metronome into buffers and checks where its clicks start, how long they last and which
 * are accented. render feeds process block by block at a running sample position, heardClicks
 * finds the clicks again from the samples alone, and expectClick checks their shape. Two tests
 * call renderClicks directly to see the click list before it becomes sound. Positions are in
 * samples at 48 kHz, where a quarter note at 120 bpm lasts 24000.
 */
#include "app/engine/playback/Metronome.h"

#include "app/engine/devices/tests/DeviceTestSupport.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <thread>

namespace mirelo
{
namespace
{
constexpr double rate = 48000.0;
// 40 ms at 48 kHz.
constexpr int clickLength = 1920;

/** A click as found in the rendered buffer. */
struct HeardClick
{
    juce::int64 onset = 0;
    juce::int64 length = 0;
    double hz = 0.0;
    // Peak level with the click's decay undone, so that it can be compared with the level the
    // click starts from.
    double startAmplitude = 0.0;
};

// A click's first sample is sin (0) = 0, so it starts one sample before its first non-zero one.
std::vector<HeardClick> heardClicks (const juce::AudioBuffer<float>& buffer)
{
    // Factor per sample that takes the level down to 0.001 of its start after clickLength samples.
    const double decay = std::pow (0.001, 1.0 / clickLength);
    std::vector<HeardClick> result;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        if (buffer.getSample (0, i) == 0.0f)
            continue;
        HeardClick click;
        click.onset = i - 1;
        int last = i;
        // A click ends at the first run of 64 silent samples.
        for (int j = i; j < buffer.getNumSamples() && j - last < 64; ++j)
            if (buffer.getSample (0, j) != 0.0f)
                last = j;
        // Both ends count: onset 0 with the last sound at 1919 gives 1920.
        click.length = last - click.onset + 1;
        // A click cut off by the end of the buffer is measured on the part that is there.
        const int span = (int) std::min<juce::int64> (click.length, buffer.getNumSamples() - click.onset);
        click.hz = testing::measuredFrequencyHz (buffer, 0, (int) click.onset, span, rate);
        // 59 samples hold a full period of either pitch (48 samples at 1000 Hz, 30 at 1600 Hz), so
        // a crest of the sine is among them. Sample 0 is skipped because it is zero.
        for (int j = 1; j < 60 && j < span; ++j)
            click.startAmplitude =
                std::max (click.startAmplitude,
                          std::abs (buffer.getSample (0, (int) click.onset + j)) / std::pow (decay, j));
        result.push_back (click);
        // The search goes on behind this click; otherwise each of its samples would be reported as
        // a click of its own.
        i = last;
    }
    return result;
}

using EnabledAt = std::function<bool (juce::int64 blockStart)>;

// Renders total samples in blocks of blockSize, the last one shorter if they do not divide evenly.
// enabled is asked once per block, with the position of the block's first sample.
juce::AudioBuffer<float> render (
    Metronome& metronome, int total, int blockSize, const TempoMap* tempo = nullptr,
    const MeterMap* meter = nullptr, int num = 4, int den = 4,
    const EnabledAt& enabled = [] (juce::int64) { return true; })
{
    juce::AudioBuffer<float> out (2, total);
    out.clear();
    juce::AudioBuffer<float> block (2, blockSize);
    for (int start = 0; start < total; start += blockSize)
    {
        const int count = std::min (blockSize, total - start);
        // The last argument keeps the memory already allocated when the final block shrinks.
        block.setSize (2, count, false, false, true);
        block.clear();
        metronome.process (block, enabled (start), start, tempo, meter, num, den);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, start, block, c, 0, count);
    }
    return out;
}

// Accented clicks are told apart by both pitch and level: 1600 Hz at 0.6 against 1000 Hz at 0.4.
void expectClick (const HeardClick& click, bool accent)
{
    EXPECT_EQ (click.length, clickLength) << click.onset;
    EXPECT_NEAR (click.hz, accent ? 1600.0 : 1000.0, 2.0) << click.onset;
    EXPECT_NEAR (click.startAmplitude, accent ? 0.6 : 0.4, 0.01) << click.onset;
}

TEST (Metronome, FixedTempoClicksOnEveryBeatAndAccentsBarStarts)
{
    struct Case
    {
        int num, den;
        // Samples between clicks. The beat is the meter's denominator, so 6/8 clicks on eighths,
        // 12000 apart, and accents every sixth.
        juce::int64 spacing;
        int accentEvery;
    };
    for (const auto& c : { Case { 4, 4, 24000, 4 }, Case { 6, 8, 12000, 6 }, Case { 3, 4, 24000, 3 } })
    {
        Metronome metronome;
        // Thirteen spacings hold the clicks 0 to 12 and leave the last one room to ring out.
        const auto out = render (metronome, (int) (c.spacing * 13), 512, nullptr, nullptr, c.num, c.den);
        const auto clicks = heardClicks (out);
        ASSERT_EQ (clicks.size(), 13u) << c.num << "/" << c.den;
        for (size_t k = 0; k < clicks.size(); ++k)
        {
            EXPECT_EQ (clicks[k].onset, (juce::int64) k * c.spacing);
            expectClick (clicks[k], k % (size_t) c.accentEvery == 0);
        }
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (0, i), out.getSample (1, i)) << i;
    }
}

TEST (Metronome, FollowsTheTempoMapAndStartsABarAtAMeterChange)
{
    // 120 bpm, then 60 from the second bar; 3/4 from the middle of the first bar.
    const TempoMap tempo (960, { { 0, 120.0 }, { 3840, 60.0 } });
    // Tick 1920 is beat three of the first 4/4 bar, so the new meter begins where no bar would
    // otherwise start.
    const MeterMap meter (960, { { 0, 4, 4 }, { 1920, 3, 4 } });
    struct Case
    {
        const MeterMap* meter;
        std::vector<juce::int64> onsets;
        std::vector<bool> accents;
    };
    // Tick 3840 falls at 4 * 24000 = 96000; from there 60 bpm puts beats 48000 apart. Without a
    // meter map the second bar starts there. With it, bars start at tick 1920 (sample 48000) and
    // three beats later at tick 4800 (sample 144000), so the accents move while the onsets stay.
    for (const auto& c : { Case { nullptr,
                                  { 0, 24000, 48000, 72000, 96000, 144000, 192000 },
                                  { true, false, false, false, true, false, false } },
                           Case { &meter,
                                  { 0, 24000, 48000, 72000, 96000, 144000, 192000 },
                                  { true, false, true, false, false, true, false } } })
    {
        Metronome metronome;
        const auto clicks = heardClicks (render (metronome, 200000, 480, &tempo, c.meter));
        ASSERT_EQ (clicks.size(), c.onsets.size());
        for (size_t k = 0; k < clicks.size(); ++k)
        {
            EXPECT_EQ (clicks[k].onset, c.onsets[k]) << k;
            expectClick (clicks[k], c.accents[k]);
        }
    }
}

TEST (Metronome, AClickCarriesOnAcrossBlocks)
{
    // At 97 bpm a beat lasts about 29690.7 samples, so the onsets have to be rounded, and the
    // rounding must not depend on where blocks begin.
    const TempoMap tempo (960, { { 0, 97.0 } });
    for (const TempoMap* map : { (const TempoMap*) nullptr, &tempo })
    {
        Metronome whole;
        // One block over the whole range is the reference that each split must match sample for
        // sample.
        const auto reference = render (whole, 100000, 100000, map);
        // 24001: the second click starts on the first block's last sample.
        for (int blockSize : { 24001, 7, 1000 })
        {
            Metronome split;
            const auto out = render (split, 100000, blockSize, map);
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_EQ (out.getSample (0, i), reference.getSample (0, i)) << blockSize << " at " << i;
        }
    }
    Metronome metronome;
    const auto out = render (metronome, 48001, 24001);
    // The second click starts at 24000 with a zero sample, so the first sound of it belongs to the
    // second block.
    EXPECT_NE (out.getSample (0, 24001), 0.0f);
    EXPECT_EQ (heardClicks (out)[1].length, clickLength);
}

TEST (Metronome, DisablingLetsTheSoundingClickFinishAndStartsNoOther)
{
    Metronome metronome;
    // Enabled for just the first 100 samples. The remaining 1820 samples of the click must come
    // out of disabled blocks, and the beats at 24000 and 48000 stay silent.
    const auto clicks = heardClicks (render (metronome, 60000, 100, nullptr, nullptr, 4, 4,
                                             [] (juce::int64 start) { return start == 0; }));
    ASSERT_EQ (clicks.size(), 1u);
    EXPECT_EQ (clicks[0].onset, 0);
    expectClick (clicks[0], true);
}

TEST (Metronome, ClicksStopAtTheListsRoom)
{
    Metronome metronome;
    metronome.setTimeSignature (4, 16); // a click every 6000 samples
    struct Case
    {
        size_t room, expected;
    };
    // Room for 3 stops the list at 3, a list without room gets 64 places, and with room for 500
    // the range itself ends the list after 100 beats.
    for (const auto& c : { Case { 3, 3 }, Case { 0, 64 }, Case { 500, 100 } })
    {
        std::vector<Metronome::Click> list;
        list.reserve (c.room);
        // reserve may give more than was asked for, so the capacity is read back. It must be the
        // same after the call, which shows that the list did not grow.
        const auto room = list.capacity() == 0 ? 64 : list.capacity();
        metronome.renderClicks (0, 6000 * 100, list);
        EXPECT_EQ (list.size(), c.expected) << c.room;
        EXPECT_EQ (list.capacity(), room) << c.room;
        for (size_t k = 0; k < list.size(); ++k)
            EXPECT_EQ (list[k].offset, (std::int32_t) (k * 6000)) << c.room;
    }

    // process keeps to its 256 reserved clicks.
    juce::AudioBuffer<float> buffer (1, 6000 * 300);
    buffer.clear();
    metronome.process (buffer, true, 0, nullptr, nullptr, 4, 16);
    const auto clicks = heardClicks (buffer);
    // The buffer spans 300 beats, so it is the room for clicks and not the range that ends them.
    ASSERT_EQ (clicks.size(), 256u);
    EXPECT_EQ (clicks.back().onset, 255 * 6000);
}

TEST (Metronome, TheEndOfTheSampleRangeEndsTheBeatSearch)
{
    // Both starts lie less than one 512-sample block below this value, so the position at the
    // block's end does not fit into 64 bits.
    constexpr auto last = std::numeric_limits<juce::int64>::max();
    TempoMap tempo;
    MeterMap meter;
    struct Case
    {
        const char* label;
        const TempoMap* tempo;
        const MeterMap* meter;
    };
    for (const auto& c : { Case { "fixed tempo", nullptr, nullptr }, Case { "tempo map", &tempo, nullptr },
                           Case { "meter map", &tempo, &meter } })
        for (const juce::int64 start : { last - 100, last })
        {
            // Searched on a thread of its own, so that a search that never ends fails here.
            auto metronome = std::make_shared<Metronome>();
            auto done = std::make_shared<std::atomic<bool>> (false);
            std::thread (
                [=]
                {
                    juce::AudioBuffer<float> buffer (2, 512);
                    buffer.clear();
                    metronome->process (buffer, true, start, c.tempo, c.meter, 4, 4);
                    done->store (true);
                })
                .detach();
            // Polls for up to five seconds and moves on as soon as the search has returned.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (5);
            while (!done->load() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            EXPECT_TRUE (done->load()) << c.label << " from " << start;
        }
}

TEST (Metronome, IgnoresNonPositiveSettings)
{
    struct Case
    {
        int num, den;
        std::int32_t secondOffset; // of the second click
        bool secondAccented;
    };
    // 0/0 changes nothing, so 3/4 stays. 1/-8 takes the 1 and keeps the 4, which makes each beat a
    // bar start. -1/8 keeps the 3 and takes the 8, which halves the spacing to 12000. Each number
    // is thus accepted or refused by itself.
    for (const auto& c :
         { Case { 0, 0, 24000, false }, Case { 1, -8, 24000, true }, Case { -1, 8, 12000, false } })
    {
        Metronome metronome;
        // Neither rate may take effect: the expected offsets are those of 48 kHz.
        metronome.setSampleRate (0.0);
        metronome.setSampleRate (-44100.0);
        metronome.setTimeSignature (3, 4);
        metronome.setTimeSignature (c.num, c.den);
        std::vector<Metronome::Click> list;
        list.reserve (8);
        // Starting at sample 1 leaves out the click at 0, so the first entry is the second click.
        // Offsets count from the start, hence the + 1 below.
        metronome.renderClicks (1, 30000, list);
        ASSERT_FALSE (list.empty());
        EXPECT_EQ (list[0].offset + 1, c.secondOffset) << c.num << "/" << c.den;
        EXPECT_EQ (list[0].accent, c.secondAccented) << c.num << "/" << c.den;
    }
}

TEST (Metronome, ProcessAllocatesAndLocksNothing)
{
    const TempoMap tempo (960, { { 0, 140.0 }, { 9600, 70.0 } });
    const MeterMap meter (960, { { 0, 7, 8 } });
    Metronome metronome;
    juce::AudioBuffer<float> block (2, 256);
    // Counting begins once the maps, the metronome and the block exist, so their own allocations
    // are left out.
    corvane::testing::CountingScope scope;
    for (int b = 0; b < 2000; ++b)
    {
        block.clear();
        // The remainders by 2 and 3 bring up each pairing of present and absent maps, and every
        // fiftieth block is disabled.
        metronome.process (block, b % 50 != 0, b * 256, b % 3 == 0 ? nullptr : &tempo,
                           b % 2 == 0 ? &meter : nullptr, 7, 8);
    }
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}
} // namespace
} // namespace mirelo
