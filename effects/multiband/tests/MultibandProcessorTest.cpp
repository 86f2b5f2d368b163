/*
 * Runs the Processor directly, without a host, and checks what it reads from its parameters and
 * what it publishes around each block: listening routes, capture ring, meters and reduction
 * history. Prepared sets the bus layout, prepares the processor and sends single blocks through
 * it, in that order. Tests write the request fields, such as listenRequest and captureClaimed,
 * before a block and read the published fields after it. Where the key of a band is expected,
 * keysOfBand computes it with a separate engine that has the same settings and input. One test
 * reads the capture ring from a second thread while blocks are being processed.
 */
#include "effects/multiband/MultibandProcessor.h"
#include "testing/AllocationCounter.h"
#include "testing/AudioThreadChecks.h"
#include "testing/OutputRecordings.h"
#include "testing/ParameterGestures.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace corvane::multiband
{
namespace
{
// Prepared and keysOfBand must prepare with the same rate, or the expected keys would not match
// the processor's.
constexpr double sampleRate = 48000.0;

// Takes a value in the parameter's own units and passes it on normalised. That round trip may
// shift it slightly, which is why one test reads the raw value back. An unknown id ends this
// helper only, not the calling test.
void setPlain (Processor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** The processor with its main bus mono or stereo and the sidechain buses on or off, prepared. */
struct Prepared
{
    /** A monitor of monitorChannels channels, as many as the main bus when 0. */
    explicit Prepared (int channels = 2, bool sidechain = false, bool monitor = false,
                       int monitorChannels = 0)
    {
        // Starting from the processor's own layout keeps the number of buses. Index 0 is the main
        // bus both ways; index 1 is the sidechain among the inputs and the monitor among the
        // outputs.
        auto layout = processor.getBusesLayout();
        const auto setOf = [] (int count)
        { return count == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(); };
        const auto set = setOf (channels);
        layout.inputBuses.getReference (0) = layout.outputBuses.getReference (0) = set;
        layout.inputBuses.getReference (1) = sidechain ? set : juce::AudioChannelSet::disabled();
        layout.outputBuses.getReference (1) = monitor
                                                  ? setOf (monitorChannels == 0 ? channels : monitorChannels)
                                                  : juce::AudioChannelSet::disabled();
        // Not a fatal assertion, because those return a value of type void and cannot be used in a
        // constructor.
        EXPECT_TRUE (processor.setBusesLayout (layout));
        // Announces blocks of 512 although several tests send far longer ones, up to 48000
        // samples. They rely on the processor taking blocks above the announced size.
        processor.prepareToPlay (sampleRate, 512);
    }

    /** One block of the signal on the main input (the right channel alike unless given), the
        sidechain silent; the buffer afterwards. */
    juce::AudioBuffer<float> block (const std::vector<float>& signal, bool bypassed = false,
                                    const std::vector<float>* right = nullptr)
    {
        // Processing is in place, so both sides must fit: a stereo main bus with a stereo monitor
        // has 2 inputs but 4 outputs, with the monitor on channels 2 and 3.
        const int channels =
            std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, (int) signal.size());
        // A new AudioBuffer holds undefined samples. Clearing it makes the sidechain silent, and
        // anything found on the monitor afterwards was written by the processor.
        buffer.clear();
        // Only the main channels are filled. If a right signal is given it must be at least as
        // long as the left one, whose length sets the size of the block.
        for (int c = 0; c < processor.getMainBusNumInputChannels(); ++c)
            buffer.copyFrom (c, 0, (c == 1 && right != nullptr ? *right : signal).data(),
                             (int) signal.size());
        juce::MidiBuffer midi;
        if (bypassed)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);
        return buffer;
    }

    // Keeps its state between calls of block, so successive blocks continue one signal. Tests that
    // compare two runs from the start need two of these.
    Processor processor;
};

// Values between -0.5 and 0.5, repeatable for a given seed.
std::vector<float> noise (int length, int seed)
{
    juce::Random random (seed);
    std::vector<float> signal ((size_t) length);
    for (auto& x : signal)
        x = random.nextFloat() - 0.5f;
    return signal;
}

/** Every raw value table entry feeds its own field, and only that one: the settings read after
    moving one parameter are the defaults with that field changed to the parameter's raw value. */
TEST (MultibandProcessor, EachParameterFeedsExactlyItsFieldOfTheSettings)
{
    using Apply = std::function<void (MultibandSettings&, double)>;
    // A parameter, a plain value to move it to, and the change that value should make to the
    // settings.
    struct Entry
    {
        juce::String id;
        float plain;
        Apply apply;
    };
    // Turns a pointer to a member into the function that writes the raw value there, for fields
    // that take it unconverted.
    const auto global = [] (double MultibandSettings::*member)
    { return Apply ([member] (MultibandSettings& s, double v) { s.*member = v; }); };
    // The order must be that of the slots, since entry i is compared with slotIds()[i] below. The
    // mix is a percentage as a parameter but a fraction in the settings: 40 becomes 0.4.
    std::vector<Entry> entries {
        { "cross1", 300.0f, [] (MultibandSettings& s, double v) { s.crossovers[0] = v; } },
        { "cross2", 2000.0f, [] (MultibandSettings& s, double v) { s.crossovers[1] = v; } },
        { "cross3", 9000.0f, [] (MultibandSettings& s, double v) { s.crossovers[2] = v; } },
        { "mix", 40.0f, [] (MultibandSettings& s, double v) { s.mix = v / 100.0; } },
        { "lookahead", 7.0f, global (&MultibandSettings::lookahead) },
        { "output", -5.0f, global (&MultibandSettings::output) },
    };
    for (int band = 0; band < 4; ++band)
    {
        const auto id = [band] (const char* suffix)
        { return "band" + juce::String (band + 1) + "_" + suffix; };
        const auto field = [band] (double BandSettings::*member) {
            return Apply ([band, member] (MultibandSettings& s, double v)
                          { s.bands[(size_t) band].*member = v; });
        };
        // Choices arrive as floating point indices and are cut to integers, so 3.0 becomes 3.
        const auto choice = [band] (std::int32_t BandSettings::*member)
        {
            return Apply ([band, member] (MultibandSettings& s, double v)
                          { s.bands[(size_t) band].*member = (std::int32_t) v; });
        };
        // Switches arrive as 0 or 1 and count as on above 0.5.
        const auto flag = [band] (bool BandSettings::*member)
        {
            return Apply ([band, member] (MultibandSettings& s, double v)
                          { s.bands[(size_t) band].*member = v > 0.5; });
        };
        // The values chosen differ from the defaults, such as detector 0 against a default of 1. A
        // value equal to its default would let a parameter that feeds nothing pass.
        entries.push_back ({ id ("threshold"), -40.0f, field (&BandSettings::threshold) });
        entries.push_back ({ id ("ratio"), 8.0f, field (&BandSettings::ratio) });
        entries.push_back ({ id ("attack"), 50.0f, field (&BandSettings::attack) });
        entries.push_back ({ id ("release"), 400.0f, field (&BandSettings::release) });
        entries.push_back ({ id ("gain"), 3.0f, field (&BandSettings::gain) });
        entries.push_back ({ id ("knee"), 12.0f, field (&BandSettings::knee) });
        entries.push_back ({ id ("range"), 20.0f, field (&BandSettings::range) });
        entries.push_back ({ id ("frequency"), 800.0f, field (&BandSettings::keyFrequency) });
        entries.push_back ({ id ("q"), 2.0f, field (&BandSettings::keyQ) });
        entries.push_back ({ id ("keyGain"), -6.0f, field (&BandSettings::keyGain) });
        entries.push_back ({ id ("detector"), 0.0f, choice (&BandSettings::detector) });
        entries.push_back ({ id ("filter"), 3.0f, choice (&BandSettings::keyFilterType) });
        entries.push_back ({ id ("bypass"), 1.0f, flag (&BandSettings::bypass) });
        entries.push_back ({ id ("solo"), 1.0f, flag (&BandSettings::solo) });
    }
    // Some ids do not match the fields they feed: "processing" sets upward, and the "_sidechain"
    // switches further down set keyFilterEnabled.
    entries.push_back ({ "link", 1.0f, [] (MultibandSettings& s, double v) { s.link = v > 0.5; } });
    entries.push_back (
        { "autoMakeup", 1.0f, [] (MultibandSettings& s, double v) { s.autoMakeup = v > 0.5; } });
    entries.push_back ({ "bypass", 1.0f, [] (MultibandSettings& s, double v) { s.bypass = v > 0.5; } });
    entries.push_back ({ "processing", 1.0f, [] (MultibandSettings& s, double v) { s.upward = v > 0.5; } });
    entries.push_back ({ "detection", 2.0f, [] (MultibandSettings& s, double v) { s.detection = (int) v; } });
    for (int band = 0; band < 4; ++band)
        entries.push_back ({ "band" + juce::String (band + 1) + "_sidechain", 0.0f,
                             [band] (MultibandSettings& s, double v)
                             { s.bands[(size_t) band].keyFilterEnabled = v > 0.5; } });
    for (int band = 0; band < 4; ++band)
        entries.push_back ({ "band" + juce::String (band + 1) + "_character", 2.0f,
                             [band] (MultibandSettings& s, double v)
                             { s.bands[(size_t) band].character = (int) v; } });
    // 6 globals, 4 bands of 14, 5 shared settings and two groups of 4 make 75. A slot added
    // without an entry here stops the test before the comparison. "sidechainSource" is not among
    // the entries.
    ASSERT_EQ (entries.size(), (size_t) slots::count);

    Processor processor;
    // Read before any parameter moves; each pass copies it and changes one field.
    const auto defaults = processor.readSettings();
    EXPECT_NEAR (defaults.bands[0].keyQ, 0.707, 1.0e-6);
    EXPECT_EQ (defaults.bands[3].detector, 1);
    EXPECT_TRUE (defaults.bands[2].keyFilterEnabled);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        SCOPED_TRACE (entry.id);
        EXPECT_EQ (slotIds()[i], entry.id);
        auto* parameter = processor.parameterState().getParameter (entry.id);
        ASSERT_NE (parameter, nullptr);
        const float before = parameter->getValue();
        setPlain (processor, entry.id, entry.plain);
        const double raw = processor.parameterState().getRawParameterValue (entry.id)->load();
        EXPECT_NEAR (raw, entry.plain, 0.01);
        // The raw value is applied, not entry.plain, because the trip through the normalised range
        // can change the last digits while the comparison below is exact.
        auto expected = defaults;
        entry.apply (expected, raw);
        // The whole structure is compared, so a parameter that also leaks into a second field
        // fails as well as one that reaches none.
        EXPECT_TRUE (processor.readSettings() == expected);
        // Puts the parameter back, so that the next entry again differs from the defaults in one
        // field only.
        parameter->setValueNotifyingHost (before);
    }
}

