#pragma once

#include "app/shell/panels/SettingsWindow.h"

#include <memory>

namespace mirelo
{
/** Holds the one settings window of an owner: opens it at a section or switches the open one,
    and on its close button hides it and deletes it later, unless it was shown again meanwhile.
    Message thread. */
class SettingsWindowSlot
{
public:
    explicit SettingsWindowSlot (Engine& engine);
    ~SettingsWindowSlot();

    void show (SettingsSection section);
    SettingsWindow* getWindow() const noexcept { return window.get(); }

    /** Called on every window made, before it shows (the owner sets the window's icon). */
    std::function<void (SettingsWindow&)> onWindowCreated;

private:
    Engine& engine;
    std::unique_ptr<SettingsWindow> window;
    std::shared_ptr<SettingsWindowSlot*> alive;
};
} // namespace mirelo
