/*
 * Moves views between the main window and floating windows of their own, while the component stays
 * owned by its entry in views. toggleFloatView lends the component to a FloatHost kept in the
 * view's floatingViews slot and, if that view was docked, picks another for the dock.
 * dockFloatingView takes the component back, remembers the window's bounds and destroys the
 * window. Closing a window gets there through a posted message, which checks that the slot still
 * holds the window that asked.
 */
#include "app/shell/main/MainComponent.h"

#include "app/shell/windows/FloatHost.h"
#include "app/shell/windows/ScreenPlacement.h"
#include "app/views/common/AppIcon.h"
#include "app/views/pianoroll/PianoRollView.h"
#include "app/views/workspace/WorkspaceTitles.h"
#include "design/tokens/Palette.h"

namespace mirelo
{
// The piano roll component can exist with nothing to edit, so it counts as available only with a
// valid target; for the other views the component is enough.
bool MainComponent::isViewAvailable (View view) const
{
    if (views[(size_t) view] == nullptr)
        return false;
    return view != View::PianoRoll || (pianoRollView != nullptr && pianoRollView->hasValidTarget());
}

void MainComponent::makeViewActive (View view)
{
    if (activeView == view)
        return;
    activeView = view;
    commandManager.commandStatusChanged();
}

// Once a window closes or loses focus, the key-up that would end a note may never arrive, so typed
// notes and the piano roll's preview are ended explicitly.
void MainComponent::releaseHeldNotes()
{
    typing.releaseAllNotes();
    if (pianoRollView != nullptr)
        pianoRollView->endPreview();
}

bool MainComponent::toggleFloatView (View view)
{
    if (!isViewAvailable (view))
        return false;
    auto& slot = floatingViews[(size_t) view];
    if (slot.window != nullptr)
    {
        dockFloatingView (view);
        return true;
    }

    auto* component = views[(size_t) view].get();
    auto host = std::make_unique<FloatHost> (
        floatingWindowTitle (view, controller.getProjectTitle(), controller.isDirty()), palette::background);
    // Non-owned, because views keeps the component alive after the window goes; false stops the
    // window from resizing to fit its content.
    host->setContentNonOwned (component, false);
    if (slot.savedBounds.getWidth() > 0 && slot.savedBounds.getHeight() > 0)
    {
        // A display may have gone since the window was last open.
        slot.savedBounds = moveOntoDesktop (slot.savedBounds);
        host->setBounds (slot.savedBounds);
    }
    else
    {
        host->centreWithSize (900, 560);
        // A first window of another view would open exactly over this one: step down and right
        // past every window already there.
        for (bool moved = true; moved;)
        {
            // Each move calls for another full pass, since the new position may match a window
            // already compared. With windows at (100, 100) and (132, 132), a new one centred at
            // (100, 100) ends at (164, 164).
            moved = false;
            for (const auto& other : floatingViews)
                if (other.window != nullptr && other.window->getPosition() == host->getPosition())
                {
                    host->setTopLeftPosition (host->getPosition() + juce::Point<int> (32, 32));
                    moved = true;
                }
        }
    }

    // A later window could be allocated at the address of a deleted one, so the pointer alone
    // cannot identify it; the count tells the two apart.
    const auto generation = ++slot.generation;
    const juce::Component::SafePointer<MainComponent> safe (this);
    const auto* window = host.get();
    host->onClose = [safe, view, window, generation]
    {
        if (safe == nullptr)
            return;
        safe->releaseHeldNotes();
        // The window finishes its own close handling before the dock deletes it.
        juce::MessageManager::callAsync (
            [safe, view, window, generation]
            {
                if (safe == nullptr)
                    return;
                // By the time this message runs, the view may have been docked, or docked and
                // floated again. Then the slot no longer matches and the request is dropped.
                const auto& current = safe->floatingViews[(size_t) view];
                if (current.window.get() == window && current.generation == generation)
                    safe->dockFloatingView (view);
            });
    };
    host->onActivated = [safe, view]
    {
        if (safe != nullptr)
            safe->makeViewActive (view);
    };
    host->onDeactivated = [safe]
    {
        if (safe != nullptr)
            safe->releaseHeldNotes();
    };
    // Key presses in a separate desktop window don't travel up to the main component, so shortcuts
    // and note typing are attached to each host.
    host->addKeyListener (commandManager.getKeyMappings());
    host->addKeyListener (&shiftedCommandKeys);
    typing.attachTo (*host);

    slot.window = std::move (host);
    component->setVisible (true);
    slot.window->setVisible (true);
    setAppWindowIcon (*slot.window);
    slot.window->toFront (true);
    makeViewActive (view);

    if (dockedView == view)
    {
        // The dock has just lost its component, so both records of it are cleared before a
        // replacement is chosen.
        dockedView.reset();
        currentView.reset();
        const auto dockable = [this, view] (View candidate)
        {
            return candidate != view && isViewAvailable (candidate) &&
                   floatingViews[(size_t) candidate].window == nullptr;
        };
        std::optional<View> replacement;
        if (previousView.has_value() && dockable (*previousView))
            replacement = previousView;
        // Without a usable previous view, the other three are tried in cyclic order: from index 2
        // that is 3, 0, 1. If none is available and unfloated, the dock is shown empty.
        for (int step = 1; step < 4 && !replacement.has_value(); ++step)
            if (const auto candidate = (View) (((int) view + step) % 4); dockable (candidate))
                replacement = candidate;
        if (replacement.has_value())
            setDockedView (replacement, false);
        else
            showDockedView (std::nullopt);
    }
    resized();
    commandManager.commandStatusChanged();
    return true;
}

void MainComponent::dockFloatingView (View view)
{
    settleRename();
    auto& slot = floatingViews[(size_t) view];
    if (slot.window != nullptr)
    {
        // The order matters: typing lets go and the bounds are read while the window exists, and
        // the content is cleared so that the window is destroyed without the component inside it.
        typing.detachFrom (*slot.window);
        slot.savedBounds = slot.window->getBounds();
        slot.window->clearContentComponent();
        slot.window.reset();
    }

    if (auto* component = views[(size_t) view].get())
    {
        addAndMakeVisible (component);
        component->toFront (false);
    }
    resized();
    setDockedView (view, true);

    // The main window may have been minimised while the view floated, so it is restored before
    // coming to the front.
    if (auto* top = dynamic_cast<juce::DocumentWindow*> (getTopLevelComponent()); top != nullptr)
    {
        if (top->isMinimised())
            top->setMinimised (false);
        top->toFront (true);
    }
    commandManager.commandStatusChanged();
}

View MainComponent::returnViewAfterPianoRoll() const
{
    if (previousView.has_value() && *previousView != View::PianoRoll &&
        floatingViews[(size_t) *previousView].window == nullptr)
        return *previousView;
    return View::Patterns;
}

void MainComponent::updateWindowTitles()
{
    if (auto* window = dynamic_cast<juce::DocumentWindow*> (getTopLevelComponent()); window != nullptr)
        window->setName (controller.makeWindowTitle());
    // The slot index doubles as the View value; slots without a window are skipped.
    for (size_t i = 0; i < floatingViews.size(); ++i)
        if (auto& window = floatingViews[i].window)
            window->setName (
                floatingWindowTitle ((View) i, controller.getProjectTitle(), controller.isDirty()));
}
} // namespace mirelo
