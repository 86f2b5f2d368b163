#pragma once

#include "instruments/guitar/Processor.h"
#include "instruments/keltoguitar/KeltoParameters.h"
#include "plugin/presets/CompareSlots.h"
#include "plugin/presets/PresetLibrary.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace corvane::keltoguitar
{
/** The instrument description hosts and the editor read. */
shell::ShellSpec describeProduct();

/** The embedded preset lists by name ("factorypresetsextra_json", "factorypresetsretired_json");
    any other name gives null and size 0. */
const char* findPresetResource (const char* name, int& size);

/** The main factory list (the five built-in presets), one line of JSON compiled into the module. */
const char* mainFactoryPresets();

/** Kelto Guitar: the guitar processor with one source, two articulations ("open", "ghost") and
    its own smaller set of controls, mapped onto the engine settings each block. The preset
    library lives here, so a saved state names the selected preset and a reload re-selects it. */
class Processor : public guitar::Processor
{
public:
    Processor();
    ~Processor() override;

    void readSettings (guitar::EngineSettings& settings) override;
    int currentArticulation() const override { return 0; }
    void setStateInformation (const void* data, int sizeInBytes) override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    /** Sets the eight steps to the pattern's row (index clamped to 0..3), each step one gesture. */
    void applyPatternSteps (int patternIndex);

    presets::PresetLibrary& library() { return *presetLibrary; }
    presets::CompareSlots& compareSlots() { return *compare; }

    /** The name a save writes: the selected factory (or retired) preset's, else the selected user
        preset's, else empty. Message thread. */
    juce::String selectedPresetName() const;
    /** Publishes the selection for a save on another thread; the editor calls it as it changes.
        Message thread. */
    void publishPresetName();
    /** Selects by name without applying values: a factory, retired or user preset of that name
        whose values all match the current ones, else the first preset of that name. */
    void reselectPreset (const juce::String& name);

protected:
    void addToSavedState (juce::ValueTree& savedCopy) override;

private:
    void buildLibrary();

    struct Raw
    {
        std::atomic<float>*mode = nullptr, *pattern = nullptr, *patternPlay = nullptr, *sync = nullptr,
        *division = nullptr;
        std::array<std::atomic<float>*, 8> steps {};
        std::atomic<float>*humanize = nullptr, *swing = nullptr, *velocity = nullptr, *bite = nullptr,
        *body = nullptr, *tone = nullptr, *presence = nullptr, *picking = nullptr, *ghosts = nullptr,
        *octaves = nullptr, *delay = nullptr, *ampModel = nullptr, *drive = nullptr, *space = nullptr,
        *air = nullptr, *dryWet = nullptr;
    } raw;

    std::unique_ptr<presets::PresetLibrary> presetLibrary;
    std::unique_ptr<presets::CompareSlots> compare;

    mutable std::mutex nameLock; ///< never taken on the audio thread
    juce::String publishedName;
    bool reselectPending = false; ///< a restore off the message thread waits to re-select there

    JUCE_DECLARE_WEAK_REFERENCEABLE (Processor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::keltoguitar
