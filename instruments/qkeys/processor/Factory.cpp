#include "instruments/qkeys/editor/Editor.h"
#include "instruments/qkeys/processor/Processor.h"

juce::AudioProcessorEditor* corvane::qkeys::Processor::createEditor()
{
    return new Editor (*this);
}

/** The module's plug-in factory: one qKeys processor over the bank folders of this moment. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::qkeys::Processor (corvane::qkeys::bankRoots());
}
