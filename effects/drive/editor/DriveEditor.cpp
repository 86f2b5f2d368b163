/*
 * Paints the drive face from two JSON descriptions and turns clicks on it into parameter changes
 * and preset actions. The constructor names the descriptions, builds the presets and lets the kit
 * build its targets with wire as the callback that gives them their actions. An action changes a
 * parameter, the preset, the category or the search result and asks for a repaint; paintFace then
 * reads the current values afresh, so the targets hold no copy of them. Changes that come from the
 * host or the audio thread are found by the timer, which compares fingerprints and repaints the
 * whole face or just the meters.
 */
#include "effects/drive/editor/DriveEditor.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/TokenLookup.h"
#include "effects/drive/DriveParameters.h"
#include "effects/drive/DriveResources.h"
#include "effects/drive/presets/DrivePresets.h"
#include "effects/face/FacePainting.h"
#include "effects/face/FaceSlots.h"
#include "effects/face/FaceValue.h"
#include "effects/shared/drawing/KitFaceParts.h"
#include "plugin/drawing/Knob.h"
#include "plugin/presets/PresetMenu.h"

#include <cmath>

namespace corvane::drive
{
namespace
{
// Built on the first call and then shared by every editor in the process; the constructor passes
// this function to the kit.
const drawing::Scene& layoutScene()
{
    static const drawing::Scene scene = drawing::kitLayoutScene (&findResource);
    return scene;
}

// Looks the description up by one of the names given to setFaceSource, so the constructor's call
// to that has to come before any paint.
juce::var layoutDescription()
{
    return drawing::descriptionValue ("scene_json");
}

juce::var paintDescription()
{
    return drawing::descriptionValue ("paint_json");
}

juce::String trimmed (float value, int decimals)
{
    auto text = juce::String (value, decimals);
    // Zeros go only when there is a decimal point, or "100" would shrink to "1". "12.50" gives
    // "12.5" and "100.0" gives "100".
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    // A small negative value rounds to "-0.000", which trims to "-0"; the sign is dropped.
    return text == "-0" ? juce::String ("0") : text;
}

// The position of a name is the value of the drive type parameter. The count of five is repeated
// in the wrap of the previous and next buttons and in the clamp in paintFace.
const juce::StringArray& typeNames()
{
    static const juce::StringArray names { "Tube", "Tape", "Transistor", "Diode", "Fuzz" };
    return names;
}

// wire finds the text of a label here and stores its position as the parameter value, so the names
// must match the labels and keep the order of characterNote.
const juce::StringArray& characterNames()
{
    static const juce::StringArray names { "Clean Boost", "Warm", "Aggressive" };
    return names;
}

const char* characterNote (int character)
{
    static const char* notes[] = { "Gentle lift with minimal colour",
                                   "Rich, musical saturation with analog warmth",
                                   "Hard, bright distortion with bite" };
    return notes[juce::jlimit (0, 2, character)];
}

float rawValue (const Processor& processor, const juce::String& parameterId)
{
    const auto* value = processor.parameterState().getRawParameterValue (parameterId);
    const auto raw = value != nullptr ? value->load() : 0.0f;
    // An unknown id or a non-finite value reads as 0, so the cast in rawIndex doesn't meet NaN or
    // infinity.
    return std::isfinite (raw) ? raw : 0.0f;
}

bool isOn (const Processor& processor, const juce::String& parameterId)
{
    return rawValue (processor, parameterId) > 0.5f;
}

int rawIndex (const Processor& processor, const juce::String& parameterId)
{
    return (int) rawValue (processor, parameterId);
}
} // namespace

// Used both to measure and to draw, so the measured widths fit the painted text.
juce::Font fontFromSpec (const juce::var& text)
{
    auto font = drawing::kitFontFromSpec (text);
    font.setUnderline (false);
    return font;
}

// Wraps greedily at spaces: a word joins the line while the line still fits the width. The height
// of the area is not used, so a long text runs on below it.
void drawWrappedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                      const juce::Font& font, float lineHeight)
{
    g.setFont (font);
    auto words = juce::StringArray::fromTokens (text, " ", "");
    words.removeEmptyStrings();
    juce::String line;
    auto y = area.getY();
    const auto drawLine = [&]
    {
        // The box is 8 units wider than the wrapping width, which leaves room for a line that
        // measures exactly the full width.
        g.drawText (line, juce::Rectangle<float> (area.getX(), y, area.getWidth() + 8.0f, lineHeight),
                    juce::Justification::centredLeft, false);
    };
    for (const auto& word : words)
    {
        const auto candidate = line.isEmpty() ? word : line + " " + word;
        // The test for an empty line lets a word wider than the area stand on a line of its own
        // instead of first drawing a blank one.
        if (line.isNotEmpty() && font.getStringWidthFloat (candidate) > area.getWidth())
        {
            drawLine();
            line = word;
            y += lineHeight;
        }
        else
            line = candidate;
    }
    // The loop draws a line only when the next word overflows it, so the last one is still pending
    // here. A text without words draws nothing.
    if (line.isNotEmpty())
        drawLine();
}

