#pragma once

// The choir face on a processor over a temporary library of vowel packs.

#include "instruments/choir/editor/ChoirEditor.h"
#include "instruments/choir/tests/ChoirFixtures.h"
#include "testing/GuiTestSupport.h"
#include "testing/ParameterGestures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace corvane::choir::fixtures
{
/** Renames a written pack, as its display name shows. */
inline void renamePack (const std::filesystem::path& pack, const std::string& name)
{
    auto manifest = nlohmann::json::parse (std::ifstream (pack / "pack.json"));
    manifest["name"] = name;
    std::ofstream (pack / "pack.json") << manifest.dump (2);
}

/** A choir with its editor open at the design size, over a library of the vowel packs (each with
    the given sources), the default "ah" loaded when it is among them. */
struct FaceRig
{
    explicit FaceRig (const std::vector<const char*>& vowels = { "ah", "oo", "mm" },
                      const std::vector<std::string>& sources = sectionNames(),
                      const std::string& packName = {})
    {
        for (const auto* vowel : vowels)
        {
            const auto pack = writeChoirPack (root, std::string (Processor::packPrefix.toStdString()) + vowel,
                                              sources, 4800);
            if (!packName.empty())
                renamePack (pack, packName);
        }
        choir = std::make_unique<Choir> (rootOf (root));
        choir->prepareToPlay (48000.0, 256);
        settle();
        editor.reset (dynamic_cast<Editor*> (choir->createEditor()));
        editor->setSize (Editor::designWidth, Editor::designHeight);
        face().tick();
    }

    ~FaceRig()
    {
        editor.reset();
        choir.reset();
    }

    Editor::Face& face() { return editor->getFace(); }

    /** Waits for the loader to have nothing left to do, then lets the face see it. */
    bool settle()
    {
        const bool done = waitFor ([this] { return !choir->isLoadPending(); });
        if (editor != nullptr)
            face().tick();
        return done;
    }

    /** The sources of the loaded pack, as the face sees them. */
    std::vector<juce::String> sourceNames() const
    {
        std::vector<juce::String> names;
        for (const auto& slot : choir->snapshotStatus().faceSlots)
            names.push_back (slot.name);
        return names;
    }

    float plain (const juce::String& id) { return choir->parameterState().getRawParameterValue (id)->load(); }

    std::filesystem::path root = sampler::fixtures::freshFolder ("choir-face");
    std::unique_ptr<Choir> choir;
    std::unique_ptr<Editor> editor;
};

/** The gestures begun on the processor's parameters, counted by parameter id. */
struct Gestures : testing::ParameterGestures
{
    using ParameterGestures::ParameterGestures;

    int of (const juce::String& id) const
    {
        const auto& parameters = processor.getParameters();
        return (int) std::count_if (begun.begin(), begun.end(),
                                    [&] (int index)
                                    {
                                        auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (
                                            parameters[index]);
                                        return p != nullptr && p->paramID == id;
                                    });
    }
};

/** The item of a menu by id; null when it has none. */
inline const juce::PopupMenu::Item* menuItem (const juce::PopupMenu& menu, int id)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID == id)
            return &it.getItem();
    return nullptr;
}
} // namespace corvane::choir::fixtures
