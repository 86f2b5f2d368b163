/*
 * Builds the EQ's window, binds its controls to the processor's parameters and keeps the preset
 * browser, the undo history and the analyser settings in step with them. The constructor creates
 * the controls and lays them out last. One set of band controls serves all bands: selectBand
 * points it at another band and tells the curve view. Preset actions end in presetsChanged, which
 * rereads list and name, while the timer catches changes made elsewhere and repaints just the
 * areas they affect. Positions are in design units, scaled by the editor's width.
 */
#include "effects/eq/editor/EqEditor.h"

#include "design/kit/StyleContext.h"
#include "effects/eq/EqParameters.h"
#include "effects/eq/EqProcessor.h"
#include "effects/face/FaceEntries.h"
#include "plugin/drawing/BandParameterId.h"
#include "plugin/drawing/FacePainters.h"
#include "plugin/editor/EditorMenus.h"
#include "plugin/presets/PresetBrowserModel.h"
#include "plugin/presets/PresetButtons.h"

namespace corvane::eq
{
namespace resources
{
// Declared by hand, so the definition must keep this signature and namespace or the link fails.
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace
{
// The title also tells wirePresetButton which action to attach, and the order must match the first
// six areas in resized.
const std::array<const char*, 6> stripTitles { "Previous preset", "Next preset", "Choose preset",
                                               "Save preset",     "Compare A",   "Compare B" };
const std::array<const char*, 6> bandSuffixes { ids::bandOn,   ids::bandType, ids::bandFrequency,
                                                ids::bandGain, ids::bandQ,    ids::bandChannel };
constexpr int historyDepth = 100;
constexpr double historySettleMs = 300.0;

// Starts at 1 because a popup menu reports 0 when it is dismissed without a choice.
enum MoreChoice
{
    undoChoice = 1,
    redoChoice,
    copySlotChoice
};

juce::Rectangle<int> wholePixels (juce::Rectangle<float> area)
{
    return area.getSmallestIntegerContainer();
}
} // namespace

// The parameters that presets and the reset cover: five global ones and six for each band, 41 with
// six bands. Bypass and monitor are left out, so neither a reset nor a preset is meant to touch
// them.
std::vector<juce::String> presetParameterIds()
{
    std::vector<juce::String> list { ids::output, ids::saturation, ids::width, ids::autoGain, ids::analog };
    for (int band = 0; band < bandCount; ++band)
        for (const auto* suffix : bandSuffixes)
            list.push_back (plugin::bandParameterId (band, suffix));
    return list;
}

const char* findPresetResource (const char* name, int& size)
{
    return resources::getNamedResource (name, size);
}

// The order is that of the category buttons, which index this list; it must have an entry for each
// of them.
const juce::StringArray& presetCategories()
{
    static const juce::StringArray categories { "Clean", "Vintage", "Mastering", "Surgical",
                                                "Tube",  "Passive", "M/S",       "User" };
    return categories;
}

// Names a band by its type, and bells by their frequency. It walks up from band 0 because bells
// are numbered in order: with a bell at 500 Hz, a low shelf and a bell at 1 kHz, band 2 is "Bell
// 2". Whether a band is on makes no difference.
juce::String bandLabel (const juce::AudioProcessorValueTreeState& state, int band)
{
    const auto value = [&] (int b, const char* suffix)
    {
        const auto* p = state.getParameter (plugin::bandParameterId (b, suffix));
        return p != nullptr ? p->convertFrom0to1 (p->getValue()) : 0.0f;
    };
    int bells = 0;
    juce::String label;
    for (int b = 0; b <= band; ++b)
    {
        const auto hz = value (b, ids::bandFrequency);
        switch ((int) std::lround (value (b, ids::bandType)))
        {
            case 1:
                label = "Low Shelf";
                break;
            case 2:
                label = "High Shelf";
                break;
            case 3:
                label = "High Cut";
                break;
            case 4:
                label = "Low Cut";
                break;
            case 5:
                label = "Notch";
                break;
            default:
                // The counter advances only in the last branch, so "Air" and "Presence" bells use
                // up no number. The gap from 8 to 12 kHz counts as a plain bell, as does anything
                // below 3 kHz.
                label = hz >= 12000.0f                   ? "Air"
                        : hz >= 3000.0f && hz <= 8000.0f ? "Presence"
                                                         : "Bell " + juce::String (++bells);
                break;
        }
    }
    return label;
}

Editor::Editor (Processor& owner)
    : AudioProcessorEditor (owner)
    , processor (owner)
    , lookScope (*this)
    , curveView (owner)
{
    // copySettings and pasteSettings reach the clipboard through these two functions, so they can
    // be replaced.
    putOnClipboard = [] (const juce::String& text) { juce::SystemClipboard::copyTextToClipboard (text); };
    readClipboard = [] { return juce::SystemClipboard::getTextFromClipboard(); };
    auto& state = processor.parameterState();
    // The face covers the editor with opaque paint.
    backdropCache.opaque = true;

    sizeKeeper.emplace (
        *this, state,
        plugin::EditorSize::Limits { defaultWidth, defaultHeight, 788, 525, 2100, 1400, false });

    addAndMakeVisible (curveView);
    curveView.onBandSelected = [this] (int band) { selectBand (band); };
    // The face under the view, so that the view's picture is opaque and the face skips its area.
    curveView.setBackground (
        [this] (juce::Graphics& g) {
            // Shifted by the view's own position, so the part of the face that lies under the view
            // lands at its origin: for a view at (220, 126) the face is drawn from (-220, -126).
            backdropCache.drawAligned (g, { (float) -curveView.getX(), (float) -curveView.getY() });
        },
        [this] { return backdropCache.alignedKey; });

    // The order is that of the type values in bandLabel, where 3 and 4 are called High Cut and Low
    // Cut. Item ids start at 1 because a combo box reserves 0 for no selection.
    typeBox.addItemList ({ "Bell", "Low shelf", "High shelf", "Low pass", "High pass", "Notch" }, 1);
    typeBox.setLookAndFeel (&look);
    addAndMakeVisible (typeBox);

    for (int j = 0; j < bandCount; ++j)
    {
        auto& button = bandButtons[(size_t) j];
        button.setButtonText ("Band " + juce::String (j + 1));
        button.setLookAndFeel (&look);
        button.onClick = [this, j] { selectBand (j); };
        addAndMakeVisible (button);
        auto& on = bandSwitches[(size_t) j];
        on.setLookAndFeel (&look);
        on.setTitle ("Band " + juce::String (j + 1) + " on");
        addAndMakeVisible (on);
        buttonAttachments.push_back (
            kit::PolledButtonAttachment::attach (state, plugin::bandParameterId (j, ids::bandOn), on));
    }

    const std::array<const char*, 4> knobTitles { "Frequency", "Gain", "Q", "Output" };
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        setupKnob (knobs[i], knobTitles[i]);
        addAndMakeVisible (knobs[i]);
    }
    knobs[1].getProperties().set ("bipolar", true);
    knobs[3].getProperties().set ("bipolar", true);
    knobs[3].getProperties().set ("domeRatio", 0.78125);
    // Output has one parameter for good. The first three knobs follow the selected band and are
    // attached in bindSelectedBand.
    sliderAttachments.push_back (kit::makeSliderAttachment (state, ids::output, knobs[3]));

