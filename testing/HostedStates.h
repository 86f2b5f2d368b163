#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

/** States a host hands a hosted product's bundle (testing/HostedPlugin.h), intact and damaged. */
namespace corvane::testing
{
/** A host's saved state of the hosted module, holding `component` as the plug-in's own state. */
juce::MemoryBlock hostStateAround (const juce::MemoryBlock& component);

/** JUCE's binary XML form of a text. */
juce::MemoryBlock binaryOf (const juce::String& xmlText);

/** The block without its last `bytes` bytes. */
juce::MemoryBlock cut (juce::MemoryBlock block, size_t bytes);

/** The module's state as the VST3 wrapper writes it: the plug-in's own chunk in JUCE's binary XML
    form, then the wrapper's private data. */
struct ComponentState
{
    juce::MemoryBlock whole, chunk, wrapperData;

    explicit ComponentState (const juce::MemoryBlock& component);

    /** The component state inside the host state the hosted instance saves; fails the current test
        when that state does not hold one. */
    static ComponentState of (juce::AudioPluginInstance& instance);

    /** The wrapper's data behind another chunk, as a host that damaged only the chunk hands it. */
    juce::MemoryBlock around (juce::MemoryBlock otherChunk) const;
};

/** Host states a product must refuse, each named, made from the product's own saved state: empty,
    random, cut, with a wrong size header, followed by junk, another root tag, another product's
    tree and a tree naming another product. `ownParameterId` is one of the product's parameters,
    which the foreign trees set. */
std::vector<std::pair<const char*, juce::MemoryBlock>> refusedHostStates (const ComponentState& saved,
                                                                          const juce::String& ownParameterId);

/** Every parameter of the two instances, by index, holds the same value. */
void expectSameParameters (juce::AudioPluginInstance& actual, juce::AudioPluginInstance& expected);

/** Both instances, released and prepared afresh as a host would, give the same samples for the
    same noise on their main bus, and change it (so that the sameness says something). */
void expectIdenticalOutput (juce::AudioPluginInstance& first, juce::AudioPluginInstance& second,
                            double sampleRate, int blockSize);

/** An instance whose settings are away from the defaults, the same every call. */
using ChangedInstance = std::function<std::unique_ptr<juce::AudioPluginInstance>()>;

/** The intact state of `donor`, handed back the way a host does, gives a changed instance the
    donor's parameters; each of refusedHostStates leaves a changed instance's parameters and output
    as they were. */
void expectRefusedStatesChangeNothing (juce::AudioPluginInstance& donor, const juce::String& ownParameterId,
                                       const ChangedInstance& loadChanged, double sampleRate, int blockSize);
} // namespace corvane::testing
