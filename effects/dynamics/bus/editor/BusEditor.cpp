/*
 * Builds the bus effect's editor window, lays it out and keeps it in step with the processor. All
 * controls sit on a canvas of fixed design size, which resized() scales and centres as a whole.
 * Control changes go to the processor, as single parameters or as whole snapshots, and come back
 * through a 20 Hz timer that sets button states, the preset name and the description. The timer
 * compares hashes of parameters, meter levels and the history's point count, so a part is
 * repainted only when something it shows may have changed. Menus and file dialogs are
 * asynchronous, so their callbacks hold a SafePointer and do nothing once the editor is gone.
 */
#include "effects/dynamics/bus/editor/BusEditor.h"

#include "design/kit/StyleContext.h"
#include "effects/dynamics/bus/presets/BusPresets.h"
#include "plugin/ResourceSets.h"
#include "plugin/drawing/PlateStyle.h"
#include "plugin/editor/ThemeMenu.h"
#include "plugin/parameters/ParameterBuilders.h"

#include <cmath>
#include <cstring>

namespace corvane::bus
{
namespace resources
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace
{
// Unsigned 64-bit multiplication wraps on overflow, which the hashing relies on.
constexpr std::uint64_t hashStart = 0x14650fb0739d0383ull, hashPrime = 0x100000001b3ull;

// Returns null when the resource is not found, and paintFace then leaves the logo out.
std::unique_ptr<juce::Drawable> logo (const char* name)
{
    int size = 0;
    const char* data = plugin::findInResourceSets ({ resources::getNamedResource }, name, size);
    if (data == nullptr)
        return nullptr;
    return juce::Drawable::createFromImageData (data, (size_t) size);
}

struct ButtonRow
{
    const char* text;
    std::int32_t kind;
    const char* name;
    const char* tooltip;
    juce::Rectangle<int> bounds;
};

// Rows are matched by index with the header array, so their order has to agree with
// previousButton, saveButton and the other indices used in the constructor. For kinds 2 and 3 the
// text is not painted, since paintButton draws a glyph instead.
const ButtonRow headerRows[] = {
    { "\xe2\x80\xb9", 0, "Previous preset", "Previous preset", { 476, 27, 56, 62 } },
    { "\xe2\x96\xa3", 3, "Save preset", "Save preset", { 880, 27, 70, 62 } },
    { "\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2", 4, "More options", "More options", { 972, 27, 70, 62 } },
    { "A", 1, "", "Compare A", { 1234, 34, 38, 48 } },
    { "B", 1, "", "Compare B", { 1296, 34, 38, 48 } },
    { "Appearance", 2, "Appearance settings", "Appearance settings", { 1437, 35, 52, 45 } },
};

// The ids and the bounds below are matched by index with each other and with the regions array.
const char* regionIds[] = { "bus.region.header", "bus.region.identity", "bus.region.controls",
                            "bus.region.style", "bus.region.footer" };
const juce::Rectangle<int> regionBounds[] = { { 27, 25, 1486, 65 },
                                              { 38, 145, 205, 222 },
                                              { 27, 527, 1486, 334 },
                                              { 1118, 566, 376, 246 },
                                              { 32, 928, 1445, 52 } };

// Because of the multiplication the result depends on the order of the values, so two meters
// swapping levels still normally change the hash.
std::uint64_t mix (std::uint64_t h, std::uint64_t value) noexcept
{
    return (h ^ value) * hashPrime;
}
} // namespace

// Style 0 and any unknown number get the last text.
juce::String styleDescriptionText (int style)
{
    if (style == 1)
        return "Smooth, musical glue with gentle\nharmonic character.";
    if (style == 2)
        return "Firm, rhythmic glue with a punchy response.";
    return "Transparent glue with a clean, open sound.";
}

// One set of dialog hooks is created on first use and shared by all editors. It is returned as a
// mutable reference, so replacing a hook affects every editor.
Editor::Dialogs& Editor::dialogs()
{
    static Dialogs shared {
        [] (Editor& editor, bool save, const juce::File& initial,
            std::function<void (const juce::File&)> done)
        {
            // The chooser has to live as long as its asynchronous dialog, so the editor owns it.
            // An earlier one is destroyed before the next is created.
            editor.chooser.reset();
            editor.chooser = std::make_unique<juce::FileChooser> (
                save ? "Save Bus preset" : "Load Bus preset", initial, presetfile::pattern, true);
            const auto modes =
                save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                           juce::FileBrowserComponent::warnAboutOverwriting
                     : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
            editor.chooser->launchAsync (modes, [done] (const juce::FileChooser& finished)
                                         { done (finished.getResult()); });
        },
        [] (const juce::String& title, const juce::String& message)
        { juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message); },
    };
    return shared;
}

