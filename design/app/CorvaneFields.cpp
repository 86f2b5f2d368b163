/*
 * Paints text editors and combo boxes and places the combo box's text. An editor gets its fill and
 * its focus outline from separate methods, while a combo box is painted in one pass. The inset
 * from comboInset ties the combo methods together: face, arrow and label all use it, so a change
 * there moves all three. The popup options read the font that positionComboBoxText gave the label,
 * which keeps menu rows in step with the box.
 */
#include "design/app/ControlProperties.h"
#include "design/app/CorvaneLookAndFeel.h"
#include "design/app/LookAndFeelSupport.h"
#include "design/app/SoftPainters.h"
#include "design/tokens/Palette.h"

namespace mirelo
{
using namespace lookandfeel;

namespace
{
void drawSearchField (juce::Graphics& g, juce::Rectangle<float> field, float alpha)
{
    g.setColour (palette::raised.withMultipliedAlpha (alpha));
    g.fillRoundedRectangle (field, 7.0f);
    g.setColour (palette::edge.withMultipliedAlpha (alpha));
    g.drawRoundedRectangle (field.reduced (0.5f), 7.0f, 1.0f);

    // The field starts 1 pixel down, so adding 1 to half its height gives the editor's middle. The
    // lens is placed from the editor's left edge, not the field's: in an editor 30 high, cy is 15
    // and the circle spans 8 to 20.
    const auto cy = field.getHeight() / 2.0f + 1.0f;
    g.setColour (palette::muted.withMultipliedAlpha (alpha));
    g.drawEllipse (10.0f, cy - 7.0f, 12.0f, 12.0f, 1.5f);
    g.drawLine (20.0f, cy + 3.0f, 26.0f, cy + 9.0f, 1.5f);
}

/** The margin around a combo box's face: 4 where there is room, less in the 22-pixel boxes
    dialogs lay out, so the face keeps 20 pixels for its text. */
int comboInset (int height)
{
    // A height of 24 gives 2 and 28 or more gives 4. At 20 or below the minimum of 1 still
    // applies, so the face drops under 20 pixels.
    return juce::jlimit (1, 4, (height - 20) / 2);
}
} // namespace

void CorvaneLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                                   juce::TextEditor& editor)
{
    const auto field = box (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f);
    const auto fill = editor.findColour (juce::TextEditor::backgroundColourId);
    // A search field takes its fill from the palette and ignores the editor's own background
    // colour.
    if ((bool) editor.getProperties()[properties::searchField])
        drawSearchField (g, field, enabledAlpha (editor));
    else if (!fill.isTransparent()) // a field asked for no background sits on what is drawn behind it
        soft::drawSoftRect (g, field, juce::jmin (field.getHeight() * 0.3f, 10.0f), { 3.0f, 2.0f }, fill,
                            false);
}

void CorvaneLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height,
                                                juce::TextEditor& editor)
{
    // Passing true also counts focus held by a child component.
    if (!editor.isEnabled() || !editor.hasKeyboardFocus (true))
        return;
    g.setColour (palette::accent.withAlpha (0.85f));
    g.drawRoundedRectangle (box (1.5f, 1.5f, (float) width - 3.0f, (float) height - 3.0f),
                            juce::jmin (((float) height - 2.0f) * 0.3f, 10.0f), 1.5f);
}

void CorvaneLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int,
                                       int, int, juce::ComboBox& comboBox)
{
    const auto inset = (float) comboInset (height);
    const auto face = box (inset, inset, (float) width - 2.0f * inset, (float) height - 2.0f * inset);
    if (face.getWidth() <= 0.0f || face.getHeight() <= 0.0f)
        return;

    const auto alpha = enabledAlpha (comboBox);
    const auto corner = juce::jmin (face.getHeight() * 0.2f, 6.0f);
    const bool active =
        comboBox.isEnabled() && (isButtonDown || comboBox.isPopupActive() || isFocused (comboBox));

    g.setColour (comboBox.findColour (juce::ComboBox::backgroundColourId).withMultipliedAlpha (alpha));
    g.fillRoundedRectangle (face, corner);
    outline (g, face, (active ? palette::controlAccent : palette::edge).withMultipliedAlpha (alpha), corner,
             active ? 1.5f : 1.0f);

    // Both values are in the component's coordinates: m is the box's middle and cx lies 14 pixels
    // inside the face's right edge. A 120 by 28 box has inset 4, so the arrow's tip is at (102,
    // 17).
    const auto m = face.getHeight() / 2.0f + inset;
    const auto cx = face.getWidth() + inset - 14.0f;
    juce::Path arrow;
    arrow.startNewSubPath (cx - 4.5f, m - 2.0f);
    arrow.lineTo (cx, m + 3.0f);
    arrow.lineTo (cx + 4.5f, m - 2.0f);
    g.setColour (comboBox.findColour (juce::ComboBox::arrowColourId).withMultipliedAlpha (alpha));
    g.strokePath (arrow, roundStroke (2.0f));
}

void CorvaneLookAndFeel::positionComboBoxText (juce::ComboBox& comboBox, juce::Label& label)
{
    const auto inset = comboInset (comboBox.getHeight());
    // The text ends 30 pixels before the right edge, clear of the arrow. In a box 120 wide it
    // spans 12 to 90, and with inset 4 the arrow starts at 97.5.
    label.setBounds (12, inset, juce::jmax (0, comboBox.getWidth() - 42),
                     juce::jmax (0, comboBox.getHeight() - 2 * inset));
    auto font = getComboBoxFont (comboBox);
    // The label's border takes a pixel above and below the text.
    const auto room = (float) juce::jmax (1, label.getHeight() - 2);
    // The font is only ever shrunk. A 22-pixel box has a 20-pixel label and so allows a font
    // height of 18.
    if (font.getHeight() > room)
        font.setHeight (room);
    label.setFont (font);
    label.setJustificationType (juce::Justification::centredLeft);
}

juce::PopupMenu::Options CorvaneLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& comboBox,
                                                                             juce::Label& label)
{
    // Rows tall enough that the menu font, capped at a row's height / 1.3, is the box's own.
    const auto rowHeight = juce::roundToInt (std::ceil (label.getFont().getHeight() * 1.3f)) + 2;
    return juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu (comboBox, label)
        .withStandardItemHeight (juce::jmax (label.getHeight(), rowHeight));
}
} // namespace mirelo
