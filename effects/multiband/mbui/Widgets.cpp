/*
 * Draws and drives the controls of the multiband editor: panels, buttons, labelled toggles and
 * choices, rotary knobs and the draggable crossover handles. Component painting starts by asking
 * PaintCulling whether its area, grown by whatever it draws outside its bounds, is being
 * repainted, and returns early if not. Parameter controls wrap a child widget joined to the value
 * tree by an attachment; the wrapper paints the labels and values around that child. Crossover
 * handles work on the parameter directly and keep their own copy in hz. Teardown order matters:
 * attachments go first, then borrowed look-and-feels are detached.
 */
#include "effects/multiband/mbui/Widgets.h"

#include "design/kit/KitText.h"
#include "design/kit/Surfaces.h"
#include "design/tokens/Theme.h"
#include "design/tokens/TokenLookup.h"
#include "plugin/drawing/PlateStyle.h"

#include <cmath>

namespace corvane::multiband::mbui
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// The four distances say how far the caller paints beyond its bounds on each side. Negative trims
// move the edges outward, so a left of 24 puts the tested left edge at -24. Too small a distance
// leaves stale pixels when only the overhang needs repainting.
bool cleanAround (const juce::Component& c, float left, float top, float right, float bottom)
{
    return PaintCulling::isClean (c, c.getLocalBounds()
                                         .toFloat()
                                         .withTrimmedLeft (-left)
                                         .withTrimmedTop (-top)
                                         .withTrimmedRight (-right)
                                         .withTrimmedBottom (-bottom));
}

juce::String idOf (const juce::String& parameterId)
{
    return "multiband.parameter." + parameterId;
}

// One flag serves both corners of a side; cornerPath takes top-left, top-right, bottom-left,
// bottom-right, hence the repeated pair.
juce::Path roundedShape (juce::Rectangle<float> box, float corner, bool roundLeft, bool roundRight)
{
    return cornerPath (box, corner, roundLeft, roundRight, roundLeft, roundRight);
}
} // namespace

// An index outside 0 to 3 is clamped, so -1 gives "LOW" and 7 gives "HIGH".
const char* bandName (int band)
{
    static const char* names[] = { "LOW", "LOW-MID", "HIGH-MID", "HIGH" };
    return names[juce::jlimit (0, 3, band)];
}

// Clamps like bandName and must keep the same band order, so that a name and its colour belong
// together.
const char* bandToken (int band)
{
    static const char* tokens[] = { "--plugin-band-low", "--plugin-band-low-mid", "--plugin-band-high-mid",
                                    "--plugin-band-high" };
    return tokens[juce::jlimit (0, 3, band)];
}

Panel::Panel (const juce::String& titleText, const juce::String& componentId)
    : title (titleText)
{
    setComponentID (componentId);
    // Lets the panel's shadow fall outside its own bounds.
    setPaintingIsUnclipped (true);
}

void Panel::paint (juce::Graphics& g)
{
    // The soft shadow's reach is included so that a repaint touching nothing but the shadow still
    // draws it.
    const auto margins = shadowExtents (1, "--shadow-soft");
    if (PaintCulling::isClean (*this, widened (getLocalBounds().toFloat(), margins)))
        return;
    juce::Graphics::ScopedSaveState saved (g);
    // Visible sub-panels cover this area themselves, so it is cut from the clip. The cut is inset
    // by 10, which leaves this panel's surface behind their rounded corners and edges.
    for (auto* sub : subPanels)
        if (sub->isVisible())
            g.excludeClipRegion (sub->getBounds().reduced (10));
    // Happens when the repaint lies wholly inside sub-panels; the saved state restores the clip on
    // this return too.
    if (g.isClipEmpty())
        return;
    // Holds the inputs paintBody draws from: id, size, selection, accent, texts and theme.
    // Anything new that paintBody reads has to join this key, or the cached picture stays as it
    // was when that input changes.
    const auto key = getComponentID() + "|" + juce::String (getWidth()) + "x" + juce::String (getHeight()) +
                     "|" + (selected ? "1" : "0") + juce::String::toHexString ((juce::int64) accent) + "|" +
                     title + "|" + subtitle + "|" + juce::String (tokens::currentTheme());
    // The 28 extra units per side give the shadow room in the cached image.
    paintCachedLayer (layer, g, *this, key, getLocalBounds().toFloat().expanded (28.0f),
                      [this] (juce::Graphics& lg) { paintBody (lg); });
}

