/*
 * Hosts one Face at a fixed design size and stretches it to the window by a transform, so layout
 * and drawing stay in design units. The parts are torn down in the reverse of their creation
 * order.
 */
#include "instruments/choir/editor/ChoirEditor.h"

#include "plugin/editor/Appearance.h"

namespace corvane::choir
{
Editor::Editor (Processor& choir)
    : juce::AudioProcessorEditor (choir)
{
    scope = std::make_unique<plugin::LookAndFeelScope> (*this);
    plugin::applyStoredAppearance();
    face = std::make_unique<Face> (choir);
    addAndMakeVisible (*face);
    tooltips = std::make_unique<kit::TooltipWindow> (this, 500);
    size = std::make_unique<plugin::EditorSize> (
        *this, choir.parameterState(),
        plugin::EditorSize::Limits { designWidth, designHeight, 700, 525, 1866, 1400, false });
}

Editor::~Editor()
{
    size.reset();
    tooltips.reset();
    face.reset();
    scope.reset();
}

void Editor::resized()
{
    // A resize may arrive before the face exists.
    if (face == nullptr)
        return;
    // The face keeps its design coordinates; the window stretches it on each axis.
    face->setBounds (0, 0, designWidth, designHeight);
    // A window of 1866 x 1050 scales by 2.0 across and 1.5 down.
    face->setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) designWidth,
                                                      (float) getHeight() / (float) designHeight));
}

void Editor::lookAndFeelChanged()
{
    // The scope is null before its creation and after its reset.
    if (scope != nullptr)
        scope->lookAndFeel().applyThemeColours();
    repaint();
}
} // namespace corvane::choir
