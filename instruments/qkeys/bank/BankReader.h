#pragma once

#include "instruments/qkeys/bank/Bank.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace corvane::qkeys
{
/** The bank file every bank folder holds, and its size limit. */
inline constexpr const char* bankFileName = "qkeys-bank.json";
inline constexpr juce::int64 maxBankFileBytes = 4194304;

/** The pack folder a bank-relative path leads to. Throws ctx + ": the path must be relative with
    forward slashes", ": the path must stay inside the bank" or ": the path leaves the bank" (a
    drive-qualified path, or a link that points out). Returns the unresolved child. */
juce::File checkBankPath (const juce::File& bankFolder, const std::string& path, const std::string& ctx);

/** Reads and checks the folder's qkeys-bank.json, stopping at the first violation with a
    std::runtime_error that carries its message; a missing "low", "high" or knob "default" lets
    the JSON library's key-not-found error through. Factory packs are looked for in the roots in
    order. Any thread but the audio thread. */
Bank readBank (const juce::File& folder, const std::vector<juce::File>& factoryRoots);
} // namespace corvane::qkeys