Editor::Editor (Processor& p)
    : juce::AudioProcessorEditor (p)
    , processor (p)
    , look (kit::defaultPluginContext())
    , history (p)
    , meters (p)
    , tooltips (this, 500)
{
    canvas.paintHook = [this] (juce::Graphics& g) { paintFace (g, lightLogo.get(), darkLogo.get()); };
    canvas.setComponentID ("bus.face");
    canvas.setLookAndFeel (&look);
    canvas.setSize (designWidth, designHeight);
    history.setComponentID ("bus.region.history");
    meters.setComponentID ("bus.region.meters");
    for (const auto& row : floatRows)
        knobs.push_back (std::make_unique<DrawingKnob> (processor, row));
    for (auto& button : header)
        button = std::make_unique<DrawingButton>();
    for (auto& button : styles)
        button = std::make_unique<DrawingButton>();
    // Both compare slots start with the settings found on opening, so the first switch to B brings
    // those back, whatever was edited in A meanwhile.
    slots.fill (processor.currentSnapshot());

    addAndMakeVisible (canvas);
    for (size_t i = 0; i < regions.size(); ++i)
    {
        regions[i].setComponentID (regionIds[i]);
        // Regions are named areas without a function of their own; they let clicks through and,
        // being added first, lie behind the controls.
        regions[i].setInterceptsMouseClicks (false, false);
        canvas.addAndMakeVisible (regions[i]);
    }
    canvas.addAndMakeVisible (history);
    canvas.addAndMakeVisible (meters);
    canvas.addAndMakeVisible (presets);
    for (auto& button : header)
        canvas.addAndMakeVisible (*button);
    canvas.addAndMakeVisible (description);
    for (auto& k : knobs)
        canvas.addAndMakeVisible (*k);

    const char* styleNames[] = { "Clean", "Warm", "Punch" };
    for (int i = 0; i < 3; ++i)
    {
        auto& button = *styles[(size_t) i];
        button.setButtonText (styleNames[i]);
        button.setComponentID ("bus.parameter.style." + juce::String (i));
        drawing::plateStyle (button, 1);
        canvas.addAndMakeVisible (button);
        // A click just sets the parameter. The button's on state follows in timerCallback(), which
        // also covers changes made by the host.
        button.onClick = [this, i] { setParameter ("style", (float) i); };
        button.segment = true;
    }
    for (const auto& preset : stylePresets)
        presets.addItem (preset.name, preset.id);
    presets.setLookAndFeel (&fieldLook);
    presets.setComponentID ("bus.preset");
    presets.addItem ("Custom", customPresetId);
    // The user cannot pick a disabled item, but timerCallback() can still show it by setting its
    // id.
    presets.setItemEnabled (customPresetId, false);
    // An id that matches no style preset applies nothing. The timer sets the selection without a
    // notification, so showing a preset's name does not load it again.
    presets.onChange = [this]
    {
        for (const auto& preset : stylePresets)
            if (preset.id == presets.getSelectedId())
                processor.applySnapshot (preset.values);
    };

    for (size_t i = 0; i < header.size(); ++i)
    {
        auto& button = *header[i];
        button.setButtonText (juce::String::fromUTF8 (headerRows[i].text));
        button.kind = headerRows[i].kind;
        button.setName (headerRows[i].name);
        button.setTooltip (headerRows[i].tooltip);
        drawing::plateStyle (button, 1);
        button.setWantsKeyboardFocus (true);
    }
    header[previousButton]->onClick = [this]
    { presets.setSelectedId (previousPresetId (presets.getSelectedId()), juce::sendNotificationSync); };
    header[saveButton]->onClick = [this] { choosePresetFile (true); };
    header[moreButton]->onClick = [this] { showMoreMenu(); };
    header[compareA]->onClick = [this] { selectSlot (0); };
    header[compareB]->onClick = [this] { selectSlot (1); };
    header[appearanceButton]->onClick = [this] { showThemeMenu(); };

    description.setJustificationType (juce::Justification::topLeft);
    description.setBorderSize ({});
    description.setMinimumHorizontalScale (1.0f);
    lightLogo = logo ("logolight_svg");
    darkLogo = logo ("logodark_svg");

    // From here on the children have to be complete, because any change of the editor's size runs
    // resized(), which indexes the knobs, styles and header buttons.
    lookScope.emplace (*this);
    size.emplace (*this, processor.parameterState(),
                  plugin::EditorSize::Limits { defaultWidth, defaultHeight, 600, 400, defaultWidth,
                                               defaultHeight, false });
    // One call by hand fills in the states and texts before the first timer tick.
    timerCallback();
    resized();
    startTimerHz (20);
}

