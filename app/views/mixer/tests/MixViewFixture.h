#pragma once

#include "app/engine/callback/Engine.h"
#include "app/engine/hosting/PluginHost.h"
#include "app/interchange/controller/ProjectController.h"
#include "app/interchange/controller/tests/ControllerTestSupport.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/mixer/MixView.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo::testing
{
/** A mixer view on a real, fresh document (its master is "mix-master"), with the status line and
    the hooks' calls recorded. */
struct MixViewFixture : public ::testing::Test
{
    QueuedDialogs* dialogs = new QueuedDialogs();
    ProjectController controller { "test", std::unique_ptr<ProjectDialogs> (dialogs) };
    Engine engine;
    MixView view { controller, engine };
    juce::StringArray statusLines;

    MixViewFixture()
    {
        view.onStatus = [this] (juce::String text) { statusLines.add (text); };
        // Tall enough for whole strips with a 90 px insert rack.
        view.setSize (900, 524);
    }

    /** Replaces the document with a new project, discarding unsaved changes. */
    void openNewProject()
    {
        controller.newProject (nullptr);
        if (!dialogs->boxes.empty())
            dialogs->answer (1);
    }

    ProjectDocument& doc() { return controller.getDocument(); }
    juce::ValueTree mixer() { return doc().getTree().getChildWithName (ids::MIXER); }
    juce::ValueTree strip (const juce::String& id) { return mixer().getChildWithProperty (ids::id, id); }

    juce::ValueTree addStrip (const juce::String& id, const juce::String& role)
    {
        auto made = doc().makeMixerStrip (id, id.toUpperCase(), role, "mix-master");
        view.refresh();
        return made;
    }

    void addInsertNode (juce::ValueTree target, const juce::String& uid, const juce::String& name = {})
    {
        juce::ValueTree insert (ids::INSERT);
        insert.setProperty (ids::id, juce::Uuid().toString(), nullptr);
        insert.setProperty (ids::uid, uid, nullptr);
        if (name.isNotEmpty())
            insert.setProperty (ids::name, name, nullptr);
        target.appendChild (insert, nullptr);
    }

    const MixView::Strip& record (const juce::String& id)
    {
        for (const auto& s : view.getStrips())
            if (s.id == id)
                return s;
        ADD_FAILURE() << "no strip " << id;
        return view.getStrips().front();
    }

    /** Selects a strip with a left click on its header, as a person would. */
    void select (const juce::String& id)
    {
        corvane::testing::click (view, record (id).header.getCentre().toFloat());
    }
};
} // namespace mirelo::testing