using Gestures = corvane::testing::ParameterGestures;

// The values set first cover three cases: bypass, which must survive, an ordinary parameter, and
// sidechainSource, which has no slot but must be reset too.
TEST (MultibandProcessor, ResetToDefaultsLeavesBypassAndSendsOneGesturePerParameter)
{
    Processor processor;
    setPlain (processor, "bypass", 1.0f);
    setPlain (processor, "band3_ratio", 9.0f);
    setPlain (processor, "sidechainSource", 1.0f);
    processor.listenRequest = 2;
    // Created after the values above were set, so only the gestures of the reset are recorded.
    Gestures gestures (processor);
    processor.resetToDefaults();

    const int bypass = processor.getBypassParameter()->getParameterIndex();
    std::vector<int> expected;
    // Parameters that already hold their default are expected as well: one gesture each, in index
    // order, with bypass the only one left out.
    for (int i = 0; i < processor.getParameters().size(); ++i)
        if (i != bypass)
            expected.push_back (i);
    EXPECT_EQ (gestures.begun, expected);
    EXPECT_EQ (gestures.ended, expected);
    EXPECT_FLOAT_EQ (processor.parameterState().getRawParameterValue ("bypass")->load(), 1.0f);
    EXPECT_FLOAT_EQ (processor.parameterState().getRawParameterValue ("band3_ratio")->load(), 2.5f);
    EXPECT_FLOAT_EQ (processor.parameterState().getRawParameterValue ("sidechainSource")->load(), 0.0f);
    EXPECT_EQ (processor.listenRequest.load(), 0);
}

