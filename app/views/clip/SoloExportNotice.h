#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mirelo
{
/** The bar the export options show while session solos are active: only soloed tracks will be
    heard, unless the user clears them here. Message thread. */
class SoloExportNotice : public juce::Component
{
public:
    std::function<void()> onClearSolos;

    explicit SoloExportNotice (const juce::String& message);

    /** Turns the bar into its confirmation and disables the button; there is no way back. */
    void markSolosCleared();
    bool areSolosCleared() const noexcept { return solosCleared; }

    juce::TextButton& getButton() noexcept { return button; }

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    juce::String message;
    bool solosCleared = false;
    juce::TextButton button { "Clear solos" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoloExportNotice)
};
} // namespace mirelo
