#pragma once

// Bank folders on disk for the reader, scan and hash tests, and the bank the fuzzer starts from.

#include "instruments/qkeys/bank/BankReader.h"

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace corvane::qkeys::fixtures
{
/** A bank that reads: a layer A sound on a bank-relative pack, a layer B sound on a factory pack,
    and a layered preset of the two. Tests alter it. */
inline nlohmann::json basicBank (const std::string& id = "test.bank")
{
    auto bank = nlohmann::json::parse (R"({
        "format": "corvane.qkeys.bank", "version": 1, "name": "Test Bank",
        "sounds": [
            { "id": "grand", "slot": "A", "category": "Grand", "name": "Grand",
              "pack": { "path": "packs/grand", "id": "test.grand" } },
            { "id": "pad", "slot": "B", "category": "Pad", "name": "Pad",
              "pack": { "factory": "warm-pad" } }
        ],
        "presets": [
            { "id": "both", "name": "Both", "category": "Hybrid", "mode": "layer",
              "layers": { "A": { "sound": "grand" }, "B": { "sound": "pad" } } }
        ]
    })");
    bank["id"] = id;
    return bank;
}

/** A fresh folder in the temporary folder, removed with everything in it. */
struct TempFolder
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("qkeys-test", "", false);

    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively (false); }
    TempFolder (const TempFolder&) = delete;
    TempFolder& operator= (const TempFolder&) = delete;
};

inline void writeText (const juce::File& file, const std::string& text)
{
    file.getParentDirectory().createDirectory();
    if (text.empty()) // replaceWithData removes the file for no bytes
        file.deleteFile() && file.create();
    else
        file.replaceWithData (text.data(), text.size());
}

inline void writeBank (const juce::File& folder, const nlohmann::json& bank)
{
    writeText (folder.getChildFile (bankFileName), bank.dump (2));
}

/** Makes folder/pack.json so the folder counts as an installed pack. */
inline void writePack (const juce::File& folder)
{
    writeText (folder.getChildFile ("pack.json"), R"({ "sources": [] })");
}

/** A symbolic link at link that points at target, made with ln -s. */
inline bool makeLink (const juce::File& target, const juce::File& link)
{
    link.getParentDirectory().createDirectory();
    juce::ChildProcess ln;
    return ln.start (juce::StringArray { "ln", "-s", target.getFullPathName(), link.getFullPathName() }) &&
           ln.waitForProcessToFinish (30000) && ln.getExitCode() == 0;
}

/** The message readBank stops with, or "" when the bank reads. */
inline std::string failureOf (const juce::File& folder, const std::vector<juce::File>& factoryRoots = {})
{
    try
    {
        readBank (folder, factoryRoots);
        return {};
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
}
} // namespace corvane::qkeys::fixtures
