/*
 * Builds the doubler's editor window and keeps it in step with the processor. The constructor
 * creates the controls from tables and records each one's rectangle in design units, which
 * resized() turns into pixels. Edits reach the parameters through attachments, typed text or
 * button callbacks. In the other direction a 20 Hz timer polls settings, meters and scope points,
 * refreshes labels and button states, and repaints the displays when a hash of their data has
 * changed. The static background is cached under a key of theme, voice count and bank.
 */
#include "effects/doubler/DoublerEditor.h"

#include "design/app/CorvaneLookAndFeel.h"
#include "design/kit/StyleContext.h"
#include "design/tokens/Theme.h"
#include "effects/doubler/DoublerParameters.h"
#include "effects/doubler/DoublerPresetFile.h"
#include "effects/doubler/DoublerProcessor.h"
#include "plugin/drawing/FacePainters.h"
#include "plugin/drawing/Logo.h"
#include "plugin/drawing/PaintMask.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/parameters/ParameterBuilders.h"

#include <cmath>
#include <cstring>

namespace corvane::doubler
{
namespace
{
using perk::faceColour;

constexpr const char* valueTip = "Double-click to enter a value with its displayed units.";

/** 64-bit FNV-1a over words. */
struct Fnv
{
    // A running hash, so the order in which values are added matters as well as the values.
    std::uint64_t h = 14695981039346656037ull;
    // The product wraps modulo 2^64, which is well defined for unsigned numbers and part of the
    // hash.
    void add (std::uint64_t v) { h = (h ^ v) * 1099511628211ull; }
    // Hashes the bit pattern rather than the value, so a NaN that stays the same does not count as
    // a change, while 0.0 and -0.0 differ.
    void addFloat (float f)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &f, sizeof bits);
        add (bits);
    }
};

/** A knob of the global section: parameter, rectangle, dome ratio, dark, tooltip. */
struct KnobSpec
{
    // Names the parameter for both the knob and its value label, which are linked through nothing
    // else.
    const char* id;
    juce::Rectangle<float> area;
    double domeRatio;
    bool dark;
    const char* tooltip;
    juce::Rectangle<float> valueArea;
    // Also decides the label's tooltip: buildGlobals() gives values smaller than 13 the knob's own
    // text.
    float valueHeight;
};

const KnobSpec globalKnobs[] = {
    { ids::width,
      { 323, 454, 91, 91 },
      66.0 / 91.0,
      true,
      "Dry-to-doubled width: scales the side from panned voices; the original stereo side is preserved.",
      { 319, 556, 100, 22 },
      13.0f },
    { ids::mix,
      { 472, 454, 91, 91 },
      66.0 / 91.0,
      true,
      "Dry-to-doubled blend. The doubled signal retains dry centre to limit mono cancellation.",
      { 468, 556, 100, 22 },
      13.0f },
    { ids::detune,
      { 622, 454, 91, 91 },
      66.0 / 91.0,
      false,
      "Maximum detuning in cents; voices use alternating signs and smaller offsets. Zero gives pure base "
      "delays.",
      { 618, 556, 100, 22 },
      13.0f },
    { ids::lowCut,
      { 814, 365, 61, 61 },
      44.0 / 61.0,
      false,
      "High-pass cutoff of the Tone filter.",
      { 799, 428, 91, 18 },
      11.0f },
    { ids::highCut,
      { 928, 365, 61, 61 },
      44.0 / 61.0,
      false,
      "Low-pass cutoff of the Tone filter.",
      { 913, 428, 91, 18 },
      11.0f },
    { ids::output,
      { 856, 491, 75, 75 },
      53.0 / 75.0,
      true,
      "Output trim after mixing and Auto Gain.",
      { 853, 568, 81, 20 },
      12.0f },
};

struct ToggleSpec
{
    const char* id;
    float x, y;
    // May be null, as for bypass; buildGlobals() then sets no tooltip.
    const char* tooltip;
};

const ToggleSpec globalToggles[] = {
    { ids::tone, 984, 317, "Tone filters on the generated voices" },
    { ids::autoGain, 979, 516,
      "Linked RMS compensation, with at most 3.01 dB attenuation and a 250 ms gain response. Output can "
      "exceed full scale." },
    { ids::monoCheck, 494, 647, "Sum the final output to mono to check the result." },
    { ids::bypass, 604, 647, nullptr },
};

/** Caption: text, rectangle, height, centred (else left). */
struct Caption
{
    const char* text;
    juce::Rectangle<float> area;
    float height;
    bool centred;
};

const Caption captions[] = {
    { "Width", { 324, 433, 91, 17 }, 12, true },       { "Mix", { 473, 433, 91, 17 }, 12, true },
    { "Detune", { 623, 433, 91, 17 }, 12, true },      { "Low Cut", { 795, 346, 99, 15 }, 11, true },
    { "High Cut", { 909, 346, 99, 15 }, 11, true },    { "Auto Gain", { 965, 544, 61, 15 }, 11, true },
    { "Mono Check", { 417, 649, 72, 15 }, 11, false }, { "Bypass", { 556, 649, 44, 15 }, 11, false },
};

