// The engine mixes sample voices in runs across frames, eight or four at a time; the frame-by-frame
// form is what they replace, and they must give its very bits, on either instruction set.

#include "dsp/simd/WideKernels.h"
#include "sampler/engine/VoiceRuns.h"
#include "sampler/engine/tests/SamplerFixtures.h"
#include "sampler/samples/StreamingSample.h"
#include "sampler/samples/tests/WavFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

namespace corvane::sampler
{
namespace
{
using namespace fixtures;

/** Two tones, so every blend between neighbours matters. */
float toneAt (std::size_t i)
{
    return (float) (0.6 * std::sin ((double) i * 0.37) + 0.3 * std::sin ((double) i * 0.0123));
}

std::unique_ptr<Sample> toneSample (std::size_t frames, int channels = 2, double rate = 44100.0)
{
    std::vector<StereoFrame> data (frames);
    // The right side runs 11 frames ahead and is quieter, so swapped or merged sides change the
    // bits. A mono sample holds the same tone on both.
    for (std::size_t i = 0; i < frames; ++i)
        data[i] = { toneAt (i), channels == 2 ? toneAt (i + 11) * 0.8f : toneAt (i) };
    return std::make_unique<ResidentSample> (std::move (data), rate, channels);
}

Instrument withSource (std::unique_ptr<Sample> sample, const std::function<void (Source&, Region&)>& shape)
{
    auto instrument = singleSample (std::move (sample));
    // A slight detune keeps the step between positions from being a round number. It is set before
    // shape runs, so a case can override it.
    instrument.regions[0].tune = 0.13;
    shape (instrument.sources[0], instrument.regions[0]);
    return instrument;
}

// Modes are those of the engine: 1 loops through the release, 2 until the note is released.
void loopOf (Source& source, int mode, std::uint64_t start, std::uint64_t end, std::uint64_t crossfade = 0,
             int curve = 0)
{
    source.loopMode = mode;
    source.loopStart = start;
    source.loopEnd = end;
    source.loopCrossfade = crossfade;
    source.loopCurve = curve;
}

// The table below fills these fields by position, so their order matters. Cases that stop early
// take the defaults for the rest.
struct Case
{
    const char* name;
    // Called once per rendering, because each form needs an instrument of its own to consume.
    std::function<Instrument()> instrument;
    /** What happens before block b. */
    std::function<void (Sampler&, int b)> events;
    int blocks = 40;
    std::function<int (int b)> blockFrames = [] (int) { return 512; };
    // The limit given to prepare. A block may be longer, and is then rendered in several chunks.
    int maxBlock = 512;
    // When false, the bus carries a null right pointer.
    bool rightSide = true;
    int voices = 8;
};

void noteAtStart (Sampler& sampler, int b, int note = 67, float velocity = 0.9f)
{
    if (b == 0)
        play (sampler, { 0 }, note, velocity);
}

const Case cases[] = {
    { "a held stereo loop, transposed",
      [] { return withSource (toneSample (30000), [] (Source& s, Region&) { loopOf (s, 1, 1000, 29000); }); },
      [] (Sampler& s, int b) { noteAtStart (s, b); } },
    { "a mono sample played past its end",
      [] { return withSource (toneSample (5000, 1), [] (Source&, Region&) {}); },
      [] (Sampler& s, int b) { noteAtStart (s, b, 72); }, 20, [] (int) { return 256; } },
    { "a sustain loop with an equal-power crossfade, released",
      []
      {
          return withSource (toneSample (8000),
                             [] (Source& s, Region& r)
                             {
                                 loopOf (s, 2, 700, 6000, 300);
                                 r.release = 0.3;
                             });
      },
      [] (Sampler& s, int b)
      {
          noteAtStart (s, b, 60);
          // Block 25 starts at frame 12800, when the voice has already been through the crossfade.
          // The release then takes it out of the loop towards the end of the sample.
          if (b == 25)
              s.noteOff (60, 1, 0);
      } },
    { "a linear crossfade under a moving bend and a glide",
      [] {
          return withSource (toneSample (9000),
                             [] (Source& s, Region&) { loopOf (s, 1, 100, 8500, 200, 1); });
      },
      [] (Sampler& s, int b)
      {
          noteAtStart (s, b, 64);
          if (b < 20)
              s.pitchBend (1, (b * 2749) % 16384);
          else if (b == 20)
              s.glidePitch (1, -7.0, 0.1);
      } },
    { "every envelope stage, pan and gain, ending in the release",
      []
      {
          return withSource (toneSample (60000),
                             [] (Source&, Region& r)
                             {
                                 // At 48 kHz the delay, attack, hold and decay take 144, 960, 480
                                 // and 2400 frames. The stages therefore change at 144, 1104, 1584
                                 // and 3984, inside blocks and not at their edges.
                                 r.delay = 0.003;
                                 r.attack = 0.02;
                                 r.hold = 0.01;
                                 r.decay = 0.05;
                                 r.sustain = 0.4;
                                 r.release = 0.03;
                                 r.pan = -0.4;
                                 r.gainDb = -3.0;
                             });
      },
      [] (Sampler& s, int b)
      {
          noteAtStart (s, b, 55, 0.7f);
          // Block 12 starts at frame 6144, well into the sustain. The release of 1440 frames also
          // fits in the 20 blocks, so the end of the voice is covered.
          if (b == 12)
              s.noteOff (55, 1, 0);
      },
      20 },
    { "a filtered voice",
      [] { return withSource (toneSample (40000), [] (Source&, Region& r) { r.lowpassHz = 3000.0; }); },
      [] (Sampler& s, int b) { noteAtStart (s, b); }, 10 },
    { "blocks of odd sizes, some longer than the longest chunk",
      []
      {
          return withSource (toneSample (30000),
                             [] (Source& s, Region& r)
                             {
                                 loopOf (s, 1, 10, 2000);
                                 r.attack = 0.01;
                             });
      },
      [] (Sampler& s, int b) { noteAtStart (s, b); }, 60,
      [] (int b)
      {
          // With a limit of 100, the block of 333 splits into 100, 100, 100 and 33, while the
          // blocks of 1, 2 and 7 are shorter than a group of eight.
          const int sizes[] = { 1, 7, 333, 64, 250, 2 };
          return sizes[b % 6];
      },
      100 },
    { "one side only",
      [] { return withSource (toneSample (30000), [] (Source&, Region& r) { r.pan = 0.5; }); },
      [] (Sampler& s, int b) { noteAtStart (s, b); }, 10, [] (int) { return 512; }, 512, false },
    { "voices stolen by the level their last frame left",
      []
      {
          return withSource (toneSample (30000),
                             [] (Source& s, Region& r)
                             {
                                 loopOf (s, 1, 500, 29000);
                                 // Released voices linger for three seconds while a new note
                                 // arrives about every 63 frames, so the three voices are soon all
                                 // taken and later notes must steal. A different last level could
                                 // pick a different victim, and the outputs would part from there.
                                 r.release = 3.0;
                             });
      },
      [] (Sampler& s, int b)
      {
          // Steps of 7 within 24 visit every note from 48 to 71 once before repeating, so
          // neighbouring voices differ in pitch.
          const int note = 48 + (b * 7) % 24;
          play (s, { 0 }, note, 0.2f + 0.1f * (float) (b % 8));
          s.noteOff (note, 1, 0);
      },
      40, [] (int b) { return 61 + b % 5; }, 512, true, 3 },
    { "an increment halfway between two grid points of the positions",
      // 1 + 2^-41 frames per frame: from 4096 frames on, sums round to ties.
      []
      {
          // The sample's rate over the engine's 48000 gives the increment, so the tune has to go
          // back to 0 for it to stay exact. From 4096 on, doubles lie 2^-40 apart, which makes
          // 2^-41 exactly half a grid step.
          return withSource (toneSample (20000, 2, 48000.0 * (1.0 + std::ldexp (1.0, -41))),
                             [] (Source&, Region& r) { r.tune = 0.0; });
      },
      [] (Sampler& s, int b) { noteAtStart (s, b, 60); }, 30 },
};

enum class Form
{
    frameByFrame,
    runs,
    narrowRuns ///< SSE2 even where AVX2 is there
};

/** Both sides of every block, one after the other. */
std::vector<float> rendered (const Case& c, Form form)
{
    // Engaged only for the narrow form, before the sampler is prepared, and held until the
    // function returns, so the whole rendering falls under it.
    std::optional<dsp::simd::ScopedBaselineKernels> narrow;
    if (form == Form::narrowRuns)
        narrow.emplace();
    auto sampler = prepared (c.instrument(), c.voices, c.maxBlock);
    sampler.renderFrameByFrame (form == Form::frameByFrame);
    std::vector<float> out;
    for (int b = 0; b < c.blocks; ++b)
    {
        // Events come before the block they belong to, in the same order for every form; otherwise
        // the outputs could not be compared.
        c.events (sampler, b);
        const int frames = c.blockFrames (b);
        std::vector<float> left ((std::size_t) frames), right ((std::size_t) frames);
        const StereoBus bus { left.data(), c.rightSide ? right.data() : nullptr };
        sampler.render (&bus, 1, frames);
        out.insert (out.end(), left.begin(), left.end());
        // Without a right side this appends zeros, which keeps the layout the same in every case:
        // the left of a block, then its right.
        out.insert (out.end(), right.begin(), right.end());
    }
    return out;
}

/** The first sample whose bits differ, or -1. */
long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return (long) i;
    return a.size() == b.size() ? -1 : (long) a.size();
}

TEST (SamplerRuns, GiveTheFrameByFrameBitsInEveryCase)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto expected = rendered (c, Form::frameByFrame);
        float loudest = 0.0f;
        for (float x : expected)
            loudest = std::max (loudest, std::abs (x));
        // Two silent renderings would agree too, so the case must first prove that it makes a
        // sound.
        ASSERT_GT (loudest, 0.05f) << "the case plays";
        for (const auto form : { Form::runs, Form::narrowRuns })
        {
            const auto got = rendered (c, form);
            const auto at = firstDifference (got, expected);
            // The position is -1 when nothing differs, so the values in the message are looked up
            // only when there is an index to use.
            EXPECT_EQ (at, -1) << (form == Form::runs ? "runs" : "SSE2 runs") << ": "
                               << (at >= 0 && (std::size_t) at < got.size() ? got[(std::size_t) at] : 0.0f)
                               << " for " << (at >= 0 ? expected[(std::size_t) at] : 0.0f);
        }
    }
}

