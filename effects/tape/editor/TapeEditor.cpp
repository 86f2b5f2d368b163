/*
 * Draws the tape face on one fixed-size canvas and connects its controls to the processor's
 * parameters. The face is described by two JSON resources: controls are built from them once, and
 * wire() gives each target its action by its label, while painting reads the layout again and
 * fills in live values. A 30 Hz timer is what drives updates: it lets the meters fall, hashes the
 * parameters and the preset name, and repaints either the whole face or just the meter areas.
 * Presets and undo history must exist before the controls are built and before the timer starts,
 * because both use them.
 */
#include "effects/tape/editor/TapeEditor.h"

#include "effects/face/FaceControlParts.h"
#include "effects/face/FaceEntries.h"
#include "effects/face/FaceHash.h"
#include "effects/face/FacePainting.h"
#include "effects/face/FaceText.h"
#include "effects/face/FaceValue.h"
#include "effects/shared/drawing/FaceRoutines.h"
#include "effects/tape/TapeNames.h"
#include "effects/tape/TapeParameters.h"
#include "effects/tape/TapeResources.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/editor/ChoiceMenus.h"
#include "plugin/editor/ThemeMenu.h"
#include "plugin/parameters/ParameterBuilders.h"
#include "plugin/presets/PresetButtons.h"

#include <cmath>

