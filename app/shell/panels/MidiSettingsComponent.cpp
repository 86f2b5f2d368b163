/*
 * Lists the MIDI inputs with a switch, a status and an activity light for each, and locks the
 * switches during a recording. refreshDevices builds one row per device from the hub's list. After
 * that, tick compares a new list with the stored one: a change in the devices leads to a rebuild
 * through the async update, while mere traffic only updates the existing rows. The vectors devices
 * and rows run in parallel, so the same index must mean the same device in both. Switch clicks go
 * to the hub, and a refused one is undone in the row.
 */
#include "app/shell/panels/MidiSettingsComponent.h"

#include "app/shell/panels/SettingsPageText.h"
#include "design/app/SoftPainters.h"
#include "design/tokens/Palette.h"

namespace mirelo
{
namespace
{
bool sameListing (const MidiInputHub::DeviceEntry& a, const MidiInputHub::DeviceEntry& b)
{
    // activityCount is left out on purpose: it moves with the traffic, and comparing it would
    // rebuild the rows whenever a message arrived.
    return a.identifier == b.identifier && a.name == b.name && a.enabled == b.enabled && a.open == b.open;
}
} // namespace

MidiDeviceRow::MidiDeviceRow()
{
    toggle.onClick = [this]
    {
        // A handler that returns false has refused the change. The button has flipped by then, so
        // it goes back to the last state taken from the hub.
        if (onToggle && !onToggle (toggle.getToggleState()))
            toggle.setToggleState (enabled, juce::dontSendNotification);
    };
    addAndMakeVisible (toggle);
}

void MidiDeviceRow::resized()
{
    toggle.setBounds (getWidth() - 100, (getHeight() - 24) / 2, 88, 24);
}

void MidiDeviceRow::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    soft::fillSoftRect (g, getLocalBounds().toFloat().reduced (3.0f), 10.0f, { 5.0f, 3.0f }, palette::raised,
                        palette::surface);

    // Centres the 8-pixel light: a row 58 high gives 25, so it spans 25 to 33 and its glow 22.5 to
    // 35.5.
    const float cy = static_cast<float> (h) / 2.0f - 4.0f;
    if (enabled)
    {
        // An enabled device that is not open gets the record colour, matching the "Unavailable"
        // text below.
        const auto light = open ? palette::activity : palette::record;
        g.setColour (light.withAlpha (0.4f));
        g.fillEllipse (9.5f, cy - 2.5f, 13.0f, 13.0f);
        g.setColour (light);
    }
    else
    {
        g.setColour (palette::indicatorOff);
    }
    g.fillEllipse (12.0f, cy, 8.0f, 8.0f);

    // Up to 150 pixels are kept for the light and the switch. A width of 400 leaves 340 - 150 =
    // 190 for text, and one of 180 leaves 120 - 120 = 0, never less.
    const int textWidth = juce::jmax (0, w - 60) - juce::jmin (150, juce::jmax (0, w - 60));
    const int nameHeight = juce::jmin (20, juce::jmax (0, h - 10));
    drawPageText (g, name, palette::text, 13.0f, true, { 30, 5, textWidth, nameHeight });
    const auto status = !enabled ? "Disabled" : (open ? "Connected" : "Unavailable");
    drawPageText (g, status, palette::faint, 10.5f, false,
                  { 30, 5 + nameHeight, textWidth, h - 3 - (5 + nameHeight) });

    const auto actColour = active ? palette::highlight : palette::edge;
    g.setColour (actColour);
    g.fillEllipse (static_cast<float> (toggle.getX() - 42), cy, 8.0f, 8.0f);
    drawPageText (g, "ACT", active ? palette::highlight : palette::faint, 9.0f, true,
                  { toggle.getX() - 31, h / 2 - 8, 26, 16 });
}

//==============================================================================
MidiSettingsComponent::MidiSettingsComponent (MidiInputHub& h, std::function<bool()> recording)
    : hub (h)
    , isRecording (std::move (recording))
{
    emptyLabel.setJustificationType (juce::Justification::centred);
    addChildComponent (emptyLabel);
    viewport.setScrollBarsShown (true, false);
    lookAndFeelChanged();
    // The false keeps ownership with this class; the container is a member and must not be deleted
    // by the viewport.
    viewport.setViewedComponent (&rowContainer, false);
    addChildComponent (viewport);
    // An empty isRecording counts as not recording. The flag is set before refreshDevices, which
    // passes it on to the rows.
    locked = isRecording && isRecording();
    refreshDevices();
    startTimerHz (30);
}

MidiSettingsComponent::~MidiSettingsComponent()
{
    // The timer stops first because a tick could trigger another update after the cancel. The
    // viewport then lets go of the container before the members are destroyed.
    stopTimer();
    cancelPendingUpdate();
    viewport.setViewedComponent (nullptr, false);
}

