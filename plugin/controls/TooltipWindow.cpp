/*
 * Gives the tooltip window its own look-and-feel, built from the style found on its parent, and
 * hands out empty tips while the tooltip switch is off.
 */
#include "plugin/controls/TooltipWindow.h"

#include "plugin/editor/Appearance.h"

namespace corvane::kit
{
const StyleContext& styleOf (const juce::Component& component)
{
    if (const auto* kit = dynamic_cast<const LookAndFeel*> (&component.getLookAndFeel()))
        return kit->getStyle();
    return defaultPluginContext();
}

TooltipWindow::TooltipWindow (juce::Component* parent, int delayMs)
    : juce::TooltipWindow (parent, delayMs)
    , ownLookAndFeel (
          std::make_unique<LookAndFeel> (parent != nullptr ? styleOf (*parent) : defaultPluginContext()))
{
    setLookAndFeel (ownLookAndFeel.get());
}

TooltipWindow::~TooltipWindow()
{
    // The base class outlives the member, so its pointer is cleared before the look-and-feel is
    // destroyed.
    setLookAndFeel (nullptr);
    ownLookAndFeel.reset();
}

juce::String TooltipWindow::getTipFor (juce::Component& component)
{
    if (!plugin::tooltipsEnabled())
        return {};
    return juce::TooltipWindow::getTipFor (component);
}
} // namespace corvane::kit