    bypassButton.setButtonText ("Bypass");
    bypassButton.setClickingTogglesState (true);
    bypassButton.setLookAndFeel (&look);
    addAndMakeVisible (bypassButton);
    buttonAttachments.push_back (kit::PolledButtonAttachment::attach (state, ids::bypass, bypassButton));

    const std::array<const char*, 2> toneIds { ids::saturation, ids::width };
    const std::array<const char*, 2> toneTitles { "Saturation", "Stereo Width" };
    for (size_t i = 0; i < toneKnobs.size(); ++i)
    {
        setupKnob (toneKnobs[i], toneTitles[i]);
        toneKnobs[i].getProperties().set ("domeRatio", 0.75);
        addAndMakeVisible (toneKnobs[i]);
        sliderAttachments.push_back (kit::makeSliderAttachment (state, toneIds[i], toneKnobs[i]));
    }
    toneKnobs[1].getProperties().set ("bipolar", true);

    const std::array<const char*, 2> switchIds { ids::autoGain, ids::analog };
    const std::array<const char*, 2> switchTitles { "Auto Gain", "Analog" };
    for (size_t i = 0; i < switches.size(); ++i)
    {
        switches[i].getProperties().set ("pill", true);
        switches[i].setLookAndFeel (&look);
        switches[i].setTitle (switchTitles[i]);
        addAndMakeVisible (switches[i]);
        buttonAttachments.push_back (kit::PolledButtonAttachment::attach (state, switchIds[i], switches[i]));
    }

