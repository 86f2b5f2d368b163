#pragma once

#include "effects/face/FaceEntries.h"
#include "plugin/drawing/FaceSupport.h"
#include "plugin/editor/EditorMenus.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace corvane::plugin
{
class Base;
}

namespace corvane::drawing
{
/** The drawing editors' face: 1536 × 1024 units, never drawn wider than 1050 pixels. */
inline constexpr float kitFaceWidth = 1536.0f, kitFaceHeight = 1024.0f, kitDefaultWidth = 1050.0f;

/** Where the face sits in an editor of that size: scaled to fit and centred. */
FacePlacement kitPlacement (juce::Point<int> editorSize);

/** The targets' focus ring colour: the theme's "--value-arc". */
juce::Colour kitFocusColour();

/** A face rectangle [x, y, width, height] with each number rounded. */
juce::Rectangle<int> kitBounds (const juce::var& rect);

/** An invisible area of the face with an id, passing clicks through to what lies under it. */
std::unique_ptr<juce::Component> makeRegion (const juce::var& regionEntry);

/** The preset search field of a target entry: component id prefix + ".search", transparent over
    the face's own field, in the font of the face text owned by prefix + ".unmapped.search" or
    reading "Search presets..." (the last such wins). */
std::unique_ptr<juce::TextEditor> makeSearchField (const juce::var& targetEntry, const juce::String& prefix,
                                                   const juce::var& texts);

/** Gives a search field, when there is one, the theme's "--text" for its hint and its text,
    typed text included, and repaints the canvas: after a change of theme. */
void refreshSearchColours (juce::TextEditor* search, juce::Component& canvas);

/** The choice popup of a choice parameter: a header with its name, one item per choice (id index
    + 1), the current one ticked; an answer r > 0 sets index r − 1 in one gesture, then repaints,
    while the editor is open. No items and no answer for another parameter. */
plugin::MenuWithAnswer kitChoiceMenu (juce::Component& editor, plugin::Base& processor,
                                      const juce::String& parameterId, std::function<void()> repaint);

/** Shows the menu asynchronously at the target in look, at least minimumWidth pixels wide. */
void showKitMenu (plugin::MenuWithAnswer menu, juce::Component& target, juce::LookAndFeel& look,
                  int minimumWidth = 180);
} // namespace corvane::drawing
