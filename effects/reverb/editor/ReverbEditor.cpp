/*
 * Builds the editor's controls, ties them to the processor's parameters and presets, lays them
 * out, and repaints what changes. Constant tables hold titles, parameter ids and positions, and
 * are matched by index with the arrays of controls, so a table and its array must change together.
 * Clicks and menu answers go through setParameterValue, while knobs, bypass and freeze use
 * attachments. A timer gathers meters, spectrum, measurement and scope progress, and compares a
 * text signature of the whole state, so changes made by the host or automation reach the screen
 * too. The measuring worker runs on its own thread from construction until the destructor stops
 * it.
 */
#include "effects/reverb/editor/ReverbEditor.h"

#include "design/kit/StyleContext.h"
#include "effects/reverb/ReverbParameters.h"
#include "plugin/drawing/FacePainters.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/editor/ChoiceMenus.h"
#include "plugin/presets/PresetBrowserModel.h"
#include "plugin/presets/PresetButtons.h"

#include <cmath>

namespace corvane::reverb
{
namespace
{
// One tick is about 67 ms. Per-tick amounts such as meterFallDb depend on this rate.
constexpr int timerHz = 15;
// The fall is per timer tick: 1.2 dB × 15 is 18 dB a second, so a full-scale peak takes 80 ticks,
// over 5 s, to reach the floor.
constexpr float meterFloorDb = -96.0f, meterFallDb = 1.2f;
// One band for each unit of the display plot's width of 478.
constexpr int spectrumBands = 478;
// Pixels of mouse travel that take a knob through its full range.
constexpr float dragSensitivity = 220.0f;

/** A secondary knob: its parameter, title, centre, square and dome, and the switch it turns on. */
struct LiveSliderRow
{
    const char* id;
    const char* title;
    float centreX, centreY, ring, dome;
    const char* section; ///< empty: none
};

// Row i describes liveSliders[i]. modDepth appears twice, so two knobs share that parameter and
// each follows the other through its own attachment.
constexpr LiveSliderRow liveRows[] = {
    { ids::output, "Output", 924.5f, 131.5f, 97.0f, 75.0f, "" },
    { ids::brightness, "Brightness", 930.0f, 407.0f, 30.0f, 22.0f, ids::toneOn },
    { ids::modDepth, "Mod Depth", 983.0f, 407.0f, 30.0f, 22.0f, ids::modOn },
    { ids::hpf, "HPF", 882.0f, 472.0f, 30.0f, 22.0f, ids::toneOn },
    { ids::lpf, "LPF", 948.0f, 472.0f, 30.0f, 22.0f, ids::toneOn },
    { ids::air, "Air", 1014.0f, 472.0f, 30.0f, 22.0f, ids::toneOn },
    { ids::earlyLevel, "Early level", 240.0f, 581.0f, 36.0f, 26.0f, ids::earlyOn },
    { ids::earlySize, "Early size", 284.0f, 581.0f, 36.0f, 26.0f, ids::earlyOn },
    { ids::earlySpread, "Early spread", 328.0f, 581.0f, 36.0f, 26.0f, ids::earlyOn },
    { ids::diffusion, "Diffusion", 453.5f, 583.5f, 41.0f, 30.0f, "" },
    { ids::modRate, "Modulation rate", 585.5f, 583.5f, 41.0f, 30.0f, ids::modOn },
    { ids::modDepth, "Modulation depth", 639.5f, 583.5f, 41.0f, 30.0f, ids::modOn },
    { ids::modStereo, "Modulation stereo", 693.5f, 583.5f, 41.0f, 30.0f, ids::modOn },
    { ids::duck, "Duck", 771.5f, 583.5f, 41.0f, 30.0f, "" },
    { ids::duckAttack, "Duck attack", 823.5f, 583.5f, 41.0f, 30.0f, "" },
    { ids::duckRelease, "Duck release", 875.5f, 583.5f, 41.0f, 30.0f, "" },
};

/** The main knobs' parameters, titles and squares, with their dome ratios. */
struct MainSliderRow
{
    const char* id;
    const char* title;
    float x, y, side, domeRatio;
};

// Row i describes mainSliders[i]. Unlike liveRows, x and y are the top left corner of the square,
// not its centre.
constexpr MainSliderRow mainRows[] = {
    { ids::decay, "Decay", 908.0f, 267.0f, 37.0f, 0.7297297f },
    { ids::size, "Size", 952.0f, 267.0f, 37.0f, 0.73f },
    { ids::damping, "Damping (Hz)", 861.0f, 392.0f, 30.0f, 0.7333333f },
    { ids::predelay, "Predelay (ms)", 865.0f, 267.0f, 37.0f, 0.7297297f },
    { ids::mix, "Wet mix", 944.0f, 526.0f, 72.0f, 0.75f },
    { ids::width, "Stereo width", 995.0f, 267.0f, 37.0f, 0.7297297f },
};

// A second knob for the decay parameter, apart from the one in mainRows.
const MainSliderRow tailRow { ids::decay, "Decay (tail)", 379.0f, 563.0f, 41.0f, 0.7317073f };

/** What a double-click returns a secondary knob to. */
float resetValueOf (const juce::String& id)
{
    // These values are kept here by hand in plain units. A knob added to liveRows without an entry
    // here would return to 0 on a double-click, clamped to its range.
    static const std::pair<const char*, float> defaults[] = {
        { ids::output, 0.0f },      { ids::diffusion, 70.0f },   { ids::brightness, 18.0f },
        { ids::hpf, 180.0f },       { ids::lpf, 9500.0f },       { ids::air, 22.0f },
        { ids::earlyLevel, -4.0f }, { ids::earlySize, 65.0f },   { ids::earlySpread, 100.0f },
        { ids::modDepth, 18.0f },   { ids::modRate, 0.32f },     { ids::modStereo, 100.0f },
        { ids::duck, 0.0f },        { ids::duckAttack, 250.0f }, { ids::duckRelease, 1.2f },
    };
    for (const auto& [name, value] : defaults)
        if (id == name)
            return value;
    return 0.0f;
}

// Any id but earlyRoom counts as modulation, so a chooser for another section needs its own case
// here.
const char* sectionOfChoice (const juce::String& id)
{
    return id == ids::earlyRoom ? ids::earlyOn : ids::modOn;
}

// Switches, titles and areas are parallel: index i in each belongs to sectionToggles[i].
const char* const sectionSwitches[] = { ids::earlyOn, ids::modOn, ids::toneOn };
const char* const sectionTitles[] = { "Early reflections on", "Modulation on", "Tone on" };
const juce::Rectangle<float> sectionToggleAreas[] = { { 196.0f, 485.0f, 18.0f, 18.0f },
                                                      { 601.5f, 485.0f, 18.0f, 18.0f },
                                                      { 682.6f, 485.0f, 18.0f, 18.0f } };
// The position of a title is the viewIndex its button sets, so the order must be that of the cases
// in paintDisplay.
const char* const viewTitles[] = { "Decay view", "Spectrum view", "Space view", "Impulse view" };
// buildPresets replaces the click handlers of the first three buttons by number, so this order
// must not change on its own.
const char* const presetTitles[] = { "Previous preset", "Next preset", "Choose preset", "Save preset" };
const juce::Rectangle<float> presetAreas[] = { { 748.0f, 4.0f, 32.0f, 38.0f },
                                               { 968.0f, 4.0f, 30.0f, 38.0f },
                                               { 783.0f, 4.0f, 176.0f, 38.0f },
                                               { 1001.0f, 9.0f, 32.0f, 29.0f } };
// Paired by index with presetCategoryKeys(): the label is what a screen reader announces, the key
// is what filters the presets.
const char* const categoryAccessibleLabels[] = { "All",    "Hall",    "Plate",     "Room",        "Chamber",
                                                 "Spring", "Ambient", "Cinematic", "User presets" };

// Stereo fields of the Decay and Space views, grown by a dot.
const juce::Rectangle<float> decayFieldArea { 718.0f, 123.0f, 99.0f, 99.0f };
// The circle's centre (454, 238) and radius 82 from paintDisplay plus 2 on each side: 454 - 84 =
// 370 and 2 × 84 = 168. If the field moves or grows, dots outside this area would not be
// refreshed.
const juce::Rectangle<float> spaceFieldArea { 370.0f, 154.0f, 168.0f, 168.0f };

// The slider keeps only a pointer to the look, which is why the destructor has to clear it from
// every child.
void setUpKnob (juce::Slider& slider, const juce::String& title, juce::LookAndFeel& look)
{
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setMouseDragSensitivity ((int) dragSensitivity);
    slider.setLookAndFeel (&look);
    slider.setTitle (title);
}
} // namespace

// The worker's thread is started in the initialiser list, so a measurement can be under way before
// any control exists. workerStarted only gives that call its place in the list.
Editor::Editor (Processor& owner)
    : AudioProcessorEditor (owner)
    , processor (owner)
    , worker (owner)
    , workerStarted (worker.startThread (juce::Thread::Priority::low))
{
    juce::ignoreUnused (workerStarted);
    lookScope.emplace (*this);
    sizeKeeper.emplace (
        *this, processor.parameterState(),
        plugin::EditorSize::Limits { defaultWidth, defaultHeight, 788, 525, 2100, 1400, true });

    auto& state = processor.parameterState();
    for (size_t i = 0; i < mainSliders.size(); ++i)
    {
        setUpKnob (mainSliders[i], mainRows[i].title, look);
        addAndMakeVisible (mainSliders[i]);
        mainAttachments[i] = kit::makeSliderAttachment (state, mainRows[i].id, mainSliders[i]);
    }
    setUpKnob (tailDecaySlider, tailRow.title, look);
    addAndMakeVisible (tailDecaySlider);
    tailDecayAttachment = kit::makeSliderAttachment (state, tailRow.id, tailDecaySlider);

    bypassToggle.setLookAndFeel (&look);
    bypassToggle.setTitle ("Bypass");
    bypassToggle.setTooltip ("Bypass");
    addAndMakeVisible (bypassToggle);
    bypassAttachment = kit::PolledButtonAttachment::attach (state, ids::bypass, bypassToggle);

    buildLiveControls();
    buildPresets();
    // JUCE calls resized when the size changes, which doesn't cover controls added afterwards, so
    // they are placed here once.
    resized();
    // Each tick reads the preset library through signature(), so buildPresets must have run before
    // the first one.
    startTimerHz (timerHz);
}

Editor::~Editor()
{
    // First, so that no tick runs on a half-dismantled editor.
    stopTimer();
    // Every control is a direct child.
    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);
    sizeKeeper.reset();
    lookScope.reset();
    // Attachments listen to both a control and the parameter state, so they are released here
    // while both still exist.
    bypassAttachment.reset();
    tailDecayAttachment.reset();
    for (auto& attachment : mainAttachments)
        attachment.reset();
    freezeAttachment.reset();
    for (auto& attachment : liveAttachments)
        attachment.reset();
    // The worker was given the processor and has its own thread, so it is stopped here before the
    // members are destroyed.
    worker.stop();
}

