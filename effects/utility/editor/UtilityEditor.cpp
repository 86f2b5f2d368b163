/*
 * Runs the face: it binds invisible targets to parameters and preset actions, and polls the
 * processor on a timer to decide what to repaint. The constructor sets the description source,
 * builds the presets, then has the kit pass its targets to wire, which gives them their actions.
 * Actions write through setValue or change the preset state. Each tick reads levels into the
 * editor's displayed values, fingerprints them apart from the rest of the state, and repaints the
 * whole face, the live displays alone or nothing. Menus and value entries can outlive the editor,
 * so they hold it weakly or are detached in its destructor.
 */
#include "effects/utility/editor/UtilityEditor.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/TokenLookup.h"
#include "effects/face/FaceSlots.h"
#include "effects/face/FaceValue.h"
#include "effects/shared/drawing/KitFaceParts.h"
#include "effects/utility/UtilityParameters.h"
#include "effects/utility/UtilityResources.h"
#include "effects/utility/editor/UtilityDisplays.h"
#include "effects/utility/editor/UtilityFaceParts.h"
#include "effects/utility/presets/UtilityPresets.h"
#include "plugin/controls/SymbolText.h"
#include "plugin/drawing/Knob.h"
#include "plugin/presets/PresetMenu.h"

#include <cmath>
#include <cstring>

namespace corvane::utility
{
namespace
{
const drawing::Scene& layoutScene()
{
    // Built on the first call and then shared by all editors in the process.
    static const drawing::Scene scene = drawing::kitLayoutScene (&findResource);
    return scene;
}

juce::Rectangle<int> grown (juce::Rectangle<float> r)
{
    // The margin is added before rounding outward, so a span of 10.3 to 20.2 becomes 6 to 25 and
    // soft edges are repainted too.
    return r.expanded (4.0f).getSmallestIntegerContainer();
}
} // namespace

namespace face
{
juce::var layoutDescription()
{
    return drawing::descriptionValue ("scene_json");
}

juce::var paintDescription()
{
    return drawing::descriptionValue ("paint_json");
}

// Takes the parameter id out of a target's id: "x.parameter.gain.control" gives "gain". An id
// without ".parameter." gives an empty string, which tells the caller that the target is no
// parameter control.
juce::String parameterOf (const juce::String& sceneId)
{
    if (!sceneId.contains (".parameter."))
        return {};
    return sceneId.fromFirstOccurrenceOf (".parameter.", false, false)
        .upToFirstOccurrenceOf (".control", false, false);
}

const juce::var& spectrumTemplate()
{
    // Searched for once, and a void result is kept as well, so the first call must come after the
    // face source is set.
    static const juce::var found = []
    {
        if (const auto* layers = paintDescription()["layers"].getArray())
            for (const auto& layer : *layers)
                if (layer["kind"].toString() == "vector" && layer["class"].toString() == "ut-spectrum-bar")
                    return layer;
        return juce::var();
    }();
    return found;
}

juce::AffineTransform transformOf (const juce::var& layer)
{
    const auto* m = layer["transform"].getArray();
    if (m == nullptr || m->size() < 6)
        return {};
    const auto at = [m] (int i) { return drawing::readFloat (m->getReference (i)); };
    // The array runs column by column, as an SVG matrix does, while AffineTransform takes rows.
    // [2, 0, 0, 3, 10, 20] scales by 2 and 3 and then moves by 10 and 20, so the point (1, 1)
    // lands on (12, 23). A missing or short array gives the identity.
    return { at (0), at (2), at (4), at (1), at (3), at (5) };
}

const juce::String& dropdownMark()
{
    static const juce::String mark =
        juce::String (" ") + juce::String (juce::CharPointer_UTF8 ("\xe2\x8c\x84"));
    return mark;
}
} // namespace face

juce::Font fontFromSpec (const juce::var& text)
{
    auto font = drawing::kitFontFromSpec (text);
    // Cleared after the description is read, so a heavy weight there does not leave the font's
    // bold flag set.
    font.setBold (false);
    return font;
}

void paintSymbolGlyph (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                       const juce::Font& font, juce::Justification justification)
{
    kit::resolveSymbolFonts (g, text, area, font, justification, 0.0f);
}

void paintLayer (juce::Graphics& g, const juce::var& layer)
{
    // The template only lends its place to the live bars; drawn here it would be one more bar that
    // ignores the signal.
    if (layer["kind"].toString() == "vector" && layer["class"].toString() == "ut-spectrum-bar")
        return;
    drawing::paintSceneLayer (g, layer);
}

std::vector<juce::Rectangle<int>> meterRepaintAreas()
{
    std::vector<juce::Rectangle<int>> areas;
    if (const auto* meters = face::layoutDescription()["meters"].getArray())
        for (const auto& meter : *meters)
            areas.push_back (grown (drawing::readRect (meter["bounds"])));
    areas.push_back (grown (drawing::readRect (face::paintDescription()["variants"]["gr"]["rect"])));
    // All 65 bars, not the template's first alone: each is drawn under the template's transform.
    const auto& bar = face::spectrumTemplate();
    // The strip is 9 * 64 + 6 = 582 units wide, for bars 9 apart and 6 wide, and as tall as
    // barHeight's maximum. Without a template there is no strip to repaint.
    if (!bar.isVoid())
        areas.push_back (
            grown (juce::Rectangle<float> (0.0f, 0.0f, 9.0f * (Editor::bandCount - 1) + 6.0f, 115.0f)
                       .transformedBy (face::transformOf (bar))));
    return areas;
}

DrawingValueEntry::DrawingValueEntry (Processor& processor, const juce::String& parameterId)
{
    setLookAndFeel (&look);
    // An unknown id gives null here, which leaves the title empty and the slider without a suffix.
    auto* parameter = processor.parameterState().getParameter (parameterId);
    title.setComponentID ("utility.entry.title");
    title.setText (parameter != nullptr ? parameter->getName (80) : juce::String(),
                   juce::dontSendNotification);
    title.setFont (kit::pluginUiFont (16.0f, false).getFont());
    addAndMakeVisible (title);
    // A child first, so that its text box comes from this look.
    addAndMakeVisible (slider);
    slider.setComponentID ("utility.parameter." + parameterId + ".entry");
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 120, 30);
    const auto unit = parameter != nullptr ? parameter->getLabel() : juce::String();
    // The box then shows its value with the unit, which typedEntry drops again when the text is
    // parsed.
    if (unit.isNotEmpty())
        slider.setTextValueSuffix (" " + unit);
    // Made before the text function is set, so that the parser assigned below is the one that
    // stays in force.
    attachment = kit::makeSliderAttachment (processor.parameterState(), parameterId, slider);
    // A text that is no number keeps the value the slider holds.
    slider.valueFromTextFunction = [this, unit] (const juce::String& text)
    { return (double) typedEntry (text, unit).value_or ((float) slider.getValue()); };
    setSize (280, 110);
}

