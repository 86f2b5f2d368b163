/*
 * Brings the main component's session state and its views back in line with the project after a
 * change. projectChanged() is the entry: it first decides whether this is still the document seen
 * last, resetting the session if not, then removes ids of deleted items, and only then refreshes
 * the views. The patterns view comes before the others because its selected pattern is passed on
 * to the arrange view and the rail. The piano roll comes last and is closed if the refresh has
 * cost it its target.
 */
#include "app/shell/main/MainComponent.h"

#include "app/project/document/ProjectIds.h"
#include "app/views/arrange/ArrangeView.h"
#include "app/views/lanes/AppLowerLanes.h"
#include "app/views/mixer/MixView.h"
#include "app/views/patterns/AppPatternRail.h"
#include "app/views/patterns/PatternsView.h"
#include "app/views/pianoroll/PianoRollView.h"
#include "app/views/plugin/PluginEditorWindow.h"

namespace mirelo
{
namespace
{
/** Drops, last entry first, every id that no longer names a child of the given type under node. */
void keepExisting (juce::StringArray& ids, const juce::ValueTree& node, const juce::Identifier& type)
{
    // Runs backwards so that remove() shifts only entries already checked. If the node itself is
    // invalid, no child is found and the list ends up empty. The parameter does not get in the way
    // of ids::id, since a name before :: is looked up as a namespace or type.
    for (int i = ids.size(); --i >= 0;)
        if (!node.getChildWithProperty (ids::id, ids[i]).hasType (type))
            ids.remove (i);
}
} // namespace

// Clears what belongs to the session and not to the project file: open plug-in windows, solo and
// mute sets, transport, loop and the piano roll's clip. None of it may carry over, because the ids
// refer to the previous document.
void MainComponent::resetForNewDocument()
{
    pluginEditorWindows.clear();
    touchAutomation.cancel (true);
    soloedStripIds.clear();
    mutedInstrumentIds.clear();
    soloedInstrumentIds.clear();
    // Marks the document as seen, so the next projectChanged() for it takes the ordinary branch
    // and does not stop playback again.
    seenDocument = documentIdentity();

    engine.playing.store (false);
    engine.playheadSample.store (0);
    topBar.setPlaying (false);

    const auto stored = controller.getDocument().readAppExtensions ("playbackMode");
    // Only the exact text "pattern" selects PAT; a missing or unknown value falls back to SONG.
    playbackMode = stored.toString() == "pattern" ? PlaybackMode::PAT : PlaybackMode::SONG;
    loopEnabled = false;
    loopRangeSet = false;
    loopStart = loopEnd = 0;
    pianoRollClip = {};
    pianoRollClipDocument = 0;
}

void MainComponent::pruneSessionSets()
{
    auto& project = controller.getDocument().getTree();
    keepExisting (soloedStripIds, project.getChildWithName (ids::MIXER), ids::MIXTRACK);
    keepExisting (mutedInstrumentIds, project.getChildWithName (ids::CHANNELS), ids::CHANNEL);
    keepExisting (soloedInstrumentIds, project.getChildWithName (ids::CHANNELS), ids::CHANNEL);
}

void MainComponent::projectChanged()
{
    // Has to be read before anything is refreshed, since the refresh may drop the target. Together
    // with hasValidTarget() afterwards it tells a lost target from one that was never set.
    const bool hadPianoRollTarget =
        pianoRollView != nullptr && pianoRollView->getTargetPatternId().isNotEmpty();
    if (documentIdentity() == seenDocument)
    {
        // The document is the same, but the clip the piano roll was opened from may have been
        // deleted or replaced. It is forgotten once the lookup no longer returns that very clip.
        if (pianoRollClipDocument != 0 && pianoRollSourceClip() != pianoRollClip)
        {
            pianoRollClip = {};
            pianoRollClipDocument = 0;
        }
    }
    else
    {
        resetForNewDocument();
    }

    pruneSessionSets();
    refreshWindowTitles();
    topBar.setProjectTitle (controller.getProjectTitle(), controller.isDirty());

    auto& document = controller.getDocument();
    const int numerator = document.getTimeSignatureNumerator();
    const int denominator = document.getTimeSignatureDenominator();
    // Both numbers travel in one 32-bit value, numerator in the upper half, so a reader cannot
    // pair a new numerator with an old denominator. 6/8 becomes 6 * 65536 + 8 = 393224. Anything
    // outside 1 to 65535 leaves the previous signature in place.
    if (numerator >= 1 && numerator <= 0xffff && denominator >= 1 && denominator <= 0xffff)
        engine.timeSignature.store ((std::uint32_t) denominator | (std::uint32_t) numerator << 16);

    snapshotDirty = true;
    if (patternsView != nullptr)
        patternsView->refreshFromProject();

    // Checked after patternsView has refreshed, so that a pattern deleted by this change no longer
    // counts as selected.
    if (playbackMode == PlaybackMode::PAT && !hasSelectedPattern())
    {
        playbackMode = PlaybackMode::SONG;
        postStatus ("PAT mode ended because the project has no patterns.", 1800);
    }
    refreshTopBarModes();
    topBar.setRecordMode (recordMode, !recordArmed && takeState == 0);
    commandManager.commandStatusChanged();

    const auto selectedPattern = patternsView != nullptr ? patternsView->selectedPatternId : juce::String();
    if (arrangeView != nullptr)
    {
        arrangeView->refreshFromProject();
        arrangeView->currentPatternId = selectedPattern;
        arrangeView->repaint();
    }
    if (lowerLanes != nullptr)
    {
        lowerLanes->repaint();
        for (auto* child : lowerLanes->getChildren())
            child->repaint();
    }
    if (patternRail != nullptr)
    {
        patternRail->layoutRows();
        patternRail->selectPattern (selectedPattern);
    }
    if (mixView != nullptr)
        mixView->refresh();

    if (pianoRollView != nullptr)
    {
        pianoRollView->refreshFromProject();
        if (hadPianoRollTarget && !pianoRollView->hasValidTarget())
            closePianoRoll ("Piano roll closed because its pattern or instrument changed.");
    }
}

void MainComponent::closePianoRoll (const juce::String& message)
{
    if (pianoRollView == nullptr)
        return;
    auto& floating = floatingViews[(size_t) View::PianoRoll];
    // Visibility and the view to return to are taken before docking, because docking changes the
    // state they are read from.
    const bool visible = floating.window != nullptr || dockedView == View::PianoRoll;
    const auto target = returnViewAfterPianoRoll();
    if (floating.window != nullptr)
        dockFloatingView (View::PianoRoll);

    pianoRollView->clearTarget();
    pianoRollClip = {};
    pianoRollClipDocument = 0;
    topBar.setPianoRollAvailable (false);
    // A piano roll closed in the background leaves the user in the current view. An empty message
    // likewise closes it without a status line.
    if (visible)
        showWorkspaceView (target);
    if (message.isNotEmpty())
        postStatus (message, 2400);
    commandManager.commandStatusChanged();
}
} // namespace mirelo