juce::String readoutText (const juce::String& parameterId, float value)
{
    // Drive is stored as a fraction, so 0.6 reads "60 %"; mix and mixDynamics are already in
    // percent.
    if (parameterId == "drive")
        return trimmed (value * 100.0f, 1) + " %";
    if (parameterId == "mix")
        return trimmed (value, 3) + " %";
    if (parameterId == "output")
        return trimmed (value, 3) + " dB";
    if (parameterId == "mixDynamics")
        return juce::String (juce::roundToInt (value)) + " %";
    // 440 reads "440 Hz" and 2500 reads "2.5 kHz".
    if (parameterId == "preFilterFrequency" || parameterId == "postFilterFrequency")
        return value >= 1000.0f ? juce::String (value / 1000.0f, 1) + " kHz"
                                : juce::String (juce::roundToInt (value)) + " Hz";
    // Any other id is shown in dB with one decimal, so a parameter in another unit needs its own
    // branch above.
    return juce::String (value, 1) + " dB";
}

Editor::Editor (Processor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse)
    , processor (processorToUse)
    , kit (*this, processorToUse, &layoutScene, "drive")
{
    drawing::setFaceSource (&findResource, { "paint_json", "scene_json" });
    lookScope.emplace (*this);
    setLookAndFeel (&kit.look);
    // Has to precede kit.build: wire takes the library and compare pointers out of presetSet while
    // the targets are being built.
    presetSet = processor.buildPresets();
    showMenu = [this] (plugin::MenuWithAnswer menu, juce::Component& target)
    { drawing::showKitMenu (std::move (menu), target, kit.look); };
    kit.canvas.setComponentID ("drive.face");
    kit.paintFaceWith (paintMask, [this] (juce::Graphics& g) { paintFace (g); });
    kit.build ([this] (DrawingTarget& target, const juce::String& label, const juce::String& id)
               { wire (target, label, id); });
    // The kit may have no search field. Typing changes no parameter, so the repaint is asked for
    // here.
    if (kit.search != nullptr)
        kit.search->onTextChange = [this] { repaintFace (kit.canvas.getLocalBounds()); };
    size.emplace (*this, processor.parameterState(),
                  plugin::EditorSize::Limits { defaultWidth, defaultHeight, 600, 400, defaultWidth,
                                               defaultHeight, false });
    kit.layout();
    // Started last, so the first tick finds the face built and laid out.
    startTimerHz (30);
}

Editor::~Editor()
{
    // Stopped first, so no tick can run while the members it reads are being taken down.
    stopTimer();
    // kit.look is a member and dies with the kit, so the components that use it must let go of it
    // beforehand.
    tooltips.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
    size.reset();
    lookScope.reset();
}

