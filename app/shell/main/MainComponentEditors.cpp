/*
 * Opens, reuses, hides and replaces the windows that show the editors of hosted plug-ins. The
 * windows live in pluginEditorWindows under a key made of "channel:" or "insert:" and the project
 * node's id, while the device pool supplies the instance that plays. A toggle looks for a window
 * by key and otherwise goes through the show methods to showPluginEditor, where windows are
 * created. When the pool has replaced a device, keepEditorsOnPlayingDevices moves the window over
 * to the new one. Typing is detached from a window before it is erased.
 */
#include "app/shell/main/MainComponent.h"

#include "app/engine/hosting/HostedDevice.h"
#include "app/project/document/ProjectIds.h"
#include "app/shell/panels/TypingAttachment.h"
#include "app/views/patterns/PatternsView.h"
#include "app/views/plugin/PluginEditorWindow.h"

#include <algorithm>

namespace mirelo
{
namespace
{
/** An editor window going takes the keyboard focus with it, and the window manager does not
    hand it back: without it the main window's command keys go nowhere until a click. */
void takeKeysBack (juce::Component& main)
{
    // A component that is not on screen can't take the focus, so there is nothing to do.
    if (!main.isShowing())
        return;
    if (auto* top = main.getTopLevelComponent())
        top->toFront (true);
    main.grabKeyboardFocus();
}

/** The CHANNEL or INSERT of the document that an editor window's key names; invalid for none. */
juce::ValueTree editorNode (const juce::ValueTree& project, const juce::String& key)
{
    // The id is all that follows the first colon: "channel:a:b" gives "a:b", so an id may itself
    // contain a colon. A missing channel gives an invalid tree, as an unknown prefix does.
    if (key.startsWith ("channel:"))
        return project.getChildWithName (ids::CHANNELS)
            .getChildWithProperty (ids::id, key.fromFirstOccurrenceOf (":", false, false));
    if (!key.startsWith ("insert:"))
        return {};
    const auto id = key.fromFirstOccurrenceOf (":", false, false);
    // Inserts sit one level below the strips, so each strip is searched in turn. The type test
    // passes over another kind of child that carries the same id.
    for (const auto& strip : project.getChildWithName (ids::MIXER))
        if (const auto insert = strip.getChildWithProperty (ids::id, id); insert.hasType (ids::INSERT))
            return insert;
    return {};
}

/** The node's "name", else the plug-in's own. */
juce::String editorTitle (const juce::ValueTree& node, HostedDevice& device)
{
    const auto name = node[ids::name].toString();
    return name.isNotEmpty() ? name : device.getPlugin().getName();
}
} // namespace

void MainComponent::warnPluginUnavailable (const juce::String& text)
{
    controller.getDialogs().showMessageBox (this, ProjectDialogs::Icon::warning, "Plugin unavailable", text,
                                            { "OK" }, nullptr);
}

void MainComponent::showInstrumentEditor (juce::ValueTree channel)
{
    if (!channel.hasType (ids::CHANNEL) || !belongsToDocument (channel) ||
        channel.getChildWithName (ids::INSTRUMENT)[ids::kind].toString() != "plugin")
        return;

    // The pool is brought up to date first, so that makeInstrument answers for the project as it
    // is now and the editor opens on the device that plays.
    devicePool.syncWithProject (documentIdentity(), controller.getDocument().getTree(),
                                controller.getMediaSourceArchive());
    // The cast gives null both when no device could be made and when the device is not a hosted
    // one; either way there is no plug-in editor to show.
    auto hosted = std::dynamic_pointer_cast<HostedDevice> (devicePool.makeInstrument (channel));
    if (hosted == nullptr)
    {
        warnPluginUnavailable (
            "This instrument could not be loaded. Scan or rescan plugins, then try again.");
        return;
    }
    // The title is built before the call because it reads *hosted, and the next line moves that
    // pointer away.
    const auto title = editorTitle (channel, *hosted);
    showPluginEditor (std::move (hosted), title, "channel:" + channel[ids::id].toString());
}

void MainComponent::showInsertEditor (juce::ValueTree insert)
{
    if (!insert.hasType (ids::INSERT) || !belongsToDocument (insert))
        return;

    devicePool.syncWithProject (documentIdentity(), controller.getDocument().getTree(),
                                controller.getMediaSourceArchive());
    // A built-in insert has no hosted device, so it lands here too.
    auto hosted = std::dynamic_pointer_cast<HostedDevice> (devicePool.makeInsert (insert));
    if (hosted == nullptr)
    {
        warnPluginUnavailable ("This effect could not be loaded. Scan or rescan plugins, then try again.");
        return;
    }
    const auto title = editorTitle (insert, *hosted);
    showPluginEditor (std::move (hosted), title, "insert:" + insert[ids::id].toString());
}

void MainComponent::showPluginEditor (std::shared_ptr<HostedDevice> device, const juce::String& title,
                                      const juce::String& key)
{
    if (device == nullptr)
        return;

    // A window under the same key whose device the pool has since replaced shows an instance
    // that no longer plays: it makes way for one on the current device.
    auto& windows = pluginEditorWindows;
    // Both parts count: the same key with the same device is the window to reuse further down, and
    // a different key belongs to another node.
    const auto stale = [&] (const auto& w) { return w->getWindowKey() == key && w->getDevice() != device; };
    // Notes its plug-in still holds end with the window.
    for (auto& w : windows)
        if (stale (w))
            typing.detachFrom (*w);
    windows.erase (std::remove_if (windows.begin(), windows.end(), stale), windows.end());

    // The device decides whether a window can be reused. It may be hidden, so it is renamed,
    // connected to typing again, enabled, shown and brought forward.
    for (auto& window : pluginEditorWindows)
        if (window->getDevice() == device)
        {
            window->setName (PluginEditorWindow::windowTitle (device.get(), title));
            // A close may have let the keyboard go; the window plays it again.
            typing.attachTo (*window);
            window->setEnabled (true);
            window->setVisible (true);
            window->toFront (true);
            if (patternsView != nullptr)
                patternsView->repaint();
            return;
        }

    auto window = PluginEditorWindow::create (std::move (device), title, key);
    // No window could be made for this device: nothing has been stored yet, so leaving here
    // changes nothing.
    if (window == nullptr)
        return;
    // The callback is stored in the window itself and can outlast the main component, so it holds
    // both weakly and tests them before use.
    juce::Component::SafePointer<PluginEditorWindow> opened (window.get());
    juce::WeakReference<MainComponent> self (this);
    window->onCloseRequested = [self, opened]
    {
        if (opened != nullptr)
        {
            opened->setEnabled (false);
            opened->setVisible (false);
        }
        if (self == nullptr)
            return;
        if (opened != nullptr)
            self->typing.detachFrom (*opened);
        // Changes made in the editor are captured on closing, while the window and its device
        // still exist.
        self->capturePluginStates ("plugin editor close");
        if (self->patternsView != nullptr)
            self->patternsView->repaint();
        takeKeysBack (*self);
        // The close button's own call is still on the stack: delete the window later.
        juce::MessageManager::callAsync (
            [self, opened]
            {
                // Opened again before this ran: the window stays.
                if (self == nullptr || opened == nullptr || opened->isVisible())
                    return;
                auto& list = self->pluginEditorWindows;
                // The window is found by address, not by position, because the list may have
                // changed between the close and this call.
                list.erase (std::remove_if (list.begin(), list.end(),
                                            [&] (const auto& w) { return w.get() == opened.getComponent(); }),
                            list.end());
            });
    };
    // The raw pointer stays good after the move below, since just the ownership passes to the list
    // and the window stays where it is.
    auto* editorWindow = window.get();
    attachTypingToEditorWindow (typing, *editorWindow,
                                [editorWindow] (ForwardedKeyCallbacks callbacks)
                                { editorWindow->installKeyForwarder (callbacks.keyDown, callbacks.keyUp); });
    pluginEditorWindows.push_back (std::move (window));
    if (patternsView != nullptr)
        patternsView->repaint();
}

void MainComponent::keepEditorsOnPlayingDevices()
{
    // One window to be replaced: its project node, the device that now plays for it, and a pointer
    // that does not own the window and is valid until the second loop erases it.
    struct Move
    {
        juce::ValueTree node;
        std::shared_ptr<HostedDevice> playing;
        PluginEditorWindow* window;
    };
    // The work takes two passes because replacing a window erases from and adds to
    // pluginEditorWindows, which would invalidate the loop that walks it.
    std::vector<Move> moves;
    const auto project = controller.getDocument().getTree();
    for (auto& window : pluginEditorWindows)
    {
        const auto node = editorNode (project, window->getWindowKey());
        // Stays null if the node has left the project. The window's device then differs from it,
        // so the window is listed and later removed without a successor.
        std::shared_ptr<Device> playing;
        if (node.hasType (ids::CHANNEL))
            playing = devicePool.makeInstrument (node);
        else if (node.hasType (ids::INSERT))
            playing = devicePool.makeInsert (node);
        if (playing != window->getDevice())
            moves.push_back ({ node, std::dynamic_pointer_cast<HostedDevice> (playing), window.get() });
    }

    for (const auto& move : moves)
    {
        // Visibility, position and key are read now, because erasing the window destroys it and
        // the new one needs them.
        const bool shown = move.window->isVisible();
        const auto placed = move.window->getScreenPosition();
        const auto key = move.window->getWindowKey();
        // Notes its plug-in still holds end with the window.
        typing.detachFrom (*move.window);
        pluginEditorWindows.erase (std::remove_if (pluginEditorWindows.begin(), pluginEditorWindows.end(),
                                                   [&] (const auto& w) { return w.get() == move.window; }),
                                   pluginEditorWindows.end());
        // A hidden window simply goes: showing it again opens one on the device that plays.
        if (!shown || move.playing == nullptr)
            continue;
        showPluginEditor (move.playing, editorTitle (move.node, *move.playing), key);
        // A new window is added at the end, but showPluginEditor may also have reused one or
        // opened none. The device test keeps an unrelated last window from being moved.
        if (!pluginEditorWindows.empty() && pluginEditorWindows.back()->getDevice() == move.playing)
            pluginEditorWindows.back()->setTopLeftPosition (placed);
    }
    if (!moves.empty() && patternsView != nullptr)
        patternsView->repaint();
}

bool MainComponent::toggleEditorWindow (const juce::String& key, const juce::String& captureReason)
{
    const auto found = std::find_if (pluginEditorWindows.begin(), pluginEditorWindows.end(),
                                     [&] (const auto& w) { return w->getWindowKey() == key; });
    // False means no window has this key, and tells the caller to create one. True covers both
    // showing and hiding.
    if (found == pluginEditorWindows.end())
        return false;
    auto& window = **found;
    if (window.isVisible())
    {
        // The window is hidden and kept, so the next toggle can show it again without making a new
        // one. The plug-in's state is captured at this point, as on a close.
        window.setVisible (false);
        capturePluginStates (captureReason);
        takeKeysBack (*this);
    }
    else
    {
        // Closing a window detaches typing from it, so it is attached again before the window is
        // shown.
        typing.attachTo (window);
        window.setEnabled (true);
        window.setVisible (true);
        window.toFront (true);
    }
    return true;
}

void MainComponent::toggleInsertEditor (juce::ValueTree insert)
{
    if (!insert.hasType (ids::INSERT) || !belongsToDocument (insert))
        return;
    if (!toggleEditorWindow ("insert:" + insert[ids::id].toString(), "insert editor toggle"))
        showInsertEditor (insert);
}

void MainComponent::toggleInstrumentEditor (juce::ValueTree channel)
{
    if (!channel.hasType (ids::CHANNEL) || !belongsToDocument (channel) ||
        channel.getChildWithName (ids::INSTRUMENT)[ids::kind].toString() != "plugin")
        return;
    // Just the toggle branch repaints here, since showPluginEditor repaints the pattern view
    // itself when it shows a window.
    if (!toggleEditorWindow ("channel:" + channel[ids::id].toString(), "plugin editor toggle"))
        showInstrumentEditor (channel);
    else if (patternsView != nullptr)
        patternsView->repaint();
}

} // namespace mirelo