const Caption sectionTitles[] = {
    { "VOICES", { 38, 231, 130, 15 }, 11, false },
    { "STEREO IMAGE", { 787, 99, 229, 15 }, 11, false },
    { "TONE (OPTIONAL)", { 787, 316, 190, 15 }, 11, false },
    { "OUTPUT", { 787, 474, 229, 15 }, 11, false },
};

const juce::Rectangle<float> panels[] = {
    { 21, 214, 245, 382 },  { 277, 82, 482, 514 },  { 770, 82, 263, 208 },
    { 770, 299, 263, 151 }, { 770, 457, 263, 139 },
};

// Asks for the area with a margin of 24 design units, so that a part painting a little outside its
// rectangle is not skipped when just its edge needs drawing.
bool needs (juce::Graphics& g, juce::Rectangle<float> area)
{
    return drawing::needsPainting (g, area.expanded (24.0f));
}
} // namespace

Editor::Editor (Processor& p)
    : AudioProcessorEditor (p)
    , processor (p)
    , lookScope (*this)
{
    look.applyMenuColours();
    // These parameters make up the A/B slots and the test for an edited preset. Slots store bare
    // values by position, so the order must stay as it is for the editor's lifetime.
    for (const auto& id : plugin::parametersWithoutBypass (processor))
        comparable.push_back (processor.parameterState().getParameter (id));

    tooltips.emplace (this, 650);
    editorSize.emplace (*this, processor.parameterState(),
                        plugin::EditorSize::Limits { designWidth, designHeight, 788, 525, 2100, 1400 });

    waves.setTooltip ("Actual input mid and processed voices, after voice level and before final mixing. The "
                      "lanes share one gain, so the loudest trace fills its lane.");
    field.setTooltip (
        "Measured output samples: mid vertically, right-minus-left side horizontally. Fixed +/-1 "
        "scale, points beyond scale clipped visually. Correlation uses a 400 ms response.");
    for (auto* display : std::initializer_list<juce::Component*> { &waves, &field, &meters })
    {
        // The two scopes take the mouse so that their tooltips can show; the meters let it
        // through.
        display->setInterceptsMouseClicks (display != &meters, false);
        addAndMakeVisible (*display);
    }
    place (waves, 294, 126, 448, 290);
    place (field, 787, 121, 229, 164);
    place (meters, 792, 495, 40, 92);

    // The parameter is given the index i, while the button shows voiceCounts[i]. The number at the
    // end of the name lets timerCallback() find that count again.
    for (int i = 0; i < 4; ++i)
        makeButton (
            juce::String (voiceCounts[i]), 38.0f + 52.75f * (float) i, 256, 52.75f, 33,
            [this, i] { setParameter (ids::voices, (float) i); }, "count" + juce::String (i))
            .setTooltip ("Number of generated voices");
    makeButton (
        "Voices 1-4", 176, 229, 73, 19,
        [this]
        {
            bank = 1 - bank;
            showBank();
        },
        "bank")
        .setTooltip (
            "Switch the four displayed voice controls and waveform lanes. Voices beyond the selected "
            "count remain inactive.");
    buildVoiceRows();
    buildGlobals();
    buildHeader();

    // Both slots start from the state found on opening, so pressing B before any edit changes
    // nothing.
    referenceValues = currentValues();
    compareSlots[1] = referenceValues;
    compareSlots[0] = compareSlots[1];
    // buildHeader() has selected the first style. That stands if the comparable parameters all sit
    // at their defaults; one that is off by more than 1e-6 turns the box to "Custom".
    for (auto* parameter : comparable)
        if (std::abs (parameter->getValue() - parameter->getDefaultValue()) > 1e-6f)
        {
            presetBox.setSelectedId (0, juce::dontSendNotification);
            break;
        }
    showBank();
    // Until now lookAndFeelChanged() returned at once, since JUCE can call it while the controls
    // are still being added. The explicit calls below make up for that and lay out the full list
    // of placements.
    ready = true;
    lookAndFeelChanged();
    resized();
    startTimerHz (20);
    // Run by hand once, so that the first paint has a snapshot and filled labels instead of
    // waiting 50 ms for the timer.
    timerCallback();
}

Editor::~Editor()
{
    // First, so that no tick reaches controls that are being taken apart.
    stopTimer();
    // Each control holds a pointer to the shared look and must let go of it before the look is
    // destroyed.
    for (auto& slider : sliders)
        slider->setLookAndFeel (nullptr);
    for (auto& toggle : toggles)
        toggle->setLookAndFeel (nullptr);
    for (auto& button : textButtons)
        button->setLookAndFeel (nullptr);
    presetBox.setLookAndFeel (nullptr);
    editorSize.reset();
    tooltips.reset();
    chooser.reset();
    // Attachments refer to their controls and to the parameters, so they go while both still
    // exist.
    buttonAttachments.clear();
    sliderAttachments.clear();
}