namespace corvane::tape
{
namespace
{
/** Labels that set one choice to their place in the list. */
struct ChoiceRow
{
    const char* id;
    juce::StringArray labels;
};

// wire() knows a button by its label alone, so a label may appear in one row only; with two, the
// later row would replace the earlier one's action.
const std::array<ChoiceRow, 3>& choiceRows()
{
    static const std::array<ChoiceRow, 3> rows { { { ids::saturationMode, { "Soft", "Medium", "Hard" } },
                                                   { ids::biasMode, { "Under", "Normal", "Over" } },
                                                   { ids::noiseType, { "Off", "Tape", "Hiss" } } } };
    return rows;
}

int rounded (float value)
{
    // Rounds to the nearest whole number, unlike a cast, and turns NaN or infinity into 0 because
    // lrint has no defined result for them.
    return std::isfinite (value) ? (int) std::lrint (value) : 0;
}

// The preset name's chevron; the two choice fields draw their own on the face.
const juce::String chevron = juce::String (" ") + juce::String::charToString ((juce::juce_wchar) 0x2304);

juce::var overlay()
{
    return drawing::descriptionValue ("scene_json");
}

bool isParameterReadout (const juce::var& text)
{
    return (bool) text["readout"] && text["parameter"].toString().contains (".parameter.");
}

bool isMeterReadout (const juce::var& text)
{
    // Level readouts share the readout flag with parameter readouts, so the parameter ones are
    // ruled out first.
    return (bool) text["readout"] && !isParameterReadout (text) &&
           text["owner"].toString() == "tape.region.meters";
}

juce::Rectangle<float> lineArea (const juce::var& text)
{
    // Plain lines have no box of their own, so one is made from their position and size, with 8
    // units of spare width for text that runs slightly wide.
    return { drawing::readFloat (text["x"]), drawing::readFloat (text["y"]),
             drawing::readFloat (text["width"]) + 8.0f, drawing::readFloat (text["height"]) };
}
} // namespace

juce::Font fontFromSpec (const juce::var& style)
{
    return drawing::fontFromSpec (style);
}

juce::String readoutText (const juce::String& id, float value)
{
    // Units differ by parameter: mix is already in percent, so 50 reads "50 %", while those that
    // reach the last line are fractions, so 0.2 reads "20 %".
    if (id == ids::output || id == ids::inputGain)
        return juce::String (value, 1) + " dB";
    if (id == ids::noise)
        return juce::String (rounded (value)) + " dB";
    if (id == ids::bias)
        return juce::String (value, 1);
    if (id == ids::mix)
        return juce::String (rounded (value)) + " %";
    return juce::String (rounded (value * 100.0f)) + " %";
}

juce::String levelText (float levelDb)
{
    // Written as a negated comparison so that NaN also reads "-inf dB". Exactly -99 is still
    // printed as a number.
    if (!(levelDb >= -99.0f))
        return "-inf dB";
    return juce::String (levelDb, 1) + " dB";
}

Editor::Editor (Processor& processorToUse, drawing::Scene::ResourceLookup faceSource)
    : EffectEditor (processorToUse)
    , processor (processorToUse)
    , tooltips (this, 500)
{
    if (!faceSource)
        faceSource = &findResource;
    // The source has to be set before the first descriptionValue() call below, which reads from
    // it.
    drawing::setFaceSource (std::move (faceSource), { "paint_json", "scene_json" });
    lookScope.emplace (*this);
    // Restored sizes are clamped here, before anything is laid out on the canvas.
    size.emplace (*this, processor.parameterState(),
                  plugin::EditorSize::Limits { defaultWidth, defaultHeight, minimumWidth, minimumHeight,
                                               defaultWidth, defaultHeight, false });
    tooltips.setLookAndFeel (&look);
    setLookAndFeel (&look);
    // Must come before the controls are built: wire() hands the preset buttons bare pointers to
    // the library, the compare object and the undo history.
    buildPresets();

    // The canvas keeps the face's own size for good; resized() fits it to the window with a
    // transform, so painting and hit areas stay in face units.
    addAndMakeVisible (canvas);
    canvas.setComponentID ("tape.face");
    canvas.setBounds (0, 0, (int) faceWidth, (int) faceHeight);
    canvas.mask = &mask;
    canvas.paintCallback = [this] (juce::Graphics& g) { paintFace (g); };
    // The quality strip is the slider's.
    controls.build (
        canvas, processor, drawing::descriptionValue ("scene_json"),
        [] (const juce::var& entry)
        { return entry["type"].toString() == "range" || entry["label"].toString() == "Tape quality"; },
        [this] (DrawingTarget& target, const juce::String& label) { wire (target, label); });
    if (const auto* entries = drawing::descriptionValue ("paint_json")["sliders"].getArray())
        for (const auto& entry : *entries)
            controls.addSlider (canvas, processor, entry, sliderLook);
    resized();
    // Started last, because the callback uses the undo history and the preset library without
    // checking them.
    startTimerHz (30);
}

Editor::~Editor()
{
    // Stopped first, since a tick during teardown would use the history and library that are reset
    // below.
    stopTimer();
    // Looks come off every control before any control or look goes.
    controls.releaseLooks();
    tooltips.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
    size.reset();
    lookScope.reset();
    undoHistory.reset();
    presets.compare.reset();
    presets.library.reset();
    controls.clear();
    canvas.paintCallback = nullptr;
}

void Editor::buildPresets()
{
    int mainSize = 0;
    // The size is passed on with the pointer, so the text's length does not depend on a
    // terminating zero.
    const char* main = findResource ("presets_json", mainSize);
    presets = presets::makeProductPresets (processor, processor.parameterState(), "Tape",
                                           juce::String::fromUTF8 (main, mainSize), &presetListResource);
    presets.library->select (0);
    // The history gets its sense of time from timerCallback(), which passes it the clock on each
    // tick.
    undoHistory = std::make_unique<presets::History> (
        presets::ParameterSet (processor.parameterState(), plugin::parametersWithoutBypass (processor)), 100,
        300.0);
}

void Editor::paint (juce::Graphics& g)
{
    // JUCE paints a parent before its children, so the mask is ready when the canvas draws through
    // it. It relies on the origin and scale that resized() last computed.
    mask.setUp (g, getWidth(), getHeight(), origin, scale);
}

void Editor::resized()
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    // The smaller ratio keeps the whole face visible without distortion, and largestScale caps its
    // growth.
    scale = juce::jmin (width / faceWidth, height / faceHeight, largestScale);
    // Space left over is split evenly and rounded to whole pixels: an editor 1100 wide with a
    // scaled face of 1050 puts the origin at 25.
    origin = { (int) std::lrint ((width - faceWidth * scale) / 2.0f),
               (int) std::lrint ((height - faceHeight * scale) / 2.0f) };
    canvas.setTransform (
        juce::AffineTransform::scale (scale).translated ((float) origin.x, (float) origin.y));
}

void Editor::lookAndFeelChanged()
{
    canvas.repaint();
}

float Editor::rawValue (const juce::String& id) const
{
    // An unknown id reads as 0 instead of failing, so a face description may name a parameter that
    // does not exist.
    const auto* value = processor.parameterState().getRawParameterValue (id);
    return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
}

