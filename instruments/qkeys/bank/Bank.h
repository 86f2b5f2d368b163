#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <set>
#include <string>
#include <vector>

namespace corvane::qkeys
{
/** One sound of a bank: a sample pack played on layer A or layer B. */
struct BankSound
{
    std::string id;
    std::string category;
    std::string name;
    char slot = 'A';
    std::string packPath;    // bank-relative "path" as written; empty for a factory pack
    std::string packFactory; // "factory" folder name as written; empty for a bank-relative pack
    std::string packId;
    std::string packHash;   // "sha256:" and 64 hexadecimal digits, or empty
    juce::File packFolder;  // empty when a factory pack is found in no factory root
    bool installed = false; // packFolder holds a pack.json at the time of reading
    double gainDb = 0.0;
    int keyLow = -1; // -1 when no key range was given
    int keyHigh = -1;
    std::array<float, 4> knobDefaults { 0.5f, 0.5f, 0.5f, 0.5f };
    bool hasKnobs = false;
};

/** What a preset sets on one layer. */
struct PresetLayer
{
    bool present = false; // the layer's member was not null
    std::string sound;
    double gainDb = 0.0;
    bool enabled = true;
    std::array<float, 4> knobs { 0.5f, 0.5f, 0.5f, 0.5f };
    bool hasKnobs = false;
};

/** One preset of a bank: a keyboard mode and up to one sound per layer. */
struct BankPreset
{
    std::string id;
    std::string name;
    std::string category;
    std::string mode; // "single", "split" or "layer"
    std::string singleLayer = "A";
    int splitKey = -1; // -1 unless the mode is "split"
    PresetLayer layerA;
    PresetLayer layerB;
};

/** One sound bank as read from its folder's qkeys-bank.json. Plain values: nothing points back
    into the scan that made it. */
struct Bank
{
    std::string id;
    std::string name;
    juce::File folder;
    std::vector<BankSound> sounds;
    std::vector<BankPreset> presets;
};

/** Bank, sound and preset ids: 1 to 96 of a-z, 0-9, "-" and ".". */
bool isWellFormedId (const std::string& id);

/** Preset categories. */
extern const std::set<std::string> contentCategories;
/** Categories of the sounds that play on layer A, and on layer B. */
extern const std::set<std::string> layerACategories;
extern const std::set<std::string> layerBCategories;
} // namespace corvane::qkeys
