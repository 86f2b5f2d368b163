// The drawing editor kit, declared in the product's namespace: define CORVANE_KIT_NAMESPACE (the
// product's namespace under corvane) and include this header once, from that product's editor.
// Each product has its own classes, so two products' editors can share one process; what they
// do is compiled once, in corvane_effects_shared and the framework.
#include "effects/face/FaceControlParts.h"
#include "effects/shared/drawing/EditorKit.h"
#include "effects/shared/drawing/FaceRoutines.h"
#include "plugin/Base.h"
#include "plugin/drawing/Knob.h"
#include "plugin/drawing/PaintMask.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/drawing/Target.h"

#include <functional>
#include <memory>
#include <vector>

#ifndef CORVANE_KIT_NAMESPACE
#error "Define CORVANE_KIT_NAMESPACE to the product's namespace before including DrawingKit.h"
#endif

// A product that paints its own menus, labels or text boxes names its look (derived from
// drawing::FaceMenuLook) in CORVANE_KIT_LOOK_BASE before including this header.
#ifndef CORVANE_KIT_LOOK_BASE
#define CORVANE_KIT_LOOK_BASE drawing::FaceMenuLook
#endif

namespace corvane::CORVANE_KIT_NAMESPACE
{
/** The component the whole face is painted on, in design units. */
class DrawingCanvas : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        if (paintCallback)
            paintCallback (g);
    }

    /** The description's layers with the selected variants, then its range sliders at rangeValue. */
    void paintVariantLayers (juce::Graphics& g, const juce::var& description,
                             const drawing::VariantState& state, float rangeValue = 0.0f) const
    {
        drawing::paintVariantLayers (g, description, state, layerPainter, rangeValue);
    }

    /** One layer through the product's layer painter, else the shared one. */
    void paintSceneLayer (juce::Graphics& g, const juce::var& layer) const
    {
        if (layerPainter)
            layerPainter (g, layer);
        else
            drawing::paintSceneLayer (g, layer);
    }

    static void paintVectorElement (juce::Graphics& g, const juce::var& layer)
    {
        drawing::paintVectorElement (g, layer);
    }

    static juce::Colour variantTextColour (const juce::var& text, const juce::var& description,
                                           const drawing::VariantState& state)
    {
        return drawing::variantTextColour (text, description, state);
    }

    static juce::Colour parseRgb (const juce::String& text) { return drawing::parseRgb (text); }

    std::function<void (juce::Graphics&)> paintCallback;
    /** The product's own layer painter; empty draws with paintSceneLayer's shared one. */
    drawing::LayerPainter layerPainter;
};

/** An invisible click target over the painted face: disabled ones say "Not connected yet" and
    neither click nor take the focus. */
class DrawingTarget : public drawing::Target
{
public:
    DrawingTarget (drawing::SceneFunction scene, const juce::var& targetEntry)
        : drawing::Target (scene, targetEntry, {})
    {
    }

    /** The ring shows whenever the target has the focus, in the theme's token. */
    void paint (juce::Graphics& g) override
    {
        if (hasKeyboardFocus (false))
            drawing::paintFocusRing (g, getLocalBounds(), drawing::kitFocusColour());
    }
};

/** The knobs draw their face record through the framework's knob look. */
using DrawingKnobLook = drawing::KnobLook;

/** One face knob on its parameter, laid over the knob's ring. */
class DrawingKnob : public drawing::Knob
{
public:
    DrawingKnob (drawing::SceneFunction scene, plugin::Base& product, const juce::var& knobEntry, int index)
        : drawing::Knob (scene, product.parameterState(), knobEntry,
                         drawing::readRect (knobEntry["ringBounds"]).getPosition(), false, index, {})
    {
    }
};

/** The editor's look for its menus and tooltips, and the face's box shadows. */
class DrawingLook : public CORVANE_KIT_LOOK_BASE
{
public:
    static void paintShadows (juce::Graphics& g, juce::Rectangle<float> box, float radius,
                              const juce::var& shadow, bool ellipse)
    {
        drawing::paintBoxShadow (g, box, radius, shadow, ellipse);
    }
};

/** What a drawing editor is assembled from: the canvas with the face's knobs, targets, regions
    and search field, the look, and the canvas's place in the editor. The editor owns one and
    lays it out in its constructor and resized. Message thread. */
class DrawingEditorKit
{
public:
    /** Binds a target to what it does, by its label and id. */
    using Wire = std::function<void (DrawingTarget&, const juce::String& label, const juce::String& id)>;

