/*
 * Draws the Stereo Shaper's window in fixed design units and connects its invisible controls to
 * the processor. The constructor reads the theme out of one shared scene, then adds knobs,
 * targets, sliders and the handle overlay to a canvas, which is scaled to fit the window. A 30 Hz
 * timer compares two hashes: one covers the controls and leads to a repaint of the whole face, the
 * other covers meters and scope and repaints just their areas. Painting goes from the cached
 * backdrop to the displays and then the readouts. Dome and idle cloud come from cached pictures,
 * while scope dots are drawn anew each time.
 */
#include "effects/stereo-shaper/editor/ShaperEditor.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/Theme.h"
#include "design/tokens/TokenLookup.h"
#include "effects/face/FaceEntries.h"
#include "effects/face/FaceHash.h"
#include "effects/face/FaceValue.h"
#include "effects/face/StereoFace.h"
#include "effects/stereo-shaper/editor/ShaperPresets.h"
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/editor/ThemeMenu.h"
#include "plugin/presets/PresetMenu.h"

#include <cmath>

namespace corvane::shaper
{
namespace face
{
// Declared by hand, so the signature has to match the definition that gets linked in.
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace
{
constexpr double pi = 3.14159265358979323846;

const char* faceResource (const char* name, int& size)
{
    return face::getNamedResource (name, size);
}

// Reads a colour from an array of red, green, blue and alpha, each 0 to 255. The entries are read
// by index without a check, so v must hold at least four. Opacity scales the alpha alone: 200 at
// 0.5 gives 100, and a factor above 1 stops at 255.
juce::Colour ink (const juce::var& v, float opacity = 1.0f)
{
    const auto channel = [&v] (int i) { return (juce::uint8) juce::jlimit (0, 255, (int) (double) v[i]); };
    const int alpha = juce::jmin (255, juce::roundToInt ((double) channel (3) * opacity));
    return juce::Colour (channel (0), channel (1), channel (2), (juce::uint8) alpha);
}

// A property that is absent from the palette arrives as a void var and gives the fallback; a zero
// that is present stays zero.
float number (const juce::var& v, float fallback)
{
    return v.isVoid() ? fallback : (float) (double) v;
}

/** A style entry's "fill" with its alpha times the entry's "opacity" and the extra factor. */
juce::Colour styleInk (const juce::var& palette, const char* key, float extra = 1.0f)
{
    const auto& style = palette[key];
    return ink (style["fill"], number (style["opacity"], 1.0f) * extra);
}

/** The dome: a half-ellipse standing on y = 350, from x = 10 to 530, its top at (270, 50). */
juce::Path domeOutline()
{
    // JUCE measures arc angles clockwise from the top, so -pi/2 to pi/2 runs from the left end
    // over the top to the right end. Closing the path adds the flat base.
    juce::Path p;
    p.startNewSubPath (10.0f, 350.0f);
    p.addCentredArc (270.0f, 350.0f, 260.0f, 300.0f, 0.0f, (float) -pi / 2.0f, (float) pi / 2.0f);
    p.closeSubPath();
    return p;
}

/** The bar top of a meter level, design units. */
float meterTop (float db)
{
    // Pairs of decibels and design y, where a smaller y is a taller bar. Levels between two marks
    // are interpolated: -9 dB lies halfway from -6 to -12, so the result is 203 + 0.5 * 31 =
    // 218.5. The loop relies on the levels falling from entry to entry.
    static constexpr float points[][2] = { { 0, 172 },   { -6, 203 },  { -12, 234 },
                                           { -24, 266 }, { -36, 297 }, { -60, 328 } };
    if (db >= 0.0f)
        return 172.0f;
    // Anything under the lowest mark drops a further five units below the 328 of -60 dB.
    if (db < -60.0f)
        return 333.0f;
    for (int i = 1; i < 6; ++i)
        if (db >= points[i][0])
        {
            const float t = (db - points[i - 1][0]) / (points[i][0] - points[i - 1][0]);
            return points[i - 1][1] + t * (points[i][1] - points[i - 1][1]);
        }
    // Every number from -60 up to 0 has returned inside the loop, so just a NaN level gets here.
    return 328.0f;
}

// A repeatable pseudo-random value from 0 up to 1, the fractional part of a large sine. The same n
// gives the same value, so the idle cloud keeps its shape whenever it is rendered again.
double cloudHash (double n)
{
    const double v = std::sin (12.9898 * n + 78.233) * 43758.5453;
    return v - std::floor (v);
}
} // namespace

// The scene is built on the first call and kept until the program ends, so all editors share it
// and references into it stay valid. The function itself is also passed to the controls as their
// source of the scene.
const drawing::Scene& shaperScene()
{
    static const drawing::Scene scene = drawing::sceneFromResource (&faceResource, true);
    return scene;
}

juce::String formatReadout (float value, const juce::String& unit)
{
    auto text = juce::String (value, 1);
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    // A small negative value such as -0.04 prints as "-0.0" and is trimmed to "-0".
    if (text == "-0")
        text = "0";
    return text + " " + unit;
}

Editor::Editor (Processor& processorToUse)
    : EffectEditor (processorToUse)
    , processor (processorToUse)
{
    lookScope.emplace (*this);
    tooltips.emplace (this, 500);
    // The overlay lies on top of the knob, so clicks have to pass through it to reach the knob.
    overlay.setInterceptsMouseClicks (false, false);
    overlay.setOpaque (false);
    size.emplace (*this, processor.parameterState(),
                  plugin::EditorSize::Limits { defaultWidth, defaultHeight, 600, 400, defaultWidth,
                                               defaultHeight, false });
    drawing::setFaceSource (&faceResource, { "displays_json" });

    const auto theme = drawing::themeOf (shaperScene().root);
    addAndMakeVisible (canvas);
    canvas.setComponentID ("stereo-shaper.face");
    // The canvas keeps its design size, which lets all painters work in scene coordinates;
    // resized() fits it to the window.
    canvas.setBounds (0, 0, (int) designWidth, (int) designHeight);
    canvas.painter = [this] (juce::Graphics& g)
    {
        // Makes paintMask the current mask for the length of this paint, which is how visible()
        // gets at it without a parameter.
        const drawing::PaintMask::Scope masked (&paintMask);
        paintScene (g);
    };

    // Has to come before addTargets(), because wire() passes on raw pointers to the library and
    // the compare object.
    presetSet = makeShaperPresets (processor);
    canvas.values = [this] (const juce::String& name) { return valueLookup (name); };

    controls.addKnobs (canvas, &shaperScene, processor.parameterState(), theme);
    // If several knobs carry four ring bounds, the last one wins. The overlay takes exactly this
    // area, and paintHandle() works from the overlay's own size.
    for (const auto& knob : *theme["knobs"].getArray())
    {
        const auto& ring = knob["ringBounds"];
        if (ring.size() == 4)
            ringBounds = { (float) (double) ring[0], (float) (double) ring[1], (float) (double) ring[2],
                           (float) (double) ring[3] };
    }
    overlay.painter = [this] (juce::Graphics& g) { paintHandle (g); };
    canvas.addAndMakeVisible (overlay);
    overlay.setBounds (ringBounds.toNearestInt());

    controls.addTargets (canvas, &shaperScene, theme,
                         [this] (drawing::Target& target, const juce::var& entry)
                         { wire (target, entry["id"].toString(), entry["label"].toString()); });
    addSliders (theme);
    controls.addRegions (canvas, theme);
    watched = drawing::whenParameters (theme);
    canvas.watched = watched;

    resized();
    startTimerHz (30);
}

// The timer stops first so that no tick meets a half-destroyed editor. The sliders then let go of
// sliderLook, since JUCE requires that a look-and-feel is no longer in use when it is destroyed,
// and the canvas drops the callbacks that captured this editor.
Editor::~Editor()
{
    stopTimer();
    for (auto& s : sliders)
        s->setLookAndFeel (nullptr);
    size.reset();
    canvas.painter = nullptr;
    canvas.values = nullptr;
}

// Fills sliderBounds, sliderIds and sliders in step, one entry for each ".volume-slider" display
// in theme order. paintScene() counts the same displays in the same order, so an index there finds
// the matching entries here.
void Editor::addSliders (const juce::var& theme)
{
    for (const auto& display : *theme["displays"].getArray())
    {
        if (display["selector"].toString() != ".volume-slider")
            continue;
        const auto& b = display["bounds"];
        const juce::Rectangle<float> bounds ((float) (double) b[0], (float) (double) b[1],
                                             (float) (double) b[2], (float) (double) b[3]);
        sliderBounds.push_back (bounds);
        // The "width-link" display has no parameter of its own: it moves the same width that the
        // ring handle shows.
        auto id = drawing::parameterIdOf (display["id"].toString());
        if (id == "width-link")
            id = "width";
        sliderIds.add (id);
        // The parameter is dereferenced right after the assertion, so every slider display in the
        // theme must map to an existing parameter id.
        auto* parameter = processor.parameterState().getParameter (id);
        jassert (parameter != nullptr);

        auto s =
            std::make_unique<kit::ControlSlider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        s->setComponentID (display["id"].toString());
        s->setName (parameter->getName (100));
        s->setTooltip (parameter->getName (100));
        s->setLookAndFeel (&sliderLook);
        s->setWantsKeyboardFocus (true);
        canvas.addAndMakeVisible (*s);
        // The mouse area is 30 units high around the centre line, whereas the painted thumb is 16,
        // which makes the slider easier to grab.
        s->setBounds (
            juce::Rectangle<float> (bounds.getX(), bounds.getCentreY() - 15.0f, bounds.getWidth(), 30.0f)
                .toNearestInt());
        attachments.push_back (std::make_unique<kit::PolledSliderAttachment> (*parameter, *s));
        // The default comes normalised from 0 to 1 and is converted into the parameter's own units
        // for the slider.
        s->setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
        sliders.push_back (std::move (s));
    }
}

// Gives a target its action by label or id. Preset actions are tried first and end the search when
// one is bound; a target that matches no branch gets no action here.
void Editor::wire (drawing::Target& target, const juce::String& id, const juce::String& label)
{
    const auto parameter = drawing::parameterIdOf (id);
    const presets::PresetControls presetControls { presetSet.library.get(), presetSet.compare.get(), nullptr,
                                                   [this] { canvas.repaint(); } };
    if (target.bindPresetAction (label, *this, presetControls))
        return;
    // The action is stored in the target itself, so it can hold a plain pointer back to that
    // target.
    auto* t = &target;
    if (label == "Preset options")
    {
        target.resetState();
        target.setTooltip (label);
        drawing::hook (target, [this] (int choice) { applyMenuChoice (choice); });
        target.action = [this, t] { showPresetStepMenu (*t); };
    }
    else if (label == "Appearance settings")
    {
        target.resetState();
        target.setTooltip (label);
        target.action = [this, t] { plugin::addThemeMenu (*t, *this); };
    }
    else if (parameter == "mode")
    {
        // The position in this list is the mode value, so its order must agree with the
        // parameter's choices. An unknown label gives -1 and no action.
        const int index = juce::StringArray { "Stereo", "Mid/Side", "Sides Only" }.indexOf (label);
        if (index >= 0)
            target.action = [this, index] { drawing::selectMode (processor, canvas, index); };
    }
    else if (id.endsWith (".control") &&
             juce::StringArray { "lowEnd", "active", "monoCheck", "stereoise" }.contains (parameter))
        target.action = [this, parameter]
        {
            // Toggles a switch: above 0.5 counts as on and is set to 0, anything else is set to 1.
            drawing::setParameterFromUi (processor, parameter, raw (parameter) > 0.5f ? 0.0f : 1.0f,
                                         [this] { canvas.repaint(); });
        };
    else if (label == "Vectorscope" || label == "Polar")
        target.action = [this, v = label == "Polar" ? polar : vectorscope] { currentView = v; };
}

void Editor::applyMenuChoice (int choice)
{
    applyPresetChoice (processor, *presetSet.library, choice);
    canvas.repaint();
}

// The value in the parameter's own units, such as 150 for a width of 150 %, or 0 for an unknown
// id.
float Editor::raw (const juce::String& id) const
{
    const auto* value = processor.parameterState().getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}

// The position within the parameter's range from 0 to 1, used to place slider thumbs and the knob
// handle.
float Editor::normalised (const juce::String& id) const
{
    auto* parameter = processor.parameterState().getParameter (id);
    return parameter != nullptr ? juce::jlimit (0.0f, 1.0f, parameter->getValue()) : 0.0f;
}

// Answers the names used in scene conditions. "view" and "ab" are editor state, not parameters;
// other names are read with raw() and rounded. A value that is not finite becomes 0, since lround
// has no defined result for it.
int Editor::valueLookup (const juce::String& name) const
{
    if (name == "view")
        return currentView;
    if (name == "ab")
        return presetSet.compare != nullptr ? presetSet.compare->activeSlot() : 0;
    const float v = raw (name);
    return std::isfinite (v) ? (int) std::lround (v) : 0;
}

float Editor::meterLevelDb (int channel) const
{
    // Each channel's own peak, valid or not: a hard-panned signal still shows its level.
    const auto snapshot = processor.meterSnapshot();
    return (float) drawing::meterDecibels (channel == 0 ? snapshot.peakLeft : snapshot.peakRight);
}

// The areas that follow the audio: field, meters, correlation bar and the level readouts.
// timerCallback() repaints just these when displayHash() changes, so a new audio-driven display
// has to be added to both.
std::vector<juce::Rectangle<int>> Editor::displayDirtyRects() const
{
    std::vector<juce::Rectangle<int>> rects;
    const auto theme = drawing::themeOf (shaperScene().root);
    for (const auto& display : *theme["displays"].getArray())
    {
        const auto selector = display["selector"].toString();
        if (selector != ".field-scope" && selector != ".shaper-meters i" && selector != ".correlation i")
            continue;
        const auto& b = display["bounds"];
        // The margin takes in parts drawn outside the bounds, such as the correlation marker,
        // which starts 4 units above its bar and at +1 extends 3 units past the right end.
        rects.push_back (juce::Rectangle<float> ((float) (double) b[0], (float) (double) b[1],
                                                 (float) (double) b[2], (float) (double) b[3])
                             .expanded (8.0f)
                             .getSmallestIntegerContainer());
    }
    for (const auto& text : *theme["texts"].getArray())
    {
        const float y = (float) (double) text["y"];
        // The same band of y picks the level readouts in paintReadouts(). If the two drift apart,
        // those texts keep old values until the next full repaint. The extra 80 units on each side
        // leave room for centred text wider than its entry.
        if (!(bool) text["readout"] || !(y > 360.0f && y < 375.0f))
            continue;
        rects.push_back (juce::Rectangle<float> ((float) (double) text["x"] - 80.0f, y - 8.0f,
                                                 (float) (double) text["width"] + 160.0f,
                                                 (float) (double) text["height"] + 16.0f)
                             .getSmallestIntegerContainer());
    }
    return rects;
}

float Editor::faceScale() const
{
    return drawing::faceScale ({ getWidth(), getHeight() }, { designWidth, designHeight }, designWidth);
}

void Editor::resized()
{
    drawing::fitFace (canvas, { getWidth(), getHeight() }, { designWidth, designHeight }, designWidth);
}

void Editor::paint (juce::Graphics& g)
{
    // JUCE paints a component before its children, so this call gets paintMask before the canvas
    // painter uses it.
    drawing::beginFacePaint (g, *this, canvas, faceScale(), paintMask);
}

// Drops the pictures as well as the backdrop, because their key holds just theme id and scale and
// would miss colours that change under the same id.
void Editor::lookAndFeelChanged()
{
    backdrop.key = {};
    backdrop.image = {};
    backdrop.alignedKey = {};
    backdrop.alignedImage = {};
    forgetPictures();
    canvas.repaint();
}

// Forces both pictures to be rendered at their next use. The paint benchmark calls this before
// each fresh render.
void Editor::forgetPictures()
{
    domeCache.image = cloudCache.image = {};
    domeCache.key = cloudCache.key = {};
}

juce::String Editor::conditionText() const
{
    return plugin::describeParameters (watched, canvas.values);
}

// Covers what can change anywhere on the face. It runs on every tick, so the costlier copy of the
// scope points is left to displayHash().
std::uint64_t Editor::stateHash() const
{
    drawing::FaceHash hash;
    hash.addFaceState (conditionText(), processor, presetSet.library->currentName());
    // The view buttons set currentView without asking for a repaint; this term lets the next tick
    // notice the change.
    hash.add ((std::uint64_t) currentView);
    // The painted focus ring follows the invisible slider that holds the focus.
    for (size_t i = 0; i < sliders.size(); ++i)
        if (sliders[i]->hasKeyboardFocus (false))
            hash.add (i + 1);
    return hash.value();
}

// Values are rounded to coarse steps so that changes too small to see cause no repaint. Peaks
// count in quarter decibels: -12.0 and -12.1 both round to -48.
std::uint64_t Editor::displayHash() const
{
    drawing::FaceHash hash;
    const auto snapshot = processor.meterSnapshot();
    hash.add (snapshot.valid ? 1u : 0u);
    if (snapshot.valid)
    {
        for (const float peak : { snapshot.peakLeft, snapshot.peakRight })
            hash.addRounded (drawing::meterDecibels (peak) * 4.0);
        hash.addRounded (snapshot.correlation / 0.01);
    }
    Processor::ScopePoints copy;
    const int count = processor.copyScope (copy);
    hash.add ((std::uint64_t) count);
    for (int i = 0; i < count; ++i)
    {
        // A step of 0.004 in one channel moves a vectorscope dot sideways by about 250 * 1.6 *
        // 0.7071 * 0.004 = 1.1 units, less than half the dot's width.
        hash.addRounded (copy[(size_t) i].left / 0.004);
        hash.addRounded (copy[(size_t) i].right / 0.004);
    }
    return hash.value();
}

// Takes design units, as the canvas does. The optional repaintWatch is told of the same area.
void Editor::repaintArea (juce::Rectangle<int> area)
{
    canvas.repaint (area);
    if (repaintWatch)
        repaintWatch (area);
}

void Editor::timerCallback()
{
    const auto state = stateHash();
    ++ticks;
    // The first tick repaints everything whatever the hash is.
    if (!painted || state != shownState)
    {
        painted = true;
        shownState = state;
        // The full repaint also brings meters and scope up to date, so their hash is taken now to
        // spare a second repaint at the next display check.
        shownDisplay = displayHash();
        repaintArea ({ 0, 0, (int) designWidth, (int) designHeight });
        return;
    }
    // One tick in five goes on, so meters and scope are checked about six times a second.
    if (ticks % 5 != 0)
        return;
    if (const auto display = displayHash(); display != shownDisplay)
    {
        shownDisplay = display;
        for (const auto& area : displayDirtyRects())
            repaintArea (area);
    }
}

// Without a current mask everything counts as visible, so painting outside the canvas painter
// leaves nothing out.
bool Editor::visible (juce::Rectangle<float> area) const
{
    if (const auto* mask = drawing::PaintMask::current())
        return mask->intersectsTransformed (area);
    return true;
}

void Editor::paintScene (juce::Graphics& g)
{
    const auto& scene = shaperScene();
    const auto theme = drawing::themeOf (scene.root);
    backdrop.paint (g, scene, canvas.values, conditionText(), nullptr);
    int sliderIndex = 0, meterIndex = 0;
    for (const auto& display : *theme["displays"].getArray())
    {
        const auto& b = display["bounds"];
        const juce::Rectangle<float> bounds ((float) (double) b[0], (float) (double) b[1],
                                             (float) (double) b[2], (float) (double) b[3]);
        const auto selector = display["selector"].toString();
        // A display is skipped if either the mask or the clip misses it. The 60 unit margin leaves
        // room for shadows, markers and focus rings outside the bounds.
        const bool shown = visible (bounds.expanded (60.0f)) &&
                           g.clipRegionIntersects (bounds.expanded (60.0f).toNearestInt());
        if (selector == ".volume-slider")
        {
            if (shown)
                paintVolumeSlider (g, sliderIndex);
            // Counted even if the slider was not painted; otherwise a partial repaint would draw
            // later sliders with the wrong parameter. The meter index below follows the same rule.
            ++sliderIndex;
        }
        else if (selector == ".shaper-meters i")
        {
            if (shown)
                paintMeter (g, bounds, meterIndex);
            ++meterIndex;
        }
        else if (shown && selector == ".field-scope")
            paintFieldScope (g, bounds);
        else if (shown && selector == ".correlation i")
            paintCorrelation (g, bounds);
    }
    paintReadouts (g, theme);
}

void Editor::paintReadouts (juce::Graphics& g, const juce::var& theme)
{
    juce::StringArray knobsDrawn;
    bool presetDrawn = false;
    for (const auto& text : *theme["texts"].getArray())
    {
        if (!(bool) text["readout"])
            continue;
        const float x = (float) (double) text["x"], y = (float) (double) text["y"];
        const float w = (float) (double) text["width"], h = (float) (double) text["height"];
        // Text may run far beyond its entry, so the test reaches 200 units to either side.
        const juce::Rectangle<float> reach (x - 200.0f, y - 10.0f, w + 400.0f, h + 20.0f);
        if (!visible (reach) || !g.clipRegionIntersects (reach.toNearestInt()))
            continue;
        const auto knob = text["knob"].toString();
        if (knob.contains (".parameter."))
        {
            // Several text entries can belong to one knob, so its value is drawn at the first
            // entry that passes the clip test and the rest are skipped.
            if (!knobsDrawn.contains (knob))
            {
                knobsDrawn.add (knob);
                drawing::paintSceneText (g, text, formatReadout (raw ("width"), "%"), true,
                                         juce::Justification::centred);
            }
            continue;
        }
        if (text["when"].isObject() && !drawing::conditionHolds (text, canvas.values))
            continue;
        if (text["class"].toString() == "preset-name")
        {
            if (!presetDrawn)
                drawing::paintSceneText (g, text, presetSet.library->currentName(), false,
                                         juce::Justification::centredLeft);
            presetDrawn = true;
            continue;
        }
        const auto level = [this, x]
        {
            // The design position tells the channels apart: entries left of x = 900 show the left
            // one.
            const float db = meterLevelDb (x < 900.0f ? 0 : 1);
            return db < -99.0f ? juce::String ("-inf dB") : formatReadout (db, "dB");
        };
        // These entries are told apart by where they stand: one at y = 575 shows the focus. Moving
        // a readout in the scene out of its band makes it fall to another branch, so the ranges
        // must follow the layout.
        if (y > 340.0f && y < 360.0f && x < 300.0f)
            drawing::paintSceneText (g, text, formatReadout (raw ("balance"), "dB"), true,
                                     juce::Justification::centredRight);
        else if (y > 570.0f && y < 590.0f)
            drawing::paintSceneText (g, text, formatReadout (raw ("focus"), "Hz"), true,
                                     juce::Justification::centredRight);
        else if (y > 440.0f && y < 460.0f)
            drawing::paintSceneText (g, text, formatReadout (raw ("output"), "dB"), true,
                                     juce::Justification::centredRight);
        else if (y > 360.0f && y < 375.0f)
            drawing::paintSceneText (g, text, level(), true, juce::Justification::centred);
        else
            drawing::paintSceneText (g, text, {}, false, juce::Justification::centredLeft);
    }
}

// Renders a 540 by 360 unit picture at the screen's pixel scale and reuses it until theme or scale
// changes. The placement is not part of the key, so stretching the cloud with the width needs no
// new rendering.
void Editor::drawPicture (juce::Graphics& g, PictureCache& cache, void (Editor::*painter) (juce::Graphics&),
                          const juce::AffineTransform& placement)
{
    const float s = juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.25f);
    const auto key = juce::String (tokens::themeId (tokens::currentTheme())) + "|" + juce::String (s, 3);
    if (cache.image.isNull() || cache.key != key)
    {
        // At a scale of 2 the image is 1080 by 720 pixels. The painter still draws in design units
        // because of the transform added below.
        cache.image = juce::Image (juce::Image::ARGB, juce::roundToInt (540.0f * s),
                                   juce::roundToInt (360.0f * s), true);
        juce::Graphics ig (cache.image);
        ig.addTransform (juce::AffineTransform::scale (s));
        (this->*painter) (ig);
        cache.key = key;
        ++cache.renders;
    }
    // The image is first brought back to design units and then placed, so placements are
    // independent of the pixel scale.
    g.drawImageTransformed (cache.image, juce::AffineTransform::scale (1.0f / s).followedBy (placement));
}

void Editor::paintDome (juce::Graphics& g)
{
    const auto palette = drawing::faceValue();
    const auto outline = domeOutline();
    const float opacity = number (palette["dome"]["opacity"], 0.75f);
    juce::ColourGradient gradient (ink (palette["dome"]["inner"], 0.85f * opacity), 270.0f, 245.0f,
                                   ink (palette["dome"]["outer"], 0.05f * opacity), 270.0f + 390.0f, 245.0f,
                                   true);
    gradient.addColour (0.6, ink (palette["dome"]["middle"], 0.65f * opacity));
    gradient.addColour (0.9, ink (palette["dome"]["outer"], 0.35f * opacity));
    // The gradient's circle is squashed vertically to 225 over 390.
    g.saveState();
    g.addTransform (juce::AffineTransform::scale (1.0f, 225.0f / 390.0f, 270.0f, 245.0f));
    g.setGradientFill (gradient);
    // The path gets the inverse of the squash above, so the outline stays put and the gradient
    // alone becomes an ellipse. The top at y = 50 is stretched to -93 and squashed back to 50.
    g.fillPath (outline, juce::AffineTransform::scale (1.0f, 390.0f / 225.0f, 270.0f, 245.0f));
    g.restoreState();

    g.saveState();
    // The largest ring spans y = 27.5 to 432.5, well outside the dome, so the grid has to be
    // clipped to the outline.
    g.reduceClipRegion (outline);
    g.setColour (ink (palette["grid"]["stroke"], number (palette["grid"]["opacity"], 0.3f)));
    const float line = number (palette["grid"]["sw"], 0.7f);
    for (const float r : { 40.0f, 80.0f, 120.0f, 170.0f, 220.0f, 270.0f })
        g.drawEllipse (270.0f - r, 230.0f - 0.75f * r, 2.0f * r, 1.5f * r, line);
    for (int degrees = -90; degrees <= 90; degrees += 30)
    {
        const double theta = degrees * pi / 180.0;
        // Each spoke starts at the centre of the rings and ends on the dome's edge, whose own
        // centre is at y = 350: 0 degrees ends at the top (270, 50), -90 degrees at (10, 350).
        g.drawLine (270.0f, 230.0f, (float) (270.0 + 260.0 * std::sin (theta)),
                    (float) (350.0 - 300.0 * std::cos (theta)), line);
    }
    g.restoreState();
}

void Editor::paintIdleCloud (juce::Graphics& g)
{
    const auto palette = drawing::faceValue();
    const float halo = number (palette["haloOpacity"], 0.3f);
    const juce::DropShadow aqua (styleInk (palette, "aqua", halo), 24, {});
    const juce::DropShadow coral (styleInk (palette, "coral", halo), 24, {});
    juce::Path left, right;
    left.addEllipse (100.0f, 115.0f, 180.0f, 130.0f);
    right.addEllipse (260.0f, 115.0f, 180.0f, 130.0f);
    // Just the blurred shadows of the two ellipses are drawn, giving soft halos under the dots.
    aqua.drawForPath (g, left);
    coral.drawForPath (g, right);

    const juce::Colour inks[] = { styleInk (palette, "core"), styleInk (palette, "aqua"),
                                  styleInk (palette, "coral") };
    for (int i = 0; i < 8000; ++i)
    {
        const double f = 2.0 * i;
        // The power below 1 moves dots towards the outer ends of the arms: 0.5 becomes about 0.62.
        const double o = std::pow (cloudHash (f + 1.0), 0.7);
        const double angle = 2.0 * pi * cloudHash (f + 2.0);
        // The radius of a normally distributed scatter. The floor of 0.0001 keeps the logarithm
        // finite and limits the radius to about 4.3 times the spread, some 69 units for 16.
        const double m =
            std::sqrt (-2.0 * std::log (std::max (cloudHash (f + 3.0), 0.0001))) * (i % 5 == 0 ? 18.0 : 16.0);
        const double t = i % 2 == 1 ? 1.0 : -1.0;
        double x = 270.0 + m * std::cos (angle), y = 230.0 + 0.8 * m * std::sin (angle);
        int colour = 0;
        // Every fifth dot stays around the centre in the core colour. The others slide up and
        // outwards by o, even ones to the left in aqua and odd ones to the right in coral.
        if (i % 5 != 0)
        {
            x += 145.0 * t * o;
            y -= 105.0 * o;
            colour = t < 0.0 ? 1 : 2;
        }
        const float b = 0.6f + 0.3f * (float) (i % 4);
        g.setColour (inks[colour]);
        g.fillEllipse ((float) x - b, (float) y - b, 2.0f * b, 2.0f * b);
    }

    const auto& centre = palette["centre"];
    juce::ColourGradient glow (ink (centre, 0.95f), 270.0f, 230.0f, ink (centre, 0.0f), 308.0f, 230.0f, true);
    glow.addColour (0.28, ink (centre, 0.6f));
    g.setGradientFill (glow);
    // The ellipse has the gradient's radius of 38, so the glow fades out exactly at its edge.
    g.fillEllipse (232.0f, 192.0f, 76.0f, 76.0f);
}

void Editor::paintFieldScope (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    g.saveState();
    // From here on the origin is the field's corner, the frame in which dome, cloud and dots are
    // laid out.
    g.addTransform (juce::AffineTransform::translation (bounds.getX(), bounds.getY()));
    drawPicture (g, domeCache, &Editor::paintDome, {});
    g.saveState();
    g.reduceClipRegion (domeOutline());
    if (processor.meterSnapshot().valid)
        paintScopeDots (g);
    else
    {
        // In the vectorscope view the idle cloud previews the width: 120 % shows it at its natural
        // size and 150 % at 1.25 times. The polar view uses a fixed 0.7.
        const float k = currentView == polar ? 0.7f : raw ("width") / 120.0f;
        // Scales sideways about x = 270, so the centre stays in place: at 1.25 a dot at 390 moves
        // to 420.
        drawPicture (g, cloudCache, &Editor::paintIdleCloud,
                     juce::AffineTransform::translation (-270.0f, -230.4f)
                         .scaled (k, 1.0f)
                         .translated (270.0f, 230.4f));
    }
    g.restoreState();
    g.restoreState();
}

void Editor::paintScopeDots (juce::Graphics& g)
{
    const int count = processor.copyScope (points);
    const auto palette = drawing::faceValue();
    const juce::Colour core = styleInk (palette, "core"), aqua = styleInk (palette, "aqua"),
                       coral = styleInk (palette, "coral");
    for (int i = 0; i < count; ++i)
    {
        const double l = points[(size_t) i].left, r = points[(size_t) i].right;
        // Rotates left and right into side (c) and mid (d). A louder right channel makes c
        // positive, which puts the dot on the right half.
        const double c = (r - l) * 0.7071, d = (r + l) * 0.7071;
        double x = 0.0, y = 0.0;
        if (currentView == polar)
        {
            const double radius = std::min (1.6 * std::sqrt (c * c + d * d), 1.0);
            // Folding the mid to its absolute value keeps the angle between -90 and 90 degrees, so
            // signals of opposite polarity land in the dome too. With both channels at 0.3 the
            // angle is 0, the radius about 0.68 and y about 146.
            const double a = std::atan2 (c, std::abs (d) + 1e-6);
            x = 260.0 * radius * std::sin (a);
            y = 350.0 - 300.0 * radius * std::cos (a);
        }
        else
        {
            // Here side and mid are limited separately, so a loud signal stops at the edge of a
            // rectangle rather than on an arc.
            x = 250.0 * juce::jlimit (-1.0, 1.0, 1.6 * c);
            y = 350.0 - 290.0 * juce::jlimit (0.0, 1.0, 1.6 * std::abs (d));
        }
        g.setColour (std::abs (c) < 0.03 ? core : c < 0.0 ? aqua : coral);
        g.fillEllipse ((float) (270.0 + x - 1.2), (float) (y - 1.2), 2.4f, 2.4f);
    }
}

void Editor::paintMeter (juce::Graphics& g, juce::Rectangle<float> bounds, int index)
{
    const auto palette = drawing::faceValue()["meter"];
    g.setColour (ink (palette["border"]));
    g.fillRect (bounds);
    // Sizes are kept from going negative, so the well's bottom is not above its top and the limits
    // used for the bar stay in order.
    const auto well = juce::Rectangle<float> (bounds.getX() + 1.0f, bounds.getY() + 1.0f,
                                              juce::jmax (bounds.getWidth() - 2.0f, 0.0f),
                                              juce::jmax (bounds.getHeight() - 2.0f, 0.0f));
    g.setColour (ink (palette["well"]));
    g.fillRect (well);
    const float top = juce::jlimit (well.getY(), well.getBottom(), meterTop (meterLevelDb (index)));
    g.setColour (ink (palette["fill"]));
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (bounds.getX() + 1.0f, top,
                                                            bounds.getRight() - 1.0f, well.getBottom()));
}

