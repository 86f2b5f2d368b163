/*
 * Turns a list of root folders into a list of banks. For each root that is a directory, scanBanks
 * hands the root itself and then its sorted subfolders to scanBankFolder, and one ScanIds travels
 * through the whole scan, so the first holder of a bank or sound id keeps it. Reading errors and
 * repeated bank ids are caught per folder and become warnings, which lets the scan go on with the
 * next folder.
 */
#include "instruments/qkeys/bank/BankScan.h"

#include "instruments/qkeys/bank/BankReader.h"

#include <algorithm>
#include <stdexcept>

namespace corvane::qkeys
{
void dropDuplicateSound (Bank& bank, std::set<std::string>& soundIds, std::vector<std::string>* warnings)
{
    const auto folder = bank.folder.getFullPathName().toStdString();
    auto& sounds = bank.sounds;
    // The lambda captures by reference, so copies the algorithm may take share one id set.
    sounds.erase (std::remove_if (sounds.begin(), sounds.end(),
                                  [&] (const BankSound& sound)
                                  {
                                      // Testing and recording are one step: with "grand" already
                                      // in the set, a bank holding "grand" and "pad" loses "grand"
                                      // and adds "pad".
                                      if (soundIds.insert (sound.id).second)
                                          return false;
                                      if (warnings != nullptr)
                                          warnings->push_back (folder + ": duplicate sound id " + sound.id +
                                                               " (the first one found is used)");
                                      return true;
                                  }),
                  sounds.end());
}

void scanBankFolder (const juce::File& folder, const std::vector<juce::File>& factoryRoots, ScanIds& ids,
                     std::vector<Bank>& banks, std::vector<std::string>* warnings)
{
    // A folder without a bank file is passed over with no warning.
    if (!folder.getChildFile (bankFileName).existsAsFile())
        return;

    try
    {
        auto bank = readBank (folder, factoryRoots);
        // The bank id is claimed before the sounds are looked at, so a refused duplicate bank
        // leaves no sound ids behind to block later banks.
        if (!ids.banks.insert (bank.id).second)
            throw std::runtime_error ("duplicate bank id " + bank.id + " (the first one found is used)");
        dropDuplicateSound (bank, ids.sounds, warnings);
        banks.push_back (std::move (bank));
    }
    catch (const std::exception& e)
    {
        if (warnings != nullptr)
            warnings->push_back (folder.getFullPathName().toStdString() + ": " + e.what());
    }
}

std::vector<Bank> scanBanks (const std::vector<juce::File>& bankRoots,
                             const std::vector<juce::File>& factoryRoots, std::vector<std::string>* warnings)
{
    ScanIds ids;
    std::vector<Bank> banks;

    for (const auto& root : bankRoots)
    {
        if (root.getFullPathName().isEmpty() || !root.isDirectory())
            continue;

        scanBankFolder (root, factoryRoots, ids, banks, warnings);

        auto folders =
            root.findChildFiles (juce::File::findDirectories, false, "*", juce::File::FollowSymlinks::yes);
        // UTF-8 bytes sort as their code points do.
        std::sort (folders.begin(), folders.end(),
                   [] (const juce::File& a, const juce::File& b)
                   { return a.getFileName().toStdString() < b.getFileName().toStdString(); });
        for (const auto& folder : folders)
            scanBankFolder (folder, factoryRoots, ids, banks, warnings);
    }

    return banks;
}
} // namespace corvane::qkeys
