#pragma once

#include "plugin/controls/TooltipWindow.h"
#include "plugin/drawing/Backdrop.h"
#include "plugin/drawing/Canvas.h"
#include "plugin/drawing/Knob.h"
#include "plugin/drawing/Target.h"
#include "plugin/editor/EditorSize.h"
#include "plugin/settings/PageStack.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace corvane::guitar
{
class Processor;

/** A target's "menuChoice": an object whose "choose" method hands its first argument, an item id,
    to choose as the target's menu would; tests answer menus through it. */
juce::var menuChoice (std::function<void (int)> choose);

/** A product's generated lookup of its embedded face files. */
using EmbeddedLookup = const char* (*) (const char*, int&);

/** The embedded file of that resource name, or null and size 0 for a null, empty or unknown name. */
const char* findEmbeddedFile (EmbeddedLookup lookup, const char* name, int& size);

/** The editor both guitar products stand on: the whole face comes from the product's scene, its
    targets bind to parameters by their ids, a 20 Hz tick repaints what changed, and pages show
    over a face area. Products add displays, bindings and painting through the hooks. Message
    thread. */
class FaceEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    struct Config
    {
        drawing::SceneFunction scene = nullptr;
        juce::String sceneName; ///< the canvas's component ID
        int defaultWidth = 0, defaultHeight = 0;
        int minimumWidth = 0, minimumHeight = 0;
    };

    /** A fast-moving part of the face, repainted alone when its value changes. Design units. */
    struct LiveRegion
    {
        int x = 0, y = 0, width = 0, height = 0;
        std::uint64_t value = 0;
    };

    FaceEditor (Processor& guitar, Config configuration);
    ~FaceEditor() override;

    /** Sets a parameter, in its own units, as one gesture; a missing id does nothing. */
    void setParameterValue (const juce::String& parameterId, float value);
    /** The condition names with their values, rebuilt only when their hash moved. */
    juce::String conditionKey();
    /** The product's answer for a condition name when it has one, else the parameter's value to the
        nearest integer, else 0. */
    int valueOf (const juce::String& name);

    void lookAndFeelChanged() override;
    void resized() override;

    drawing::Canvas& face() { return canvas; }
    plugin::PageStack& pages() { return pageStack; }
    /** Told of every area of the canvas the editor repaints, design units. */
    std::function<void (juce::Rectangle<int>)> repaintWatch;

protected:
    /** Builds the face from the scene; the product's constructor calls it once, last. */
    void build();
    /** The size keeper, for a settings page that scales the editor. */
    plugin::EditorSize& sizeKeeper() { return *editorSize; }

    virtual void buildDisplay (const juce::var& display) { juce::ignoreUnused (display); }
    /** True when the product bound the target. */
    virtual bool wireTarget (drawing::Target& target, const juce::String& id, const juce::String& label)
    {
        juce::ignoreUnused (target, id, label);
        return false;
    }
    /** True when the product drew the readout text. */
    virtual bool drawReadout (juce::Graphics& g, const juce::var& text)
    {
        juce::ignoreUnused (g, text);
        return false;
    }
    virtual void mixState (std::uint64_t& hash) { juce::ignoreUnused (hash); }
    virtual void collectLiveRegions (std::vector<LiveRegion>& live) { juce::ignoreUnused (live); }
    /** −1 hands the question on to the parameter of that name. */
    virtual int conditionValue (const juce::String& name)
    {
        juce::ignoreUnused (name);
        return -1;
    }
    virtual juce::StringArray pageTabIds() { return {}; }
    virtual juce::String pageTabId() { return {}; }
    virtual std::vector<juce::Rectangle<int>> coverRegions() { return {}; }
    virtual void parameterSet (const juce::String& parameterId) { juce::ignoreUnused (parameterId); }

    void timerCallback() override;

    Processor& processor;
    const Config config;
    kit::TooltipWindow tooltips { this, 500 };
    drawing::Canvas canvas;
    std::vector<std::unique_ptr<drawing::Knob>> knobs;
    std::vector<std::unique_ptr<drawing::Target>> targets;
    std::vector<std::unique_ptr<juce::Component>> regions; ///< regions and product displays
    plugin::PageStack pageStack { canvas };
    /** Where pages show, design units; empty for an editor without pages. */
    juce::Rectangle<int> pageArea;

private:
    void bindTarget (drawing::Target& target, const juce::String& id);
    void paintCanvas (juce::Graphics& g);
    void repaintArea (juce::Rectangle<int> area);
    juce::RangedAudioParameter* parameterOf (const juce::String& id) const;

    juce::StringArray conditionNames;
    std::vector<std::atomic<float>*> conditionRaw; ///< null for a name no parameter has
    std::uint64_t conditionHash = 0;
    juce::String cachedConditionKey;

    bool firstFrame = true;
    std::uint64_t stateHash = 0;
    std::vector<LiveRegion> liveRegions;
    std::vector<std::uint64_t> liveValues;

    drawing::BackdropCache backdrop;
    std::unique_ptr<plugin::EditorSize> editorSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaceEditor)
};
} // namespace corvane::guitar
