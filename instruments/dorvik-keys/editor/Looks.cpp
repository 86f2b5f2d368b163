/*
 * Draws the plugin's controls: dials with their labels, panels, buttons, piano keys, wheels and
 * the blend slider. Colours, sizes and shadows are looked up by token name, and a control's id or
 * icon name is often the first half of that name, so it picks its own set. Raised surfaces in the
 * light theme go down in a fixed order: outer shadows, then the fill, then the inset shadows of
 * the same list. Macro, Panel, Button and Key first ask isOutsideRepaint and return early when
 * nothing they cover is due for redrawing. The dial and the panel also keep a rendered image
 * between paints.
 */
#include "design/tokens/Tokens.h"
#include "instruments/dorvik-keys/editor/Painting.h"
#include "instruments/dorvik-keys/editor/Widgets.h"

#include <cmath>

namespace corvane::keys::pilot
{
namespace
{
constexpr float sweep = 2.3561945f; // three eighths of a turn either side of straight up

// Token names and arc radii for one size of dial. The names are bare pointers, so they must be
// string literals or text that lives as long. The radii are measured on a dial 200 wide: 88 on a
// dial 100 wide gives a radius of 44.
struct DialClass
{
    const char* dome;
    const char* base;
    float arcDark, arcLight;
    const char* groove;
    const char* arc;
};

// The id must match exactly, and one that isn't listed gets the small dial. Macro::paint repeats
// this grouping for the label's gap and size, so moving an id to another group means changing both
// places.
DialClass dialClass (const std::string& id)
{
    if (id == "warmth")
        return { "hero-dome-size", "hero-base-size", 88.0f, 88.0f, "hero-groove-width", "hero-arc-width" };
    if (id == "attack" || id == "tone" || id == "release")
        return { "lower-dome-size", "lower-base-size", 83.708333f, 82.0f, "groove-width", "arc-width" };
    return { "small-dome-size", "main-base-size", 85.333333f, 90.0f, "groove-width", "arc-width" };
}

juce::Colour ink()
{
    return tone ("text", mirelo::palette::text);
}
} // namespace

// Paints from back to front: base ring, dome, ticks, groove, value arc, pointer. The slider's own
// start and end angles are ignored; sweep sets the travel. The dial is centred in the slider's
// full bounds but scaled by width, and the two agree because getSliderLayout gives the dial the
// whole area. Height plays no part, so the geometry holds for a square slider.
void Macro::DialLook::drawRotarySlider (juce::Graphics& g, int, int, int width, int height, float position,
                                        float, float, juce::Slider& slider)
{
    const auto bounds = slider.getLocalBounds().toFloat();
    const float w = (float) width;
    const auto centre = bounds.getCentre();
    const auto kind = dialClass (id);
    const float dome = metricToken (kind.dome), base = metricToken (kind.base);
    const juce::Rectangle<float> baseCircle (centre.x - base / 2, centre.y - base / 2, base, base);
    const juce::Rectangle<float> domeCircle (centre.x - dome / 2, centre.y - dome / 2, dome, dome);
    juce::ignoreUnused (height);

    if (themeIsDark())
        paintMaterial (g, baseCircle, base / 2, false, {});
    else
    {
        // The bevel is an inset record, so the outer pass skips it and it shows only in the pass
        // after the fill. As the last entry it is painted first there, beneath the token's own
        // inset records.
        auto shadows = shadowToken ("raised-shadow");
        shadows.push_back (bevelRecord());
        paintShadowList (g, baseCircle, base / 2, shadows, false);
        juce::ColourGradient ring (pluginColour ("ring-highlight"), baseCircle.getX(), baseCircle.getY(),
                                   pluginColour ("ring-shade"), baseCircle.getX(), baseCircle.getBottom(),
                                   false);
        ring.addColour (0.55, pluginColour ("ring-mid"));
        g.setGradientFill (ring);
        g.fillEllipse (baseCircle);
        paintShadowList (g, baseCircle, base / 2, shadows, true);
    }

    if (themeIsDark())
    {
        g.setColour (mirelo::palette::raised);
        g.fillEllipse (domeCircle);
    }
    else
    {
        const auto name = [this] (const char* suffix) { return id + suffix; };
        auto shadows = shadowToken (name ("-cast-shadow").c_str());
        const float rim = metricToken ("dome-rim-width"), rimShadow = metricToken ("dome-rim-shadow-width");
        const float softness = metricToken ("dome-rim-softness");
        // Two inset records with opposite offsets: with positive metrics the first marks the upper
        // left inner edge and the second the lower right one. Both wait for the inset pass below,
        // because the body fill would cover them.
        shadows.push_back (
            { true, rim, rim, softness, 0.0f, pluginColour (name ("-rim-highlight").c_str()) });
        shadows.push_back ({ true, -rimShadow, -rimShadow, softness, 0.0f, pluginColour ("shade-shadow") });
        paintShadowList (g, domeCircle, dome / 2, shadows, false);
        // The body is lit from a point given as fractions of the dome. Its gradient runs to the
        // farthest corner of the dome's square, so the low colour isn't reached early on the far
        // side. For a dome of 100 lit at 0.3, 0.2 the farthest corner is the lower right: 70
        // across and 80 down, a reach of about 106.
        const juce::Point<float> light (domeCircle.getX() + metricToken (name ("-body-x").c_str()) * dome,
                                        domeCircle.getY() + metricToken (name ("-body-y").c_str()) * dome);
        float reach = 0.0f;
        for (const auto corner : { domeCircle.getTopLeft(), domeCircle.getTopRight(),
                                   domeCircle.getBottomLeft(), domeCircle.getBottomRight() })
            reach = std::max (reach, light.getDistanceFrom (corner));
        juce::ColourGradient body (pluginColour (name ("-body-high").c_str()), light,
                                   pluginColour (name ("-body-low").c_str()), light.translated (reach, 0.0f),
                                   true);
        // JUCE expects gradient positions from 0 to 1, so a token outside that range is pulled to
        // the nearer end.
        body.addColour (std::clamp ((double) metricToken (name ("-body-mid-stop").c_str()), 0.0, 1.0),
                        pluginColour (name ("-body-mid").c_str()));
        g.setGradientFill (body);
        g.fillEllipse (domeCircle);
        paintShadowList (g, domeCircle, dome / 2, shadows, true);
    }

    const float arcR = (themeIsDark() ? kind.arcDark : kind.arcLight) * w / 200.0f;
    if (!themeIsDark())
    {
        const auto bed = pluginColour ("groove-bed");
        // Blurring is costly, so the groove is redrawn only when the width or the bed colour
        // changes. Anything else that should alter the groove while the editor is open has to join
        // this test, or the old image stays.
        if (groove.getWidth() != 2 * width || grooveColour != bed.getARGB())
        {
            // The image holds two pixels per unit so that the ring stays sharp on dense displays.
            // The lower limit of 1 still gives a valid image when the width is 0.
            groove = juce::Image (juce::Image::ARGB, std::max (2 * width, 1), std::max (2 * width, 1), true);
            juce::Graphics gg (groove);
            gg.addTransform (juce::AffineTransform::scale (2.0f));
            gg.setColour (bed);
            gg.drawEllipse (centre.x - arcR, centre.y - arcR, 2 * arcR, 2 * arcR, metricToken (kind.groove));
            // The blur works on image pixels, which are half a unit each, hence the doubling.
            const float softness = 2.0f * metricToken ("groove-softness");
            // The kernel reaches about three deviations to each side, and setting the lowest bit
            // makes its size odd so that it has a centre pixel. A softness token of 1.5 becomes 3,
            // then 18, then 19.
            const int size = std::max (3, (int) std::lround (6.0f * softness) | 1);
            juce::ImageConvolutionKernel kernel (size);
            kernel.createGaussianBlur (softness);
            // JUCE's kernel forms a pointer left of the image for the first columns; they hold
            // nothing of the ring, so they stay as drawn.
            kernel.applyToImage (groove, groove, groove.getBounds().withTrimmedLeft (size / 2));
            grooveColour = bed.getARGB();
        }
    }

    // Everything from here to endTransparencyLayer is composed as one layer. The two calls must
    // stay paired, so a return between them would leave the layer open.
    g.beginTransparencyLayer (1.0f);
    g.setColour (tone ("tick-on-rim", mirelo::palette::muted));
    for (int i = 0; i <= 40; ++i)
    {
        // Angles start at straight up and grow clockwise, which is why x uses the sine and y
        // subtracts the cosine. The 41 ticks stand 6.75 degrees apart: number 0 at -135 degrees,
        // number 20 at the top and number 40 at +135.
        const float a = (float) i * (2.0f * sweep) / 40.0f - sweep;
        g.drawLine (centre.x + 0.475f * w * std::sin (a), centre.y - 0.475f * w * std::cos (a),
                    centre.x + 0.495f * w * std::sin (a), centre.y - 0.495f * w * std::cos (a), w / 200.0f);
    }
    if (!themeIsDark() && groove.isValid())
        g.drawImage (groove, bounds, juce::RectanglePlacement::stretchToFit);
    // Position 0 to 1 maps to -sweep to +sweep, so 0.75 gives 67.5 degrees right of the top.
    const float v = position * 2.0f * sweep - sweep;
    juce::Path arc;
    // At position 0 the arc would begin and end at the same angle. The tiny extra angle leaves a
    // very short segment, so the rounded caps still have something to draw.
    arc.addCentredArc (centre.x, centre.y, arcR, arcR, 0.0f, -sweep, v + 0.00001f, true);
    g.setColour (id == "warmth" || id == "tone" ? tone ("coral", mirelo::palette::accentAlt)
                                                : tone ("teal", mirelo::palette::accent));
    g.strokePath (arc, juce::PathStrokeType (metricToken (kind.arc), juce::PathStrokeType::curved,
                                             juce::PathStrokeType::rounded));
    g.setColour (tone ("pointer", mirelo::palette::text));
    const float pointerWidth = metricToken ("pointer-width");
    juce::Path pointer;
    // The pointer is built upright, a tenth of the dome below its top edge, and turned about the
    // centre only when filled. It shares the angle v with the arc, so the two stay in step.
    pointer.addRoundedRectangle (centre.x - pointerWidth / 2, domeCircle.getY() + 0.1f * dome, pointerWidth,
                                 metricToken ("pointer-ratio") * dome, metricToken ("r-sm"));
    g.fillPath (pointer, juce::AffineTransform::rotation (v, centre.x, centre.y));
    g.endTransparencyLayer();
}

juce::Slider::SliderLayout Macro::DialLook::getSliderLayout (juce::Slider& slider)
{
    // The text box bounds are left empty and the slider area takes the whole component, which
    // drawRotarySlider relies on when it mixes the passed width with the local bounds.
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = slider.getLocalBounds();
    return layout;
}

void Macro::paint (juce::Graphics& g)
{
    // The margin counts redraw cells up to 24 units beyond the bounds as touching this control.
    if (isOutsideRepaint (*this, getLocalBounds().expanded (24)))
        return;
    const char* gap = id == "warmth"                                        ? "warmth-label-gap"
                      : (id == "attack" || id == "tone" || id == "release") ? "lower-label-gap"
                                                                            : "main-label-gap";
    // The dial takes up a square as wide as the component, so the width, not the height, gives the
    // top of the label area. The \"tone\" label is then shifted by its own offsets; its box keeps
    // the full width, so the centred text moves by the same amount.
    float x = 0.0f, y = (float) getWidth() + metricToken (gap);
    if (id == "tone")
    {
        y += metricToken ("text-tone-y");
        x = metricToken ("text-tone-x");
    }
    const float size = id == "tone"                          ? metricToken ("text-tone-size")
                       : (id == "attack" || id == "release") ? metricToken ("type")
                                                             : metricToken ("type-lg");
    g.beginTransparencyLayer (1.0f);
    g.setColour (ink());
    // Text never gets smaller than 15.53: a token of 13 is drawn at 15.53, one of 18 stays at 18.
    g.setFont (makeFont ("plugin-ui-medium-font", std::max (15.53f, size), 0.0f));
    g.drawText (label, juce::Rectangle<float> (x, y, (float) getWidth(), 28.0f), juce::Justification::centred,
                true);
    g.endTransparencyLayer();
}

void Panel::paint (juce::Graphics& g)
{
    if (isOutsideRepaint (*this, getLocalBounds()))
        return;
    // The key must name whatever the cached drawing depends on: the theme, raised or recessed
    // material, and the owner's suffix for what paintBackground draws. A change that isn't in the
    // key leaves the old picture on screen. Size and scale are added by paintCachedBackdrop.
    const auto key = juce::String (tokens::currentTheme()) + (kind ? "r" : "f") +
                     (cacheKeySuffix ? cacheKeySuffix() : juce::String());
    CachedBackdrop cache { backdrop, backdropKey, backdropRenders };
    paintCachedBackdrop (cache, g, *this, key, getLocalBounds().toFloat(),
                         [this] (juce::Graphics& ig)
                         {
                             paintMaterial (ig, getLocalBounds().toFloat(), metricToken ("panel-radius"),
                                            kind, {});
                             if (paintBackground)
                                 paintBackground (ig);
                         },
                         {});
    // The full key built by the cache is stored, not the short one above, so that the next paint
    // can compare like with like.
    backdrop = cache.image;
    backdropKey = cache.key;
    backdropRenders = cache.renders;
    // The overlay runs on each paint that gets this far, while paintBackground runs only when the
    // image is rendered again. Content that changes often belongs in the overlay.
    if (paintOverlay)
        paintOverlay (g);
}

void Button::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    if (isOutsideRepaint (*this, getLocalBounds().expanded (40)))
        return;
    // The dimming covers the whole button, with icon, text and focus ring, as one layer, so
    // overlapping parts don't show through each other.
    g.beginTransparencyLayer (isEnabled() || alwaysOpaque ? 1.0f : 0.45f);
    const bool pill = getProperties()["kit.role"].toString() == "pill";
    auto rect = pill ? getLocalBounds().toFloat() : getLocalBounds().toFloat().reduced (2.0f);
    const float radius = metricToken ("pill-radius");
    const bool on = getToggleState();
    // A light pill comes first and uses its own tokens even when it is on or a ghost. Otherwise a
    // ghost gets no surface, a button that is on gets a flat fill, and the rest get material. The
    // pressed state reaches only that last case, and paintMaterial uses it only in the light
    // theme.
    if (pill && !themeIsDark())
    {
        auto shadows = shadowToken ((iconName + "-cast-shadow").toRawUTF8());
        const float relief = metricToken ("pill-relief-width"), blur = metricToken ("pill-relief-blur");
        shadows.push_back ({ true, relief, relief, blur, 0.0f,
                             reliefColour (on ? "electric-top-relief" : "pill-top-relief") });
        shadows.push_back ({ true, 0.0f, -relief, blur, 0.0f, reliefColour ("pill-bottom-relief") });
        paintShadowList (g, rect, radius, shadows, false);
        // These names are kept in variables because the gradient call takes raw pointers into
        // them.
        const auto top = iconName + "-body-top", mid = iconName + "-body-mid",
                   bottom = iconName + "-body-bottom";
        fillVerticalGradient (g, rect, radius, top.toRawUTF8(), mid.toRawUTF8(), bottom.toRawUTF8(),
                              "pill-body-mid-stop");
        paintShadowList (g, rect, radius, shadows, true);
    }
    else if (on && !ghost)
    {
        g.setColour (tone ("selected", mirelo::palette::selected));
        g.fillRoundedRectangle (rect, radius);
    }
    else if (!ghost)
        paintMaterial (g, rect, radius, down, {});
    if (highlighted && isEnabled())
    {
        g.setColour (tone ("text", mirelo::palette::text).withAlpha (0.06f));
        g.fillRoundedRectangle (rect, radius);
    }
    const auto textColour = on && !themeIsDark() ? pluginColour (ghost ? "teal" : "selected-text") : ink();
    // paintIcon strokes with the current colour, so this must be set before the icon and text are
    // drawn.
    g.setColour (textColour);
    const auto font = makeFont ("plugin-ui-medium-font", std::max (15.53f, fontSize), 0.0f);
    g.setFont (font);
    const auto buttonText = getButtonText();
    const float x = rect.getX(), y = rect.getY(), w = rect.getWidth(), h = rect.getHeight();
    // Four layouts: text alone, icon above text, icon beside text, icon alone. The second is
    // chosen even if the text is empty, and iconSize matters only in the last.
    if (iconName.isEmpty())
        g.drawText (buttonText,
                    juce::Rectangle<float> (x + textInset, y + 2, std::max (0.0f, w - 2 * textInset),
                                            std::max (0.0f, h - 4)),
                    juce::Justification::centred, true);
    else if (iconAboveText)
    {
        paintIcon (g, iconName, { x + w * 0.5f - 14, y + 2, 28, 28 });
        g.drawText (buttonText, juce::Rectangle<float> (x, y + 36, w, std::max (0.0f, h - 36)),
                    juce::Justification::centred, true);
    }
    else if (buttonText.isNotEmpty())
    {
        // Icon and text are centred as one block: 28 for the icon, 20 for the gap, then the text.
        // In a pill 200 wide with text of 72 the block is 120, so the icon starts at 40 and the
        // text at 88. The spare 2 units leave room for rounding in the text width.
        const float tw = font.getStringWidthFloat (buttonText);
        const float ix = x + w * 0.5f - (tw + 48) * 0.5f;
        paintIcon (g, iconName, { ix, y + h * 0.5f - 14, 28, 28 });
        g.drawText (buttonText, juce::Rectangle<float> (ix + 48, y, tw + 2, h),
                    juce::Justification::centredLeft, false);
    }
    else
        paintIcon (g, iconName, { x + (w - iconSize) * 0.5f, y + (h - iconSize) * 0.5f, iconSize, iconSize });
    if (hasKeyboardFocus (false))
    {
        g.setColour (mirelo::palette::accent);
        g.drawRoundedRectangle (x + 2, y + 2, std::max (0.0f, w - 4), std::max (0.0f, h - 4), radius, 2.0f);
    }
    g.endTransparencyLayer();
}