void Editor::setParameter (const juce::String& id, float value)
{
    drawing::setParameterFromUi (processor, id, value, [this] { canvas.repaint(); });
}

plugin::MenuWithAnswer Editor::listMenu (const juce::String& id, const juce::StringArray& items)
{
    // Menu items count from 1, because JUCE answers 0 for a dismissed menu, while choices count
    // from 0; item 3 therefore sets choice 2.
    return plugin::choiceMenu (
        *this, processor.parameterState(), id, items,
        forwardMenuResult ([this, id] (int item) { setParameter (id, (float) (item - 1)); }));
}

void Editor::exposeChoice (juce::Component& target, const juce::String& id, const juce::String& property)
{
    // Lets a choice be set through the component's properties without opening a menu. The index
    // here counts from 0, unlike a menu item. The safe pointer turns a call made after the editor
    // is gone into nothing.
    target.getProperties().set (property,
                                drawing::menuChoiceObject (
                                    [editor = juce::Component::SafePointer<Editor> (this), id] (int index)
                                    {
                                        if (editor != nullptr)
                                            editor->setParameter (id, (float) index);
                                    }));
}

// Finds the action for one target by its label; the first matching branch wins. Labels not handled
// by name are looked up in choiceRows(), where "Medium" sets saturationMode to 1. A label found
// nowhere gets no action here.
void Editor::wire (DrawingTarget& target, const juce::String& label)
{
    // Captures by reference, which is fine only because it runs within this call; the click
    // handlers below outlive it and copy what they need.
    const auto enable = [&target, &label]
    {
        target.setEnabled (true);
        target.setWantsKeyboardFocus (true);
        target.setTooltip (label);
    };
    // The handler may keep the bare id pointer because the ids are constants that live as long as
    // the program.
    const auto sets = [this, &target, &enable] (const char* id, float value)
    {
        enable();
        target.onClick = [this, id, value] { setParameter (id, value); };
    };
    // The handlers are stored in the target itself, so this pointer is valid whenever one of them
    // runs.
    auto* anchor = &target;

    if (label == "Appearance settings")
        target.onClick = [this, anchor] { plugin::addThemeMenu (*anchor, *this); };
    else if (label == "Wet" || label == "Dry")
        sets (ids::mix, label == "Wet" ? 100.0f : 0.0f);
    else if (presets::wirePresetButton (target, label, *this,
                                        { presets.library.get(), presets.compare.get(), undoHistory.get(),
                                          [this] { canvas.repaint(); } }))
        return;
    else if (label == "Clean" || label == "Hot")
        sets (ids::inputCharacter, label == "Hot" ? 1.0f : 0.0f);
    else if (label == "Auto Gain")
    {
        enable();
        // The state is read at the click, not when wired, so the toggle is right even after a host
        // or a preset has changed the value.
        target.onClick = [this]
        { setParameter (ids::autoGain, rawValue (ids::autoGain) > 0.5f ? 0.0f : 1.0f); };
    }
    else if (label == "1x" || label == "4x")
        // The engine has a plain and an oversampled path; "2x" and "8x" stay unconnected.
        sets (ids::oversampling, label == "4x" ? 2.0f : 0.0f);
    else if (label == "Tape type" || label == "Head bump frequency")
    {
        // The two fields differ just in their parameter and list of names, so one handler serves
        // both and builds its list when clicked.
        const bool type = label == "Tape type";
        const char* id = type ? ids::tapeType : ids::bumpHz;
        exposeChoice (target, id, "menuChoice");
        target.onClick = [this, anchor, id, type] {
            plugin::showMenuAsync (listMenu (id, type ? tapeTypeNames() : bumpFrequencyNames()), *anchor,
                                   &look);
        };
    }
    else if (label == "More options")
    {
        enable();
        // This answer is a menu item id for applyMenuChoice(), not a choice index.
        target.getProperties().set ("menuChoice",
                                    drawing::menuChoiceObject (
                                        [editor = juce::Component::SafePointer<Editor> (this)] (int item)
                                        {
                                            if (editor != nullptr)
                                                editor->applyMenuChoice (item);
                                        }));
        target.onClick = [this, anchor] { showPresetStepMenu (*anchor); };
    }
    else
        for (const auto& row : choiceRows())
            if (const int index = row.labels.indexOf (label); index >= 0)
                sets (row.id, (float) index);
}