// Creates the controls beyond the main knobs, tail decay and bypass. Handlers capture their ids by
// value because they run long after this function and its loop variables are gone.
void Editor::buildLiveControls()
{
    auto& state = processor.parameterState();
    for (size_t i = 0; i < liveSliders.size(); ++i)
    {
        const auto& row = liveRows[i];
        auto& slider = liveSliders[i];
        setUpKnob (slider, row.title, look);
        addAndMakeVisible (slider);
        kit::resetSliderAttachment (liveAttachments[i],
                                    [&] { return kit::makeSliderAttachment (state, row.id, slider); });
        // After the attachment: the slider's range must hold the value first.
        slider.setDoubleClickReturnValue (true, resetValueOf (row.id));
        // Taking hold of a knob switches on the section it belongs to, so dragging HPF with the
        // tone section off also sets toneOn to 1. Knobs without a section skip this.
        if (juce::String (row.section).isNotEmpty())
            slider.onDragStart = [this, section = juce::String (row.section)]
            { setParameterValue (section, 1.0f); };
    }

    freezeToggle.getProperties().set ("freeze", true);
    freezeToggle.setTitle ("Freeze");
    freezeToggle.setLookAndFeel (&look);
    addAndMakeVisible (freezeToggle);
    freezeAttachment = kit::PolledButtonAttachment::attach (state, ids::freeze, freezeToggle);

    for (size_t i = 0; i < sectionToggles.size(); ++i)
    {
        auto& toggle = sectionToggles[i];
        toggle.setTitle (sectionTitles[i]);
        toggle.setLookAndFeel (&look);
        addAndMakeVisible (toggle);
        // Flips the parameter's own value, not the button's toggle state, so the click is right
        // even if the host has changed the switch since.
        toggle.onClick = [this, id = juce::String (sectionSwitches[i])]
        { setParameterValue (id, parameterValue (id) > 0.5f ? 0.0f : 1.0f); };
    }

    for (size_t k = 0; k < viewButtons.size(); ++k)
    {
        auto& tab = viewButtons[k];
        tab.setTitle (viewTitles[k]);
        tab.setLookAndFeel (&look);
        addAndMakeVisible (tab);
        // The view is not a parameter. This repaints the display at once; the next tick then finds
        // viewIndex changed in the signature and repaints everything.
        tab.onClick = [this, k]
        {
            viewIndex = (int) k;
            repaintReference (displayArea);
        };
    }

    const char* const mixTitles[] = { "Pre mix", "Post mix" };
    for (size_t i = 0; i < mixPointButtons.size(); ++i)
    {
        auto& button = mixPointButtons[i];
        button.setTitle (mixTitles[i]);
        button.setLookAndFeel (&look);
        addAndMakeVisible (button);
        // Both buttons write one parameter: "Pre mix" sets outputPre to 1 and "Post mix" sets it
        // to 0. Pressing the one already in force changes nothing.
        button.onClick = [this, value = i == 0 ? 1.0f : 0.0f] { setParameterValue (ids::outputPre, value); };
    }

    // Wires a previous, choose and next trio to one choice parameter. The handlers copy the id and
    // the item list, but keep a pointer to the middle button as the menu's anchor, so the array
    // must stay where it is; both are members of the editor.
    const auto wireChooser = [this] (std::array<juce::TextButton, 3>& buttons, const juce::String& id,
                                     const juce::StringArray& items, const juce::String& name)
    {
        const char* const prefixes[] = { "Previous ", "Choose ", "Next " };
        for (size_t i = 0; i < buttons.size(); ++i)
        {
            buttons[i].setTitle (prefixes[i] + name);
            buttons[i].setLookAndFeel (&look);
            addAndMakeVisible (buttons[i]);
        }
        buttons[0].onClick = [this, id, items] { stepChoice (id, items, -1); };
        buttons[1].onClick = [this, id, items, anchor = &buttons[1]] { chooseFrom (id, items, *anchor); };
        buttons[2].onClick = [this, id, items] { stepChoice (id, items, +1); };
    };
    wireChooser (roomChooser, ids::earlyRoom, roomNames(), "early reflections room");
    wireChooser (modeChooser, ids::modMode, modulationModeNames(), "modulation mode");
}

