#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

namespace mirelo
{
/** A text value whose change may wait until a due count is reached on the caller's clock (a MIDI
    flush generation, a consumed-snapshot count). A plain member of its owner; message thread. */
struct PendingValue
{
    /** What offer did. */
    enum Result
    {
        unchanged = 0,
        applied = 1,
        deferred = 2, ///< commit later through commitIfDue or resolve
    };

    /** Takes value at once unless a change is already waiting (then value replaces the waiting
        one) or deferral returns a non-zero due count (then value waits for it). deferral may be
        empty. */
    int offer (const juce::String& value, const std::function<std::uint64_t()>& deferral);

    /** Makes the waiting value current once now has reached the due count; true when it did. */
    bool commitIfDue (std::uint64_t now);

    /** commitIfDue under the name the MIDI flush uses: acknowledgedGeneration is the flush
        generation the audio side has acknowledged. */
    bool resolve (std::uint64_t acknowledgedGeneration) { return commitIfDue (acknowledgedGeneration); }

    juce::String current;
    juce::String pending;
    std::uint64_t dueTime = 0; ///< 0: nothing waits
};
} // namespace mirelo