void Keyboard::Key::paintButton (juce::Graphics& g, bool, bool)
{
    if (isOutsideRepaint (*this, getLocalBounds().expanded (24)))
        return;
    // A key lights up for the note held on this keyboard or for one in activeNotes, so releasing
    // one source doesn't darken it while the other remains.
    const bool lit = note == keyboard->heldNote || keyboard->activeNotes.count (note) > 0;
    const float w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> r (0.5f, 0.5f, std::max (0.0f, w - 1), std::max (0.0f, h - 1));
    const float radius = metricToken ("key-radius");
    if (!themeIsDark() && !lit)
    {
        if (!isBlack)
        {
            fillVerticalGradient (g, r, radius, "white-key-body-top", "white-key-body-mid",
                                  "white-key-body-bottom", "white-key-body-mid-stop");
            paintShadowList (g, r, radius, shadowToken ("white-key-local-shadow"), true);
            g.setColour (pluginColour ("key-separator"));
            // The separator stops short of both rounded corners: on a key 200 high with a radius
            // of 4 it runs from 4 to 196.
            g.fillRect (w - 1, radius, 1.0f, std::max (0.0f, h - 2 * radius));
        }
        else
        {
            const auto shadows = shadowToken ("black-key-shadow");
            paintShadowList (g, r, radius, shadows, false);
            juce::ColourGradient bed (pluginColour ("black-key-bed"), r.getX(), r.getY(),
                                      pluginColour ("black-key-bed"), r.getRight(), r.getY(), false);
            // Both ends share the bed colour, so the lighter top colour forms a band just left of
            // the middle.
            bed.addColour (0.45, pluginColour ("black-key-top"));
            g.setGradientFill (bed);
            g.fillRoundedRectangle (r, radius);
            paintShadowList (g, r, radius, shadows, true);
            // The gloss fades to the same colour with zero alpha. Past the gloss stop the gradient
            // keeps its transparent end colour, so filling the whole key leaves the lower part
            // unchanged.
            const auto gloss = gradientStopColour ("black-key-gloss", 0);
            g.setGradientFill ({ gloss, r.getX(), r.getY(), gloss.withAlpha (0.0f), r.getX(),
                                 r.getY() + metricToken ("black-key-gloss-stop") * r.getHeight(), false });
            g.fillRoundedRectangle (r, radius);
        }
        return;
    }
    // Lit keys, and unlit ones in the dark theme, are one flat fill without shadows.
    juce::Colour c;
    if (themeIsDark())
        c = lit ? mirelo::palette::accent : tokens::colour (isBlack ? "black" : "white", 0);
    else
        c = pluginColour ("selected");
    g.setColour (c);
    g.fillRoundedRectangle (r, radius);
}

void LookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                    float minimum, float maximum, juce::Slider::SliderStyle style,
                                    juce::Slider& slider)
{
    // The kit.role property selects the drawing. The two custom roles work out their position from
    // the slider's value and ignore the passed one; any other role goes to the base class.
    const auto role = slider.getProperties()["kit.role"].toString();
    if (role == "wheel")
    {
        const bool pitch = slider.getComponentID().endsWith ("pitch");
        const auto b = slider.getLocalBounds().toFloat();
        const float p = (float) slider.valueToProportionOfLength (slider.getValue());
        const float radius = metricToken ("wheel-radius");
        juce::ColourGradient body (pluginColour (pitch ? "pitch-body-left" : "wheel-edge"), b.getX(),
                                   b.getY(), pluginColour (pitch ? "pitch-body-right" : "wheel-edge"),
                                   b.getRight(), b.getY(), false);
        body.addColour (0.5, pitch ? pluginColour ("pitch-body-mid") : gradientStopColour ("wheel-band", 1));
        g.setGradientFill (body);
        g.fillRoundedRectangle (b, radius);
        if (pitch)
        {
            g.setColour (pluginColour ("pitch-marker"));
            // The marker rises with the value and is held inside the wheel. On a wheel 100 high a
            // proportion of 0.5 puts its top at 50, and 0 would put it at 100 but is held at 96.
            // The wheel must be at least 4 high for the limits to be in order.
            const float m = std::clamp (b.getBottom() - p * b.getHeight(), b.getY(), b.getBottom() - 4.0f);
            g.fillRect (b.getX() + 6, m, b.getWidth() - 12, 4.0f);
        }
        else
        {
            g.setColour (pluginColour ("wheel-ridge-light"));
            // The minimum of 1 makes the loop advance even if the token is zero or negative. A
            // period of 6 on a wheel 20 high gives ridges at 6, 12 and 18; they don't move with
            // the value.
            const float period = std::max (1.0f, metricToken ("wheel-ridge-period"));
            for (float r = b.getY() + period; r < b.getBottom(); r += period)
                g.fillRect (b.getX(), std::round (r), b.getWidth(), 1.0f);
        }
        auto shadows = shadowToken ("recess-shadow");
        if (pitch)
            shadows.push_back ({ true, -metricToken ("pitch-rim-width"), 0.0f, metricToken ("pitch-rim-blur"),
                                 0.0f, pluginColour ("pitch-rim-light") });
        paintShadowList (g, b, radius, shadows, true);
        return;
    }
    if (role == "blend")
    {
        const float p = (float) slider.valueToProportionOfLength (slider.getValue());
        const float gh = metricToken ("face-length-33");
        const float gy = (float) y + (float) height * 0.5f - gh * 0.5f;
        juce::ColourGradient groove (pluginColour ("groove-start"), (float) x, gy,
                                     pluginColour ("groove-end"), (float) (x + width), gy, false);
        g.setGradientFill (groove);
        g.fillRoundedRectangle ((float) x, gy, (float) width, gh, gh * 0.5f);
        // The table keeps "blend-thumb" as the thumb's colour, so its size is the dome size.
        const float t = metricToken ("dome-size");
        // The thumb's centre travels the full groove, so half the thumb hangs over at either end.
        // With x 10, width 200 and a thumb of 20, a proportion of 0.25 puts the centre at 60 and
        // the left edge at 50.
        const juce::Rectangle<float> thumb ((float) x + p * (float) width - t / 2, gy + gh / 2 - t / 2, t, t);
        auto shadows = shadowToken ("blend-cast-shadow");
        shadows.push_back (bevelRecord());
        paintShadowList (g, thumb, t / 2, shadows, false);
        juce::ColourGradient dome (pluginColour ("dome-top"), thumb.getTopLeft(),
                                   pluginColour ("dome-bottom"), thumb.getBottomRight(), false);
        g.setGradientFill (dome);
        g.fillEllipse (thumb);
        paintShadowList (g, thumb, t / 2, shadows, true);
        g.setColour (pluginColour ("blend-base-ink"));
        g.drawEllipse (thumb, metricToken ("blend-base-width"));
        return;
    }
    mirelo::CorvaneLookAndFeel::drawLinearSlider (g, x, y, width, height, position, minimum, maximum, style,
                                                  slider);
}

// The label is not consulted, so a font set on it makes no difference to this result.
juce::Font LookAndFeel::getLabelFont (juce::Label&)
{
    return makeFont ("plugin-ui-font", 17.1f, 0.0f);
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return makeFont ("plugin-ui-font", 16.0f, 0.0f);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return makeFont ("plugin-ui-font", 16.0f, 0.0f);
}
} // namespace corvane::keys::pilot
