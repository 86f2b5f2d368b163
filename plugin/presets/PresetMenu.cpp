/*
 * Builds the preset menu and the save dialog, and turns toolbar action names into functions over
 * the library, compare slots and history. Menu and dialog open asynchronously, so their callbacks
 * hold weak references to components and plain pointers to the library, and do nothing once the
 * component they depend on is gone. A menu choice passes through handlePresetMenuResult, which
 * loads a preset or opens the dialog; the dialog's result passes through onSaveDialogResult into
 * saveUserPreset. The caller's callback follows a load or save that succeeded.
 */
#include "plugin/presets/PresetMenu.h"

#include "design/kit/LookAndFeel.h"

namespace corvane::presets
{
namespace
{
/** The kit look the menu and the dialog draw with, kept while any of them is open. */
struct KitLook
{
    kit::LookAndFeel look { kit::defaultPluginContext() };
};

class SaveDialog : public juce::AlertWindow
{
public:
    explicit SaveDialog (juce::Component& owner)
        : juce::AlertWindow ("Save preset", "Name", juce::MessageBoxIconType::NoIcon, &owner)
    {
        setLookAndFeel (&kitLook->look);
    }

    // Detaches the look while kitLook still holds it: members are destroyed after this body, and
    // the base window after them.
    ~SaveDialog() override { setLookAndFeel (nullptr); }

private:
    juce::SharedResourcePointer<KitLook> kitLook;
};

// Calling an empty std::function throws, so the optional callbacks go through this check.
void callIfSet (const std::function<void()>& function)
{
    if (function)
        function();
}

/** What a script or a typed entry calls to save under a name: true when saved. */
juce::var saveNameObject (juce::Component::SafePointer<juce::Component> owner, PresetLibrary* library,
                          std::function<void()> changed)
{
    auto* object = new juce::DynamicObject();
    object->setMethod ("choose",
                       [owner, library, changed] (const juce::var::NativeFunctionArgs& args) -> juce::var
                       {
                           // A missing argument, a vanished owner or a failed save answers false
                           // without calling changed. The owner is tested before the library
                           // pointer is used.
                           if (args.numArguments < 1 || owner == nullptr ||
                               !library->saveUserPreset (args.arguments[0].toString(), {}))
                               return false;
                           callIfSet (changed);
                           return true;
                       });
    return juce::var (object);
}
} // namespace

juce::PopupMenu buildPresetMenu (const PresetLibrary& library, const std::vector<int>& givenOrder)
{
    auto order = givenOrder;
    if (order.empty())
        for (int i = 0; i < (int) library.entries.size(); ++i)
            order.push_back (i);

    juce::PopupMenu menu;
    juce::String group;
    bool first = true;
    for (const int index : order)
    {
        if (index < 0 || index >= (int) library.entries.size())
            continue;
        const auto& entry = library.entries[(size_t) index];
        const auto name = entry.isFactory ? entry.category : juce::String ("User");
        // A header appears wherever the group differs from that of the entry before, so an order
        // running A, B, A shows the header A twice.
        if (first || name != group)
        {
            group = name;
            if (name.isNotEmpty())
                menu.addSectionHeader (name);
        }
        first = false;
        // Ids start at 1 because JUCE reports a dismissed menu as 0. With a retired preset
        // selected, current is -1 and no item is ticked.
        menu.addItem (index + 1, entry.name, true, index == library.current);
    }
    menu.addSeparator();
    menu.addItem (saveCurrentAsId, "Save current as...");
    return menu;
}

void handlePresetMenuResult (int itemId, juce::Component::SafePointer<juce::Component> anchor,
                             PresetLibrary& library, const std::function<void()>& afterChange)
{
    if (itemId == 0 || anchor == nullptr)
        return;
    // Tested before load, which would otherwise take this id for entry 999999.
    if (itemId == saveCurrentAsId)
        showSaveDialog (*anchor, library, afterChange);
    else if (library.load (itemId - 1))
        callIfSet (afterChange);
}

void showPresetMenu (juce::Component& anchor, PresetLibrary& library, std::function<void()> afterChange,
                     const std::vector<int>& order)
{
    auto menu = buildPresetMenu (library, order);
    juce::SharedResourcePointer<KitLook> kitLook;
    menu.setLookAndFeel (&kitLook->look);
    juce::Component::SafePointer<juce::Component> anchorRef (&anchor);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&anchor),
                        [kitLook, anchorRef, library = &library, afterChange] (int itemId)
                        { handlePresetMenuResult (itemId, anchorRef, *library, afterChange); });
}

