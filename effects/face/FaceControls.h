// The face controls, declared in the effect's namespace: define CORVANE_FACE_NAMESPACE (the
// effect's namespace under corvane) and include this header once, from that effect's header.
// Each effect has its own classes, so two effects' editors can share one process.
#include "effects/face/FaceControlParts.h"
#include "effects/face/FaceValue.h"
#include "plugin/Base.h"
#include "plugin/controls/ControlSlider.h"
#include "plugin/controls/PolledSliderAttachment.h"
#include "plugin/drawing/PaintMask.h"
#include "plugin/drawing/Scene.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#ifndef CORVANE_FACE_NAMESPACE
#error "Define CORVANE_FACE_NAMESPACE to the effect's namespace before including FaceControls.h"
#endif

namespace corvane::CORVANE_FACE_NAMESPACE
{
/** The knob's slider look: draws the face knob in design units over the knob body. */
class DrawingKnobLook : public juce::LookAndFeel_V4
{
public:
    void drawRotarySlider (juce::Graphics& g, int, int, int, int, float position, float, float,
                           juce::Slider& slider) override
    {
        const auto entry = slider.getProperties()["faceEntry"];
        const auto body = drawing::readRect (entry["knobBounds"]);
        g.addTransform (juce::AffineTransform::translation (-body.getX(), -body.getY()));
        drawing::paintSceneKnob (g, index, position, entry["pointer"], !slider.isEnabled());
    }

    int index = 0;
};

/** A rotary knob drawn from the face; only its body takes the mouse. */
class DrawingKnob : public juce::Component
{
public:
    DrawingKnob (plugin::Base& processor, const juce::var& sceneEntry)
        : spec (sceneEntry)
    {
        look.index = (int) spec["index"];
        const auto id = spec["id"].toString();
        setComponentID (drawing::faceComponentId (id));
        setInterceptsMouseClicks (false, true);
        slider.setComponentID (id);
        slider.getProperties().set ("faceEntry", spec);

        auto& tree = processor.parameterState();
        auto* parameter = tree.getParameter (drawing::faceParameterId (id));
        if (parameter != nullptr)
        {
            slider.setName (parameter->getName (100));
            slider.setTooltip (parameter->getName (100));
        }
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setLookAndFeel (&look);
        slider.setWantsKeyboardFocus (true);
        slider.setPaintingIsUnclipped (true);
        addAndMakeVisible (slider);
        if (parameter != nullptr)
        {
            attachment.reset (new kit::PolledSliderAttachment (*parameter, slider, tree.undoManager));
            slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                              juce::ModifierKeys::altModifier);
        }
        else
            showUnconnected();
    }

    ~DrawingKnob() override
    {
        attachment.reset();
        slider.setLookAndFeel (nullptr);
    }

    void resized() override
    {
        const auto ring =
            drawing::readRect (drawing::at (drawing::faceValue()["knobs"], look.index)["ringBounds"]);
        const auto body = drawing::readRect (spec["knobBounds"]);
        slider.setBounds (body.translated (-ring.getX(), -ring.getY()).toNearestInt());
    }

    juce::var spec;
    DrawingKnobLook look;
    kit::ControlSlider slider;
    kit::PolledSliderAttachmentPtr attachment;
    /** False for a knob whose id names no parameter: it shows the face's design position and
        stays disabled. */
    bool connected = true;

private:
    void showUnconnected()
    {
        connected = false;
        slider.setTooltip ("Not connected yet");
        const auto minimum = (double) drawing::readFloat (spec["minimum"]);
        const auto maximum = (double) drawing::readFloat (spec["maximum"]);
        if (maximum > minimum)
            slider.setRange (minimum, maximum);
        slider.setValue ((double) drawing::readFloat (spec["position"]), juce::dontSendNotification);
        slider.setEnabled (false);
    }
};

/** An invisible clickable target over the face art; the framework's button already carries a
    settable tooltip. */
class DrawingTarget : public juce::Button
{
public:
    explicit DrawingTarget (const juce::var& sceneEntry)
        : juce::Button (sceneEntry["label"].toString())
    {
        setTitle (sceneEntry["label"].toString());
        setComponentID (sceneEntry["id"].toString());
        setTooltip (drawing::faceTargetTooltip (sceneEntry));
        setWantsKeyboardFocus (true);
    }

