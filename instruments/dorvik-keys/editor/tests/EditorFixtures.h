#pragma once

// The Dorvik Keys editor on a processor of its own, with the sandboxed home's factory library
// emptied first, and a way into its private members for the checks that need them.

#include "instruments/dorvik-keys/editor/Editor.h"
#include "instruments/dorvik-keys/tests/KeysFixtures.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::keys
{
struct EditorAccess
{
    static auto& packs (Editor& e) { return e.packs; }
    static auto& filteredPacks (Editor& e) { return e.filteredPacks; }
    static auto& layerPeaks (Editor& e) { return e.layerPeaks; }
    static auto& keyboard (Editor& e) { return e.keyboard; }
    static auto& lastLevel (Editor& e) { return e.lastLevel; }
    static auto& sideArt (Editor& e) { return e.sideArt; }
    static auto& backdropRenders (Editor& e) { return e.backdropRenders; }
    static auto& packPath (Editor& e) { return e.packPath; }
};
} // namespace corvane::keys

namespace corvane::keys::fixtures
{
/** The first component with the id under root, root included; null when none. */
inline juce::Component* find (juce::Component& root, const juce::String& id)
{
    if (root.getComponentID() == id)
        return &root;
    for (auto* child : root.getChildren())
        if (auto* found = find (*child, id))
            return found;
    return nullptr;
}

template <typename T>
T& get (juce::Component& root, const juce::String& id)
{
    auto* component = dynamic_cast<T*> (find (root, id));
    if (component == nullptr)
        throw std::runtime_error (("no " + id).toStdString());
    return *component;
}

/** An editor of a fresh processor, with no packs installed unless a test writes some. */
struct EditorRig
{
    CleanLibrary clean;
    std::unique_ptr<Processor> processor = std::make_unique<Processor>();
    std::unique_ptr<Editor> editor;

    EditorRig() { open(); }
    ~EditorRig()
    {
        editor.reset();
        processor.reset();
    }

    void open() { editor = std::make_unique<Editor> (*processor); }

    template <typename T>
    T& get (const juce::String& id)
    {
        return fixtures::get<T> (*editor, id);
    }

    pilot::Button& button (const juce::String& id) { return get<pilot::Button> (id); }

    /** Runs the message loop until the condition holds (the polled attachments and asynchronous
        updates reach the controls through it); false after 20 s. */
    static bool dispatchUntil (const std::function<bool()>& condition)
    {
        const auto end = juce::Time::getMillisecondCounter() + 20000;
        while (!condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        return true;
    }

    float value (const char* id) { return plain (*processor, id); }
};
} // namespace corvane::keys::fixtures
