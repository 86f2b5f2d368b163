#pragma once

#include "plugin/controls/PolledParameterAttachment.h"
#include "plugin/editor/EditorMenus.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace corvane::plugin
{
/** The rack's fixed colours of the current theme: background, well, text, dim text, line,
    accent, accent fill and thumb. */
struct RackColours
{
    std::array<juce::Colour, 8> colour;
    juce::Colour operator[] (int index) const { return colour[(std::size_t) index]; }
};

RackColours rackColours();

/** The page an instrument shows its effect chain on: one row per stage with its switch, type
    chips and knobs, an optional global strip, header buttons and a cached preview. Everything it
    shows comes from a Description; it draws itself in design units scaled to its width, and
    invisible focusable spots give keyboard and accessibility access to each element. Faults in a
    description throw std::invalid_argument "FxRack: …". Message thread. */
class FxRackPage : public juce::Component
{
public:
    struct Knob
    {
        juce::String label, id;
        std::function<juce::String (float)> formatter; ///< from the real value
    };

    struct HeaderButton
    {
        juce::String label;
        juce::Rectangle<float> bounds;
        std::function<juce::String()> text;
        std::function<void (juce::Component&, juce::Rectangle<int>)> action; ///< area on screen
    };

    struct Stage
    {
        juce::String label, powerId, typeId;
        juce::StringArray typeSubtitles;
        std::vector<Knob> knobs;
        juce::String title, typeLabel, selectorLabel, selectorId;
        std::function<juce::StringArray()> typeNames;
        std::function<juce::String()> summary;
        juce::String summaryPrefix;
    };

    struct Description
    {
        juce::Rectangle<int> nativeBody;
        juce::String title, rackPowerId;
        std::vector<Stage> rows;
        int initialStage = 0;
        juce::String stageParamId;
        bool showPowerInSummary = true;
        bool stacked = false;
        float rowHeight = 100.0f;
        juce::String headerLabel;
        std::vector<HeaderButton> headerButtons;
        juce::String globalTitle, globalSelectorLabel, globalSelectorId;
        std::vector<Knob> globalKnobs;
        std::function<void (juce::Graphics&, int, juce::Rectangle<float>)> preview;
    };

    static Stage makeStage (const juce::String& label, const juce::String& powerId,
                            const juce::String& typeLabel, std::vector<Knob> knobs,
                            const juce::String& typeId = {});

    enum SpotKind
    {
        power = 0,
        stageRow = 1,
        typeChip = 2,
        selector = 3,
        knob = 4,
        headerButton = 5
    };

    /** All in design units; recomputed at every use. */
    struct Layout
    {
        juce::Rectangle<float> rackPowerBox;
        std::vector<juce::Rectangle<float>> headerButtonBoxes, stageBoxes, powerBoxes, selectorBoxes;
        bool narrowList = false;
        juce::Rectangle<float> detailPanel;
        std::vector<juce::Rectangle<float>> chipBoxes;
        juce::Rectangle<float> previewBox;
        float globalTop = 0.0f;
        juce::Rectangle<float> globalSelectorBox;
        std::vector<juce::Point<float>> knobCentres;
        std::vector<float> knobRadii;
        std::vector<int> knobStage; ///< -1 for a global knob
        std::vector<const Knob*> knobRecords;
        int firstGlobalKnob = 0;
    };

    /** A knob's shapes, built again only when its place, size, pixel scale or value moves. */
    struct KnobShapes
    {
        juce::Point<float> centre;
        float radius = 0.0f, pixelScale = 0.0f;
        juce::Path body, ring, track;
        float value = -1.0f;
        juce::Path valueArc;
    };

    /** A text laid out at its place in its font, kept while the page keeps showing it. */
    struct TextRun
    {
        juce::String text;
        juce::Font font;
        int x = 0, baseline = 0;
        juce::GlyphArrangement glyphs;
    };

    /** An invisible focusable child standing for one element; the page takes the mouse. */
    class Spot : public juce::Component
    {
    public:
        Spot (FxRackPage& page, int kind, int index);

        void paint (juce::Graphics&) override;
        bool keyPressed (const juce::KeyPress&) override;
        void focusGained (FocusChangeType) override;
        void focusLost (FocusChangeType) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

        /** What Return, Space and an accessible press do. */
        void activate();

        class Handler;
        class Value;

        FxRackPage& page;
        const int kind, index;
        bool handlerMade = false;
    };

    FxRackPage (juce::AudioProcessorValueTreeState& state, Description description);
    ~FxRackPage() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    Layout computeLayout() const;
    /** Page width over the design width; 1 below one pixel. */
    float scale() const;
    int selectedStageIndex() const;

    void selectStage (int stage);
    void setChoice (const juce::String& id, int index);
    void togglePower (const juce::String& id);
    void setKnobNormalised (int knobSpotIndex, float value);
    void nudgeKnob (int knobSpotIndex, float step);

    /** The layout entry a knob spot stands for, or -1. */
    int knobEntryForSpot (int knobSpotIndex, const Layout&) const;
    const Knob* knobForSpot (int knobSpotIndex) const;
    juce::Rectangle<float> spotBounds (const Spot&, const Layout&) const;
    bool isSpotActive (const Spot&) const;
    juce::String spotTitle (const Spot&) const;
    void refreshTitles();

    juce::StringArray typeNames (int stage) const;
    juce::String typeDisplayName (int stage) const;
    juce::String choiceText (const juce::String& id) const;
    juce::String valueText (const Knob&) const;
    juce::String stageSummary (int stage) const;

    /** The entry hit first by a click at a design point, or -1; other hits act at once. */
    int clickAt (juce::Point<float> point);
    void pressHeaderButton (int button, const Layout&);
    /** The selector's pop-up and what its answer does; the answer holds the page weakly. */
    MenuWithAnswer selectorMenu (const juce::String& id);
    void showSelector (const juce::String& id, juce::Rectangle<float> box);

    /** Real value, normalised value and switch state of a bound id. */
    float valueOf (const juce::String& id) const;
    float normalisedOf (const juce::String& id) const;
    bool isOn (const juce::String& id) const;
    kit::PolledParameterAttachment* attachmentFor (const juce::String& id) const;

    void drawText (juce::Graphics&, const juce::String& text, float x, float y, float size, bool bold,
                   juce::Colour colour) const;
    float textWidth (const juce::String& text, float size, bool bold) const;
    void paintChevron (juce::Graphics&, float x, float centreY) const;
    void paintSelectorBox (juce::Graphics&, const RackColours&, juce::Rectangle<float> r,
                           const juce::String& text) const;
    void paintKnob (juce::Graphics&, const RackColours&, const Knob&, juce::Point<float> centre,
                    float radius) const;
    KnobShapes& knobShapesFor (juce::Point<float> centre, float radius, float pixelScale) const;
    float paintStacked (juce::Graphics&, const RackColours&, const Layout&) const;
    float paintListDetail (juce::Graphics&, const RackColours&, const Layout&);
    void paintPreview (juce::Graphics&, juce::Rectangle<float> area);

    juce::AudioProcessorValueTreeState& state;
    const Description description;
    int localStage = 0;
    int lastStage = -1;
    int maxStageKnobs = 0;
    juce::String dragId;
    float dragStart = 0.0f;
    std::map<juce::String, std::unique_ptr<kit::PolledParameterAttachment>> attachments;
    std::vector<std::unique_ptr<Spot>> spots;
    juce::Image previewImage;
    juce::String previewKey;
    mutable std::vector<KnobShapes> knobShapes;
    mutable std::vector<TextRun> textRuns;

private:
    static Description checked (Description);
    void bind (const juce::String& id, bool mustBeChoice);
    void buildSpots();
    void addSpot (int kind, int index);
    void relayout();
    void layoutListDetail (Layout&) const;
    void layoutStacked (Layout&) const;
    void layoutGlobalStrip (Layout&) const;
    void parameterChanged();
};
} // namespace corvane::plugin
