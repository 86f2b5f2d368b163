#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace corvane::plugin
{
/** The largest percentage of the default size between the limits that fits the display area
    less margin on every side; never below 50 % of the default, so a tiny display still gets a
    usable editor. Integer arithmetic throughout. */
int clampScalePercent (int requested, int defaultWidth, int defaultHeight, int minimumWidth,
                       int minimumHeight, int maximumWidth, int maximumHeight,
                       juce::Rectangle<int> displayArea, int margin);

/** The user area of the display showing the component, else of the main display, else
    1920 × 1080 at the origin. Message thread. */
juce::Rectangle<int> displayAreaFor (const juce::Component& component);

/** Makes one editor resizable within its product's limits and keeps its size in the parameter
    tree as "editorWidth" and "editorHeight", so it travels with the plug-in state and a reopened
    editor comes back at the same size. Owned by its editor. Message thread. */
class EditorSize : public juce::ComponentListener
{
public:
    struct Limits
    {
        int defaultWidth = 0, defaultHeight = 0;
        int minimumWidth = 0, minimumHeight = 0;
        int maximumWidth = 0, maximumHeight = 0;
        /** Keeps the default size's proportions, for a face that scales by one ratio. */
        bool keepProportions = false;
    };

    EditorSize (juce::AudioProcessorEditor& editor, juce::AudioProcessorValueTreeState& parameterState,
                Limits limits);
    ~EditorSize() override;

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    /** How much the content is scaled: the smaller of the width and height ratios to the default. */
    float scaleFactor() const;

    /** Sets the editor to a percentage of its default size and returns the percentage of the size
        it actually got, which the limits may make differ from the one asked for. */
    int setScalePercent (int percent);

    int largestScalePercent() const;

    /** Where the display area comes from; displayAreaFor unless replaced (tests stand in other
        displays). */
    using DisplayAreaSource = std::function<juce::Rectangle<int> (const juce::Component&)>;
    void setDisplayAreaSource (DisplayAreaSource source) { displayArea = std::move (source); }

    const juce::ComponentBoundsConstrainer& getConstrainer() const noexcept { return constrainer; }

private:
    static constexpr int margin = 24;

    int clampForDisplay (int percent) const;

    juce::AudioProcessorEditor& editor;
    juce::AudioProcessorValueTreeState& parameterState;
    Limits limits;
    juce::ComponentBoundsConstrainer constrainer;
    DisplayAreaSource displayArea = displayAreaFor;
};
} // namespace corvane::plugin
