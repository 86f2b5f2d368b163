/*
 * Stores the plate kind as a component property, then requests a repaint.
 */
#include "plugin/drawing/PlateStyle.h"

namespace corvane::drawing
{
void plateStyle (juce::Component& component, int kind)
{
    component.getProperties().set ("kit.plate", kind == 1 ? "product" : "keys");
    component.repaint();
}
} // namespace corvane::drawing