void Editor::buildPresets()
{
    // The editor takes ownership of the library and the compare slots; the controls below get
    // plain pointers, so neither may be replaced while the buttons are in use.
    auto made = processor.buildPresets();
    library = std::move (made.library);
    compare = std::move (made.compare);

    // Menus and dialogs can answer after the editor has closed; the SafePointer is null by then
    // and the call does nothing.
    const auto afterChange = [safe = juce::Component::SafePointer<Editor> (this)]
    {
        if (safe != nullptr)
            safe->presetChanged();
    };
    const presets::PresetControls controls { library.get(), compare.get(), nullptr, afterChange };
    for (size_t i = 0; i < presetButtons.size(); ++i)
    {
        auto& button = presetButtons[i];
        button.setTitle (presetTitles[i]);
        button.setLookAndFeel (&look);
        addAndMakeVisible (button);
        presets::wirePresetButton (button, presetTitles[i], *this, controls);
    }
    // Assigned after the loop so that these handlers replace any that wirePresetButton set. They
    // step only through presets matching the current search and category; the save button keeps
    // its wiring from the loop.
    presetButtons[0].onClick = [this]
    {
        if (library->previous (filteredPresets()))
            presetChanged();
    };
    presetButtons[1].onClick = [this]
    {
        if (library->next (filteredPresets()))
            presetChanged();
    };
    presetButtons[2].onClick = [this, afterChange]
    { presets::showPresetMenu (presetButtons[2], *library, afterChange, filteredPresets()); };

    const auto& keys = presetCategoryKeys();
    for (size_t i = 0; i < categoryButtons.size(); ++i)
    {
        auto& button = categoryButtons[i];
        button.setTitle (juce::String ("Category ") + categoryAccessibleLabels[i]);
        button.setLookAndFeel (&look);
        addAndMakeVisible (button);
        // Choosing a category loads no preset; it only changes what filteredPresets returns from
        // now on.
        button.onClick = [this, key = keys[(int) i]]
        {
            category = key;
            repaintReference (sidebarArea);
        };
    }

    searchField.setLookAndFeel (&look);
    searchField.setTitle ("Search presets");
    searchField.setMultiLine (false);
    searchField.setReturnKeyStartsNewLine (false);
    searchField.setBorder ({});
    searchField.setIndents (0, 0);
    searchField.setJustification (juce::Justification::centredLeft);
    // Return opens the preset menu, which is already narrowed to the text just typed.
    searchField.onReturnKey = [this] { presetButtons[2].triggerClick(); };
    searchField.onEscapeKey = [this] { searchField.clear(); };
    addAndMakeVisible (searchField);
    colourSearchField();

    shownPresetName = library->currentName();
}

