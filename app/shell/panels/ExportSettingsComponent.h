#pragma once

#include "app/interchange/audio/LameEncoder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mirelo
{
/** The MP3 encoder page: the stored override, where the encoder was found, and the buttons to
    choose or clear the override. Message thread. */
class ExportSettingsComponent final : public juce::Component
{
public:
    ExportSettingsComponent();

    void refresh();
    void chooseExecutable();
    void clearOverride();

    /** Finds the encoder; this machine's search unless a test replaces it. */
    std::function<LameLocation()> locate = [] { return locateLame(); };

    juce::Label& getOverrideLabel() noexcept { return overrideLabel; }
    juce::Label& getStatusLabel() noexcept { return statusLabel; }
    juce::TextButton& getClearButton() noexcept { return clearButton; }
    juce::FileChooser* getChooser() const noexcept { return chooser.get(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    juce::Label overrideLabel, statusLabel;
    juce::TextButton locateButton { "Locate LAME..." }, clearButton { "Clear override" };
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ExportSettingsComponent)
};
} // namespace mirelo
