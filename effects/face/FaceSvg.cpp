#include "effects/face/FaceSvg.h"

#include "effects/face/FaceValue.h"
#include "plugin/drawing/Layers.h"

namespace corvane::drawing
{
void paintSvgElement (juce::Graphics& g, const juce::var& element)
{
    const auto tag = element["tag"].toString();
    if (tag != "path" && tag != "rect" && tag != "circle" && tag != "line")
        return;
    // A missing "opacity" is the SVG default, 1: reading it as 0 would hide the element.
    paintVectorShape (g, element, colourFromSpec, 1.0f);
}
} // namespace corvane::drawing
