/*
 * Joins a project controller to a running engine whose device is driven by hand, so recording
 * flows can be tested without sound hardware or windows. The constructor starts the device, opens
 * its input and fills the hooks; each hook stores what it was given in a field. A test pushes
 * audio with play and then reads those fields or the arrangement.
 */
#pragma once

#include "app/engine/callback/tests/EngineRig.h"
#include "app/engine/recording/tests/TakeTestSupport.h"
#include "app/interchange/controller/tests/ControllerTestSupport.h"
#include "app/project/document/ProjectIds.h"
#include "app/shell/flows/AudioRecordingFlow.h"

namespace mirelo::testing
{
/** A real controller and an engine on the virtual device with its input open, with the hooks a
    window would give the recording flows, recorded for the test. */
struct RecordingRig : ControllerHarness
{
    RecordingRig()
    {
        // The device has to be running before its input is opened. The remembered name and
        // channels, here 0 and 1, are set before enableAudioInput because that call is passed only
        // an on/off flag.
        rig.startAccepted();
        rig.engine->rememberedInputName = "In A";
        rig.engine->rememberedInputChannels.setRange (0, 2, true);
        juce::String error;
        EXPECT_TRUE (rig.engine->enableAudioInput (true, error)) << error;
        rig.accept();
        rig.publish (0, 0, false);
        rig.engine->inputOptIn = true;

        hooks.postStatus = [this] (const juce::String& text, int) { statuses.add (text); };
        hooks.showArmed = [this] (bool on) { recordLit = on; };
        hooks.setModeChangeable = [this] (bool on) { chipsEnabled = on; };
        hooks.showSettings = [this] (int page) { settingsPage = page; };
        hooks.selectClip = [this] (const juce::ValueTree& clip) { selectedClip = clip; };
        // The menu is kept instead of shown. A test picks an item by calling answerMenu with its
        // result.
        hooks.showMenu = [this] (juce::PopupMenu menu, std::function<void (int)> onResult)
        {
            shownMenu = std::move (menu);
            answerMenu = std::move (onResult);
        };
        hooks.snappedPlayheadTick = [this] { return playheadTick; };
    }

    juce::String lastStatus() const
    {
        return statuses.isEmpty() ? juce::String() : statuses[statuses.size() - 1];
    }

    /** Plays seconds of a constant input level through the device's callback. */
    void play (double seconds, float level = 0.5f)
    {
        auto* device = rig.device();
        ASSERT_NE (device, nullptr);
        rig.engine->playing = true;
        // The length is cut to whole blocks of 256 samples: one second at 48000 Hz is 187.5
        // blocks, so 187 are played.
        const auto blocks = (int) (seconds * rig.engine->deviceSampleRate / 256.0);
        for (int b = 0; b < blocks; ++b)
        {
            // The input is filled again for each block, so nothing that process does to the buffer
            // reaches the next one.
            for (int c = 0; c < device->input.getNumChannels(); ++c)
                juce::FloatVectorOperations::fill (device->input.getWritePointer (c), level, 256);
            ASSERT_TRUE (device->process (256));
        }
        rig.engine->playing = false;
    }

    /** Every clip of the arrangement, track by track. */
    std::vector<juce::ValueTree> audioClips()
    {
        std::vector<juce::ValueTree> clips;
        // Only ITEM children count, and they are taken whatever their itemType; other children of
        // a track are skipped.
        for (const auto& track : arrangement())
            for (const auto& item : track)
                if (item.hasType (ids::ITEM))
                    clips.push_back (item);
        return clips;
    }

    juce::ValueTree arrangement()
    {
        return controller->getDocument().getTree().getChildWithName (ids::ARRANGEMENT);
    }

    EngineRig rig;
    RecordingHooks hooks;
    juce::StringArray statuses;
    bool recordLit = false, chipsEnabled = true;
    // -1 means that no settings page has been asked for.
    int settingsPage = -1;
    juce::ValueTree selectedClip;
    juce::PopupMenu shownMenu;
    std::function<void (int)> answerMenu;
    juce::int64 playheadTick = 0;
};
} // namespace mirelo::testing
