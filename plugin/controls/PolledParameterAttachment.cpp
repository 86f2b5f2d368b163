/*
 * Moves parameter changes to the message thread through two atomics and writes control changes
 * back as host gestures. The listener stores the value in normalised form; poll converts it to
 * real units before it calls apply.
 */
#include "plugin/controls/PolledParameterAttachment.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::kit
{
bool normalisedValuesMatch (float a, float b)
{
    const float difference = std::abs (a - b);
    // The first test lets values next to zero match, where the relative tolerance shrinks to
    // almost nothing; near 1 that tolerance is about 1.2e-7.
    return difference <= std::numeric_limits<float>::min() ||
           difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}

PolledParameterAttachment::PolledParameterAttachment (juce::RangedAudioParameter& parameterToWatch,
                                                      std::function<void (float)> applyValue,
                                                      juce::UndoManager* undo)
    : parameter (parameterToWatch)
    , apply (std::move (applyValue))
    , undoManager (undo)
    , latestValue (parameterToWatch.getValue())
{
    parameter.addListener (this);
    PolledAttachmentHub::add (*this);
}

PolledParameterAttachment::~PolledParameterAttachment()
{
    PolledAttachmentHub::remove (*this);
    parameter.removeListener (this);
}

void PolledParameterAttachment::parameterValueChanged (int, float newValue)
{
    latestValue.store (newValue, std::memory_order_relaxed);
    // Raised after the value is stored: release here pairs with acquire in poll, so a poll that
    // sees the flag also sees this value or a newer one.
    pending.store (true, std::memory_order_release);
}

void PolledParameterAttachment::poll()
{
    // The flag is lowered before the value is read, so a change arriving in between raises it
    // again for the next tick and is not lost.
    if (!pending.exchange (false, std::memory_order_acquire))
        return;
    const auto value = parameter.convertFrom0to1 (latestValue.load (std::memory_order_relaxed));
    // The callback may destroy this attachment, and with it the function being run.
    const auto callback = apply;
    if (callback)
        callback (value);
}

void PolledParameterAttachment::setValueAsCompleteGesture (float realValue)
{
    const auto normalised = parameter.convertTo0to1 (realValue);
    if (normalisedValuesMatch (normalised, parameter.getValue()))
        return;
    // Opened before the change, so what the change records does not join the previous undo step.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}
} // namespace corvane::kit
