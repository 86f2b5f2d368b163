#pragma once

#include "dsp/eq/EqEngine.h"
#include "instruments/qdrums/editor/FaceFormats.h"
#include "plugin/controls/ControlSlider.h"
#include "plugin/controls/PolledComboBoxAttachment.h"
#include "plugin/controls/PolledSliderAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace corvane::drums
{
class Processor;
class DrumsLook;

/** A page drawn and laid out in the editor's design coordinates and scaled as a whole: the
    editor places it at its origin and sets its scale, and paintPage draws as if on the full
    1050-wide canvas. */
class DesignPage : public juce::Component
{
public:
    DesignPage();

    float originX = 200.0f, originY = 46.0f, designWidth = 639.0f, designHeight = 564.0f;
    /** Editor width / 1050, written by the editor's layout. */
    float scale = 1.0f;

    virtual void paintPage (juce::Graphics& g) = 0;
    /** Places the children for the current scale. */
    virtual void layoutPage() {}

    void paint (juce::Graphics& g) final;

    /** A design rectangle in this page's pixels: moved by the origin, scaled, rounded halves to even. */
    juce::Rectangle<int> toPage (juce::Rectangle<float> design) const;
};

/** The Effects tab: the kit bus as four sections (EQ, Compressor, Saturation, Room) shown as
    cards, a list and a detail panel with knobs, a graph, the gain-reduction meter or the room
    type. Its 20 Hz timer repaints the page when a watched parameter moves and otherwise only the
    meter strip. Message thread. */
class EffectsPage : public DesignPage, private juce::Timer
{
public:
    static constexpr int sectionCount = 4;
    /** The section's name; an index outside 0..3 is clamped into it. */
    static const char* sectionName (int section);

    /** The compressor graph's output level in dB for an input level, with its 6 dB soft knee. */
    static float compressorCurve (float inputDb, float thresholdDb, float ratio, float makeupDb);
    /** The saturation graph's output (-1..1 before clamping) for an input u in -1..1. */
    static float saturationCurve (float u, float drivePercent, float mixPercent);
    /** The meter bar's length in design units for a gain reduction in dB. */
    static float meterLength (float gainReductionDb);

    struct Knob
    {
        kit::ControlSlider slider;
        kit::PolledSliderAttachmentPtr attachment;
        juce::String displayName, parameterId;
        int section = 0, index = 0;
        std::function<juce::String (float)> formatValue;
    };

    EffectsPage (Processor& owner, DrumsLook& drumsLook);
    ~EffectsPage() override;

    void layoutPage() override;
    void paintPage (juce::Graphics& g) override;

    int selected() const { return selectedSection; }
    void selectSection (int section);
    bool sectionActive (int section) const;

    /** One timer step, for tests that do not wait for it. */
    void tick() { timerCallback(); }
    /** Told each area the page repaints on its own timer, in page pixels; tests record them. */
    std::function<void (juce::Rectangle<int>)> repainted;

    /** The meter's reading in dB: the processor's published gain reduction unless a test feeds one. */
    std::function<float()> gainReduction;

    /** The meter strip in page pixels: the part the timer repaints when only the reading moved. */
    juce::Rectangle<int> meterStrip() const;

private:
    friend struct EffectsPageAccess;

    void timerCallback() override;
    void addKnob (int section, const juce::String& parameterId, const juce::String& displayName, int index,
                  ValueFormat format, float domeRatio);
    static juce::Point<float> knobCentre (const Knob& knob);
    void placeScaled (juce::Component& component, float x, float y, float width, float height);
    void updateSectionVisibility();
    void togglePower (int section);
    std::uint64_t parameterHash() const;
    float value (const juce::String& id) const;
    void updateDisplayEq();

    void paintCard (juce::Graphics& g, int section, juce::Rectangle<float> area);
    void paintEqCurve (juce::Graphics& g, juce::Rectangle<float> area);
    void paintCompressorCurve (juce::Graphics& g, juce::Rectangle<float> area);
    void paintSaturationCurve (juce::Graphics& g, juce::Rectangle<float> area);
    static void paintPowerSwitch (juce::Graphics& g, juce::Rectangle<float> area, bool on);
    void paintMeter (juce::Graphics& g);

    Processor& processor;
    DrumsLook& look;
    int selectedSection = 1;

    std::array<juce::TextButton, sectionCount> cardButtons, rowButtons;
    std::array<juce::TextButton, 3> cardSwitches, rowSwitches;
    std::vector<std::unique_ptr<Knob>> knobs;
    juce::ComboBox roomTypeBox;
    std::unique_ptr<kit::PolledComboBoxAttachment> roomTypeAttachment;
    dsp::EqEngine displayEq;

    /** The raw values the hash watches: every knob's, then the three switches and the room type. */
    std::vector<const std::atomic<float>*> watched;
    std::uint64_t lastHash = 0;
    double lastGainReduction = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectsPage)
};
} // namespace corvane::drums