Editor::~Editor()
{
    // The timer stops first so that no tick meets a half-destroyed editor. The looks are members,
    // so the canvas and the preset box let go of them before members are destroyed.
    stopTimer();
    chooser.reset();
    canvas.setLookAndFeel (nullptr);
    presets.setLookAndFeel (nullptr);
}

void Editor::paint (juce::Graphics& g)
{
    // This fills the margins that remain when the window's proportions differ from those of the
    // canvas.
    g.fillAll (tokenColour ("--panel"));
}

void Editor::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The smaller ratio wins so that the whole canvas fits. With a 1536 × 1024 design, a 768 × 600
    // window gives min(0.5, 0.586) = 0.5, a canvas 512 high and a top margin of 44, unless
    // largestScale is lower still.
    scale = juce::jmin (w / (float) designWidth, h / (float) designHeight, largestScale);
    const int x = juce::roundToInt ((w - (float) designWidth * scale) / 2.0f);
    const int y = juce::roundToInt ((h - (float) designHeight * scale) / 2.0f);
    canvas.setBounds (0, 0, designWidth, designHeight);
    canvas.setTransform (juce::AffineTransform::scale (scale).translated ((float) x, (float) y));

    for (size_t i = 0; i < regions.size(); ++i)
        regions[i].setBounds (regionBounds[i]);
    history.setBounds (269, 118, 936, 385);
    meters.setBounds (1221, 118, 292, 386);
    presets.setBounds (554, 27, 304, 62);
    for (size_t i = 0; i < header.size(); ++i)
        header[i]->setBounds (headerRows[i].bounds);
    // The layout expects at least four knobs, one for each entry in floatRows, and exactly the
    // three style buttons below.
    for (int i = 0; i < 4; ++i)
        knobs[(size_t) i]->setBounds (46 + 268 * i, 566, 268, 246);
    for (int i = 0; i < 3; ++i)
        styles[(size_t) i]->setBounds (1171 + 106 * i, 637, 106, 57);
    description.setBounds (1171, 716, 303, 56);
    description.setFont (kit::pluginUiFont (18.0f, false));
}

void Editor::lookAndFeelChanged()
{
    look.applyColours();
    presets.setColour (juce::ComboBox::textColourId, tokenColour ("--text"));
    description.setColour (juce::Label::textColourId, tokenColour ("--text"));
    // JUCE ignores a look that is already set, so it is removed first. Setting it again makes the
    // box rebuild its label, and positionComboBoxText then applies the new theme's text colour.
    presets.setLookAndFeel (nullptr);
    presets.setLookAndFeel (&fieldLook);
    repaint();
}

std::uint64_t Editor::parameterHash() const
{
    std::uint64_t h = hashStart;
    for (auto* parameter : processor.getParameters())
    {
        const float value = parameter->getValue();
        std::uint32_t bits = 0;
        // The exact bits are hashed, so even the smallest change of a parameter counts; memcpy
        // reads them without breaking the aliasing rules.
        std::memcpy (&bits, &value, sizeof bits);
        h = mix (h, bits);
    }
    return h;
}

std::uint64_t Editor::meterHashPart (float levelDb) noexcept
{
    if (!std::isfinite (levelDb))
        return 0x7fff;
    return (std::uint64_t) (std::int64_t) std::lround (levelDb * 4.0f);
}

juce::Rectangle<int> Editor::plotArea()
{
    // The plot's rectangle is rounded outwards after the transform, so pixels partly covered at
    // its edge are repainted too.
    return juce::Rectangle<float> { 67.0f, 77.0f, 835.0f, 245.0f }
        .transformedBy (historyTransform())
        .getSmallestIntegerContainer();
}

