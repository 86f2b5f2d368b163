#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

/** States a host hands a hosted product: its own, cut, padded, garbled or another product's.
    Message thread. */
namespace corvane::testing
{
/** The module's state as the VST3 wrapper writes it: the plug-in's own chunk in JUCE's binary XML
    form, then the wrapper's private data. */
struct ComponentState
{
    juce::MemoryBlock chunk, wrapperData;

    explicit ComponentState (const juce::MemoryBlock& component);

    /** The wrapper's data behind another chunk, as a host that damaged only the chunk hands it. */
    juce::MemoryBlock around (juce::MemoryBlock otherChunk) const;
};

/** The component state inside a hosted instance's saved state; empty when it holds none. */
juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState);

/** A host's saved state of the hosted module, holding `component` as the plug-in's own state. */
juce::MemoryBlock hostStateAround (const juce::MemoryBlock& component);

/** JUCE's binary XML form of a text. */
juce::MemoryBlock binaryOf (const juce::String& xmlText);

/** The block without its last `bytes` bytes. */
juce::MemoryBlock cut (juce::MemoryBlock block, size_t bytes);

/** Component states every product must refuse, made from one of its own: empty, random, cut,
    with a wrong size header, followed by junk, another root tag, another product's tree and a tree
    naming another product. `ownParameterId` is one of the product's parameters, which the foreign
    trees set to `foreignValue`. */
std::vector<std::pair<const char*, juce::MemoryBlock>>
statesToRefuse (const juce::MemoryBlock& component, const juce::String& ownParameterId, float foreignValue);

/** Every parameter of the two instances, by index, holds the same value. */
void expectSameParameters (juce::AudioProcessor& actual, juce::AudioProcessor& expected);

/** An instance whose settings are away from the defaults, the same every call. */
using ChangedInstance = std::function<std::unique_ptr<juce::AudioPluginInstance>()>;

/** A product's own check that two instances sound the same. */
using SameOutputCheck = std::function<void (juce::AudioPluginInstance&, juce::AudioPluginInstance&)>;

/** The intact state of `donor`, handed back the way a host does, gives a changed instance the
    donor's parameters; each of statesToRefuse leaves a changed instance's parameters and output as
    they were. */
void expectRefusedStatesChangeNothing (juce::AudioPluginInstance& donor, const juce::String& ownParameterId,
                                       float foreignValue, const ChangedInstance& loadChanged,
                                       const SameOutputCheck& expectSameOutput);
} // namespace corvane::testing