// Worked out afresh on each call from the search text and category, so it cannot lag behind
// either.
std::vector<int> Editor::filteredPresets() const
{
    return presets::PresetBrowserModel::entriesInCategory (*library, searchField.getText(), category);
}

void Editor::presetChanged()
{
    shownPresetName = library->currentName();
    repaintAll();
}

void Editor::colourSearchField()
{
    const auto text = perk::faceColour ("--text");
    searchField.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    searchField.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    searchField.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    searchField.setColour (juce::TextEditor::textColourId, text);
    searchField.setColour (juce::TextEditor::highlightColourId,
                           perk::faceColour ("--value-arc").withAlpha (0.35f));
    searchField.setColour (juce::TextEditor::highlightedTextColourId, text);
    searchField.setColour (juce::CaretComponent::caretColourId, text);
    searchField.setTextToShowWhenEmpty ("Search presets...", perk::faceColour ("--muted"));
    // Colours reach text already typed only through applyColourToAllText.
    searchField.applyColourToAllText (text, true);
}

// The field stores its colours as values, so they must be read from the theme again when the look
// changes.
void Editor::lookAndFeelChanged()
{
    colourSearchField();
}

// Scales a rectangle of the reference layout to editor pixels: at a scale of 1.5 the bypass square
// at 1022, 58 with side 20 becomes 1533, 87 with side 30. Position and size are rounded
// separately, so a right or bottom edge may be a pixel away from its own rounded position.
juce::Rectangle<int> Editor::toEditor (juce::Rectangle<float> reference) const
{
    const auto s = scale();
    return { juce::roundToInt (reference.getX() * s), juce::roundToInt (reference.getY() * s),
             juce::roundToInt (reference.getWidth() * s), juce::roundToInt (reference.getHeight() * s) };
}

