/*
 * Turns the shared orchestral editor into the qBrass one by handing it tables and callbacks
 * instead of overriding its behaviour. The Editor constructor passes two bundles to its base: a
 * player built over the processor, and constants that carry the scene, the click rules, the slider
 * factory, the focus range and the rack page. A clicked target is matched by brassRule, and a
 * custom rule comes back through customAction to open an instrument menu. Slider records of the
 * scene become LiveSlider components, each painted by its own SliderLook. The callbacks hold the
 * processor by reference, so it must outlive the editor.
 */
#include "instruments/brass/editor/BrassEditor.h"

#include "instruments/brass/BrassProcessor.h"

#include <array>
#include <cmath>

namespace corvane::brass
{
namespace face
{
// Declared by hand, so the namespace and signature must match the definition the linker finds.
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

const drawing::Scene& brassScene()
{
    // Parsed on the first call and kept until the process ends, so references into the scene stay
    // valid for the sliders that read theme colours from it.
    static const drawing::Scene scene = drawing::sceneFromResource (&face::getNamedResource, false);
    return scene;
}

namespace
{
using Action = orchestral::TargetAction;
using Rule = orchestral::TargetRule;

// Runs parallel to categoryNames: categoryPosition finds an index here and brassRule reads the
// name at the same index, so "pop-funk" at 5 gives "Pop & Funk". Entries must be added or moved in
// both tables together.
constexpr std::array<const char*, 11> categorySlugs {
    "factory-library", "solo-instruments", "brass-sections", "ensemble",    "cinematic", "pop-funk", "jazz",
    "stabs-hits",      "swells-risers",    "ethnic-world",   "user-presets"
};
constexpr std::array<const char*, 11> categoryNames {
    "",     "Solo Instruments", "Brass Sections",  "Ensemble",       "Cinematic", "Pop & Funk",
    "Jazz", "Stabs & Hits",     "Swells & Risers", "Ethnic & World", "User"
};

// The match kind and the empty second field are the same for each rule, because brassRule has
// already done the matching by the time it calls this.
Rule rule (Action action, const juce::String& parameter = {}, int value = 0)
{
    return { Rule::Match::key, {}, action, parameter, value };
}

bool isToggleKey (const juce::String& key)
{
    if (key.endsWith ("enabled.control"))
        return true;
    for (const auto* exact : { "fxpower.control", "keyswitches.control", "legato.control",
                               "roundrobin.control", "autovibrato.control" })
        if (key == exact)
            return true;
    // Covers the stage switches: "fxeq.control" toggles, while "fxeqtype.control" is held back for
    // the choice menu in brassRule.
    return key.startsWith ("fx") && key.endsWith (".control") && !key.contains ("type");
}

/** The instrument a settings target belongs to, by its label. */
int instrumentOfLabel (const juce::String& label)
{
    if (label.startsWith ("Trumpet"))
        return 0;
    if (label.startsWith ("Trombone"))
        return 1;
    if (label.startsWith ("French"))
        return 2;
    // The tuba is the fallback, so a label that starts with none of the three names also gives 3.
    return 3;
}

// JUCE keeps the default in the 0 to 1 range, while setParameterFromUi is given plain values such
// as 0 or 1 for a switch, so the default is converted before use.
float defaultOf (juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}

/** The instrument settings menu of a card. */
std::function<void()> instrumentMenu (orchestral::Editor& editor, drawing::Target& target, int index)
{
    // The editor and the target are captured by reference and must outlive the returned function;
    // the index is copied.
    return [&editor, &target, index]
    {
        // Parameter ids count from one: index 2 is "source3enabled". The menu items copy this
        // lambda, since an item can be chosen after the function that showed the menu has
        // returned.
        const auto sourceId = [] (int i) { return "source" + juce::String (i + 1) + "enabled"; };
        editor.actions (target,
                        { { "Play this instrument alone",
                            [&editor, index, sourceId]
                            {
                                for (int i = 0; i < 4; ++i)
                                    editor.setParameterFromUi (sourceId (i), i == index ? 1.0f : 0.0f);
                            } },
                          { "All instruments on",
                            [&editor, sourceId]
                            {
                                for (int i = 0; i < 4; ++i)
                                    editor.setParameterFromUi (sourceId (i), 1.0f);
                            } },
                          { "Reset this blend", [&editor, index]
                            {
                                // Only this card's blend level returns to its default; the
                                // instrument's on switch keeps its state.
                                const auto id = "layer" + juce::String (index + 1);
                                if (auto* p = editor.player().processor.parameterState().getParameter (id))
                                    editor.setParameterFromUi (id, defaultOf (*p));
                            } } });
    };
}

std::unique_ptr<juce::Component> buildDisplay (orchestral::Editor& editor, const juce::var& record)
{
    // Null means that no slider is made for the record: it has another selector, an id without the
    // parameter prefix, or a name the processor has no parameter for.
    if (record["selector"].toString() != ".inst-slider")
        return nullptr;
    const auto id = record["id"].toString();
    const auto prefix = editor.constants().parameterPrefix();
    if (!id.startsWith (prefix))
        return nullptr;
    // With the prefix "brass.parameter.", the id "brass.parameter.layer2" leaves "layer2", which
    // is both the parameter to look up and the test for the slider's direction and ink.
    const auto parameterId = id.substring (prefix.length());
    auto* parameter = editor.player().processor.parameterState().getParameter (parameterId);
    if (parameter == nullptr)
        return nullptr;
    return std::make_unique<LiveSlider> (editor, *parameter, id + ".control", parameterId == "expression",
                                         parameterId == "layer2" || parameterId == "layer4");
}

orchestral::RackSetup brassRack()
{
    orchestral::RackSetup rack;
    rack.powerId = "fxpower";
    const char* labels[] = { "EQ", "Compressor", "Chorus", "Delay", "Reverb" };
    const char* ids[] = { "fxeq", "fxcomp", "fxchorus", "fxdelay", "fxreverb" };
    for (int i = 0; i < 5; ++i)
    {
        plugin::FxRackPage::Stage stage;
        stage.label = labels[i];
        stage.powerId = ids[i];
        stage.typeId = juce::String (ids[i]) + "type";
        rack.stages.push_back (std::move (stage));
    }
    // The reverb is the last stage pushed, so back() is valid only after the loop. The subtitles
    // follow the order of its types: Room, Plate, Hall.
    rack.stages.back().typeSubtitles = { "Short, compact room", "Longer, brighter reflections",
                                         "Long, darker tail" };
    rack.initialStage = 4;
    rack.selectorTitle = "Hall and stage";
    rack.selectorLabel = "Hall";
    rack.selectorId = "hall";
    rack.globalKnobs = { { "Reverb", "reverb", {} }, { "Width", "width", {} }, { "Tone", "tone", {} } };
    return rack;
}
} // namespace

int categoryPosition (const juce::String& id)
{
    // The slug is matched together with "unmapped.", so an id that merely ends in the same word,
    // such as one ending in "-jazz", is not taken for the category.
    for (std::size_t i = 0; i < categorySlugs.size(); ++i)
        if (id.endsWith ("unmapped." + juce::String (categorySlugs[i])))
            return (int) i;
    return -1;
}

// The first match wins, so a broader test has to stay below the narrower ones it overlaps.
std::optional<orchestral::TargetRule> brassRule (const juce::String& key, const juce::String& id,
                                                 const juce::String& label)
{
    if (key.startsWith ("focus."))
        return rule (Action::setChoice, "focus");
    if (key.startsWith ("articulation."))
        return rule (Action::setChoice, "articulation");
    if (isToggleKey (key))
        return rule (Action::toggle);
    // The parameter is the part of the key before its first dot: "fxeqtype.control" gives
    // "fxeqtype".
    if (key.startsWith ("fx") && key.contains ("type.control"))
        return rule (Action::choiceMenu, key.upToFirstOccurrenceOf (".", false, false));
    if (key == "hall.previous")
        return rule (Action::stepChoice, "hall", -1);
    if (key == "hall.next")
        return rule (Action::stepChoice, "hall", +1);
    if (key == "hall.control")
        return rule (Action::choiceMenu, "hall");
    if (label == "Previous preset")
        return rule (Action::previousPreset);
    if (label == "Next preset")
        return rule (Action::nextPreset);
    if (label == "Preset")
        return rule (Action::presetList);
    if (label == "Panic")
        return rule (Action::panic);
    // The last argument is the page number, which is the tab's position in tabIds. The tabs at 1
    // and 3 have no rule and so no action.
    if (id == "brass.unmapped.instrument")
        return rule (Action::showPage, {}, 0);
    if (id == "brass.unmapped.fx")
        return rule (Action::showPage, {}, 2);
    // The tab and the header button share this id and differ only in the case of their label.
    // "SETTINGS" opens page 4, and "Settings" falls through to the preset menu below.
    if (id == "brass.unmapped.settings" && label == "SETTINGS")
        return rule (Action::showPage, {}, 4);
    if (label == "Settings")
        return rule (Action::presetMenu);
    if (id.endsWith ("preset-search"))
        return rule (Action::focusSearch);
    // The hyphen keeps the plain "unmapped.settings" id out. The instrument's index travels in the
    // rule's value and reaches instrumentMenu through customAction.
    if (id.contains ("unmapped.") && id.endsWith ("-settings"))
        return rule (Action::custom, {}, instrumentOfLabel (label));
    // Position 0 is a match too and selects the empty name; only -1 goes on to the end and yields
    // no rule.
    if (const auto position = categoryPosition (id); position >= 0)
        return rule (Action::category, categoryNames[(std::size_t) position]);
    return std::nullopt;
}

orchestral::EditorConstants brassConstants (Processor& processor)
{
    orchestral::EditorConstants c;
    c.prefix = "brass";
    c.productName = "qBrass";
    c.productWord = "Brass";
    c.scene = brassScene;
    c.lowestKey = 21;
    c.highestKey = 108;
    c.pageArea = { 310, 62, 1217, 722 };
    // Default size, smallest size and largest size: 1050 × 700, 700 × 467 and 1536 × 1024.
    c.sizes = { 1050, 700, 700, 467, 1536, 1024, false };
    c.tabIds = { "brass.unmapped.instrument", "brass.unmapped.mix", "brass.unmapped.fx",
                 "brass.unmapped.performance", "brass.unmapped.settings" };
    // Starts at 1 because entry 0 has no name to list.
    for (std::size_t i = 1; i < categoryNames.size(); ++i)
        c.categories.add (categoryNames[i]);
    c.pickRule = brassRule;
    // Nothing the rules leave over has an action, so the plain table stays empty.
    c.customAction = [] (orchestral::Editor& editor, drawing::Target& target, const orchestral::TargetRule& r,
                         const juce::String&) { return instrumentMenu (editor, target, r.value); };
    c.displays = buildDisplay;
    // The focus parameter is read on each call, and rounded because a choice is held as a float;
    // the keyboard band can then follow the focused instrument.
    c.focusRange = [&processor]
    {
        const auto range = Processor::focusRange ((int) std::lround (processor.value (Parameter::focus)));
        return juce::Range<int> (range.low, range.high);
    };
    c.rack = brassRack();
    return c;
}

SliderLook::SliderLook (orchestral::Editor& owner, bool alternate)
    : alternateInk (alternate)
    , editor (owner)
{
}

juce::Colour SliderLook::ink() const
{
    return editor.knobValueInk (alternateInk ? "attack" : "dynamics");
}

// The positions JUCE passes in are ignored: the geometry comes from the slider's own size and
// value, so the value's travel covers the full width or height. Vertical example with h = 56 and p
// = 0.25: the fill starts at 42 and is 14 high, and the thumb's centre is at 42.
void SliderLook::drawLinearSlider (juce::Graphics& g, int, int, int, int, float, float, float,
                                   juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto& root = brassScene().root;
    const auto w = (float) slider.getWidth(), h = (float) slider.getHeight();
    const auto p = (float) slider.valueToProportionOfLength (slider.getValue());
    const bool vertical = style != juce::Slider::LinearHorizontal && style != juce::Slider::LinearBar;
    const auto track = vertical ? juce::Rectangle<float> (13.0f, 0.0f, 8.0f, h)
                                : juce::Rectangle<float> (0.0f, 11.0f, w, 8.0f);
    const auto fill = vertical ? juce::Rectangle<float> (13.0f, (1.0f - p) * h, 8.0f, p * h)
                               : juce::Rectangle<float> (0.0f, 11.0f, p * w, 8.0f);
    // The thumb is 24 across and centred on the track: x 5 + 12 matches 13 + 4, and y 3 + 12
    // matches 11 + 4. At either end of the travel half of it lies beyond the slider's bounds.
    const auto thumb = vertical ? juce::Point<float> (5.0f, (1.0f - p) * h - 12.0f)
                                : juce::Point<float> (p * w - 12.0f, 3.0f);
    g.setColour (drawing::Scene::themeRole (root, "--surface"));
    g.fillRoundedRectangle (track, 4.0f);
    g.setColour (ink());
    g.fillRect (fill);
    g.fillEllipse (thumb.x, thumb.y, 24.0f, 24.0f);
    g.setColour (drawing::Scene::themeRole (root, "--edge-control"));
    // The half-pixel inset keeps the one-pixel rim inside the 24-pixel circle.
    g.drawEllipse (thumb.x + 0.5f, thumb.y + 0.5f, 23.0f, 23.0f, 1.0f);
}

// The base takes ownership of the look. It has to be a SliderLook, because sliderLook() casts it
// back without a check.
LiveSlider::LiveSlider (orchestral::Editor& owner, juce::RangedAudioParameter& parameter,
                        const juce::String& controlId, bool horizontal, bool alternate)
    : orchestral::LiveSlider (owner.player().processor.parameterState(), parameter, controlId, horizontal,
                              std::make_unique<SliderLook> (owner, alternate))
{
}

namespace
{
orchestral::Player playerOf (Processor& processor)
{
    auto player = orchestral::playerWithWheels (processor);
    player.panic = [&processor] { processor.requestPanic(); };
    // The active articulation is appended after whatever values the vector already holds.
    player.appendState = [&processor] (std::vector<float>& values)
    { values.push_back ((float) processor.activeArticulation()); };
    return player;
}
} // namespace

Editor::Editor (Processor& brassProcessor)
    : orchestral::Editor (playerOf (brassProcessor), brassConstants (brassProcessor))
{
}
} // namespace corvane::brass

namespace corvane::brass
{
// Defined beside the editor it builds; as JUCE requires of createEditor, the caller takes
// ownership of the returned object.
juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}
} // namespace corvane::brass
