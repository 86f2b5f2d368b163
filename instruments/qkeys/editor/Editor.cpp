/*
 * Builds the window around a Face laid out in fixed design units and fits it to the window with a
 * single transform, so Face::resized() can work in constant coordinates. The face is created
 * before EditorSize receives the editor, and the destructor takes the parts down in reverse order.
 */
#include "instruments/qkeys/editor/Editor.h"

#include "instruments/qkeys/editor/Face.h"
#include "instruments/qkeys/processor/Processor.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/editor/Appearance.h"
#include "plugin/editor/EditorSize.h"

#include <cmath>

namespace corvane::qkeys
{
Editor::Editor (Processor& keys)
    : juce::AudioProcessorEditor (keys)
{
    plugin::applyStoredAppearance();
    face = std::make_unique<Face> (keys);
    tooltips = std::make_unique<kit::TooltipWindow> (this, 500);

    plugin::EditorSize::Limits limits;
    limits.defaultWidth = defaultWidth;
    limits.defaultHeight = defaultHeight;
    limits.minimumWidth = minimumWidth;
    limits.minimumHeight = minimumHeight;
    limits.maximumWidth = maximumWidth;
    limits.maximumHeight = maximumHeight;
    // The constrainer keeps 902 : 636, and a stored size of other proportions is brought back to it.
    limits.keepProportions = true;
    editorSize = std::make_unique<plugin::EditorSize> (*this, keys.parameterState(), limits);

    addAndMakeVisible (*face);
    resized();
}

Editor::~Editor()
{
    editorSize.reset();
    tooltips.reset();
    face.reset();
}

juce::AffineTransform Editor::faceTransform (int width, int height)
{
    const auto area = Face::visibleArea().toFloat();
    const auto w = (float) width, h = (float) height;
    // The larger ratio leaves no gap at the edges. At 902 x 636 the ratios are 0.6443 and 0.6437,
    // so the width fits exactly and the height overshoots by about 0.55, split between top and
    // bottom.
    const auto s = std::max (w / area.getWidth(), h / area.getHeight());
    return juce::AffineTransform::scale (s).translated ((w - area.getWidth() * s) / 2.0f - area.getX() * s,
                                                        (h - area.getHeight() * s) / 2.0f - area.getY() * s);
}

void Editor::resized()
{
    // There is no face before the constructor builds it or after the destructor drops it.
    if (face == nullptr)
        return;
    face->setBounds (0, 0, Face::designWidth, Face::designHeight);
    face->setTransform (faceTransform (getWidth(), getHeight()));
}
} // namespace corvane::qkeys