void Editor::placeAt (juce::Component& child, float x, float y, float width, float height)
{
    child.setBounds (toEditor ({ x, y, width, height }));
}

// Arrows 13 wide at both ends, with the name between them after gaps of 5. For x 187 and width 163
// they span 187 to 200 and 337 to 350, with the name from 205 to 332.
void Editor::layoutChooser (std::array<juce::TextButton, 3>& buttons, float x, float width)
{
    placeAt (buttons[0], x, 625.0f, 13.0f, 26.0f);
    placeAt (buttons[1], x + 18.0f, 625.0f, width - 36.0f, 26.0f);
    placeAt (buttons[2], x + width - 13.0f, 625.0f, 13.0f, 26.0f);
}

void Editor::resized()
{
    for (size_t i = 0; i < mainSliders.size(); ++i)
    {
        const auto& row = mainRows[i];
        placeAt (mainSliders[i], row.x, row.y, row.side, row.side);
        mainSliders[i].getProperties().set ("domeRatio", row.domeRatio);
    }
    placeAt (tailDecaySlider, tailRow.x, tailRow.y, tailRow.side, tailRow.side);
    tailDecaySlider.getProperties().set ("domeRatio", tailRow.domeRatio);
    for (size_t i = 0; i < liveSliders.size(); ++i)
    {
        const auto& row = liveRows[i];
        // Turns the centre into a corner: Output at 924.5, 131.5 with side 97 starts at 876, 83.
        placeAt (liveSliders[i], row.centreX - row.ring / 2.0f, row.centreY - row.ring / 2.0f, row.ring,
                 row.ring);
        // A ratio rather than a length, so it holds at every editor size; for Output it is 75 /
        // 97, about 0.77.
        liveSliders[i].getProperties().set ("domeRatio", row.dome / row.ring);
    }
    placeAt (bypassToggle, 1022.0f, 58.0f, 20.0f, 20.0f);
    placeAt (freezeToggle, 1016.0f, 396.0f, 22.0f, 22.0f);
    for (size_t i = 0; i < presetButtons.size(); ++i)
        presetButtons[i].setBounds (toEditor (presetAreas[i]));
    for (size_t k = 0; k < categoryButtons.size(); ++k)
        placeAt (categoryButtons[k], 11.0f, 167.0f + 30.1f * (float) k, 150.0f, 30.0f);
    placeAt (searchField, 32.0f, 133.0f, 125.0f, 27.0f);
    // The font size depends on the scale, and text already typed must change with it, not just
    // what is typed next.
    searchField.applyFontToAllText (kit::pluginUiFont (11.6f * scale(), false).getFont());
    for (size_t k = 0; k < viewButtons.size(); ++k)
        viewButtons[k].setBounds (toEditor (viewTabAreas[k]));
    for (size_t i = 0; i < sectionToggles.size(); ++i)
        sectionToggles[i].setBounds (toEditor (sectionToggleAreas[i]));
    placeAt (mixPointButtons[0], 927.0f, 623.0f, 54.0f, 28.0f);
    placeAt (mixPointButtons[1], 983.0f, 623.0f, 54.0f, 28.0f);
    layoutChooser (roomChooser, 187.0f, 163.0f);
    layoutChooser (modeChooser, 558.0f, 163.0f);
}