void MidiSettingsComponent::lookAndFeelChanged()
{
    emptyLabel.setColour (juce::Label::textColourId, palette::muted);
    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, palette::edge);
}

void MidiSettingsComponent::refreshDevices()
{
    devices = hub.deviceList();
    rows.clear();
    for (const auto& device : devices)
    {
        // Starts from the present count, so messages that came in before the row was built do not
        // make it flash.
        activity[device.identifier] = { device.activityCount, 0.0 };
        auto row = std::make_unique<MidiDeviceRow>();
        row->name = device.name;
        row->enabled = device.enabled;
        row->open = device.open;
        row->toggle.setToggleState (device.enabled, juce::dontSendNotification);
        // The identifier is copied, because the loop's device refers into a vector that the next
        // refresh replaces.
        row->onToggle = [this, identifier = device.identifier] (bool wanted)
        {
            // Asked again on the click, since the locked flag is only as recent as the last tick.
            if (isRecording && isRecording())
                return false;
            hub.setDeviceEnabled (identifier, wanted);
            return true;
        };
        row->setEnabled (!locked);
        rowContainer.addAndMakeVisible (*row);
        rows.push_back (std::move (row));
    }
    emptyLabel.setVisible (rows.empty());
    viewport.setVisible (!rows.empty());
    resized();
    repaint();
}

void MidiSettingsComponent::refreshLock()
{
    const bool nowLocked = isRecording && isRecording();
    if (nowLocked == locked)
        return;
    locked = nowLocked;
    for (auto& row : rows)
        row->setEnabled (!locked);
    repaint();
}

void MidiSettingsComponent::tick()
{
    refreshLock();
    const auto listed = hub.deviceList();
    // Equal sizes are settled first, which keeps the index valid for both lists. Devices are
    // compared by position, so a new order also counts as a change.
    bool changed = listed.size() != devices.size();
    for (size_t i = 0; !changed && i < listed.size(); ++i)
        changed = !sameListing (listed[i], devices[i]);
    if (changed)
    {
        // The stored list stays as it is, so later ticks find the same change until refreshDevices
        // has run; triggers still pending merge into one callback. Returning here avoids indexing
        // rows that no longer match.
        triggerAsyncUpdate();
        return;
    }

    const auto now = juce::Time::getMillisecondCounterHiRes();
    for (size_t i = 0; i < listed.size(); ++i)
    {
        const auto& device = listed[i];
        auto& record = activity[device.identifier];
        // A count going from 41 to 42 at 1000 ms lights the row until 1150 ms, and a later message
        // extends that. A count that falls only resets the baseline.
        if (record.lastCount < device.activityCount)
            record.flashUntil = now + 150.0;
        record.lastCount = device.activityCount;

        auto& row = *rows[i];
        const bool active = now < record.flashUntil && device.open;
        // Worked out before the fields are overwritten, so an unchanged row is not painted again
        // 30 times a second.
        const bool repaintRow = row.name != device.name || row.enabled != device.enabled ||
                                row.open != device.open || row.active != active;
        row.name = device.name;
        row.enabled = device.enabled;
        row.open = device.open;
        row.active = active;
        row.toggle.setToggleState (device.enabled, juce::dontSendNotification);
        if (repaintRow)
            row.repaint();
        devices[i] = device;
    }
}

void MidiSettingsComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (palette::panel);
    drawPageText (g, "MIDI Inputs", palette::text, 18.0f, true, { 18, 12, w - 36, 26 });
    drawPageText (g, "Connected controllers update live. Disable loopback or unused ports here.",
                  palette::muted, 12.0f, false, { 18, 40, w - 36, 22 });
    if (locked)
        drawPageText (g, "Device controls are locked while recording.", palette::danger, 12.0f, false,
                      { 18, h - 30, w - 36, 20 });
}

void MidiSettingsComponent::resized()
{
    auto area = getLocalBounds().reduced (18);
    area.removeFromTop (56);
    emptyLabel.setBounds (area);
    viewport.setBounds (area);
    // Comes after the viewport has its bounds, because the rows are sized from its visible area.
    layoutRows();
}

void MidiSettingsComponent::layoutRows()
{
    const auto count = static_cast<int> (rows.size());
    // Rows sit 64 apart and are 58 high, which leaves gaps of 6. Three rows need 192, and the
    // container grows to the viewport's height if that is larger.
    rowContainer.setSize (juce::jmax (100, viewport.getMaximumVisibleWidth()),
                          juce::jmax (64 * count, viewport.getMaximumVisibleHeight()));
    for (int k = 0; k < count; ++k)
        rows[static_cast<size_t> (k)]->setBounds (0, 64 * k, rowContainer.getWidth(), 58);
}
} // namespace mirelo
