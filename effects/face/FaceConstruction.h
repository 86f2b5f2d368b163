#pragma once

#include "plugin/Base.h"
#include "plugin/controls/ControlSlider.h"
#include "plugin/controls/PolledSliderAttachment.h"
#include "plugin/drawing/Scene.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/editor/LookAndFeelScope.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane::drawing
{
/** Where two face-drawn editors build their controls differently. */
struct FaceConstructionSwitches
{
    /** A knob entry marked "disabled" gets no component. */
    bool skipDisabledKnobs = true;
    /** A slider entry marked "vertical" lies vertical; else every slider is horizontal. */
    bool verticalSliders = true;
    /** The region the editor's own control takes; empty makes every region a marker. */
    juce::String plotRegionId;
};

/** A slider's bounds across its entry: 30 units thick through the middle of "bounds". */
juce::Rectangle<int> faceSliderBounds (const juce::var& sliderEntry, bool vertical);

/** A linear face slider on its parameter: named after it, no text box, keyboard focus, and a
    double-click or Alt-click returning it to its default. Null attachment for an unknown id. */
kit::PolledSliderAttachmentPtr setUpFaceSlider (kit::ControlSlider& slider, plugin::Base& processor,
                                                const juce::var& sliderEntry, bool vertical,
                                                juce::LookAndFeel& look);

/** A marker over a face region that takes no clicks, so they reach the canvas beneath. */
std::unique_ptr<juce::Component> makeRegionMarker (const juce::var& regionEntry);

/** The window side of a face-drawn editor: the module's look-and-feel scope and the size kept in
    the parameter tree, 1050 × 700 at most and 600 × 400 at least, in proportion. Message thread. */
struct FaceWindow
{
    /** The size the editor opens at, before the user resizes it. */
    static constexpr int defaultWidth = 1050, defaultHeight = 700;

    /** Takes the scope and the size, then gives the editor its own look. */
    void open (juce::AudioProcessorEditor& editor, juce::AudioProcessorValueTreeState& state,
               juce::LookAndFeel& look);
    /** The first steps of closing: the sliders, the tooltips and the editor drop their looks, then
        the size and the scope go. */
    void close (juce::AudioProcessorEditor& editor, juce::TooltipWindow& tooltips,
                const std::vector<std::unique_ptr<kit::ControlSlider>>& sliders);

    std::optional<plugin::LookAndFeelScope> scope;
    std::optional<plugin::EditorSize> size;
};

/** The controls of a face-drawn editor built from its scene and paint descriptions onto the
    canvas: knobs, targets other than "range", linear sliders and region markers. Knob and Target
    are the effect's face control classes. Message thread. */
template <typename Knob, typename Target>
struct FaceControlSet
{
    using Wire = std::function<void (Target&, const juce::String& label)>;

    void build (plugin::Base& processor, juce::Component& canvas, const juce::var& scene,
                const juce::var& paint, const FaceConstructionSwitches& switches,
                juce::LookAndFeel& sliderLook, const Wire& wire, juce::Component* plotControl)
    {
        if (const auto* entries = scene["knobs"].getArray())
            for (const auto& entry : *entries)
            {
                if (switches.skipDisabledKnobs && (bool) entry["disabled"])
                    continue;
                auto& knob = *knobs.emplace_back (std::make_unique<Knob> (processor, entry));
                canvas.addAndMakeVisible (knob);
                knob.setBounds (readRect (entry["ringBounds"]).toNearestInt());
            }
        if (const auto* entries = scene["targets"].getArray())
            for (const auto& entry : *entries)
            {
                if (entry["type"].toString() == "range")
                    continue;
                auto& target = *targets.emplace_back (std::make_unique<Target> (entry));
                if (wire)
                    wire (target, entry["label"].toString());
                canvas.addAndMakeVisible (target);
                target.setBounds (readRect (entry["bounds"]).toNearestInt());
            }
        if (const auto* entries = paint["sliders"].getArray())
            for (const auto& entry : *entries)
            {
                auto& slider = *sliders.emplace_back (std::make_unique<kit::ControlSlider>());
                const bool vertical = switches.verticalSliders && (bool) entry["vertical"];
                canvas.addAndMakeVisible (slider);
                attachments.push_back (setUpFaceSlider (slider, processor, entry, vertical, sliderLook));
            }
        if (const auto* entries = scene["regions"].getArray())
            for (const auto& entry : *entries)
            {
                if (plotControl != nullptr && switches.plotRegionId.isNotEmpty() &&
                    entry["id"].toString() == switches.plotRegionId)
                {
                    canvas.addAndMakeVisible (*plotControl);
                    plotControl->setBounds (readRect (entry["bounds"]).toNearestInt());
                    continue;
                }
                canvas.addAndMakeVisible (*regions.emplace_back (makeRegionMarker (entry)));
            }
    }

    /** The target of that label, or null. */
    Target* findTarget (const juce::String& label) const
    {
        for (const auto& target : targets)
            if (target->getName() == label)
                return target.get();
        return nullptr;
    }

    /** Attachments go before their sliders. */
    void clear()
    {
        for (auto& slider : sliders)
            slider->setLookAndFeel (nullptr);
        regions.clear();
        attachments.clear();
        sliders.clear();
        targets.clear();
        knobs.clear();
    }

    std::vector<std::unique_ptr<Knob>> knobs;
    std::vector<std::unique_ptr<Target>> targets;
    std::vector<std::unique_ptr<kit::ControlSlider>> sliders;
    std::vector<kit::PolledSliderAttachmentPtr> attachments;
    std::vector<std::unique_ptr<juce::Component>> regions;
};
} // namespace corvane::drawing