    const std::array<const char*, 3> analyserTitles { "Spectrum", "Pre", "Post" };
    for (size_t k = 0; k < analyserButtons.size(); ++k)
    {
        auto& button = analyserButtons[k];
        button.setButtonText (analyserTitles[k]);
        button.setTitle (analyserTitles[k]);
        button.setLookAndFeel (&look);
        button.onClick = [this, k]
        {
            // These buttons don't toggle themselves; the flag is the state, and the face needs the
            // repaint to show it.
            flags[k] = !flags[k];
            applyAnalyserState();
            saveAnalyzerSettings();
            repaint();
        };
        addAndMakeVisible (button);
    }

    const std::array<const char*, 2> analyserKnobTitles { "Smoothing", "Range" };
    const std::array<double, 2> low { 0.0, 36.0 }, high { 100.0, 120.0 }, start { 60.0, 72.0 };
    for (size_t i = 0; i < analyserKnobs.size(); ++i)
    {
        auto& k = analyserKnobs[i];
        setupKnob (k, analyserKnobTitles[i]);
        k.getProperties().set ("domeRatio", 27.0 / 37.0);
        k.onValueChange = [this]
        {
            applyAnalyserState();
            saveAnalyzerSettings();
            repaint();
        };
        addAndMakeVisible (k);
        k.setRange (low[i], high[i], 1.0);
        k.setDoubleClickReturnValue (true, start[i]);
        // Set silently: a notification would run the handler above and save these starting values
        // over the stored ones before loadAnalyzerSettings has read them.
        k.setValue (start[i], juce::dontSendNotification);
    }

    // Loading changes the flags and knobs without notifying, so the curve view learns of them from
    // the second call.
    loadAnalyzerSettings();
    applyAnalyserState();

    const std::array<const char*, 3> monitorTitles { "Mono", "Stereo", "Delta" };
    // The buttons are not in the order of the parameter's values: Stereo, in the middle, is 0,
    // Mono is 1 and Delta is 2.
    const std::array<float, 3> monitorValues { 1.0f, 0.0f, 2.0f };
    for (size_t k = 0; k < monitorButtons.size(); ++k)
    {
        auto& button = monitorButtons[k];
        button.setButtonText (monitorTitles[k]);
        button.setTitle (monitorTitles[k]);
        button.setLookAndFeel (&look);
        button.onClick = [this, value = monitorValues[k]]
        {
            if (auto* monitor = processor.parameterState().getParameter (ids::monitor))
            {
                monitor->beginChangeGesture();
                monitor->setValueNotifyingHost (monitor->convertTo0to1 (value));
                monitor->endChangeGesture();
            }
            repaint();
        };
        addAndMakeVisible (button);
    }

    // Must come before the loop below, which should also reach the buttons created here.
    buildPresets();
    // The face draws the text buttons; their look adds only a focus ring inside their bounds, so
    // the paint can skip narrowing the clip to each of them.
    for (auto* child : getChildren())
        if (dynamic_cast<juce::TextButton*> (child) != nullptr &&
            dynamic_cast<perk::PerkLook*> (&child->getLookAndFeel()) != nullptr)
            child->setPaintingIsUnclipped (true);

