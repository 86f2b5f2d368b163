#pragma once

#include "plugin/controls/PolledParameterAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

namespace corvane::kit
{
/** Binds a combo box to a choice or integer parameter: item i of n stands for the normalised
    value i / (n − 1). The box shows the value at once and follows the parameter through the
    polled hub without writing back; a user choice is one whole gesture. Destroy it before its
    box. Message thread. */
class PolledComboBoxAttachment : private juce::ComboBox::Listener
{
public:
    /** The parameter must exist in the tree. */
    PolledComboBoxAttachment (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                              juce::ComboBox& box);
    ~PolledComboBoxAttachment() override;

    /** A new attachment, or null when the tree has no parameter of that id. */
    static std::unique_ptr<PolledComboBoxAttachment>
    attach (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, juce::ComboBox& box);

private:
    void applyFromParameter (float value);
    void comboBoxChanged (juce::ComboBox*) override;

    juce::RangedAudioParameter& parameter;
    juce::ComboBox& box;
    bool ignoreCallbacks = false;
    std::optional<PolledParameterAttachment> attachment;
};
} // namespace corvane::kit