/** The key the engine writes for a band, from a copy of the processor's engine fed the same input. */
std::pair<std::vector<float>, std::vector<float>> keysOfBand (const Processor& processor,
                                                              const std::vector<float>& input,
                                                              const std::vector<float>& rightInput, int band)
{
    // A new engine has no past, so the result matches the processor's first block after it was
    // prepared. Later blocks would carry filter and envelope states that this engine lacks.
    MultibandEngine engine;
    engine.setParameters (processor.readSettings());
    engine.prepare (sampleRate);
    // The engine writes over its signal channels, so it gets copies. The key pointers below go to
    // the untouched input.
    auto signal = input, other = rightInput;
    std::vector<float> left (input.size()), right (input.size());
    float* channels[] = { signal.data(), other.data() };
    const float* key[] = { input.data(), rightInput.data() };
    // The engine writes the key of the chosen band into these two vectors, which is why they are
    // sized to the full block beforehand.
    const MultibandEngine::Audition audition { band, left.data(), right.data() };
    engine.process (channels, 2, (int) input.size(), key, 2, &audition);
    return { left, right };
}

// With the same signal on both sides the two keys are alike, so the left one stands for both.
std::vector<float> keyOfBand (const Processor& processor, const std::vector<float>& input, int band)
{
    return keysOfBand (processor, input, input, band).first;
}