    DrawingEditorKit (juce::Component& editorToUse, plugin::Base& processorToUse,
                      drawing::SceneFunction sceneToUse, juce::String productPrefix)
        : editor (editorToUse)
        , processor (processorToUse)
        , sceneFn (sceneToUse)
        , prefix (std::move (productPrefix))
    {
        editor.addAndMakeVisible (canvas);
        canvas.setBounds (0, 0, (int) drawing::kitFaceWidth, (int) drawing::kitFaceHeight);
    }

    /** The current theme's face description. */
    juce::var face() const { return drawing::themeOf (sceneFn().root); }

    /** Knobs (but disabled ones), targets (the search field for "Search presets") and regions. */
    void build (const Wire& wire)
    {
        const auto description = face();
        if (const auto* entries = description["knobs"].getArray())
            for (int i = 0; i < entries->size(); ++i)
            {
                const auto& entry = entries->getReference (i);
                if ((bool) entry["disabled"])
                    continue;
                auto& knob =
                    *knobs.emplace_back (std::make_unique<DrawingKnob> (sceneFn, processor, entry, i));
                canvas.addAndMakeVisible (knob);
                knob.setBounds (drawing::kitBounds (entry["ringBounds"]));
            }
        if (const auto* entries = description["targets"].getArray())
            for (const auto& entry : *entries)
            {
                const auto label = entry["label"].toString();
                if (label == "Search presets")
                {
                    addSearch (entry);
                    continue;
                }
                auto& target = *targets.emplace_back (std::make_unique<DrawingTarget> (sceneFn, entry));
                if (wire)
                    wire (target, label, entry["id"].toString());
                canvas.addAndMakeVisible (target);
            }
        if (const auto* entries = description["regions"].getArray())
            for (const auto& entry : *entries)
                canvas.addAndMakeVisible (*regions.emplace_back (drawing::makeRegion (entry)));
    }

    /** Scales and centres the canvas in the editor's current size. */
    void layout()
    {
        placement = drawing::kitPlacement ({ editor.getWidth(), editor.getHeight() });
        canvas.setTransform (juce::AffineTransform::scale (placement.scale)
                                 .translated ((float) placement.origin.x, (float) placement.origin.y));
    }

    /** The canvas paints through facePainter with mask, which the editor's paint set up, current. */
    void paintFaceWith (const drawing::PaintMask& mask, std::function<void (juce::Graphics&)> facePainter)
    {
        canvas.paintCallback = [&mask, facePainter = std::move (facePainter)] (juce::Graphics& g)
        {
            const drawing::PaintMask::Scope masked (&mask);
            facePainter (g);
        };
    }

    /** The preset search field of the target entry, replacing an earlier one; typing repaints. */
    void addSearch (const juce::var& targetEntry)
    {
        search = drawing::makeSearchField (targetEntry, prefix, face()["texts"]);
        search->onTextChange = [this] { canvas.repaint(); };
        canvas.addAndMakeVisible (*search);
    }

    /** The choice popup of a choice parameter at the target; nothing for another parameter. */
    void choice (const juce::String& parameterId, juce::Component& target)
    {
        drawing::showKitMenu (choiceMenu (parameterId), target, look);
    }

    plugin::MenuWithAnswer choiceMenu (const juce::String& parameterId)
    {
        return drawing::kitChoiceMenu (editor, processor, parameterId, [this] { canvas.repaint(); });
    }

    /** Gives a dropdown target the scripted "menuChoice" that sets its parameter to an index. */
    void addMenuChoice (juce::Component& target, const juce::String& parameterId)
    {
        target.getProperties().set ("menuChoice", drawing::menuChoiceObject (
                                                      [this, parameterId] (int index) {
                                                          drawing::setParameterFromUi (
                                                              processor, parameterId, (float) index,
                                                              [this] { canvas.repaint(); });
                                                      }));
    }

    /** After a change of theme. */
    void refreshSearchColours() { drawing::refreshSearchColours (search.get(), canvas); }

    juce::Component& editor;
    plugin::Base& processor;
    drawing::SceneFunction sceneFn;
    juce::String prefix;
    DrawingLook look;
    DrawingCanvas canvas;
    drawing::FacePlacement placement;
    std::vector<std::unique_ptr<DrawingKnob>> knobs;
    std::vector<std::unique_ptr<DrawingTarget>> targets;
    std::vector<std::unique_ptr<juce::Component>> regions;
    std::unique_ptr<juce::TextEditor> search;
};
} // namespace corvane::CORVANE_KIT_NAMESPACE

#undef CORVANE_KIT_LOOK_BASE
