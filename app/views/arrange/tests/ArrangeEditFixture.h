#pragma once

#include "app/library/settings/AppearanceSettings.h"
#include "app/views/arrange/tests/ArrangeTestSupport.h"
#include "app/views/arrange/tests/ArrangeViewFixture.h"

namespace mirelo::testing
{
/** An arrange view with two tracks, a pattern "p1" of 3840 ticks with one instrument, a clip of
    it on the first track from beat 2 (tick 960, 1920 long), the status lines and the hooks' calls
    recorded. Zoomed so that one pixel is 10 ticks: the clip spans x 268 to 460. At 960 ppq and
    1/16 snapping, one grid step is 240 ticks. */
struct ArrangeEditFixture : public ArrangeViewFixture
{
    bool settingsCleared = (writeKeyValueMap ("arrangeLaneHeights", {}, {}), true);
    juce::StringArray statusLines, notices;
    bool editable = true;
    juce::ValueTree first, second, pattern, clip;

    ArrangeEditFixture()
    {
        view.onStatus = [this] (const juce::String& text) { statusLines.add (text); };
        view.onNotice = [this] (const juce::String& text) { notices.add (text); };
        view.canEdit = [this] { return editable; };
        first = addTrack ("Drums");
        second = addTrack ("Bass");
        pattern = doc().addPattern ("p1", "Beat", 3840, {});
        doc().addChannel ("kick", "Kick", {}, 36, {});
        doc().findOrAddPart (pattern, "kick");
        clip = addPatternClip (first, "p1", 960, 1920);
        view.currentPatternId = "p1";
        view.pixelsPerBeat = 96.0;
        doc().getUndoManager().clearUndoHistory();
        view.refreshFromProject();
    }

    juce::StringArray history() { return corvane::testing::undoTransactionNames (doc().getUndoManager()); }
    juce::String tree() { return project().toXmlString(); }

    const ArrangeView::TrackRow& row (int index) { return view.getTracks()[static_cast<size_t> (index)]; }

    const ArrangeView::ClipRow& rowOf (const juce::ValueTree& item)
    {
        for (const auto& c : view.getClips())
            if (c.item == item)
                return c;
        ADD_FAILURE() << "no clip row";
        return view.getClips().front();
    }

    juce::Point<float> at (int x, int y) { return { static_cast<float> (x), static_cast<float> (y) }; }

    /** Press, one drag step and release, as a person drags. */
    void drag (juce::Point<float> from, juce::Point<float> to,
               juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        corvane::testing::mouseDown (view, from, mods);
        corvane::testing::mouseDrag (view, from, to, mods);
        corvane::testing::mouseUp (view, from, to, mods);
    }

    juce::int64 startOf (const juce::ValueTree& item) { return static_cast<juce::int64> (item[ids::start]); }

    void doubleClick (juce::Point<float> p)
    {
        const auto time = juce::Time::getCurrentTime();
        view.mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                                                 juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f,
                                                 0.0f, 0.0f, &view, &view, time, p, time, 2, false));
    }

    /** A refused edit: it posts its sentence and leaves tree and undo history as they were. */
    struct Refusal
    {
        const char* action;
        std::function<void()> act;
        const char* sentence;
    };
    void expectRefused (const Refusal& refusal)
    {
        SCOPED_TRACE (refusal.action);
        statusLines.clear();
        const auto before = tree();
        const auto steps = history();
        refusal.act();
        EXPECT_EQ (statusLines.joinIntoString ("|"), refusal.sentence);
        EXPECT_EQ (tree(), before);
        EXPECT_EQ (history(), steps);
    }

    /** Runs the last menu's answer as if the entry had been chosen. */
    void choose (int itemId)
    {
        ASSERT_TRUE (view.lastMenu.has_value());
        view.lastMenu->onResult (itemId);
    }

    /** The entries of a menu, submenus flattened, by item id. */
    struct Entry
    {
        juce::String text;
        bool enabled = false, ticked = false, custom = false;
    };
    static std::map<int, Entry> entries (const juce::PopupMenu& menu)
    {
        std::map<int, Entry> found;
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& item = it.getItem();
            if (item.itemID != 0)
                found[item.itemID] = { item.text, item.isEnabled, item.isTicked,
                                       item.customComponent != nullptr };
        }
        return found;
    }
    static juce::StringArray texts (const juce::PopupMenu& menu)
    {
        juce::StringArray all;
        for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
            if (!it.getItem().isSeparator)
                all.add (it.getItem().text);
        return all;
    }
};
} // namespace mirelo::testing