// Copies the channel, so the result can be compared as a whole and outlives a temporary buffer.
std::vector<float> channelOf (const juce::AudioBuffer<float>& buffer, int channel)
{
    return { buffer.getReadPointer (channel), buffer.getReadPointer (channel) + buffer.getNumSamples() };
}

TEST (MultibandProcessor, ListenOnTheMainOutputHearsTheClampedBandsKeyAndCapturesIt)
{
    Prepared setup (2, false, false);
    auto& processor = setup.processor;
    const auto input = noise (1000, 3);
    // Band 3 is the highest index. The request below asks for 7, so a match shows that it was
    // clamped and neither ignored nor wrapped round.
    const auto expected = keyOfBand (processor, input, 3);
    processor.capture.captureClaimed = 1;
    processor.listenBand = 7;
    // Request 2 listens on the main output; 1, used in the next test, listens on the monitor.
    processor.listenRequest = 2;
    const auto out = setup.block (input);
    EXPECT_EQ (channelOf (out, 0), expected);
    // The bits above the shift tell which listening mode is really in effect, which need not be
    // the one requested.
    EXPECT_EQ (processor.routingStatus.load() >> plugin::Base::listenModeShift, 2);
    EXPECT_FLOAT_EQ (
        processor.keyLevel.load(),
        std::abs (*std::max_element (expected.begin(), expected.end(),
                                     [] (float a, float b) { return std::abs (a) < std::abs (b); })));
    ASSERT_EQ (processor.capture.capturePublished.load(), 1000);
    // The ring holds the input as it came in and the output as it was heard, here the key, without
    // a shift between the two.
    for (int n = 0; n < 1000; ++n)
    {
        ASSERT_EQ (processor.capture.value (n, CaptureRing::inputLeft), input[(size_t) n]) << n;
        ASSERT_EQ (processor.capture.value (n, CaptureRing::outputRight), expected[(size_t) n]) << n;
    }

    // Host bypass drops the request.
    setup.block (input, true);
    EXPECT_EQ (processor.listenRequest.load(), 0);
    EXPECT_EQ (processor.routingStatus.load() >> plugin::Base::listenModeShift, 0);
}

TEST (MultibandProcessor, ListenOnTheMonitorFeedsItAndLeavesTheMainOutput)
{
    for (const int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        // Two processors with the same layout and input, of which only one listens; the other
        // shows what the main output would have been.
        Prepared listening (channels, false, true), quiet (channels, false, true);
        const auto input = noise (700, 4);
        const auto expected = keyOfBand (listening.processor, input, 1);
        listening.processor.listenBand = 1;
        listening.processor.listenRequest = 1;
        const auto heard = listening.block (input);
        const auto plain = quiet.block (input);
        // The monitor follows the main channels in the buffer. It starts at index 1 for mono and
        // at index 2 for stereo, whose second monitor channel is index 3.
        EXPECT_EQ (channelOf (heard, 0), channelOf (plain, 0)) << "the main output is unchanged";
        // A mono monitor takes the mean of the two key channels, which are alike here.
        EXPECT_EQ (channelOf (heard, channels), expected);
        if (channels == 2)
        {
            EXPECT_EQ (channelOf (heard, 3), expected);
        }
        for (const float x : channelOf (plain, channels))
            ASSERT_EQ (x, 0.0f) << "no listening: a silent monitor";
    }
}