    selectedBand = 0;
    curveView.setSelectedBand (0);
    bindSelectedBand();
    repaint();

    startTimer (50);
    // Lays out the children by hand, since those added after the last size change have no bounds
    // yet.
    resized();
}

Editor::~Editor()
{
    stopTimer();
    // If the window closes while the right button is held, the release never reaches the curve
    // view and the band would stay soloed in the processor.
    processor.soloBand().store (-1);
    // JUCE expects no component to refer to a look that is being destroyed, so the children let go
    // of it first.
    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);
}

void Editor::setupKnob (juce::Slider& slider, const juce::String& title)
{
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // A drag of 220 pixels covers the whole range.
    slider.setMouseDragSensitivity (220);
    slider.setLookAndFeel (&look);
    slider.setTitle (title);
}

// Appends a button that strip owns. The order of the calls decides the position, since resized
// pairs buttons and areas by index. The reference stays valid as strip grows, because the vector
// holds pointers.
juce::TextButton& Editor::stripButton (const juce::String& title)
{
    auto& button = *strip.emplace_back (std::make_unique<juce::TextButton>());
    button.setTitle (title);
    button.setLookAndFeel (&look);
    addAndMakeVisible (button);
    return button;
}

// Creates the library first, then the history on its parameters, then the buttons that use both.
// The rows are filled last, when the search field and the buttons exist.
void Editor::buildPresets()
{
    auto& state = processor.parameterState();
    presets = presets::buildProductPresets (state, presetParameterIds(), "EQ", mainFactoryPresets(),
                                            &findPresetResource);
    undoHistory =
        std::make_unique<presets::History> (presets.library->parameters, historyDepth, historySettleMs);

    // The callback may be called after the editor is gone; the safe pointer is null by then.
    const auto changed = [safe = juce::Component::SafePointer<Editor> (this)]
    {
        if (safe != nullptr)
            safe->presetsChanged();
    };
    const presets::PresetControls controls { presets.library.get(), presets.compare.get(), undoHistory.get(),
                                             changed };
    strip.clear();
    for (const auto* title : stripTitles)
        presets::wirePresetButton (stripButton (title), title, *this, controls);

    // These four follow the six titled buttons and take the last four areas in resized.
    stripButton ("Copy settings").onClick = [this] { copySettings(); };
    stripButton ("Paste settings").onClick = [this] { pasteSettings(); };
    stripButton ("Reset settings").onClick = [this] { resetSettings(); };
    auto& more = stripButton ("More");
    more.onClick = [this, &more] { showMoreMenu (more); };
    drawing::hook (more,
                   [safe = juce::Component::SafePointer<Editor> (this)] (int choice)
                   {
                       if (safe != nullptr && choice > 0)
                           safe->applyMoreMenuChoice (choice);
                   });

    for (int k = 0; k < (int) categoryButtons.size(); ++k)
    {
        auto& button = categoryButtons[(size_t) k];
        const auto& name = presetCategories()[k];
        button.setTitle (name == "User" ? "User presets" : name);
        button.setLookAndFeel (&look);
        button.onClick = [this, name]
        {
            // Pressing the active category again clears the filter. The scroll offset goes back to
            // 0 because it belonged to the previous list.
            category = category == name ? juce::String() : name;
            rowScrollOffset = 0;
            refreshPresetRows();
            repaint();
        };
        addAndMakeVisible (button);
    }

    for (int r = 0; r < (int) rowButtons.size(); ++r)
    {
        auto& button = rowButtons[(size_t) r];
        button.setTitle ("Preset");
        button.setLookAndFeel (&look);
        button.onClick = [this, r]
        {
            // Rows are fixed buttons over a scrolled list: with an offset of 3, row 2 loads the
            // sixth shown entry. Entries are indices into the library, not presets.
            const auto index = r + rowScrollOffset;
            if (index < (int) shownEntries.size() && presets.library->load (shownEntries[(size_t) index]))
                presetsChanged();
        };
        addAndMakeVisible (button);
    }

    searchField.setTitle ("Search presets");
    searchField.setMultiLine (false);
    searchField.setLookAndFeel (&look);
    searchField.onTextChange = [this]
    {
        rowScrollOffset = 0;
        refreshPresetRows();
        repaint();
    };
    searchField.onReturnKey = [this] { searchField.giveAwayKeyboardFocus(); };
    addAndMakeVisible (searchField);
    colourSearchField();

    refreshPresetRows();
    shownName = presets.library->currentName();
}

