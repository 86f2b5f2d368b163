/*
 * Drives an Engine directly: a test installs an instrument, queues events at sample offsets, and
 * then either reads the queue back or renders and measures the output. Region matching, the source
 * mask and legato are settled when a note is queued, so those tests can inspect queued events
 * without rendering. Rendering consumes the queue, advances the clock and writes one stereo pair
 * per face slot. Settings that affect a note, such as the mask or a source tune, therefore have to
 * be in place before the note is started. The instruments play constant levels, so a sample's
 * value tells which source and note sounded there.
 */
#include "instrument/melodic/tests/MelodicFixtures.h"

#include <cmath>

namespace corvane::melodic
{
namespace
{
using fixtures::installConstant;

// Owns the sample memory and the bus list that render writes through. Every sample starts at 9.0,
// so a sample that render leaves untouched reads as loud and fails a silence check. The buses hold
// raw pointers into channels, so channels must not be resized once the constructor has run.
struct StereoOutputs
{
    explicit StereoOutputs (std::size_t pairs, int samples)
        : channels (pairs * 2, std::vector<float> ((std::size_t) samples, 9.0f))
    {
        // Pair i takes channels 2i and 2i + 1: slot 0 plays into channels 0 and 1, slot 1 into 2
        // and 3.
        for (std::size_t i = 0; i < pairs; ++i)
            buses.push_back ({ channels[2 * i].data(), channels[2 * i + 1].data() });
    }
    std::vector<std::vector<float>> channels;
    std::vector<sampler::StereoBus> buses;
};

TEST (MelodicEngine, RefusesCapacitiesOutsideOneToSixteen)
{
    // These two values sit just outside the accepted range on either side.
    for (const std::size_t capacity : { (std::size_t) 0, (std::size_t) 17 })
    {
        try
        {
            Engine engine (capacity, 0);
            FAIL() << capacity;
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_STREQ (e.what(), "Melodic source capacity must be between 1 and 16");
        }
    }
    Engine engine (2, 0);
    // NaN needs its own case because it compares false with everything, so a plain test for a rate
    // at or below zero would let it through.
    for (const auto& [rate, block] :
         { std::pair { 0.0, 512 }, std::pair { (double) NAN, 512 }, std::pair { 48000.0, 0 } })
        EXPECT_THROW (engine.prepare (rate, block), std::invalid_argument);
}

TEST (MelodicEngine, QueueHoldsTwoHundredFiftySixEventsPerBlock)
{
    Engine engine (1, 0);
    EXPECT_FALSE (engine.startNote (60, 1, 100, 0)) << "no sampler";
    installConstant (engine, 1);
    // Offsets fall from 300 to 45, so each new event belongs in front of all those already queued.
    // Notes and channels wrap to stay in range, for example i = 130 gives note 2 on channel 3.
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE (engine.startNote (i % 128, 1 + i % 16, 100, 300 - i)) << i;
    EXPECT_FALSE (engine.startNote (60, 1, 100, 400)) << "the 257th";
    // An event that would sort to the front is refused as well: a full queue does not drop a later
    // event to make room.
    EXPECT_FALSE (engine.startNote (60, 1, 100, 0)) << "an offset-0 event after 256";
    EXPECT_FALSE (engine.queuePitchWheel (1, 8192, 0));
    EXPECT_EQ (engine.queuedCount(), 256u);
    for (std::size_t i = 1; i < engine.queuedCount(); ++i)
        ASSERT_LE (engine.queued (i - 1).time, engine.queued (i).time);
}

// Each call has one argument just outside its range while the others are valid, so a refusal can
// be traced to that argument. Velocity 0 is missing here because it is accepted and queued as a
// release.
TEST (MelodicEngine, RefusedEventsLeaveTheQueueAlone)
{
    Engine engine (1, 0);
    installConstant (engine, 1);
    EXPECT_FALSE (engine.startNote (128, 1, 100, 0));
    EXPECT_FALSE (engine.startNote (60, 0, 100, 0));
    EXPECT_FALSE (engine.startNote (60, 17, 100, 0));
    EXPECT_FALSE (engine.startNote (60, 1, 128, 0));
    EXPECT_FALSE (engine.startNote (60, 1, 100, -1));
    EXPECT_FALSE (engine.queuePitchWheel (0, 100, 0));
    EXPECT_FALSE (engine.queuePitchWheel (1, 100, -1));
    EXPECT_EQ (engine.queuedCount(), 0u);
}

TEST (MelodicEngine, OrdersEventsByTimeAndEqualTimesByArrival)
{
    Engine engine (1, 0);
    installConstant (engine, 1);
    ASSERT_TRUE (engine.startNote (60, 1, 0, 100)); // velocity 0: a release
    ASSERT_TRUE (engine.startNote (61, 1, 90, 100));
    ASSERT_TRUE (engine.startNote (62, 1, 90, 20));
    // Wheel values outside 0 to 16383 are clamped rather than refused: 20000 is stored as 16383,
    // and -5 on the next line as 0.
    ASSERT_TRUE (engine.queuePitchWheel (1, 20000, 100));
    ASSERT_TRUE (engine.queuePitchWheel (2, -5, 0));

    // A wheel of -1 marks an event that carries no wheel movement. Wheel events in turn report
    // note 0.
    struct Expected
    {
        int note;
        bool release;
        int wheel;
        std::int64_t time;
    };
    // The wheel event at 0 arrived last but comes first. The three events at 100 keep their
    // arrival order, because swapping a release with a note-on at the same sample could change
    // which note is left sounding.
    const Expected order[] = { { 0, false, 0, 0 },
                               { 62, false, -1, 20 },
                               { 60, true, -1, 100 },
                               { 61, false, -1, 100 },
                               { 0, false, 16383, 100 } };
    ASSERT_EQ (engine.queuedCount(), std::size (order));
    for (std::size_t i = 0; i < std::size (order); ++i)
    {
        const auto& event = engine.queued (i);
        EXPECT_EQ (event.note, order[i].note) << i;
        EXPECT_EQ (event.release, order[i].release) << i;
        EXPECT_EQ (event.pitchWheel, order[i].wheel) << i;
        EXPECT_EQ (event.time, order[i].time) << i;
    }
    EXPECT_EQ (engine.queued (1).regionCount, 1u);
    EXPECT_EQ (engine.queued (2).regionCount, 0u) << "a release plays no region";
}

// With the cut at 50, the note at 20 keeps its region. The note at 80 stays in the queue but its
// region count drops to 0, so it plays nothing. Both keys read as up at once, before anything is
// rendered.
TEST (MelodicEngine, AllNotesOffCancelsOnlyLaterNoteOns)
{
    Engine engine (1, 0);
    installConstant (engine, 1);
    ASSERT_TRUE (engine.startNote (60, 1, 100, 80));
    ASSERT_TRUE (engine.startNote (61, 1, 100, 20));
    ASSERT_TRUE (engine.queueAllNotesOff (50, false));
    ASSERT_EQ (engine.queuedCount(), 3u);
    EXPECT_EQ (engine.queued (0).note, 61);
    EXPECT_EQ (engine.queued (0).regionCount, 1u);
    EXPECT_TRUE (engine.queued (1).allOff);
    EXPECT_EQ (engine.queued (2).note, 60);
    EXPECT_EQ (engine.queued (2).regionCount, 0u);
    EXPECT_FALSE (engine.isKeyDown (60));
    EXPECT_FALSE (engine.isKeyDown (61));
}

TEST (MelodicEngine, RendersInChunksThatEndAtEvents)
{
    Engine engine (2, 0);
    installConstant (engine, 2);
    ASSERT_TRUE (engine.startNote (60, 1, 127, 0));
    ASSERT_TRUE (engine.releaseNote (60, 1, 0, 100));
    // The release and the new note share offset 100, so the change of level must fall on a single
    // sample.
    ASSERT_TRUE (engine.startNote (62, 1, 32, 100));

    // The code instrument releases at once, so the level changes exactly where the second chunk
    // starts: the loud note up to sample 99, the soft one from sample 100.
    StereoOutputs outputs (2, 512);
    engine.render (outputs.buses.data(), outputs.buses.size(), 512);
    const auto& left = outputs.channels[0];
    EXPECT_EQ (fixtures::onsetOf (left.data(), 512), 0);
    EXPECT_FLOAT_EQ (left[99], left[0]);
    // Velocity 32 against 127 brings the level below half, while a value above zero shows that the
    // new note did start.
    EXPECT_LT (left[100], left[99] * 0.5f);
    EXPECT_GT (left[100], 0.0f);
    EXPECT_FLOAT_EQ (left[511], left[100]);
    // Rendering uses up the events of the block and moves the clock on by its 512 samples.
    EXPECT_EQ (engine.queuedCount(), 0u);
    EXPECT_EQ (engine.clockTime(), 512);
    EXPECT_EQ (engine.activeVoiceCount(), 2) << "the soft note on two sources";
}

TEST (MelodicEngine, EachFaceSlotPlaysIntoItsPairFromItsEventSample)
{
    Engine engine (2, 0);
    installConstant (engine, 2);
    engine.setSourceGain (1, 2.0f);
    ASSERT_TRUE (engine.startNote (60, 1, 127, 37));
    // Three pairs for a face of two slots, so the last pair shows what happens to outputs that no
    // slot feeds.
    StereoOutputs outputs (3, 256);
    engine.render (outputs.buses.data(), outputs.buses.size(), 256);

    for (std::size_t slot = 0; slot < 2; ++slot)
        for (std::size_t side = 0; side < 2; ++side)
        {
            const auto& channel = outputs.channels[2 * slot + side];
            EXPECT_EQ (fixtures::onsetOf (channel.data(), 256), 37) << slot;
        }
    const float first = outputs.channels[0][100], second = outputs.channels[2][100];
    EXPECT_GT (first, 0.0f);
    // The second source is recorded at twice the level of the first and slot 1 has a gain of 2,
    // which makes a ratio of 4.
    EXPECT_NEAR (second / first, 2.0f * 2.0f, 1e-4) << "twice the level at twice the gain";
    EXPECT_NEAR (engine.sourcePeak (0), first, 1e-6);
    EXPECT_NEAR (engine.sourcePeak (1), second, 1e-6);
    EXPECT_EQ (engine.sourcePeak (2), 0.0f) << "not a face slot";
    // An onset of -1 means that no sample sounds. As the buffer began at 9.0, render must have
    // written zeros here.
    EXPECT_EQ (fixtures::onsetOf (outputs.channels[4].data(), 256), -1) << "a pair beyond the face is zeroed";

    // The note is still held, so the silence comes from the switch alone, and the slot's peak
    // drops to 0 with it.
    engine.setSourceEnabled (0, false);
    engine.render (outputs.buses.data(), outputs.buses.size(), 64);
    EXPECT_EQ (fixtures::onsetOf (outputs.channels[0].data(), 64), -1);
    EXPECT_EQ (engine.sourcePeak (0), 0.0f);
}

// Three notes are queued at the same offset under three different masks. Were the mask read at
// render time, all three would follow the last one and nothing would sound.
TEST (MelodicEngine, TheSourceMaskChoosesWhereEachNoteOnSoundsWhenQueued)
{
    Engine engine (3, 0);
    installConstant (engine, 3);
    engine.settings.sourceMask = 1 << 1;
    ASSERT_TRUE (engine.startNote (60, 1, 127, 0));
    engine.settings.sourceMask = (1 << 0) | (1 << 2);
    ASSERT_TRUE (engine.startNote (64, 1, 127, 0));
    engine.settings.sourceMask = 1 << 5; // no slot of this face: the note plays nothing
    ASSERT_TRUE (engine.startNote (67, 1, 127, 0));
    StereoOutputs outputs (3, 64);
    engine.render (outputs.buses.data(), outputs.buses.size(), 64);
    // One note in each slot: slot 1 holds only the first, slots 0 and 2 only the second.
    for (std::size_t slot = 0; slot < 3; ++slot)
        EXPECT_NEAR (engine.sourcePeak (slot), 0.25f * (float) (slot + 1), 1e-4) << slot;
    EXPECT_EQ (engine.activeVoiceCount(), 3);
}

TEST (MelodicEngine, ASourceTuneTransposesLaterNotesOfThatSourceOnly)
{
    struct Case
    {
        double tune;
        int first, second; ///< sounding lengths of slots 0 and 1
    };
    // The recording lasts 4800 samples, and an octave up halves that to 2400. A tune of 30 gives
    // 1200, a quarter, so it is held to 24 semitones; unlimited it would give about 849. A tune of
    // -12 would need 9600 samples but fills the block of 6000. NaN counts as no tune.
    const Case cases[] = { { 0.0, 4800, 4800 },
                           { 12.0, 4800, 2400 },
                           { 30.0, 4800, 1200 },
                           { -12.0, 4800, 6000 },
                           { std::nan (""), 4800, 4800 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tune);
        Engine engine (2, 0);
        engine.prepare (48000.0, 6000);
        engine.install (checkFace (engine.settings, fixtures::constantInstrument (2, 4800), 48000.0, 6000));
        engine.setSourceTune (1, c.tune);
        // Slot 16 lies outside the face. The call has to be ignored without disturbing the lengths
        // measured for slots 0 and 1.
        engine.setSourceTune (16, 12.0);
        ASSERT_TRUE (engine.startNote (60, 1, 127, 0));
        StereoOutputs outputs (2, 6000);
        engine.render (outputs.buses.data(), outputs.buses.size(), 6000);
        for (std::size_t slot = 0; slot < 2; ++slot)
        {
            const auto& channel = outputs.channels[2 * slot];
            // The length ends up one past the last nonzero sample, so a gap inside the sound would
            // not shorten it.
            int length = 0;
            for (int i = 0; i < 6000; ++i)
                if (channel[(std::size_t) i] != 0.0f)
                    length = i + 1;
            EXPECT_NEAR (length, slot == 0 ? c.first : c.second, 2) << slot;
        }
    }
    Engine empty (1, 0);
    empty.setSourceTune (0, 5.0); // no sampler: nothing to tune, nothing breaks
}

TEST (MelodicEngine, TheSourceMaskKeepsOnlyItsSourcesRegions)
{
    Engine engine (3, 0);
    installConstant (engine, 3);
    // Bit k lets source k sound. With one region per source, -1 has every bit set and keeps 3
    // regions, 0b101 keeps two, and 0 keeps none although the note is still queued.
    const std::vector<std::pair<std::int32_t, std::uint64_t>> cases {
        { -1, 3u }, { 0b010, 1u }, { 0b101, 2u }, { 0, 0u }
    };
    for (const auto& [mask, regions] : cases)
    {
        engine.settings.sourceMask = mask;
        ASSERT_TRUE (engine.startNote (60, 1, 100, 0));
        // All these notes have offset 0, and equal times keep arrival order, so the newest event
        // is the last one.
        EXPECT_EQ (engine.queued (engine.queuedCount() - 1).regionCount, regions) << mask;
    }
    engine.settings.sourceMask = 0b010;
    ASSERT_TRUE (engine.startNote (61, 1, 100, 0));
    // The row holds indices into the whole region table, not positions among the regions that
    // passed the mask, so the entry is 1 rather than 0.
    const auto* row = engine.queuedRegions (engine.queuedCount() - 1);
    EXPECT_EQ (row[0], 1u) << "the second source's region";
}

TEST (MelodicEngine, WithoutASamplerRendersSilence)
{
    Engine engine (1, 0);
    engine.prepare (48000.0, 64);
    StereoOutputs outputs (1, 64);
    engine.render (outputs.buses.data(), outputs.buses.size(), 64);
    EXPECT_EQ (fixtures::onsetOf (outputs.channels[0].data(), 64), -1);
    EXPECT_EQ (engine.activeVoiceCount(), 0);
    // Nothing is asserted: the call passes if it returns normally without a sampler to act on.
    engine.setEnvelopeOverride (0.1, 0.1);
}

TEST (MelodicEngine, SourceGainsAreClampedAndInstallResetsThem)
{
    Engine engine (2, 0);
    struct Case
    {
        float given, stored;
    };
    // Gains are held to the range 0 to 4, and NaN becomes 0, so it cannot reach the samples as a
    // factor.
    for (const auto& [given, stored] : { Case { 7.0f, 4.0f }, Case { -1.0f, 0.0f }, Case { NAN, 0.0f } })
    {
        engine.setSourceGain (0, given);
        EXPECT_EQ (engine.sourceGain (0), stored) << given;
    }
    engine.setSourceGain (16, 2.0f);
    engine.setSourceEnabled (1, false);
    // The gain and the switch were changed before this point, so the loop shows that installing a
    // pack returns every slot to gain 1 and enabled.
    installConstant (engine, 2);
    for (std::size_t slot = 0; slot < Engine::maxSources; ++slot)
    {
        EXPECT_EQ (engine.sourceGain (slot), 1.0f);
        EXPECT_TRUE (engine.sourceEnabled (slot));
    }
}

TEST (MelodicEngine, LegatoNoteOnsMatchLegatoRegions)
{
    // A second source answers only legato notes; it sounds only while another key is down and not
    // held by the pedal alone.
    auto instrument = fixtures::constantInstrument (2);
    instrument.regions[1].trigger = 2;
    Engine engine (2, 0);
    engine.prepare (48000.0, 512);
    engine.install (checkFace (engine.settings, std::move (instrument), 48000.0, 512));
    ASSERT_TRUE (engine.startNote (60, 1, 100, 0));
    ASSERT_TRUE (engine.startNote (64, 1, 100, 0));
    // Note 60 found no other key down and matched the ordinary region alone. Note 64 came while 60
    // was down and matched the legato region too.
    EXPECT_EQ (engine.queued (0).regionCount, 1u);
    EXPECT_EQ (engine.queued (1).regionCount, 2u);
    EXPECT_EQ (engine.queued (1).note, 64);
    engine.setSustained (60, 1, true);
    engine.setSustained (64, 1, true);
    ASSERT_TRUE (engine.startNote (67, 1, 100, 0));
    EXPECT_EQ (engine.queued (2).regionCount, 1u) << "held only by the pedal: no legato";
}
} // namespace
} // namespace corvane::melodic

