#include "instruments/qguitar/QGuitarProcessor.h"

/** The module's plug-in factory: one qGuitar processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::qguitar::Processor();
}