// Creates the controls of all voices, two sets of four on the same positions: voice 5 lies exactly
// over voice 1. showBank() then shows one set and hides the other.
void Editor::buildVoiceRows()
{
    for (int k = 0; k < maxVoices; ++k)
    {
        const int n = k + 1, row = k % 4;
        // y0 steps with the rows that paintBackdrop() draws at the same 294 + 76 * row, and y1
        // with the waveform lanes. Voice 1's level label is centred at 213, beside its lane at 126
        // + 87.5 = 213.5. Moving one side means moving the other.
        const float y0 = 294.0f + 76.0f * (float) row, y1 = 184.0f + 58.0f * (float) row;
        auto& list = voiceComponents[(size_t) k];

        auto& enable = makeToggle (ids::voice (n, "Enabled"), 38, y0 + 41, 32, 20);
        enable.setTitle ("Voice " + juce::String (n) + " enabled");
        enable.setTooltip ("Enable this voice within the selected voice count.");

        auto& delay = makeSlider (ids::voice (n, "Delay"), { 78, y0 + 35, 63, 18 }, false);
        // Zero-based, unlike the parameter ids, which count voices from 1.
        delay.getProperties().set ("voice", k);
        delay.setTooltip (
            "Base voice delay, 1-50 ms. Nonzero Detune adds the shared shifter's 0-40 ms read-head "
            "window plus two samples.");
        auto& delayValue = editable (ids::voice (n, "Delay"), { 146, y0 + 35, 46, 20 }, 11.0f,
                                     juce::Justification::centredLeft, true);

        auto& pan = makeSlider (ids::voice (n, "Pan"), { 203, y0 + 17, 43, 43 }, true);
        pan.getProperties().set ("domeRatio", 30.0 / 43.0);
        pan.getProperties().set ("voice", k);
        pan.setTooltip (
            "Voice position, -100% left to +100% right. Hover the knob and double-click the value to "
            "type one.");
        auto& panValue = editable (ids::voice (n, "Pan"), { 208, y0 + 52, 34, 15 }, 9.5f,
                                   juce::Justification::centred, false);
        // Marks the label as hidden until hovered; lookAndFeelChanged() makes the text of labels
        // with this property transparent.
        panValue.getProperties().set ("hover", true);
        pan.addMouseListener (&hover, false);
        panValue.addMouseListener (&hover, false);
        // The label is paired with itself too, so the value stays readable when the pointer moves
        // from the knob onto it to double-click.
        hover.pairs.push_back ({ &pan, &panValue });
        hover.pairs.push_back ({ &panValue, &panValue });

        auto& level = editable (ids::voice (n, "Level"), { 683, y1 + 19, 56, 20 }, 11.0f,
                                juce::Justification::centredLeft, false);
        level.setTooltip ("Voice level before normalisation and Mix. Double-click to type a value.");
        // A control left out of this list would stay visible in both banks.
        list = { &enable, &delay, &delayValue, &pan, &panValue, &level };
    }
}

void Editor::buildGlobals()
{
    for (const auto& knob : globalKnobs)
    {
        makeKnob (knob.id, knob.area, knob.domeRatio, knob.dark, knob.tooltip);
        auto& value =
            editable (knob.id, knob.valueArea, knob.valueHeight, juce::Justification::centred, true);
        if (knob.valueHeight < 13.0f) // the tone and output values say what their knob does
            value.setTooltip (knob.tooltip);
    }
    for (const auto& toggle : globalToggles)
        if (toggle.tooltip != nullptr)
            makeToggle (toggle.id, toggle.x, toggle.y, 32, 20).setTooltip (toggle.tooltip);
        else
            makeToggle (toggle.id, toggle.x, toggle.y, 32, 20);
}

