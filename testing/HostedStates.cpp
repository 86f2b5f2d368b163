/*
 * Takes a hosted instance's saved state apart, damages the plug-in's part of it and hands it back.
 * componentStateOf unwraps the host's XML, ComponentState splits the bytes into chunk and wrapper
 * data, statesToRefuse builds the bad variants from these and hostStateAround wraps each one for
 * setStateInformation. expectRefusedStatesChangeNothing runs the whole path, with the intact state
 * first, so that a later refusal can't be put down to the wrapping.
 */
#include "testing/HostedStates.h"

#include "testing/DamagedStates.h"

#include <gtest/gtest.h>

namespace corvane::testing
{
ComponentState::ComponentState (const juce::MemoryBlock& component)
{
    // The header, the text and its terminating zero byte.
    const auto chunkBytes =
        9 + (size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (component.getData(), 4));
    // A stated text length of 100 makes a chunk of 109 bytes. When the component is no longer than
    // that, the chunk takes all of it and wrapperData stays empty.
    chunk.append (component.getData(), juce::jmin (chunkBytes, component.getSize()));
    if (chunkBytes < component.getSize())
        wrapperData.append (juce::addBytesToPointer (component.getData(), chunkBytes),
                            component.getSize() - chunkBytes);
}

juce::MemoryBlock ComponentState::around (juce::MemoryBlock otherChunk) const
{
    // otherChunk is a copy, so the caller's block keeps its size.
    otherChunk.append (wrapperData.getData(), wrapperData.getSize());
    return otherChunk;
}

juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState)
{
    // Stays empty when the XML, the IComponent child or its base64 text can't be read; the reset
    // drops whatever a failed decoding left behind.
    juce::MemoryBlock component;
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (xml != nullptr)
        if (auto* child = xml->getChildByName ("IComponent"))
            if (!component.fromBase64Encoding (child->getAllSubText()))
                component.reset();
    return component;
}

juce::MemoryBlock hostStateAround (const juce::MemoryBlock& component)
{
    juce::XmlElement state ("VST3PluginState");
    // MemoryBlock's base64 is JUCE's own form, with the byte count in front, so writing here and
    // reading in componentStateOf both have to go through MemoryBlock.
    state.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}

juce::MemoryBlock binaryOf (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    return block;
}

juce::MemoryBlock cut (juce::MemoryBlock block, size_t bytes)
{
    // The subtraction is unsigned, so bytes must not exceed the block's size. The check for a
    // chunk of more than 64 bytes in expectRefusedStatesChangeNothing covers the cuts of 16.
    block.setSize (block.getSize() - bytes);
    return block;
}

std::vector<std::pair<const char*, juce::MemoryBlock>>
statesToRefuse (const juce::MemoryBlock& component, const juce::String& ownParameterId, float foreignValue)
{
    const ComponentState parts (component);
    const auto& chunk = parts.chunk;
    // The product's own id makes a wrongly accepted tree visible: the parameter would move to
    // foreignValue, provided the changed instance doesn't hold that value already.
    const auto param = "<PARAM id=\"" + ownParameterId + "\" value=\"" + juce::String (foreignValue) + "\"/>";
    // The junk lands between the chunk and the wrapper data, while the chunk's header still states
    // the old length.
    auto followedByJunk = chunk;
    followedByJunk.append (randomBlock (1024 * 1024, 96).getData(), 1024 * 1024);
    // Entries that go through parts.around keep the wrapper data intact, so only the chunk is at
    // fault; the others replace or cut the component as a whole.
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
        { "another root tag", parts.around (binaryOf ("<OTHER>" + param + "</OTHER>")) },
        { "another product's tree",
          parts.around (binaryOf ("<PARAMETERS><PARAM id=\"level\" value=\"0.3\"/></PARAMETERS>")) },
        { "a tree naming another product",
          parts.around (binaryOf ("<PARAMETERS product=\"Corvane Test Keys\">" + param + "</PARAMETERS>")) },
    };
}

void expectSameParameters (juce::AudioProcessor& actual, juce::AudioProcessor& expected)
{
    const auto& mine = actual.getParameters();
    const auto& theirs = expected.getParameters();
    // The loop indexes both lists by i, so unequal lengths must end the function here.
    ASSERT_EQ (mine.size(), theirs.size());
    for (int i = 0; i < mine.size(); ++i)
        EXPECT_NEAR (mine[i]->getValue(), theirs[i]->getValue(), 1e-6) << mine[i]->getName (64);
}

void expectRefusedStatesChangeNothing (juce::AudioPluginInstance& donor, const juce::String& ownParameterId,
                                       float foreignValue, const ChangedInstance& loadChanged,
                                       const SameOutputCheck& expectSameOutput)
{
    juce::MemoryBlock saved;
    donor.getStateInformation (saved);
    const auto component = componentStateOf (saved);
    const ComponentState parts (component);
    // An empty wrapperData would mean that the split found no end of the chunk inside the
    // component, and the variants would then not test the chunk alone.
    ASSERT_GT (parts.chunk.getSize(), 64u);
    ASSERT_GT (parts.wrapperData.getSize(), 0u);
    {
        // The way in works: the intact state comes through it.
        auto restored = loadChanged();
        ASSERT_NE (restored, nullptr);
        const auto intact = hostStateAround (parts.around (parts.chunk));
        restored->setStateInformation (intact.getData(), (int) intact.getSize());
        expectSameParameters (*restored, donor);
    }
    for (const auto& [what, state] : statesToRefuse (component, ownParameterId, foreignValue))
    {
        SCOPED_TRACE (what);
        // Each state gets a fresh pair, so nothing one state did can carry over into the next
        // comparison.
        auto instance = loadChanged();
        auto untouched = loadChanged();
        ASSERT_NE (instance, nullptr);
        ASSERT_NE (untouched, nullptr);
        const auto hostState = hostStateAround (state);
        instance->setStateInformation (hostState.getData(), (int) hostState.getSize());
        expectSameParameters (*instance, *untouched);
        // Catches a state that left the parameters alone but still changed the sound.
        expectSameOutput (*instance, *untouched);
    }
}
} // namespace corvane::testing
