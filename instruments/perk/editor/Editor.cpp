/*
 * Builds the window's parts and stretches one face to fit the window. The face keeps its own
 * design units whatever the window's size, so a resize changes only its transform and not the
 * layout inside it.
 */
#include "instruments/perk/editor/Editor.h"

#include "instruments/perk/PerkProcessor.h"
#include "instruments/perk/editor/Face.h"
#include "plugin/controls/TooltipWindow.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"

namespace corvane::perk
{
Editor::Editor (Processor& perk)
    : juce::AudioProcessorEditor (perk)
{
    lookAndFeelScope = std::make_unique<plugin::LookAndFeelScope> (*this);
    face = std::make_unique<Face> (perk);
    tooltips = std::make_unique<kit::TooltipWindow> (this, 500);
    addAndMakeVisible (*face);
    editorSize = std::make_unique<plugin::EditorSize> (
        *this, perk.parameterState(),
        plugin::EditorSize::Limits { designWidth, designHeight, 788, 525, 2100, 1400, false });
    face->editorSize = editorSize.get();
    resized();
}

Editor::~Editor()
{
    // The settings page holds the size object: the face and its pages go first.
    face.reset();
    tooltips.reset();
    editorSize.reset();
    lookAndFeelScope.reset();
}

void Editor::resized()
{
    // A resize can arrive before the constructor has made the face. Otherwise a 1575 x 1050 window
    // gives a scale of 1.5 both ways.
    if (face == nullptr)
        return;
    face->setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) designWidth,
                                                      (float) getHeight() / (float) designHeight));
}
} // namespace corvane::perk