// Runs when the cached layer is rendered, not on every repaint, so it must not depend on state
// outside the key built in paint.
void Panel::paintBody (juce::Graphics& g)
{
    const auto id = getComponentID();
    // Nesting is recognised from the component id alone. Nested sections get a corner of 7 and no
    // shadow, top-level ones 9 and a shadow.
    const bool topLevel = !(id.contains ("-compressor") || id.contains ("-sidechain") ||
                            id.contains ("-gain-reduction") || id.contains ("-transfer-curve"));
    const auto r = getLocalBounds().toFloat();
    // Selection replaces the usual surface: an accent outline, with a fill of the panel colour
    // moved 16% towards the accent in the dark theme only.
    if (selected)
    {
        const auto accentColour = juce::Colour (accent);
        if (darkTheme())
        {
            g.setColour (tokenColour ("--panel").interpolatedWith (accentColour, 0.16f));
            g.fillRoundedRectangle (r, 9.0f);
        }
        g.setColour (accentColour);
        // A stroke 2 wide centred 1 inside the edge covers exactly the outermost 2 units; the
        // corner of 8 is the panel's 9 less that inset.
        g.drawRoundedRectangle (r.getX() + 1.0f, r.getY() + 1.0f, juce::jmax (r.getWidth() - 2.0f, 0.0f),
                                juce::jmax (r.getHeight() - 2.0f, 0.0f), 8.0f, 2.0f);
    }
    else
        paintPanelSurface (g, r, false, topLevel ? 9.0f : 7.0f, topLevel);

    // Heading offsets go from the most specific case to the general one. Band details and global
    // controls are tested before topLevel because their ids would otherwise match it and get 13,
    // 13.
    float x = 11.0f, y = 11.0f;
    if (id.contains ("region.band-detail-"))
        x = 11.0f, y = 9.0f;
    else if (id == "multiband.region.global-controls")
        x = 15.0f, y = 17.5f;
    else if (title.startsWith ("SIDECHAIN"))
        x = 13.0f, y = 11.5f;
    else if (topLevel)
        x = y = 13.0f;
    g.setColour (tokenColour ("--text"));
    // x is taken off both sides: a top-level panel 300 wide gives a heading box 274 wide. The
    // recorded property dates from the last render of the layer.
    getProperties().set ("capture.heading",
                         drawCapturedText (g, title, { x, y, r.getWidth() - 2.0f * x, 23.0f }, 16.5f,
                                           juce::Justification::centredLeft, 0.0f));
    if (id.contains ("region.band-detail-") && subtitle.isNotEmpty())
    {
        // Measured in the font and height the heading uses, so the two must change together. A
        // title 100 wide puts the subtitle at 11 + 100 + 18 = 129.
        const float titleWidth = uiMediumFont (16.5f).getStringWidthFloat (title);
        drawLine (g, subtitle, { x + titleWidth + 18.0f, 10.5f, 300.0f, 20.0f }, uiFont (15.0f),
                  tokenColour ("--muted"), juce::Justification::centredLeft);
    }
}

ActionButton::ActionButton (const juce::String& buttonText)
    : juce::TextButton (buttonText)
{
    setPaintingIsUnclipped (true);
}