void Editor::timerCallback()
{
    const auto parameters = parameterHash();
    const auto count = (processor.publishedPoints() ^ hashStart) * hashPrime;
    // Starting from the parameter hash makes a parameter change repaint the meters as well, even
    // at constant levels.
    auto metersNow = parameters;
    const auto& m = processor.meters();
    for (const auto* meter : { &m.inputLeft, &m.inputRight, &m.outputLeft, &m.outputRight })
        metersNow = mix (metersNow, meterHashPart (meter->load (std::memory_order_relaxed)));
    ++ticks;

    // The seen flags force the first repaint whatever the stored hash holds. Any parameter change
    // redraws the whole history, and storing the count as well avoids a second repaint for the
    // same points.
    if (!historySeen || parameters != historyHash)
    {
        historySeen = true;
        historyHash = parameters;
        countHash = count;
        history.repaint();
        ++repaintCounts.history;
    }
    else if (ticks % 3 == 0 && count != countHash)
    {
        countHash = count;
        history.repaint (plotArea());
        ++repaintCounts.plot;
    }
    // Meters are checked on every second tick, so at most ten times a second.
    if (ticks % 2 == 0 && (!metersSeen || metersNow != meterHash))
    {
        metersSeen = true;
        meterHash = metersNow;
        meters.repaint();
        ++repaintCounts.meters;
    }
    if (!knobsSeen || parameters != knobsHash)
    {
        knobsSeen = true;
        knobsHash = parameters;
        for (auto& k : knobs)
            k->repaint();
        ++repaintCounts.knobs;
    }

    const auto now = processor.currentSnapshot();
    presets.setSelectedId (presetIdFor (now), juce::dontSendNotification);
    for (int i = 0; i < 3; ++i)
        styles[(size_t) i]->setToggleState (i == now.style, juce::dontSendNotification);
    header[compareA]->setToggleState (slot == 0, juce::dontSendNotification);
    header[compareB]->setToggleState (slot == 1, juce::dontSendNotification);
    description.setColour (juce::Label::textColourId, tokenColour ("--text"));
    description.setText (styleDescriptionText (now.style), juce::dontSendNotification);
}

// The value is given in the parameter's own units and converted to the host's 0 to 1 range. The
// gesture around it lets the host record one complete edit.
void Editor::setParameter (const char* id, float plainValue)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    parameter->endChangeGesture();
}

void Editor::selectSlot (int next)
{
    if (next == slot)
        return;
    // The settings being left are stored before the others are applied. Going from A to B writes
    // slot 0, then loads slot 1. The order matters, because applying first would overwrite the
    // edits in A.
    slots[(size_t) slot] = processor.currentSnapshot();
    slot = next;
    processor.applySnapshot (slots[(size_t) slot]);
}

plugin::MenuWithAnswer Editor::moreMenu()
{
    plugin::MenuWithAnswer menu;
    const bool bypassed = plugin::isOn (processor.parameterState().getRawParameterValue ("bypass")->load());
    menu.menu.addItem (1, "Reset to Mix Bus Glue");
    // The label is fixed text while the action applies stylePresets[0], so the two have to be
    // changed together.
    menu.menu.addItem (2, "Load preset file...");
    menu.menu.addItem (3, "Bypass", true, bypassed);
    juce::Component::SafePointer<Editor> safe (this);
    menu.answer = [safe] (int item)
    {
        if (safe == nullptr)
            return;
        if (item == 1)
            safe->processor.applySnapshot (stylePresets[0].values);
        else if (item == 2)
            safe->choosePresetFile (false);
        else if (item == 3)
            safe->setParameter (
                "bypass",
                plugin::isOn (safe->processor.parameterState().getRawParameterValue ("bypass")->load())
                    ? 0.0f
                    : 1.0f);
    };
    return menu;
}

void Editor::showMoreMenu()
{
    plugin::showMenuAsync (moreMenu(), *header[moreButton]);
}

void Editor::showThemeMenu()
{
    plugin::addThemeMenu (*header[appearanceButton], *this);
}

void Editor::choosePresetFile (bool save)
{
    const auto initial = save ? juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                    .getChildFile (presetfile::defaultName)
                              : juce::File();
    // The state is taken before the dialog opens and copied into the callback, so the file holds
    // the settings from the moment of the request, even if they change while the dialog is open.
    juce::MemoryBlock state;
    if (save)
        processor.getStateInformation (state);
    juce::Component::SafePointer<Editor> safe (this);
    dialogs().chooseFile (*this, save, initial,
                          [safe, save, state] (const juce::File& file)
                          {
                              // A cancelled dialog returns an empty File, which ends here without
                              // a message.
                              if (safe == nullptr || file == juce::File())
                                  return;
                              if (!save)
                              {
                                  presetfile::load (safe->processor, file);
                                  return;
                              }
                              const auto result = presetfile::save (state, file);
                              if (result.failed())
                                  dialogs().showAlert ("Save Bus preset", "\"" + file.getFullPathName() +
                                                                              "\" could not be saved: " +
                                                                              result.getErrorMessage());
                          });
}
} // namespace corvane::bus
