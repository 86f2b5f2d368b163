#pragma once

#include "instruments/qkeys/bank/Bank.h"

#include <juce_core/juce_core.h>

#include <set>
#include <string>
#include <vector>

namespace corvane::qkeys
{
/** Every readable bank of the roots, in scan order: each root's own bank, then those of its direct
    subfolders in code-point order of their names. A rejected bank, a bank id seen before and a
    sound id seen before become warning lines (the folder's path, ": " and why) when warnings is
    given; nothing bad in a bank throws. Message thread, under the processor lock. */
std::vector<Bank> scanBanks (const std::vector<juce::File>& bankRoots,
                             const std::vector<juce::File>& factoryRoots,
                             std::vector<std::string>* warnings = nullptr);

/** The ids one scan has seen so far. */
struct ScanIds
{
    std::set<std::string> banks;
    std::set<std::string> sounds;
};

/** One folder of a scan: appends its bank to banks when it holds one that reads and whose id is
    new, or a warning when it is refused. */
void scanBankFolder (const juce::File& folder, const std::vector<juce::File>& factoryRoots, ScanIds& ids,
                     std::vector<Bank>& banks, std::vector<std::string>* warnings);

/** Removes the bank's sounds whose ids an earlier bank of the scan holds, with a warning each, and
    records the ids of the rest. Presets keep their sound ids. */
void dropDuplicateSound (Bank& bank, std::set<std::string>& soundIds, std::vector<std::string>* warnings);
} // namespace corvane::qkeys