// Picks the action from the label or, where no label fits, from the id. A target that matches no
// branch gets only its label property.
void Editor::wire (DrawingTarget& target, const juce::String& label, const juce::String& id)
{
    // The tooltip is read from the label property, so that property must be set before bind is
    // called. The action is stored in the target itself, which is why actions can capture the
    // target by reference.
    const auto bind = [&target] (std::function<void()> action)
    {
        target.setEnabled (true);
        target.setWantsKeyboardFocus (true);
        target.setTooltip (target.getProperties()["label"].toString());
        target.action = std::move (action);
    };
    target.getProperties().set ("label", label);
    const auto& categories = presetCategoryNames();
    if (label == "Previous preset" || label == "Next preset")
    {
        const auto direction = label == "Next preset" ? 1 : -1;
        bind (
            [this, direction]
            {
                // The category and the search text are read at the click, not at wiring, so the
                // step stays within the presets visible at that moment.
                stepVisiblePreset (library(), direction, categoryIndex, searchText());
                kit.canvas.repaint();
            });
    }
    else if (label == "Choose preset")
        bind (
            [this, &target]
            {
                presets::showPresetMenu (
                    target, library(), [this] { kit.canvas.repaint(); }, visible());
            });
    else if (label == "More options")
    {
        // Built once and kept in a member, because the "Save preset..." item of the menu in more
        // runs it later.
        saveAction = presets::presetAction (
            "Save preset", target, *this,
            { presetSet.library.get(), presetSet.compare.get(), nullptr, [this] { kit.canvas.repaint(); } },
            &saveName);
        // Set after the call that receives the address of saveName, so the property holds whatever
        // that call left there.
        target.getProperties().set ("saveName", saveName);
        bind ([this, &target] { more (target); });
    }
    else if (label == "User Presets" || label.startsWith ("Sidebar "))
    {
        // Eight characters drop the prefix "Sidebar ", leaving the category name. "User Presets"
        // carries no prefix and is looked up whole.
        const auto index = categories.indexOf (label == "User Presets" ? label : label.substring (8));
        bind (
            [this, index]
            {
                // A name not found gives -1, which falls back to category 0.
                categoryIndex = std::max (index, 0);
                kit.canvas.repaint();
            });
    }
    else if (label == "Previous drive type" || label == "Next drive type")
    {
        // Stepping back adds 4, which is -1 modulo 5 without a negative operand: from 0, (0 + 4) %
        // 5 is 4. Forward from 4, (4 + 1) % 5 is 0.
        const auto step = label == "Next drive type" ? 1 : 4;
        bind ([this, step]
              { setChoice (ids::driveType, (rawIndex (processor, ids::driveType) + step) % 5); });
    }
    else if (label.startsWith ("Drive type "))
    {
        // Labels count from 1, so "Drive type 3" is index 2. A label without a number gives -1,
        // which setChoice ignores.
        const auto index = label.substring (11).getIntValue() - 1;
        bind ([this, index] { setChoice (ids::driveType, index); });
    }
    else if (label.startsWith ("Character "))
    {
        // An unknown name gives -1 and so changes nothing; the same holds for the output position
        // below.
        const auto index = characterNames().indexOf (label.substring (10));
        bind ([this, index] { setChoice (ids::character, index); });
    }
    else if (label.startsWith ("Output Pre/Post "))
    {
        const auto index = juce::StringArray { "Pre", "Post" }.indexOf (label.substring (16));
        bind ([this, index] { setChoice (ids::outputPosition, index); });
    }
    else if (label == "Pre Filter enable" || label == "Post Filter enable")
    {
        const juce::String parameterId = label.startsWith ("Pre") ? ids::preFilterOn : ids::postFilterOn;
        bind (
            [this, parameterId]
            {
                // Read at the click, so the switch flips the present value even if the host has
                // changed it since the last paint.
                const auto on = isOn (processor, parameterId);
                drawing::setParameterFromUi (processor, parameterId, on ? 0.0f : 1.0f,
                                             [this] { kit.canvas.repaint(); });
            });
    }
    else if (id.startsWith ("drive.toggle."))
    {
        // The text after the 13 characters of "drive.toggle." is the parameter id:
        // "drive.toggle.softClip" gives "softClip". paintFace cuts the id the same way to find the
        // state, so both must change together.
        const auto parameterId = id.substring (13);
        bind (
            [this, parameterId]
            {
                const auto on = isOn (processor, parameterId);
                drawing::setParameterFromUi (processor, parameterId, on ? 0.0f : 1.0f,
                                             [this] { kit.canvas.repaint(); });
            });
    }
    else if (id == "drive.preType" || id == "drive.postType" || id == "drive.oversampling")
    {
        const juce::String parameterId = id == "drive.preType"    ? ids::preFilterType
                                         : id == "drive.postType" ? ids::postFilterType
                                                                  : ids::oversampling;
        bind ([this, parameterId, &target] { kit.choice (parameterId, target); });
        kit.addMenuChoice (target, parameterId);
    }
}

