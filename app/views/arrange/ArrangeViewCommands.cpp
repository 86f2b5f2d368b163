#include "app/views/arrange/ArrangeView.h"

#include "app/interchange/controller/ProjectController.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/arrange/ArrangeEditTexts.h"
#include "app/views/common/InlineNameEditor.h"

namespace mirelo
{
using namespace arrange_texts;

void ArrangeView::startRename (juce::ValueTree node, juce::Rectangle<int> nameBox)
{
    if (nameEditor.isEditing())
    {
        nameEditor.commitIfEditing();
        if (nameEditor.isEditing())
            nameEditor.finishEditing (false, {});
    }
    renamingTrack = node;
    // The stored name, empty when absent, is what a later commit compares against.
    const auto storedName = node[ids::name].toString();
    const auto shown = node.hasProperty (ids::name) ? storedName : juce::String ("Track");
    juce::Component::SafePointer<ArrangeView> view (this);
    nameEditor.beginEditing (*this, shown,
                             { nameBox.getX(), nameBox.getY() + 7, juce::jmax (0, nameBox.getWidth()),
                               juce::jmax (0, nameBox.getHeight() - 14) },
                             [view, node, storedName] (const juce::String& text)
                             {
                                 if (view == nullptr)
                                     return;
                                 auto& doc = view->document();
                                 if (node.getRoot() == doc.getTree() &&
                                     node[ids::name].toString() == storedName)
                                     doc.rename (node, text);
                                 view->refreshFromProject();
                             });
}

//==============================================================================
bool ArrangeView::deleteSelection()
{
    if (selectedLane.hasType (ids::LANE))
    {
        if (selectedPoint < 0 || !editAllowed ("Stop recording before editing automation."))
            return false;
        if (selectedLane.getNumChildren() < 2)
        {
            postStatus ("An automation lane must retain one point; delete the lane from its menu.");
            return false;
        }
        if (!document().deleteAutomationPoints (selectedLane, { selectedPoint }, "Delete automation point"))
            return false;
        selectedPoint = -1;
        refreshFromProject();
        return true;
    }
    if (selectedClip.isValid())
        return deleteClipItem (selectedClip);
    return deleteTrack (selectedTrack);
}

bool ArrangeView::deleteClipItem (juce::ValueTree item)
{
    if (!editAllowed (refusedDelete) || !item.hasType (ids::ITEM) || !ownsNode (item))
        return false;
    if (!document().deleteClip (item))
        return false;
    if (clipDrag.item == item)
    {
        clipDrag = {};
        clipGesture = {};
    }
    selectedClip = {};
    refreshFromProject();
    return true;
}

bool ArrangeView::deleteTrack (juce::ValueTree track)
{
    if (!editAllowed (refusedDelete))
        return false;
    const auto arrangement = document().getTree().getChildWithName (ids::ARRANGEMENT);
    if (!track.hasType (ids::ARRTRACK) || !arrangement.isValid() || track.getParent() != arrangement)
        return false;
    juce::ValueTree neighbour;
    const int index = arrangement.indexOf (track);
    for (int i = index + 1; i < arrangement.getNumChildren() && !neighbour.isValid(); ++i)
        if (arrangement.getChild (i).hasType (ids::ARRTRACK))
            neighbour = arrangement.getChild (i);
    for (int i = index - 1; i >= 0 && !neighbour.isValid(); --i)
        if (arrangement.getChild (i).hasType (ids::ARRTRACK))
            neighbour = arrangement.getChild (i);
    if (nameEditor.isEditing() && nameEditor.getHost() == this)
        nameEditor.finishEditing (false, {});
    if (!document().deleteArrangeTrack (track))
        return false;
    selectedTrack = neighbour;
    selectedClip = {};
    renamingTrack = {};
    refreshFromProject();
    return true;
}

bool ArrangeView::canDeleteSelection() const
{
    const auto automation = document().getTree().getChildWithName (ids::AUTOMATION);
    if (selectedLane.hasType (ids::LANE) && ownsNode (selectedLane) && selectedLane.getParent() == automation)
        return selectedPoint >= 0 && selectedPoint < selectedLane.getNumChildren() &&
               selectedLane.getNumChildren() >= 2 && editableNow();
    return ((selectedClip.hasType (ids::ITEM) && ownsNode (selectedClip)) || ownsNode (selectedTrack)) &&
           editableNow();
}

bool ArrangeView::duplicateSelectionAsPattern()
{
    return duplicateAsNewPattern (selectedClip);
}

bool ArrangeView::selectedClipIsPattern() const
{
    return selectedClip.hasType (ids::ITEM) && ownsNode (selectedClip) &&
           selectedClip[ids::itemType].toString() == "pattern";
}

bool ArrangeView::duplicateAsNewPattern (juce::ValueTree item)
{
    if (!editAllowed (refusedClips))
        return false;
    const auto copy = document().duplicateClipAsNewPattern (item);
    if (!copy.isValid())
        return false;
    selectedClip = copy;
    selectedTrack = copy.getParent();
    refreshFromProject();
    return true;
}

bool ArrangeView::sliceClipAt (juce::ValueTree item, juce::int64 tick)
{
    if (!editAllowed (refusedClips))
        return false;
    const auto piece = document().sliceClip (item, tick);
    if (!piece.isValid())
    {
        postStatus (arrangeSliceRefusal (document().getTree(), item));
        return false;
    }
    selectedClip = piece;
    selectedTrack = piece.getParent();
    refreshFromProject();
    return true;
}
} // namespace mirelo
