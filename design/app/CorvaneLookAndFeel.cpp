/*
 * Holds the colour and font half of the look-and-feel, while the painting methods live beside it.
 * Construction loads four embedded typefaces and then installs the colours, and applyThemeColours
 * repeats the colour part whenever the palette has changed. Fonts are made by name and height
 * alone. getTypefaceForFont later turns those names into the embedded typefaces, or asks the
 * framework when it has none to offer. The framework's own font sizes pass through one scaling
 * helper, so a size changed there reaches alerts, menus, combo boxes and labels together.
 */
#include "design/app/CorvaneLookAndFeel.h"

#include "design/app/ControlProperties.h"
#include "design/tokens/NamedResources.h"
#include "design/tokens/Palette.h"
#include "design/tokens/Theme.h"

namespace mirelo
{
namespace
{
// Gives null for a missing or empty resource. The constructor stores that null as it is, and
// getTypefaceForFont then falls back to the framework's typeface.
juce::Typeface::Ptr embeddedTypeface (const char* resourceName)
{
    int size = 0;
    const auto* data = corvane::resources::getNamedResource (resourceName, size);
    if (data == nullptr || size <= 0)
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

// The nine colours are matched by position to the framework's scheme: window, widget and menu
// background, outline, default text, default fill, highlighted text, highlighted fill, menu text.
// Swapping two entries still compiles but recolours widgets.
juce::LookAndFeel_V4::ColourScheme paletteColourScheme()
{
    return { palette::surface, palette::surface, palette::surface,  palette::edge, palette::text,
             palette::accent,  palette::text,    palette::selected, palette::text };
}

struct ColourBinding
{
    int id;
    const juce::Colour* colour; ///< nullptr: transparent
};

// Pointers, not values: the palette is re-read on every theme switch.
const ColourBinding themeColours[] = {
    { juce::ResizableWindow::backgroundColourId, &palette::background },
    { juce::DocumentWindow::textColourId, &palette::text },
    { juce::TextButton::buttonColourId, &palette::buttonFace },
    { juce::TextButton::buttonOnColourId, &palette::buttonOn },
    { juce::TextButton::textColourOffId, &palette::muted },
    { juce::TextButton::textColourOnId, &palette::valueText },
    { juce::Label::textColourId, &palette::text },
    { juce::Label::textWhenEditingColourId, &palette::text },
    { juce::Label::backgroundWhenEditingColourId, &palette::field },
    { juce::Label::outlineWhenEditingColourId, nullptr },
    { juce::ComboBox::backgroundColourId, &palette::surface },
    { juce::ComboBox::textColourId, &palette::text },
    { juce::ComboBox::arrowColourId, &palette::muted },
    { juce::ComboBox::outlineColourId, nullptr },
    { juce::ComboBox::focusedOutlineColourId, &palette::accent },
    { juce::PopupMenu::backgroundColourId, &palette::surface },
    { juce::PopupMenu::textColourId, &palette::text },
    { juce::PopupMenu::headerTextColourId, &palette::faint },
    { juce::PopupMenu::highlightedBackgroundColourId, &palette::selected },
    { juce::PopupMenu::highlightedTextColourId, &palette::text },
    { juce::TextEditor::backgroundColourId, &palette::field },
    { juce::TextEditor::textColourId, &palette::text },
    { juce::TextEditor::highlightColourId, &palette::selected },
    { juce::TextEditor::highlightedTextColourId, &palette::text },
    { juce::TextEditor::outlineColourId, nullptr },
    { juce::TextEditor::focusedOutlineColourId, nullptr },
    { juce::CaretComponent::caretColourId, &palette::valueText },
    { juce::ScrollBar::thumbColourId, &palette::edgeDark },
    { juce::ScrollBar::trackColourId, &palette::field },
    { juce::Slider::rotarySliderFillColourId, &palette::rotaryFill },
    { juce::Slider::rotarySliderOutlineColourId, &palette::edgeDark },
    { juce::Slider::thumbColourId, &palette::raised },
    { juce::Slider::trackColourId, &palette::accent },
    { juce::Slider::textBoxTextColourId, &palette::text },
    { juce::Slider::textBoxBackgroundColourId, nullptr },
    { juce::Slider::textBoxOutlineColourId, nullptr },
    { juce::TooltipWindow::backgroundColourId, &palette::surface },
    { juce::TooltipWindow::textColourId, &palette::text },
    { juce::TooltipWindow::outlineColourId, nullptr },
    { juce::AlertWindow::backgroundColourId, &palette::surface },
    { juce::AlertWindow::textColourId, &palette::text },
    { juce::AlertWindow::outlineColourId, &palette::edge },
    { juce::ToggleButton::textColourId, &palette::text },
    { juce::ToggleButton::tickColourId, &palette::valueText },
    { juce::ToggleButton::tickDisabledColourId, &palette::faint },
    { juce::ProgressBar::backgroundColourId, &palette::field },
    { juce::ProgressBar::foregroundColourId, &palette::accent },
};

// Changes the height alone and keeps typeface and style, so a 15 pixel bold font comes back as
// 16.8 pixel bold.
juce::Font scaledBy112 (juce::Font font)
{
    return font.withHeight (font.getHeight() * 1.12f);
}
} // namespace

CorvaneLookAndFeel::CorvaneLookAndFeel()
    : juce::LookAndFeel_V4 (paletteColourScheme())
    , sansRegular (embeddedTypeface ("NotoSansRegular_ttf"))
    , sansBold (embeddedTypeface ("NotoSansBold_ttf"))
    , monoRegular (embeddedTypeface ("JetBrainsMonoRegular_ttf"))
    , monoBold (embeddedTypeface ("JetBrainsMonoBold_ttf"))
{
    applyThemeColours();
}

CorvaneLookAndFeel::~CorvaneLookAndFeel() = default;

void CorvaneLookAndFeel::applyThemeColours()
{
    // Has to come before the loop: setting a scheme makes the framework reset its widget colours
    // from it, which would overwrite the bindings below.
    setColourScheme (paletteColourScheme());
    // A null entry is written as transparent rather than skipped, since skipping it would leave
    // the scheme's visible colour in place.
    for (auto& binding : themeColours)
        setColour (binding.id, binding.colour != nullptr ? *binding.colour : juce::Colours::transparentBlack);
}

juce::Font CorvaneLookAndFeel::scaledFont (float height, int styleFlags)
{
    // Naming no family selects the default sans name, which getTypefaceForFont maps to the
    // embedded sans. A height of 10 gives 11.2.
    return juce::Font (height * 1.12f, styleFlags);
}

juce::Font CorvaneLookAndFeel::monoFont (float height, int styleFlags)
{
    return juce::Font (monoFontName(), height, styleFlags);
}

const juce::String& CorvaneLookAndFeel::monoFontName()
{
    // Not the embedded file's own family, so no system font of that name can stand in for it.
    static const juce::String name = juce::String ("Corvane") + " JetBrains Mono";
    return name;
}

juce::Colour CorvaneLookAndFeel::identityColour (const juce::Component& component, juce::Colour defaultColour)
{
    const auto& props = component.getProperties();
    // Tests for presence first, because a missing property would convert to 0 and look like a real
    // palette index.
    if (!props.contains (properties::identity))
        return defaultColour;
    return corvane::tokens::paletteColour ((int) props[properties::identity]);
}

juce::Typeface::Ptr CorvaneLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Matches any style containing "Bold", so "Bold Italic" also gets the bold typeface.
    const bool bold = font.getTypefaceStyle().contains ("Bold");
    juce::Typeface::Ptr chosen;
    if (font.getTypefaceName() == monoFontName())
        chosen = bold ? monoBold : monoRegular;
    else if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        chosen = bold ? sansBold : sansRegular;
    // Null here means either a font of another family or an embedded typeface that failed to load;
    // both take the framework's choice.
    return chosen != nullptr ? chosen : juce::LookAndFeel_V4::getTypefaceForFont (font);
}

juce::Font CorvaneLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The cap applies before scaling: a 24 pixel button gives 12, then 13.44, and from 30 pixels
    // up the result stays at 16.8.
    return scaledFont (juce::jmin ((float) buttonHeight * 0.5f, 15.0f));
}

