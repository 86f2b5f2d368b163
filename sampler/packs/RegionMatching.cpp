/*
 * Decides which regions answer a note and with what gain. RegionTable::match asks Region::matches
 * about each region in order, and the fades take part in the answer: a region faded to zero does
 * not match.
 */
#include "sampler/packs/Instrument.h"

#include <algorithm>

namespace corvane::sampler
{
float fadeGain (int value, int low, int high, int fadeIn, int fadeOut)
{
    float gain = 1.0f;
    // With low 1 and fadeIn 4, value 1 gives 0 and value 3 gives 0.5. A width of 0 means no fade
    // and avoids dividing by zero.
    if (fadeIn > 0)
        gain = std::clamp ((float) (value - low) / (float) fadeIn, 0.0f, 1.0f);
    if (fadeOut > 0)
        gain *= std::clamp ((float) (high - value) / (float) fadeOut, 0.0f, 1.0f);
    return gain;
}

float Region::gainFor (int note, int velocity) const
{
    return fadeGain (velocity, velLow, velHigh, velFadeIn, velFadeOut) *
           fadeGain (note, keyLow, keyHigh, keyFadeIn, keyFadeOut);
}

bool Region::matches (int note, int velocity, int requestedTrigger, bool legato,
                      int requestedArticulation) const
{
    // A legato request for trigger 0 takes regions of trigger 2 as well as those of trigger 0.
    const bool triggerMatches =
        requestedTrigger == trigger || (requestedTrigger == 0 && legato && trigger == 2);
    if (!triggerMatches)
        return false;
    // A negative articulation on either side matches whatever the other holds.
    if (articulation >= 0 && requestedArticulation >= 0 && articulation != requestedArticulation)
        return false;
    if (note < keyLow || note > keyHigh || velocity < velLow || velocity > velHigh)
        return false;
    return gainFor (note, velocity) > 0.0f;
}

std::size_t RegionTable::match (int note, int velocity, std::uint64_t* out, std::size_t capacity, int trigger,
                                bool legato, int articulation) const
{
    std::size_t found = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        if (!first[i].matches (note, velocity, trigger, legato, articulation))
            continue;
        // Counting goes on past capacity, so a result above capacity tells the caller that indices
        // were left out.
        if (found < capacity)
            out[found] = i;
        ++found;
    }
    return found;
}
} // namespace corvane::sampler