TEST (SamplerRuns, StreamingVoiceGivesTheFrameByFrameBitsAndUnderruns)
{
    // The worker is serviced by hand before each chunk: fully, so nothing arrives late, or with a
    // few blocks only, so the voice outruns it. Runs must ask for blocks when frame by frame does
    // and read only blocks that have arrived: the same bits and the same underruns, chunk by chunk.
    struct Starving
    {
        const char* name;
        int note;
        int blocksPerChunk; ///< blocks the worker reads before each chunk; -1 for all asked for
        // Chunks from one servicing to the next: with 3, blocks are read before chunks 0, 3, 6 and
        // so on.
        int everyChunks;
    };
    const Starving starving[] = {
        { "worker keeping up", 65, -1, 1 },
        { "an octave up, one block a chunk", 77, 1, 1 },
        { "one block every other chunk", 65, 1, 2 },
        { "two octaves up, two blocks every third chunk", 89, 2, 3 },
    };
    const auto path = freshFolder ("runs-stream") / "long.wav";
    countingWav (path, 40000, 2);
    struct Heard
    {
        std::vector<float> out;
        std::vector<std::uint64_t> underruns; ///< after each chunk
    };
    // Plays one case from a newly opened sample, so neither blocks already read nor counted
    // underruns carry over from the other form.
    const auto render = [&] (const Starving& c, bool frameByFrame)
    {
        auto owned = std::make_unique<StreamingSample> (path);
        auto* sample = owned.get();
        auto instrument = singleSample (std::move (owned));
        instrument.regions[0].tune = 0.29;
        Sampler sampler;
        // The worker is disallowed, because a thread reading at its own pace would make the
        // underruns differ from run to run.
        sampler.prepare (std::move (instrument), 48000.0, 4, 512, false);
        sampler.renderFrameByFrame (frameByFrame);
        play (sampler, { 0 }, c.note);
        Heard heard;
        std::vector<float> left (512), right (512);
        const StereoBus bus { left.data(), right.data() };
        // The lowest note reads about 1.36 frames per output frame and gets through the 40000
        // frames in some 58 chunks, so 80 let every case reach its end.
        for (int b = 0; b < 80; ++b)
        {
            if (b % c.everyChunks == 0)
                for (int read = 0; (c.blocksPerChunk < 0 || read < c.blocksPerChunk) && sample->service();
                     ++read)
                {
                }
            sampler.render (&bus, 1, 512);
            heard.out.insert (heard.out.end(), left.begin(), left.end());
            heard.out.insert (heard.out.end(), right.begin(), right.end());
            // The running total is stored after each chunk, so an underrun that comes a chunk
            // early or late shows up even when the final totals agree.
            heard.underruns.push_back (sample->underruns());
        }
        EXPECT_EQ (sampler.activeVoices(), 0) << "the voice plays to the end";
        return heard;
    };
    for (const auto& c : starving)
    {
        SCOPED_TRACE (c.name);
        const auto runs = render (c, false);
        const auto frameByFrame = render (c, true);
        EXPECT_EQ (firstDifference (runs.out, frameByFrame.out), -1);
        EXPECT_EQ (runs.underruns, frameByFrame.underruns);
        // Makes sure the case did what its name says. If a starved voice never ran dry, equal
        // underruns would prove little.
        if (c.blocksPerChunk < 0)
            EXPECT_EQ (runs.underruns.back(), 0u);
        else
            EXPECT_GT (runs.underruns.back(), 0u) << "the worker falls behind";
    }
}