DrawingValueEntry::~DrawingValueEntry()
{
    // The look is cleared explicitly because it is a member declared after the title and slider,
    // and so is destroyed before them.
    detach();
    setLookAndFeel (nullptr);
}

// Can run twice, from the editor's destructor and then from this entry's own; the second run
// changes nothing. The slider is disabled because the box may stay on screen for a while with no
// parameter behind it.
void DrawingValueEntry::detach()
{
    attachment.reset();
    slider.valueFromTextFunction = nullptr;
    slider.setEnabled (false);
}

void DrawingValueEntry::resized()
{
    title.setBounds (12, 8, getWidth() - 24, 24);
    slider.setBounds (12, 36, getWidth() - 24, 64);
}

Editor::Editor (Processor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse)
    , processor (processorToUse)
    , kit (*this, processorToUse, &layoutScene, "utility")
{
    // Set before the body builds or paints anything that looks the descriptions up by name.
    drawing::setFaceSource (&findResource, { "paint_json", "scene_json" });
    lookScope.emplace (*this);
    size.emplace (*this, processor.parameterState(),
                  plugin::EditorSize::Limits { defaultWidth, defaultHeight, 600, 400, defaultWidth,
                                               defaultHeight, false });
    setLookAndFeel (&kit.look);
    // Must come before kit.build: wire takes the library and compare pointers for the save action
    // straight away, not when it is clicked.
    presetSet = buildPresets (processor, processor.parameterState());
    // The settings menu, the only one shown here, is wider than the kit's choices.
    showMenu = [this] (plugin::MenuWithAnswer menu, juce::Component& target)
    { drawing::showKitMenu (std::move (menu), target, kit.look, 220); };
    kit.canvas.setComponentID ("utility.face");
    kit.canvas.layerPainter = &paintLayer;
    kit.paintFaceWith (paintMask, [this] (juce::Graphics& g) { paintFace (g); });
    kit.build ([this] (DrawingTarget& target, const juce::String& label, const juce::String& id)
               { wire (target, label, id); });
    if (kit.search != nullptr)
        kit.search->onTextChange = [this] { repaintFace (kit.canvas.getLocalBounds()); };
    kit.layout();
    // Started last, as a tick uses the kit, the presets and the face descriptions.
    startTimerHz (30);
}

