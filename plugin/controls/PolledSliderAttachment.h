#pragma once

#include "plugin/controls/PolledParameterAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::kit
{
/** Binds a slider to a parameter through a polled attachment: user drags become one host
    gesture and, with an undo manager, one undo transaction each; values set from the parameter
    or by snapping never travel back to it. Destroy it before its slider. Message thread. */
class PolledSliderAttachment : private juce::Slider::Listener
{
public:
    using SnapFunction = std::function<double (double)>;

    PolledSliderAttachment (juce::RangedAudioParameter& parameter, juce::Slider& slider,
                            juce::UndoManager* undoManager = nullptr);
    ~PolledSliderAttachment() override;

    /** Maps a slider value to the value it should show, such as a whole number; may be empty. */
    void setSnapFunction (SnapFunction snapFunction) { snap = std::move (snapFunction); }

    PolledParameterAttachment& getAttachment() { return *attachment; }

private:
    void applyFromParameter (float value);
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    juce::Slider& slider;
    bool ignoreCallbacks = false;
    SnapFunction snap;
    std::optional<PolledParameterAttachment> attachment;
};

/** The owners' deleter, so editors can hold attachments in owning pointers. */
void destroyPolledSliderAttachment (PolledSliderAttachment* attachment);

struct PolledSliderAttachmentDeleter
{
    void operator() (PolledSliderAttachment* attachment) const { destroyPolledSliderAttachment (attachment); }
};

using PolledSliderAttachmentPtr = std::unique_ptr<PolledSliderAttachment, PolledSliderAttachmentDeleter>;

/** Rebinds a slot: the old attachment is destroyed first, so it no longer listens while makeNext
    builds the new one on the same slider (whose first value would otherwise be written into the
    old parameter); then the slot holds what makeNext returned. Message thread. */
void resetSliderAttachment (PolledSliderAttachmentPtr& slot,
                            const std::function<PolledSliderAttachmentPtr()>& makeNext);

/** An attachment of the tree's parameter of that id, with the tree's undo manager; null when the
    tree has no such parameter. */
PolledSliderAttachmentPtr makeSliderAttachment (juce::AudioProcessorValueTreeState& tree,
                                                const juce::String& parameterId, juce::Slider& slider);
} // namespace corvane::kit
