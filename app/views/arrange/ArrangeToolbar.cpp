/*
 * Picks a theme's toolbar scene out of a bundled JSON resource, builds the header component from
 * it, and composes the snap chip's label.
 */
#include "app/views/arrange/ArrangeToolbar.h"

#include "design/app/AppHeader.h"
#include "design/app/BrandImages.h"
#include "design/tokens/Theme.h"

namespace mirelo
{
juce::var arrangeToolbarScene (corvane::tokens::Theme theme)
{
    // Parsed on the first call only; a missing resource is remembered as void too, so later calls
    // do not look again.
    static const juce::var scenes = []
    {
        int size = 0;
        const auto* data = findBundledResource ("appshellprofiler1_json", size);
        if (data == nullptr)
            return juce::var();
        return juce::JSON::parse (juce::String::fromUTF8 (data, size))
            .getProperty ("arrangeToolbarScenes", {});
    }();
    // Theme 1 takes scene 0, theme 0 takes scene 1, other values scene 2.
    const auto position = theme == 1 ? 0 : theme == 0 ? 1 : 2;
    return scenes.isArray() && scenes.size() > position ? scenes[position] : juce::var();
}

std::unique_ptr<AppHeader> makeArrangeToolbar()
{
    return std::make_unique<AppHeader> (arrangeToolbarScene (corvane::tokens::currentTheme()), juce::File(),
                                        "app.arrange.toolbar");
}

juce::String snapChipText (SnapDivision division)
{
    return snapDivisionName (division) + juce::String::charToString ((juce::juce_wchar) 0x2003) +
           juce::String::charToString ((juce::juce_wchar) 0x2304);
}
} // namespace mirelo
