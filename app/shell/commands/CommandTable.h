#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace mirelo
{
/** What never changes about an application command: its texts, category and default keys.
    Names and descriptions that follow the state are filled in by the main component. */
struct CommandEntry
{
    int id = 0;
    const char* shortName = "";
    const char* description = "";
    const char* category = "";
    std::vector<juce::KeyPress> keys;
};

/** The commands in the order the command manager lists them. */
const std::vector<CommandEntry>& commandTable();

/** The entry of an id, or null outside the application's range. */
const CommandEntry* findCommand (int id);
} // namespace mirelo
