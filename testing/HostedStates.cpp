#include "testing/HostedStates.h"

#include "testing/DamagedStates.h"
#include "testing/HostedPlugin.h"

#include <gtest/gtest.h>

namespace corvane::testing
{
juce::MemoryBlock hostStateAround (const juce::MemoryBlock& component)
{
    juce::XmlElement state ("VST3PluginState");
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
    block.setSize (block.getSize() - bytes);
    return block;
}

ComponentState::ComponentState (const juce::MemoryBlock& component)
    : whole (component)
{
    // The header, the text and its terminating zero byte.
    const auto chunkBytes =
        9 + (size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (component.getData(), 4));
    chunk.append (component.getData(), juce::jmin (chunkBytes, component.getSize()));
    if (chunkBytes < component.getSize())
        wrapperData.append (juce::addBytesToPointer (component.getData(), chunkBytes),
                            component.getSize() - chunkBytes);
}

ComponentState ComponentState::of (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    juce::MemoryBlock component;
    const auto* inner = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
    EXPECT_TRUE (inner != nullptr && component.fromBase64Encoding (inner->getAllSubText()))
        << "the host state holds no component state";
    return ComponentState (component);
}

juce::MemoryBlock ComponentState::around (juce::MemoryBlock otherChunk) const
{
    otherChunk.append (wrapperData.getData(), wrapperData.getSize());
    return otherChunk;
}

std::vector<std::pair<const char*, juce::MemoryBlock>> refusedHostStates (const ComponentState& saved,
                                                                          const juce::String& ownParameterId)
{
    const auto& chunk = saved.chunk;
    const auto setting = "<PARAM id=\"" + ownParameterId + "\" value=\"-30\"/>";
    auto followedByJunk = chunk;
    followedByJunk.append (randomBlock (1024 * 1024, 96).getData(), 1024 * 1024);
    std::vector<std::pair<const char*, juce::MemoryBlock>> cases {
        { "empty", {} },
        { "random bytes", randomBlock (4096, 99) },
        { "random megabytes", randomBlock (16 * 1024 * 1024, 98) },
        { "one byte", randomBlock (1, 97) },
        { "chunk cut by its last byte", saved.around (cut (chunk, 1)) },
        { "chunk cut by its last 16 bytes", saved.around (cut (chunk, 16)) },
        { "chunk cut to half", saved.around (cut (chunk, chunk.getSize() / 2)) },
        { "whole state cut by its last 16 bytes", cut (saved.whole, 16) },
        { "size header larger than the data", saved.around (withStatedSize (chunk, 1)) },
        { "size header smaller than the data", saved.around (withStatedSize (chunk, -16)) },
        { "followed by junk", saved.around (followedByJunk) },
        { "another root tag", saved.around (binaryOf ("<OTHER>" + setting + "</OTHER>")) },
        { "another product's tree",
          saved.around (binaryOf ("<PARAMETERS><PARAM id=\"level\" value=\"0.3\"/></PARAMETERS>")) },
        { "a tree naming another product",
          saved.around (
              binaryOf ("<PARAMETERS product=\"Corvane Test Keys\">" + setting + "</PARAMETERS>")) },
    };
    return cases;
}

void expectSameParameters (juce::AudioPluginInstance& actual, juce::AudioPluginInstance& expected)
{
    const auto& mine = actual.getParameters();
    const auto& theirs = expected.getParameters();
    ASSERT_EQ (mine.size(), theirs.size());
    for (int i = 0; i < mine.size(); ++i)
        EXPECT_NEAR (mine[i]->getValue(), theirs[i]->getValue(), 1e-6) << mine[i]->getName (64);
}

void expectIdenticalOutput (juce::AudioPluginInstance& first, juce::AudioPluginInstance& second,
                            double sampleRate, int blockSize)
{
    const int channels = first.getMainBusNumOutputChannels();
    ASSERT_EQ (second.getMainBusNumOutputChannels(), channels);
    const int length = 10 * blockSize;
    juce::AudioBuffer<float> input (channels, length);
    juce::Random random (7);
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < length; ++i)
            input.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);
    juce::AudioBuffer<float> outputs[] = { input, input };
    int n = 0;
    for (auto* instance : { &first, &second })
    {
        instance->releaseResources();
        instance->prepareToPlay (sampleRate, blockSize);
        render (*instance, outputs[n].getArrayOfWritePointers(), channels, length, blockSize);
        ++n;
    }
    bool changed = false;
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < length; ++i)
        {
            ASSERT_EQ (outputs[0].getSample (channel, i), outputs[1].getSample (channel, i))
                << "channel " << channel << ", sample " << i;
            changed = changed || outputs[0].getSample (channel, i) != input.getSample (channel, i);
        }
    EXPECT_TRUE (changed) << "the instances leave the noise as it is";
}

void expectRefusedStatesChangeNothing (juce::AudioPluginInstance& donor, const juce::String& ownParameterId,
                                       const ChangedInstance& loadChanged, double sampleRate, int blockSize)
{
    const auto parts = ComponentState::of (donor);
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
    for (const auto& [what, state] : refusedHostStates (parts, ownParameterId))
    {
        SCOPED_TRACE (what);
        auto instance = loadChanged();
        auto untouched = loadChanged();
        ASSERT_NE (instance, nullptr);
        ASSERT_NE (untouched, nullptr);
        const auto hostState = hostStateAround (state);
        instance->setStateInformation (hostState.getData(), (int) hostState.getSize());
        expectSameParameters (*instance, *untouched);
        expectIdenticalOutput (*instance, *untouched, sampleRate, blockSize);
    }
}
} // namespace corvane::testing