// Paints in a fixed order: outer shadows, body, inset highlight, outline, so that each lies over
// the one before. Segment 0 rounds its left corners only and 3 its right only, so they form the
// ends of a joined row; any other value, -1 included, rounds both sides.
void paintButtonPlate (juce::Graphics& g, juce::Rectangle<float> box, float corner, bool lit, bool shadow,
                       int segment, bool lightThemeEdge)
{
    const bool roundLeft = segment != 3, roundRight = segment != 0;
    const auto shape = roundedShape (box, corner, roundLeft, roundRight);
    const auto shadows = tokenShadows ("--shadow");
    if (shadow)
        for (const auto& s : shadows)
            if (!s.inset)
                paintShadow (g, box, corner, s);
    if (lit)
        g.setColour (tokenColour ("--selected-strong-bg"));
    else if (darkTheme())
        g.setColour (tokenColour ("--raised"));
    else
        paintSurfaceFill (g, box);
    g.fillPath (shape);
    if (shadow)
        for (const auto& s : shadows)
            if (s.inset)
            {
                juce::Graphics::ScopedSaveState saved (g);
                g.reduceClipRegion (shape);
                g.setColour (s.colour);
                g.fillRect (box.getX(), box.getY() + 1.0f, box.getWidth(), 1.0f);
            }
    // Moved in by half a unit so that the 1-wide stroke stays inside the box: a box from 0 to 52
    // is stroked along 0.5 to 51.5. The corner shrinks by the same half to stay parallel.
    const auto outline =
        roundedShape ({ box.getX() + 0.5f, box.getY() + 0.5f, juce::jmax (box.getWidth() - 1.0f, 0.0f),
                        juce::jmax (box.getHeight() - 1.0f, 0.0f) },
                      juce::jmax (corner - 0.5f, 0.0f), roundLeft, roundRight);
    // The special edge colour applies only to unlit plates in the light theme whose caller asked
    // for it.
    g.setColour (
        tokenColour (lightThemeEdge && !darkTheme() && !lit ? "--dorvik-control-edge" : "--edge-control"));
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

void ActionButton::paintButton (juce::Graphics& g, bool, bool)
{
    const bool on = getToggleState();
    // Inversion counts for every style but plain. A bypass button is inverted, so it is lit while
    // its parameter is off, that is while the processing is on.
    const bool lit = style == plain ? on : (inverted ? !on : on);
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto bounds = getLocalBounds().toFloat();

    // The margins follow what the style draws outside its box: the "--shadow" token for plain,
    // link and gear, the blurred glow for a wide power button, and a flat 8 for the small one.
    ShadowExtents margins { 8, 8, 8, 8 };
    if (style == plain || style == link || style == gear)
        margins = shadowExtents (0, "--shadow");
    else if (w > 40.0f)
    {
        margins = {};
        growByShadow (margins, 8.0f, 0.0f, 0.0f, PaintCulling::scale());
    }
    // A plain button may paint a plate wider than the component. With a width of 80 and a paint
    // width of 90.5 the right margin grows by 91 - 80 = 11, so the overhang counts in the culling
    // test.
    const float paintWidth = (float) getProperties().getWithDefault ("multiband.paint-width", 0.0);
    if (style == plain && paintWidth > w)
        margins.right += (int) std::ceil (paintWidth) - getWidth();
    if (PaintCulling::isClean (*this, widened (bounds, margins)))
        return;

    if (style == plain)
    {
        // Only the plate uses the paint width; the text below is centred in the component's real
        // width.
        const juce::Rectangle<float> plate (0.0f, 0.0f, paintWidth > 0.0f ? paintWidth : w, h);
        int segment = -1;
        const juce::String prefix = "multiband.global-solo.";
        // Ids number the solo buttons from 1, segments from 0: "multiband.global-solo.1" gives 0.
        // A suffix without a number reads as 0 and gives -1, meaning a free-standing button.
        if (getComponentID().startsWith (prefix))
            segment = getComponentID().substring (prefix.length()).getIntValue() - 1;
        float corner = 6.0f;
        // The middle segments of the row are square in the dark theme and slightly rounded in the
        // light one.
        if (segment == 1 || segment == 2)
            corner = darkTheme() ? 0.0f : 4.0f;
        const bool shadow = !(segment >= 0 && darkTheme());
        paintButtonPlate (g, plate, corner, on, shadow, segment, true);
        const auto ink = !isEnabled() ? "--muted" : (on ? "--selected-strong-ink" : "--text");
        drawLine (g, getButtonText(), { 3.0f, 0.0f, w - 6.0f, h }, uiFont (16.5f), tokenColour (ink),
                  juce::Justification::centred);
    }
    else if (style == gear)
    {
        paintButtonPlate (g, bounds, 6.0f, false, true, -1, true);
        juce::Path teeth;
        const auto c = bounds.getCentre();
        // The 32 points are 11.25 degrees apart. Bit 1 of i changes every two points, so radii run
        // 9, 9, 7, 7 and repeat, which makes eight teeth.
        for (int i = 0; i < 32; ++i)
        {
            const float a = (float) i * 2.0f * pi / 32.0f, radius = (i & 2) != 0 ? 7.0f : 9.0f;
            const juce::Point<float> p (c.x + radius * std::cos (a), c.y + radius * std::sin (a));
            if (i == 0)
                teeth.startNewSubPath (p);
            else
                teeth.lineTo (p);
        }
        teeth.closeSubPath();
        g.setColour (tokenColour ("--text"));
        g.strokePath (teeth, juce::PathStrokeType (1.5f));
        g.drawEllipse (c.x - 3.0f, c.y - 3.0f, 6.0f, 6.0f, 1.5f);
    }
    else if (style == power)
    {
        // Width tells the two power buttons apart: the 56-wide round one that Toggle lays out for
        // the main bypass, and the small plate-backed one.
        const bool wide = w > 40.0f;
        juce::Colour colour = tokenColour ("--muted");
        if (isEnabled())
            colour = tokenColour (wide ? "--plugin-band-low"
                                       : (lit ? "--selected-strong-ink" : "--plugin-display-ink"));
        if (!wide)
            paintButtonPlate (g, bounds, darkTheme() ? 6.0f : 4.0f, lit && isEnabled(), false, -1, false);
        else
        {
            tokens::Shadow glow;
            glow.blur = 8.0f;
            const auto band = tokenColour ("--plugin-band-low");
            glow.colour = band.withMultipliedAlpha (0.28f);
            // A corner of half the width turns the square bounds into a circle, so the glow
            // matches the ellipse filled over it.
            paintShadow (g, bounds, w / 2.0f, glow);
            g.setColour (tokenColour ("--plugin-display-well"));
            g.fillEllipse (bounds);
            g.setColour (colour);
            g.drawEllipse (bounds.reduced (0.5f), 1.0f);
        }
        const float size = wide ? 36.0f : (isEnabled() ? 22.0f : 20.0f);
        drawLine (g, juce::String::charToString ((juce::juce_wchar) 0x23FB),
                  wide ? bounds : bounds.translated (0.0f, 3.0f), symbolFont ("app-symbol2-font", size),
                  colour, juce::Justification::centred);
    }
    else if (style == link)
    {
        paintButtonPlate (g, bounds, 6.0f, lit, true, -1, true);
        // The icon is laid out in a box 26 by 20: two open half-rounds of radius 6 facing each
        // other, joined by a bar. Control points 3.3137 from the curve ends (6 × 0.5523)
        // approximate quarter circles.
        juce::Path icon;
        icon.startNewSubPath (11, 4);
        icon.lineTo (8, 4);
        icon.cubicTo (4.6862917f, 4, 2, 6.6862917f, 2, 10);
        icon.cubicTo (2, 13.313708f, 4.6862917f, 16, 8, 16);
        icon.lineTo (11, 16);
        icon.startNewSubPath (15, 4);
        icon.lineTo (18, 4);
        icon.cubicTo (21.31371f, 4, 24, 6.6862917f, 24, 10);
        icon.cubicTo (24, 13.313708f, 21.31371f, 16, 18, 16);
        icon.lineTo (15, 16);
        icon.startNewSubPath (8, 10);
        icon.lineTo (18, 10);
        const auto c = bounds.getCentre();
        // (13, 10) is the middle of the icon's box, so this centres it in the button.
        icon.applyTransform (juce::AffineTransform::translation (c.x - 13.0f, c.y - 10.0f));
        g.setColour (tokenColour (lit ? "--selected-strong-ink" : "--text"));
        g.strokePath (
            icon, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    // Drawn last so that no style covers it. The 2-wide stroke centred at 0.5 reaches half a unit
    // outside the bounds.
    if (hasKeyboardFocus (false))
    {
        g.setColour (tokenColour ("--value-arc"));
        g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 4.0f,
                                2.0f);
    }
}

Toggle::Toggle (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                const juce::String& nameText, const juce::String& buttonText)
    : name (nameText)
    , isBypass (parameterId == "bypass")
    , isAutoMakeup (parameterId == "autoMakeup")
{
    setComponentID (idOf (parameterId));
    setPaintingIsUnclipped (true);
    action.setPaintingIsUnclipped (true);
    auto& used = button();
    used.setComponentID (idOf (parameterId) + ".control");
    used.setTitle (name);
    used.setName (name);
    // Auto makeup uses the separate toggle child; the other parameters share action, whose style
    // is picked from the parameter id.
    if (!isAutoMakeup)
    {
        action.setButtonText (buttonText.isNotEmpty() ? buttonText : name);
        action.setClickingTogglesState (true);
        action.getProperties().set ("kit.role", "tab");
        if (parameterId == "link")
            action.style = ActionButton::link;
        else if (parameterId.endsWith ("bypass"))
        {
            action.style = ActionButton::power;
            action.inverted = true;
        }
        else if (parameterId.endsWith ("sidechain"))
            action.style = ActionButton::power;
        drawing::plateStyle (action, 1);
    }
    addAndMakeVisible (used);
    // Made last, once the button it drives is fully set up.
    attachment = std::make_unique<kit::PolledButtonAttachment> (used, tree, parameterId);
}

Toggle::~Toggle()
{
    // Members are destroyed after this body, so the attachment is gone before the button it refers
    // to.
    attachment.reset();
}

// Returns the one child that is shown and attached. The constructor already calls it, so it may
// rely only on isAutoMakeup, which the initialiser list has set by then.
juce::Button& Toggle::button() noexcept
{
    return isAutoMakeup ? static_cast<juce::Button&> (toggle) : action;
}

// These sizes pair with paint: the bypass circle ends at 56 and its caption starts at 60, while
// the 50- and 52-wide buttons at the right leave the label widths of w - 56 and w - 64 free. The
// width of 56 also selects the round power style in paintButton.
void Toggle::resized()
{
    if (isAutoMakeup)
        toggle.setBounds (getWidth() - 50, (getHeight() - 28) / 2, 50, 28);
    else if (isBypass)
        action.setBounds ((getWidth() - 56) / 2, 0, 56, 56);
    else if (action.style == ActionButton::link)
        action.setBounds (getWidth() - 52, 0, 52, getHeight());
    else
        action.setBounds (getLocalBounds());
}

// Writes a caption only for auto makeup, the main bypass and link; in the other layouts the button
// fills the whole component.
void Toggle::paint (juce::Graphics& g)
{
    if (cleanAround (*this, 24.0f, 4.0f, 24.0f, 4.0f))
        return;
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto text = tokenColour ("--text");
    if (isAutoMakeup)
        drawLine (g, name, { 0.0f, 0.0f, w - 56.0f, h }, uiFont (15.0f), text,
                  juce::Justification::centredLeft);
    else if (isBypass)
    {
        auto font = uiFont (15.0f);
        // JUCE takes extra kerning as a share of the font height, so 2 / 15 at height 15 adds 2
        // units per letter.
        font.setExtraKerningFactor (2.0f / 15.0f);
        drawLine (g, "BYPASS", { 0.0f, 60.0f, w, 18.0f }, font, text, juce::Justification::centred);
    }
    else if (action.style == ActionButton::link)
        drawLine (g, name, { 0.0f, 0.0f, w - 64.0f, h }, uiFont (15.0f), text,
                  juce::Justification::centredLeft);
}

void FieldLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                              juce::ComboBox& box)
{
    kit::paintSurfaceRecipe (g, { 0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f },
                             darkTheme() ? 6.0f : 10.0f, true, true);
    // Fields lower than 33 count as compact and hold the arrow closer to the right edge;
    // positionComboBoxText uses the same limit.
    const float x = (float) width - (height < 33 ? 20.0f : 26.0f);
    drawLine (g, juce::String::charToString ((juce::juce_wchar) 0x2304),
              { x, ((float) height - 33.0f) / 2.0f, 9.0f, 33.0f },
              kit::symbolFontAtEm ("app-symbol-font", 16.5f),
              tokenColour (box.isEnabled() ? "--text" : "--muted"), juce::Justification::centred);
}

juce::Font FieldLook::getComboBoxFont (juce::ComboBox&)
{
    return uiFont (16.5f);
}

// Keeps the text clear of the arrow. At a width of 120 a compact field has text from 11 to 94 and
// the arrow at 100; a tall one has text from 17 to 86 and the arrow at 94. The width never falls
// below 1, even in a very narrow box.
void FieldLook::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    if (box.getHeight() < 33)
        label.setBounds (11, 0, juce::jmax (box.getWidth() + 14 - 51, 1), box.getHeight());
    else
        label.setBounds (17, 0, juce::jmax (box.getWidth() - 51, 1), box.getHeight());
    label.setFont (uiFont (16.5f));
}

