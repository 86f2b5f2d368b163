/*
 * Checks when a Sampler accepts or refuses preparation, and what it plays afterwards. Refusals
 * surface as std::invalid_argument, which prepareFailure turns into text so that a table of cases
 * can compare messages; an empty text means the call went through. Other tests render a sampler
 * that was never prepared, and a pack read from disk both resident and streamed. The fixtures
 * build instruments and start notes, and a Recorder gathers what successive render calls put out.
 */
#include "sampler/engine/tests/SamplerFixtures.h"
#include "sampler/packs/tests/PackFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace corvane::sampler
{
namespace
{
using namespace fixtures;

// Catches std::invalid_argument alone, so an exception of another type still escapes and fails the
// test. The instrument is taken by value because prepare consumes it.
std::string prepareFailure (Sampler& sampler, Instrument instrument, double rate, int voices, int maxBlock)
{
    try
    {
        sampler.prepare (std::move (instrument), rate, voices, maxBlock, true);
        return {};
    }
    catch (const std::invalid_argument& e)
    {
        return e.what();
    }
}

class SilentGenerator final : public Generator
{
public:
    void start (double, double, float) override {}
    void render (float*, float*, int) override {}
    void release (std::size_t) override {}
    bool finished() const override { return false; }
};

Instrument generatorInstrument (bool returnsNothing)
{
    Instrument instrument;
    Source source;
    source.id = "tone";
    // The return type is spelled out because the two branches return different types, nullptr and
    // a unique_ptr to SilentGenerator, from which none could be deduced.
    source.generator = [returnsNothing] (const std::vector<Source>&) -> std::unique_ptr<Generator>
    {
        if (returnsNothing)
            return nullptr;
        return std::make_unique<SilentGenerator>();
    };
    instrument.sources.push_back (std::move (source));
    instrument.regions.push_back (plainRegion (0));
    return instrument;
}

TEST (SamplerPrepare, RefusalsKeepTheOldEnginePlaying)
{
    struct Case
    {
        const char* name;
        // Builds the instrument on demand, since prepareFailure uses up the one it is given.
        std::function<Instrument()> instrument;
        double rate;
        int voices, maxBlock;
        const char* message;
    };
    const auto good = [] { return singleSample (constantSample (0.5f)); };
    const Case cases[] = {
        { "rate 0", good, 0.0, 8, 512, "Invalid sampler preparation limits" },
        { "rate not a number", good, std::nan (""), 8, 512, "Invalid sampler preparation limits" },
        { "rate above 768 kHz", good, 768001.0, 8, 512, "Invalid sampler preparation limits" },
        { "4097 voices", good, 48000.0, 4097, 512, "Invalid sampler preparation limits" },
        { "no voices", good, 48000.0, 0, 512, "Invalid sampler preparation limits" },
        { "maxBlock 0", good, 48000.0, 8, 0, "Invalid sampler preparation limits" },
        { "maxBlock above 1048576", good, 48000.0, 8, 1048577, "Invalid sampler preparation limits" },
        { "factory returning nothing", [] { return generatorInstrument (true); }, 48000.0, 8, 512,
          "Generator factory returned null" },
        { "instrument without regions", [] { return Instrument {}; }, 48000.0, 8, 512,
          "Instrument needs sources and regions" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The playing sample is 0.25 while the refused ones hold 0.5, so the level heard after the
        // refusal tells which instrument is sounding.
        auto sampler = prepared (singleSample (constantSample (0.25f)));
        play (sampler, { 0 });
        Recorder recorder;
        recorder.render (sampler, 16);
        EXPECT_EQ (prepareFailure (sampler, c.instrument(), c.rate, c.voices, c.maxBlock), c.message);
        recorder.render (sampler, 16);
        EXPECT_EQ (recorder.last(), 0.25f);
        EXPECT_EQ (sampler.activeVoices(), 1);
    }
}

TEST (SamplerPrepare, LimitsAtTheirEdgesAreAccepted)
{
    Sampler sampler;
    // These are the last accepted values: the refusals above start one step further, at 768001,
    // 4097 and 1048577.
    EXPECT_EQ (prepareFailure (sampler, singleSample (constantSample (0.5f)), 768000.0, 4096, 1), "");
    EXPECT_EQ (prepareFailure (sampler, generatorInstrument (false), 1.0, 1, 1048576), "");
    // The second prepare ran on a sampler that already had an instrument, so a count of one shows
    // that its regions were replaced and not added to.
    EXPECT_EQ (sampler.regions().count, 1u);
}

TEST (SamplerPrepare, AnEmptyHandleClearsItsOutputsAndIgnoresEvents)
{
    Sampler sampler;
    play (sampler, { 0 });
    sampler.noteOff (60, 1, 0);
    sampler.pitchBend (1, 0);
    sampler.allNotesOff();
    sampler.reset();
    Recorder recorder (2);
    recorder.render (sampler, 64);
    for (std::size_t bus = 0; bus < 2; ++bus)
        EXPECT_EQ (recorder.left[bus], std::vector<float> (64, 0.0f));
    EXPECT_EQ (sampler.regions().count, 0u);
}

TEST (SamplerPrepare, PlaysASoxMadePackAsRead)
{
    for (const bool streaming : { false, true })
    {
        SCOPED_TRACE (streaming ? "streaming" : "resident");
        PackFolder folder;
        folder.writeManifest (basicManifest());
        auto profile = keyboardProfile();
        profile.streaming = streaming;
        auto sampler = prepared (parse (folder.pack, profile));
        std::uint64_t matches[4];
        // The 4 is the room in matches. The assertion on count comes before noteOn, so a failed
        // lookup ends the test there.
        const auto count = sampler.regions().match (60, 127, matches, 4, 0, false, -1);
        ASSERT_EQ (count, 1u);
        sampler.noteOn (matches, count, 60, 1, 1.0f, 1.0f);
        Recorder recorder;
        // The file has 100 frames, so 128 cover it whole and leave 28 in which the voice must have
        // ended.
        recorder.render (sampler, 128);
        for (std::size_t i = 0; i < 100; ++i)
            ASSERT_NEAR (recorder.left[0][i], countingValue (i, 0), 1e-6f) << i;
        // A mono file plays the same on both sides and ends with its last frame.
        EXPECT_EQ (recorder.left[0], recorder.right[0]);
        EXPECT_EQ (recorder.left[0][100], 0.0f);
        EXPECT_EQ (sampler.activeVoices(), 0);
    }
}
TEST (SamplerPrepare, StreamingWorkerRunsOnlyWhenAllowed)
{
    PackFolder folder;
    const std::uint64_t frames = 20000; // well past the preload
    countingWav (folder.pack / "c4.wav", frames, 2);
    auto manifest = basicManifest();
    // The manifest has to describe the file just written, so its frame and channel counts are
    // changed along with it.
    manifest["sources"][0]["frames"] = frames;
    manifest["sources"][0]["channels"] = 2;
    folder.writeManifest (manifest);
    auto profile = keyboardProfile();
    profile.streaming = true;
    for (const bool allowWorker : { true, false })
    {
        SCOPED_TRACE (allowWorker ? "worker allowed" : "no worker");
        Sampler sampler;
        sampler.prepare (parse (folder.pack, profile), 48000.0, 4, 256, allowWorker);
        play (sampler, { 0 });
        Recorder recorder;
        while (recorder.left[0].size() < 16384)
        {
            recorder.render (sampler, 256);
            // Rendering runs far faster than real time, so the pause gives the worker a chance to
            // read. Reaching 16384 frames takes 64 blocks, about 0.2 seconds of waiting.
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
        }
        const auto& out = recorder.left[0];
        // Frame 4095 must sound in both cases, as it is there without a worker. From 4096 on, only
        // a worker can supply frames, and without one the output is silence.
        EXPECT_NEAR (out[4095], countingValue (4095, 0), 1e-6f);
        for (const std::size_t frame : { 4096u, 10000u, 16383u })
            EXPECT_NEAR (out[frame], allowWorker ? countingValue (frame, 0) : 0.0f, 1e-6f) << frame;
    }
}
} // namespace
} // namespace corvane::sampler