// Returns the plain value, such as Hz or a choice index, not the 0..1 form; an unknown id gives 0.
float Editor::parameterValue (const juce::String& id) const
{
    if (const auto* value = processor.parameterState().getRawParameterValue (id))
        return value->load();
    return 0.0f;
}

void Editor::setParameterValue (const juce::String& id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    // Compares in the 0..1 form that getValue uses. Leaving when nothing would change means that
    // grabbing a knob in a section already on sends the host no further change.
    if (parameter == nullptr || parameter->getValue() == parameter->convertTo0to1 (value))
        return;
    drawing::setParameterFromUi (processor, id, value, [this] { repaintAll(); });
}

void Editor::stepChoice (const juce::String& id, const juce::StringArray& items, int delta)
{
    const int n = items.size();
    if (n == 0)
        return;
    const int current = juce::roundToInt (parameterValue (id));
    // Wraps at both ends. With three items, stepping back from 0 gives (3 + 0 - 1) % 3 = 2, and
    // forward from 2 gives 6 % 3 = 0. The empty list has to leave earlier, as % 0 is undefined.
    setParameterValue (id, (float) (((n + current + delta) % n + n) % n));
    setParameterValue (sectionOfChoice (id), 1.0f);
}

plugin::MenuWithAnswer Editor::choiceMenu (const juce::String& id, const juce::StringArray& items)
{
    // The answer arrives after this call has returned, possibly after the editor has closed, hence
    // the SafePointer.
    return plugin::choiceMenu (*this, processor.parameterState(), id, items,
                               [safe = juce::Component::SafePointer<Editor> (this), id] (int result)
                               {
                                   if (safe != nullptr)
                                       safe->applyChoiceFromMenu (id, result);
                               });
}

void Editor::chooseFrom (const juce::String& id, const juce::StringArray& items, juce::Component& anchor)
{
    plugin::showMenuAsync (choiceMenu (id, items), anchor);
}

void Editor::applyChoiceFromMenu (const juce::String& id, int result)
{
    // A menu dismissed without a choice answers 0. Items count from 1, so answer 3 sets choice
    // index 2.
    if (result <= 0)
        return;
    setParameterValue (id, (float) (result - 1));
    setParameterValue (sectionOfChoice (id), 1.0f);
}