    void paintButton (juce::Graphics& g, bool highlighted, bool) override
    {
        drawing::paintFaceTarget (g, *this, highlighted);
    }
};

/** The linear sliders' look: the canvas draws them. The thumb radius sets where along the
    slider a press lands, so it is the drawn thumb's. */
class SliderLook : public juce::LookAndFeel_V4
{
public:
    explicit SliderLook (int radius = 19)
        : thumbRadius (radius)
    {
    }

    void drawLinearSlider (juce::Graphics&, int, int, int, int, float, float, float,
                           juce::Slider::SliderStyle, juce::Slider&) override
    {
    }

    int getSliderThumbRadius (juce::Slider&) override { return thumbRadius; }

private:
    int thumbRadius;
};

/** The editor's look for its tooltips and menus. */
class DrawingLook : public drawing::FaceMenuLook
{
};

/** The canvas that carries the face; the editor sets what it paints and, when it repaints by
    areas, the mask its own paint set up, current while the callback runs. */
class DrawingCanvas : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        const drawing::PaintMask::Scope masked (mask);
        if (paintCallback)
            paintCallback (g);
    }

    /** Shows the canvas on the editor under that component id at the design size, painting
        through paintFace under the mask. */
    void show (juce::Component& editor, const juce::String& componentId, juce::Point<float> design,
               std::function<void (juce::Graphics&)> paintFace, const drawing::PaintMask& paintMask)
    {
        editor.addAndMakeVisible (*this);
        setComponentID (componentId);
        setBounds (0, 0, (int) design.x, (int) design.y);
        paintCallback = std::move (paintFace);
        mask = &paintMask;
    }

    std::function<void (juce::Graphics&)> paintCallback;
    const drawing::PaintMask* mask = nullptr;
};

/** Undoes what a face editor hooked up, before its members go, in the order the looks need: the
    sliders' look, the tooltips, the editor's own look, its size, then the canvas's painting. */
template <typename Sliders, typename Tooltips, typename Size>
void releaseFaceEditor (juce::Component& editor, Sliders& sliders, Tooltips& tooltips, Size& size,
                        DrawingCanvas& canvas)
{
    for (auto& slider : sliders)
        if (slider != nullptr)
            slider->setLookAndFeel (nullptr);
    tooltips.reset();
    editor.setLookAndFeel (nullptr);
    size.reset();
    canvas.paintCallback = nullptr;
}

/** A knob for each of the scene's "knobs" that is not disabled, on the canvas at the bounds its
    "ringBounds" round to; disabled knobs are only painted. */
inline void addLiveKnobs (juce::Component& canvas, plugin::Base& processor, const juce::var& scene,
                          std::vector<std::unique_ptr<DrawingKnob>>& knobs,
                          const std::function<juce::Rectangle<int> (const juce::var&)>& rounded)
{
    if (const auto* entries = scene["knobs"].getArray())
        for (const auto& entry : *entries)
        {
            if ((bool) entry["disabled"])
                continue;
            auto& knob = *knobs.emplace_back (std::make_unique<DrawingKnob> (processor, entry));
            canvas.addAndMakeVisible (knob);
            knob.setBounds (rounded (entry["ringBounds"]));
        }
}

/** The live controls laid over a face: a knob on every knob entry but the disabled ones, a target
    on every target entry that skip does not leave out (disabled ones neither click nor take the
    focus) given its action by wire, a region passing clicks through on every region entry, and
    the linear sliders that addSlider puts on their parameters. Each sits at its entry's bounds
    rounded to whole units. Message thread. */
class FaceControlSet
{
public:
    using Wire = std::function<void (DrawingTarget&, const juce::String& label)>;
    using Skip = std::function<bool (const juce::var& targetEntry)>;

