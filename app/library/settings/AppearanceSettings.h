#pragma once

#include "design/tokens/TokenTable.h"

#include <juce_data_structures/juce_data_structures.h>

#include <map>

namespace mirelo
{
/** The appearance settings file shared with every plug-in of the suite:
    ~/.config/Corvane/Corvane-Appearance.settings. The application keeps no object for it: each
    call below opens the file, does its work and closes it. Message thread. */
juce::PropertiesFile::Options appearanceSettingsOptions();

/** Makes the stored "theme" current ("dark" when absent or unknown). Writes nothing. */
void loadAppearance();

/** Switches to theme at run time, refreshes the open windows and stores it; does nothing at all
    when theme is already current. */
void applyTheme (corvane::tokens::Theme theme);

/** The stored integer, or defaultValue when the key is absent. */
int readIntSetting (const juce::String& key, int defaultValue);

/** Stores the integer and saves at once. */
void writeIntSetting (const juce::String& key, int value);

/** A stored "name=number;name=number" map; entries without a name or with a number that is not
    above 0 are dropped, and a repeated name keeps its later number. */
std::map<juce::String, int> readKeyValueMap (const juce::String& key);

/** Stores the entries whose names are in allowedNames, so rows that no longer exist drop out. */
void writeKeyValueMap (const juce::String& key, const std::map<juce::String, int>& map,
                       const juce::StringArray& allowedNames);
} // namespace mirelo