// Taking over the name here also keeps the next timer tick from repainting the editor for the same
// change.
void Editor::presetsChanged()
{
    refreshPresetRows();
    shownName = presets.library->currentName();
    repaint();
}

void Editor::colourSearchField()
{
    const auto text = perk::faceColour ("--text");
    // Background and outlines are transparent so that the face drawn beneath shows through.
    const auto clear = juce::Colours::transparentBlack;
    searchField.setColour (juce::TextEditor::backgroundColourId, clear);
    searchField.setColour (juce::TextEditor::outlineColourId, clear);
    searchField.setColour (juce::TextEditor::focusedOutlineColourId, clear);
    searchField.setColour (juce::TextEditor::textColourId, text);
    searchField.setColour (juce::TextEditor::highlightedTextColourId, text);
    searchField.setColour (juce::CaretComponent::caretColourId, text);
    searchField.setColour (juce::TextEditor::highlightColourId,
                           perk::faceColour ("--value-arc").withAlpha (0.35f));
    searchField.setTextToShowWhenEmpty ("Search presets...", perk::faceColour ("--muted"));
    // Setting the text colour affects text typed later; this recolours what is already in the
    // field.
    searchField.applyColourToAllText (text, true);
}

// The search field holds its colours itself, so they have to be set again when the theme changes.
void Editor::lookAndFeelChanged()
{
    lookScope.lookAndFeel().applyThemeColours();
    colourSearchField();
}

// Writes one line of JSON such as {"corvane": "EQ", "values": {...}}. The marker is what
// pasteSettings checks before it accepts a text. The var objects take over ownership of the two
// raw pointers.
void Editor::copySettings()
{
    auto* values = new juce::DynamicObject();
    // A snapshot is ordered by id, so the keys go in ascending.
    for (const auto& [id, value] : presets.library->parameters.capture())
        values->setProperty (id, value);
    auto* object = new juce::DynamicObject();
    object->setProperty ("corvane", "EQ");
    object->setProperty ("values", juce::var (values));
    putOnClipboard (juce::JSON::toString (juce::var (object), true, 15));
}

// Text that is not JSON, or lacks the marker, parses to something without the property and is
// ignored. Nothing is applied until the whole object has been read.
void Editor::pasteSettings()
{
    const auto parsed = juce::JSON::parse (readClipboard());
    if (parsed.getProperty ("corvane", {}).toString() != "EQ")
        return;
    auto* values = parsed.getProperty ("values", {}).getDynamicObject();
    if (values == nullptr)
        return;
    presets::ValueSnapshot snapshot;
    // Only numbers and booleans are taken, true as 1; strings and nested objects are skipped one
    // by one without rejecting the rest.
    for (const auto& property : values->getProperties())
        if (property.value.isDouble() || property.value.isInt() || property.value.isInt64() ||
            property.value.isBool())
            snapshot[property.name.toString()] = (float) (double) property.value;
    presets.library->parameters.apply (snapshot);
    presetsChanged();
}

void Editor::resetSettings()
{
    auto& state = processor.parameterState();
    for (const auto& id : presetParameterIds())
        if (auto* p = state.getParameter (id))
        {
            p->beginChangeGesture();
            p->setValueNotifyingHost (p->getDefaultValue());
            p->endChangeGesture();
        }
    presetsChanged();
}

