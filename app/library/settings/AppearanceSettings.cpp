/*
 * Keeps the shared appearance settings and puts a changed theme into effect. Nothing is cached
 * here: each read or write goes through the settings file again, so values written by another
 * process are seen on the next call. A theme change runs in a fixed order, from the current theme
 * through caches and widget colours to the open windows, and is stored last. Maps are kept as one
 * text value per key.
 */
#include "app/library/settings/AppearanceSettings.h"

#include "design/app/CorvaneLookAndFeel.h"
#include "design/app/SoftCache.h"
#include "design/tokens/Palette.h"
#include "design/tokens/Theme.h"
#include "platform/UserDataFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace mirelo
{
namespace
{
juce::String readSetting (const juce::String& key, const juce::String& defaultValue)
{
    return corvane::platform::openSettingsFile (appearanceSettingsOptions())->getValue (key, defaultValue);
}

void refreshWindows()
{
    auto& desktop = juce::Desktop::getInstance();
    // Counts down and tolerates null, so a window that goes away during the loop does not upset
    // the indices still to come.
    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        auto* window = desktop.getComponent (i);
        if (window == nullptr)
            continue;
        // A document window holds its background as a colour of its own, which a look-and-feel
        // change does not replace, so it is set here explicitly.
        if (auto* document = dynamic_cast<juce::DocumentWindow*> (window))
            document->setBackgroundColour (palette::background);
        window->sendLookAndFeelChange();
        window->repaint();
    }
}
} // namespace

juce::PropertiesFile::Options appearanceSettingsOptions()
{
    return corvane::platform::appearanceFileOptions();
}

void loadAppearance()
{
    corvane::tokens::setTheme (corvane::tokens::parseTheme (readSetting ("theme", "dark").toStdString()));
}

void applyTheme (corvane::tokens::Theme theme)
{
    if (theme == corvane::tokens::currentTheme())
        return;
    // The new theme must be current before the steps below, because they rebuild colours from it
    // and the windows then repaint with the result.
    corvane::tokens::setTheme (theme);
    // Shadows and widget colours were made from the old palette.
    soft::clearCache();
    if (auto* lookAndFeel = dynamic_cast<CorvaneLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()))
        lookAndFeel->applyThemeColours();
    refreshWindows();
    corvane::platform::writeSettingsValue (appearanceSettingsOptions(), "theme",
                                           juce::String (corvane::tokens::themeId (theme)));
}

int readIntSetting (const juce::String& key, int defaultValue)
{
    auto file = corvane::platform::openSettingsFile (appearanceSettingsOptions());
    // The key is tested first so that a stored 0 is returned as 0 and not mistaken for a missing
    // value.
    return file->containsKey (key) ? file->getIntValue (key) : defaultValue;
}

void writeIntSetting (const juce::String& key, int value)
{
    corvane::platform::writeSettingsValue (appearanceSettingsOptions(), key, juce::String (value));
}

std::map<juce::String, int> readKeyValueMap (const juce::String& key)
{
    std::map<juce::String, int> map;
    for (const auto& token : juce::StringArray::fromTokens (readSetting (key, {}), ";", {}))
    {
        const int equals = token.indexOfChar ('=');
        // Skips tokens without '=' (index -1) and tokens with an empty name such as "=5" (index
        // 0).
        if (equals <= 0)
            continue;
        // Reads leading digits only: "55px" gives 55, while "x" or nothing gives 0 and is dropped
        // below.
        const int number = token.substring (equals + 1).getIntValue();
        if (number > 0)
            map[token.substring (0, equals)] = number;
    }
    return map;
}

void writeKeyValueMap (const juce::String& key, const std::map<juce::String, int>& map,
                       const juce::StringArray& allowedNames)
{
    juce::StringArray entries;
    // Entries come out in name order. The reader splits at ';' and at the first '=', so names must
    // contain neither.
    for (const auto& [name, number] : map)
        if (allowedNames.contains (name))
            entries.add (name + "=" + juce::String (number));
    corvane::platform::writeSettingsValue (appearanceSettingsOptions(), key, entries.joinIntoString (";"));
}
} // namespace mirelo
