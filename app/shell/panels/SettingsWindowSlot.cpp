/*
 * Creates the settings window, shows it again on request and deletes it after closing. Pending
 * callbacks reach the slot only through a weak pointer to the alive cell, so one that runs after
 * the slot's destruction returns early.
 */
#include "app/shell/panels/SettingsWindowSlot.h"

namespace mirelo
{
SettingsWindowSlot::SettingsWindowSlot (Engine& e)
    : engine (e)
    , alive (std::make_shared<SettingsWindowSlot*> (this))
{
}

SettingsWindowSlot::~SettingsWindowSlot()
{
    *alive = nullptr;
    window.reset();
}

void SettingsWindowSlot::show (SettingsSection section)
{
    // This may be a window closed a moment ago and not yet deleted; once visible again, it is
    // spared by the pending deletion.
    if (window != nullptr)
    {
        window->showSection (section);
        return;
    }
    window = std::make_unique<SettingsWindow> (engine, section);
    if (onWindowCreated)
        onWindowCreated (*window);
    juce::Component::SafePointer<SettingsWindow> safeWindow (window.get());
    std::weak_ptr<SettingsWindowSlot*> owner = alive;
    // Never deleted inside its own callback: hidden now, deleted on a later turn of the loop.
    window->onClose = [owner, safeWindow]
    {
        if (safeWindow == nullptr)
            return;
        safeWindow->setEnabled (false);
        safeWindow->setVisible (false);
        juce::MessageManager::callAsync (
            [owner, safeWindow]
            {
                auto cell = owner.lock();
                if (cell == nullptr || *cell == nullptr)
                    return;
                auto& slot = **cell;
                // The comparison keeps a late callback from deleting a newer window than the one
                // it was queued for.
                if (safeWindow == nullptr || slot.window.get() != safeWindow.getComponent() ||
                    slot.window->isVisible())
                    return;
                slot.window->onClose = nullptr;
                slot.window.reset();
            });
    };
    window->showSection (section);
}
} // namespace mirelo