// Reached from the band buttons and from a press in the curve view. The index is limited to the
// existing bands before the attachments are built from it.
void Editor::selectBand (int band)
{
    selectedBand = juce::jlimit (0, bandCount - 1, band);
    curveView.setSelectedBand (selectedBand);
    bindSelectedBand();
    repaint();
}

void Editor::bindSelectedBand()
{
    auto& state = processor.parameterState();
    // The old attachment has to go before the new one is made. Assigning alone would build the new
    // one first, and for a moment both would listen to the box, so showing the new band's type
    // could write it to the old band.
    typeAttachment.reset();
    typeAttachment = kit::PolledComboBoxAttachment::attach (
        state, plugin::bandParameterId (selectedBand, ids::bandType), typeBox);
    const std::array<const char*, 3> suffixes { ids::bandFrequency, ids::bandGain, ids::bandQ };
    for (size_t i = 0; i < bandAttachments.size(); ++i)
        kit::resetSliderAttachment (bandAttachments[i],
                                    [&] {
                                        return kit::makeSliderAttachment (
                                            state, plugin::bandParameterId (selectedBand, suffixes[i]),
                                            knobs[i]);
                                    });
}

void Editor::refreshPresetRows()
{
    shownEntries =
        presets::PresetBrowserModel::entriesInCategory (*presets.library, searchField.getText(), category);
    // Keeps the last page full: 23 entries allow offsets up to 13, and ten or fewer allow just 0.
    // Callers may therefore step the offset past either end and leave the limit to this line.
    rowScrollOffset = juce::jlimit (0, std::max ((int) shownEntries.size() - 10, 0), rowScrollOffset);
    for (int r = 0; r < (int) rowButtons.size(); ++r)
    {
        const auto index = r + rowScrollOffset;
        const bool shown = index < (int) shownEntries.size();
        // Rows past the end of the list are hidden, so they can't be clicked or focused.
        rowButtons[(size_t) r].setVisible (shown);
        if (shown)
            rowButtons[(size_t) r].setTitle (
                presets.library->entries[(size_t) shownEntries[(size_t) index]].name);
    }
}

void Editor::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const auto s = (float) getWidth() / designWidth;
    // Converted to the editor's coordinates, as JUCE passes wheel events from a child up to its
    // parent.
    const auto at = event.getEventRelativeTo (this).position;
    // The lower left corner, where the rows are. With ten entries or fewer there is nothing to
    // scroll and the event goes on to the base class.
    if (at.x <= 183.0f * s && at.y >= 455.0f * s && shownEntries.size() > 10)
    {
        // One row per event, however large the turn; a positive deltaY moves towards the start of
        // the list.
        rowScrollOffset += wheel.deltaY < 0.0f ? 1 : wheel.deltaY > 0.0f ? -1 : 0;
        refreshPresetRows();
        repaintDesign ({ 0.0f, 455.0f, 183.0f, 245.0f });
        return;
    }
    AudioProcessorEditor::mouseWheelMove (event, wheel);
}

juce::PopupMenu Editor::moreMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (undoChoice, "Undo", undoHistory->canUndo());
    menu.addItem (redoChoice, "Redo", undoHistory->canRedo());
    menu.addSeparator();
    // Slot 1 is B, so the item names the copy from the active slot to the other one.
    menu.addItem (copySlotChoice, presets.compare->activeSlot() == 1 ? "Copy B to A" : "Copy A to B");
    return menu;
}

// The menu returns at once and answers later, when the editor may already be closed; hence the
// safe pointer. A result of 0 means it was dismissed.
void Editor::showMoreMenu (juce::Button& button)
{
    plugin::showMenuAsync ({ moreMenu(),
                             [safe = juce::Component::SafePointer<Editor> (this)] (int result)
                             {
                                 if (safe != nullptr && result > 0)
                                     safe->applyMoreMenuChoice (result);
                             } },
                           button, &look);
}

void Editor::applyMoreMenuChoice (int choice)
{
    // The same millisecond clock as in timerCallback, because the history compares times from
    // both.
    const auto now = juce::Time::getMillisecondCounterHiRes();
    if (choice == undoChoice)
        undoHistory->undo (now);
    else if (choice == redoChoice)
        undoHistory->redo (now);
    else if (choice == copySlotChoice)
        presets.compare->copyToOther();
    presetsChanged();
}

