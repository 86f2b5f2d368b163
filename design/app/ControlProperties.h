#pragma once

#include <juce_core/juce_core.h>

/** The component properties that steer the application's look-and-feel; set by the code that
    creates a control. */
namespace mirelo::properties
{
inline const juce::Identifier tabButton { "corvaneTabButton" }; ///< bool: a text button drawn as a tab
inline const juce::Identifier identity { "corvaneIdentity" };   ///< int: track palette entry of the accent
inline const juce::Identifier blend { "corvaneBlend" };         ///< bool: a full-length gradient value line
inline const juce::Identifier knobTone { "corvaneKnobTone" };   ///< int 0, 1, 2: knob tone
inline const juce::Identifier bipolar { "corvaneBipolar" };     ///< bool: the value arc starts at twelve
inline const juce::Identifier toggleGlyph {
    "corvaneToggleGlyph"
}; ///< int: 1 chevron, 2 power, 0 switch or radio
inline const juce::Identifier searchField {
    "corvaneSearchField"
}; ///< bool: a text editor drawn as a search box
} // namespace mirelo::properties
