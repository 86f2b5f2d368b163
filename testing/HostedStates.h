#pragma once

#include "testing/DamagedStates.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

namespace corvane::testing
{
/** A host's saved state of a hosted module, holding `component` as the plug-in's own state. */
inline juce::MemoryBlock hostStateAround (const juce::MemoryBlock& component)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}

/** The plug-in's own state inside a host's saved state; empty when there is none. */
inline juce::MemoryBlock componentOf (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock component;
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (xml != nullptr)
        if (auto* child = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (child->getAllSubText());
    return component;
}

/** JUCE's binary XML form of a text. */
inline juce::MemoryBlock binaryOf (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    return block;
}

inline juce::MemoryBlock cut (juce::MemoryBlock block, size_t bytes)
{
    block.setSize (block.getSize() - bytes);
    return block;
}

/** The module's state as the VST3 wrapper writes it: the plug-in's own chunk in JUCE's binary XML
    form, then the wrapper's private data. */
struct ComponentState
{
    juce::MemoryBlock chunk, wrapperData;

    explicit ComponentState (const juce::MemoryBlock& component)
    {
        // The header, the text and its terminating zero byte.
        const auto chunkBytes =
            9 + (size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (component.getData(), 4));
        chunk.append (component.getData(), juce::jmin (chunkBytes, component.getSize()));
        if (chunkBytes < component.getSize())
            wrapperData.append (juce::addBytesToPointer (component.getData(), chunkBytes),
                                component.getSize() - chunkBytes);
    }

    /** The wrapper's data behind another chunk, as a host that damaged only the chunk hands it. */
    juce::MemoryBlock around (juce::MemoryBlock otherChunk) const
    {
        otherChunk.append (wrapperData.getData(), wrapperData.getSize());
        return otherChunk;
    }
};

/** Damaged, truncated, oversized, empty and foreign versions of a product's component state, each
    of which the product must refuse. ownParameterId names one of its parameters, which the
    foreign trees set. */
inline std::vector<std::pair<const char*, juce::MemoryBlock>>
refusedStates (const juce::MemoryBlock& component, const juce::String& ownParameterId)
{
    const ComponentState parts (component);
    const auto& chunk = parts.chunk;
    auto followedByJunk = chunk;
    followedByJunk.append (randomBlock (1024 * 1024, 96).getData(), 1024 * 1024);
    const auto setting = "<PARAM id=\"" + ownParameterId + "\" value=\"-30\"/>";
    return {
        { "empty", {} },
        { "random bytes", randomBlock (4096, 99) },
        { "random megabytes", randomBlock (16 * 1024 * 1024, 98) },
        { "one byte", randomBlock (1, 97) },
        { "chunk cut by its last byte", parts.around (cut (chunk, 1)) },
        { "chunk cut by its last 16 bytes", parts.around (cut (chunk, 16)) },
        { "chunk cut to half", parts.around (cut (chunk, chunk.getSize() / 2)) },
        { "whole state cut by its last 16 bytes", cut (component, 16) },
        { "size header larger than the data", parts.around (withStatedSize (chunk, 1)) },
        { "size header smaller than the data", parts.around (withStatedSize (chunk, -16)) },
        { "followed by junk", parts.around (followedByJunk) },
        { "another root tag", parts.around (binaryOf ("<OTHER>" + setting + "</OTHER>")) },
        { "another product's tree",
          parts.around (
              binaryOf ("<PARAMETERS><PARAM id=\"noSuchParameter\" value=\"0.3\"/></PARAMETERS>")) },
        { "a tree naming another product",
          parts.around (
              binaryOf ("<PARAMETERS product=\"Corvane Test Keys\">" + setting + "</PARAMETERS>")) },
    };
}
} // namespace corvane::testing
