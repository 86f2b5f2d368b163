/*
 * Draws the width plug-in's face and connects its controls to the processor. The constructor loads
 * the scene, then creates knobs, click targets and a transparent output slider over the painted
 * face. A 30 Hz timer follows the processor's scope, smooths the correlation and repaints the disc
 * and the correlation bar when what they show has changed. Painting goes from the backdrop through
 * the field, the correlation and the output strip to the texts, with colours and positions read
 * from a display description. Scope data crosses from the audio thread through the scope's atomics
 * and its snapshot.
 */
#include "effects/width/editor/WidthEditor.h"

#include "design/tokens/Theme.h"
#include "effects/face/FaceEntries.h"
#include "effects/face/FaceHash.h"
#include "effects/face/FaceTextHelpers.h"
#include "effects/face/FaceValue.h"
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/editor/BypassMenu.h"
#include "plugin/editor/ThemeMenu.h"
#include "plugin/parameters/ParameterBuilders.h"
#include "plugin/presets/PresetMenu.h"

#include <cmath>

namespace corvane::width
{
namespace resources
{
// Two sets of embedded resources offer a lookup of the same name, so each is declared in its own
// namespace; widthResource asks both.
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}
namespace face
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace
{
// The radius of the plotting disc, 8 less than half of the 480 wide field, which leaves a rim of
// the well's colour around it.
constexpr float discRadius = 232.0f;
// The areas the timer repaints. The painting itself takes its rectangles from the display
// description, so a change of layout there has to be repeated here, or parts of the display would
// keep old pixels.
const juce::Rectangle<int> fieldArea { 528, 174, 480, 480 }, correlationArea { 550, 674, 440, 30 };

/** A colour of the display description by its dotted key. */
juce::Colour colour (const juce::var& palette, const juce::String& key)
{
    // Each part of the key goes one level deeper: "corr.text.fill" reads palette, then corr, then
    // text, then fill. The node found there is an array of red, green, blue and alpha, each
    // limited to 0..255 before the narrowing cast.
    juce::var node = palette;
    for (const auto& part : juce::StringArray::fromTokens (key, ".", ""))
        node = node[juce::Identifier (part)];
    auto channel = [&node] (int i)
    { return (juce::uint8) juce::jlimit (0, 255, (int) drawing::readFloat (drawing::at (node, i))); };
    return juce::Colour (channel (0), channel (1), channel (2), channel (3));
}

juce::Rectangle<float> box (const juce::var& palette, const char* group, const char* key)
{
    return drawing::readRect (palette[group][key]);
}

float number (const juce::var& palette, const char* group, const char* key)
{
    return drawing::readFloat (palette[group][key]);
}

void text (juce::Graphics& g, juce::Colour ink, float size, const juce::String& line,
           juce::Rectangle<float> area)
{
    g.setColour (ink);
    g.setFont (drawing::uiFont (size));
    g.drawText (line, area, juce::Justification::centredLeft, false);
}

} // namespace

// Bass focus is rounded to whole hertz, so 119.6 reads "120 Hz", and output keeps one decimal. Any
// other id is read as a whole percentage, which suits width and balance; -0.4 becomes "0 %"
// because the rounding yields an integer, which has no negative zero.
juce::String readoutText (const juce::String& parameterId, float value)
{
    if (parameterId == "bassFocus")
        return juce::String ((int) std::lround (value)) + " Hz";
    if (parameterId == "output")
        return juce::String (value, 1) + " dB";
    return juce::String ((int) std::lround (value)) + " %";
}

// The module's own resources win over the face's when both hold the name. On a miss the second
// lookup sets size as well, so the size belongs to the data returned.
const char* widthResource (const char* name, int& size)
{
    if (const auto* data = resources::getNamedResource (name, size))
        return data;
    return face::getNamedResource (name, size);
}

// Built at the first call and then shared by every editor in the process, so callers may keep
// references into it and must treat it as read-only.
const drawing::Scene& widthScene()
{
    static const drawing::Scene scene = drawing::sceneFromResource (&widthResource, true);
    return scene;
}

// Maps a sample pair to an offset from the disc's centre, mid upwards and side across. The
// direction is kept and only the length is bent: the power 0.55 lifts quiet samples, and the limit
// of 1 holds loud ones at 232 * 0.92 = 213.4. With left and right both 0.25, r is 0.25, its power
// about 0.467, and the point lies about 99.6 above the centre. Near silence there is no direction
// to show and the division by r would break down, hence no point.
std::optional<juce::Point<float>> fieldPoint (double left, double right)
{
    const double m = (left + right) / 2.0, s = (left - right) / 2.0, r = std::hypot (s, m);
    if (r < 1.0e-5)
        return std::nullopt;
    const double k = std::min (std::pow (r, 0.55), 1.0) * discRadius * 0.92 / r;
    return juce::Point<float> ((float) (k * s), (float) (-k * m));
}

Editor::Editor (Processor& processorToUse)
    : drawing::SceneEditor (processorToUse, { { designWidth, designHeight }, (float) defaultWidth })
    , processor (processorToUse)
{
    lookScope.emplace (*this);
    tooltips.emplace (this, 500);
    size.emplace (*this, processor.parameterState(),
                  plugin::EditorSize::Limits { defaultWidth, defaultHeight, 700, 467, defaultWidth,
                                               defaultHeight, true });
    // The source has to be named before showFace and the painting that follows, since the palette
    // in paintScene is read through it.
    drawing::setFaceSource (&widthResource, { "displays_json" });
    showFace ("width.face", paintMask, [this] (juce::Graphics& g) { paintScene (g); });

    const auto theme = drawing::themeOf (widthScene().root);
    sceneControls.addKnobs (canvas, &widthScene, processor.parameterState(), theme);
    presetSet =
        presets::makeEmbeddedProductPresets (processor, processor.parameterState(), "Width", &widthResource);
    // Presets leave bypass alone; the A/B snapshots switch it with the rest.
    presets::compareEveryParameter (presetSet, processor, processor.parameterState());
    sceneControls.addTargets (canvas, &widthScene, theme,
                              [this] (drawing::Target& target, const juce::var& entry)
                              { wire (target, entry["id"].toString(), entry["label"].toString()); });

    // The slider only handles input. At alpha 0 it is still a visible component to JUCE and so
    // still receives the mouse, while paintOutput draws the groove, the thumb and the value from
    // the parameter. Its bounds must therefore follow the painted strip.
    slider.setComponentID ("width.parameter.output.control");
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setLookAndFeel (&sliderLook);
    slider.setAlpha (0.0f); // the face paints it
    slider.setBounds (543, 824, 468, 42);
    // The attachment makes a double click return the parameter's default.
    sliderAttachment = kit::makeSliderAttachment (processor.parameterState(), "output", slider);
    if (auto* output = processor.parameterState().getParameter ("output"))
        slider.setTooltip (output->getName (64));
    canvas.addAndMakeVisible (slider);

    sceneControls.addRegions (canvas, theme);
    watchConditions (theme);
    // The watch starts from the scope's present count, so blocks pushed before the editor opened
    // are not counted as new.
    scopeWatch.lastWritten = processor.scope.written.load (std::memory_order_relaxed);
    resized();
    // The smoothing step of 0.35 per tick and the repaint on every second tick both depend on this
    // rate: at another rate the correlation bar would move faster or slower.
    startTimerHz (30);
}

Editor::~Editor()
{
    // The timer stops first, so no tick can reach members that are being taken down. The slider
    // then lets go of its look, which JUCE requires before a look is destroyed, and the attachment
    // goes while the slider it listens to still exists.
    stopTimer();
    slider.setLookAndFeel (nullptr);
    sliderAttachment.reset();
    size.reset();
    stopFace();
}

void Editor::wire (drawing::Target& target, const juce::String& id, const juce::String& label)
{
    // Preset targets are settled first; the rest are told apart by label or by the parameter in
    // their id. A target that matches nothing here is left without an action from this method.
    if (bindPresetTarget (target, label))
        return;
    const auto parameter = drawing::parameterIdOf (id);
    auto* t = &target;
    if (label == "Snapshot A" || label == "Snapshot B")
        target.action = [this, slot = label == "Snapshot A" ? 0 : 1] { selectSnapshot (slot); };
    else if (label == "Appearance settings")
        target.action = [this, t] { plugin::addThemeMenu (*t, *this); };
    else if (parameter == "monoCheck")
        target.action = [this] { setFromFace ("monoCheck", raw ("monoCheck") > 0.5f ? 0.0f : 1.0f); };
    else if (parameter == "mode" || parameter == "lowEnd")
        target.action = [this, parameter, index = drawing::optionIndexOf (id)]
        { setFromFace (parameter, (float) index); };
    else if (label == "More")
    {
        target.resetState();
        target.setTooltip ("More");
        drawing::hook (target, [this] (int choice) { handleMoreChoice (choice); });
        target.action = [this, t] { plugin::showMenuAsync (moreMenu(), *t); };
    }
}

plugin::MenuWithAnswer Editor::moreMenu()
{
    juce::PopupMenu menu;
    menu.addItem (plugin::bypassItem, "Bypass", true, raw ("bypass") > 0.5f);
    // The answer arrives after this method has returned, and the host may have closed the editor
    // by then. The SafePointer turns null in that case and the choice is dropped.
    return { menu, [safe = SafePointer<Editor> (this)] (int result)
             {
                 if (safe != nullptr)
                     safe->handleMoreChoice (result);
             } };
}

void Editor::handleMoreChoice (int item)
{
    // A menu closed without a choice answers 0, which is no item's id, so it changes nothing.
    if (item == plugin::bypassItem)
        plugin::setBypass (SafePointer<juce::Component> (this), processor, item);
}

void Editor::selectSnapshot (int slot)
{
    drawing::SceneEditor::selectSnapshot (slot);
    canvas.repaint();
}

void Editor::paint (juce::Graphics& g)
{
    drawing::beginFacePaint (g, *this, canvas, faceScale(), paintMask);
}

void Editor::paintScene (juce::Graphics& g)
{
    const auto& scene = widthScene();
    // Later layers cover earlier ones: the backdrop comes first and the texts last, so readouts
    // stay on top of everything.
    backdrop.paint (g, scene, canvas.values, conditionText(), nullptr);
    const auto palette = drawing::faceValue();
    drawField (g, palette);
    paintCorrelation (g, palette);
    paintOutput (g, palette);
    const drawing::FaceTexts texts { canvas.values, [this] (const juce::String& id) { return raw (id); },
                                     readoutText, presetSet.library->currentName() };
    drawing::paintFaceTexts (g, drawing::themeOf (scene.root)["texts"], texts);
}

void Editor::paintDisc (juce::Graphics& g, juce::Rectangle<float> field, const juce::var& palette)
{
    // Counts real renderings of the disc, as opposed to paints that reuse the stored layer.
    ++discRenders;
    const float x = field.getX(), y = field.getY(), cx = x + 240.0f, cy = y + 240.0f;
    g.setColour (colour (palette, "ring"));
    g.fillEllipse (x - 10.0f, y - 10.0f, 500.0f, 500.0f);
    g.setColour (colour (palette, "well"));
    g.fillEllipse (x, y, 480.0f, 480.0f);
    g.setGradientFill (juce::ColourGradient (colour (palette, "centre"), cx, cy, colour (palette, "well"),
                                             cx + discRadius, cy, true));
    g.fillEllipse (cx - discRadius, cy - discRadius, 2.0f * discRadius, 2.0f * discRadius);
    g.setColour (colour (palette, "grid").withAlpha (0.55f));
    for (const float k : { 0.25f, 0.5f, 0.75f })
        g.drawEllipse (cx - k * discRadius, cy - k * discRadius, 2.0f * k * discRadius, 2.0f * k * discRadius,
                       1.0f);
    g.setColour (colour (palette, "teal"));
    // The cross stops 6 short of the disc's edge at both ends: 2 * 232 - 12 = 452.
    g.fillRect (cx - 0.7f, cy - discRadius + 6.0f, 1.4f, 452.0f);
    g.fillRect (cx - discRadius + 6.0f, cy - 0.7f, 452.0f, 1.4f);
    const auto font = drawing::uiFont (drawing::readFloat (palette["letter"]["size"]));
    g.setColour (colour (palette, "ink"));
    drawing::drawAlignedText (g, "M", cx, y + 28.0f, font, drawing::TextAlignment::centre);
    drawing::drawAlignedText (g, "S", cx, y + 462.0f, font, drawing::TextAlignment::centre);
    drawing::drawAlignedText (g, "L", x + 16.0f, y + 246.0f, font, drawing::TextAlignment::left);
    drawing::drawAlignedText (g, "R", x + 464.0f, y + 246.0f, font, drawing::TextAlignment::right);
}

void Editor::drawField (juce::Graphics& g, const juce::var& palette)
{
    const auto field = drawing::readRect (palette["field"]);
    if (!drawing::needsPainting (g, field.expanded (14.0f)))
        return;
    // The disc is kept as a layer because it changes far less often than the points above it. The
    // theme's id is part of the key, so a change of theme does not show the old colours. The
    // margin of 12 holds the ring, which reaches 10 beyond the field.
    imager::paintFaceLayer (
        disc, g, canvas, "width.field." + juce::String (tokens::themeId (tokens::currentTheme())),
        field.expanded (12.0f),
        [this, field, palette] (juce::Graphics& dg) { paintDisc (dg, field, palette); }, {});
    // Without fresh audio only the empty disc is shown, not the last points frozen in place.
    if (scopeWatch.stale)
        return;
    const float cx = field.getCentreX(), cy = field.getCentreY();
    const auto shot = processor.scope.snapshot();
    const auto teal = colour (palette, "teal");
    g.setColour (teal.withAlpha (0.5f));
    double sum = 0.0;
    int visited = 0;
    // Every second pair is enough for the picture and halves the fills per paint.
    for (int i = 0; i < shot.count; i += 2)
    {
        // Silent pairs are counted too although they draw nothing, so they pull the mean down and
        // the glow shrinks in pauses.
        ++visited;
        const double l = shot.x[(size_t) i], r = shot.y[(size_t) i];
        if (const auto p = fieldPoint (l, r))
        {
            g.fillRect (cx + p->x - 1.0f, cy + p->y - 1.0f, 2.0f, 2.0f);
            sum += std::min (std::pow (std::hypot ((l - r) / 2.0, (l + r) / 2.0), 0.55), 1.0);
        }
    }
    const double a = shot.count >= 2 ? sum / visited : 0.0;
    // The glow grows with the mean level: a runs from 0 to 1, so its radius runs from 0.1 * 232 =
    // 23.2 to 0.5 * 232 = 116.
    const float rho = (float) (0.4 * a + 0.1) * discRadius;
    g.setGradientFill (
        juce::ColourGradient (teal.withAlpha (0.26f), cx, cy, teal.withAlpha (0.0f), cx + rho, cy, true));
    g.fillEllipse (cx - rho, cy - rho, 2.0f * rho, 2.0f * rho);
}

void Editor::paintCorrelation (juce::Graphics& g, const juce::var& palette) const
{
    if (!drawing::needsPainting (g, box (palette, "corr", "box").expanded (8.0f)))
        return;
    const double c = juce::jlimit (-1.0, 1.0, correlation);
    const auto bar = box (palette, "corr", "bar");
    const float radius = number (palette, "corr", "barRadius");
    g.setColour (colour (palette, "corr.barFill"));
    g.fillRoundedRectangle (bar, radius);
    // The fill grows from the middle to either side. On a bar 200 wide, a correlation of -0.5
    // gives an extent of 50 to the left of the centre. Half a pixel or less is left out, so a
    // value near zero shows just the tick.
    const float half = bar.getWidth() / 2.0f, extent = (float) std::abs (c) * half;
    if (extent > 0.5f)
    {
        const auto teal = colour (palette, "teal");
        const float from = bar.getCentreX(), to = c >= 0.0 ? from + extent : from - extent;
        g.setGradientFill (juce::ColourGradient (
            teal, from, 0.0f, teal.interpolatedWith (colour (palette, "ink"), 0.3f), to, 0.0f, false));
        // A rectangle needs its left edge, which is the far end of the fill when the correlation
        // is negative.
        g.fillRoundedRectangle (std::min (from, to), bar.getY(), extent, bar.getHeight(), radius);
    }
    g.setColour (colour (palette, "corr.tick").withMultipliedAlpha (number (palette, "corr", "tickOpacity")));
    g.fillRect (bar.getCentreX() - 1.0f, bar.getY() - 3.0f, 2.0f, 18.0f);
    const auto ink = colour (palette, "corr.text.fill");
    const float textSize = number (palette, "corr", "textSize");
    text (g, ink, textSize, "-1", box (palette, "corr", "min").withWidth (40.0f));
    text (g, ink, textSize, "+1", box (palette, "corr", "max").withWidth (40.0f));
}

void Editor::paintOutput (juce::Graphics& g, const juce::var& palette) const
{
    if (!drawing::needsPainting (g, box (palette, "output", "box").expanded (12.0f)))
        return;
    const float db = raw ("output");
    // Maps the parameter's -24..12 dB to 0..1 along the thumb's travel of 426: 0 dB gives 24 / 36
    // = 0.667, a shift of 284. The 24 and 36 must follow the range set in layout().
    const float p = juce::jlimit (0.0f, 1.0f, (db + 24.0f) / 36.0f);
    const auto groove = box (palette, "output", "groove");
    const auto thumb = box (palette, "output", "thumb").withX (groove.getX() + p * 426.0f);
    const float radius = std::min (number (palette, "output", "grooveRadius"), groove.getHeight() / 2.0f);
    const float border = number (palette, "output", "grooveBorderWidth");
    g.setColour (colour (palette, "output.grooveFill"));
    g.fillRoundedRectangle (groove, radius);
    g.setColour (colour (palette, "output.grooveBorder"));
    g.drawRoundedRectangle (groove.reduced (0.5f), radius, border);
    {
        // The clip gives the square fill the groove's rounded ends. It has to end with this block,
        // or the thumb and its shadow, both drawn next, would be cut off at the groove.
        const juce::Graphics::ScopedSaveState saved (g);
        juce::Path shape;
        const auto inner = groove.reduced (1.0f);
        shape.addRoundedRectangle (inner, radius);
        g.reduceClipRegion (shape);
        g.setColour (colour (palette, "output.filledFill"));
        g.fillRect (inner.withRight (thumb.getCentreX()));
    }
    juce::Path circle;
    circle.addEllipse (thumb);
    juce::DropShadow (juce::Colours::black.withAlpha (0.28f), 6, { 0, 2 }).drawForPath (g, circle);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white, thumb.getX() + 15.96f,
                                             thumb.getY() + 13.44f, juce::Colour (230, 230, 227),
                                             thumb.getX() + 15.96f + 29.0f, thumb.getY() + 13.44f, true));
    g.fillEllipse (thumb);
    g.setColour (colour (palette, "output.thumbBorder"));
    g.drawEllipse (thumb.reduced (0.5f), 1.0f);
    text (g, colour (palette, "output.valueStyle.fill"), number (palette, "output", "valueSize"),
          readoutText ("output", db), box (palette, "output", "value").withWidth (110.0f));
}