void FieldLook::drawLabel (juce::Graphics& g, juce::Label& label)
{
    drawLine (g, label.getText(), label.getLocalBounds().toFloat(), uiFont (16.5f),
              tokenColour (label.isEnabled() ? "--text" : "--muted"), juce::Justification::centredLeft);
}

juce::Font FieldLook::getLabelFont (juce::Label&)
{
    return uiFont (16.5f);
}

void FieldLook::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                   bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                   const juce::String& text, const juce::String& shortcutKeyText,
                                   const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator || isActive)
    {
        juce::LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked,
                                                 hasSubMenu, text, shortcutKeyText, icon, textColour);
        return;
    }
    // The default look greys a disabled item until it is hard to read.
    const auto ink = tokenColour ("--plugin-display-ink");
    const auto faded = ink.withMultipliedAlpha (0.65f);
    // The item is passed on as active, which stops the base class from fading it a second time,
    // and as not highlighted, so it does not react to the pointer. This changes the drawing only;
    // the item stays disabled. Any text colour supplied by the caller gives way to the faded ink.
    juce::LookAndFeel_V4::drawPopupMenuItem (g, area, false, true, false, isTicked, hasSubMenu, text,
                                             shortcutKeyText, icon, &faded);
}

juce::Font FieldLook::getPopupMenuFont()
{
    return uiFont (16.5f);
}

