/*
 * Implements the tempo, time signature and key edits of ProjectDocument, together with the reads
 * of tempo and signature at a tick. Setters look up a node under TIMEBASE, check the new value and
 * write it with the document's undo manager; bad values or a missing node leave the tree
 * unchanged. A ValueTree is a handle to shared data, so writing through the local variable changes
 * the project itself. The getters do not trust stored values and map them into the accepted
 * ranges.
 */
#include "app/project/document/ProjectDocument.h"
#include "app/project/timebase/TimeBaseMath.h"

#include <cmath>

namespace mirelo
{
namespace
{
bool isValidNumerator (int num) noexcept
{
    return num >= 1 && num <= 32;
}

bool isValidDenominator (int den) noexcept
{
    // Only powers of two up to 16 pass, so 3 and 32 are both refused.
    return den == 1 || den == 2 || den == 4 || den == 8 || den == 16;
}

juce::ValueTree timebaseOf (const juce::ValueTree& project)
{
    return project.getChildWithName (ids::TIMEBASE);
}

juce::ValueTree pointInForce (const juce::ValueTree& project, const juce::Identifier& type, juce::int64 tick)
{
    return findPointAtTick (timebaseOf (project), type, tick);
}
} // namespace

void ProjectDocument::setBpm (double bpm)
{
    // Picks the first TEMPO in child order, without looking at its tick; setBpmAt selects by
    // position instead.
    auto tempo = timebaseOf (tree).getChildWithName (ids::TEMPO);
    if (isValidTempoBpm (bpm) && tempo.isValid())
        tempo.setProperty (ids::bpm, bpm, undo());
}

void ProjectDocument::setBpmAt (juce::int64 tick, double bpm)
{
    auto tempo = pointInForce (tree, ids::TEMPO, tick);
    if (isValidTempoBpm (bpm) && tempo.isValid())
        tempo.setProperty (ids::bpm, bpm, undo());
}

void ProjectDocument::setTimeSignature (int numerator, int denominator)
{
    auto sig = timebaseOf (tree).getChildWithName (ids::TIMESIG);
    // Both numbers are checked before either is written, so a bad denominator cannot leave a new
    // numerator behind.
    if (!isValidNumerator (numerator) || !isValidDenominator (denominator) || !sig.isValid())
        return;
    sig.setProperty (ids::num, numerator, undo());
    sig.setProperty (ids::den, denominator, undo());
}

void ProjectDocument::setTimeSignatureAt (juce::int64 tick, int numerator, int denominator)
{
    auto sig = pointInForce (tree, ids::TIMESIG, tick);
    if (!isValidNumerator (numerator) || !isValidDenominator (denominator) || !sig.isValid())
        return;
    sig.setProperty (ids::num, numerator, undo());
    sig.setProperty (ids::den, denominator, undo());
}

bool ProjectDocument::setKey (const juce::String& key)
{
    auto timebase = timebaseOf (tree);
    // Setting the current key again returns false and writes nothing, so true means that the tree
    // was changed.
    if (!keyNames().contains (key) || key == getKey() || !timebase.isValid())
        return false;
    timebase.setProperty (ids::key, key, undo());
    return true;
}

double ProjectDocument::bpmAt (juce::int64 tick) const
{
    const double bpm = pointInForce (tree, ids::TEMPO, tick).getProperty (ids::bpm, 120.0);
    // Out-of-range tempos are clamped, so a stored 5000 reads as 999 here, while TempoMap keeps it
    // as 5000.
    return std::isfinite (bpm) ? juce::jlimit (20.0, 999.0, bpm) : 120.0;
}

int ProjectDocument::numeratorAt (juce::int64 tick) const
{
    const int num = pointInForce (tree, ids::TIMESIG, tick).getProperty (ids::num, 4);
    // An invalid number is replaced, not clamped: a stored 33 reads as 4, not 32.
    return isValidNumerator (num) ? num : 4;
}

int ProjectDocument::denominatorAt (juce::int64 tick) const
{
    const int den = pointInForce (tree, ids::TIMESIG, tick).getProperty (ids::den, 4);
    return isValidDenominator (den) ? den : 4;
}
} // namespace mirelo