Editor::~Editor()
{
    // The box goes later, on its own: its entry lets go of the parameter now, as the processor may
    // go with the editor.
    if (openEntry != nullptr)
        openEntry->detach();
    if (entryBox != nullptr)
        entryBox->dismiss();
    stopTimer();
    tooltips.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
    // Released in the reverse of the order they were made, while the editor they refer to is still
    // whole.
    size.reset();
    lookScope.reset();
}

// The current plain value, with 0 for an unknown id or a value that is not finite. Callers cast
// the result to int, which would be undefined for a NaN.
float Editor::value (const juce::String& parameterId) const
{
    const auto* raw = processor.parameterState().getRawParameterValue (parameterId);
    const auto v = raw != nullptr ? raw->load() : 0.0f;
    return std::isfinite (v) ? v : 0.0f;
}

void Editor::setValue (const juce::String& parameterId, float plain)
{
    drawing::setParameterFromUi (processor, parameterId, plain, [this] { kit.canvas.repaint(); });
}

void Editor::toggle (const juce::String& parameterId)
{
    setValue (parameterId, value (parameterId) > 0.5f ? 0.0f : 1.0f);
}

// Gives one target its action, chosen by label first and then by id; the first match wins. A
// target that matches nothing only has its label stored and is not enabled here. Actions read
// values, category and search text when clicked, so they follow later changes.
void Editor::wire (DrawingTarget& target, const juce::String& label, const juce::String& id)
{
    const auto bind = [&target, label] (std::function<void()> action)
    {
        target.setEnabled (true);
        target.setWantsKeyboardFocus (true);
        target.setTooltip (label);
        target.action = std::move (action);
    };
    target.getProperties().set ("label", label);
    const auto repaint = [this] { kit.canvas.repaint(); };
    // An empty action still leaves the tab enabled, focusable and with a tooltip.
    if (label == "INSTRUMENT tab")
        bind ([] {});
    else if (label == "Previous preset" || label == "Next preset")
    {
        const auto direction = label == "Next preset" ? 1 : -1;
        bind (
            [this, direction, repaint]
            {
                // With no preset matching the category and search, the step is skipped and the
                // current preset stays.
                const auto visible = visiblePresets();
                if (!visible.empty())
                    library().step (direction, visible);
                repaint();
            });
    }
    else if (label == "Choose preset")
        bind ([this, &target, repaint]
              { presets::showPresetMenu (target, library(), repaint, visiblePresets()); });
    else if (label.startsWith ("Preset category "))
    {
        // 16 is the length of "Preset category ". A name not in the list gives -1, which the
        // action turns into category 0.
        const auto index = presetCategoryNames().indexOf (label.substring (16));
        bind (
            [this, index, repaint]
            {
                categoryIndex = std::max (index, 0);
                repaint();
            });
    }
    else if (label == "A / B")
        bind (
            [this, repaint]
            {
                // Flips between slots 0 and 1.
                compareSlots().choose (1 - compareSlots().activeSlot());
                repaint();
            });
    else if (id.startsWith ("utility.toggle."))
    {
        // 15 is the length of "utility.toggle.", so "utility.toggle.abc" toggles "abc".
        const auto parameterId = id.substring (15);
        bind ([this, parameterId] { toggle (parameterId); });
    }
    else if (id == "utility.polarity-both")
        bind (
            [this]
            {
                // Both channels end up equal: if only one is inverted, the other joins it, and
                // only when both are on are both turned off. The state is read once, before the
                // first write could change it.
                const auto both = value (ids::invertL) > 0.5f && value (ids::invertR) > 0.5f;
                setValue (ids::invertL, both ? 0.0f : 1.0f);
                setValue (ids::invertR, both ? 0.0f : 1.0f);
            });
    else if (id == "utility.listen-mono" || id == "utility.listen-swap")
    {
        const float mode = id == "utility.listen-mono" ? 1.0f : 6.0f;
        // A second click on the active mode returns to 0; a click while the other mode is active
        // switches directly.
        bind ([this, mode]
              { setValue (ids::listen, (int) value (ids::listen) == (int) mode ? 0.0f : mode); });
    }
    else if (const auto parameterId = face::parameterOf (id);
             parameterId == ids::listen || parameterId == ids::dcFilter || parameterId == ids::inputRoute)
    {
        bind ([this, parameterId, &target] { kit.choice (parameterId, target); });
        kit.addMenuChoice (target, parameterId);
    }
    else if (id == "utility.more")
    {
        // Kept in a member because the menu's answer runs it later. The action is given the
        // address of saveName, which is therefore a member too.
        saveAction = presets::presetAction (
            "Save preset", target, *this,
            { presetSet.library.get(), presetSet.compare.get(), nullptr, repaint }, &saveName);
        target.getProperties().set ("saveName", saveName);
        bind ([this, &target] { more (target); });
    }
}

