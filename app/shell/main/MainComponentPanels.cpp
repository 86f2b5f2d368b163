/*
 * Creates the pattern rail and the lower lanes, connects them to the other workspace views and
 * positions them for a given layout. The two panels do not talk to each other: a click in the rail
 * goes through patternsView, and the lanes ask patternsView for the instrument and arrangeView for
 * the clip at the moment they need them. Those callbacks test the view pointers on each call, so
 * the panels can exist without the views. setupArrangePanels() has to run before
 * placeArrangePanels() has anything to place, and until then placing does nothing.
 */
#include "app/project/document/ProjectIds.h"
#include "app/shell/main/MainComponent.h"
#include "app/views/arrange/ArrangeView.h"
#include "app/views/lanes/AppLowerLanes.h"
#include "app/views/patterns/AppPatternRail.h"
#include "app/views/patterns/PatternsView.h"
#include "app/views/pianoroll/PianoRollPanel.h"

namespace mirelo
{
void MainComponent::cancelInlineRename()
{
    nameEditor.cancel();
}

// The cast yields null both when the slot is empty and when it holds some other component, so
// callers must test the result.
PianoRollPanel* MainComponent::getPianoRollPanel() const noexcept
{
    return dynamic_cast<PianoRollPanel*> (views[(size_t) View::PianoRoll].get());
}

void MainComponent::setupArrangePanels()
{
    // The rail stands for both panels here: once it exists, a repeated call keeps the present
    // components and their callbacks.
    if (patternRail != nullptr)
        return;

    patternRail = std::make_unique<AppPatternRail> (controller);
    // addChildComponent leaves the visibility alone, so a new panel stays hidden until
    // placeArrangePanels() shows it.
    addChildComponent (*patternRail);
    lowerLanes = std::make_unique<AppLowerLanes> (controller);
    addChildComponent (*lowerLanes);

    // The arrange view's query once it has one; until then the same rule it answers by.
    lowerLanes->canEdit = [this]
    {
        if (arrangeView != nullptr && arrangeView->canEdit)
            return arrangeView->canEdit();
        return !recordArmed && !engine.recordingActive.load();
    };
    lowerLanes->bindMidi (
        [this]
        { return patternsView != nullptr ? patternsView->getSelectedInstrument() : juce::ValueTree(); },
        [this] { return snapDivision; });
    lowerLanes->selectedClip = [this]
    { return arrangeView != nullptr ? arrangeView->selectedClip : juce::ValueTree(); };
    lowerLanes->bindProperties();

    lowerLanes->openPianoRoll = [this]
    {
        if (patternsView == nullptr || !patternsView->onOpenPianoRoll)
            return;
        const auto part = patternsView->getSelectedInstrument();
        if (part.isValid())
            patternsView->onOpenPianoRoll (patternsView->selectedPattern()[ids::id].toString(),
                                           part[ids::channel].toString());
    };

    patternRail->onPatternSelected = [this] (juce::String patternId)
    {
        // The rail moves its highlight only after patternsView has accepted the id, which keeps
        // the two selections in step when an id is refused.
        if (patternsView != nullptr && patternsView->selectPattern (patternId))
            patternRail->selectPattern (patternId);
    };
    patternRail->onPatternOpened = [this] (juce::String patternId)
    {
        if (patternsView != nullptr && patternsView->selectPattern (patternId))
            showWorkspaceView (View::Patterns);
    };
    patternRail->onAddPattern = [this]
    {
        if (patternsView == nullptr)
            return;
        patternsView->createPattern();
        patternRail->layoutRows();
    };
}

void MainComponent::placeArrangePanels (const WorkspaceLayout& layout)
{
    auto rail = layout.patternRail, lanes = layout.lowerLanes;
    bool railShown = layout.patternRailVisible, lanesShown = layout.lowerLanesVisible;
    // Without a shell header the rectangles are derived from the arrange view. If it spans x 0 to
    // 900 in an area ending at 1200, the rail starts at 908 and is 1200 - 900 - 16 = 284 wide,
    // leaving 8 on either side. The lanes start 6 below the view and give up 14 in height, so 8
    // remain beneath them. jmax turns a negative remainder into zero.
    if (shellHeader == nullptr)
    {
        const auto& arrange = layout.views[(size_t) View::Arrange];
        railShown = lanesShown = arrange.has_value() && dockedView == View::Arrange;
        if (arrange.has_value())
        {
            const auto area = layout.patternsArea;
            rail = { arrange->getRight() + 8, arrange->getY(),
                     juce::jmax (0, area.getRight() - arrange->getRight() - 16),
                     juce::jmax (0, area.getBottom() - arrange->getY() - 8) };
            lanes = { arrange->getX(), arrange->getBottom() + 6, arrange->getWidth(),
                      juce::jmax (0, area.getBottom() - arrange->getBottom() - 14) };
        }
    }
    if (patternRail != nullptr)
    {
        // Must be worked out before setVisible(), which would make the rail look as if it had been
        // visible already.
        const bool appearing = railShown && !patternRail->isVisible();
        patternRail->setBounds (rail);
        patternRail->setVisible (railShown);
        // Rows are counted when the list is laid out; a rail coming into view counts again.
        if (appearing)
            patternRail->layoutRows();
    }
    if (lowerLanes != nullptr)
    {
        lowerLanes->setBounds (lanes);
        lowerLanes->setVisible (lanesShown);
    }
}
} // namespace mirelo