// Expects five fields, for example "1,0,0,60,72": the three button flags, smoothing and range. Any
// other count, including a missing property, keeps the starting values. A field that is not a
// number reads as 0 and is then limited, so the range becomes 36.
void Editor::loadAnalyzerSettings()
{
    const auto parts = juce::StringArray::fromTokens (
        processor.parameterState().state.getProperty ("analyzer").toString(), ",", "");
    if (parts.size() != 5)
        return;
    for (int k = 0; k < 3; ++k)
        flags[(size_t) k] = parts[k].getIntValue() != 0;
    analyserKnobs[0].setValue (juce::jlimit (0, 100, parts[3].getIntValue()), juce::dontSendNotification);
    analyserKnobs[1].setValue (juce::jlimit (36, 120, parts[4].getIntValue()), juce::dontSendNotification);
}

void Editor::saveAnalyzerSettings()
{
    juce::StringArray parts;
    for (const bool flag : flags)
        parts.add (flag ? "1" : "0");
    for (const auto& k : analyserKnobs)
        parts.add (juce::String (juce::roundToInt (k.getValue())));
    // Stored as a property of the state tree, apart from the parameters, and without an undo
    // manager, so it makes no undo step there.
    processor.parameterState().state.setProperty ("analyzer", parts.joinIntoString (","), nullptr);
}

void Editor::applyAnalyserState()
{
    curveView.setSpectrumVisible (flags[0]);
    curveView.setPreVisible (flags[1]);
    curveView.setPostEmphasis (flags[2]);
    curveView.setRange ((float) analyserKnobs[1].getValue());
    curveView.setSmoothing ((float) analyserKnobs[0].getValue());
}

// Looks at direct children and returns the first match, or null. Titles that occur twice give the
// earlier child.
juce::Component* Editor::controlTitled (const juce::String& title)
{
    for (auto* child : getChildren())
        if (child->getTitle() == title)
            return child;
    return nullptr;
}

// The scale comes from the width alone and applies to both directions. Position and size are
// rounded separately.
void Editor::place (juce::Component& child, float x, float y, float w, float h)
{
    const auto s = (float) getWidth() / designWidth;
    child.setBounds (juce::roundToInt (s * x), juce::roundToInt (s * y), juce::roundToInt (s * w),
                     juce::roundToInt (s * h));
}

void Editor::repaintDesign (juce::Rectangle<float> design)
{
    const auto s = (float) getWidth() / designWidth;
    const auto area = wholePixels (design * s);
    // The watcher, when set, sees the area in whole editor pixels, just as it is passed to
    // repaint.
    if (repaintWatch)
        repaintWatch (area);
    repaint (area);
}