// Sets a choice parameter by index as one complete edit. An unknown parameter or a negative index,
// as from a failed name lookup, leaves everything unchanged.
void Editor::setChoice (const juce::String& parameterId, int index)
{
    auto* parameter = processor.parameterState().getParameter (parameterId);
    if (parameter == nullptr || index < 0)
        return;
    // The begin and end calls must stay paired, as hosts use them to mark one touch when they
    // record automation.
    parameter->beginChangeGesture();
    // Hosts take values from 0 to 1: in a range of 0 to 4, index 2 becomes 0.5.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
    parameter->endChangeGesture();
    kit.canvas.repaint();
}

juce::String Editor::searchText() const
{
    return kit.search != nullptr ? kit.search->getText() : juce::String();
}

// Uses the same category and search text as the previous and next buttons, so the menu lists the
// presets those buttons step through.
std::vector<int> Editor::visible() const
{
    return visiblePresets (*presetSet.library, categoryIndex, searchText());
}

void Editor::more (juce::Component& target)
{
    plugin::MenuWithAnswer menu;
    menu.menu.addItem (1, "Reset all controls");
    menu.menu.addItem (2, "Save preset...");
    // The answer can arrive after the editor has been closed; the safe pointer is then null and
    // the choice is dropped.
    menu.answer = [safe = juce::Component::SafePointer<Editor> (this)] (int result)
    {
        if (safe == nullptr)
            return;
        if (result == 1)
        {
            // Every parameter of the processor goes to its default in a gesture of its own, and
            // only then does the library move to entry 0.
            for (auto* parameter : safe->processor.getParameters())
            {
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (parameter->getDefaultValue());
                parameter->endChangeGesture();
            }
            safe->library().select (0);
            safe->kit.canvas.repaint();
        }
        else if (result == 2 && safe->saveAction)
            safe->saveAction();
    };
    showMenu (std::move (menu), target);
}

// The current choices by key, with switches as 0 or 1. "type" and "dots" both follow the drive
// type. One paint uses the same state for layers and text colours, so the two can't disagree.
drawing::VariantState Editor::variantState() const
{
    const auto type = rawIndex (processor, ids::driveType);
    return { { "cat", categoryIndex },
             { "type", type },
             { "dots", type },
             { "char", rawIndex (processor, ids::character) },
             { "opos", rawIndex (processor, ids::outputPosition) },
             { "pre", isOn (processor, ids::preFilterOn) ? 1 : 0 },
             { "post", isOn (processor, ids::postFilterOn) ? 1 : 0 } };
}

juce::String Editor::choiceText (const juce::String& parameterId) const
{
    auto* choice =
        dynamic_cast<juce::AudioParameterChoice*> (processor.parameterState().getParameter (parameterId));
    // A parameter that is missing, is not a choice or has no choices gives an empty text; this
    // also keeps the clamp below from a negative upper limit.
    if (choice == nullptr || choice->choices.isEmpty())
        return {};
    return choice->choices[juce::jlimit (0, choice->choices.size() - 1, choice->getIndex())];
}

