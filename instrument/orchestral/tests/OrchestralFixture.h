#pragma once

// The orchestral editor over the test instrument, with its menus captured, and the logs the
// tests read.

#include "design/tokens/Theme.h"
#include "instrument/orchestral/tests/OrchestralScene.h"
#include "plugin/controls/tests/MouseDrag.h"
#include "plugin/drawing/tests/DrawingTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::orchestral::testing
{
using drawing::testing::near;
using drawing::testing::saveArtifact;
using drawing::testing::ThemeGuard;

/** A menu the editor asked to show, kept for the test to answer. */
struct ShownMenu
{
    plugin::MenuWithAnswer request;
    juce::Component* anchor = nullptr;
    int minimumWidth = 0;
};

/** Parameter gestures and value changes in order, as "begin id", "set id", "end id". */
class GestureLog : public juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureLog (juce::AudioProcessor& watched)
        : processor (watched)
    {
        for (auto* p : processor.getParameters())
            p->addListener (this);
    }
    ~GestureLog() override
    {
        for (auto* p : processor.getParameters())
            p->removeListener (this);
    }

    void parameterValueChanged (int index, float) override { events.push_back ("set " + idOf (index)); }
    void parameterGestureChanged (int index, bool starting) override
    {
        events.push_back ((starting ? "begin " : "end ") + idOf (index));
    }

    std::vector<juce::String> events;

private:
    juce::String idOf (int index) const
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
        return p != nullptr ? p->getParameterID() : juce::String();
    }

    juce::AudioProcessor& processor;
};

/** An instrument and its editor with menus captured, in the given theme. */
struct EditorFixture
{
    explicit EditorFixture (tokens::Theme theme = 0)
        : savedTheme (tokens::currentTheme())
    {
        tokens::setTheme (theme);
        editor = std::make_unique<Editor> (playerFor (instrument, notes), testConstants());
        // The editor's look-and-feel scope applies whatever appearance an earlier test stored.
        tokens::setTheme (theme);
        editor->menus = [this] (plugin::MenuWithAnswer request, juce::Component& anchor, int width) {
            shown.push_back ({ std::move (request), &anchor, width });
        };
        editor->saves =
            [this] (juce::Component& owner, presets::PresetLibrary&, std::function<void()> afterSave)
        {
            saveOwner = &owner;
            saved = std::move (afterSave);
        };
    }
    ~EditorFixture()
    {
        editor.reset();
        tokens::setTheme (savedTheme);
    }

    drawing::Target& target (const juce::String& id) const
    {
        for (auto& t : editor->targetList())
            if (t->getComponentID() == id)
                return *t;
        ADD_FAILURE() << "no target " << id;
        return *editor->targetList().front();
    }

    void click (const juce::String& id) const
    {
        auto& t = target (id);
        ASSERT_TRUE (t.action) << id;
        t.action();
    }

    /** Answers the last menu with an item id. */
    void answer (int itemId)
    {
        ASSERT_FALSE (shown.empty());
        auto menu = std::move (shown.back());
        shown.pop_back();
        menu.request.answer (itemId);
    }

    tokens::Theme savedTheme;
    TestInstrument instrument;
    NoteLog notes;
    std::unique_ptr<Editor> editor;
    std::vector<ShownMenu> shown;
    juce::Component* saveOwner = nullptr;
    std::function<void()> saved; ///< what the Save dialog runs after saving
};
} // namespace corvane::orchestral::testing