void Editor::repaintReference (juce::Rectangle<float> reference)
{
    const auto area = toEditor (reference);
    // The watcher, if set, receives the same pixel area that is about to be repainted.
    if (repaintWatch)
        repaintWatch (area);
    repaint (area);
}

void Editor::repaintAll()
{
    if (repaintWatch)
        repaintWatch (getLocalBounds());
    repaint();
}

// A text that changes when the preset name, the view or a ranged parameter does. Values are
// written in 0..1 form with four decimals, so 0.50001 and 0.50002 look the same and cause no
// repaint.
juce::String Editor::signature() const
{
    auto text = library->currentName() + "|" + juce::String (viewIndex);
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            text << juce::String (ranged->getValue(), 4) << ",";
    return text;
}

void Editor::timerCallback()
{
    const auto before = meterLevels;
    dsp::HeldPeak* const peaks[] = { &processor.inputPeak, &processor.outputPeakLeft,
                                     &processor.outputPeakRight };
    for (size_t i = 0; i < meterLevels.size(); ++i)
    {
        // take() hands over the largest sample since the previous tick and starts anew, so a
        // second reader would steal peaks from this meter.
        const auto peak = peaks[i]->take();
        // A peak of 0 has no logarithm and goes straight to the floor. A peak of 0.5 gives about
        // -6 dB.
        const auto level = peak > 0.0f ? std::max (20.0f * std::log10 (peak), meterFloorDb) : meterFloorDb;
        // Rises at once but falls by at most 1.2 dB a tick: after -6 dB, silence shows -7.2 next.
        // Since level is never below the floor, neither is the result.
        meterLevels[i] = std::max (meterLevels[i] - meterFallDb, level);
    }

    bool spectrumChanged = false;
    if (viewIndex == 1)
    {
        const auto previous = spectrumLevels;
        // Only newly added bands start at -120; on later ticks the previous levels are still in
        // place when computeMagnitudes is called.
        spectrumLevels.resize ((size_t) spectrumBands, -120.0f);
        const auto now = juce::Time::getMillisecondCounter();
        // A tick of 0 marks that the spectrum was not shown last time. One timer period is assumed
        // then, instead of the whole time spent in another view.
        spectrumSeconds = lastSpectrumTick == 0 ? 0.066 : (double) (now - lastSpectrumTick) / 1000.0;
        lastSpectrumTick = now;
        processor.spectrum.computeMagnitudes (spectrumLevels.data(), spectrumLevels.size(), { 20.0, 20000.0 },
                                              spectrumSeconds);
        // The size differs on the first run, which counts as a change. Otherwise the loop stops at
        // the first band that moved by more than 0.02 dB.
        spectrumChanged = previous.size() != spectrumLevels.size();
        for (size_t i = 0; !spectrumChanged && i < previous.size(); ++i)
            spectrumChanged = std::abs (previous[i] - spectrumLevels[i]) > 0.02f;
    }
    else
        lastSpectrumTick = 0;

    // A settings change first alters the signature, and the full repaint shows the measuring note;
    // the new generation later brings the finished curve in through the display repaint below.
    const auto generation = worker.generation();
    const bool measured = generation != shownGeneration;
    shownGeneration = generation;
    const int scopeIndex = processor.scopeWriteIndex.load (std::memory_order_relaxed);
    const bool scopeMoved = scopeIndex != shownScopeIndex;
    shownScopeIndex = scopeIndex;

    auto current = signature();
    // The full repaint covers every smaller area below, so the tick can end here. The shown
    // generation and scope index are already stored, so the next tick won't report them again.
    if (current != stateSignature)
    {
        stateSignature = std::move (current);
        shownPresetName = library->currentName();
        repaintAll();
        return;
    }
    if (spectrumChanged || measured)
        repaintReference (displayArea);
    if (meterLevels != before)
        repaintReference (meterArea);
    // The stereo field follows the scope even when nothing else changed.
    if (scopeMoved && (viewIndex == 0 || viewIndex == 2))
        repaintReference (viewIndex == 0 ? decayFieldArea : spaceFieldArea);
}
} // namespace corvane::reverb
