/*
 * Filters the known plug-ins down to effects, sorts them and lays them out as a popup menu with
 * fixed ids for the built-in items. The sorted array is the second result: a chosen id of 100 or
 * more is resolved as sorted[id - 100], so the caller must keep that array unchanged until the
 * choice is handled.
 */
#include "app/views/mixer/DeviceMenu.h"

#include <algorithm>

namespace mirelo
{
juce::PopupMenu buildDeviceMenu (const juce::Array<juce::PluginDescription>& types,
                                 juce::Array<juce::PluginDescription>& sorted)
{
    // Emptied before types is read, so the two arguments must be different arrays.
    sorted.clearQuick();
    for (const auto& type : types)
        if (!type.isInstrument)
            sorted.add (type);
    // Names compare without case and ties fall to the manufacturer; entries equal in both keep
    // their order from types.
    std::stable_sort (sorted.begin(), sorted.end(),
                      [] (const auto& a, const auto& b)
                      {
                          const int byName = a.name.compareIgnoreCase (b.name);
                          return byName != 0 ? byName < 0
                                             : a.manufacturerName.compareIgnoreCase (b.manufacturerName) < 0;
                      });

    juce::PopupMenu menu;
    menu.addSectionHeader ("Built-in");
    menu.addItem (1, "Gain (built-in)");
    menu.addItem (2, "Low-pass filter");
    if (!sorted.isEmpty())
    {
        menu.addSectionHeader ("Plugins");
        for (int i = 0; i < sorted.size(); ++i)
            menu.addItem (100 + i, sorted[i].name + (sorted[i].manufacturerName.isNotEmpty()
                                                         ? " (" + sorted[i].manufacturerName + ")"
                                                         : juce::String()));
    }
    menu.addSeparator();
    // Tests the unfiltered list: with only instruments known, the Plugins section is absent but
    // the item still says Rescan.
    menu.addItem (3,
                  juce::String (juce::CharPointer_UTF8 (types.isEmpty() ? "Scan for plugins\xe2\x80\xa6"
                                                                        : "Rescan for plugins\xe2\x80\xa6")));
    return menu;
}
} // namespace mirelo
