/*
 * Couples a slider to a parameter in both directions. The constructor gives the slider the
 * parameter's range, text conversion and default, shows the current value and only then starts
 * listening. Polled values come in through applyFromParameter; user moves go out through
 * sliderValueChanged, between the drag callbacks that open and close the host gesture.
 * ignoreCallbacks, held up by FlagScope, stops values set here from being written back.
 */
#include "plugin/controls/PolledSliderAttachment.h"

namespace corvane::kit
{
namespace
{
/** The parameter's mapping, with the slider's current ends, so positions map exactly as the
    parameter maps them. */
juce::NormalisableRange<double> sliderRangeOf (const juce::RangedAudioParameter& parameter)
{
    auto range = parameter.getNormalisableRange();
    // Each lambda below holds its own copy of this one, and so of range; they stay valid after the
    // function returns and share no state.
    auto withEnds = [range] (double start, double end) mutable
    {
        range.start = (float) start;
        range.end = (float) end;
        return range;
    };
    juce::NormalisableRange<double> result (
        (double) range.start, (double) range.end,
        [withEnds] (double start, double end, double normalised) mutable
        { return (double) withEnds (start, end).convertFrom0to1 ((float) normalised); },
        [withEnds] (double start, double end, double value) mutable
        { return (double) withEnds (start, end).convertTo0to1 ((float) value); },
        [withEnds] (double start, double end, double value) mutable
        { return (double) withEnds (start, end).snapToLegalValue ((float) value); });
    // The lambdas do the mapping, but the slider's interval is read from these fields, for example
    // by ControlSlider for its key steps.
    result.interval = range.interval;
    result.skew = range.skew;
    result.symmetricSkew = range.symmetricSkew;
    return result;
}

/** Sets a flag for the life of the scope and puts back what it held before. */
class FlagScope
{
public:
    explicit FlagScope (bool& flagToSet)
        : flag (flagToSet)
        , previous (flagToSet)
    {
        flag = true;
    }
    // With two nested scopes the inner one puts back true, so the flag falls only when the outer
    // one ends.
    ~FlagScope() { flag = previous; }

private:
    bool& flag;
    bool previous;
};
} // namespace

PolledSliderAttachment::PolledSliderAttachment (juce::RangedAudioParameter& parameter,
                                                juce::Slider& sliderToDrive, juce::UndoManager* undoManager)
    : slider (sliderToDrive)
{
    attachment.emplace (
        parameter, [this] (float value) { applyFromParameter (value); }, undoManager);

    // The slider keeps these functions after the attachment has gone. They capture the parameter
    // and not this object, so the parameter must live as long as the slider may use them.
    auto* p = &parameter;
    slider.valueFromTextFunction = [p] (const juce::String& text)
    { return (double) p->convertFrom0to1 (p->getValueForText (text)); };
    slider.textFromValueFunction = [p] (double value)
    { return p->getText (p->convertTo0to1 ((float) value), 0); };
    slider.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()));
    // The range goes in before the value, because the slider limits a value to the range it has at
    // that moment.
    slider.setNormalisableRange (sliderRangeOf (parameter));

    applyFromParameter (parameter.convertFrom0to1 (parameter.getValue()));
    // Refreshed explicitly, since setValue does nothing when the slider already holds the value.
    slider.updateText();
    slider.addListener (this);
}

PolledSliderAttachment::~PolledSliderAttachment()
{
    // The listener goes before the attachment, which the slider callbacks dereference.
    slider.removeListener (this);
    attachment.reset();
    snap = nullptr;
}

void PolledSliderAttachment::applyFromParameter (float value)
{
    const FlagScope guard (ignoreCallbacks);
    // Synchronous, so sliderValueChanged runs inside the guard; other listeners of the slider
    // still hear the change.
    slider.setValue (value, juce::sendNotificationSync);
}

void PolledSliderAttachment::sliderValueChanged (juce::Slider*)
{
    if (ignoreCallbacks)
        return;

    if (snap)
    {
        // With a snap that rounds, and 3 a legal value, a drag to 2.6 puts the slider on 3. The
        // value is read back from the slider below, so the parameter gets 3 as well.
        const auto snapped = snap (slider.getValue());
        if (snapped != slider.getValue())
        {
            const FlagScope guard (ignoreCallbacks);
            slider.setValue (snapped, juce::dontSendNotification);
        }
    }

    auto& parameter = attachment->getParameter();
    const auto normalised = parameter.convertTo0to1 ((float) slider.getValue());
    // Dragging within one snapped step sends the host nothing new. No gesture is opened here;
    // sliderDragStarted has done that for a drag.
    if (!normalisedValuesMatch (normalised, parameter.getValue()))
        parameter.setValueNotifyingHost (normalised);
}

void PolledSliderAttachment::sliderDragStarted (juce::Slider*)
{
    if (auto* undo = attachment->getUndoManager())
        undo->beginNewTransaction();
    attachment->getParameter().beginChangeGesture();
}

void PolledSliderAttachment::sliderDragEnded (juce::Slider*)
{
    attachment->getParameter().endChangeGesture();
}

void destroyPolledSliderAttachment (PolledSliderAttachment* attachment)
{
    delete attachment;
}

void resetSliderAttachment (PolledSliderAttachmentPtr& slot,
                            const std::function<PolledSliderAttachmentPtr()>& makeNext)
{
    slot.reset();
    // An empty makeNext leaves the slot empty, which just unbinds the slider.
    if (makeNext)
        slot = makeNext();
}

PolledSliderAttachmentPtr makeSliderAttachment (juce::AudioProcessorValueTreeState& tree,
                                                const juce::String& parameterId, juce::Slider& slider)
{
    auto* parameter = tree.getParameter (parameterId);
    if (parameter == nullptr)
        return nullptr;
    // std::make_unique would return a pointer with the default deleter, which is another type.
    return PolledSliderAttachmentPtr (new PolledSliderAttachment (*parameter, slider, tree.undoManager));
}
} // namespace corvane::kit
