#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace corvane::testing
{
/** Written by each fuzz harness: puts the seed inputs into the folder, made with the suite's own
    writers, so fuzzing starts from what real files look like. */
void writeFuzzSeeds (const juce::File& folder);

/** Writes one seed file into the folder. */
void writeFuzzSeed (const juce::File& folder, const juce::String& name, const void* data, std::size_t size);
void writeFuzzSeed (const juce::File& folder, const juce::String& name, const juce::MemoryBlock& bytes);

/** Writes the file's content as one seed, for files the suite's own writers made. */
void writeFuzzSeedFrom (const juce::File& folder, const juce::String& name, const juce::File& written);

/** Puts the input where a settings file (or another file kept as ".bad" when refused) is read,
    removing first what a refused earlier input left beside it (its ".bad" copy), so every run
    starts alike. */
void replaceSettingsFile (const juce::File& file, const std::uint8_t* data, std::size_t size);

/** Copies the kept inputs whose names start with the prefix (testing/FuzzInputs.h) into the folder. */
void writeFuzzInputSeeds (const juce::File& folder, const juce::String& prefix);

/** Seeds for a plug-in's state restore: its default state, then one with the parameters named set to
    a quarter of their travel and an editor size. */
template <typename Processor>
void writePluginStateSeeds (const juce::File& folder, std::initializer_list<const char*> changedIds)
{
    Processor processor;
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    writeFuzzSeed (folder, "default.state", state);

    for (const auto* id : changedIds)
        if (auto* parameter = processor.parameterState().getParameter (id))
            parameter->setValueNotifyingHost (0.25f);
    processor.parameterState().state.setProperty ("editorWidth", 900, nullptr);
    state.reset();
    processor.getStateInformation (state);
    writeFuzzSeed (folder, "changed.state", state);
}

/** Hands the bytes to a plug-in's state restore, as a host giving back a saved state. One processor
    for every input, never destroyed, as JUCE is never shut down. */
template <typename Processor>
int fuzzStateRestore (const std::uint8_t* data, std::size_t size)
{
    static auto* processor = new Processor();
    processor->setStateInformation (data, (int) juce::jmin<std::size_t> (size, 1u << 30));
    return 0;
}

/** A file or folder of that name in the (private) temporary folder, for a harness's scratch data. */
juce::File scratchFile (const juce::String& name);

/** Replaces the scratch file's content with the input, for readers that take a file. */
juce::File scratchFileWith (const juce::String& name, const std::uint8_t* data, std::size_t size);
} // namespace corvane::testing