// May run before the constructor has finished, when strip can still be empty. The numbers must
// agree with what the face draws at the same places.
void Editor::resized()
{
    place (curveView, 220, 126, 618, 196);
    for (int j = 0; j < bandCount; ++j)
    {
        // Columns are 95.4 apart: the third starts at 189 + 190.8 = 379.8, so at pixel 380 when
        // the scale is 1.
        place (bandButtons[(size_t) j], 189 + 95.4f * j, 358, 91, 80);
        place (bandSwitches[(size_t) j], 197 + 95.4f * j, 422, 14, 14);
    }
    place (typeBox, 201, 450, 123, 23);
    for (int i = 0; i < 3; ++i)
        place (knobs[(size_t) i], 216 + 90.0f * i, 507, 64, 64);
    place (knobs[3], 880, 86, 96, 96);
    place (bypassButton, 560, 645, 67, 31);
    place (toneKnobs[0], 511, 518, 56, 56);
    place (toneKnobs[1], 585, 518, 56, 56);
    place (switches[0], 1001, 196, 30, 16);
    place (switches[1], 1001, 222, 30, 16);
    for (int k = 0; k < 3; ++k)
        place (monitorButtons[(size_t) k], 358 + 67.0f * k, 645, 67, 31);
    place (analyserButtons[0], 629, 122, 73, 31);
    place (analyserButtons[1], 705, 122, 39, 31);
    place (analyserButtons[2], 747, 122, 44, 31);

    // In the order of creation in buildPresets: the six titled buttons, then copy, paste, reset
    // and More.
    const std::array<juce::Rectangle<float>, 10> stripAreas { { { 748, 4, 34, 38 },
                                                                { 965, 4, 34, 38 },
                                                                { 785, 4, 175, 38 },
                                                                { 1001, 9, 32, 29 },
                                                                { 616, 451, 25, 22 },
                                                                { 644, 451, 25, 22 },
                                                                { 671, 451, 43, 22 },
                                                                { 717, 451, 46, 22 },
                                                                { 766, 451, 46, 22 },
                                                                { 815, 451, 27, 22 } } };
    for (size_t i = 0; i < strip.size() && i < stripAreas.size(); ++i)
        place (*strip[i], stripAreas[i].getX(), stripAreas[i].getY(), stripAreas[i].getWidth(),
               stripAreas[i].getHeight());
    for (int k = 0; k < 8; ++k)
        place (categoryButtons[(size_t) k], 11, 136 + 31.4f * k, 161, 31);
    for (int r = 0; r < 10; ++r)
        place (rowButtons[(size_t) r], 11, 463 + 18.4f * r, 161, 18);
    place (searchField, 32, 400, 130, 29);
    // The font does not scale with the bounds, so it is applied again for each size.
    searchField.applyFontToAllText (
        kit::pluginUiFont (11.6f * (float) getWidth() / designWidth, false).getFont());
    place (analyserKnobs[0], 933, 343, 37, 37);
    place (analyserKnobs[1], 990, 343, 37, 37);
}

float Editor::parameterValue (const char* id) const
{
    const auto* p = processor.parameterState().getParameter (id);
    return p != nullptr ? p->convertFrom0to1 (p->getValue()) : 0.0f;
}

void Editor::timerCallback()
{
    // Gives the history the current time on each tick, about 20 times a second.
    undoHistory->tick (juce::Time::getMillisecondCounterHiRes());
    if (const auto name = presets.library->currentName(); name != shownName)
    {
        shownName = name;
        repaint();
    }

    const auto before = heldLevels;
    const auto& peaks = processor.outputPeaks();
    const std::array<float, 2> peak { peaks.left.load(), peaks.right.load() };
    for (size_t i = 0; i < 2; ++i)
    {
        // A peak of 0.5 is about -6 dB. Zero has no logarithm and counts as -96 dB, the lowest
        // level shown.
        const auto l = peak[i] > 0.0f ? std::max (20.0f * std::log10 (peak[i]), -96.0f) : -96.0f;
        // Rises at once and falls by 1.2 dB per tick, about 24 dB a second. In silence it comes to
        // rest at -96 dB, after which nothing changes and the meter is no longer repainted.
        heldLevels[i] = std::max (heldLevels[i] - 1.2f, l);
    }

    double sum = 0.0;
    int k = 1;
    for (const auto* p : processor.getParameters())
        sum += (double) p->getValue() * k++;
    const bool valuesChanged = sum != lastValueSum || selectedBand != lastSelectedBand;
    lastValueSum = sum;
    lastSelectedBand = selectedBand;
    const bool levelsChanged = heldLevels != before;

    if (valuesChanged)
    {
        // Three areas instead of the whole face: the band section, the monitor and bypass row, and
        // a strip at the lower edge of the output knob. The curve view watches the bands with its
        // own timer.
        repaintDesign ({ 189, 358, 664, 237 });
        repaintDesign ({ 349, 639, 556, 43 });
        repaintDesign ({ 880, 178, 96, 14 });
    }
    if (levelsChanged)
        repaintDesign ({ 982, 80, 64, 108 });
}
} // namespace corvane::eq
