/*
 * Plays a prepared sampler through note-ons, bends, glides, releases and a reset, and expects no
 * allocation and no lock along the way. One driver runs against instruments built in code or
 * parsed from a pack on disk, so looping, filtering, group cuts, voice stealing and streaming all
 * meet the same sequence of calls. Instrument, sampler and buffers are made before the counting
 * scope opens, because building them does allocate.
 */
#include "sampler/engine/tests/SamplerFixtures.h"
#include "sampler/packs/tests/PackFixtures.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

namespace corvane::sampler
{
namespace
{
using namespace fixtures;

/** Everything the audio thread does to a sampler, in the order a host might. */
void playEverything (Sampler& sampler, int blocks, std::vector<float> (&buffers)[3])
{
    auto& [left, right, spareLeft] = buffers;
    // The second bus has no right side, so rendering into a null channel is covered as well.
    const StereoBus buses[] = { { left.data(), right.data() }, { spareLeft.data(), nullptr } };
    const auto regions = sampler.regions();
    std::uint64_t matches[16];
    for (int block = 0; block < blocks; ++block)
    {
        const int note = 48 + block % 24;
        const auto count = regions.match (note, 100, matches, 16, 0, false, -1);
        // The next note-on uses this up, so it is set again in each block, ahead of noteOn.
        sampler.setNextNoteEnvelope (0.01, 0.1, 0.5);
        sampler.noteOn (matches, count, note, 1 + block % 3, 0.8f, 1.0f);
        // Wraps to stay within 0 to 16383: block 17 gives 16949 % 16384 = 565.
        sampler.pitchBend (1, (block * 997) % 16384);
        sampler.glidePitch (2, (double) (block % 5) - 2.0, 0.02);
        sampler.render (buses, 2, 512);
        // Releases the note begun two blocks earlier: block 5 plays 53 and lets go of 51, which
        // block 3 started on channel 1. Notes on channels 2 and 3 get no note-off before
        // allNotesOff.
        if (block % 3 == 2)
            sampler.noteOff (note - 2, 1 + (block - 2) % 3, 40);
    }
    sampler.allNotesOff();
    sampler.render (buses, 2, 512);
    sampler.reset();
    sampler.render (buses, 2, 512);
}

Instrument loopsAndReleases()
{
    std::vector<std::unique_ptr<Sample>> samples;
    samples.push_back (rampSample (3000));
    samples.push_back (rampSample (3000));
    samples.push_back (constantSample (0.1f, 700));
    auto instrument = instrumentOf (std::move (samples), { { 0, 1 }, { 1 }, { 2 } });
    instrument.sources[0].loopMode = 2;
    instrument.sources[0].loopStart = 500;
    instrument.sources[0].loopEnd = 2500;
    instrument.sources[0].loopCrossfade = 300;
    instrument.sources[1].loopMode = 1;
    instrument.sources[1].loopStart = 10;
    instrument.sources[1].loopEnd = 2000;
    instrument.sources[1].loopCurve = 1;
    // Longer than the 10 frames ahead of this loop's start, unlike source 0, where 300 frames fit
    // before frame 500.
    instrument.sources[1].loopCrossfade = 100;
    instrument.regions[1].lowpassHz = 2000.0;
    instrument.regions[1].pan = -0.3;
    instrument.regions[2].trigger = 1;
    instrument.regions[2].slot = 1;
    instrument.groups.push_back ({ "cut", true });
    instrument.regions[1].group = 0;
    return instrument;
}

TEST (SamplerAllocation, AudioThreadWorkAllocatesNothing)
{
    struct Case
    {
        const char* name;
        std::function<Instrument()> instrument;
        int voices;
    };
    const auto streamingPack = []
    {
        // Static, so the folder object still exists after the lambda returns, while the instrument
        // parsed from it is being played.
        static PackFolder folder;
        countingWav (folder.pack / "c4.wav", 20000, 2);
        auto manifest = basicManifest();
        manifest["sources"][0]["frames"] = 20000;
        manifest["sources"][0]["channels"] = 2;
        folder.writeManifest (manifest);
        auto profile = keyboardProfile();
        profile.streaming = true;
        return parse (folder.pack, profile);
    };
    // With two voices, the notes left held on channels 2 and 3 soon use up the pool, so later
    // note-ons have to steal.
    const Case cases[] = {
        { "loops, filters, groups and release triggers", loopsAndReleases, 8 },
        { "voices stolen from a small pool", loopsAndReleases, 2 },
        { "streaming samples", streamingPack, 16 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto sampler = prepared (c.instrument(), c.voices);
        std::vector<float> buffers[3] = { std::vector<float> (512), std::vector<float> (512),
                                          std::vector<float> (512) };
        testing::CountingScope scope;
        playEverything (sampler, 60, buffers);
        EXPECT_EQ (scope.counts().allocations, 0);
        EXPECT_EQ (scope.counts().locks, 0);
    }
}
} // namespace
} // namespace corvane::sampler
