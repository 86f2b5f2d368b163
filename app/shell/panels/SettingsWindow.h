#pragma once

#include "app/shell/panels/AppearanceSettingsComponent.h"
#include "app/shell/panels/AudioSettingsComponent.h"
#include "app/shell/panels/CreditsSettingsComponent.h"
#include "app/shell/panels/ExportSettingsComponent.h"
#include "app/shell/panels/MidiSettingsComponent.h"
#include "app/shell/panels/SettingsSection.h"

#include <array>
#include <functional>

namespace mirelo
{
/** The five tabs on the left and the page of the current section beside them. */
class SettingsContent final : public juce::Component
{
public:
    explicit SettingsContent (Engine& engine);

    void showSection (SettingsSection section);
    SettingsSection getSection() const noexcept { return section; }

    juce::TextButton& getTab (int index) { return tabs[static_cast<size_t> (index)]; }
    juce::Component& getPage (int index);

    AudioSettingsComponent audio;
    MidiSettingsComponent midi;
    ExportSettingsComponent exportPage;
    AppearanceSettingsComponent appearance;
    CreditsSettingsComponent credits;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::array<juce::TextButton, 5> tabs;
    SettingsSection section = SettingsSection::audio;
};

/** The application's settings window: one at a time, owned by the main component, which sets
    onClose and deletes the window later. */
class SettingsWindow final : public juce::DocumentWindow
{
public:
    SettingsWindow (Engine& engine, SettingsSection section);
    ~SettingsWindow() override;

    void showSection (SettingsSection section);
    void refreshDeviceLocks();
    void midiDevicesChanged();

    SettingsContent& getContent() noexcept { return *content; }

    std::function<void()> onClose;
    void closeButtonPressed() override;

private:
    SettingsContent* content = nullptr;
};
} // namespace mirelo