void Editor::applyMenuChoice (int itemId)
{
    // Item 1 steps to the next preset and item 2 resets the parameters to their defaults; other
    // ids, such as 0 for a dismissed menu, change nothing and cause just a repaint.
    if (itemId == 1)
        presets.library->next ({});
    else if (itemId == 2)
    {
        for (auto* parameter : processor.getParameters())
        {
            // The gesture calls tell the host where an edit begins and ends, so each reset can be
            // recorded as a complete change.
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
            parameter->endChangeGesture();
        }
        // Done after the values are reset, so that the selection goes back to the first entry, as
        // it was when the editor opened.
        presets.library->select (0);
    }
    canvas.repaint();
}

FaceModes Editor::faceModes() const
{
    // The values are matched to the fields by position, so their order has to follow the
    // declaration of FaceModes. Oversampling collapses to two states: a raw 2 becomes 1.
    return { rounded (rawValue (ids::inputCharacter)),
             rounded (rawValue (ids::saturationMode)),
             rounded (rawValue (ids::biasMode)),
             rounded (rawValue (ids::noiseType)),
             rounded (rawValue (ids::oversampling)) != 0 ? 1 : 0,
             rawValue (ids::autoGain) > 0.5f ? 1 : 0 };
}

int Editor::mixState() const
{
    // Gives 1 for fully wet, -1 for fully dry and 0 for anything between. The small tolerance
    // absorbs float error from converting to and from the 0..1 range; 99.9 still counts as
    // between.
    const auto mix = rawValue (ids::mix);
    if (std::abs (mix - 100.0f) < 0.001f)
        return 1;
    return std::abs (mix) < 0.001f ? -1 : 0;
}

void Editor::paintFace (juce::Graphics& g)
{
    auto* quality = processor.parameterState().getParameter (ids::quality);
    // The layers go first because the knobs, texts and meters are drawn on top of them. Quality is
    // passed as the host's normalised 0..1 value, not the raw one.
    paintFaceLayers (g, mixState(), faceModes(), quality != nullptr ? quality->getValue() : 0.0f);
    paintDisabledKnobs (g);
    paintTexts (g);
    paintMeters (g);
}

void Editor::paintDisabledKnobs (juce::Graphics& g)
{
    const auto* knobEntries = drawing::faceValue()["knobs"].getArray();
    if (knobEntries == nullptr)
        return;
    for (const auto& knob : *knobEntries)
    {
        // These knobs have no live value; their position comes from the face description.
        if (!(bool) knob["disabled"])
            continue;
        const auto ring = drawing::readRect (knob["ringBounds"]);
        // The drawing is assumed to reach up to 40 units past the ring on each side, so the clip
        // test uses the grown area and does not cut a knob whose edge alone needs repainting.
        const juce::Rectangle<float> reach (ring.getX() - 40.0f, ring.getY() - 40.0f,
                                            std::max (ring.getWidth() + 80.0f, 0.0f),
                                            std::max (ring.getHeight() + 80.0f, 0.0f));
        if (!drawing::clipIntersects (g, reach))
            continue;
        // With a minimum of 0, a maximum of 10 and a position of 4 the knob stands at 0.4; an
        // empty range gives 0 instead of a division by zero.
        const auto span = drawing::readFloat (knob["maximum"]) - drawing::readFloat (knob["minimum"]);
        const auto p =
            span != 0.0f
                ? (drawing::readFloat (knob["position"]) - drawing::readFloat (knob["minimum"])) / span
                : 0.0f;
        drawing::paintSceneKnob (g, (int) knob["index"], p, knob["pointer"], true);
    }
}

