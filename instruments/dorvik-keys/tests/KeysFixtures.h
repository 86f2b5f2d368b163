#pragma once

// Dorvik Keys packs in the sandboxed home's factory library, and the processor driven offline as a
// host's audio thread would.

#include "instrument/melodic/tests/MelodicFixtures.h"
#include "instruments/dorvik-keys/KeysProcessor.h"
#include "instruments/dorvik-keys/tests/KeysPackManifest.h"
#include "platform/UserDataFolder.h"

#include <gtest/gtest.h>

namespace corvane::keys::fixtures
{
/** The user's factory library, the first folder Dorvik Keys looks in. */
inline juce::File userLibrary()
{
    return platform::userDataFolder().getChildFile ("factory-library");
}

/** A two-source keyboard pack (sox-made constant levels 0.25 and 0.5 on every key) in the folder,
    with that id and that products list (none when empty). */
inline juce::File writePack (const juce::File& folder, const std::string& id,
                             std::vector<std::string> products = { "dorvik" })
{
    const std::filesystem::path path (folder.getFullPathName().toStdString());
    std::filesystem::create_directories (path);
    for (std::size_t k = 0; k < 2; ++k)
        melodic::fixtures::constantWav (path / ("src" + std::to_string (k) + ".wav"), 0.25f * (float) (k + 1),
                                        96000);
    auto manifest = keysPackManifest (id, 1, 96000);
    if (products.empty())
        manifest.erase ("products");
    else
        manifest["products"] = products;
    folder.getChildFile ("pack.json").replaceWithText (manifest.dump (2));
    return folder;
}

/** Removes the user library, so each test starts without packs. */
struct CleanLibrary
{
    CleanLibrary() { userLibrary().deleteRecursively(); }
    ~CleanLibrary() { userLibrary().deleteRecursively(); }
};

/** The processor with its segment starts on record. */
class Probe : public Processor
{
public:
    int chunkLength (int start, int maximumLength) override
    {
        const int length = Processor::chunkLength (start, maximumLength);
        if (recording && segmentCount < (int) segments.size())
            segments[(std::size_t) segmentCount++] = { start, length };
        return length;
    }

    melodic::Engine& melodicEngine() { return engine; }

    bool recording = false;
    std::array<std::pair<int, int>, 64> segments {};
    int segmentCount = 0;
};

/** Waits for the background loader to install the pack at that path. */
inline bool waitForPack (Processor& processor, const juce::File& folder)
{
    return melodic::fixtures::waitFor (
        [&]
        {
            const auto status = processor.snapshotStatus();
            return status.packPath == folder.getFullPathName() && !status.faceSlots.empty() &&
                   processor.isPackInstalled();
        });
}

inline juce::MemoryBlock saveState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

inline juce::ValueTree treeOf (const juce::MemoryBlock& state)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

inline juce::MemoryBlock blockOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock state;
    if (auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, state);
    return state;
}

inline float plain (Processor& processor, const juce::String& id)
{
    auto* parameter = processor.parameterState().getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

inline void setPlain (Processor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline void setAll (Processor& processor, std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& [id, value] : values)
        setPlain (processor, id, value);
}

/** Renders blocks of the main output with a chord held from the first; the stereo samples in order. */
inline std::vector<float> renderChord (Processor& processor, int blocks, int size = 512)
{
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), size);
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            for (int note : { 60, 64, 67 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        buffer.clear();
        processor.processBlock (buffer, midi);
        for (int k = 0; k < size; ++k)
            for (int c = 0; c < 2; ++c)
                out.push_back (buffer.getSample (c, k));
    }
    return out;
}
} // namespace corvane::keys::fixtures
