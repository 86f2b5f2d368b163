#include "app/views/arrange/ArrangeView.h"

#include "app/interchange/controller/ProjectController.h"
#include "app/library/catalogue/CatalogueNames.h"
#include "app/project/document/ProjectIds.h"

#include <cmath>
#include <cstdio>

namespace mirelo
{
namespace
{
const char* const patternPrefix = "pattern:";
const char* const effectPrefix = "library:effect:";
const char* const samplePrefix = "sample:";

juce::String descriptionOf (const juce::DragAndDropTarget::SourceDetails& details)
{
    return details.description.toString();
}

/** The project tempo as a person reads it: up to six significant digits, no trailing zeros. */
juce::String tempoText (double bpm)
{
    char text[32] = {};
    std::snprintf (text, sizeof (text), "%.6g", bpm);
    return juce::String (text);
}

/** The notice a sample whose name carries another tempo gets, or empty. */
juce::String tempoHint (const juce::File& file, double projectBpm)
{
    std::int32_t tempo = 0;
    juce::String key;
    tempoAndKeyFromFileName (file.getFileName(), tempo, key);
    if (tempo <= 0 || std::abs (tempo - projectBpm) <= 0.5)
        return {};
    return file.getFileNameWithoutExtension() + " is " + juce::String (tempo) + " BPM and the project is " +
           tempoText (projectBpm) + " BPM, so it plays at its own speed.";
}
} // namespace

bool ArrangeView::inDropZone (juce::Point<int> p) const
{
    const auto lanes = getLaneArea();
    return p.x >= lanes.getX() && p.x < lanes.getRight() && p.y >= lanes.getY() && p.y < getHeight();
}

void ArrangeView::clearDropHover()
{
    if (dropHover.track == -1 && dropHover.count == 0 && patternDropLane == -1 && externalFileCount == 0)
        return;
    dropHover.track = -1;
    dropHover.count = 0;
    patternDropLane = -1;
    externalFileCount = 0;
    repaint();
}

//==============================================================================
bool ArrangeView::isInterestedInDragSource (const SourceDetails& details)
{
    const auto description = descriptionOf (details);
    if (description.startsWith (patternPrefix) || description.startsWith (effectPrefix))
        return true;
    return description.startsWith (samplePrefix) && !audioImport.running;
}

void ArrangeView::itemDragMove (const SourceDetails& details)
{
    const auto p = details.localPosition;
    if (descriptionOf (details).startsWith (samplePrefix))
    {
        DropHover next { -1, 0, p };
        if (inDropZone (p))
            next = { trackIndexAt (p), 1, p };
        const bool changed =
            next.track != dropHover.track || next.count != dropHover.count || next.point != dropHover.point;
        dropHover = next;
        externalFileCount = next.count;
        externalFilePosition = next.point;
        patternDropLane = -1;
        if (changed)
            repaint();
        return;
    }
    const int track = trackIndexAt (p);
    const bool changed = track != dropHover.track;
    dropHover.count = 0;
    dropHover.track = track;
    externalFileCount = 0;
    patternDropLane = track;
    if (changed)
        repaint();
}

void ArrangeView::itemDragExit (const SourceDetails&)
{
    clearDropHover();
}

void ArrangeView::itemDropped (const SourceDetails& details)
{
    const auto description = descriptionOf (details);
    const auto p = details.localPosition;
    const bool alt = juce::ModifierKeys::getCurrentModifiers().isAltDown();
    if (description.startsWith (effectPrefix))
    {
        const int row = trackIndexAt (p);
        if (row >= 0 && onAddEffect != nullptr)
        {
            const auto message = onAddEffect (description.fromFirstOccurrenceOf (effectPrefix, false, false),
                                              getTracks()[static_cast<size_t> (row)].stripId);
            if (message.isNotEmpty())
                postStatus (message);
        }
    }
    else if (description.startsWith (samplePrefix))
    {
        const juce::File file (description.fromFirstOccurrenceOf (samplePrefix, false, false));
        const bool wasRunning = audioImport.running;
        const auto job = audioImport.job;
        startAudioImport ({ file }, p, alt);
        // Only a started import gets the hint: otherwise it would hide the refusal just posted.
        const bool started = !wasRunning && audioImport.running && audioImport.job != job;
        if (started && onNotice != nullptr)
            if (const auto hint = tempoHint (file, document().getBpm()); hint.isNotEmpty())
                onNotice (hint);
    }
    else
    {
        const auto patternId = description.startsWith (patternPrefix)
                                   ? description.fromFirstOccurrenceOf (patternPrefix, false, false)
                                   : juce::String();
        addClipAt (patternId, p, alt);
    }
    clearDropHover();
}

//==============================================================================
bool ArrangeView::isInterestedInFileDrag (const juce::StringArray& files)
{
    return !audioImport.running && !files.isEmpty();
}

void ArrangeView::fileDragMove (const juce::StringArray& files, int x, int y)
{
    updateDropHover (files.size(), { x, y });
}

void ArrangeView::updateDropHover (int fileCount, juce::Point<int> position)
{
    DropHover next { -1, 0, position };
    if (inDropZone (position))
        next = { fileCount > 0 ? trackIndexAt (position) : -1, juce::jmax (0, fileCount), position };
    const bool changed =
        next.track != dropHover.track || next.count != dropHover.count || next.point != dropHover.point;
    dropHover = next;
    externalFileCount = next.count;
    externalFilePosition = position;
    if (changed)
        repaint();
}

void ArrangeView::fileDragExit (const juce::StringArray&)
{
    clearDropHover();
}

void ArrangeView::filesDropped (const juce::StringArray& files, int x, int y)
{
    std::vector<juce::File> dropped;
    for (const auto& path : files)
        dropped.emplace_back (path);
    startAudioImport (std::move (dropped), { x, y }, juce::ModifierKeys::getCurrentModifiers().isAltDown());
    clearDropHover();
}

//==============================================================================
void ArrangeView::startAudioImport (std::vector<juce::File> files, juce::Point<int> position, bool unsnapped)
{
    if (audioImport.running)
    {
        postStatus ("An audio import is already in progress.");
        return;
    }
    if (!inDropZone (position))
    {
        postStatus ("Drop WAV files in an Arrange lane or below the lanes.");
        return;
    }
    if (!editAllowed ("Stop recording before importing audio."))
        return;
    if (files.empty())
    {
        postStatus ("The audio import contains no files.");
        return;
    }
    const auto start = gridTick (juce::jmax<juce::int64> (0, xToTick (position.x)), unsnapped, true);
    std::optional<TrackRef> target;
    if (const int row = trackIndexAt (position); row >= 0)
    {
        target = TrackRef::make (document().getTree(), controller.getGeneration(),
                                 getTracks()[static_cast<size_t> (row)].track);
        if (!target)
        {
            postStatus ("The target Arrange track is no longer available.");
            return;
        }
    }

    juce::Component::SafePointer<ArrangeView> view (this);
    const auto message = startArrangeAudioImport (
        controller, audioImport, std::move (files), std::move (target), start,
        [view] (juce::int64 job, int done, int total, const juce::String& name)
        {
            if (view != nullptr && applyArrangeImportProgress (view->audioImport, job, done, total, name))
                view->repaint();
        },
        [view] (ArrangeImportCompletion completion, PreparedAudioImportBatch batch)
        {
            if (view != nullptr)
                view->handleAudioImportResult (completion, std::move (batch));
        });
    repaint();
    postStatus (message);
}

void ArrangeView::handleAudioImportResult (const ArrangeImportCompletion& completion,
                                           PreparedAudioImportBatch batch)
{
    const auto outcome = applyArrangeImportResult (controller, audioImport, completion, std::move (batch));
    if (!outcome.current)
        return;
    if (outcome.applied)
    {
        if (outcome.firstClip.isValid())
        {
            selectedClip = outcome.firstClip;
            selectedTrack = outcome.firstClip.getParent();
        }
        refreshFromProject();
    }
    else
    {
        repaint();
    }
    postStatus (outcome.message);
}
} // namespace mirelo