    /** The knobs, targets and regions of a texts description, added to canvas. */
    void build (juce::Component& canvas, plugin::Base& processor, const juce::var& description,
                const Skip& skip, const Wire& wire)
    {
        addLiveKnobs (canvas, processor, description, knobs, &rounded);
        if (const auto* entries = description["targets"].getArray())
            for (const auto& entry : *entries)
            {
                if (skip && skip (entry))
                    continue;
                auto& target = *targets.emplace_back (std::make_unique<DrawingTarget> (entry));
                if ((bool) entry["disabled"])
                {
                    target.setEnabled (false);
                    target.setWantsKeyboardFocus (false);
                }
                if (wire)
                    wire (target, entry["label"].toString());
                canvas.addAndMakeVisible (target);
                target.setBounds (rounded (entry["bounds"]));
            }
        if (const auto* entries = description["regions"].getArray())
            for (const auto& entry : *entries)
            {
                auto& region = *regions.emplace_back (std::make_unique<juce::Component>());
                region.setComponentID (entry["id"].toString());
                region.setInterceptsMouseClicks (false, false);
                canvas.addAndMakeVisible (region);
                region.setBounds (rounded (entry["bounds"]));
            }
    }

    /** A horizontal slider without a text box on the parameter of the entry's "id", 30 units tall
        and centred on its "bounds", drawn by look, reset by a double click or an Alt-click; null
        for an id that names no parameter. */
    kit::ControlSlider* addSlider (juce::Component& canvas, plugin::Base& processor, const juce::var& entry,
                                   juce::LookAndFeel& look)
    {
        auto& tree = processor.parameterState();
        auto* parameter = tree.getParameter (drawing::faceParameterId (entry["id"].toString()));
        // Every slider of a shipped face names a parameter.
        jassert (parameter != nullptr);
        if (parameter == nullptr)
            return nullptr;
        auto& slider = *sliders.emplace_back (std::make_unique<kit::ControlSlider>());
        slider.setComponentID (entry["id"].toString());
        slider.setName (parameter->getName (100));
        slider.setTooltip (parameter->getName (100));
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setLookAndFeel (&look);
        slider.setWantsKeyboardFocus (true);
        canvas.addAndMakeVisible (slider);
        const auto r = drawing::readRect (entry["bounds"]);
        slider.setBounds (rounded (juce::Array<juce::var> { r.getX(), r.getY() + r.getHeight() / 2.0f - 15.0f,
                                                            r.getWidth(), 30.0f }));
        attachments.emplace_back (new kit::PolledSliderAttachment (*parameter, slider, tree.undoManager));
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                          juce::ModifierKeys::altModifier);
        return &slider;
    }

    /** The sliders give up their look: the first step of an editor's tear-down. */
    void releaseLooks()
    {
        for (auto& slider : sliders)
            slider->setLookAndFeel (nullptr);
    }

    /** Attachments first, then the sliders, regions, targets and knobs. */
    void clear()
    {
        attachments.clear();
        sliders.clear();
        regions.clear();
        targets.clear();
        knobs.clear();
    }

    /** The target of that label, or null. */
    DrawingTarget* findTarget (const juce::String& label) const
    {
        for (const auto& target : targets)
            if (target->getName() == label)
                return target.get();
        return nullptr;
    }

    /** The slider of that component id, or null. */
    kit::ControlSlider* findSlider (const juce::String& componentId) const
    {
        for (const auto& slider : sliders)
            if (slider->getComponentID() == componentId)
                return slider.get();
        return nullptr;
    }

    std::vector<std::unique_ptr<DrawingKnob>> knobs;
    std::vector<std::unique_ptr<DrawingTarget>> targets;
    std::vector<std::unique_ptr<juce::Component>> regions;
    std::vector<std::unique_ptr<kit::ControlSlider>> sliders;
    std::vector<kit::PolledSliderAttachmentPtr> attachments;

private:
    static juce::Rectangle<int> rounded (const juce::var& rect)
    {
        const auto r = drawing::readRect (rect);
        const auto n = [] (float v) { return std::isfinite (v) ? (int) std::nearbyint (v) : 0; };
        return { n (r.getX()), n (r.getY()), n (r.getWidth()), n (r.getHeight()) };
    }
};
} // namespace corvane::CORVANE_FACE_NAMESPACE
