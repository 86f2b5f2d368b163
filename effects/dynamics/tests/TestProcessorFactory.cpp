/*
 * Gives JUCE's plug-in wrapper a new test processor, owned by the caller.
 */
#include "effects/dynamics/tests/TestProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::dynamics::testing::TestProcessor();
}