Choice::Choice (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                const juce::String& nameText)
    : name (nameText)
{
    setComponentID (idOf (parameterId));
    // Item ids start at 1 because a JUCE combo box uses 0 for no selection. The list is filled
    // before the attachment is made, so the current value has an item to select. A parameter of
    // another type leaves the list empty.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (parameterId)))
        box.addItemList (choice->choices, 1);
    box.setComponentID (idOf (parameterId) + ".control");
    box.setTitle (name);
    box.setName (name);
    box.setLookAndFeel (&look);
    addAndMakeVisible (box);
    attachment = std::make_unique<kit::PolledComboBoxAttachment> (tree, parameterId, box);
}

Choice::~Choice()
{
    // The attachment stops using the box first; then the box lets go of look, which belongs to
    // this object and is about to be destroyed.
    attachment.reset();
    box.setLookAndFeel (nullptr);
}

void Choice::resized()
{
    if (isInline)
    {
        box.setBounds (88, 0, getWidth() - 88, getHeight());
        return;
    }
    // The caption takes 20 units at the top, which leaves a gap of 6 under these two names and 4
    // under the others.
    const int label = name == "Sidechain" || name == "Detection" ? 26 : 24;
    box.setBounds (0, label, getWidth(), getHeight() - label);
}

void Choice::paint (juce::Graphics& g)
{
    if (cleanAround (*this, 24.0f, 4.0f, 24.0f, 4.0f))
        return;
    const auto area = isInline ? juce::Rectangle<float> (0.0f, 0.0f, 94.0f, (float) getHeight())
                               : juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), 20.0f);
    drawLine (g, name, area, uiFont (15.0f), tokenColour ("--text"), juce::Justification::centredLeft);
}

void DomeLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float proportion,
                                 float, float, juce::Slider& slider)
{
    // The 8 extra units cover the dome's shadow and the focus ring, both of which reach past the
    // slider.
    if (PaintCulling::isClean (slider, slider.getLocalBounds().toFloat().expanded (8.0f)))
        return;
    // The dome is the largest centred circle with 1 unit free all round: a 40 by 40 area gives a
    // diameter of 38 starting at 1, 1.
    const float d = (float) juce::jmin (width, height), m = juce::jmax (d - 2.0f, 0.0f);
    const juce::Rectangle<float> dome ((float) x + 1.0f + ((float) width - d) / 2.0f,
                                       (float) y + 1.0f + ((float) height - d) / 2.0f, m, m);
    tokens::Shadow shadow;
    shadow.x = 1.0f;
    shadow.y = 2.0f;
    shadow.blur = 3.0f;
    shadow.colour = tokenColour ("--edge");
    paintShadow (g, dome, d / 2.0f, shadow);

    tokens::GradientRecipe body;
    body.angle = 145.0f;
    body.stops = { { 0.0f, tokenColour (darkTheme() ? "--raised" : "--dome-body-high") },
                   { 1.0f, tokenColour (darkTheme() ? "--panel" : "--dome-body-mid") } };
    setLinearGradientFill (g, dome, body);
    g.fillEllipse (dome);
    paintInnerRimLight (
        g,
        { dome.getX() + 1.0f, dome.getY() + 1.0f, juce::jmax (m - 2.0f, 0.0f), juce::jmax (m - 2.0f, 0.0f) },
        d / 2.0f - 2.0f, tokenColour ("--white"));
    g.setColour (tokenColour (darkTheme() ? "--text" : "--dorvik-pointer"));
    g.drawEllipse (dome, 2.0f);

    // Maps 0, 0.5 and 1 to -135, 0 and 135 degrees, with 0 pointing up. FloatControl's value arc
    // uses the same sweep, so change both together.
    const float angle = proportion * 270.0f - 135.0f;
    // Records what was really painted; a call that returned early above leaves the earlier values
    // in place.
    slider.getProperties().set ("capture.painted-proportion", proportion);
    slider.getProperties().set ("capture.painted-angle", angle);
    const float cx = dome.getX() + m / 2.0f;
    juce::Path pointer;
    // The pointer is built upright and then turned, so its shape does not depend on the value.
    pointer.addRoundedRectangle (cx - 1.5f, 6.0f, 3.0f, 8.0f, 1.5f);
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillPath (pointer,
                juce::AffineTransform::rotation (juce::degreesToRadians (angle), cx, d / 2.0f + 2.0f));
    if (slider.hasKeyboardFocus (false))
    {
        g.setColour (tokenColour ("--value-arc"));
        g.drawEllipse (dome.getX() - 2.0f, dome.getY() - 2.0f, juce::jmax (m + 4.0f, 0.0f),
                       juce::jmax (m + 4.0f, 0.0f), 2.0f);
    }
}

FloatControl::FloatControl (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                            const juce::String& nameText, const juce::String& unitText)
    : parameter (tree.getParameter (parameterId))
    , name (nameText)
    , unit (unitText)
{
    setComponentID (idOf (parameterId));
    setTitle (name);
    setPaintingIsUnclipped (true);
    knob.setComponentID (idOf (parameterId) + ".control");
    knob.setTitle (name);
    knob.setName (name);
    knob.setWantsKeyboardFocus (true);
    knob.setPaintingIsUnclipped (true);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // With its own scrolling off, the knob hands wheel events up to this component, where
    // mouseWheelMove applies its own step.
    knob.setScrollWheelEnabled (false);
    knob.setLookAndFeel (&look);
    addAndMakeVisible (knob);
    attachment = kit::makeSliderAttachment (tree, parameterId, knob);
    // The parameter stores its default as 0 to 1, while the slider needs it in real units.
    if (parameter != nullptr)
        knob.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
    // The arc and the value text are painted by this component, not by the knob, so a new value
    // has to repaint the parent as well.
    knob.onValueChange = [this] { repaint(); };
    // Called directly to give the knob its pointer colour before the first paint.
    lookAndFeelChanged();
}

FloatControl::~FloatControl()
{
    attachment.reset();
    knob.setLookAndFeel (nullptr);
}

// Stores the colour DomeLook reads for the pointer. It is fixed here rather than looked up on each
// paint, so it has to run again after a theme change.
void FloatControl::lookAndFeelChanged()
{
    knob.setColour (juce::Slider::thumbColourId,
                    tokenColour (darkTheme() ? "--plugin-display-ink" : "--plugin-display-well"));
}

void FloatControl::resized()
{
    const int size = compact ? 34 : 40;
    if (isInline)
        knob.setBounds (labelWidth + 18, 6, size, size);
    else
        knob.setBounds ((getWidth() - size) / 2, 31, size, size);
}

// Picks the number format from case-sensitive parts of the parameter id, ratio first: 4 gives
// "4:1", a threshold of -18 gives "-18.0", and an unmatched 12.50 gives "12.5". Any id with a
// lower-case "q" in it gets one decimal, which matters when naming new parameters.
juce::String FloatControl::valueText() const
{
    const auto id = parameter != nullptr ? parameter->getParameterID() : juce::String();
    const double v = knob.getValue();
    if (id.contains ("ratio"))
        return formatTrimmed (v, 2) + ":1";
    if (id.contains ("q") || id.contains ("threshold") || id.contains ("gain") || id.contains ("range") ||
        id == "output")
        return juce::String (v, 1);
    return formatTrimmed (v, 2);
}

