/*
 * Moves values between the live parameters and snapshots, for a fixed list of ids. Snapshots hold
 * plain values while the host interface works with normalised ones, so capture and apply convert
 * in opposite directions. Listed ids without a parameter are skipped both ways, and comparison
 * ignores ids outside the list.
 */
#include "plugin/presets/ParameterSet.h"

#include <algorithm>
#include <cmath>

namespace corvane::presets
{
bool valuesMatch (float value, float reference)
{
    return std::abs (value - reference) < 0.0001f * std::max (1.0f, std::abs (reference));
}

ParameterSet::ParameterSet (juce::AudioProcessorValueTreeState& stateToUse, std::vector<juce::String> idList)
    : state (stateToUse)
    , ids (std::move (idList))
{
}

ValueSnapshot ParameterSet::capture() const
{
    ValueSnapshot values;
    for (const auto& id : ids)
        if (auto* parameter = state.getParameter (id))
            values[id] = parameter->convertFrom0to1 (parameter->getValue());
    return values;
}

void ParameterSet::apply (const ValueSnapshot& values) const
{
    for (const auto& id : ids)
    {
        const auto found = values.find (id);
        auto* parameter = state.getParameter (id);
        if (found == values.end() || parameter == nullptr)
            continue;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (found->second));
        parameter->endChangeGesture();
    }
}

bool ParameterSet::manages (const juce::String& id) const
{
    return std::find (ids.begin(), ids.end(), id) != ids.end();
}

bool ParameterSet::sameValues (const ValueSnapshot& snapshot, const ValueSnapshot& other) const
{
    for (const auto& id : ids)
    {
        const auto mine = snapshot.find (id);
        const auto theirs = other.find (id);
        const bool hasMine = mine != snapshot.end(), hasTheirs = theirs != other.end();
        if (hasMine != hasTheirs)
            return false;
        if (hasMine && !valuesMatch (mine->second, theirs->second))
            return false;
    }
    return true;
}
} // namespace corvane::presets