juce::String Editor::faceText (const juce::var& entry) const
{
    // The entry's owner decides whether its text is live; an entry that matches no case shows the
    // text stored in the description.
    const auto owner = entry["owner"].toString();
    if (owner == "tape.preset")
        return presets.library->currentName() + chevron;
    // The index is limited to the list's last entry, so an odd raw value still yields a name.
    if (owner == "tape.parameter.tapeType.control")
        return tapeTypeNames()[juce::jlimit (0, 3, rounded (rawValue (ids::tapeType)))];
    if (owner == "tape.parameter.bumpHz.control")
        return bumpFrequencyNames()[juce::jlimit (0, 4, rounded (rawValue (ids::bumpHz)))];
    if (owner == "tape.typeNote")
        return tapeTypeNotes()[juce::jlimit (0, 3, rounded (rawValue (ids::tapeType)))];
    if (isParameterReadout (entry))
    {
        const auto id = drawing::faceParameterId (entry["parameter"].toString());
        return readoutText (id, rawValue (id));
    }
    if (isMeterReadout (entry))
    {
        // The first meter readout shows the input pair, any later one the output pair.
        int before = 0;
        if (const auto* texts = overlay()["texts"].getArray())
            for (const auto& text : *texts)
            {
                // Entries are compared by object identity, so the entry passed in has to come from
                // the same parsed description as this list.
                if (text.getDynamicObject() == entry.getDynamicObject())
                    break;
                before += isMeterReadout (text) ? 1 : 0;
            }
        // Slots 0 and 1 are the input pair and 2 and 3 the output pair, in the order of MeterSlot;
        // the readout shows the louder of the two.
        const size_t first = before == 0 ? 0 : 2;
        return levelText (std::max (levels[first], levels[first + 1]));
    }
    return entry["text"].toString();
}

juce::Colour Editor::textColour (int index) const
{
    const auto scene = overlay();
    const auto entry = scene["texts"][index];
    // The index must be the entry's place in "texts", because both the variants and the
    // alternative colours are looked up by it.
    auto colour =
        drawing::variantLayer (scene["textVariants"], entry["colour"], index, modeKeys (faceModes()));
    const auto other = scene["mixAltText"][juce::Identifier (juce::String (index))];
    const auto text = entry["text"].toString();
    // Between the extremes "Wet" takes the alternative colour and "Dry" keeps its own. Fully dry
    // switches both, and fully wet switches neither.
    const int m = mixState();
    if (!other.isVoid() && ((text == "Wet" && m != 1) || (text == "Dry" && m == -1)))
        colour = other;
    return drawing::parseRgb (colour.toString());
}

void Editor::paintTexts (juce::Graphics& g)
{
    notesDrawn = 0;
    const auto* texts = overlay()["texts"].getArray();
    if (texts == nullptr)
        return;
    bool noteDrawn = false;
    for (int i = 0; i < texts->size(); ++i)
    {
        const auto& entry = texts->getReference (i);
        const bool note = entry["owner"].toString() == "tape.typeNote";
        // The note is laid out as one wrapped paragraph, so the first visible note entry draws all
        // of it and later ones would draw over it.
        if (note && noteDrawn)
            continue;
        const bool readout = (bool) entry["readout"];
        // Notes and readouts carry a box to be placed in; other lines get one from lineArea().
        auto area = note || readout ? drawing::readRect (entry["box"]) : lineArea (entry);
        // Live text can be longer than its stored area, hence the wide margin: skipping too
        // eagerly would leave part of it unpainted.
        if (!drawing::clipIntersects (g, area.expanded (200.0f, 10.0f)))
            continue;
        const auto colour = textColour (i);
        if (note)
        {
            noteDrawn = true;
            paintNote (g, entry, colour);
            continue;
        }
        g.setColour (colour);
        drawing::paintSymbolGlyph (g, faceText (entry), area, fontFromSpec (entry),
                                   readout ? juce::Justification::centred : juce::Justification::centredLeft,
                                   0.0f);
    }
}

void Editor::paintNote (juce::Graphics& g, const juce::var& entry, juce::Colour colour)
{
    const auto box = drawing::readRect (entry["box"]);
    juce::AttributedString paragraph;
    paragraph.setJustification (juce::Justification::topLeft);
    paragraph.setWordWrap (juce::AttributedString::byWord);
    paragraph.append (faceText (entry), fontFromSpec (entry), colour);
    juce::TextLayout layout;
    // The text wraps at the box width plus 4, and the drawing height comes from the finished
    // layout, so a long note runs past its box instead of being cut.
    layout.createLayout (paragraph, box.getWidth() + 4.0f);
    layout.draw (g, { box.getX(), box.getY(), box.getWidth() + 4.0f, layout.getHeight() + 4.0f });
    ++notesDrawn;
}

