/*
 * Plants a refresh rate in one entry of JUCE's live display list, runs
 * assumeRefreshRateWhereUnknown and checks that a missing rate, 0 and 0.4 become 60 while real
 * rates stay.
 */
#include "platform/DisplayRefresh.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace corvane::platform
{
TEST (DisplayRefresh, OnlyDisplaysWithoutARateTakeTheAssumedOne)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // The desktop hands its list out as const; the cast lets the test change that very list.
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    ASSERT_FALSE (displays.displays.isEmpty());
    auto& first = displays.displays.getReference (0);

    const struct
    {
        std::optional<double> reported;
        double expected;
    } cases[] = { { std::nullopt, 60.0 }, { 0.0, 60.0 }, { 0.4, 60.0 }, { 75.0, 75.0 }, { 144.0, 144.0 } };
    for (const auto& c : cases)
    {
        first.verticalFrequencyHz = c.reported;
        assumeRefreshRateWhereUnknown();
        // No case expects -1, so a rate still missing after the call fails.
        EXPECT_DOUBLE_EQ (first.verticalFrequencyHz.value_or (-1.0), c.expected);
    }
}
} // namespace corvane::platform