juce::Font CorvaneLookAndFeel::getAlertWindowTitleFont()
{
    // The base class is named explicitly here and in the methods below, since a plain call would
    // come back to this override and recurse.
    return scaledBy112 (juce::LookAndFeel_V4::getAlertWindowTitleFont());
}

juce::Font CorvaneLookAndFeel::getAlertWindowMessageFont()
{
    return scaledBy112 (juce::LookAndFeel_V4::getAlertWindowMessageFont());
}

juce::Font CorvaneLookAndFeel::getAlertWindowFont()
{
    return scaledBy112 (juce::LookAndFeel_V4::getAlertWindowFont());
}

juce::Font CorvaneLookAndFeel::getPopupMenuFont()
{
    return scaledBy112 (juce::LookAndFeel_V4::getPopupMenuFont());
}

juce::Font CorvaneLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return scaledBy112 (juce::LookAndFeel_V4::getComboBoxFont (box));
}

juce::Font CorvaneLookAndFeel::getLabelFont (juce::Label& label)
{
    // The framework returns the label's own font, so a label set to 10 is drawn at 11.2. Give
    // labels unscaled heights; one set through scaledFont gets the factor twice.
    return scaledBy112 (juce::LookAndFeel_V4::getLabelFont (label));
}

int CorvaneLookAndFeel::getPopupMenuBorderSize()
{
    // The menu panel is painted 2 pixels inside the window, so 8 of these 10 pixels lie between
    // its top edge and the first item.
    return 10;
}
} // namespace mirelo
