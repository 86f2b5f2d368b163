#pragma once

#include "instruments/guitar/Processor.h"
#include "plugin/presets/CompareSlots.h"
#include "plugin/presets/PresetLibrary.h"

#include <atomic>
#include <memory>
#include <vector>

namespace corvane::qguitar
{
/** qGuitar's description for the melodic base: title, the fretboard strip and its tuning. */
shell::ShellSpec describeProduct();

/** The main factory list the preset table builds: empty, the built-in tones stand in for it. */
const char* mainFactoryPresets();

/** The module's embedded preset lists by name: "factorypresetsextra_json" and
    "factorypresetsretired_json"; any other name gives null and size 0. */
const char* findPresetResource (const char* name, int& size);

/** qGuitar: three pickup sources, articulations, play modes and strum patterns on the guitar base,
    with a library of effect-chain presets and one of whole tones beside a compare store. */
class Processor : public guitar::Processor
{
public:
    Processor();
    ~Processor() override;

    juce::AudioProcessorEditor* createEditor() override;
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    int currentArticulation() const override;
    void readSettings (guitar::EngineSettings& settings) override;

    // Editor, message thread.
    /** The notes of the chosen chord, inversion and voicing, ascending. */
    std::vector<int> chordNotes() const;
    /** Sounds the chosen chord for 900 ms through the strum path. */
    void auditionChord();
    /** Writes the pattern style's levels (index clamped to 0..7) into step1..step8. */
    void applyPatternSteps (int index);
    /** 0..2, stored in the state as "cellLabels". */
    void setCellLabels (int mode);
    int cellLabels() const { return cellLabelMode.load(); }
    int fretRangeFirst() const;
    int fretRangeLast() const;

    presets::PresetLibrary& chainLibrary() { return *chainPresets; }
    presets::PresetLibrary& toneLibrary() { return *tonePresets; }
    presets::CompareSlots& compareStore() { return *compare; }

protected:
    void addToSavedState (juce::ValueTree& savedCopy) override;

private:
    void buildLibraries();
    float raw (const std::atomic<float>* value) const { return value != nullptr ? value->load() : 0.0f; }

    struct Raw
    {
        std::atomic<float>*pickup = nullptr, *pickupBlend = nullptr, *articulation = nullptr,
        *playMode = nullptr, *dynamics = nullptr, *palmMute = nullptr, *accent = nullptr, *humanize = nullptr,
        *timing = nullptr, *autoPalmMute = nullptr, *velArticulation = nullptr, *realisticBehavior = nullptr,
        *patternPlay = nullptr, *pattern = nullptr, *swing = nullptr, *feel = nullptr, *compOn = nullptr,
        *compSustain = nullptr, *compLevel = nullptr, *driveOn = nullptr, *driveGain = nullptr,
        *driveTone = nullptr, *chorusOn = nullptr, *chorusRate = nullptr, *chorusDepth = nullptr,
        *delayOn = nullptr, *delayTime = nullptr, *delayMix = nullptr, *ampOn = nullptr, *ampModel = nullptr,
        *cabOn = nullptr, *cabModel = nullptr, *roomOn = nullptr, *room = nullptr, *roomMix = nullptr,
        *tone = nullptr, *presence = nullptr, *width = nullptr, *fretRange = nullptr, *chord = nullptr,
        *inversion = nullptr, *voicing = nullptr;
        std::array<std::atomic<float>*, 8> steps {};
    } values;

    std::atomic<int> cellLabelMode { 0 };
    std::unique_ptr<presets::PresetLibrary> chainPresets;
    std::unique_ptr<presets::PresetLibrary> tonePresets;
    std::unique_ptr<presets::CompareSlots> compare;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::qguitar
