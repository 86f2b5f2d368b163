/*
 * Loads the plug-in bundle as a host would and checks the routing status for combinations of
 * layout, key source, run mode and request. The tests reach the plug-in only through its host
 * interface: they set parameters by id, render a block and read the status back from the audio.
 * Each case starts from a newly loaded instance, so no request or bypass carries over.
 */
#include "testing/HostedPlugin.h"

#include <gtest/gtest.h>

namespace corvane::dynamics::testing
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;
// Written out as numbers and not taken from plugin::Base, so that moving a bit there fails these
// tests.
constexpr int monitorBit = 4, sidechainBit = 2, externalBit = 1;

struct Layout
{
    bool sidechain = false, monitor = false;
};

// Returns an instance prepared with the wanted second buses, or null when the bundle does not
// load. The plug-in must have two input and two output buses, since index 1 is accessed on both
// sides.
std::unique_ptr<juce::AudioPluginInstance> load (Layout wanted)
{
    auto instance = corvane::testing::loadBundle (CORVANE_VST3_BUNDLE, sampleRate, blockSize);
    if (instance == nullptr)
        return nullptr;
    // The instance is released while its buses change and prepared again with the new layout.
    instance->releaseResources();
    auto layout = instance->getBusesLayout();
    layout.inputBuses.getReference (1) =
        wanted.sidechain ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
    layout.outputBuses.getReference (1) =
        wanted.monitor ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
    EXPECT_TRUE (instance->setBusesLayout (layout));
    instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}

void set (juce::AudioPluginInstance& instance, const juce::String& id, float normalised)
{
    // The assertion below leaves only this helper: with an unknown id the calling test records a
    // failure and carries on.
    auto* parameter = corvane::testing::findParameter (instance, id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (normalised);
}

/** One block; the routing status the test processor wrote into its main output. */
int statusOfNextBlock (juce::AudioPluginInstance& instance)
{
    // One set of channels serves input and output, so it needs the larger count. Stereo main buses
    // with a sidechain and no monitor have 4 channels in and 2 out, so 4 are allocated.
    const int channels = instance.getTotalNumInputChannels() > instance.getTotalNumOutputChannels()
                             ? instance.getTotalNumInputChannels()
                             : instance.getTotalNumOutputChannels();
    std::vector<std::vector<float>> signal ((size_t) channels, std::vector<float> (blockSize, 0.0f));
    std::vector<float*> pointers;
    for (auto& channel : signal)
        pointers.push_back (channel.data());
    corvane::testing::render (instance, pointers.data(), channels, blockSize, blockSize);
    // Channel 0 belongs to the main output, whose samples all hold the same status, so the last
    // one will do.
    return juce::roundToInt (signal[0].back());
}

void request (juce::AudioPluginInstance& instance, int mode)
{
    // The parameter is a choice of three entries, so modes 0, 1 and 2 are the normalised values 0,
    // 0.5 and 1.
    set (instance, "request", (float) mode / 2.0f);
}

TEST (RoutingFlagsHosted, BitsFollowLayoutSourceAndServableRequests)
{
    enum class Run
    {
        normal,
        bypassed,
        offline
    };
    for (const Layout layout :
         { Layout { false, false }, Layout { true, false }, Layout { false, true }, Layout { true, true } })
        for (const bool external : { false, true })
            for (const auto run : { Run::normal, Run::bypassed, Run::offline })
                for (int mode = 0; mode <= 2; ++mode)
                {
                    auto instance = load (layout);
                    ASSERT_NE (instance, nullptr);
                    set (*instance, "sidechainSource", external ? 1.0f : 0.0f);
                    set (*instance, "bypass", run == Run::bypassed ? 1.0f : 0.0f);
                    instance->setNonRealtime (run == Run::offline);
                    request (*instance, mode);

                    // With both buses enabled, an external key and a normal run, request 1 is in
                    // force and the status is 4 + 2 + 1 + 8 = 15. Request 2 is not servable there
                    // and leaves 7.
                    const bool servable = (mode == 1 && layout.monitor) || (mode == 2 && !layout.monitor);
                    const int inForce = servable && run == Run::normal ? mode : 0;
                    const int expected = (layout.monitor ? monitorBit : 0) |
                                         (layout.sidechain ? sidechainBit : 0) |
                                         (external ? externalBit : 0) | (inForce << 3);
                    EXPECT_EQ (statusOfNextBlock (*instance), expected)
                        << "sidechain " << layout.sidechain << ", monitor " << layout.monitor << ", external "
                        << external << ", run " << (int) run << ", request " << mode;
                }
}

TEST (RoutingFlagsHosted, BypassOfflineAndRestoreClearTheRequest)
{
    const std::function<void (juce::AudioPluginInstance&, bool)> interruptions[] = {
        [] (juce::AudioPluginInstance& instance, bool on) { set (instance, "bypass", on ? 1.0f : 0.0f); },
        [] (juce::AudioPluginInstance& instance, bool on) { instance.setNonRealtime (on); },
        [] (juce::AudioPluginInstance& instance, bool on)
        {
            if (on)
                corvane::testing::restoreState (instance, corvane::testing::saveState (instance));
        },
    };
    for (size_t i = 0; i < std::size (interruptions); ++i)
    {
        auto instance = load ({ true, false });
        ASSERT_NE (instance, nullptr);
        request (*instance, 2);
        // Proves that listening was on before the interruption; without this the checks for 0
        // could pass on a request that never took effect.
        ASSERT_EQ (statusOfNextBlock (*instance) >> 3, 2) << i;

        interruptions[i](*instance, true);
        EXPECT_EQ (statusOfNextBlock (*instance) >> 3, 0) << i;
        // The request itself is gone: ending the interruption does not bring listening back.
        interruptions[i](*instance, false);
        EXPECT_EQ (statusOfNextBlock (*instance) >> 3, 0) << i;
    }
}

} // namespace
} // namespace corvane::dynamics::testing
