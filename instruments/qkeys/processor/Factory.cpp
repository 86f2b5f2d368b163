#include "instruments/qkeys/processor/Processor.h"

/** The module's plug-in factory: one qKeys processor over the bank folders of this moment. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::qkeys::Processor (corvane::qkeys::bankRoots());
}
