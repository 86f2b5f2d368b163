/*
 * Builds the theme menu and carries out the choice: an item id becomes a theme, which is stored
 * and then applied through retheme. The menu answers asynchronously, so the editor is held by a
 * SafePointer and may close before the answer comes.
 */
#include "plugin/editor/ThemeMenu.h"

#include "design/app/CorvaneLookAndFeel.h"
#include "plugin/drawing/ShadowCache.h"
#include "plugin/editor/Appearance.h"
#include "plugin/editor/ThemeLink.h"

#include <array>

namespace corvane::plugin
{
namespace
{
struct ThemeItem
{
    const char* text;
    tokens::Theme theme;
};

constexpr std::array<ThemeItem, 3> themeItems { { { "Dark", 1 }, { "Dorvik", 0 }, { "Dorvik Dark", 2 } } };
} // namespace

MenuWithAnswer themeMenu (juce::Component& editor)
{
    MenuWithAnswer made;
    for (int i = 0; i < (int) themeItems.size(); ++i)
        made.menu.addItem (i + 1, themeItems[(std::size_t) i].text);
    made.answer = [editorRef = juce::Component::SafePointer<juce::Component> (&editor)] (int itemId)
    {
        // A dismissal, id 0, and ids outside the list fail this test; id 2 picks index 1,
        // "Dorvik", which is theme 0.
        if (itemId >= 1 && itemId <= (int) themeItems.size())
            applyAppearanceTheme (editorRef, themeItems[(std::size_t) itemId - 1].theme);
    };
    return made;
}

void addThemeMenu (juce::Component& target, juce::Component& editor)
{
    showMenuAsync (themeMenu (editor), target);
}

void applyAppearanceTheme (juce::Component::SafePointer<juce::Component> editor, tokens::Theme theme)
{
    if (editor == nullptr)
        return;
    saveTheme (theme);
    // Emptied before the repaint, so no shadow drawn for the old theme is used again.
    drawing::shadowCache() = {};
    retheme (*editor, theme,
             []
             {
                 // The module's shared look keeps palette colours of its own.
                 if (auto* shared = dynamic_cast<mirelo::CorvaneLookAndFeel*> (
                         &juce::LookAndFeel::getDefaultLookAndFeel()))
                     shared->applyThemeColours();
             });
}
} // namespace corvane::plugin
