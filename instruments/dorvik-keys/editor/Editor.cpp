/*
 * Builds the editor's controls on one card component, connects them to the processor and keeps
 * both sides in step while the window is open. Parameter controls work through polled attachments,
 * while notes and the two wheels call the processor directly from their callbacks. State flows
 * back in timerCallback, which runs 20 times a second and reads wheel positions, sounding notes,
 * pack status and source levels. Values read there are written to the wheels without notification,
 * so they are not sent back as if the player had moved them. The destructor stops the timer first,
 * then releases whatever the player still holds and cuts the callbacks before the members go.
 */
#include "instruments/dorvik-keys/editor/Editor.h"

#include "design/tokens/Tokens.h"
#include "instrument/pages/ParameterAccess.h"
#include "instruments/dorvik-keys/KeysProcessor.h"
#include "plugin/presets/PresetBrowserModel.h"
#include "plugin/presets/PresetMenu.h"

#include <cmath>

namespace corvane::keys
{
namespace art
{
// Declared by hand, so the namespace and parameter types have to match the definition or the link
// fails.
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace
{
// A shared non-zero id makes the three mode buttons, all children of design, a JUCE radio group:
// turning one on turns the others off.
constexpr int modeRadioGroup = 7310;
// Each string is used three ways in the constructor: as the macro's id, as the parameter id it
// attaches to, and as its label with the first letter raised, so "wood" shows as "Wood". Renaming
// one here therefore also changes which parameter is bound.
constexpr std::array<const char*, 7> macroIds { "wood",   "warmth", "motion", "space",
                                                "attack", "tone",   "release" };
// Indexed by header chip number. There are four chips but three names, because chip 3 ("More")
// opens the pack browser; the order must follow headerCategoryButtons.
constexpr std::array<const char*, 3> headerCategories { "Pads", "Keys", "Textures" };

float pluginMetric (const char* name)
{
    return tokens::metric (name, {}, 1);
}

// A missing or empty resource gives a null image instead of a failure, so code that draws the
// result has to cope with an invalid juce::Image.
juce::Image embeddedImage (const char* name)
{
    int size = 0;
    const auto* data = art::getNamedResource (name, size);
    if (data == nullptr || size <= 0)
        return {};
    // The format is detected from the data itself, and data that cannot be decoded also ends as a
    // null image.
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

// Common set-up for the blend slider and both wheels. It has to run before their individual
// settings, because the wheels then replace this 0 to 100 range with their own.
void styleSlider (kit::ControlSlider& slider)
{
    slider.setRange (0.0, 100.0, 1.0);
    slider.setValue (50.0, juce::sendNotificationAsync);
    slider.setWantsKeyboardFocus (true);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}
} // namespace

Editor::Editor (Processor& owner)
    : juce::AudioProcessorEditor (owner)
    , processor (owner)
    , editorSize (*this, owner.parameterState(), { 880, 593, 604, 407, 1760, 1186, true })
{
    // 880 / 593 is about 1.484. The 604 × 407 and 1760 × 1186 sizes given to editorSize have the
    // same ratio to within rounding, so the ratio lock and those sizes do not pull against each
    // other.
    if (auto* bounds = getConstrainer())
        bounds->setFixedAspectRatio (880.0 / 593.0);
    auto& state = owner.parameterState();
    auto& library = owner.presetLibrary();

    keyboard.setComponentID ("keys.region.keyboard");

    sideArt = { embeddedImage ("sideleftlight_png"), embeddedImage ("sideleftdusk_png"),
                embeddedImage ("siderightlight_png"), embeddedImage ("siderightdark_png") };

    setComponentID ("keys.editor");
    setTitle ("Dorvik Keys");
    design.setComponentID ("keys.design");
    lookAndFeel.applyThemeColours();
    design.setLookAndFeel (&lookAndFeel);
    // The card itself ignores the mouse but its children do not, so a click on a bare part of the
    // card falls through to the editor.
    design.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (design);

    const std::array<std::pair<juce::Component*, const char*>, 6> regions {
        { { &header, "keys.region.header" },
          { &presetRegion, "keys.region.preset" },
          { &hero, "keys.region.hero" },
          { &artLeft, "keys.art.left" },
          { &artRight, "keys.art.right" },
          { &signature, "keys.region.signature" } }
    };
    // These regions are placed before the controls, which puts them at the back of the card, and
    // they let clicks through so they cannot block a control that shares their area.
    for (const auto& [component, id] : regions)
    {
        place (*component, id);
        component->setInterceptsMouseClicks (false, false);
    }
    artLeft.getProperties().set ("imageSlotWidth", 294);
    artLeft.getProperties().set ("imageSlotHeight", 430);
    artRight.getProperties().set ("imageSlotWidth", 190);
    artRight.getProperties().set ("imageSlotHeight", 430);

    // Header.
    place (presetBox, "keys.action.browser");
    place (previousButton, "keys.action.previous");
    place (nextButton, "keys.action.next");
    place (favouriteButton, "keys.action.favourite");
    place (settingsButton, "keys.action.settings");
    place (helpButton, "keys.action.help");
    presetBox.fontSize = pluginMetric ("type-lg");
    presetBox.ghost = true;
    previousButton.ghost = nextButton.ghost = true;
    previousButton.iconName = "previous";
    nextButton.iconName = "next";
    favouriteButton.ghost = true;
    favouriteButton.iconName = "heart";
    settingsButton.ghost = helpButton.ghost = true;
    settingsButton.iconAboveText = helpButton.iconAboveText = true;
    settingsButton.iconName = "settings";
    helpButton.iconName = "help";
    previousButton.setTitle ("Previous preset");
    nextButton.setTitle ("Next preset");

    // The chip's own text supplies its component id, so "Pads" becomes
    // "keys.preset.category.pads"; changing a caption changes the id too. The index is captured by
    // value because the callback outlives the loop.
    for (int i = 0; i < 4; ++i)
    {
        auto& chip = headerCategoryButtons[(size_t) i];
        const auto text = chip.getButtonText();
        chip.setComponentID ("keys.preset.category." + text.toLowerCase());
        chip.setTitle (text + " keyboard packs");
        chip.fontSize = pluginMetric ("text-category-size");
        chip.textInset = 0.0f;
        chip.ghost = true;
        chip.onClick = [this, i] { chooseHeaderCategory (i); };
        design.addAndMakeVisible (chip);
    }

    favouriteButton.setTitle ("Favourite preset");
    favouriteButton.setTooltip ("Favourite preset");
    presetBox.setTitle ("Choose preset");
    presetBox.setTooltip ("Choose a preset");
    helpButton.fontSize = settingsButton.fontSize = 14.0f;
    place (compareButton, "keys.action.compare");
    compareButton.setTitle ("Compare A/B");
    compareButton.setTooltip ("Compare A and B");
    compareButton.ghost = compareButton.alwaysOpaque = compareButton.iconAboveText = true;
    compareButton.iconName = "compare";

    compareState = std::make_unique<presets::CompareSlots> (library.parameters);
    // The caption is read back from activeSlot after the switch, so it shows the slot that is
    // really active. The preset name is refreshed as well, since the two slots may differ.
    compareButton.onClick = [this]
    {
        compareState->choose (compareState->activeSlot() == 0 ? 1 : 0);
        compareButton.setButtonText (compareState->activeSlot() == 1 ? "B" : "A");
        refreshPresetBox();
        repaint();
    };

    for (int j = 0; j < 2; ++j)
    {
        auto& row = layerPanels[(size_t) j];
        place (row, "keys.layer." + juce::String (j));
        // One painter serves both passes of a row: false draws what lies behind the child
        // controls, true what lies over them.
        row.paintBackground = [this, j] (juce::Graphics& g) { paintLayerRow (g, j, false); };
        row.paintOverlay = [this, j] (juce::Graphics& g) { paintLayerRow (g, j, true); };
        row.cacheKeySuffix = [this, j] { return layerPanelKey (j); };
    }

    place (keyboard, "keys.region.keyboard");
    // The last argument marks a release. A note-on passes the played velocity and false, a
    // note-off passes velocity 0 and true; the destructor uses the same form for a note still
    // held.
    keyboard.onNoteOn = [this] (int note, float velocity)
    { processor.pushNoteEvent (note, velocity, false); };
    keyboard.onNoteOff = [this] (int note) { processor.pushNoteEvent (note, 0.0f, true); };

    for (const auto* id : macroIds)
    {
        const juce::String label =
            juce::String (id).substring (0, 1).toUpperCase() + juce::String (id).substring (1);
        // The macros vector owns the dial, while design only keeps a plain pointer to it.
        // Allocating each one separately keeps its address valid when the vector grows.
        auto macro = std::make_unique<pilot::Macro> (id, label);
        macro->attach (state, id);
        design.addAndMakeVisible (*macro);
        macros.push_back (std::move (macro));
    }

    for (int i = 0; i < 3; ++i)
    {
        auto& mode = modeButtons[(size_t) i];
        const auto text = mode.getButtonText();
        mode.setComponentID ("keys.mode." + text.toLowerCase());
        mode.setTooltip (text + " voicing");
        mode.setWantsKeyboardFocus (true);
        mode.setTitle (text);
        mode.setClickingTogglesState (true);
        mode.setRadioGroupId (modeRadioGroup, juce::dontSendNotification);
        mode.fontSize = pluginMetric ("type-lg");
        mode.alwaysOpaque = true;
        mode.iconName = text.toLowerCase();
        mode.getProperties().set ("kit.role", "pill");
        // Electric (index 1) is lit as the starting choice. It stays lit if there is no "mode"
        // parameter; otherwise updateModeButtons replaces it with the parameter's value.
        mode.setToggleState (i == 1, juce::dontSendNotification);
        design.addAndMakeVisible (mode);
    }

    if (auto* modeParameter = state.getParameter ("mode"))
    {
        // The callback ignores the value it is handed and lets updateModeButtons read the
        // parameter again, so every route to the buttons uses the same conversion.
        modeAttachment = std::make_unique<kit::PolledParameterAttachment> (
            *modeParameter, [this] (float) { updateModeButtons(); }, state.undoManager);
        for (int i = 0; i < 3; ++i)
        {
            auto& mode = modeButtons[(size_t) i];
            // JUCE flips a clicked toggle button by itself. Running updateModeButtons on each
            // state change puts the lights back to what the parameter says.
            mode.onStateChange = [this] { updateModeButtons(); };
            mode.onClick = [this, i]
            {
                // The button index is passed as the plain mode value, the scale updateModeButtons
                // gets back from convertFrom0to1. The handler dereferences modeAttachment
                // unchecked, which holds because it is installed only in this branch, after the
                // attachment is made.
                plugin::setParameterWithGesture (*modeAttachment, (float) i);
                updateModeButtons();
            };
        }
        modeAttachment->poll();
        updateModeButtons();
    }

    for (auto* slider : { &blendSlider, &pitchWheel, &modWheel })
        styleSlider (*slider);
    place (blendSlider, "keys.blend");
    place (pitchWheel, "keys.wheel.pitch");
    place (modWheel, "keys.wheel.mod");
    blendSlider.setTitle ("Pure/Dream blend");
    blendSlider.setValue (50.0, juce::sendNotificationAsync);
    blendSlider.setTooltip ("Pure/Dream layer balance");
    blendSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    blendSlider.getProperties().set ("kit.role", "blend");
    blendSlider.getProperties().set ("corvaneBlend", true);
    blendAttachment = kit::makeSliderAttachment (state, "blend", blendSlider);
    pitchWheel.setTitle ("Pitch wheel");
    pitchWheel.setSliderStyle (juce::Slider::LinearVertical);
    // The 14-bit range of MIDI pitch bend. Its rest value is 8192, because 0 to 16383 has an even
    // number of steps and so no exact middle.
    pitchWheel.setRange (0.0, 16383.0, 1.0);
    pitchWheel.setValue (8192.0, juce::dontSendNotification);
    pitchWheel.setTooltip ("Pitch bend: two semitones");
    pitchWheel.getProperties().set ("kit.role", "wheel");
    modWheel.setTitle ("Modulation wheel");
    modWheel.setSliderStyle (juce::Slider::LinearVertical);
    modWheel.setRange (0.0, 127.0, 1.0);
    modWheel.setValue (0.0, juce::dontSendNotification);
    modWheel.setTooltip ("Motion modulation");
    modWheel.getProperties().set ("kit.role", "wheel");
    // Each notified change goes to the processor and is time-stamped, which lets timerCallback
    // bring the wheel back to rest when no drag end or key release does.
    pitchWheel.onValueChange = [this]
    {
        processor.setPitchWheel ((int) std::lround (pitchWheel.getValue()));
        pitchTouchedAt = juce::Time::getMillisecondCounter();
        pitchTouched = true;
    };
    // JUCE sliders also report a drag start and end around a scroll-wheel step. Noting whether a
    // button is really down tells a true drag from such a step, which would otherwise snap back to
    // centre at once.
    pitchWheel.onDragStart = [this]
    { pitchHeldByMouse = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown(); };
    pitchWheel.onDragEnd = [this]
    {
        if (!pitchHeldByMouse)
            return;
        // The notification from setValue runs onValueChange, which sets pitchTouched again. That
        // settles by itself: when the timer later sets 8192 once more the value is unchanged, so
        // no callback follows and the flag stays false.
        pitchTouched = false;
        pitchHeldByMouse = false;
        pitchWheel.setValue (8192.0, juce::sendNotificationSync);
    };
    modWheel.onValueChange = [this] { processor.setModWheel ((int) std::lround (modWheel.getValue())); };

    // Browser overlay.
    place (browserPanel, "keys.region.browser");
    place (settingsPanel, "keys.region.settings");
    place (helpPanel, "keys.region.help");
    const std::array<std::tuple<juce::Component*, const char*, const char*>, 7> browserChildren {
        { { &searchField, "keys.preset.search", "Search keyboard packs" },
          { &packSelect, "keys.pack.select", "Keyboard pack" },
          { &openButton, "keys.pack.open", "Open keyboard pack" },
          { &unloadButton, "keys.pack.unload", "Unload keyboard pack" },
          { &packFavouriteButton, "keys.pack.favourite", "Favourite pack" },
          { &statusLabel, "keys.status", "" },
          { &browserCloseButton, "keys.browser.close", "Close pack browser" } }
    };
    for (const auto& child : browserChildren)
    {
        auto* component = std::get<0> (child);
        component->setComponentID (std::get<1> (child));
        if (juce::String (std::get<2> (child)).isNotEmpty())
            component->setTitle (std::get<2> (child));
        browserPanel.addAndMakeVisible (*component);
    }
    packFavouriteButton.setTooltip ("Add the loaded pack to your favourites");
    packFavouriteButton.setClickingTogglesState (false);
    packFavouriteButton.onClick = [this] { toggleFavouritePack(); };
    browserPanel.paintBackground = [this] (juce::Graphics& g) { paintOverlayTexts (g, 0); };
    searchField.onTextChange = [this] { refreshPackChoices(); };
    packSelect.onChange = [this]
    {
        // Set while code changes the selection itself, so that the change does not load a pack.
        if (suppressPackChoice)
            return;
        // Item ids count from 1, because a JUCE combo box uses 0 for no selection, and they index
        // filteredPacks, whose entries index packs. With filteredPacks holding 4, 7, 9, id 3 reads
        // entry 2 and loads packs[9]. The browser closes only if loadPack succeeds.
        const int k = packSelect.getSelectedId();
        if (k >= 1 && k <= (int) filteredPacks.size() &&
            loadPack (packs[(size_t) filteredPacks[(size_t) k - 1]].path))
            showBrowser (false);
    };

    for (int k = 0; k < (int) packCategories.size(); ++k)
    {
        const juce::String category (packCategories[(size_t) k]);
        auto button = std::make_unique<pilot::Button> (category);
        button->setComponentID ("keys.category." + category.toLowerCase());
        button->setTitle (category + " keyboard packs");
        button->onClick = [this, k] { toggleCategoryFilter (k); };
        browserPanel.addAndMakeVisible (*button);
        categoryButtons.push_back (std::move (button));
    }

    presetBox.onClick = [this]
    {
        presets::showPresetMenu (
            presetBox, processor.presetLibrary(),
            [this]
            {
                refreshPresetBox();
                repaint();
            },
            presets::PresetBrowserModel::entriesInCategory (processor.presetLibrary(), {}, {}));
    };
    browserCloseButton.onClick = [this] { showBrowser (false); };
    settingsButton.onClick = [this] { showSettings (!settingsPanel.isVisible()); };
    settingsCloseButton.onClick = [this] { showSettings (false); };
    helpButton.onClick = [this] { showHelp (!helpPanel.isVisible()); };
    helpCloseButton.onClick = [this] { showHelp (false); };

    // Settings overlay.
    outputSlider.setComponentID ("keys.output");
    outputSlider.setTitle ("Output level");
    spanSelect.setComponentID ("keys.setting.keyboard-span");
    spanSelect.setTitle ("Keyboard range");
    settingsCloseButton.setComponentID ("keys.settings.close");
    settingsCloseButton.setTitle ("Close settings");
    settingsPanel.addAndMakeVisible (outputSlider);
    settingsPanel.addAndMakeVisible (spanSelect);
    settingsPanel.addAndMakeVisible (settingsCloseButton);
    // Item ids equal the key counts, so the selected id is the span itself with no lookup.
    spanSelect.addItem ("58 keys", 58);
    spanSelect.addItem ("61 keys", 61);
    spanSelect.addItem ("88 keys", 88);
    int span = state.state.getProperty ("keysKeyboardSpan", 58);
    // A stored span that is not one of the offered sizes falls back to 58; 76, for example,
    // becomes 58. The selection is then set silently and applyKeyboardSpan is called directly.
    if (span != 61 && span != 88)
        span = 58;
    spanSelect.setSelectedId (span, juce::dontSendNotification);
    spanSelect.onChange = [this] { applyKeyboardSpan(); };
    applyKeyboardSpan();
    settingsPanel.paintBackground = [this] (juce::Graphics& g) { paintOverlayTexts (g, 1); };

    // Help overlay.
    helpCloseButton.setComponentID ("keys.help.close");
    helpCloseButton.setTitle ("Close help");
    helpPanel.addAndMakeVisible (helpCloseButton);
    helpPanel.paintBackground = [this] (juce::Graphics& g) { paintOverlayTexts (g, 2); };

    outputSlider.setWantsKeyboardFocus (true);
    outputSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    outputSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 90, 28);
    outputSlider.setTooltip ("Output level in decibels");
    outputAttachment = kit::makeSliderAttachment (state, "output", outputSlider);

    for (int j = 0; j < 2; ++j)
    {
        auto& row = layerPanels[(size_t) j];
        const juce::String letter = j == 0 ? "A" : "B";
        auto& layerSwitch = layerSwitches[(size_t) j];
        auto& slider = layerSliders[(size_t) j];
        row.addAndMakeVisible (layerSwitch);
        row.addAndMakeVisible (slider);
        for (int side = 0; side < 2; ++side)
        {
            auto& nav = layerNavButtons[(size_t) (j * 2 + side)];
            nav.ghost = nav.alwaysOpaque = true;
            nav.iconName = side == 0 ? "previous" : "next";
            nav.iconSize = 8.0f;
            nav.setEnabled (false);
            nav.setWantsKeyboardFocus (false);
            nav.setTooltip ("Source choice is not connected yet");
            nav.setTitle ((side == 0 ? "Previous layer " : "Next layer ") + letter + " source");
            nav.setComponentID ("keys.layer." + juce::String (j) + (side == 0 ? ".previous" : ".next"));
            row.addAndMakeVisible (nav);
        }
        layerSwitch.setComponentID ("keys.layer." + juce::String (j) + ".enabled");
        layerSwitch.setTitle ("Enable layer " + letter);
        layerSwitch.setButtonText ({});
        layerSwitchAttachments[(size_t) j] =
            kit::PolledButtonAttachment::attach (state, melodic::sourceEnabledId ((size_t) j), layerSwitch);
        slider.setComponentID ("keys.layer." + juce::String (j) + ".gain");
        slider.setName ("Layer " + letter + " level");
        slider.setTitle ("Layer " + letter + " level");
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setTooltip ("Layer level in decibels");
        slider.setWantsKeyboardFocus (true);
        slider.getProperties().set ("corvaneIdentity", j == 0 ? 2 : 4);
        layerSliderAttachments[(size_t) j] =
            kit::makeSliderAttachment (state, melodic::sourceGainId ((size_t) j), slider);
    }

    openButton.onClick = [this] { openPackChooser(); };
    unloadButton.onClick = [this] { unloadPack(); };
    previousButton.onClick = [this]
    {
        auto& presets = processor.presetLibrary();
        // The library reports whether it moved to another preset, so the name and face are
        // refreshed only when something changed.
        if (presets.previous (presets::PresetBrowserModel::entriesInCategory (presets, {}, {})))
        {
            refreshPresetBox();
            repaint();
        }
    };
    nextButton.onClick = [this]
    {
        auto& presets = processor.presetLibrary();
        if (presets.next (presets::PresetBrowserModel::entriesInCategory (presets, {}, {})))
        {
            refreshPresetBox();
            repaint();
        }
    };
    favouriteButton.onClick = [this]
    {
        auto& presets = processor.presetLibrary();
        if (presets.current < 0)
            return;
        presets.toggleFavourite (presets.current);
        refreshPresetBox();
    };

    browserPanel.setVisible (false);
    settingsPanel.setVisible (false);
    helpPanel.setVisible (false);
    // JUCE can call resized and lookAndFeelChanged while the constructor is still adding children,
    // so this flag turns true only once every control and callback exists. The explicit calls
    // after it then bring the look, the pack state and the layout up to date.
    constructed = true;
    lookAndFeelChanged();
    refreshPackState();
    resized();
    startTimerHz (20);
}

// Leaves the processor with the pitch wheel at rest and no on-screen key held, so closing the
// window in the middle of a gesture cannot leave a bent or hanging note.
Editor::~Editor()
{
    stopTimer();
    processor.setPitchWheel (8192);
    if (keyboard.heldNote >= 0)
    {
        // The number is copied first because heldNote is cleared before the release is sent.
        const int held = keyboard.heldNote;
        keyboard.heldNote = -1;
        processor.pushNoteEvent (held, 0.0f, true);
        keyboard.repaint();
    }
    keyboard.onNoteOn = nullptr;
    keyboard.onNoteOff = nullptr;
    pitchWheel.onValueChange = nullptr;
    pitchWheel.onDragStart = nullptr;
    pitchWheel.onDragEnd = nullptr;
    modWheel.onValueChange = nullptr;
    // The mode handlers go before modeAttachment is reset, since onClick dereferences it.
    for (auto& mode : modeButtons)
    {
        mode.onClick = nullptr;
        mode.onStateChange = nullptr;
    }
    modeAttachment.reset();
    blendAttachment.reset();
    // Members are destroyed in reverse order of declaration, so lookAndFeel goes before design.
    // Without this, design would still point at it, which JUCE forbids.
    design.setLookAndFeel (nullptr);
}

// Falls back to the component's name for its accessible title, unless a title was already set;
// callers may still override it afterwards. Call order is also stacking order, with later
// components in front.
void Editor::place (juce::Component& component, const juce::String& id)
{
    component.setComponentID (id);
    if (component.getTitle().isEmpty() && component.getName().isNotEmpty())
        component.setTitle (component.getName());
    design.addAndMakeVisible (component);
}

void Editor::chooseHeaderCategory (int index)
{
    // Index 3 is handled first, so after the range check only 0 to 2 remain, exactly the valid
    // indexes of headerCategories.
    if (index == 3)
    {
        showBrowser (true);
        return;
    }
    if (index < 0 || index > 3)
        return;
    auto& library = processor.presetLibrary();
    presets::showPresetMenu (
        presetBox, library,
        [this]
        {
            refreshPresetBox();
            repaint();
        },
        presets::PresetBrowserModel::entriesInCategory (library, {}, headerCategories[(size_t) index]));
}

// Makes the three lights follow the parameter, never the other way round. The guard stops
// re-entry, because the buttons' onStateChange calls this method too, and the null test covers
// calls before the attachment exists or after it is reset.
void Editor::updateModeButtons()
{
    if (updatingModeButtons || modeAttachment == nullptr)
        return;
    updatingModeButtons = true;
    // Rounding matters because the normalised value may convert to slightly less than a whole
    // number: 0.9999 gives mode 1, where truncation would give 0.
    const int m = (int) std::lround (
        modeAttachment->getParameter().convertFrom0to1 (modeAttachment->getParameter().getValue()));
    for (int i = 0; i < 3; ++i)
        modeButtons[(size_t) i].setToggleState (i == m, juce::dontSendNotification);
    updatingModeButtons = false;
}

// Runs on every timer tick, so the text and the heart are compared before they are set, which
// avoids needless updates. A negative current index means no preset is chosen: the loaded pack's
// name or a prompt is shown, and the favourite button is disabled.
void Editor::refreshPresetBox()
{
    auto& library = processor.presetLibrary();
    const int c = library.current;
    const juce::String text =
        c < 0 ? (packName.isNotEmpty() ? packName : juce::String ("Choose a preset")) : library.currentName();
    if (presetBox.getButtonText() != text)
        presetBox.setButtonText (text);
    const bool favourite = c >= 0 && presets::PresetBrowserModel::isFavourite (library, c);
    if (favouriteButton.getToggleState() != favourite)
        favouriteButton.setToggleState (favourite, juce::dontSendNotification);
    favouriteButton.setEnabled (c >= 0);
}

bool Editor::showOverlay (pilot::Panel& shown, bool show, bool takeFocus)
{
    // The three overlays exclude one another: whichever was modal lets go first.
    for (auto* panel : { &browserPanel, &settingsPanel, &helpPanel })
        if (panel->isCurrentlyModal (false))
            panel->exitModalState (0);
    // An overlay that opens over a held key would take the mouse away from the keyboard, so the
    // note is released first.
    if (show)
        keyboard.release();
    for (auto* panel : { &browserPanel, &settingsPanel, &helpPanel })
        panel->setVisible (show && panel == &shown);
    if (!show)
        return false;
    shown.toFront (false);
    // Without a native window the panel is left visible but not modal, and the false result tells
    // showBrowser not to ask for keyboard focus.
    if (getPeer() == nullptr)
        return false;
    shown.enterModalState (takeFocus);
    return true;
}

void Editor::showBrowser (bool show)
{
    // Passes false for takeFocus because the search field, not the panel, should receive the
    // typing; the other two overlays let the panel take it.
    if (showOverlay (browserPanel, show, false))
        searchField.grabKeyboardFocus();
}

void Editor::showSettings (bool show)
{
    showOverlay (settingsPanel, show, true);
}

void Editor::showHelp (bool show)
{
    showOverlay (helpPanel, show, true);
}

// Returns the wheel to centre when a key is let go while it has the focus, the keyboard's
// counterpart to ending a mouse drag. Returning true consumes that event.
bool Editor::keyStateChanged (bool isKeyDown)
{
    if (!isKeyDown && pitchWheel.hasKeyboardFocus (false))
    {
        pitchTouched = false;
        pitchWheel.setValue (8192.0, juce::sendNotificationSync);
        return true;
    }
    return juce::AudioProcessorEditor::keyStateChanged (isKeyDown);
}

void Editor::timerCallback()
{
    const int pitch = processor.pitchWheelValue.load();
    // A processor value that differs from the slider, such as a bend from elsewhere, wins.
    // Clearing pitchTouched also cancels the pending return to centre, which would otherwise
    // overwrite it.
    if (pitch != (int) std::lround (pitchWheel.getValue()))
    {
        pitchTouched = false;
        pitchWheel.setValue (pitch, juce::dontSendNotification);
    }
    modWheel.setValue (processor.modWheelValue.load(), juce::dontSendNotification);
    // Catches moves with no release event, such as a scroll step: the wheel returns on the first
    // tick more than 150 ms after the last change. The unsigned subtraction stays right when the
    // counter wraps: touched at 0xFFFFFFF0 and read at 0x50, it gives 96 ms.
    if (pitchTouched && !pitchWheel.isMouseButtonDown() &&
        juce::Time::getMillisecondCounter() - pitchTouchedAt > 150)
    {
        pitchTouched = false;
        pitchWheel.setValue (8192.0, juce::sendNotificationSync);
    }
    refreshPresetBox();
    // One snapshot supplies both values, so generation and text belong together. The signed cast
    // lets the starting lastGeneration of -1 differ from generation 0.
    const auto snapshot = processor.snapshotStatus();
    if ((std::int64_t) snapshot.generation != lastGeneration || snapshot.statusText != status)
        refreshPackState();
    for (int note = 0; note < 128; ++note)
        keyboard.setNoteActive (note, processor.isKeyDown (note) || processor.isNoteHeld (note));
    for (int j = 0; j < 2; ++j)
    {
        const float level = processor.sourceMeter ((size_t) j);
        // Compared with the level last accepted, not the previous tick's, so slow drift still
        // shows: from 0.5000, a reading of 0.5006 is skipped and 0.5012 repaints.
        if (std::abs (level - lastLevel[(size_t) j]) > 0.001f)
        {
            lastLevel[(size_t) j] = level;
            auto& row = layerPanels[(size_t) j];
            // Only the meter strip is repainted, inset 14 on each side. The minimum width of 1
            // keeps the area valid while the row has no proper size.
            row.repaint (14, 58, std::max (row.getWidth() - 28, 1), 11);
        }
    }
}
} // namespace corvane::keys
