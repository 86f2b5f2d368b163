#pragma once

#include "app/engine/hosting/PluginHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace mirelo::testing
{
/** A folder of the sandboxed home for a test's bundles, emptied; not one a platform's default
    plug-in search looks in. */
juce::File freshPluginFolder();

/** Copies a built bundle into folder, renamed (module included) when name is given; returns the
    copy. */
juce::File installBundle (const juce::File& bundle, const juce::File& folder, const juce::String& name = {});

/** The description JUCE's VST3 hosting reads from a bundle, scanned in this process. */
juce::PluginDescription describe (const juce::File& bundle);

/** A host that knows the given bundles, scanned in this process (only for bundles that load). */
void addKnown (PluginHost& host, const juce::File& bundle);

/** Runs the message loop for a while, so posted callbacks arrive. */
void pumpMessages (int milliseconds);

/** Runs the message loop until the condition holds or a generous time-out passes; returns the
    condition. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 240000);

/** The index of the hosted parameter with that name, or -1. */
int parameterIndex (juce::AudioProcessor& plugin, const juce::String& name);

inline const juce::File gainBundle { CORVANE_GAIN_BUNDLE };
inline const juce::File crashingBundle { CORVANE_CRASHING_BUNDLE };
inline const juce::File hangingBundle { CORVANE_HANGING_BUNDLE };
inline const juce::File instrumentBundle { CORVANE_INSTRUMENT_BUNDLE };
} // namespace mirelo::testing
