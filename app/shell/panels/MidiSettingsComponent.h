#pragma once

#include "app/engine/midi/MidiInputHub.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <vector>

namespace mirelo
{
/** One MIDI input of the MIDI page: its state light, name, status word, activity light and the
    "Enabled" toggle. */
class MidiDeviceRow final : public juce::Component
{
public:
    MidiDeviceRow();

    juce::ToggleButton toggle { "Enabled" };
    juce::String name;
    bool enabled = false;
    bool open = false;
    bool active = false;

    /** Asked with the wanted state; false springs the toggle back. */
    std::function<bool (bool)> onToggle;

    void paint (juce::Graphics& g) override;
    void resized() override;
};

/** The MIDI input page: one row per input of the hub, rebuilt when the list changes, activity
    lights updated in place, every toggle locked while the engine records. Message thread. */
class MidiSettingsComponent final : public juce::Component, private juce::Timer, private juce::AsyncUpdater
{
public:
    MidiSettingsComponent (MidiInputHub& hub, std::function<bool()> isRecording);
    ~MidiSettingsComponent() override;

    void refreshDevices();
    void refreshLock();
    /** The timer's step: the lock, then a rebuild or the activity lights. */
    void tick();
    /** Rebuilds the rows on the message loop's next turn. */
    void scheduleRefresh() { triggerAsyncUpdate(); }

    bool isLocked() const noexcept { return locked; }
    int getNumRows() const noexcept { return static_cast<int> (rows.size()); }
    MidiDeviceRow& getRow (int index) { return *rows[static_cast<size_t> (index)]; }
    juce::Label& getEmptyLabel() noexcept { return emptyLabel; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    struct Activity
    {
        std::int64_t lastCount = 0;
        double flashUntil = 0.0;
    };

    void timerCallback() override { tick(); }
    void handleAsyncUpdate() override { refreshDevices(); }
    void layoutRows();

    MidiInputHub& hub;
    std::function<bool()> isRecording;
    juce::Label emptyLabel { {}, "No MIDI devices detected" };
    juce::Viewport viewport;
    juce::Component rowContainer;
    std::vector<MidiInputHub::DeviceEntry> devices;
    std::vector<std::unique_ptr<MidiDeviceRow>> rows;
    std::map<juce::String, Activity> activity;
    bool locked = false;
};
} // namespace mirelo