// Sums up what the field and the correlation bar show, so the timer can tell whether a repaint
// would change anything. While the scope is stale its count is left out, because the points are
// not drawn then.
std::uint64_t Editor::displayHash() const
{
    drawing::FaceHash hash;
    hash.add (scopeWatch.stale ? 1u : 0u);
    hash.add (scopeWatch.stale ? 0u : processor.scope.written.load (std::memory_order_relaxed));
    hash.addRounded (correlation / 0.01);
    return hash.value();
}

void Editor::timerCallback()
{
    scopeWatch.tick (processor.scope.written.load (std::memory_order_relaxed));
    const double input =
        scopeWatch.stale ? 0.0 : processor.scope.correlation.load (std::memory_order_relaxed);
    // Each tick covers 35 % of the remaining distance: from 0 towards 1 the bar goes 0.35, 0.58,
    // 0.73. A stale scope feeds in 0, so the bar sinks back to the middle instead of stopping
    // where it was.
    correlation += (input - correlation) * 0.35;
    ++ticks;

    if (repaintWholeFaceIfMoved())
    {
        // The full repaint has already covered both displays, so their state is noted here to
        // spare a second repaint at the next comparison.
        shownDisplay = displayHash();
        return;
    }
    // Compares on every second tick, which limits these repaints to 15 a second while the
    // smoothing still runs at 30.
    if (ticks % 2 == 0)
        if (const auto display = displayHash(); display != shownDisplay)
        {
            shownDisplay = display;
            // The margin of 14 matches the one drawField tests with, so the ring outside the field
            // is refreshed too.
            repaintArea (fieldArea.expanded (14));
            repaintArea (correlationArea.expanded (6));
        }
}
} // namespace corvane::width
