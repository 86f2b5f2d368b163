/*
 * Loads the built plug-in bundle and examines it as a host sees it: parameters and their texts,
 * latency, bypass, bus layouts, sidechain keying, memory use while processing, and the editor. The
 * description from multibandProduct is handed to the shared HostedProductTest suite and serves the
 * last test here; the tests in between load instances of their own through loadMultiband. Most of
 * them set normalised values, send a signal through render and judge the first output channel. A
 * new lookahead reaches the reported latency only once messages are pumped, so the tests that read
 * the latency go through reportedLatency.
 */
#include "effects/multiband/editor/MultibandEditor.h"
#include "testing/AllocationCounter.h"
#include "testing/HostedPlugin.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace corvane::multiband::testing
{
namespace
{
using corvane::testing::HostedLayout;
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;
using Values = std::map<juce::String, float>;
// The delays expected below in samples hold at this rate: 3 ms is 144 samples and 10 ms is 480.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Built by the lambda on the first call and kept for the life of the program, so callers may hold
// on to the reference. Parameters are appended in list order, which makes the order of the
// push_back calls part of the description.
const HostedProduct& multibandProduct()
{
    static const HostedProduct product = []
    {
        using P = HostedParameter;
        // One numeric parameter in plain units. The tables fill it by position, and the three
        // values in the middle are all floats, so swapping members here would change the meaning
        // of the rows without a compile error.
        struct Row
        {
            const char* id;
            const char* name;
            float minimum, maximum, defaultValue;
            const char* label;
            float skew;
        };
        // The id and name come in apart from the row because the band rows need theirs prefixed,
        // while the global rows pass them on unchanged.
        const auto number = [] (const Row& row, juce::String id, juce::String name) {
            return P::number (id, name, row.minimum, row.maximum, 0.001f, row.defaultValue, row.label,
                              row.skew);
        };
        // The three split ranges follow each other without touching: 20 to 500, 501 to 3000, 3001
        // to 18000. No setting can therefore put a lower split above a higher one.
        const Row globals[] = {
            { "cross1", "Low split", 20, 500, 120, "Hz", 0.5f },
            { "cross2", "Mid split", 501, 3000, 1200, "Hz", 0.5f },
            { "cross3", "High split", 3001, 18000, 5000, "Hz", 0.5f },
            { "mix", "Mix", 0, 100, 100, "%", 1 },
            { "lookahead", "Lookahead", 0, 20, 3, "ms", 1 },
            { "output", "Output trim", -24, 24, 0, "dB", 1 },
        };
        // Used once for each of the four bands, so the bands share ranges and defaults. The row
        // "ratio" becomes "band2_ratio", shown as "Band 2 Ratio", for the second band.
        const Row bandRows[] = {
            { "threshold", "Threshold", -80, 0, -24, "dBFS", 1 },
            { "ratio", "Ratio", 1, 20, 2.5f, ":1", 0.5f },
            { "attack", "Attack", 0.01f, 200, 20, "ms", 0.35f },
            { "release", "Release", 5, 2000, 120, "ms", 0.35f },
            { "gain", "Gain", -24, 24, 0, "dB", 1 },
            { "knee", "Knee", 0, 24, 6, "dB", 1 },
            { "range", "Max change", 0, 60, 60, "dB", 1 },
            { "frequency", "Frequency", 20, 20000, 60, "Hz", 0.25f },
            { "q", "Q", 0.1f, 10, 0.707f, "", 0.5f },
            { "keyGain", "Key gain", -24, 24, 0, "dB", 1 },
        };
        // Bands count from 0 in the code and from 1 in ids and names: band (0, "ratio") gives
        // "band1_ratio".
        const auto band = [] (int b, const char* suffix)
        { return "band" + juce::String (b + 1) + "_" + suffix; };
        const auto bandName = [] (int b, const juce::String& what)
        { return "Band " + juce::String (b + 1) + " " + what; };
        HostedProduct p;
        p.bundle = CORVANE_MULTIBAND_BUNDLE;
        p.name = "Corvane Multiband";
        p.editorSize = { Editor::defaultWidth, Editor::defaultHeight };
        p.latencySamples = 144; // the 3 ms lookahead at 48 kHz
        // The framework's base puts "sidechainSource" before the product's own parameters.
        p.parameters = { P::choice ("sidechainSource", "Sidechain source", { "Internal", "External" }, 0) };
        for (const auto& row : globals)
            p.parameters.push_back (number (row, row.id, row.name));
        // Each pass adds one band's block of 14: the ten numbers, then detector, filter, bypass
        // and solo.
        for (int b = 0; b < 4; ++b)
        {
            for (const auto& row : bandRows)
                p.parameters.push_back (number (row, band (b, row.id), bandName (b, row.name)));
            p.parameters.push_back (
                P::choice (band (b, "detector"), bandName (b, "detector"), { "Peak", "RMS" }, 1));
            p.parameters.push_back (P::choice (band (b, "filter"), bandName (b, "key filter"),
                                               { "Off", "LPF", "HPF", "Bell" }, 0));
            p.parameters.push_back (P::onOff (band (b, "bypass"), bandName (b, "bypass"), false));
            p.parameters.push_back (P::onOff (band (b, "solo"), bandName (b, "solo"), false));
        }
        p.parameters.push_back (P::onOff ("link", "link", false));
        p.parameters.push_back (P::onOff ("autoMakeup", "autoMakeup", false));
        p.parameters.push_back (P::onOff ("bypass", "bypass", false));
        p.parameters.push_back (
            P::choice ("processing", "Processing", { "Downward", "Upward expansion" }, 0));
        p.parameters.push_back (
            P::choice ("detection", "Detection override", { "Per band", "Peak", "RMS" }, 0));
        // The sidechain switches and the characters form two groups of four at the end instead of
        // joining the band blocks above. Moving them there would shift the index of the parameters
        // that follow.
        for (int b = 0; b < 4; ++b)
            p.parameters.push_back (
                P::onOff (band (b, "sidechain"), bandName (b, "sidechain enabled"), true));
        for (int b = 0; b < 4; ++b)
            p.parameters.push_back (P::choice (band (b, "character"), bandName (b, "character"),
                                               { "Clean", "Smooth", "Warm", "Punch" }, 0));
        // Away from every default, with every band squeezed so that what the key hears shows.
        p.changed = {
            { "band1_threshold", -64.0f },
            { "band2_threshold", -64.0f },
            { "band3_threshold", -64.0f },
            { "band4_threshold", -64.0f },
            { "band1_ratio", 20.0f },
            { "band2_ratio", 20.0f },
            { "band3_ratio", 20.0f },
            { "band4_ratio", 20.0f },
            { "cross2", 800.0f },
            { "mix", 80.0f },
            { "output", 4.8f },
            { "band1_attack", 18.0f },
            { "band2_release", 980.0f },
            { "band3_knee", 2.4f },
            { "band4_frequency", 2000.0f },
            { "band4_filter", 1.0f },
            { "band2_character", 1.0f },
            { "link", 1.0f },
            { "autoMakeup", 1.0f },
            { "detection", 1.0f },
        };
        p.donor = { { "band2_ratio", 16.0f } };
        p.foreignId = "band2_ratio";
        p.foreignValue = 0.05f;
        // These values are plain, unlike those the tests below set: lookahead 20 is its maximum in
        // ms and detection 2 is the index of "RMS". The empty first phase changes nothing.
        p.phases = {
            {},
            p.changed,
            { { "processing", 1.0f },
              { "band1_solo", 1.0f },
              { "sidechainSource", 1.0f },
              { "lookahead", 20.0f } },
            { { "band3_bypass", 1.0f }, { "detection", 2.0f } },
        };
        return p;
    }();
    return product;
}

// Runs the shared suite with this one product as its parameter.
INSTANTIATE_TEST_SUITE_P (Multiband, HostedProductTest, ::testing::Values (multibandProduct()));

// Gives a new instance on each call, so no settings carry over between tests. Callers check the
// result for null before they use it.
std::unique_ptr<juce::AudioPluginInstance> loadMultiband (HostedLayout layout = HostedLayout::stereo(),
                                                          double rate = sampleRate, int size = blockSize)
{
    return corvane::testing::loadBundle (CORVANE_MULTIBAND_BUNDLE, rate, size, layout);
}

/** Sets normalised values, all a host knows. */
void setNormalised (juce::AudioPluginInstance& instance, const Values& values)
{
    // The map hands out its entries sorted by id, not in the order they were written, so a caller
    // that needs one value set before another has to make two calls.
    for (const auto& [id, normalised] : values)
    {
        auto* parameter = corvane::testing::findParameter (instance, id);
        // A fatal assertion returns from this helper alone: the remaining ids stay unset and the
        // calling test goes on, already marked as failed. It also requires the helper to return
        // void.
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (normalised);
    }
}

/** The channels of every enabled bus, the main input carrying the signal on each of its channels
    and the sidechain silent, through the instance in blocks of `size`; the main output's first
    channel afterwards. */
std::vector<float> render (juce::AudioPluginInstance& instance, const std::vector<float>& input,
                           int size = blockSize)
{
    // Processing works in place, so the buffer needs the larger of the two totals: a stereo main
    // input with a stereo sidechain takes 4 channels even if fewer come out.
    const int channels = std::max (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    const int mainChannels = instance.getMainBusNumInputChannels();
    std::vector<std::vector<float>> signal ((size_t) channels, std::vector<float> (input.size(), 0.0f));
    std::vector<float*> pointers;
    for (int c = 0; c < channels; ++c)
    {
        if (c < mainChannels)
            signal[(size_t) c] = input;
        // Taken after the copy, since assigning to a vector may move its storage. Nothing resizes
        // the vectors from here on, so the pointers hold through the rendering.
        pointers.push_back (signal[(size_t) c].data());
    }
    corvane::testing::render (instance, pointers.data(), channels, (int) input.size(), size);
    return signal[0];
}

// White noise between minus and plus half the height, so ±0.5 by default. The same seed gives the
// same samples, which lets tests compare separate runs exactly.
std::vector<float> noise (int length, int seed, float height = 1.0f)
{
    juce::Random random (seed);
    std::vector<float> signal ((size_t) length);
    for (auto& x : signal)
        x = (random.nextFloat() - 0.5f) * height;
    return signal;
}

// The table pins names, labels and default texts for a choice of parameters of each kind; the loop
// after it takes the text conversion across the whole parameter list.
TEST (MultibandHosted, TheTailAndTheDefaultsTextsAndEveryNumberReadsBackToTheLetter)
{
    auto multiband = loadMultiband();
    ASSERT_NE (multiband, nullptr);
    EXPECT_DOUBLE_EQ (multiband->getTailLengthSeconds(), 0.5);

    const struct
    {
        const char* id;
        const char* name;
        float plain;
        const char* text;
        const char* label;
    } cases[] = {
        { "band1_threshold", "Band 1 Threshold", -24.0f, "-24.0 dBFS", "dBFS" },
        { "band2_ratio", "Band 2 Ratio", 2.5f, "2.5:1", ":1" },
        { "cross1", "Low split", 120.0f, "120 Hz", "Hz" },
        { "band3_q", "Band 3 Q", 0.707f, "0.7", "" },
        { "band4_range", "Band 4 Max change", 60.0f, "60.0 dB", "dB" },
        { "band1_detector", "Band 1 detector", 1.0f, "RMS", "" },
        { "band2_filter", "Band 2 key filter", 0.0f, "Off", "" },
        { "band1_sidechain", "Band 1 sidechain enabled", 1.0f, "On", "" },
        { "band3_character", "Band 3 character", 0.0f, "Clean", "" },
        { "link", "link", 0.0f, "Off", "" },
        { "processing", "Processing", 0.0f, "Downward", "" },
        { "detection", "Detection override", 0.0f, "Per band", "" },
        { "sidechainSource", "Sidechain source", 0.0f, "Internal", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* parameter = corvane::testing::findParameter (*multiband, c.id);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getName (100), c.name);
        EXPECT_EQ (parameter->getLabel(), c.label);
        // Asking for the text of the default value checks the default and its formatting at once:
        // 2.5 reads "2.5:1", 120 reads "120 Hz" without a decimal, and 0.707 is shortened to
        // "0.7".
        EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 64), c.text);
    }

    // The text a host shows types back to its value, for every float parameter at several points.
    for (auto* parameter : multiband->getParameters())
    {
        // Choices and switches show words instead of numbers; they are left to the table above.
        if (parameter->isDiscrete() || parameter->isBoolean())
            continue;
        for (const float normalised : { 0.0f, 0.25f, 0.6f, 1.0f })
        {
            const auto text = parameter->getText (normalised, 64);
            // Texts are compared, not values, because the display rounds. A Q of 0.707 shows
            // "0.7", which reads back as 0.7 and not 0.707, yet must show "0.7" again.
            const auto back = parameter->getText (parameter->getValueForText (text), 64);
            EXPECT_EQ (back, text) << parameter->getName (100);
        }
    }
}

// Pumps messages while waiting for the expected value, then reads the latency afresh, so the
// caller's comparison shows the number the instance really reports.
int reportedLatency (juce::AudioPluginInstance& instance, int expected)
{
    corvane::testing::pumpMessagesUntil ([&] { return instance.getLatencySamples() == expected; });
    return instance.getLatencySamples();
}

/** Where the largest sample of an impulse comes out, less where it went in. */
int impulseDelay (juce::AudioPluginInstance& instance)
{
    // An impulse at 100 in 4096 samples leaves room for delays up to 3995, well above the 960
    // samples of the longest lookahead, 20 ms at 48 kHz.
    std::vector<float> input (4096, 0.0f);
    input[100] = 0.5f;
    const auto out = render (instance, input);
    // Compared by magnitude, so an inverted impulse counts too. Silence makes max_element return
    // the first sample, which gives -100 and cannot pass for a delay of 0.
    const auto peak = std::max_element (out.begin(), out.end(),
                                        [] (float a, float b) { return std::abs (a) < std::abs (b); });
    return (int) (peak - out.begin()) - 100;
}

// The order of the calls carries the test. Between the lookahead change and the call to
// reportedLatency nothing may pump messages, or the old delay of 144 could no longer be observed.
TEST (MultibandHosted, LatencyIsTheLookaheadAndMovesAfterTheHostWasTold)
{
    auto multiband = loadMultiband();
    ASSERT_NE (multiband, nullptr);
    EXPECT_EQ (reportedLatency (*multiband, 144), 144);
    setNormalised (*multiband, { { "bypass", 1.0f } }); // the delayed dry input shows the delay alone
    EXPECT_EQ (impulseDelay (*multiband), 144);

    setNormalised (*multiband, { { "lookahead", 0.5f } }); // 10 of 0 .. 20 ms
    // Until the timer told the host, the audio keeps the old delay.
    EXPECT_EQ (impulseDelay (*multiband), 144);
    EXPECT_EQ (reportedLatency (*multiband, 480), 480);
    // Then it moves over 240 samples from the next block on: an impulse at its start comes out of
    // the old delay weighted by what is left of the blend, and whole from the new one. The host may
    // also answer the latency change by preparing the plug-in again, which sets the delay at once
    // (the engine's own test holds the crossfade), so the old path carries the blend or nothing.
    std::vector<float> input (2048, 0.0f);
    input[0] = 1.0f;
    const auto blended = render (*multiband, input);
    // At output sample 144 the blend has run 144 of its 240 samples, which leaves (240 - 144) /
    // 240 = 0.4 for the old path. By sample 480 it is over, so the new path gives exactly 1.
    EXPECT_TRUE (std::abs (blended[144] - (240.0f - 144.0f) / 240.0f) < 1.0e-6f || blended[144] == 0.0f)
        << blended[144];
    EXPECT_EQ (blended[480], 1.0f);
    EXPECT_EQ (impulseDelay (*multiband), 480);
}

TEST (MultibandHosted, HostBypassAndTheBypassParameterGiveTheAlignedDryInput)
{
    const auto input = noise (6000, 1);
    for (const bool hostBypass : { false, true })
    {
        SCOPED_TRACE (hostBypass);
        auto multiband = loadMultiband();
        ASSERT_NE (multiband, nullptr);
        // A lowered threshold and a raised gain make the processed signal differ from the input,
        // so only a real bypass can pass the comparison below.
        setNormalised (*multiband, { { "band2_threshold", 0.2f }, { "band3_gain", 0.9f } });
        if (hostBypass)
            multiband->getBypassParameter()->setValueNotifyingHost (1.0f);
        else
            setNormalised (*multiband, { { "bypass", 1.0f } });
        const auto out = render (*multiband, input);
        // Equality is exact. The first 144 samples are the empty delay line, then out[144] must be
        // input[0], out[145] input[1] and so on.
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ (out[i], i < 144 ? 0.0f : input[i - 144]) << i;
    }
}

/** Heavy compression on every band: what the key hears shows in the output. */
const Values& squeezing()
{
    // Normalised values: a threshold of 0.2 on the linear range -80 to 0 is -64 dBFS, and a ratio
    // of 1.0 is the maximum, 20:1.
    static const Values values { { "band1_threshold", 0.2f }, { "band2_threshold", 0.2f },
                                 { "band3_threshold", 0.2f }, { "band4_threshold", 0.2f },
                                 { "band1_ratio", 1.0f },     { "band2_ratio", 1.0f },
                                 { "band3_ratio", 1.0f },     { "band4_ratio", 1.0f } };
    return values;
}

TEST (MultibandHosted, AnExternalKeyWithoutTheSidechainBusKeysFromTheMainInput)
{
    const auto input = noise (8000, 2);
    // Each run loads its own instance, so envelopes and delay lines start alike and the outputs
    // can be compared sample for sample.
    const auto run = [&input] (HostedLayout layout, bool external)
    {
        auto multiband = loadMultiband (layout);
        // A fatal assertion cannot be used in a lambda that returns a value, hence the soft check
        // followed by an explicit return of an empty signal.
        EXPECT_NE (multiband, nullptr);
        if (multiband == nullptr)
            return std::vector<float> {};
        setNormalised (*multiband, squeezing());
        setNormalised (*multiband, { { "sidechainSource", external ? 1.0f : 0.0f } });
        return render (*multiband, input);
    };
    const auto internal = run (HostedLayout::stereo(), false);
    EXPECT_EQ (run (HostedLayout::stereo(), true), internal) << "no sidechain bus: the main input keys";
    EXPECT_EQ (run (HostedLayout::withSidechain (2), false), internal);
    // A silent sidechain keys nothing: no band is reduced.
    auto quiet = run (HostedLayout::withSidechain (2), true);
    EXPECT_NE (quiet, internal);
    const auto energy = [] (const std::vector<float>& s)
    {
        double sum = 0.0;
        for (const float x : s)
            sum += (double) x * x;
        return sum;
    };
    // Four times the energy is twice the level, about 6 dB. The margin shows that the compression
    // is really gone, where a mere inequality would accept a tiny difference.
    EXPECT_GT (energy (quiet), 4.0 * energy (internal));
}

TEST (MultibandHosted, MonoAndStereoWithOrWithoutTheSidechainAreAcceptedOthersRefused)
{
    const struct
    {
        const char* what;
        HostedLayout layout;
        bool accepted;
    } cases[] = {
        { "mono", HostedLayout::mono(), true },
        { "stereo", HostedLayout::stereo(), true },
        { "mono with sidechain", HostedLayout::withSidechain (1), true },
        { "stereo with sidechain", HostedLayout::withSidechain (2), true },
        { "three channels", { 3, false }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String error;
        auto multiband = corvane::testing::tryLoadBundle (CORVANE_MULTIBAND_BUNDLE, sampleRate, blockSize,
                                                          c.layout, error);
        // Checks both directions, a wrong refusal and a wrong acceptance, and prints the loader's
        // message on failure. Refused layouts leave the loop just after, since there is no
        // instance to run.
        ASSERT_EQ (multiband != nullptr, c.accepted) << error;
        if (multiband == nullptr)
            continue;
        // Bypass reduces the output to the delayed input, so this shows that an accepted layout
        // also carries audio with the right latency.
        setNormalised (*multiband, { { "bypass", 1.0f } });
        EXPECT_EQ (impulseDelay (*multiband), 144);
    }
}

/** Settings away from every default, so that a state that resets anything shows. */
Values changedSettings()
{
    // Starts from a copy of the heavy compression and adds to it. Values are normalised, so 1.0
    // for band4_filter picks its last choice, "Bell", whereas the plain 1.0 in the product's
    // changed values picks "LPF".
    Values values = squeezing();
    for (const auto& [id, value] : Values { { "cross2", 0.3f },
                                            { "mix", 0.8f },
                                            { "output", 0.6f },
                                            { "band1_attack", 0.3f },
                                            { "band2_release", 0.7f },
                                            { "band3_knee", 0.1f },
                                            { "band4_frequency", 0.6f },
                                            { "band4_filter", 1.0f },
                                            { "band2_character", 1.0f },
                                            { "link", 1.0f },
                                            { "autoMakeup", 1.0f },
                                            { "detection", 0.5f } })
        values[id] = value;
    return values;
}

// The suite's instance is stereo; these two also drive the sidechain bus.
TEST (MultibandHosted, WithTheSidechainAnyBlockSizeRateAndParameterMovesGiveFiniteOutput)
{
    for (const double rate : { 22050.0, 44100.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        auto multiband = loadMultiband (HostedLayout::withSidechain (2), rate, 256);
        ASSERT_NE (multiband, nullptr);
        multiband->releaseResources();
        // The instance was loaded for 256 samples. It now has to take 8192, the largest block sent
        // below.
        multiband->prepareToPlay (rate, 8192); // a second prepare, another size

        juce::Random random ((int) rate);
        const int channels = multiband->getTotalNumInputChannels();
        juce::AudioBuffer<float> buffer (channels, 8192);
        juce::MidiBuffer midi;
        // Covers an empty block, single samples, both sides of 256, the announced maximum, and a
        // very short block straight after the longest.
        for (const int size : { 0, 1, 7, 255, 256, 257, 1000, 8192, 3 })
        {
            for (auto* parameter : multiband->getParameters())
                parameter->setValueNotifyingHost (random.nextFloat());
            // This block is a view into the large buffer, not a copy, so what is written to it
            // stays there for the final processBlock call.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), channels, 0, size);
            // Samples reach ±2, beyond full scale, and the middle one of each channel is not a
            // number. An empty block gets neither.
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < size; ++i)
                    block.setSample (c, i, i == size / 2 ? std::nanf ("") : random.nextFloat() * 4.0f - 2.0f);
            multiband->processBlock (block, midi);
            // Only the first two channels are checked: they hold the main output, while the
            // sidechain channels behind them still hold the raw input with its NaN.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < size; ++i)
                    ASSERT_TRUE (std::isfinite (block.getSample (c, i))) << size << " at " << i;
        }
        setNormalised (*multiband, { { "lookahead", 0.5f } });
        multiband->processBlock (buffer, midi);
        // Half of the 0 to 20 ms range is 10 ms. At 22050 Hz that is 220.5 samples, which lround
        // takes up to 221; at 96 kHz it is 960.
        const int latency = (int) std::lround (0.01 * rate);
        EXPECT_EQ (reportedLatency (*multiband, latency), latency);
    }
}

TEST (MultibandHosted, WithTheSidechainProcessingAllocatesNothing)
{
    auto multiband = loadMultiband (HostedLayout::withSidechain (2));
    ASSERT_NE (multiband, nullptr);
    const std::vector<Values> phases {
        {},
        changedSettings(),
        { { "processing", 1.0f },
          { "band1_solo", 1.0f },
          { "sidechainSource", 1.0f },
          { "lookahead", 1.0f } },
        { { "bypass", 1.0f }, { "band3_bypass", 1.0f }, { "detection", 1.0f } },
    };
    juce::AudioBuffer<float> buffer (multiband->getTotalNumInputChannels(), blockSize);
    const auto processBlocks = [&] (int count)
    { corvane::testing::processFilledBlocks (*multiband, buffer, count, 0.25f); };
    processBlocks (2); // the host's first blocks may set up its own buffers
    auto* bypass = multiband->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    // Settings pile up from phase to phase, because setNormalised touches only the ids it is
    // given. Each phase runs with the host bypass off and on.
    for (const auto& phase : phases)
        for (const float bypassed : { 0.0f, 1.0f })
        {
            setNormalised (*multiband, phase);
            bypass->setValueNotifyingHost (bypassed);
            // Opened after the parameter changes, so that only the four blocks are counted and not
            // what the host allocates while it passes values on.
            corvane::testing::CountingScope scope;
            processBlocks (4);
            EXPECT_EQ (scope.counts().allocations, 0);
        }
}
TEST (MultibandHosted, ItsOwnEditorOpensAtItsSizeAndPaintsAfterAudio)
{
    auto multiband = loadMultiband();
    ASSERT_NE (multiband, nullptr);
    EXPECT_TRUE (multiband->hasEditor());
    // A quarter of a second of noise goes through first, so the editor is painted for an instance
    // that has already processed audio.
    render (*multiband, noise ((int) sampleRate / 4, 3, 0.8f));
    // The editor is destroyed at the end of each pass. Without that, createEditorIfNeeded would
    // hand back the open one, and reopening would not be tested.
    for (int i = 0; i < 2; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (multiband->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1050);
        EXPECT_EQ (editor->getHeight(), 700);
        // Rules out the plain parameter list that JUCE offers for processors without an editor of
        // their own.
        EXPECT_EQ (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor.get()), nullptr);
        // The image starts fully transparent, so an alpha of 255 at a point proves that something
        // opaque was drawn there.
        juce::Image image (juce::Image::ARGB, 1050, 700, true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        // The surface covers the window: its corners' insides and its middle are painted.
        for (const auto& at :
             { juce::Point<int> (20, 20), juce::Point<int> (525, 350), juce::Point<int> (1030, 680) })
            EXPECT_EQ (image.getPixelAt (at.x, at.y).getAlpha(), 255) << at.toString();
    }
}
// Whatever a host does with the side buses, the main output is the processed main signal and the
// monitor carries nothing but what is listened to.
TEST (MultibandHosted, TheMainOutputStaysWhateverTheHostDoesWithTheSideBuses)
{
    const auto& p = multibandProduct();
    // The callback puts the changed settings on the instance it is given, so the comparison is
    // made with compression at work and not with the defaults.
    corvane::testing::expectMainOutputWhateverTheSideBuses (p.bundle, p.sampleRate, p.blockSize,
                                                            [&p] (juce::AudioPluginInstance& instance)
                                                            { p.apply (instance, p.changed); });
}
} // namespace
} // namespace corvane::multiband::testing
