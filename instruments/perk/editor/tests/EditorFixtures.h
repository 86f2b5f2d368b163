#pragma once

// A qPerk with the seed pack in a temporary library, and its face built over it.

#include "instruments/perk/editor/Face.h"
#include "instruments/perk/tests/PerkFixtures.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace corvane::perk::fixtures
{
using Face = Editor::Face;

struct FaceRig
{
    explicit FaceRig (bool withPack = true)
        : rig (withPack)
    {
        EXPECT_TRUE (rig.loaded);
        face = std::make_unique<Face> (*rig.perk);
    }

    Processor& processor() { return *rig.perk; }

    /** Every note waiting in the on-screen queue, note-offs as negative keys. */
    std::vector<int> queuedNotes()
    {
        std::vector<int> notes;
        melodic::UiNote n;
        while (rig.perk->takeNote (n))
            notes.push_back (n.noteOff ? -n.note : n.note);
        return notes;
    }

    LoadedPerk rig;
    std::unique_ptr<Face> face;
};

/** Clicks the button as the framework does, asynchronously, and waits for its action. */
inline void press (juce::Button& button)
{
    bool done = false;
    const auto action = button.onClick;
    button.onClick = [&]
    {
        if (action)
            action();
        done = true;
    };
    button.triggerClick();
    EXPECT_TRUE (corvane::testing::runMessagesUntil ([&] { return done; })) << button.getTitle();
    button.onClick = action;
}

/** The folder chooser a test answers with a folder of its choice. */
struct AnsweringChooser : melodic::PackFolderChooser
{
    explicit AnsweringChooser (juce::File answerToGive, juce::String* titleSeen)
        : answer (std::move (answerToGive))
        , title (titleSeen)
    {
    }
    void chooseFolder (const juce::String& t, const juce::File&,
                       std::function<void (const juce::File&)> done) override
    {
        *title = t;
        done (answer);
    }
    juce::File answer;
    juce::String* title;
};
} // namespace corvane::perk::fixtures
