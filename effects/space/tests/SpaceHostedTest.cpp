/*
 * Describes the built plug-in bundle to a shared hosted-product suite and adds checks of its own.
 * One table holds the expected parameters, the editor size and the values to try, and both the
 * suite and the tests below draw on it. The table must match what the plug-in publishes, so a
 * changed range or default has to be changed here too.
 */
#include "effects/face/FaceConstruction.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::space
{
namespace
{
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// The table is built on the first call and shared after that, so callers get a reference that
// stays valid for the whole run.
const HostedProduct& spaceProduct()
{
    static const HostedProduct product = []
    {
        using P = HostedParameter;
        // Numbers are given in plain units with a step of 0.001: size runs from 0 to 100 here,
        // while RoomSettings takes 0 to 1.
        const auto number = [] (juce::String id, juce::String name, float minimum, float maximum,
                                float defaultValue, float skew = 1.0f)
        { return P::number (id, name, minimum, maximum, 0.001f, defaultValue, {}, skew); };
        // The frequencies put their geometric mean at the middle of the travel.
        const auto centred = [] (float minimum, float maximum)
        { return P::skewForCentre (minimum, maximum, std::sqrt (minimum * maximum)); };
        HostedProduct p;
        p.bundle = CORVANE_VST3_BUNDLE;
        p.name = "Corvane Space";
        p.editorSize = { drawing::FaceWindow::defaultWidth, drawing::FaceWindow::defaultHeight };
        p.parameters = {
            number ("size", "Size", 0, 100, 78),
            number ("predelay", "Predelay", 0, 250, 32),
            number ("width", "Width", 0, 200, 135),
            number ("damping", "Damping", 1000, 20000, 4200, centred (1000, 20000)),
            number ("brightness", "Brightness", 0, 100, 28),
            number ("diffusion", "Diffusion", 0, 100, 72),
            number ("early", "Early", -60, 6, -6),
            number ("late", "Late", -60, 6, 0),
            number ("mix", "Mix", 0, 100, 28),
            number ("output", "Output", -18, 6, 0),
            number ("lowHz", "Low cut frequency", 20, 1000, 20, centred (20, 1000)),
            number ("highHz", "High cut frequency", 1000, 20000, 20000, centred (1000, 20000)),
            number ("listenerX", "Listener X", 0, 100, 50),
            number ("listenerY", "Listener Y", 0, 100, 50),
            P::choice ("algorithm", "Algorithm", { "Hall", "Room", "Plate", "Chamber", "Infinite" }, 0),
            P::onOff ("lowCut", "Low cut", false),
            P::onOff ("highCut", "High cut", false),
            P::onOff ("bypass", "Bypass", false),
        };
        // Each of these values differs from its default above, so a parameter left at its default
        // can't pass for a changed one. A choice is given by its index, so algorithm 2 is "Plate".
        p.changed = { { "size", 40.0f },      { "predelay", 80.0f },  { "mix", 60.0f },
                      { "listenerX", 20.0f }, { "algorithm", 2.0f },  { "lowCut", 1.0f },
                      { "lowHz", 300.0f },    { "brightness", 70.0f } };
        p.foreignId = "size";
        p.foreignValue = 12.0f;
        p.phases = {
            {},
            { { "size", 100.0f }, { "predelay", 250.0f }, { "listenerX", 0.0f }, { "algorithm", 4.0f } },
            { { "lowCut", 1.0f }, { "highCut", 1.0f }, { "width", 0.0f } },
            { { "algorithm", 1.0f }, { "mix", 100.0f } },
        };
        return p;
    }();
    return product;
}

INSTANTIATE_TEST_SUITE_P (Space, HostedProductTest, ::testing::Values (spaceProduct()));

void setPlain (juce::AudioPluginInstance& instance, const juce::String& id, float value)
{
    spaceProduct().setPlain (instance, id, value);
}

TEST (SpaceHosted, ItsCategoryIsFxAlone)
{
    auto space = spaceProduct().load();
    ASSERT_NE (space, nullptr);
    // The whole string is compared, so a longer category such as "Fx|Reverb" would fail.
    EXPECT_EQ (space->getPluginDescription().category, "Fx");
}

TEST (SpaceHosted, MonoAndStereoProcessAndOtherLayoutsAreRefused)
{
    corvane::testing::expectMonoAndStereoOnly (
        CORVANE_VST3_BUNDLE, sampleRate, blockSize,
        [] (juce::AudioPluginInstance& instance) { setPlain (instance, "mix", 100.0f); },
        [] (const std::vector<std::vector<float>>& channels)
        {
            for (const auto& channel : channels)
            {
                double late = 0.0;
                // Frame 2000 is about 42 ms in, later than the default predelay of 32 ms, which is
                // 1536 frames.
                for (size_t i = 2000; i < channel.size(); ++i)
                    late += (double) channel[i] * channel[i];
                EXPECT_GT (late, 1e-6); // the room answers the impulse long after it
            }
        });
}
} // namespace
} // namespace corvane::space
