#pragma once

#include "plugin/controls/PolledParameterAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

namespace corvane::kit
{
/** Binds a toggle button to a switch parameter: the button shows the value at once and follows
    the parameter through the polled hub without writing back; a click writes 1 or 0 as one whole
    gesture. Destroy it before its button. Message thread. */
class PolledButtonAttachment : private juce::Button::Listener
{
public:
    /** The parameter must exist in the tree. */
    PolledButtonAttachment (juce::Button& button, juce::AudioProcessorValueTreeState& tree,
                            const juce::String& parameterId);
    ~PolledButtonAttachment() override;

    /** A new attachment, or null when the tree has no parameter of that id. */
    static std::unique_ptr<PolledButtonAttachment>
    attach (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, juce::Button& button);

    PolledParameterAttachment& getAttachment() { return *attachment; }

private:
    void applyFromParameter (float value);
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    bool updating = false;
    std::optional<PolledParameterAttachment> attachment;
};
} // namespace corvane::kit