TEST (SamplerRuns, PositionsAreThoseRepeatedAdditionReaches)
{
    struct Step
    {
        const char* name;
        double start, increment, limit;
        // The most positions to list. Listing stops at this count or at the first position not
        // below the limit, whichever comes first.
        int most;
    };
    // The steps end in different ways: the tiny one is stopped by its count of 512, the one from
    // 8000 by its limit after 272 positions, and the last lists nothing because its start is
    // already at the limit.
    const Step steps[] = {
        { "from zero, across many powers of two", 0.0, 0.91875, 70000.0, 100000 },
        { "a step of a few frames", 3.5, 2.0 * std::exp2 (5.0 / 12.0), 200000.0, 40000 },
        { "a tiny step", 1000.25, 1e-9, 1e9, 512 },
        { "a tie on the grid from 4096 on", 4000.0, 1.0 + std::ldexp (1.0, -41), 9000.0, 6000 },
        { "a limit just past a power of two", 8000.0, 0.7071, 8192.000001, 512 },
        { "stopped by the count", 1.0, 1.5, 1e6, 37 },
        { "already at the limit", 10.0, 1.0, 10.0, 512 },
    };
    for (const bool baseline : { false, true })
        for (const auto& s : steps)
        {
            SCOPED_TRACE (::testing::Message() << s.name << (baseline ? ", baseline" : ""));
            std::optional<dsp::simd::ScopedBaselineKernels> plain;
            // Lasts for one pass of the loop, so the next step chooses its kernels afresh.
            if (baseline)
                plain.emplace();
            std::vector<double> expected;
            double p = s.start;
            while ((int) expected.size() < s.most && p < s.limit)
            {
                expected.push_back (p);
                // Adds step by step on purpose. Every addition rounds, so start + k * increment
                // could give other bits than the frame-by-frame form reaches.
                p += s.increment;
            }
            std::vector<double> got ((std::size_t) s.most);
            double position = s.start;
            // Returns how many positions were written and moves position on to the one after them.
            const int count = runs::stepPositions (position, s.increment, s.limit, got.data(), s.most);
            got.resize ((std::size_t) count);
            // Must hold before the loop below, which uses the same index in both lists.
            ASSERT_EQ (got.size(), expected.size());
            for (std::size_t k = 0; k < got.size(); ++k)
                ASSERT_EQ (got[k], expected[k]) << k;
            // The next run starts from this value, so an error here would shift everything that
            // follows. For the step stopped by its count, the 37th position is 55 and the next is
            // 56.5.
            EXPECT_EQ (position, p) << "the next position";
        }
}
TEST (SamplerRuns, StepsAddWhatTheirPositionsListedAdd)
{
    // A run on one step works its positions out as it reads them: the same positions listed must
    // give the same bits, eight or four at a time, in the tail and on the baseline kernels.
    struct Stepping
    {
        const char* name;
        int channels;
        // Whether every frame has a level of its own; if not, the run gets a null list of levels.
        bool levelled;
        double start, step;
        int count;
        std::uint64_t first; ///< the span's first frame
    };
    // The counts exercise both widths: 61 is seven eights and five over, 64 has no remainder, and
    // 5 is too short for even one group of eight.
    const Stepping steppings[] = {
        { "stereo, held, eights and a tail", 2, false, 3.25, 0.7937, 61, 0 },
        { "stereo, levelled, an octave up", 2, true, 1000.5, 2.0 * std::exp2 (1.0 / 12.0), 40, 0 },
        { "mono, levelled, a tail only", 1, true, 17.0, 1.1, 5, 0 },
        { "mono, held, an octave down", 1, false, 2.0, 0.5, 64, 0 },
        { "a span from past the sample's start", 2, false, 5000.125, 1.3, 29, 4990 },
    };
    for (const bool baseline : { false, true })
        for (const auto& c : steppings)
        {
            SCOPED_TRACE (::testing::Message() << c.name << (baseline ? ", baseline" : ""));
            std::optional<dsp::simd::ScopedBaselineKernels> plain;
            if (baseline)
                plain.emplace();
            // Reading a position also needs the frame after it, so the span has to reach past the
            // last one. For the run of five, 17 + 5 * 1.1 is cut to 22 and the end becomes 24,
            // while the last position, 21.4, reads frames 21 and 22.
            const std::uint64_t end = (std::uint64_t) (c.start + c.count * c.step) + 2;
            // Holds only the frames from first up to end, interleaved by channel. A position of
            // 5000.125 in a span from 4990 therefore starts ten frames into the data.
            std::vector<float> data ((std::size_t) (end - c.first) * (std::size_t) c.channels);
            for (std::size_t i = 0; i < data.size(); ++i)
                data[i] = toneAt (i);
            std::vector<float> levels ((std::size_t) c.count);
            for (std::size_t k = 0; k < levels.size(); ++k)
                levels[k] = 0.2f + 0.01f * (float) k;
            const runs::Span span { data.data(), c.first, end, c.channels };
            const runs::Gains gains { 0.7f, 0.4f, 0.81, 0.33, c.levelled ? levels.data() : nullptr };
            std::vector<double> listed ((std::size_t) c.count);
            // Each position is worked out from the start by one multiplication, unlike the
            // repeated addition above; the stepped run must match this form.
            for (int k = 0; k < c.count; ++k)
                listed[(std::size_t) k] = c.start + (double) k * c.step;
            const auto mix = [&] (auto&& add)
            {
                // Starts from 0.125 and not from silence, because a run adds to what the buffer
                // holds; one that overwrote it would show. The first half is the left side and the
                // second the right.
                std::vector<float> out (2 * (std::size_t) c.count, 0.125f);
                const auto last = add (out.data(), out.data() + c.count);
                // The returned last frame is appended to the output, so the comparison covers it
                // as well.
                out.push_back (last.left);
                out.push_back (last.right);
                return out;
            };
            const auto expected =
                mix ([&] (float* left, float* right)
                     { return runs::addRun (span, listed.data(), c.count, gains, left, right); });
            const auto got = mix (
                [&] (float* left, float* right) {
                    return runs::addRun (span, runs::Steps { c.start, c.step }, c.count, gains, left, right);
                });
            EXPECT_EQ (firstDifference (got, expected), -1);
        }
}
} // namespace
} // namespace corvane::sampler