// Unlike valueText this carries the unit itself: a mix of 100 gives "100%", a lookahead of 5 gives
// "5.0 ms". Every other id is shown in dB, so an inline parameter in another unit needs its own
// case.
juce::String FloatControl::inlineValueText() const
{
    const auto id = parameter != nullptr ? parameter->getParameterID() : juce::String();
    const double v = knob.getValue();
    if (id == "mix")
        return formatTrimmed (v, 2) + "%";
    if (id == "lookahead")
        return juce::String (v, 1) + " ms";
    return juce::String (v, 1) + " dB";
}

void FloatControl::paint (juce::Graphics& g)
{
    // The side margin of 30 covers the name, whose box runs 25 past each edge in the stacked
    // layout.
    if (cleanAround (*this, 30.0f, 2.0f, 30.0f, 2.0f))
        return;
    const float w = (float) getWidth();
    // The small floor keeps the arc from being empty at the minimum, so the rounded caps still
    // leave a dot at its start.
    const float p = juce::jmax ((float) knob.valueToProportionOfLength (knob.getValue()), 0.001f);
    const auto centre = knob.getBounds().toFloat().getCentre();
    // Puts the arc just outside the knob: 26 × 0.86 = 22.4 around a knob of radius 20, or 19.8
    // around a compact one of 17.
    const float radius = (compact ? 23.0f : 26.0f) * 0.86f;
    juce::Path arc;
    // Angles run clockwise from the top. The arc goes from -135 degrees to the value: p = 0.5 ends
    // straight up, p = 1 at 135.
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, -0.75f * pi, p * 1.5f * pi - 0.75f * pi,
                       true);
    const float stroke = tokens::metric ("--s2", {}, 0) * (compact ? 0.46f : 0.52f);
    g.setColour (tokenColour (isEnabled() ? "--value-arc" : "--muted"));
    g.strokePath (arc,
                  juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const auto text = tokenColour ("--text");
    if (isInline)
    {
        drawLine (g, name, { 0.0f, 13.0f, (float) labelWidth + 14.0f, 26.0f }, uiFont (15.0f), text,
                  juce::Justification::centredLeft);
        drawLine (g, inlineValueText(),
                  { (float) labelWidth + 76.0f, 13.0f, w - (float) labelWidth - 76.0f, 26.0f },
                  uiMediumFont (16.5f), text, juce::Justification::centredLeft);
        return;
    }
    drawLine (g, name, { -25.0f, 0.0f, w + 50.0f, 20.0f }, uiFont (15.0f), text,
              juce::Justification::centred);
    // Starts 11 below the knob in both sizes: 31 + 40 + 11 = 82, or 31 + 34 + 11 = 76 when
    // compact.
    drawLine (g, valueText(), { -12.0f, compact ? 76.0f : 82.0f, w + 24.0f, 23.0f }, uiMediumFont (16.5f),
              text, juce::Justification::centred);
    // ":1" is left out because valueText already appends it to ratios.
    if (unit.isNotEmpty() && unit != ":1")
    {
        // Only a direct parent is checked, so a control nested deeper keeps the muted unit even in
        // a selected panel.
        const auto* panel = dynamic_cast<const Panel*> (getParentComponent());
        drawLine (g, unit, { -12.0f, compact ? 99.0f : 105.0f, w + 24.0f, 20.0f }, uiFont (15.0f),
                  tokenColour (panel != nullptr && panel->selected ? "--text" : "--muted"),
                  juce::Justification::centred);
    }
}

void FloatControl::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // Ignores disabled controls, wheel movement with Ctrl held, and purely horizontal or
    // negligible movement.
    if (!isEnabled() || event.mods.isCtrlDown() || std::abs (wheel.deltaY) < 0.000001f)
        return;
    const double interval = knob.getInterval();
    // Each event moves one step however large its delta is. A continuous range steps by a
    // hundredth: -60 to 0 moves by 0.6.
    const double step = interval > 0.0 ? interval : (knob.getMaximum() - knob.getMinimum()) / 100.0;
    // Sends a drag start now and a drag end on leaving the scope. The value is sent synchronously
    // so that the change lands between the two.
    const juce::Slider::ScopedDragNotification drag (knob);
    knob.setValue (knob.getValue() + (wheel.deltaY > 0.0f ? step : -step), juce::sendNotificationSync);
}

SplitHandle::SplitHandle (juce::RangedAudioParameter& crossover, int handleIndex,
                          std::function<void()> changedAction)
    : parameter (crossover)
    , index (handleIndex)
    , onChange (std::move (changedAction))
    , attachment (
          crossover,
          [this] (float v)
          {
              // Runs when the parameter changes, for instance through automation; the value
              // arrives in Hz, so it can be stored as it is.
              hz = v;
              changed();
          },
          nullptr)
{
    setComponentID (idOf (crossover.getParameterID()) + ".control");
    setTitle (crossover.getName (64));
    setPaintingIsUnclipped (true);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    // Reads the starting frequency directly, so the first paint has a value without onChange being
    // called from here.
    hz = crossover.convertFrom0to1 (crossover.getValue());
}

SplitHandle::~SplitHandle()
{
    // A handle destroyed in mid-drag still closes the gesture it opened, so the host is not left
    // with an unfinished one.
    if (dragging)
        parameter.endChangeGesture();
}

