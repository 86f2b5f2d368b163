#pragma once

#include "app/views/common/SnapDivision.h"
#include "design/tokens/TokenTable.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace mirelo
{
class AppHeader;

/** The scene node whose first text shows the snap division. */
constexpr int arrangeSnapChipNode = 21;

/** The arrange toolbar scene of a theme from the bundled "arrangeToolbarScenes": dark takes the
    first, dorvik the second, dorvik-dark the third. Void when the resource is missing. */
juce::var arrangeToolbarScene (corvane::tokens::Theme theme);

/** The toolbar built from the current theme's scene, component id "app.arrange.toolbar". */
std::unique_ptr<AppHeader> makeArrangeToolbar();

/** The snap chip's text: the division's name, an em space and a down arrowhead. */
juce::String snapChipText (SnapDivision division);
} // namespace mirelo