void Editor::buildHeader()
{
    presetBox.setName ("presets");
    presetBox.setTitle ("Preset");
    // Item ids start at 1 because a JUCE combo box uses 0 for "nothing selected", which appears
    // here as "Custom".
    int id = 1;
    for (const auto* name : Processor::styleNames)
        presetBox.addItem (name, id++);
    presetBox.setTextWhenNothingSelected ("Custom");
    presetBox.setLookAndFeel (&look);
    // Set without a notification and before onChange exists, so opening the editor does not write
    // a style over the current parameters.
    presetBox.setSelectedId (1, juce::dontSendNotification);
    presetBox.onChange = [this]
    {
        if (presetBox.getSelectedId() < 1)
            return;
        processor.applyStyle (presetBox.getSelectedItemIndex());
        // Taken after the style is applied; with the old reference the next timer tick would see a
        // difference and switch the box to "Custom".
        referenceValues = currentValues();
    };
    addAndMakeVisible (presetBox);
    place (presetBox, 374, 18, 213, 42);

    makeButton (
        "<", 322, 18, 38, 42,
        [this]
        {
            const int previous = presetBox.getSelectedItemIndex() - 1;
            // Wraps from the first item to index 3. "Custom" has index -1, so it goes to the last
            // item as well. The synchronous notification runs onChange, which applies the style.
            presetBox.setSelectedItemIndex (previous < 0 ? 3 : previous, juce::sendNotificationSync);
        },
        "previous")
        .setTooltip ("Previous preset");
    makeButton (
        "Save", 601, 18, 47, 42, [this] { presetFile (true); }, "save")
        .setTooltip ("Save preset");
    makeButton (
        "...", 662, 18, 47, 42, [this] { menu (false); }, "menu")
        .setTooltip ("Preset menu");
    makeButton (
        "A", 842, 18, 26, 34, [this] { switchCompare (0); }, "compare0");
    makeButton (
        "B", 884, 18, 26, 34, [this] { switchCompare (1); }, "compare1");
    makeButton (
        "Setup", 957, 18, 47, 42, [this] { menu (true); }, "settings")
        .setTooltip ("Setup");

    statusLabel.setJustificationType (juce::Justification::centred);
    statusLabel.getProperties().set ("size", 10.0);
    addAndMakeVisible (statusLabel);
    place (statusLabel, 330, 612, 390, 16);
}

// Keeps a plain pointer, so a placed component must live as long as the list is used. The
// rectangle is in design units and has no effect until resized() runs.
void Editor::place (juce::Component& component, float x, float y, float w, float h)
{
    placements.push_back ({ &component, { x, y, w, h } });
}

// The name is a key as well as a label: "bank" is looked up by showBank() and the timer, and the
// "count" and "compare" prefixes with their number decide which buttons light up. Renaming a
// button breaks those matches silently.
juce::TextButton& Editor::makeButton (const juce::String& text, float x, float y, float w, float h,
                                      std::function<void()> click, const juce::String& name)
{
    auto& button = *textButtons.emplace_back (std::make_unique<juce::TextButton> (text));
    button.setName (name);
    button.setTitle (text);
    button.setLookAndFeel (&look);
    button.onClick = std::move (click);
    addAndMakeVisible (button);
    place (button, x, y, w, h);
    return button;
}

juce::ToggleButton& Editor::makeToggle (const juce::String& id, float x, float y, float w, float h)
{
    auto& toggle = *toggles.emplace_back (std::make_unique<juce::ToggleButton>());
    toggle.setName (id);
    // A fallback title; the voice rows replace it with a readable one.
    toggle.setTitle (id);
    toggle.setLookAndFeel (&look);
    addAndMakeVisible (toggle);
    place (toggle, x, y, w, h);
    buttonAttachments.push_back (
        std::make_unique<kit::PolledButtonAttachment> (toggle, processor.parameterState(), id));
    return toggle;
}