juce::String Editor::searchText() const
{
    return kit.search != nullptr ? kit.search->getText() : juce::String();
}

std::vector<int> Editor::visiblePresets() const
{
    return utility::visiblePresets (*presetSet.library, categoryIndex, searchText());
}

// The item numbers 1 to 7 are the results onMoreMenuResult acts on, so the two must change
// together. Delay and frequency are cut to whole numbers for display only.
void Editor::more (juce::Component& anchor)
{
    const auto onOff = [this] (const char* id) { return value (id) > 0.5f; };
    plugin::MenuWithAnswer menu;
    menu.menu.addSectionHeader ("Utility settings");
    menu.menu.addItem (1, juce::String ("Invert L: ") + (onOff (ids::invertL) ? "On" : "Off"), true,
                       onOff (ids::invertL));
    menu.menu.addItem (2, juce::String ("Invert R: ") + (onOff (ids::invertR) ? "On" : "Off"), true,
                       onOff (ids::invertR));
    menu.menu.addItem (3, "Delay: " + juce::String ((int) value (ids::delay)) + " smp");
    menu.menu.addItem (4, "Mono Below: " + juce::String ((int) value (ids::monoBelow)) + " Hz");
    menu.menu.addItem (5, "Pan Law");
    menu.menu.addItem (6, "Listen");
    menu.menu.addSeparator();
    menu.menu.addItem (7, "Save preset...");
    // The answer may arrive after the editor or the anchor has gone; safe pointers turn it into
    // nothing then.
    menu.answer = [safe = juce::Component::SafePointer<Editor> (this),
                   anchorSafe = juce::Component::SafePointer<juce::Component> (&anchor)] (int result)
    {
        if (safe != nullptr && anchorSafe != nullptr)
            safe->onMoreMenuResult (result, anchorSafe.getComponent());
    };
    showMenu (std::move (menu), anchor);
}

// Acts on a menu answer. A dismissed menu gives 0, which matches no branch.
void Editor::onMoreMenuResult (int result, juce::Component* anchor)
{
    if (anchor == nullptr)
        return;
    if (result == 1 || result == 2)
        toggle (result == 1 ? ids::invertL : ids::invertR);
    else if (result == 3 || result == 4)
    {
        auto entry =
            std::make_unique<DrawingValueEntry> (processor, result == 3 ? ids::delay : ids::monoBelow);
        // Noted before ownership moves into the call-out box. Both this pointer and entryBox
        // become null by themselves when their component is deleted.
        openEntry = entry.get();
        if (entryBox != nullptr)
            entryBox->dismiss();
        entryBox =
            &juce::CallOutBox::launchAsynchronously (std::move (entry), anchor->getScreenBounds(), nullptr);
    }
    else if (result == 5 || result == 6)
        kit.choice (result == 5 ? ids::panLaw : ids::listen, *anchor);
    else if (result == 7 && saveAction)
        saveAction();
}

