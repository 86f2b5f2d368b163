#pragma once

#include "app/interchange/controller/ProjectController.h"
#include "app/interchange/controller/tests/ControllerTestSupport.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/pianoroll/PianoRollView.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo::testing
{
/** A piano roll on pattern "p1" (3840 ticks) with instruments "c1" (the target) and "c2". The
    grid is 400 x 256 px at 0.1 px per tick and 16 px per row, top note 84, so tick t lies at
    x = 52 + t / 10 and note n at y = 32 + 16 * (84 - n). */
struct PianoRollFixture : public ::testing::Test
{
    QueuedDialogs* dialogs = new QueuedDialogs();
    ProjectController controller { "test", std::unique_ptr<ProjectDialogs> (dialogs) };
    PianoRollView view { &controller };
    juce::StringArray statusLines;
    bool editable = true;
    juce::ValueTree pattern, part, otherPart;

    PianoRollFixture()
    {
        view.onStatus = [this] (const juce::String& text) { statusLines.add (text); };
        view.canEdit = [this] { return editable; };
        pattern = doc().addPattern ("p1", "Pattern 1", 3840, {});
        doc().addChannel ("c1", "Lead", {}, 60, {});
        doc().addChannel ("c2", "Bass", {}, 48, {});
        part = doc().findOrAddPart (pattern, "c1");
        otherPart = doc().findOrAddPart (pattern, "c2");
        doc().getUndoManager().clearUndoHistory();
        view.setSize (464, 340);
        view.setTarget ("p1", "c1");
    }

    ProjectDocument& doc() { return controller.getDocument(); }
    juce::ValueTree notes() { return part.getChildWithName (ids::NOTES); }
    juce::ValueTree note (int index) { return notes().getChild (index); }

    /** A note put in place as set-up, outside the undo history. */
    void add (juce::int64 t, int d, int n = 72, int v = 100)
    {
        doc().addNote (part, t, d, n, v);
        doc().getUndoManager().clearUndoHistory();
    }

    static float xAt (juce::int64 tick) { return 52.0f + (float) tick / 10.0f; }
    static float yAt (int n) { return 32.0f + 16.0f * (float) (84 - n) + 8.0f; }

    juce::StringArray transactions()
    {
        return corvane::testing::undoTransactionNames (doc().getUndoManager());
    }

    /** Press, one drag step and release, with the same modifiers throughout. */
    void drag (juce::Point<float> from, juce::Point<float> to,
               juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        corvane::testing::mouseDown (view, from, mods);
        corvane::testing::mouseDrag (view, from, to, mods);
        corvane::testing::mouseUp (view, from, to, mods);
    }

    static juce::ModifierKeys with (int flags)
    {
        return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | flags);
    }
};
} // namespace mirelo::testing
