#include "sampler/engine/tests/SamplerFixtures.h"
#include "sampler/samples/StreamingSample.h"
#include "sampler/samples/tests/WavFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::sampler
{
namespace
{
using namespace fixtures;

// Adding one keeps frame 0 from being silent: it is 0.001, and frame 299 is 0.3. The ramp is
// straight, so a position between frames has a definite value too, for example 0.0025 at 1.5.
float rampValue (double position)
{
    return (float) (position + 1.0) / 1000.0f;
}

Instrument loopedRamp (int mode, std::uint64_t frames, std::uint64_t start, std::uint64_t end,
                       std::uint64_t crossfade = 0, int curve = 0)
{
    auto instrument = singleSample (rampSample (frames));
    auto& source = instrument.sources[0];
    source.loopMode = mode;
    source.loopStart = start;
    source.loopEnd = end;
    source.loopCrossfade = crossfade;
    source.loopCurve = curve;
    // Ten seconds is so long that the envelope has hardly fallen within the few thousand frames
    // these tests render.
    instrument.regions[0].release = 10.0;
    return instrument;
}

/** Frequency from the rising zero crossings of a window. */
double measuredHz (const std::vector<float>& signal, std::size_t from, std::size_t count)
{
    std::size_t first = 0, last = 0;
    int crossings = 0;
    for (std::size_t i = from + 1; i < from + count; ++i)
        if (signal[i - 1] < 0.0f && signal[i] >= 0.0f)
        {
            // Places the crossing between the two frames by a straight line: from -0.1 to 0.3 it
            // lies a quarter of the way, as -0.1 / (-0.1 - 0.3) is 0.25.
            const double exact = (double) (i - 1) + signal[i - 1] / (signal[i - 1] - signal[i]);
            if (crossings == 0)
                first = (std::size_t) exact;
            last = (std::size_t) exact;
            ++crossings;
        }
    // A run of n crossings spans n - 1 periods, so three crossings over 200 frames give 48000 * 2
    // / 200, or 480 Hz. With fewer than two there is no period to measure and the result is 0.
    return crossings < 2 ? 0.0 : 48000.0 * (crossings - 1) / (double) (last - first);
}

TEST (SamplerRender, SustainLoopEndsWithTheSampleAfterNoteOff)
{
    // Mode 2 loops only while the note is held. Once released, the voice runs on through frame 300
    // to the end of the sample.
    auto sampler = prepared (loopedRamp (2, 400, 100, 300));
    Recorder recorder;
    play (sampler, { 0 });
    recorder.render (sampler, 1000);
    // Frame 300 wraps to 100, so frame n plays (n - 100) mod 200 + 100 once past the loop end.
    EXPECT_FLOAT_EQ (recorder.left[0][299], rampValue (299));
    EXPECT_FLOAT_EQ (recorder.left[0][300], rampValue (100));
    EXPECT_FLOAT_EQ (recorder.left[0][999], rampValue (199));
    // The next frame to play is 200, which leaves 200 frames of the sample: outputs 1000 to 1199,
    // with silence from 1200.
    sampler.noteOff (60, 1, 0);
    recorder.render (sampler, 1000);
    // The slow release has barely begun.
    EXPECT_NEAR (recorder.left[0][1000], rampValue (200), 1e-4);
    // The tolerance is wider here because the release has been lowering the level for about 200
    // frames.
    EXPECT_NEAR (recorder.left[0][1199], rampValue (399), 2e-3);
    EXPECT_EQ (recorder.left[0][1200], 0.0f);
    EXPECT_EQ (sampler.activeVoices(), 0);
}

TEST (SamplerRender, ContinuousLoopLoopsThroughTheRelease)
{
    // Mode 1 keeps looping after the note is released, so the voice outlives the 400 frames of its
    // sample.
    auto sampler = prepared (loopedRamp (1, 400, 100, 300));
    Recorder recorder;
    play (sampler, { 0 });
    recorder.render (sampler, 1000);
    sampler.noteOff (60, 1, 0);
    recorder.render (sampler, 1000);
    EXPECT_EQ (sampler.activeVoices(), 1);
    // Still inside the loop, scaled by the falling release.
    const float envelope = recorder.left[0][1999] / rampValue (199);
    // Output 1999 reads frame 199, since (1999 - 100) mod 200 + 100 is 199, so the division leaves
    // the envelope alone. Below 1 means the release is running, above 0.5 that it is the slow one.
    EXPECT_GT (envelope, 0.5f);
    EXPECT_LT (envelope, 1.0f);
}

TEST (SamplerRender, CrossfadeCurvesMatchTheirFormulas)
{
    struct Case
    {
        const char* name;
        int curve;
        // Gains for the part leaving the loop end and the part entering from the loop start, with
        // t going from 0 to 1 across the fade.
        std::function<double (double)> fadeOut, fadeIn;
    };
    const Case cases[] = {
        { "equal power", 0, [] (double t) { return std::cos (t * M_PI / 2); },
          [] (double t) { return std::sin (t * M_PI / 2); } },
        { "linear", 1, [] (double t) { return 1.0 - t; }, [] (double t) { return t; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto sampler = prepared (loopedRamp (1, 400, 100, 300, 50, c.curve));
        Recorder recorder;
        play (sampler, { 0 });
        recorder.render (sampler, 600);
        const auto& out = recorder.left[0];
        // The first pass up to the fade, which fills the last 50 frames before the loop end, must
        // be the plain sample.
        for (std::size_t n = 0; n < 250; ++n)
            ASSERT_FLOAT_EQ (out[n], rampValue ((double) n)) << n;
        for (std::size_t n = 250; n < 300; ++n)
        {
            // Frame n fades out while frame 100 + x fades in. At n = 275 the linear curve has t =
            // 0.5 and gives 0.276 * 0.5 + 0.126 * 0.5 = 0.201.
            const double x = (double) n - 250.0, t = x / 50.0;
            const double expected =
                rampValue ((double) n) * c.fadeOut (t) + rampValue (100.0 + x) * c.fadeIn (t);
            ASSERT_NEAR (out[n], expected, 1e-6) << n;
        }
        // The wrap lands after the faded-in part: 300 plays as 150.
        EXPECT_FLOAT_EQ (out[300], rampValue (150));
        EXPECT_FLOAT_EQ (out[399], rampValue (249));
    }
}

TEST (SamplerRender, ReadsBetweenFramesByLinearInterpolation)
{
    // A 44.1 kHz sample at 48 kHz steps 0.91875 frames per output frame.
    const auto wave = [] (std::size_t i) { return (float) std::sin ((double) i * 0.37); };
    auto sampler = prepared (singleSample (sampleOf (2000, wave, 44100.0)));
    Recorder recorder;
    play (sampler, { 0 });
    recorder.render (sampler, 1000);
    const double step = 44100.0 / 48000.0;
    for (std::size_t n = 0; n < 1000; ++n)
    {
        const double p = (double) n * step;
        // Positions are never negative, so the cast rounds down to the left neighbour. Output 2
        // reads position 1.8375, which is frame 1 plus 0.8375 of the way to frame 2.
        const auto i0 = (std::size_t) p;
        const double expected = wave (i0) + (wave (i0 + 1) - wave (i0)) * (p - (double) i0);
        ASSERT_NEAR (recorder.left[0][n], expected, 1e-5) << n;
    }
}

/** Counts the frames of each render call it gets. */
class ChunkRecorder final : public Generator
{
public:
    // Static because the factory hands each instance to the engine and the test keeps no pointer
    // to it. Since it outlives the instances, it has to be cleared before use.
    static inline std::vector<int> chunks;

    void start (double, double, float) override {}
    void render (float* left, float* right, int frames) override
    {
        chunks.push_back (frames);
        for (int i = 0; i < frames; ++i)
            left[i] = right[i] = 0.25f;
    }
    void release (std::size_t) override {}
    bool finished() const override { return false; }
};

TEST (SamplerRender, LongBlocksAreRenderedInChunksOfMaxBlock)
{
    Instrument instrument;
    Source source;
    source.id = "tone";
    source.generator = [] (const std::vector<Source>&) { return std::make_unique<ChunkRecorder>(); };
    instrument.sources.push_back (std::move (source));
    instrument.regions.push_back (plainRegion (0));
    auto sampler = prepared (std::move (instrument), 4, 256);
    play (sampler, { 0 });
    // Cleared right before the render, so the list holds the calls of that render alone.
    ChunkRecorder::chunks.clear();
    Recorder recorder;
    recorder.render (sampler, 1000);
    // Three full chunks make 768 frames and the remaining 232 form the last one. The steady output
    // below shows that the chunks join without a gap.
    EXPECT_EQ (ChunkRecorder::chunks, (std::vector<int> { 256, 256, 256, 232 }));
    EXPECT_EQ (recorder.left[0], std::vector<float> (1000, 0.25f));
}

/** Sounds 0.5 until it has been released for 100 frames. */
class FadingGenerator final : public Generator
{
public:
    static inline double key = 0.0;
    static inline float velocity = 0.0f;
    // Starts at 99, which is no source's index here, so that a release that never arrived can be
    // told from one that did.
    static inline std::size_t releasedSource = 99;

    void start (double, double keySemitones, float unitVelocity) override
    {
        key = keySemitones;
        velocity = unitVelocity;
        left = -1;
    }
    void render (float* l, float* r, int frames) override
    {
        for (int i = 0; i < frames; ++i)
            l[i] = r[i] = 0.5f;
        if (left >= 0)
            left -= frames;
    }
    void release (std::size_t source) override
    {
        releasedSource = source;
        left = 100;
    }
    bool finished() const override { return left == 0 || left < -1; }

private:
    // Frames left to sound after the release, or -1 while the note is held.
    int left = -1;
};

TEST (SamplerRender, GeneratorVoicesStartReleaseAndFinish)
{
    auto instrument = singleSample (constantSample (0.1f));
    Source tone;
    tone.id = "tone";
    tone.generator = [] (const std::vector<Source>&) { return std::make_unique<FadingGenerator>(); };
    instrument.sources.push_back (std::move (tone));
    instrument.regions.push_back (plainRegion (1));
    instrument.regions[1].tune = 0.5;
    // The region's own release is far longer than the test, so the voice can only end because the
    // generator reports that it has finished.
    instrument.regions[1].release = 10.0;
    auto sampler = prepared (std::move (instrument));
    play (sampler, { 1 }, 64, 0.5f);
    // The generator receives the note with the region's tune added: 64 + 0.5.
    EXPECT_EQ (FadingGenerator::key, 64.5);
    EXPECT_EQ (FadingGenerator::velocity, 0.5f);
    Recorder recorder;
    recorder.render (sampler, 50);
    EXPECT_EQ (recorder.last(), 0.5f);
    sampler.noteOff (64, 1, 0);
    EXPECT_EQ (FadingGenerator::releasedSource, 1u);
    // The first 50 frames after the release bring the count from 100 to 50 and the voice stays.
    // The next 50 bring it to 0 and the voice is freed.
    recorder.render (sampler, 50);
    EXPECT_EQ (sampler.activeVoices(), 1);
    recorder.render (sampler, 50);
    EXPECT_EQ (sampler.activeVoices(), 0);
}

TEST (SamplerRender, SlotBeyondTheBusesRunsSilently)
{
    auto instrument = singleSample (rampSample (5000));
    // Slot 1 is the second bus, which the first render below doesn't supply.
    instrument.regions[0].slot = 1;
    auto sampler = prepared (std::move (instrument));
    play (sampler, { 0 });
    Recorder one (1);
    one.render (sampler, 100);
    EXPECT_EQ (one.left[0], std::vector<float> (100, 0.0f));
    EXPECT_EQ (sampler.activeVoices(), 1);
    Recorder two (2);
    two.render (sampler, 1);
    // The ramp continues at frame 100, so the voice kept moving through its sample during the 100
    // frames nobody heard.
    EXPECT_FLOAT_EQ (two.last (1), rampValue (100));
}

TEST (SamplerRender, PitchBendMovesAMeasuredToneTwoSemitones)
{
    struct Case
    {
        int bend;
        double semitones;
    };
    for (const auto& c : { Case { 16383, 2.0 }, Case { 0, -2.0 }, Case { 8192, 0.0 } })
    {
        SCOPED_TRACE (c.bend);
        auto sampler = prepared (singleSample (sineSample (480.0)));
        play (sampler, { 0 });
        // The bend comes after the note has started, so it has to reach a voice that is already
        // sounding. 8192 is the centre and leaves the pitch alone.
        sampler.pitchBend (1, c.bend);
        Recorder recorder;
        // Twenty blocks make 10240 frames, enough for the measuring window that ends at 8704.
        for (int block = 0; block < 20; ++block)
            recorder.render (sampler, 512);
        const double expected = 480.0 * std::pow (2.0, c.semitones / 12.0);
        // The 0.2 percent allowed is about 3.5 cents, far less than the 12 percent that two
        // semitones make.
        EXPECT_NEAR (measuredHz (recorder.left[0], 512, 8192), expected, expected * 0.002);
    }
}

TEST (SamplerRender, GlideOfZeroJumpsAndALongerOneGlides)
{
    struct Case
    {
        double glideSeconds;
        float secondFrame;
    };
    for (const auto& c : { Case { 0.0, rampValue (2.0) }, Case { 1.0, rampValue (1.0 + 0.0001) } })
    {
        SCOPED_TRACE (c.glideSeconds);
        auto sampler = prepared (singleSample (rampSample (1000)));
        // Set before the note starts, yet it must apply to that note. An immediate 12 semitones
        // doubles the step, so the second frame reads position 2, while a one-second glide has
        // barely left position 1.
        sampler.glidePitch (1, 12.0, c.glideSeconds);
        play (sampler, { 0 });
        Recorder recorder;
        recorder.render (sampler, 3);
        EXPECT_NEAR (recorder.left[0][1], c.secondFrame, 1e-6f);
    }
}

TEST (SamplerRender, PanAndGainShapeTheSides)
{
    auto instrument = singleSample (constantSample (0.5f));
    instrument.regions[0].pan = 0.5;
    instrument.regions[0].gainDb = -6.0;
    auto sampler = prepared (std::move (instrument));
    play (sampler, { 0 }, 60, 1.0f, 1, 0.5f);
    Recorder recorder;
    recorder.render (sampler, 2);
    // Sample level, region gain in decibels and the gain passed to play multiply: 0.5 * 0.501 *
    // 0.5 is about 0.125. A pan of 0.5 halves the left side and leaves the right at that value.
    const float gain = 0.5f * (float) std::pow (10.0, -6.0 / 20.0) * 0.5f;
    EXPECT_FLOAT_EQ (recorder.left[0][1], gain * 0.5f);
    EXPECT_FLOAT_EQ (recorder.right[0][1], gain);
}
TEST (SamplerRender, StreamingVoiceGetsItsBlocksInTimeAtAnyPitch)
{
    // A worker that has caught up between chunks, as in real time: every block asked for before
    // a chunk is there when the chunk plays, so only a read-ahead too short leaves gaps.
    struct Case
    {
        int semitones;
        int chunk;
    };
    const auto path = freshFolder ("stream-pitch") / "long.wav";
    countingWav (path, 60000, 2);
    // Two octaves up reads four sample frames per output frame, so a chunk of 512 uses up 2048 of
    // them, as many as the long chunk at the original pitch.
    for (const auto& c : { Case { 0, 512 }, Case { 12, 512 }, Case { 24, 512 }, Case { 0, 2048 } })
    {
        auto owned = std::make_unique<StreamingSample> (path);
        // Kept so the test can service the sample and read its underruns. The sampler owns the
        // sample, so the pointer is good only while the sampler holds this instrument.
        auto* sample = owned.get();
        Sampler sampler;
        // No worker is allowed, so blocks arrive only through the service calls below.
        sampler.prepare (singleSample (std::move (owned)), 48000.0, 4, c.chunk, false);
        play (sampler, { 0 }, 60 + c.semitones);
        std::vector<float> left ((std::size_t) c.chunk), right ((std::size_t) c.chunk);
        const StereoBus bus { left.data(), right.data() };
        int chunks = 0;
        // The cap of 1000 keeps a voice that never ends from hanging the test; at the original
        // pitch 60000 frames need about 118 chunks of 512.
        for (; sampler.activeVoices() > 0 && chunks < 1000; ++chunks)
        {
            // Goes on until service returns false, so the requests made so far are met before the
            // chunk plays.
            while (sample->service())
            {
            }
            sampler.render (&bus, 1, c.chunk);
        }
        EXPECT_EQ (sampler.activeVoices(), 0) << c.semitones << " semitones: the voice plays to the end";
        EXPECT_EQ (sample->underruns(), 0u) << c.semitones << " semitones, chunks of " << c.chunk;
        // Without this, a note that never started would pass the checks above.
        EXPECT_GT (chunks, 1);
    }
}
} // namespace
} // namespace corvane::sampler
