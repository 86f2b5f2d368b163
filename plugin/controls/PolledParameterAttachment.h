#pragma once

#include "plugin/controls/PolledAttachmentHub.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace corvane::kit
{
/** Normalised values a control and its parameter may differ by without counting as a change. */
bool normalisedValuesMatch (float a, float b);

/** Binds a parameter to a control: the parameter listener, on whatever thread the change
    arrives, only stores the newest value and raises a flag; the hub's poll applies it on the
    message thread, at most once per tick however many changes came. */
class PolledParameterAttachment : public juce::AudioProcessorParameter::Listener,
                                  public PolledAttachmentHub::Poller
{
public:
    /** apply receives values in the parameter's real units. The initial value is not applied:
        the owner does that. Message thread. */
    PolledParameterAttachment (juce::RangedAudioParameter& parameter, std::function<void (float)> apply,
                               juce::UndoManager* undoManager);
    ~PolledParameterAttachment() override;

    /** Any thread: two atomic stores, nothing else. */
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    void poll() override;

    /** Sets the parameter to a value in its real units as one whole host gesture, in a new undo
        transaction; nothing when the parameter already holds it. Message thread. */
    void setValueAsCompleteGesture (float realValue);

    juce::RangedAudioParameter& getParameter() const noexcept { return parameter; }
    juce::UndoManager* getUndoManager() const noexcept { return undoManager; }

private:
    juce::RangedAudioParameter& parameter;
    std::function<void (float)> apply;
    juce::UndoManager* undoManager;
    std::atomic<float> latestValue;
    std::atomic<bool> pending { false };
};
} // namespace corvane::kit