TEST (MultibandProcessor, AMonoMonitorOfAStereoBusHearsTheMeanOfTheKeys)
{
    Prepared setup (2, false, true, 1);
    // Makes sure that the mono monitor was really accepted; with a stereo one, channel 2 would
    // hold only the left key.
    ASSERT_EQ (setup.processor.getBus (false, 1)->getNumberOfChannels(), 1);
    const auto left = noise (600, 11), right = noise (600, 12);
    const auto [keyLeft, keyRight] = keysOfBand (setup.processor, left, right, 2);
    // Equal keys would have a mean equal to either of them, and the test could not tell a mix from
    // a single channel.
    ASSERT_NE (keyLeft, keyRight);
    setup.processor.listenBand = 2;
    setup.processor.listenRequest = 1;
    const auto heard = channelOf (setup.block (left, false, &right), 2);
    for (size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ (heard[i], (keyLeft[i] + keyRight[i]) * 0.5f) << i;
}

// Uses a bare Processor because Prepared would call prepareToPlay. Only the first two of the four
// channels are filled and compared.
TEST (MultibandProcessor, BlocksBeforePrepareToPlayPassThrough)
{
    Processor processor;
    juce::AudioBuffer<float> buffer (4, 300);
    const auto input = noise (300, 13);
    for (int c = 0; c < 2; ++c)
        buffer.copyFrom (c, 0, input.data(), 300);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_EQ (channelOf (buffer, 0), input);
    EXPECT_EQ (channelOf (buffer, 1), input);
}

TEST (MultibandProcessor, CaptureRunsOnlyWhileClaimedAndMonoRepeatsItsLeftColumns)
{
    Prepared setup (1);
    auto& capture = setup.processor.capture;
    const auto input = noise (600, 5);
    // Nobody has claimed the capture yet, so this block must leave both counters at 0. The meters
    // and the history do not depend on the claim.
    setup.block (input);
    EXPECT_EQ (capture.captureWritten.load(), 0);
    EXPECT_EQ (capture.capturePublished.load(), 0);

    capture.captureClaimed = 1;
    setup.block (input);
    ASSERT_EQ (capture.capturePublished.load(), 600);
    for (int n = 0; n < 600; ++n)
    {
        ASSERT_EQ (capture.value (n, CaptureRing::inputRight), capture.value (n, CaptureRing::inputLeft));
        ASSERT_EQ (capture.value (n, CaptureRing::outputRight), capture.value (n, CaptureRing::outputLeft));
    }
    EXPECT_EQ (setup.processor.outputPeak[0].load(), setup.processor.outputPeak[1].load());
    EXPECT_GT (setup.processor.outputPeak[0].load(), -120.0f);

    // One second of a steady signal fills the history and raises the meters, so that the resets
    // after the next prepare can be seen.
    setup.block (std::vector<float> (48000, 0.5f));
    EXPECT_GT (setup.processor.historyCount.load(), 0);
    const auto epoch = capture.captureEpoch.load();
    // Preparing again, at another rate, opens a new capture epoch that begins at the count written
    // so far. A reader can tell by it which frames belong to the new rate. History and meters
    // start afresh, the meters at -120.
    setup.processor.prepareToPlay (44100.0, 256);
    EXPECT_EQ (capture.captureEpoch.load(), epoch + 1);
    EXPECT_EQ (capture.captureEpochStart.load(), capture.captureWritten.load());
    EXPECT_EQ (capture.captureRate.load(), 44100.0);
    EXPECT_EQ (setup.processor.publishedSampleRate.load(), 44100.0);
    EXPECT_EQ (setup.processor.historyCount.load(), 0);
    EXPECT_EQ (setup.processor.outputPeak[0].load(), -120.0f);
}

TEST (MultibandProcessor, AReaderSeesThePublishedCountOnlyAfterTheFramesItCovers)
{
    Prepared setup (2);
    auto& capture = setup.processor.capture;
    capture.captureClaimed = 1;
    // 400 blocks of 512 are 204800 frames, written while the reader keeps checking the newest
    // ones.
    constexpr int blockSize = 512, blocks = 400;
    // Frame n holds n (modulo 4096), offset so that no frame is 0.
    const auto valueOf = [] (std::int64_t n) { return (float) (n % 4096 + 1) / 8192.0f; };

    std::atomic<bool> done { false };
    std::atomic<int> verified { 0 }, wrong { 0 };
    std::thread reader (
        [&]
        {
            while (!done.load())
            {
                // Acquire ordering keeps the frame reads below from moving ahead of this load.
                const auto published = capture.capturePublished.load (std::memory_order_acquire);
                // Looks at the latest 64 frames, those most likely to be caught half written.
                // Fewer exist at the very start, hence the lower bound of 0.
                const auto from = std::max<std::int64_t> (0, published - 64);
                bool same = true;
                for (auto n = from; n < published; ++n)
                    same = same && capture.value (n, CaptureRing::inputLeft) == valueOf (n);
                // Counts only if the writer did not come round to these frames meanwhile.
                if (capture.capturePublished.load (std::memory_order_acquire) - published <
                    CaptureRing::frames / 2)
                {
                    // A mismatch counts as an error, a match only if there was something to
                    // compare: before the first block the range is empty and proves nothing.
                    if (!same)
                        ++wrong;
                    else if (published > from)
                        ++verified;
                }
            }
        });
    std::vector<float> input (blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
            input[(size_t) i] = valueOf ((std::int64_t) b * blockSize + i);
        setup.block (input);
        // The writer could finish before the reader has been scheduled at all. After the last
        // block it therefore waits for one verdict, good or bad, so the test neither passes
        // untested nor hangs on an error.
        if (b == blocks - 1)
            while (verified.load() == 0 && wrong.load() == 0)
                std::this_thread::yield();
    }
    // The flag lets the reader leave its loop. It has to be joined before the counters are judged
    // and before the locals it refers to go away.
    done = true;
    reader.join();
    EXPECT_EQ (wrong.load(), 0);
    EXPECT_GT (verified.load(), 0);
}

TEST (MultibandProcessor, BypassKeepsMetersAndHistoryRunning)
{
    Prepared setup (2);
    setup.block (std::vector<float> (4800, 0.5f), true);
    // 4800 samples give 10 entries, one for each 480 samples or 10 ms. A level of 0.5 is about -6
    // dB, just above the -7 asked of the meters.
    EXPECT_EQ (setup.processor.historyCount.load(), 10);
    EXPECT_GT (setup.processor.inputPeak[0].load(), -7.0f);
    EXPECT_GT (setup.processor.outputPeak[1].load(), -7.0f);
}

TEST (MultibandProcessor, ThePublishedHistoryFollowsTheEnginesThroughAClear)
{
    Prepared setup (2);
    auto& processor = setup.processor;
    setPlain (processor, "band1_threshold", -50.0f);
    // Compares the whole published table with the engine's own, slot by slot for the four bands,
    // and then the counts.
    const auto expectPublished = [&processor] (const char* when)
    {
        const auto& history = processor.engine().history();
        for (size_t slot = 0; slot < history.size(); ++slot)
            for (size_t b = 0; b < 4; ++b)
                ASSERT_EQ (processor.reductionHistory[slot][b].load(), history[slot][b])
                    << when << " " << slot;
        EXPECT_EQ (processor.historyCount.load(), processor.engine().historyCount()) << when;
    };
    // 300 blocks of 512 are 153600 samples, which is exactly 320 history entries of 480, with no
    // part of an entry left over.
    for (int block = 0; block < 300; ++block)
        setup.block (std::vector<float> (512, 0.5f));
    expectPublished ("after the ring came round");
    ASSERT_GT (processor.historyCount.load(), 200);
    // Moving the threshold clears the history. The next 1000 samples hold two full entries of 480,
    // so a count of 2 shows that counting began anew.
    setPlain (processor, "band1_threshold", -40.0f);
    setup.block (std::vector<float> (1000, 0.5f));
    ASSERT_EQ (processor.historyCount.load(), 2);
    expectPublished ("after a clear");
}

TEST (MultibandProcessor, AnyBlockSizeGivesTheOutputOfOneLongBlock)
{
    const auto input = noise (8192, 6);
    // The reference run takes the 8192 samples in a single block.
    Prepared whole (2);
    setPlain (whole.processor, "band2_threshold", -40.0f);
    const auto expected = channelOf (whole.block (input), 1);
    for (const int size : { 1, 255, 256, 257, 4096 })
    {
        SCOPED_TRACE (size);
        // A new processor for each size, with the same threshold set before its first block, so
        // that the way the signal is cut is the only difference.
        Prepared pieces (2);
        setPlain (pieces.processor, "band2_threshold", -40.0f);
        std::vector<float> out;
        for (size_t start = 0; start < input.size(); start += (size_t) size)
        {
            // The last piece may be shorter: with 257 there are 31 full blocks and a rest of 225.
            const auto end = std::min (input.size(), start + (size_t) size);
            const auto block =
                channelOf (pieces.block ({ input.begin() + (long) start, input.begin() + (long) end }), 1);
            out.insert (out.end(), block.begin(), block.end());
        }
        // Equality is exact, so nothing in the processing may depend on where a block starts or
        // ends.
        EXPECT_EQ (out, expected);
    }
}

TEST (MultibandProcessor, DenormalsAreFlushedForTheBlockOnly)
{
    Prepared setup (2);
    // Without lookahead the signal is not held back by the usual 144 samples, so what the block
    // computes comes out within it.
    setPlain (setup.processor, "lookahead", 0.0f);
    testing::expectDenormalsFlushedAndTheCallersModeKept (setup.processor, 2);
}

TEST (MultibandProcessor, ProcessingAllocatesNothingInAnyMode)
{
    // Shows first that the counter notices allocations and locks at all; otherwise a count of 0
    // below would mean nothing.
    testing::expectTheCounterSeesAllocationsAndLocks();
    Prepared setup (2, true, true);
    auto& processor = setup.processor;
    const auto input = noise (8192, 7);
    juce::AudioBuffer<float> buffer (4, 8192);
    juce::MidiBuffer midi;
    // The block is a view into the large buffer, so preparing it inside the counting scope takes
    // no memory for samples.
    const auto blockOf = [&] (int size, bool bypassed)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 4, 0, size);
        for (int c = 0; c < 4; ++c)
            block.copyFrom (c, 0, input.data(), size);
        if (bypassed)
            processor.processBlockBypassed (block, midi);
        else
            processor.processBlock (block, midi);
    };
    // The first block runs uncounted, ahead of the measured ones.
    blockOf (512, false);
    const struct
    {
        const char* id;
        float value;
    } changes[] = { { "band1_threshold", -50.0f }, { "link", 1.0f },         { "processing", 1.0f },
                    { "band2_character", 3.0f },   { "detection", 1.0f },    { "lookahead", 12.0f },
                    { "sidechainSource", 1.0f },   { "band3_filter", 3.0f }, { "band4_solo", 1.0f } };
    processor.capture.captureClaimed = 1;
    // The changes add up from entry to entry, so the last rounds run with all of them in force.
    // Each is tried without listening, on the monitor and on the main output.
    for (const auto& change : changes)
        for (const int request : { 0, 1, 2 })
        {
            setPlain (processor, change.id, change.value);
            processor.listenRequest = request;
            // Begins after the parameter and the request are set, so only the processing is
            // counted.
            testing::CountingScope scope;
            // With request 2 the one-sample block is sent as bypassed, which drops the request.
            // The switch out of listening is thus part of what is measured.
            for (const int size : { 0, 1, 257, 8192 })
                blockOf (size, request == 2 && size == 1);
            EXPECT_EQ (scope.counts().allocations, 0) << change.id << " " << request;
        }
}

