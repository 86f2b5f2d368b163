// A plug-in that takes its host process down as soon as it is made: a scan must survive it.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    std::abort();
}
