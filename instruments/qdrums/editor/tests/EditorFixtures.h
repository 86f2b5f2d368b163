#pragma once

// The qDrums editor on a processor of its own, with the sandboxed home's kit folder emptied
// first, and a way into its private members for the checks that need them.

#include "instruments/qdrums/editor/Editor.h"
#include "instruments/qdrums/tests/KitFixtures.h"
#include "instruments/qdrums/tests/ProcessorFixture.h"
#include "platform/UserDataFolder.h"
#include "plugin/presets/PresetLibrary.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::drums
{
struct EditorAccess
{
    static auto& page (Editor& e) { return e.page; }
    static auto& selectedPad (Editor& e) { return e.selectedPad; }
    static auto& kitSelector (Editor& e) { return e.kitSelector; }
    static auto& previousKit (Editor& e) { return e.previousKit; }
    static auto& nextKit (Editor& e) { return e.nextKit; }
    static auto& tabs (Editor& e) { return e.tabs; }
    static auto& hints (Editor& e) { return e.hints; }
    static auto& padKnobs (Editor& e) { return e.padKnobs; }
    static auto& strips (Editor& e) { return e.strips; }
    static auto& kitPieces (Editor& e) { return e.kitPieces; }
    static auto& stepGrid (Editor& e) { return e.stepGrid; }
    static auto& grooveBackdropCached (Editor& e) { return e.grooveBackdropCached; }
    static auto& slotButtons (Editor& e) { return e.slotButtons; }
    static auto& tempoSelector (Editor& e) { return e.tempoSelector; }
    static auto& searchField (Editor& e) { return e.searchField; }
    static auto& visibleRows (Editor& e) { return e.visibleRows; }
    static auto& firstRow (Editor& e) { return e.firstRow; }
    static auto& category (Editor& e) { return e.category; }
    static auto& kitEntries (Editor& e) { return e.kitEntries; }
    static auto& favouriteKeys (Editor& e) { return e.favouriteKeys; }
    static auto& effectsPage (Editor& e) { return e.effectsPage; }
    static float thumbTop (Editor& e) { return e.thumbTop(); }
    static void stopTimer (Editor& e) { e.stopTimer(); }
    static juce::Component& child (Editor& e, const juce::String& title)
    {
        auto* found = testing::findComponent (e, title);
        if (found == nullptr)
            throw std::runtime_error (("no " + title).toStdString());
        return *found;
    }
};
} // namespace corvane::drums

namespace corvane::drums::fixtures
{
/** The user's kit folder of the sandboxed home, emptied, and no kit favourites. */
inline juce::File userKits()
{
    presets::userPresetFolder ("qDrums").getChildFile ("Kits").deleteRecursively();
    auto folder = platform::userDataFolder().getChildFile ("factory-library");
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

/** A grid kit named name with pack id id in the user's kit folder under folderName. */
inline void installKit (const std::string& folderName, const std::string& id, const std::string& name)
{
    auto manifest = gridManifest (id, 4, 4);
    manifest["name"] = name;
    writePack (
        std::filesystem::path (
            platform::userDataFolder().getChildFile ("factory-library").getFullPathName().toStdString()) /
            folderName,
        manifest);
}

/** An editor of a fresh processor at the design size, with no kits installed unless the test
    installs some before open(). */
struct EditorRig
{
    juce::File kits = userKits();
    std::unique_ptr<Processor> processor = std::make_unique<Processor>();
    std::unique_ptr<Editor> editor;

    explicit EditorRig (bool openNow = true)
    {
        if (openNow)
            open();
    }
    ~EditorRig()
    {
        editor.reset();
        processor.reset();
        kits.deleteRecursively();
    }

    void open()
    {
        editor = std::make_unique<Editor> (*processor);
        editor->setSize (1050, 700);
    }

    juce::Component& child (const juce::String& title) { return EditorAccess::child (*editor, title); }
    float value (const juce::String& id)
    {
        return processor->parameterState().getRawParameterValue (id)->load();
    }
    void set (const juce::String& id, float plain) { setPlain (*processor, id, plain); }
};

/** Counts gestures begun on the processor's parameters, by parameter index. */
struct GestureCounter : juce::AudioProcessorListener
{
    explicit GestureCounter (juce::AudioProcessor& p)
        : processor (p)
    {
        processor.addListener (this);
    }
    ~GestureCounter() override { processor.removeListener (this); }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        begun.add (index);
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        ended.add (index);
    }

    int beginsOf (const juce::String& id) const
    {
        int n = 0;
        for (int i : begun)
            if (auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[i]))
                n += p->paramID == id ? 1 : 0;
        return n;
    }

    juce::AudioProcessor& processor;
    juce::Array<int> begun, ended;
};
} // namespace corvane::drums::fixtures