// Paints from back to front: variant layers, knobs, toggles, texts, then meters. Later parts cover
// earlier ones, so the order matters.
void Editor::paintFace (juce::Graphics& g)
{
    const auto scene = layoutDescription();
    const auto paint = paintDescription();
    const auto state = variantState();
    kit.canvas.paintVariantLayers (g, paint, state);

    const auto grown = [] (juce::Rectangle<float> r, float by) { return r.expanded (by); };
    drawing::paintKitStaticKnobs (g, paint);
    drawing::paintKitToggles (g, paint,
                              [this] (const juce::var& toggle)
                              {
                                  // A toggle whose id names no parameter keeps the state declared
                                  // in the description.
                                  const auto id = toggle["id"].toString();
                                  return id.startsWith ("drive.toggle.") ? isOn (processor, id.substring (13))
                                                                         : (bool) toggle["declaredOn"];
                              });

    // The live texts that replace the ones written in the scene, keyed by the owner of the text.
    std::map<juce::String, juce::String> dropdowns {
        { "drive.preset", library().currentName() + " " },
        { "drive.preType", choiceText (ids::preFilterType) + " " },
        { "drive.postType", choiceText (ids::postFilterType) + " " },
        { "drive.oversampling", choiceText (ids::oversampling) + " " }
    };
    // How much wider each live text is than the one in the scene: 75 against 60 moves the caret 15
    // to the right. This is a pass of its own because a caret may come before its text in the
    // array.
    std::map<juce::String, float> caretOffsets;
    const auto* texts = scene["texts"].getArray();
    if (texts != nullptr)
        for (const auto& text : *texts)
            if (const auto found = dropdowns.find (text["owner"].toString());
                found != dropdowns.end() &&
                text["text"].toString() != juce::CharPointer_UTF8 ("\xe2\x8c\x84"))
                caretOffsets[found->first] = fontFromSpec (text).getStringWidthFloat (found->second) -
                                             drawing::readFloat (text["width"]);

    // The scale divides below, so a placement without a positive scale counts as 1.
    const auto scale = kit.placement.scale > 0.0f ? kit.placement.scale : 1.0f;
    // More than one scene text may carry the note class. The first one painted draws the whole
    // wrapped note and the others are skipped.
    bool noteDrawn = false;
    if (texts != nullptr)
        for (const auto& text : *texts)
        {
            const auto x = drawing::readFloat (text["x"]), y = drawing::readFloat (text["y"]);
            const auto width = drawing::readFloat (text["width"]),
                       height = drawing::readFloat (text["height"]);
            const auto box = drawing::readRect (text["box"]);
            // The margins are generous because live text can be wider than the scene's. A text is
            // skipped only if this area, and its box if it has one, lie outside the region being
            // painted.
            const auto wide = juce::Rectangle<float> (x - 200.0f, y - 10.0f, width + 400.0f, height + 20.0f);
            if (!drawing::needsPainting (g, wide) &&
                !(text["box"].isArray() && drawing::needsPainting (g, grown (box, 40.0f))))
                continue;
            const auto owner = text["owner"].toString();
            if (owner == "drive.unmapped.search" || owner == "drive.search")
                continue;
            auto content = text["text"].toString();
            const auto font = fontFromSpec (text);
            const auto className = text["class"].toString();
            auto area = juce::Rectangle<float> (x, y, width + 8.0f, height);
            // The shift is zero at a scale of 1 / 1.4628571, about 0.684. At a scale of 0.5 the
            // factor is about 0.537, so "L" moves about 1.07 left and "R" as far right; above
            // 0.684 they move towards each other.
            if (owner == "drive.region.outputPanel" && (content == "L" || content == "R"))
                area.translate ((content == "L" ? -2.0f : 2.0f) * (1.0f / scale - 1.4628571f), 0.0f);
            const auto parameterId = drawing::sceneParameterId (text["parameter"].toString());
            g.setColour (DrawingCanvas::variantTextColour (text, paint, state));
            g.setFont (font);
            // A readout shows the live value centred in its box, so the scene's own text and the
            // width steps below don't apply.
            if ((bool) text["readout"] && parameterId.isNotEmpty())
            {
                const auto readout = readoutText (parameterId, rawValue (processor, parameterId));
                g.drawText (readout, box, juce::Justification::centred, false);
                continue;
            }
            if (const auto found = dropdowns.find (owner); found != dropdowns.end())
            {
                // The caret keeps its glyph and moves by the offset found in the first pass; the
                // other text of that owner is replaced.
                if (content == juce::CharPointer_UTF8 ("\xe2\x8c\x84"))
                    area.translate (caretOffsets[owner], 0.0f);
                else
                    content = found->second;
            }
            if (className == "dv-type-name")
                content = typeNames()[juce::jlimit (0, 4, rawIndex (processor, ids::driveType))];
            if (className == "dv-character-note")
            {
                if (!noteDrawn)
                    drawWrappedText (g, characterNote (rawIndex (processor, ids::character)),
                                     { x, y, 155.0f, height }, font, 22.0f);
                noteDrawn = true;
                continue;
            }
            const auto centred = text["align"].toString() == "centre";
            // Widens the area when the live text needs more room, so it isn't cut. With an area of
            // 58 and a text of 70, 76 is needed: centred text gains 9 on each side, left-aligned
            // text 18 on the right.
            const auto needed = font.getStringWidthFloat (content) + 6.0f;
            if (needed > area.getWidth())
                area =
                    centred ? area.withSizeKeepingCentre (needed, area.getHeight()) : area.withWidth (needed);
            g.drawText (content, area,
                        centred ? juce::Justification::centred : juce::Justification::centredLeft, false);
        }

    if (const auto* meters = scene["meters"].getArray())
        for (int i = 0; i < std::min (3, meters->size()); ++i)
        {
            const auto bounds = drawing::readRect (meters->getReference (i)["bounds"]);
            // The first two meters show one channel each and a third shows the louder of the two.
            const auto level = i < 2 ? processor.outputLevelDb (i)
                                     : std::max (processor.outputLevelDb (0), processor.outputLevelDb (1));
            // Maps -36 to 0 dB onto 0 to 1: -18 dB fills half, and the silent level of -120 clamps
            // to 0.
            const auto fill = juce::jlimit (0.0f, 1.0f, (level + 36.0f) / 36.0f);
            g.setColour (tokens::colour ("--selected-olive-bg", kit::themeIsDorvik()));
            g.fillRect (bounds);
            g.setColour (juce::Colour (145, 115, 46));
            // The whole bar was filled first, and this covers the part above the level. At a fill
            // of 0.25 the top three quarters are covered; at 0 dB nothing is.
            g.fillRect (bounds.withHeight ((1.0f - fill) * bounds.getHeight()));
        }
}

