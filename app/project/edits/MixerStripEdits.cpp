/*
 * Creates mixer strips and buses and edits their sends, mute state and output. Each public edit
 * checks its arguments before it opens a transaction, so a refusal adds no undo step. The routing
 * edits explain a refusal through errorText, and addSend also keeps the routing graph free of
 * cycles.
 */
#include "app/project/document/MixerNodes.h"
#include "app/project/document/ProjectDocument.h"

namespace mirelo
{
namespace
{
constexpr double minSendLevelDb = -60.0;
constexpr double maxSendLevelDb = 6.0;

// Gaps are filled first: with "Bus 1" and "Bus 3" in the mixer the result is "Bus 2". Strips of
// other roles do not reserve a name.
juce::String smallestFreeBusName (const juce::ValueTree& project)
{
    juce::StringArray taken;
    for (auto strip : project.getChildWithName (ids::MIXER))
        if (strip.hasType (ids::MIXTRACK) && stripHasRole (strip, "bus"))
            taken.add (strip[ids::name].toString());

    for (int n = 1;; ++n)
        if (const auto name = "Bus " + juce::String (n); !taken.contains (name))
            return name;
}
} // namespace

// Opens no transaction of its own, so the new strip joins whichever one the caller has begun, as
// addMixerBus does.
juce::ValueTree ProjectDocument::makeMixerStrip (const juce::String& id, const juce::String& name,
                                                 const juce::String& role,
                                                 const juce::String& requestedOutputId)
{
    juce::ValueTree strip (ids::MIXTRACK);
    strip.setProperty (ids::id, id, nullptr);
    strip.setProperty (ids::name, name, nullptr);
    strip.setProperty (ids::role, role, nullptr);

    if (role != "master")
    {
        // Only the master or a bus may receive a strip's output. Any other requested id falls back
        // to the master, and if there is no master either, sendTo is left unset.
        const auto requested = findMixTrack (tree, requestedOutputId);
        const auto output = (stripHasRole (requested, "master") || stripHasRole (requested, "bus"))
                                ? requestedOutputId
                                : findMasterStripId (tree);
        if (output.isNotEmpty())
            strip.setProperty (ids::sendTo, output, nullptr);
    }

    getOrCreateChild (tree, ids::MIXER).appendChild (strip, undo());
    return strip;
}

juce::ValueTree ProjectDocument::addMixerBus()
{
    const auto name = smallestFreeBusName (tree);
    undoManager->beginNewTransaction ("Add mixer bus");
    return makeMixerStrip (newMixerStripId (tree), name, "bus", findMasterStripId (tree));
}

bool ProjectDocument::addSend (juce::ValueTree strip, const juce::String& targetId, double levelDb,
                               juce::String& errorText)
{
    if (!isStripOfMixer (tree, strip) || stripHasRole (strip, "master"))
    {
        errorText = "Only non-master mixer strips can add sends.";
        return false;
    }
    // This has to come before the clamp further down, because NaN fails both range comparisons and
    // would pass through jlimit unchanged.
    if (!std::isfinite (levelDb))
    {
        errorText = "The send level is invalid.";
        return false;
    }
    if (!stripHasRole (findMixTrack (tree, targetId), "bus"))
    {
        errorText = "Choose a user bus as the send destination.";
        return false;
    }
    for (auto send : strip)
        if (send.hasType (ids::SEND) && send[ids::target].toString() == targetId)
        {
            errorText = "That send already exists.";
            return false;
        }
    const auto stripId = strip[ids::id].toString();
    // If bus B already feeds bus A, a send from A to B would close a loop. The search therefore
    // starts at the target and looks for this strip.
    if (targetId == stripId || mixerRouteReaches (tree, targetId, stripId, {}, {}))
    {
        errorText = "That send would create a mixer routing cycle.";
        return false;
    }

    undoManager->beginNewTransaction ("Add mixer send");
    juce::ValueTree send (ids::SEND);
    send.setProperty (ids::target, targetId, nullptr);
    // Finite levels out of range are clamped, not refused: 12 dB is stored as 6 dB.
    send.setProperty (ids::gainDb, juce::jlimit (minSendLevelDb, maxSendLevelDb, levelDb), nullptr);
    strip.appendChild (send, undo());
    errorText.clear();
    return true;
}

bool ProjectDocument::setStripMute (juce::ValueTree strip, bool mute)
{
    // A strip without the property counts as unmuted, so unmuting it returns false and adds no
    // undo step.
    if (!isStripOfMixer (tree, strip) || static_cast<bool> (strip.getProperty (ids::mute, false)) == mute)
        return false;

    undoManager->beginNewTransaction (mute ? "Mute strip" : "Unmute strip");
    strip.setProperty (ids::mute, mute, undo());
    return true;
}

bool ProjectDocument::routeStrip (juce::ValueTree strip, const juce::String& outputId,
                                  juce::String& errorText)
{
    if (!checkStripOutput (tree, strip, outputId, errorText))
        return false;

    // Choosing the output the strip already has still returns true, but leaves the undo history
    // alone.
    if (strip[ids::sendTo].toString() != outputId)
    {
        undoManager->beginNewTransaction ("Route mixer strip");
        strip.setProperty (ids::sendTo, outputId, undo());
    }
    return true;
}
} // namespace mirelo