drawing::VariantState Editor::variantState() const
{
    // "dc" is 1 for choice 1 alone; any other choice gives 0.
    return { { "cat", categoryIndex },
             { "dc", (int) value (ids::dcFilter) == 1 ? 1 : 0 },
             { "gr", 0 },
             { "byp", value (ids::bypass) > 0.5f ? 1 : 0 } };
}

juce::String Editor::choiceText (const juce::String& parameterId) const
{
    auto* choice =
        dynamic_cast<juce::AudioParameterChoice*> (processor.parameterState().getParameter (parameterId));
    if (choice == nullptr || choice->choices.isEmpty())
        return {};
    // The index is held within the list: 7 among three choices gives the last one, and a negative
    // value the first.
    return choice
        ->choices[juce::jlimit (0, choice->choices.size() - 1, std::max ((int) value (parameterId), 0))];
}

// Also called by setLookAndFeel in the constructor and destructor, so it may only touch what is
// alive then, such as the kit.
void Editor::lookAndFeelChanged()
{
    kit.look.applyThemeColours();
    kit.refreshSearchColours();
}

void Editor::paint (juce::Graphics& g)
{
    // A component paints before its children, so the mask has this paint's size and scale by the
    // time the canvas draws with it.
    paintMask.setUp (g, getWidth(), getHeight(), kit.placement.origin, kit.placement.scale);
}

void Editor::resized()
{
    kit.layout();
}

void Editor::timerCallback()
{
    tickAt (juce::Time::getMillisecondCounterHiRes());
}

void Editor::tickAt (double nowMs)
{
    const double dt = tickSeconds (nowMs, lastTickMs);
    lastTickMs = nowMs;
    std::array<float, bandCount> magnitudes {};
    // Computed into a local array and taken over only on success, so the bars keep their last
    // values while the analyser has nothing new.
    if (processor.spectrum().computeMagnitudes (magnitudes.data(), magnitudes.size(), { 20.0, 20000.0 }, dt))
        spectrumBars = magnitudes;
    // Negated to give the positive dB that the meter scale uses: -6 becomes 6.
    const float target = -processor.limiterReduction();
    // Both rise at once but fall at different rates: from 12 dB to none takes the fast one 0.5 s
    // and the slow one 1 s.
    reductionFast = fallTowards (reductionFast, target, 24.0f, dt);
    reductionSlow = fallTowards (reductionSlow, target, 12.0f, dt);

    // Covers what changes the face beyond its meters. Comparing it each tick also catches changes
    // not made through this editor.
    const auto hash = drawing::kitStateHash (processor, library().currentName(), categoryIndex, searchText());

    // Kept apart from the hash above so that moving levels alone repaint only the displays. Levels
    // that quarterDecibels maps to the same step leave the fingerprint unchanged and cause no
    // repaint.
    auto meters = drawing::fingerprintStart;
    for (const float band : spectrumBars)
        meters = drawing::fingerprintStep (meters, drawing::quarterDecibels (band));
    for (const float db :
         { reductionFast, reductionSlow, peakDb (processor.leftPeak()), peakDb (processor.rightPeak()) })
        meters = drawing::fingerprintStep (meters, drawing::quarterDecibels (db));

    const auto area = repaints.tick (hash, meters);
    if (area == drawing::KitRepaints::Area::face)
        repaintFace (kit.canvas.getLocalBounds());
    else if (area == drawing::KitRepaints::Area::displays)
        for (const auto& display : meterRepaintAreas())
            repaintFace (display);
}

void Editor::repaintFace (juce::Rectangle<int> area)
{
    // Told before the canvas is asked; repaints that actions request from the canvas directly do
    // not pass through here.
    if (repaintWatch)
        repaintWatch (area);
    kit.canvas.repaint (area);
}
} // namespace corvane::utility