juce::Slider& Editor::makeSlider (const juce::String& id, juce::Rectangle<float> area, bool rotary)
{
    auto& slider = *sliders.emplace_back (std::make_unique<juce::Slider>());
    // timerCallback() compares this name with the two cut ids to enable or disable those knobs.
    slider.setName (id);
    slider.setTitle (id);
    slider.setSliderStyle (rotary ? juce::Slider::RotaryVerticalDrag : juce::Slider::LinearHorizontal);
    // Values are shown in separate labels made by editable(), so the slider has no text box.
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    if (rotary)
        slider.setMouseDragSensitivity (220);
    slider.setLookAndFeel (&look);
    addAndMakeVisible (slider);
    place (slider, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    sliderAttachments.push_back (kit::makeSliderAttachment (processor.parameterState(), id, slider));
    return slider;
}

juce::Slider& Editor::makeKnob (const juce::String& id, juce::Rectangle<float> area, double domeRatio,
                                bool dark, const juce::String& tooltip)
{
    auto& knob = makeSlider (id, area, true);
    knob.getProperties().set ("domeRatio", domeRatio);
    knob.getProperties().set ("knob", dark ? "dark" : "themed");
    knob.setTooltip (tooltip);
    return knob;
}

// Makes a value label for a parameter. Text flows one way in each direction: a finished edit goes
// to commitText(), and the timer writes the parameter's text back without a notification, so a
// refresh never counts as an edit.
juce::Label& Editor::editable (const juce::String& id, juce::Rectangle<float> area, float fontHeight,
                               juce::Justification justification, bool bold)
{
    auto label = std::make_unique<juce::Label> (id + "Value");
    // A double-click starts editing, a single click does not, and losing focus keeps the typed
    // text.
    label->setEditable (false, true, false);
    label->setJustificationType (justification);
    label->setBorderSize ({});
    // In design units; resized() multiplies it by the scale.
    label->getProperties().set ("size", fontHeight);
    if (bold)
        label->getProperties().set ("bold", true);
    label->setTooltip (valueTip);
    auto* raw = label.get();
    // The plain pointer is sound because the label owns this callback, so the callback cannot
    // outlive it.
    label->onTextChange = [this, id, raw] { commitText (id, raw->getText()); };
    addAndMakeVisible (*label);
    place (*label, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    valueLabels.emplace_back (id, std::move (label));
    return *raw;
}

void Editor::commitText (const juce::String& id, const juce::String& text)
{
    // Text without a digit is a slip, not a request for the bottom of the range.
    if (!text.containsAnyOf ("0123456789"))
        return;
    auto* parameter = processor.parameterState().getParameter (id);
    if (parameter == nullptr)
        return;
    const auto range = parameter->getNormalisableRange();
    // The text is parsed to a 0 to 1 value, turned into the parameter's own units and put on a
    // legal step, because setParameter() is called with plain units throughout this class.
    setParameter (id, range.snapToLegalValue (range.convertFrom0to1 (parameter->getValueForText (text))));
}

void Editor::setParameter (const juce::String& id, float value)
{
    drawing::setParameterFromUi (processor, id, value);
}

// Normalised values in the order of comparable, the form the compare slots and referenceValues
// share.
std::vector<float> Editor::currentValues() const
{
    std::vector<float> values;
    values.reserve (comparable.size());
    for (auto* parameter : comparable)
        values.push_back (parameter->getValue());
    return values;
}

// Saves the current values in the slot being left, then writes those of the slot chosen. After an
// edit in A, pressing B stores the edit in A and brings back what B held.
void Editor::switchCompare (int slot)
{
    if (slot == compareSlot)
        return;
    // Must come before the loop below, which overwrites the parameters being saved.
    compareSlots[(size_t) compareSlot] = currentValues();
    compareSlot = slot;
    const auto& recalled = compareSlots[(size_t) slot];
    for (size_t i = 0; i < comparable.size() && i < recalled.size(); ++i)
    {
        // Each value gets its own begin and end, so the host sees a complete edit per parameter.
        comparable[i]->beginChangeGesture();
        comparable[i]->setValueNotifyingHost (recalled[i]);
        comparable[i]->endChangeGesture();
    }
}

void Editor::showBank()
{
    waves.bank = bank;
    for (int v = 0; v < maxVoices; ++v)
        for (auto* component : voiceComponents[(size_t) v])
            component->setVisible (v / 4 == bank);
    for (auto& button : textButtons)
        if (button->getName() == "bank")
            button->setButtonText (bank == 1 ? "Voices 5-8" : "Voices 1-4");
    // The bank is part of the background's key, so this paint redraws the voice names and colours
    // for the new bank.
    repaint();
}

void Editor::resized()
{
    // The scale follows the width alone, so the layout relies on the window keeping the design's
    // proportions.
    const float s = (float) getWidth() / (float) designWidth;
    for (const auto& placement : placements)
    {
        const auto& d = placement.design;
        placement.component->setBounds (juce::roundToInt (s * d.getX()), juce::roundToInt (s * d.getY()),
                                        juce::roundToInt (s * d.getWidth()),
                                        juce::roundToInt (s * d.getHeight()));
        // Passed along with the bounds, so that code drawing the component can read the scale from
        // it.
        placement.component->getProperties().set ("scale", (double) s);
    }
    // Fonts do not follow the bounds, so they are set again from the stored design size. Labels
    // without a "size" fall back to 11.
    for (auto& [id, label] : valueLabels)
        label->setFont (
            perk::faceFont ((float) (double) label->getProperties().getWithDefault ("size", 11.0) * s,
                            (bool) label->getProperties().getWithDefault ("bold", false)));
    statusLabel.setFont (perk::faceFont (10.0f * s, false));
    // The displays draw in design units and need the same scale, which also enters their cache
    // keys.
    waves.scale = field.scale = meters.scale = s;
}

void Editor::lookAndFeelChanged()
{
    if (!ready)
        return;
    // An empty key matches no full key, so the background is painted anew even if theme and size
    // are unchanged.
    backdrop.key.clear();
    look.applyMenuColours();
    lookScope.lookAndFeel().applyThemeColours();
    for (auto& [id, label] : valueLabels)
    {
        // Pan values go back to transparent here; Hover gives them their colour while the pointer
        // is over them.
        label->setColour (juce::Label::textColourId, label->getProperties().contains ("hover")
                                                         ? juce::Colours::transparentBlack
                                                         : faceColour ("--text"));
        label->setColour (juce::Label::textWhenEditingColourId, faceColour ("--text"));
        label->setColour (juce::Label::backgroundWhenEditingColourId, faceColour ("--surface"));
    }
    statusLabel.setColour (juce::Label::textColourId, faceColour ("--muted"));
}

// Finds the label to show for the component under the pointer, or null if the component is not in
// the pairs.
juce::Label* Editor::Hover::labelFor (const juce::Component* component) const
{
    for (const auto& [source, label] : pairs)
        if (source == component)
            return label;
    return nullptr;
}

void Editor::Hover::mouseEnter (const juce::MouseEvent& event)
{
    // eventComponent is the component the listener was added to, which is what the pairs store.
    if (auto* label = labelFor (event.eventComponent))
    {
        label->setColour (juce::Label::textColourId, faceColour ("--text").withAlpha (0.9f));
        label->repaint();
    }
}

void Editor::Hover::mouseExit (const juce::MouseEvent& event)
{
    // A label being edited keeps its colour when the pointer leaves, or the text would vanish
    // during typing.
    if (auto* label = labelFor (event.eventComponent); label != nullptr && !label->isBeingEdited())
    {
        label->setColour (juce::Label::textColourId, juce::Colours::transparentBlack);
        label->repaint();
    }
}

void Editor::paint (juce::Graphics& g)
{
    // Holds what paintBackdrop() varies with; paintCached() adds area and display scale. The
    // enabled switches are absent because the background dims a voice by the voice count alone.
    const auto key = juce::String (tokens::currentTheme()) + "|" +
                     juce::String (processor.readSettings().voiceCount) + "|" + juce::String (bank);
    paintCached (backdrop, g, key, getLocalBounds(),
                 [this] (juce::Graphics& image) { paintBackdrop (image); });
}

// Paints from back to front: ground, face, logo and title, panels, then the captions and voice
// rows that lie on the panels. Coordinates are design units, the same ones the constructor gives
// to place().
void Editor::paintBackdrop (juce::Graphics& g)
{
    g.addTransform (juce::AffineTransform::scale ((float) getWidth() / (float) designWidth));
    const auto text = faceColour ("--text");
    const auto drawCaption = [&g] (const juce::String& t, juce::Rectangle<float> area, float height,
                                   juce::Justification justification, bool medium, juce::Colour colour,
                                   float kerning = 0.0f)
    {
        // Skips text outside the region to be painted.
        if (needs (g, area))
            perk::drawLabel (g, t, area, height, justification, medium, colour.getARGB(), kerning);
    };

    // The soft surface is translucent, and the face is the whole window: it lies on the theme's ground.
    g.fillAll (faceColour ("--bg").withAlpha (1.0f));
    perk::paintPanel (g, { 0, 0, (float) designWidth, (float) designHeight }, false, 0.0f);
    if (needs (g, { 20, 18, 920, 108 }))
    {
        shell::paintLogo (g, { 20, 18, 153, 42 });
        g.setColour (faceColour ("--muted"));
        g.fillRect (940.0f, 18.0f, 1.0f, 34.0f);
        g.setColour (text);
        auto title = kit::pluginTitleFont (25.0f, false).getFont();
        title.setExtraKerningFactor (0.14f);
        g.setFont (title);
        g.drawText ("DOUBLER", juce::Rectangle<float> (28, 92, 225, 34), juce::Justification::centredLeft,
                    false);
    }
    for (const auto& panel : panels)
        if (needs (g, panel))
            perk::paintPanel (g, panel, true, -1.0f);
    for (const auto& title : sectionTitles)
        drawCaption (title.text, title.area, title.height, juce::Justification::centredLeft, true, text,
                     0.08f);

    const int voiceCount = processor.readSettings().voiceCount;
    for (int i = 0; i < 4; ++i)
    {
        const float y = 294.0f + 76.0f * (float) i;
        if (!needs (g, { 14, y - 24, 259, 120 }))
            continue;
        const int v = bank * 4 + i;
        // With a count of 2, voices 1 and 2 are drawn in full and the rest at 0.45, so the user
        // sees which rows have no effect.
        const float a = v < voiceCount ? 1.0f : 0.45f;
        const auto colour = voiceColour (v);
        g.setColour (colour.withMultipliedAlpha (a));
        g.fillEllipse (38, y + 11, 11, 11);
        drawCaption ("Voice " + juce::String (v + 1), { 55, y + 9, 100, 15 }, 11,
                     juce::Justification::centredLeft, false, text.withMultipliedAlpha (a));
        drawCaption ("L", { 202, y + 55, 8, 14 }, 10, juce::Justification::centredLeft, false,
                     faceColour ("--muted"));
        drawCaption ("R", { 241, y + 55, 8, 14 }, 10, juce::Justification::centredRight, false,
                     faceColour ("--muted"));
        g.setColour (colour.withMultipliedAlpha (a));
        g.fillEllipse (222, y + 7, 10, 10);
        g.setColour (faceColour ("--panel"));
        g.drawEllipse (222, y + 7, 10, 10, 1.0f);
        // A line between rows, so none after the fourth.
        if (i < 3)
        {
            g.setColour (faceColour ("--edge-panel"));
            g.fillRect (38.0f, y + 70.0f, 211.0f, 1.0f);
        }
    }
    for (const auto& c : captions)
        drawCaption (c.text, c.area, c.height,
                     c.centred ? juce::Justification::centred : juce::Justification::centredLeft, false,
                     text);

    if (needs (g, { 22, 641, 990, 32 }))
    {
        g.setColour (text);
        g.setFont (kit::displayFont (23.0f).getFont());
        g.drawText ("CorVane", juce::Rectangle<float> (22, 641, 130, 32), juce::Justification::centredLeft,
                    false);
        g.setFont (kit::displayFont (16.0f).getFont());
        g.drawText ("Doubler", juce::Rectangle<float> (912, 646, 100, 22), juce::Justification::centredRight,
                    false);
    }
}

void Editor::repaintButtons()
{
    for (auto& button : textButtons)
        button->repaint();
    for (auto& toggle : toggles)
        toggle->repaint();
    // Counts rounds, not single buttons.
    ++repaintCounts.buttons;
}

// One tick moves the processor's state to the screen: copy the scope, settings and peaks, refresh
// labels and buttons, correct the preset box and bank, then compare hashes to decide what to
// repaint. The data is replaced on each tick, but a display is repainted just when its hash says
// so.
void Editor::timerCallback()
{
    auto snapshot = std::make_shared<ScopeSnapshot> (ScopeSnapshot::copyFrom (processor));
    // Both displays share one copy, so they show the same moment, and the old copy is freed once
    // neither holds it.
    waves.snapshot = field.snapshot = snapshot;
    const auto settings = processor.readSettings();
    field.settings = settings;
    waves.voiceCount = settings.voiceCount;
    for (size_t v = 0; v < settings.voices.size(); ++v)
    {
        waves.enabled[v] = settings.voices[v].enabled;
        waves.delayMs[v] = (float) settings.voices[v].delayMs;
    }
    for (int c = 0; c < 2; ++c)
        meters.levels[(size_t) c] = processor.outputMeter (c).peak.load (std::memory_order_relaxed);

    for (auto& [id, label] : valueLabels)
    {
        // Writing here would wipe out what the user is typing.
        if (label->isBeingEdited())
            continue;
        auto* parameter = processor.parameterState().getParameter (id);
        auto text = parameter->getText (parameter->getValue(), 32);
        // Drops a zero decimal before the unit, so "50.0 %" reads "50 %". The space in the pattern
        // protects "1.05 ms", and kHz values keep their decimal.
        if (!text.contains ("kHz"))
            text = text.replace (".0 ", " ");
        label->setText (text, juce::dontSendNotification);
    }
    for (auto& button : textButtons)
    {
        const auto name = button->getName();
        // "count2" lights up when the voice count equals voiceCounts[2]; the limit keeps an
        // unexpected number inside the table.
        if (name.startsWith ("count"))
            button->setToggleState (settings.voiceCount ==
                                        voiceCounts[juce::jlimit (0, 3, name.getTrailingIntValue())],
                                    juce::dontSendNotification);
        else if (name.startsWith ("compare"))
            button->setToggleState (name.getTrailingIntValue() == compareSlot, juce::dontSendNotification);
    }
    for (auto& slider : sliders)
        if (slider->getName() == ids::lowCut || slider->getName() == ids::highCut)
            slider->setEnabled (settings.tone);

    // An exact comparison works because both sides come from getValue() and an untouched parameter
    // returns the same number. The change to "Custom" sends no notification, so no style is
    // applied.
    if (presetBox.getSelectedId() >= 1 && currentValues() != referenceValues)
        presetBox.setSelectedId (0, juce::dontSendNotification);

    if (settings.voiceCount != lastVoiceCount)
    {
        lastVoiceCount = settings.voiceCount;
        for (auto& button : textButtons)
            if (button->getName() == "bank")
                button->setVisible (settings.voiceCount > 4);
        // With four voices or fewer the bank button is hidden, so staying on bank 1 would leave
        // the user with no way back.
        if (settings.voiceCount <= 4 && bank == 1)
        {
            bank = 0;
            showBank();
        }
        repaint();
    }

    // Covers all the processor's parameters, also those left out of comparable, plus the slot and
    // bank, which are no parameters but change the picture.
    Fnv controls;
    for (auto* parameter : processor.getParameters())
        controls.addFloat (parameter->getValue());
    controls.add ((std::uint64_t) compareSlot);
    controls.add ((std::uint64_t) bank);
    Fnv scope;
    // The count is included because added points that are all zero would not change the samples.
    scope.add ((std::uint64_t) snapshot->count);
    for (const auto& lane : snapshot->samples)
        for (const float sample : lane)
            scope.addFloat (sample);

    const bool controlsChanged = controlsHash != controls.h;
    if (controlsChanged)
    {
        // A change made by the user or the host shows at once in both displays and the buttons.
        // They repaint from the newest snapshot, so older pending work is cleared.
        controlsHash = controls.h;
        waves.repaint();
        field.repaint();
        ++repaintCounts.waves;
        ++repaintCounts.field;
        repaintButtons();
        wavesDirty = fieldDirty = false;
    }
    else if (scopeHash != scope.h)
    {
        wavesDirty = fieldDirty = true;
    }
    // Stored in both cases; after a control change these points are already on their way to the
    // screen.
    scopeHash = scope.h;
    if (!controlsChanged)
    {
        // Spreads the scope's cost over ticks. While audio runs both are dirty each time, so even
        // ticks paint the waves and odd ones the field, about 10 times a second each. If just one
        // is waiting, it is painted whatever the tick.
        if (wavesDirty && !(fieldDirty && (ticks & 1) != 0))
        {
            waves.repaint();
            ++repaintCounts.waves;
            wavesDirty = false;
        }
        else if (fieldDirty)
        {
            field.repaint();
            ++repaintCounts.field;
            fieldDirty = false;
        }
    }
    ++ticks;

    Fnv meterHash;
    for (const float level : meters.levels)
    {
        const double db = Meters::decibels (level);
        // Rounds to half decibels, so smaller flicker causes no repaint: -6.02 dB becomes -12, and
        // so does -6.2. An infinite level cannot be rounded and gets a fixed number instead.
        meterHash.add ((std::uint64_t) (std::int64_t) (std::isfinite (db) ? std::lround (2.0 * db) : 32767));
    }
    if (metersHash != meterHash.h)
    {
        metersHash = meterHash.h;
        meters.repaint();
        ++repaintCounts.meters;
    }
}

// Builds the menu together with the function that handles the choice, without showing it; menu()
// does that. The ids are shared between the items and the switch below.
plugin::MenuWithAnswer Editor::makeMenu (bool setup)
{
    plugin::MenuWithAnswer result;
    auto& m = result.menu;
    if (setup)
    {
        m.addItem (1, "Reset to Vocal - Thick and Wide");
        m.addItem (2, "Mono Check", true, processor.readSettings().monoCheck);
        m.addSeparator();
        // Disabled items serve as lines of information and need no case in the switch.
        m.addItem (3, "Base delays 1-50 ms / Detune up to 25 cents", false);
        m.addItem (4, "Detune adds 0-40 ms read window + 2 samples", false);
        m.addItem (7, "Dry centre retained / Auto Gain: at most -3.01 dB", false);
    }
    else
    {
        m.addItem (5, "Load preset...");
        m.addItem (6, "Save preset...");
    }
    // The choice arrives after this function has returned, and the editor may have been closed by
    // then; the safe pointer turns null in that case.
    result.answer = [safe = juce::Component::SafePointer<Editor> (this)] (int id)
    {
        if (safe == nullptr)
            return;
        auto& editor = *safe;
        switch (id)
        {
            case 1:
                editor.processor.applyStyle (0);
                // Selected silently, since the style has just been applied and onChange would
                // apply it a second time.
                editor.presetBox.setSelectedId (1, juce::dontSendNotification);
                editor.referenceValues = editor.currentValues();
                break;
            case 2:
                // Reads the setting when the choice is made, not when the menu was built, so it
                // flips the current state.
                editor.setParameter (ids::monoCheck, editor.processor.readSettings().monoCheck ? 0.0f : 1.0f);
                break;
            case 5:
            case 6:
                editor.presetFile (id == 6);
                break;
            default:
                break;
        }
    };
    return result;
}

void Editor::menu (bool setup)
{
    plugin::showMenuAsync (makeMenu (setup), *this, &look);
}

std::function<void (const juce::File&)> Editor::presetFileCompletion (bool save)
{
    return [safe = juce::Component::SafePointer<Editor> (this), save] (const juce::File& file)
    {
        // A cancelled file dialog gives an empty file, which ends here with the status text
        // unchanged.
        if (safe == nullptr || file == juce::File())
            return;
        // Both calls return the text for the status line. Loading leaves referenceValues alone, so
        // if a style was selected and the loaded values differ from it, the next tick shows
        // "Custom".
        const auto report =
            save ? presetfile::save (safe->processor, file) : presetfile::load (safe->processor, file);
        safe->statusLabel.setText (report, juce::dontSendNotification);
    };
}

void Editor::presetFile (bool save)
{
    const auto initial =
        juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Doubler.qdbl");
    // Destroys the previous chooser before the next is made; the assignment alone would do it in
    // the opposite order and have two at once.
    chooser.reset();
    chooser = std::make_unique<juce::FileChooser> (save ? "Save Doubler preset" : "Load Doubler preset",
                                                   initial, "*.qdbl", true);
    const auto modes =
        save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                   juce::FileBrowserComponent::warnAboutOverwriting
             : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    // Returns at once, so the chooser lives in a member until the dialog is finished. The callback
    // carries its own completion function, which checks that the editor still exists.
    chooser->launchAsync (modes, [done = presetFileCompletion (save)] (const juce::FileChooser& finished)
                          { done (finished.getResult()); });
}
} // namespace corvane::doubler