// JUCE also calls this from setLookAndFeel, so it first runs in the constructor, before kit.build,
// and again in the destructor.
void Editor::lookAndFeelChanged()
{
    kit.refreshSearchColours();
}

void Editor::paint (juce::Graphics& g)
{
    // JUCE paints a parent before its children, so the mask given to paintFaceWith has this
    // paint's origin and scale before the canvas draws.
    paintMask.setUp (g, getWidth(), getHeight(), kit.placement.origin, kit.placement.scale);
}

void Editor::resized()
{
    kit.layout();
}

void Editor::timerCallback()
{
    // Covers the processor state, preset name, category and search text, so a change made by the
    // host shows up without any click.
    const auto hash = drawing::kitStateHash (processor, library().currentName(), categoryIndex, searchText());

    auto meters = drawing::fingerprintStart;
    for (int channel = 0; channel < 2; ++channel)
    {
        // Levels enter through quarterDecibels, so a movement too small to change its result asks
        // for no repaint.
        const auto level = processor.outputLevelDb (channel);
        meters = drawing::fingerprintStep (meters, drawing::quarterDecibels (level));
    }
    const auto area = repaints.tick (hash, meters);
    if (area == drawing::KitRepaints::Area::face)
        repaintFace (kit.canvas.getLocalBounds());
    else if (area == drawing::KitRepaints::Area::displays)
        repaintFace (drawing::meterBounds());
}

void Editor::repaintFace (juce::Rectangle<int> area)
{
    // The watcher is optional and is told of the area first. The wired actions repaint the canvas
    // directly and so don't pass through here.
    if (repaintWatch)
        repaintWatch (area);
    kit.canvas.repaint (area);
}
} // namespace corvane::drive