void Editor::paintMeterBar (juce::Graphics& g, juce::Rectangle<float> bounds, float levelDb,
                            juce::Colour colour)
{
    // Maps -60..+6 dB to 0..1: -27 dB fills half the bar and 0 dB about 91 percent. A level that
    // is not finite leaves the bar empty.
    const auto f = juce::jlimit (0.0f, 1.0f, std::isfinite (levelDb) ? (levelDb + 60.0f) / 66.0f : 0.0f);
    g.setColour (colour);
    // The top edge moves and the bottom stays, so the bar grows upwards.
    g.fillRect (bounds.withTop (bounds.getBottom() - f * bounds.getHeight()));
}

void Editor::paintMeters (juce::Graphics& g)
{
    const auto* bars = overlay()["meters"].getArray();
    const auto fills = drawing::faceValue()["meterFill"];
    if (bars == nullptr)
        return;
    // Bar, level and fill share one index. The loop stops at the shorter of the bars and levels,
    // so extra bars in the description are left unpainted.
    for (int i = 0; i < std::min (bars->size(), (int) levels.size()); ++i)
    {
        const auto bounds = drawing::readRect (bars->getReference (i)["bounds"]);
        if (drawing::clipIntersects (g, bounds))
            paintMeterBar (g, bounds, levels[(size_t) i], drawing::colourFromSpec (fills[i]));
    }
}

// Collects each area that changes with the levels, bars and readouts alike, in canvas units. Each
// is grown by 4 and rounded outwards so that softened edges are repainted too.
std::vector<juce::Rectangle<int>> Editor::meterRegions() const
{
    std::vector<juce::Rectangle<int>> areas;
    // Kept in a local so that the arrays taken from it stay alive through both loops.
    const auto scene = overlay();
    if (const auto* bars = scene["meters"].getArray())
        for (const auto& bar : *bars)
            areas.push_back (drawing::readRect (bar["bounds"]).expanded (4.0f).getSmallestIntegerContainer());
    if (const auto* texts = scene["texts"].getArray())
        for (const auto& text : *texts)
            if (isMeterReadout (text))
                areas.push_back (
                    drawing::readRect (text["box"]).expanded (4.0f).getSmallestIntegerContainer());
    return areas;
}

std::uint64_t Editor::stateHash() const
{
    drawing::FaceHash hash;
    for (auto* parameter : processor.getParameters())
        hash.addBits (parameter->getValue());
    // The name is on the face and can change while the parameter values stay the same, so it is
    // part of the state.
    hash.add ((std::uint64_t) presets.library->currentName().hashCode64());
    return hash.value();
}

std::uint64_t Editor::meterHash() const
{
    drawing::FaceHash hash;
    // Levels count in quarter-decibel steps, so -12.0 and -12.1 both give -48 and cause no
    // repaint. A fixed number stands in for levels that lrint cannot round.
    for (const float level : levels)
        hash.add ((std::uint64_t) (std::isfinite (level) ? std::lrint (level * 4.0f) : 32767));
    return hash.value();
}

void Editor::repaintFaceArea (juce::Rectangle<int> area)
{
    canvas.repaint (area);
    // An optional observer is told of each area requested here; repaints asked of the canvas
    // directly do not reach it.
    if (repaintWatch)
        repaintWatch (area);
}

void Editor::timerCallback()
{
    undoHistory->tick (juce::Time::getMillisecondCounterHiRes());
    // A level rises at once but falls by at most 2 dB per tick, about 60 dB per second: a bar at
    // -10 whose meter reads -40 goes to -12.
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = std::max (levels[i] - 2.0f, processor.meterLevel ((Processor::MeterSlot) i));
    const auto state = stateHash(), meters = meterHash();
    ++ticks;
    // stateShown is false until the first pass, which forces one full repaint whatever the hashes
    // are.
    if (stateShown && state == shownState)
    {
        // Meters alone repaint their own areas, at most ten times a second.
        if (ticks % 3 == 0 && meters != shownMeters)
        {
            // Updated only when the areas are really repainted, so a change seen on a skipped tick
            // still counts as new on the next third one.
            shownMeters = meters;
            for (const auto& area : meterRegions())
                repaintFaceArea (area);
        }
        return;
    }
    // The full repaint covers the meters as well, so both hashes are recorded and the next tick
    // does not repaint them again.
    shownState = state;
    shownMeters = meters;
    stateShown = true;
    repaintFaceArea (canvas.getLocalBounds());
}
} // namespace corvane::tape