juce::AlertWindow* showSaveDialog (juce::Component& owner, PresetLibrary& library,
                                   std::function<void()> afterSave)
{
    auto* window = new SaveDialog (owner);
    const bool selected = library.current >= 0 && library.current < (int) library.entries.size();
    // Offers the selected entry's name, so confirming it unchanged saves a user preset under that
    // name, even when the selected one is a factory preset. A retired selection leaves the field
    // empty.
    window->addTextEditor ("name", selected ? library.entries[(size_t) library.current].name : juce::String(),
                           {}, false);
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    SaveDialogState state { window, &library, std::move (afterSave), &owner };
    // The last argument has JUCE delete the window on dismissal. That happens after the callback
    // has run, so the callback can still read the typed name.
    window->enterModalState (
        true,
        juce::ModalCallbackFunction::create ([state] (int result) { onSaveDialogResult (state, result); }),
        true);
    return window;
}

// Any result but 1 counts as cancelling. An empty name needs no test here, because saveUserPreset
// rejects it.
void onSaveDialogResult (const SaveDialogState& state, int result)
{
    if (result != 1 || state.owner == nullptr || state.window == nullptr || state.library == nullptr)
        return;
    if (state.library->saveUserPreset (state.window->getTextEditorContents ("name"), {}))
        callIfSet (state.afterSave);
}

std::function<void()> presetAction (const juce::String& action, juce::Component& anchor,
                                    juce::Component& owner, const PresetControls& controls,
                                    juce::var* valueSlot)
{
    // The returned functions run long after this call, so they capture copies of these pointers
    // and the callback instead of referring to controls.
    auto* library = controls.library;
    auto* compare = controls.compare;
    auto* history = controls.history;
    const auto changed = controls.changed;
    juce::Component::SafePointer<juce::Component> anchorRef (&anchor), ownerRef (&owner);
    const auto now = [] { return juce::Time::getMillisecondCounterHiRes(); };

    if (action == "Previous preset")
        return [library, changed]
        {
            // The empty order steps through the whole library, whatever filter a browser shows.
            if (library->previous ({}))
                callIfSet (changed);
        };
    if (action == "Next preset")
        return [library, changed]
        {
            if (library->next ({}))
                callIfSet (changed);
        };
    if (action == "Choose preset")
        return [anchorRef, library, changed]
        {
            if (anchorRef != nullptr)
                showPresetMenu (*anchorRef, *library, changed, {});
        };
    if (action == "Compare A" || action == "Compare B")
        return [compare, changed, slot = action == "Compare A" ? 0 : 1]
        {
            compare->choose (slot);
            // Follows each press, since no result of choose is consulted.
            callIfSet (changed);
        };
    // Without a history both names fall through to the empty function at the end.
    if ((action == "Undo" || action == "Redo") && history != nullptr)
        return [history, changed, now, undo = action == "Undo"]
        {
            if (undo ? history->undo (now()) : history->redo (now()))
                callIfSet (changed);
        };
    if (action == "Save preset")
    {
        // Filled right here, while the action is looked up, and not when the returned function
        // runs.
        if (valueSlot != nullptr)
            *valueSlot = saveNameObject (ownerRef, library, changed);
        return [ownerRef, library, changed]
        {
            if (ownerRef != nullptr)
                showSaveDialog (*ownerRef, *library, changed);
        };
    }
    return {};
}
} // namespace corvane::presets