void Editor::paintCorrelation (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    const auto palette = drawing::faceValue()["corr"];
    g.setGradientFill (juce::ColourGradient (ink (palette["left"]), bounds.getX(), 0.0f,
                                             ink (palette["right"]), bounds.getRight(), 0.0f, false));
    g.fillRoundedRectangle (bounds, number (palette["radius"], 7.0f));
    const auto snapshot = processor.meterSnapshot();
    const float v = snapshot.valid ? juce::jlimit (-1.0f, 1.0f, snapshot.correlation) : 0.0f;
    // Maps -1 to the left end and +1 to the right: 0.5 lands at three quarters of the width.
    // Without a valid snapshot the marker rests in the middle.
    const float mx = bounds.getX() + (v + 1.0f) / 2.0f * bounds.getWidth();
    g.setColour (ink (palette["markerBorder"]));
    g.fillRect (mx, bounds.getY() - 4.0f, 3.0f, 17.0f);
    g.setColour (ink (palette["markerBg"]));
    g.fillRect (mx + 1.0f, bounds.getY() - 3.0f, 1.0f, 15.0f);
}

void Editor::paintVolumeSlider (juce::Graphics& g, int index)
{
    if (index < 0 || index >= (int) sliderBounds.size())
        return;
    const auto palette = drawing::faceValue()["slider"];
    const auto b = sliderBounds[(size_t) index];
    const float v = normalised (sliderIds[index]);
    const float gh = number (palette["grooveHeight"], 5.0f), cy = b.getCentreY();
    g.setColour (ink (palette["grooveBorder"]));
    g.fillRoundedRectangle (b.getX(), cy - gh / 2.0f, b.getWidth(), gh, gh / 2.0f);
    const float innerHeight = juce::jmax (gh - 2.0f, 0.0f);
    g.setColour (ink (palette["grooveBg"]));
    g.fillRoundedRectangle (b.getX() + 1.0f, cy - gh / 2.0f + 1.0f, juce::jmax (b.getWidth() - 2.0f, 0.0f),
                            innerHeight, innerHeight / 2.0f);
    g.setColour (ink (palette["filled"]));
    g.fillRect (b.getX() + 1.0f, cy - gh / 2.0f + 1.0f, juce::jmax ((b.getWidth() - 2.0f) * v, 0.0f),
                innerHeight);

    // The thumb travels the width less its own 12 units, so at 1 its right edge meets the end of
    // the groove. The filled part ends underneath it: on a 100 unit slider at 0.5 the fill stops
    // at 50 and the thumb covers 44 to 56.
    const float tx = b.getX() + (b.getWidth() - 12.0f) * v;
    const juce::Rectangle<float> thumb (tx, cy - 8.0f, 12.0f, 16.0f);
    const float radius = juce::jmin (number (palette["thumbRadius"], 2.0f), 6.0f);
    juce::Path shape;
    shape.addRoundedRectangle (thumb, radius);
    juce::DropShadow (
        juce::Colour::fromFloatRGBA (0.024f, 0.043f, 0.063f, number (palette["thumbShadow"], 0.6f)), 2,
        { 0, 1 })
        .drawForPath (g, shape);
    g.setGradientFill (juce::ColourGradient (ink (palette["thumbTop"]), 0.0f, thumb.getY(),
                                             ink (palette["thumbBottom"]), 0.0f, thumb.getBottom(), false));
    g.fillPath (shape);
    g.setColour (ink (palette["thumbBorder"]));
    g.strokePath (shape, juce::PathStrokeType (1.0f));
    // The real slider is invisible, so keyboard focus has to be shown here, as a ring 3 units
    // outside the thumb.
    if (sliders[(size_t) index]->hasKeyboardFocus (false))
    {
        g.setColour (tokens::colour ("--value-arc", kit::themeIsDorvik()));
        g.drawRoundedRectangle (tx - 3.0f, cy - 11.0f, 18.0f, 22.0f, 3.0f, 2.0f);
    }
}

void Editor::paintHandle (juce::Graphics& g)
{
    const auto palette = drawing::faceValue()["knobHandle"];
    const float w = (float) overlay.getWidth(), h = (float) overlay.getHeight(), k = w / 100.0f;
    // Clockwise from the top, the handle sweeps 270 degrees: 0 is at the lower left (225 degrees),
    // 0.5 at the top and 1 at the lower right. Sizes are based on an overlay 100 units wide and
    // scaled by k.
    const double angle = 1.25 * pi + 1.5 * pi * normalised ("width");
    const juce::Point<float> p ((float) (w / 2.0 + 45.0 * k * std::sin (angle)),
                                (float) (h / 2.0 - 45.0 * k * std::cos (angle)));
    g.setColour (ink (palette["halo"]));
    g.fillEllipse (juce::Rectangle<float> (12.6f * k, 12.6f * k).withCentre (p));
    g.setColour (ink (palette["handle"]));
    g.fillEllipse (juce::Rectangle<float> (8.0f * k, 8.0f * k).withCentre (p));
}
} // namespace corvane::shaper