// Recorded before the crossovers and key filters moved into the shared library.
TEST (MultibandProcessor, OutputAndSavedStatesStayWithTheRecordings)
{
    // Two settings in plain values. The second moves the splits, gives the bands filter choices 1,
    // 2, 3 and 3, so that each choice but "Off" occurs, and lets the last two boost their key by
    // 12 dB and cut it by 9 dB.
    testing::expectOutputsAndStatesMatchRecordings<Processor> (__FILE__, "multiband-",
                                                               { { "defaults", {} },
                                                                 { "key-filters",
                                                                   { { "cross1", 80.0f },
                                                                     { "cross2", 2000.0f },
                                                                     { "cross3", 9000.0f },
                                                                     { "band1_filter", 1.0f },
                                                                     { "band1_frequency", 200.0f },
                                                                     { "band2_filter", 2.0f },
                                                                     { "band2_frequency", 800.0f },
                                                                     { "band2_threshold", -40.0f },
                                                                     { "band3_filter", 3.0f },
                                                                     { "band3_frequency", 3000.0f },
                                                                     { "band3_q", 2.0f },
                                                                     { "band3_keyGain", 12.0f },
                                                                     { "band4_filter", 3.0f },
                                                                     { "band4_frequency", 15000.0f },
                                                                     { "band4_keyGain", -9.0f } } } });
}
} // namespace
} // namespace corvane::multiband
