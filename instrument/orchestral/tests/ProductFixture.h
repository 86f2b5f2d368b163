#pragma once

// A product's processor without a pack and its orchestral editor, with the menus kept for the test
// to answer, and what the face tests read of a painted editor.

#include "instrument/orchestral/tests/OrchestralFixture.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace corvane::orchestral::testing
{
/** The product's processor over an empty factory root and its editor, in the given theme. */
template <typename ProductProcessor, typename ProductEditor>
struct ProductRig
{
    explicit ProductRig (tokens::Theme theme = 0)
        : savedTheme (tokens::currentTheme())
    {
        tokens::setTheme (theme);
        processor = std::make_unique<ProductProcessor> (emptyRoot);
        editor = std::make_unique<ProductEditor> (*processor);
        // The editor's look-and-feel scope applies whatever appearance an earlier test stored.
        tokens::setTheme (theme);
        editor->menus = [this] (plugin::MenuWithAnswer request, juce::Component& anchor, int width) {
            shown.push_back ({ std::move (request), &anchor, width });
        };
    }
    ~ProductRig()
    {
        editor.reset();
        processor.reset();
        emptyRoot.deleteRecursively();
        tokens::setTheme (savedTheme);
    }

    /** The target of the id, and of the label too when one is given; null for none. */
    drawing::Target* find (const juce::String& id, const juce::String& label = {}) const
    {
        for (auto& t : editor->targetList())
            if (t->getComponentID() == id &&
                (label.isEmpty() || t->getTitle() == label || t->getTooltip() == label))
                return t.get();
        return nullptr;
    }

    drawing::Target& target (const juce::String& id, const juce::String& label = {}) const
    {
        auto* t = find (id, label);
        EXPECT_NE (t, nullptr) << id;
        return t != nullptr ? *t : *editor->targetList().front();
    }

    void click (const juce::String& id, const juce::String& label = {}) const
    {
        auto& t = target (id, label);
        ASSERT_TRUE (t.action) << id;
        t.action();
    }

    /** Answers the last menu with an item id. */
    void answer (int item)
    {
        ASSERT_FALSE (shown.empty());
        auto menu = std::move (shown.back());
        shown.clear();
        menu.request.answer (item);
    }

    float value (const juce::String& id) const
    {
        return processor->parameterState().getRawParameterValue (id)->load();
    }
    void set (const juce::String& id, float plain) const
    {
        auto* p = processor->parameterState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    tokens::Theme savedTheme;
    OwnPresetFolder presetFolder;
    juce::File emptyRoot = juce::File::createTempFile ("orchestral-editor-root");
    std::unique_ptr<ProductProcessor> processor;
    std::unique_ptr<ProductEditor> editor;
    std::vector<ShownMenu> shown;
};

/** The menu's item texts joined with "|". */
inline juce::String menuItems (const juce::PopupMenu& menu);

/** Checks of what a click on one target does, for a product's table of targets. */
template <typename Rig>
struct TargetChecks
{
    using Check = std::function<void (Rig&, drawing::Target&)>;

    /** The click shows the page, from the page away. */
    static Check showsPage (int page, int away)
    {
        return [page, away] (Rig& rig, drawing::Target& t)
        {
            rig.editor->pages().show (page == 0 ? away : 0);
            t.action();
            EXPECT_EQ (rig.editor->pages().current, page) << t.getComponentID();
        };
    }

    static Check filters (juce::String category)
    {
        return [category] (Rig& rig, drawing::Target& t)
        {
            t.action();
            EXPECT_EQ (rig.editor->categoryFilter(), category) << t.getComponentID();
        };
    }

    /** A menu of exactly these items at the target. */
    static Check menuOf (juce::String items)
    {
        return [items] (Rig& rig, drawing::Target& t)
        {
            t.action();
            ASSERT_EQ (rig.shown.size(), 1u) << t.getComponentID();
            EXPECT_EQ (menuItems (rig.shown.back().request.menu), items) << t.getComponentID();
            EXPECT_EQ (rig.shown.back().anchor, &t);
        };
    }

    /** No action: the target stays as the scene made it. */
    static Check nothing()
    {
        return [] (Rig&, drawing::Target& t)
        {
            EXPECT_FALSE (t.action) << t.getComponentID();
            EXPECT_FALSE (t.isEnabled()) << t.getComponentID();
            EXPECT_EQ (t.getTooltip(), "Not connected yet") << t.getComponentID();
        };
    }
};

juce::String menuItems (const juce::PopupMenu& menu)
{
    juce::StringArray names;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        names.add (it.getItem().text);
    return names.joinIntoString ("|");
}

/** A painted editor read in design units. */
struct FaceView
{
    juce::Image image;
    float scale;

    juce::Rectangle<int> map (juce::Rectangle<float> design) const
    {
        return (design * scale).getSmallestIntegerContainer();
    }
    juce::Colour at (juce::Point<float> design) const
    {
        return image.getPixelAt ((int) (design.x * scale), (int) (design.y * scale));
    }
    /** The pixels of the area within tolerance of the colour. */
    int count (juce::Rectangle<float> design, juce::Colour colour, int tolerance) const
    {
        const auto area = map (design).getIntersection (image.getBounds());
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += near (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;
        return n;
    }
};

inline FaceView viewOf (Editor& editor)
{
    return { editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f), editor.faceScale() };
}

/** Opens and closes the product's editor three times from its processor while an audio thread
    renders blocks; each opens at the size. */
template <typename ProductProcessor>
void openAndCloseWhileAudioRuns (juce::Point<int> size)
{
    OwnPresetFolder presets;
    const auto root = juce::File::createTempFile ("orchestral-editor-audio");
    {
        ProductProcessor processor (root);
        processor.prepareToPlay (48000.0, 256);
        std::atomic<bool> running { true };
        std::atomic<int> blocks { 0 };
        std::thread audio (
            [&]
            {
                juce::AudioBuffer<float> buffer (2, 256);
                juce::MidiBuffer midi;
                while (running.load())
                {
                    buffer.clear();
                    processor.processBlock (buffer, midi);
                    blocks.fetch_add (1);
                }
            });
        for (int i = 0; i < 3; ++i)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
            EXPECT_NE (editor, nullptr);
            if (editor == nullptr)
                break;
            EXPECT_EQ (editor->getWidth(), size.x);
            EXPECT_EQ (editor->getHeight(), size.y);
            processor.editorBeingDeleted (editor.get());
        }
        // At least one block ran beside the editors.
        while (blocks.load() == 0)
            std::this_thread::yield();
        running.store (false);
        audio.join();
    }
    root.deleteRecursively();
}
} // namespace corvane::orchestral::testing