namespace corvane::melodic
{
namespace
{
TEST (MelodicEngine, NoteOnsMatchTheRegionsTheSamplerWould)
{
    // Regions over overlapping key and velocity ranges: every note finds the same regions, in the
    // same order, as the sampler's own matching over all of them.
    auto instrument = fixtures::constantInstrument (3);
    // The new ranges overlap unevenly but stay within 0 to 127: i = 14 covers keys 98 to 112 and i
    // = 28 covers 96 to 124. Lowest velocities spread between 1 and 90, so the three velocities
    // tried below find different sets.
    for (int i = 0; i < 40; ++i)
    {
        auto region = instrument.regions[(std::size_t) i % 3];
        region.keyLow = (i * 7) % 100;
        region.keyHigh = region.keyLow + i % 30;
        region.velLow = 1 + (i * 13) % 90;
        instrument.regions.push_back (region);
    }
    Engine engine (3, 0);
    engine.prepare (48000.0, 512);
    auto pack = checkFace (engine.settings, std::move (instrument), 48000.0, 512);
    // Taken before the move below, after which pack can no longer be relied on to hold its
    // sampler.
    const auto table = pack.sampler->regions();
    engine.install (std::move (pack));
    for (int note = 0; note < 128; ++note)
        for (const int velocity : { 1, 50, 127 })
        {
            // Sized for the case where every region matches, then cut to the number that match
            // returns.
            std::vector<std::uint64_t> expected (table.count);
            expected.resize (table.match (note, velocity, expected.data(), expected.size(), 0, false, -1));
            ASSERT_TRUE (engine.startNote (note, 1, velocity, 0));
            const auto last = engine.queuedCount() - 1;
            const auto* row = engine.queuedRegions (last);
            EXPECT_EQ (std::vector<std::uint64_t> (row, row + engine.queued (last).regionCount), expected)
                << note << " " << velocity;
            // The loops start 128 * 3 = 384 notes, more than the 256 events a queue holds, so it
            // has to be emptied after each one. This also lifts the key, so the next note does not
            // count as legato.
            engine.allNotesOff();
        }
}
} // namespace
} // namespace corvane::melodic