// Turns an x in the parent's coordinates into a frequency on a logarithmic axis: 44 gives 20 Hz,
// 589 about 632 Hz and 1134 gives 20 kHz. Positions beyond either end are clamped.
float SplitHandle::frequencyAt (float x)
{
    const float t = juce::jlimit (0.0f, 1.0f, (x - 44.0f) / 1090.0f);
    return 20.0f * std::pow (1000.0f, t);
}

void SplitHandle::changed()
{
    if (onChange)
        onChange();
    repaint();
}

void SplitHandle::dragTo (const juce::MouseEvent& event)
{
    // frequencyAt expects the parent's x, not one measured from the handle; the local position
    // serves only when there is no parent.
    const float x = getParentComponent() != nullptr
                        ? event.getEventRelativeTo (getParentComponent()).position.x
                        : event.position.x;
    const auto& range = parameter.getNormalisableRange();
    // Clamped to the parameter's own range, which may be narrower than the axis, and then snapped
    // to a value it allows.
    hz = range.snapToLegalValue (juce::jlimit (range.start, range.end, frequencyAt (x)));
    const float normalised = parameter.convertTo0to1 (hz);
    // Skips the host when snapping leads back to the current value, as happens for many small
    // mouse moves.
    if (std::abs (normalised - parameter.getValue()) > std::numeric_limits<float>::epsilon())
        parameter.setValueNotifyingHost (normalised);
    changed();
}

void SplitHandle::mouseDown (const juce::MouseEvent& event)
{
    if (!event.mods.isLeftButtonDown())
        return;
    grabKeyboardFocus();
    dragging = true;
    // The gesture opens before dragTo, so the first change already belongs to it. That call also
    // moves the split to the pointer on the press itself.
    parameter.beginChangeGesture();
    dragTo (event);
}

void SplitHandle::mouseDrag (const juce::MouseEvent& event)
{
    if (dragging)
        dragTo (event);
}

void SplitHandle::mouseUp (const juce::MouseEvent&)
{
    // A release without a left-button press before it has no gesture to end.
    if (!dragging)
        return;
    parameter.endChangeGesture();
    dragging = false;
}

// Used by the wheel and the keys, which have no press and release: each call is one complete
// gesture. Callers may pass values beyond the range, since they are clamped and snapped here.
void SplitHandle::setValue (float next)
{
    const auto& range = parameter.getNormalisableRange();
    hz = range.snapToLegalValue (juce::jlimit (range.start, range.end, next));
    attachment.setValueAsCompleteGesture (hz);
    changed();
}

void SplitHandle::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (!isEnabled() || event.mods.isCtrlDown() || std::abs (wheel.deltaY) <= 0.000001f)
        return;
    // The step is the range's own interval, so unlike FloatControl this relies on the parameter
    // having one.
    const float interval = parameter.getNormalisableRange().interval;
    setValue (hz + (wheel.deltaY > 0.0f ? interval : -interval));
}

// Shift makes the arrow keys move six intervals at once. Returning true consumes the key; false,
// for other keys or a disabled handle, lets it travel on to the parent.
bool SplitHandle::keyPressed (const juce::KeyPress& key)
{
    if (!isEnabled())
        return false;
    const auto& range = parameter.getNormalisableRange();
    const float step = range.interval * (key.getModifiers().isShiftDown() ? 6.0f : 1.0f);
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::homeKey)
        setValue (range.start);
    else if (code == juce::KeyPress::endKey)
        setValue (range.end);
    else if (code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey)
        setValue (hz - step);
    else if (code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey)
        setValue (hz + step);
    else
        return false;
    return true;
}

void SplitHandle::paint (juce::Graphics& g)
{
    if (PaintCulling::isClean (*this, getLocalBounds().toFloat()))
        return;
    // Everything is centred on the middle of the width, so the owner has to centre the component
    // on the split's x. Vertical positions are fixed: the grip's centre at 36, the dot on the
    // line's lower end at 247 and the text baseline at 268.
    const float b = (float) getWidth() / 2.0f;
    // A handle takes the colour of the band with its own index.
    const auto colour = tokenColour (bandToken (index));
    const auto ink = tokenColour ("--plugin-display-ink");
    g.setColour (colour);
    g.drawLine (b, 0.0f, b, 247.0f, 1.0f);
    g.fillEllipse (b - 7.0f, 29.0f, 14.0f, 14.0f);
    g.fillEllipse (b - 3.5f, 243.5f, 7.0f, 7.0f);
    g.setColour (ink);
    g.drawEllipse (b - 7.0f, 29.0f, 14.0f, 14.0f, 2.0f);
    const auto font = uiFont (15.0f, true);
    const auto text = frequencyText (hz);
    g.setFont (font);
    g.drawSingleLineText (text, juce::roundToInt (b), 268, juce::Justification::horizontallyCentred);
    if (hasKeyboardFocus (false))
    {
        g.setColour (colour);
        g.drawRect (getLocalBounds().toFloat().reduced (1.0f), 2.0f);
    }
}
} // namespace corvane::multiband::mbui
