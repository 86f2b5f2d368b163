/*
 * Turns a scene read from an embedded resource into a working instrument editor on top of the
 * shared orchestral one. stringsConstants hands the base a table of sizes, ids and callbacks:
 * stringsRule maps a scene target to an action, customAction supplies closures for what the
 * generic actions don't cover, and buildDisplay creates the live components. Edits go to the
 * parameters or, for pattern steps, straight to the Processor, and painting reads the current
 * values back from there. The base may call these callbacks while it is still being constructed,
 * so code that needs the derived Editor waits until an action runs.
 */
#include "instruments/strings/editor/StringsEditor.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/FontRoles.h"
#include "instruments/strings/StringsProcessor.h"
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/ParameterRoutines.h"

#include <array>
#include <cmath>

namespace corvane::strings
{
namespace face
{
// Just a declaration: the definition comes with the embedded data at link time, so namespace, name
// and parameter types have to match it.
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

// The scene is built at the first call and then shared by every editor in the process. The
// reference stays valid until static destruction, which lets the paint code look up colours
// through it freely.
const drawing::Scene& stringsScene()
{
    static const drawing::Scene scene = drawing::sceneFromResource (&face::getNamedResource, false);
    return scene;
}

namespace
{
using Action = orchestral::TargetAction;
using Rule = orchestral::TargetRule;

// Runs in the same order as categoryNames(): stringsRule finds a slug here and uses its index
// there, so "solo-strings" at 1 gives "Solo Strings". The names can't be derived from the slugs,
// since "favorites" stands for "Favourites". Add or move entries in both lists together.
constexpr std::array<const char*, 12> categoryKeys { "cinematic",  "solo-strings", "ensemble",  "chamber",
                                                     "expressive", "textures",     "pizzicato", "modern",
                                                     "trailer",    "vintage",      "user",      "favorites" };

// stringsRule matches these as endings of a target's id and passes the matched string on as the
// rule's parameter; optionMenu then compares against the same text. A new entry therefore needs a
// branch there, or its menu comes out empty.
const char* const optionMenus[] = { "stage-options",  "articulation-options", "play-mode-options",
                                    "mix-options",    "space-options",        "motion-options",
                                    "pattern-options" };

// The matching fields stay at their neutral values because stringsRule has already recognised the
// target by the time it builds a rule.
Rule rule (Action action, const juce::String& parameter = {}, int value = 0)
{
    return { Rule::Match::key, {}, action, parameter, value };
}

/** Clips to a rounded rectangle, inside the caller's saved state. */
void clipRounded (juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    juce::Path clip;
    clip.addRoundedRectangle (area, corner);
    g.reduceClipRegion (clip);
}

juce::Colour role (const char* name)
{
    return drawing::Scene::themeRole (stringsScene().root, name);
}

// Returns the value in the parameter's own units, such as decibels or a choice index, not the
// host's 0..1 range. An unknown id reads as 0 instead of failing.
float rawOf (const orchestral::Editor& editor, const juce::String& id)
{
    const auto* raw = editor.player().processor.parameterState().getRawParameterValue (id);
    return raw != nullptr ? raw->load() : 0.0f;
}

// The cast is unchecked and holds only once the derived Editor is constructed. While the base
// constructor runs, neither that object nor its processor reference exists, so call this from
// actions and not while targets are being built.
Editor& stringsEditor (orchestral::Editor& editor)
{
    return static_cast<Editor&> (editor);
}

/** The option menu of an "-options" target. */
void optionMenu (orchestral::Editor& base, drawing::Target& target, const juce::String& which)
{
    auto& editor = stringsEditor (base);
    // The returned closure runs after optionMenu has returned, so it owns a copy of the id list
    // and refers just to the editor, which outlives the menu's target.
    const auto resets = [&editor] (juce::StringArray ids)
    {
        return [&editor, ids]
        {
            for (const auto& id : ids)
                editor.resetToDefault (id);
        };
    };
    const auto sources = [&editor] (std::array<bool, 5> on)
    {
        return [&editor, on]
        {
            // Writes all five switches, not just the wanted ones, so "Violas only" also turns the
            // other four off whatever their state. The flags follow the source order: Violins I,
            // Violins II, Violas, Celli, Basses, which is why "Violins only" sets the first two.
            for (int i = 0; i < 5; ++i)
                editor.setParameterFromUi (melodic::sourceEnabledId ((std::size_t) i),
                                           on[(std::size_t) i] ? 1.0f : 0.0f);
        };
    };
    std::vector<std::pair<juce::String, std::function<void()>>> entries;
    if (which == "stage-options")
        entries = { { "All sections on", sources ({ true, true, true, true, true }) },
                    { "All sections off", sources ({ false, false, false, false, false }) },
                    { "Violins only", sources ({ true, true, false, false, false }) },
                    { "Violas only", sources ({ false, false, true, false, false }) },
                    { "Celli only", sources ({ false, false, false, true, false }) },
                    { "Basses only", sources ({ false, false, false, false, true }) } };
    else if (which == "articulation-options")
        entries = { { "Reset to Sustain", resets ({ "articulation" }) } };
    else if (which == "play-mode-options")
        entries = { { "Reset Play Mode and Voices", resets ({ "playmode", "voices" }) },
                    { "Octave back to 0", resets ({ "octave" }) } };
    else if (which == "mix-options")
        entries = { { "Reset levels", resets ({ "mixviolins", "mixviolas", "mixcelli", "mixbasses" }) } };
    else if (which == "space-options")
        entries = { { "Reset Space", resets ({ "spacetype", "spaceroom", "spacepredelay", "spacesize",
                                               "spacedamping", "spacemix" }) } };
    else if (which == "motion-options")
        entries = { { "Follow the host's tempo", [&editor] { editor.toggleParameter ("motionsync"); } },
                    { "Reset motion",
                      resets ({ "motionrun", "motionrate", "motionsync", "motionpattern" }) } };
    else if (which == "pattern-options")
    {
        auto& processor = editor.stringsProcessor();
        // The pattern is fixed when the menu opens, so the entries act on the pattern that was
        // selected then, even if the parameter changes before one is chosen. Adding 0.5 before the
        // cast turns the stored float into the nearest index.
        const auto p = (int) (rawOf (editor, "motionpattern") + 0.5f);
        entries = { { "Reset this pattern", [&processor, p] { processor.resetMotionPattern (p); } },
                    { "Clear the steps", [&processor, p] { processor.clearMotionPattern (p); } },
                    { "All steps on", [&processor, p] { processor.fillMotionPattern (p); } },
                    { "Randomise", [&processor, p] { processor.randomizeMotionPattern (p); } } };
    }
    editor.actions (target, std::move (entries));
}

std::function<void()> customAction (orchestral::Editor& editor, drawing::Target& target, const Rule& r,
                                    const juce::String&)
{
    // Called while the layer builds its targets, before the strings editor around it exists: only
    // the actions, run later, may treat it as one.
    const auto& what = r.parameter;
    // The value is copied into the closure because the rule is passed by reference and may be gone
    // when the action runs. Play and stop each write a fixed value, so pressing play twice leaves
    // the motion running.
    if (what == "motionrun")
        return [&editor, v = r.value] { editor.setParameterFromUi ("motionrun", (float) v); };
    if (what == "octave")
        return [&editor, step = r.value]
        {
            // Read when the button is pressed, not when the closure is made, so repeated presses
            // add up. The result is held to -2..2: from 1 a step up gives 2, and another stays at
            // 2.
            const auto now = rawOf (editor, "octave");
            editor.setParameterFromUi ("octave",
                                       step < 0 ? std::max (now - 1.0f, -2.0f) : std::min (now + 1.0f, 2.0f));
        };
    if (what == "save")
        return [&editor] { editor.savePreset(); };
    if (what == "compare")
        return [&editor, slot = r.value] { editor.chooseCompare (slot); };
    if (what == "copy")
        return [&editor] { editor.copyCompareSlot(); };
    if (what == "favourite")
        return [&editor] { editor.toggleFavourite(); };
    // The target is captured by reference so that the menu can refer to it; it must live as long
    // as the action does.
    if (what == "presetOptions")
        return [&editor, &target] { editor.presetMenu (target, false); };
    // Anything not handled above is taken for an option menu name. Although what is a reference
    // here, the capture stores a copy of the string.
    return [&editor, &target, what] { optionMenu (editor, target, what); };
}

// Chooses a component by the record's selector. Null means that the record gets no live component
// from here, either because its selector is not one of the four or because its slider names no
// known parameter.
std::unique_ptr<juce::Component> buildDisplay (orchestral::Editor& editor, Processor& processor,
                                               const juce::var& record)
{
    const auto selector = record["selector"].toString();
    const auto prefix = editor.constants().parameterPrefix();
    if (selector == ".inst-slider")
    {
        // Takes what follows the parameter prefix. Without the prefix the result is empty, no
        // parameter is found, and the slider is left out.
        const auto id = record["id"].toString().fromFirstOccurrenceOf (prefix, false, false);
        auto* parameter = processor.parameterState().getParameter (id);
        if (parameter == nullptr)
            return nullptr;
        // The index picks the slider's colour. "character" also falls through to 3, but it is the
        // one horizontal slider, and the horizontal drawing uses a fixed gradient instead of the
        // section colour.
        const int section = id == "mixviolins" ? 0 : id == "mixviolas" ? 1 : id == "mixcelli" ? 2 : 3;
        return std::make_unique<LiveSlider> (editor, *parameter, id != "character", section,
                                             prefix + id + ".control");
    }
    if (selector == ".inst-pad")
    {
        auto pad = std::make_unique<Pad> (editor, processor);
        pad->setComponentID (record["id"].toString());
        return pad;
    }
    if (selector == ".inst-steps")
        return std::make_unique<Steps> (editor, processor);
    if (selector == ".inst-keyboard")
        return std::make_unique<Keyboard> (editor);
    return nullptr;
}

/** "q" in the value ink and "Strings" in the display's colour, centred (brand) or right-aligned
    (foot) in the display's box. */
void paintTitle (juce::Graphics& g, const juce::var& display, bool centred)
{
    const auto box = drawing::readRect (display["bounds"]);
    const auto s = drawing::readFloat (display["fontSize"]);
    // A missing or zero size has nothing to draw and would make the kerning division below divide
    // by zero.
    if (s <= 0.0f)
        return;
    // The centred title is set one pixel tighter per letter. The font takes kerning as a share of
    // its height, hence the division: at size 40 the factor is -0.025.
    const auto offset = centred ? -1.0f : 0.0f;
    const auto font = kit::displayFont (s).getFont().withExtraKerningFactor (offset / s);
    // The two parts differ in colour and are drawn separately, so the width of the first decides
    // where the second starts.
    const auto wq = font.getStringWidthFloat ("q") + offset;
    const auto ws = font.getStringWidthFloat ("Strings");
    const auto left =
        centred ? box.getX() + box.getWidth() / 2.0f - (wq + ws) / 2.0f : box.getRight() - (wq + ws);
    // Centres a line box of 1.21 times the size in the display and puts the baseline 0.96875 of
    // the size below its top. With size 20 in a box 40 high at y 0, that is 7.9 + 19.375 = 27.275.
    // Subtracting the ascent then gives the top edge that drawText needs.
    const auto baseline = box.getY() + (box.getHeight() - 1.21f * s) / 2.0f + 0.96875f * s;
    const auto top = baseline - font.getAscent();
    g.setFont (font);
    g.setColour (role ("--kit-value-ink"));
    g.drawText ("q",
                juce::Rectangle<float> (left, top, font.getStringWidthFloat ("q") + 4.0f, font.getHeight()),
                juce::Justification::centredLeft, false);
    g.setColour (drawing::parseCssColour (display["colour"].toString()));
    g.drawText ("Strings", juce::Rectangle<float> (left + wq, top, ws + 4.0f, font.getHeight()),
                juce::Justification::centredLeft, false);
}

void paintStar (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour)
{
    juce::Path star;
    // The radii are fixed, so the star is about 18 pixels across whatever the box measures; the
    // box gives just the centre.
    star.addStar (box.getCentre(), 5, 4.05f, 9.0f, 0.0f);
    g.setColour (colour);
    g.fillPath (star);
}

// Paints what depends on live state or needs special lettering: the titles, the pad's captions,
// the readouts and the favourite star. It reads the scene's theme anew on each call and keeps
// nothing between calls.
void paintOver (orchestral::Editor& editor, juce::Graphics& g)
{
    const auto theme = drawing::themeOf (stringsScene().root);
    // Away from page 0 this strip is covered with the rack's background colour. It has to come
    // first, so that titles and readouts painted afterwards are not hidden by it.
    if (editor.pages().current != 0)
    {
        g.setColour (plugin::rackColours()[0]);
        g.fillRect (juce::Rectangle<float> (1113.0f, 78.0f, 327.0f, 52.0f));
    }
    // Captions and angles are paired with the pad's axis labels by their order in the scene, so
    // reordering those labels there would swap the texts. The first two are turned a quarter to
    // read upwards and downwards; labels past the fifth are ignored.
    static const char* const captions[] = { "Soft", "Intense", "Still", "Motion", "Dynamic" };
    static const float angles[] = { -90.0f, 90.0f, 0.0f, 0.0f, 0.0f };
    int captionIndex = 0;
    if (const auto* displays = theme["displays"].getArray())
        for (const auto& display : *displays)
        {
            const auto selector = display["selector"].toString();
            if (selector == ".inst-brand h1" || selector == ".inst-foot-title")
                paintTitle (g, display, selector == ".inst-brand h1");
            else if (selector == ".inst-pad-axes span" && captionIndex < 5)
            {
                const auto centre = drawing::readRect (display["bounds"]).getCentre();
                // Restores the transform after each caption; without it the next display would be
                // drawn rotated as well.
                juce::Graphics::ScopedSaveState saved (g);
                g.addTransform (juce::AffineTransform::rotation (
                    juce::degreesToRadians (angles[captionIndex]), centre.x, centre.y));
                g.setColour (drawing::parseCssColour (display["colour"].toString()));
                g.setFont (tokens::font ("app-ui-font", drawing::readFloat (display["fontSize"])));
                // Uses a generous box around the centre instead of the label's own bounds, so that
                // a narrow or upright label doesn't cut the text.
                g.drawText (captions[captionIndex],
                            juce::Rectangle<float> (centre.x - 100.0f, centre.y - 20.0f, 200.0f, 40.0f),
                            juce::Justification::centred, false);
                ++captionIndex;
            }
        }

    const auto* texts = theme["texts"].getArray();
    if (texts == nullptr)
        return;
    const auto values = [&editor] (const juce::String& id) { return editor.conditionValue (id); };
    for (const auto& text : *texts)
    {
        // Conditions are checked against the editor's present values, so a readout tied to another
        // state is skipped in this pass.
        if (!(bool) text["readout"] || !drawing::conditionHolds (text, values))
            continue;
        const auto owner = text["owner"].toString();
        // An empty string means that readoutText has no text for this owner. That is the case for
        // the favourite control, which therefore reaches the branch below and gets a star instead.
        if (const auto shown = readoutText (editor, text); shown.isNotEmpty())
            drawing::paintSceneText (g, text, shown, true, juce::Justification::centred);
        else if (owner.endsWith ("favourite-preset"))
        {
            const auto& library = editor.player().presets;
            // A negative index means that no preset is current, and the order of the tests keeps
            // it from reaching isFavourite.
            if (library.current >= 0 && library.isFavourite (library.current))
                paintStar (g, drawing::readRect (text["box"]),
                           drawing::parseCssColour (text["colour"].toString()));
        }
    }
}

orchestral::Player playerOf (Processor& processor)
{
    auto player = orchestral::playerWithWheels (processor);
    // Adds two things the face shows that are not parameters: the playing step, -1 while stopped,
    // and whether the current preset is a favourite. The closure refers to the processor, which
    // must outlive the player.
    player.appendState = [&processor] (std::vector<float>& values)
    {
        auto& library = processor.presetLibrary();
        values.push_back ((float) processor.currentMotionStep());
        values.push_back (library.current >= 0 && library.isFavourite (library.current) ? 1.0f : 0.0f);
    };
    return player;
}

// JUCE reports the default in the 0..1 range, while setParameterFromUi is given values in the
// parameter's own units, so it is converted here.
float defaultOf (juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}

juce::String wholeNumber (float value)
{
    // Halves go to the even neighbour.
    return juce::String ((int) std::nearbyint (value));
}
} // namespace

// Returns the live text for a readout, or an empty string when this owner has none; paintOver
// relies on the empty result to try the star.
juce::String readoutText (const orchestral::Editor& editor, const juce::var& text)
{
    const auto owner = text["owner"].toString();
    const auto kind = text["class"].toString();
    if (owner.contains ("parameter.mix") && kind == "inst-readout")
    {
        // The parameter id lies between the prefix and the next dot, so an owner ending in
        // "mixcelli.control" gives "mixcelli". A level of -6 is then shown as "-6.0 dB".
        const auto id = owner.fromFirstOccurrenceOf (editor.constants().parameterPrefix(), false, false)
                            .upToFirstOccurrenceOf (".", false, false);
        return juce::String (rawOf (editor, id), 1) + " dB";
    }
    if (kind == "inst-octave-value")
        return juce::String ((int) std::lround (rawOf (editor, "octave")));
    if (owner.endsWith ("choose-preset"))
        return editor.shownPresetName();
    return {};
}

// The position of a name also serves as the number of the scene's "category" condition, so the
// order has to agree with both categoryKeys and the conditions in the scene.
const juce::StringArray& categoryNames()
{
    static const juce::StringArray names { "Cinematic",  "Solo Strings", "Ensemble",  "Chamber",
                                           "Expressive", "Textures",     "Pizzicato", "Modern",
                                           "Trailer",    "Vintage",      "User",      "Favourites" };
    return names;
}

// Tries the key first, then the label, then the id, and returns at the first match, so a broad
// test placed earlier would hide a narrower one. An empty optional means that no rule here claims
// the target.
std::optional<orchestral::TargetRule> stringsRule (const juce::String& key, const juce::String& id,
                                                   const juce::String& label)
{
    // The dot belongs to the prefix, so a longer id that merely begins with the same word doesn't
    // match. The part before it is the parameter: a key starting with "playmode." sets "playmode".
    for (const auto* choice : { "articulation.", "playmode.", "spacetype." })
        if (key.startsWith (choice))
            return rule (Action::setChoice, key.upToFirstOccurrenceOf (".", false, false));
    if (key.endsWith ("enabled.control"))
        return rule (Action::toggle);
    // These keys are compared whole, and the text before the dot is the parameter id:
    // "voices.control" opens the choices of "voices".
    if (key == "voices.control" || key == "spaceroom.control" || key == "motionrate.control" ||
        key == "motionpattern.control")
        return rule (Action::choiceMenu, key.upToFirstOccurrenceOf (".", false, false));
    for (const auto* stepped : { "spaceroom", "motionpattern" })
    {
        if (key == juce::String (stepped) + ".previous")
            return rule (Action::stepChoice, stepped, -1);
        if (key == juce::String (stepped) + ".next")
            return rule (Action::stepChoice, stepped, +1);
    }
    if (key == "motionrun.play" || key == "motionrun.stop")
        return rule (Action::custom, "motionrun", key.endsWith ("play") ? 1 : 0);
    if (key == "motionsync.control")
        return rule (Action::toggle);
    if (key == "octave.down" || key == "octave.up")
        return rule (Action::custom, "octave", key.endsWith ("up") ? 1 : -1);
    // The preset controls are recognised by their exact label, so rewording one in the scene
    // without changing it here disconnects its action.
    if (label == "Previous preset")
        return rule (Action::previousPreset);
    if (label == "Next preset")
        return rule (Action::nextPreset);
    if (label == "Choose preset")
        return rule (Action::presetList);
    if (label == "Save preset")
        return rule (Action::custom, "save");
    if (label == "Compare A" || label == "Compare B")
        return rule (Action::custom, "compare", label.endsWith ("B") ? 1 : 0);
    if (label == "Copy to other slot")
        return rule (Action::custom, "copy");
    if (label == "Favourite preset")
        return rule (Action::custom, "favourite");
    if (label == "Preset options")
        return rule (Action::custom, "presetOptions");
    // The text after the marker must equal one of the slugs in full. An unknown slug ends the
    // search at once with no rule and isn't tried against the tests below.
    if (id.contains ("preset-category-"))
    {
        const auto slug = id.fromFirstOccurrenceOf ("preset-category-", false, false);
        for (std::size_t i = 0; i < categoryKeys.size(); ++i)
            if (slug == categoryKeys[i])
                return rule (Action::category, categoryNames()[(int) i]);
        return std::nullopt;
    }
    if (id.endsWith ("preset-search"))
        return rule (Action::focusSearch);
    for (const auto* menu : optionMenus)
        if (id.endsWith (menu))
            return rule (Action::custom, menu);
    // The numbers are positions in the tabIds of stringsConstants, where "library" is 0, "fx-page"
    // 4 and "settings-page" 5. The last two must also agree with rackPage and settingsPage.
    if (id.endsWith ("strings.unmapped.library"))
        return rule (Action::showPage, {}, 0);
    if (id.endsWith ("strings.unmapped.fx-page"))
        return rule (Action::showPage, {}, 4);
    if (id.endsWith ("strings.unmapped.settings-page"))
        return rule (Action::showPage, {}, 5);
    return std::nullopt;
}

orchestral::RackSetup spaceRack()
{
    orchestral::RackSetup rack;
    const auto ms = [] (float v) { return wholeNumber (v) + " ms"; };
    const auto percent = [] (float v) { return wholeNumber (v) + "%"; };
    const std::vector<plugin::FxRackPage::Knob> knobs { { "Pre-delay", "spacepredelay", ms },
                                                        { "Size", "spacesize", percent },
                                                        { "Damping", "spacedamping", percent },
                                                        { "Mix", "spacemix", percent } };
    // One space stage is shown as four, one per type, and the labels stand in the order of the
    // "spacetype" choices. Every type gets the same knobs with the same parameter ids, so a mix
    // set under Hall still applies after switching to Shimmer.
    for (const auto* label : { "Hall", "Room", "Delay", "Shimmer" })
    {
        plugin::FxRackPage::Stage stage;
        stage.label = label;
        stage.typeLabel = "Space type";
        stage.knobs = knobs;
        rack.stages.push_back (std::move (stage));
    }
    rack.selectorTitle = "Global";
    rack.selectorLabel = "Room";
    rack.selectorId = "spaceroom";
    rack.globalKnobs = { { "Width", "width", percent } };
    rack.body = { 135, 84, 791, 514 };
    rack.title = "Space";
    rack.stageHeaders = false;
    return rack;
}

// Builds the description without an editor and then runs the finishing step the editor also uses
// through finishRack, so both forms name the same stage parameter.
plugin::FxRackPage::Description spaceDescription()
{
    auto description = orchestral::rackDescription (spaceRack(), nullptr, {});
    finishSpaceDescription (description);
    return description;
}

// Ties the rack's stages to "spacetype", which makes the four of them alternatives of one choice
// instead of separate effects.
void finishSpaceDescription (plugin::FxRackPage::Description& description)
{
    description.stageParamId = "spacetype";
}

// Collects what the shared editor needs to know about this instrument. Callbacks that need the
// processor hold it by reference, so it has to outlive the editor built from this.
orchestral::EditorConstants stringsConstants (Processor& processor)
{
    orchestral::EditorConstants c;
    c.prefix = "strings";
    c.productName = "qStrings";
    c.productWord = "Strings";
    c.scene = stringsScene;
    // The same range is passed to the base in the Keyboard constructor; change both together.
    c.lowestKey = 12;
    c.highestKey = 100;
    c.pageArea = { 210, 130, 1228, 798 };
    // Each of the three sizes is in the ratio 4:3, to within a pixel, so the face keeps its shape
    // between them.
    c.sizes = { 933, 700, 600, 450, 1448, 1086, false };
    // A tab's place in this list is its page number, which stringsRule, rackPage and settingsPage
    // use as plain integers. Inserting a tab shifts them.
    c.tabIds = { "strings.unmapped.library",     "strings.unmapped.engine-page",
                 "strings.unmapped.artics-page", "strings.unmapped.motion-page",
                 "strings.unmapped.fx-page",     "strings.unmapped.settings-page" };
    c.categories = categoryNames();
    c.pickRule = stringsRule;
    c.customAction = customAction;
    c.displays = [&processor] (orchestral::Editor& editor, const juce::var& record)
    { return buildDisplay (editor, processor, record); };
    c.wheels = [] (orchestral::Editor& editor, const juce::String& id) -> std::unique_ptr<juce::Component>
    { return std::make_unique<Wheel> (editor, id); };
    c.condition = [] (const orchestral::Editor& editor, const juce::String& id) -> std::optional<int>
    {
        if (id == "compare")
            return editor.compareSlot();
        if (id == "category")
        {
            const auto index = categoryNames().indexOf (editor.categoryFilter());
            // A filter that isn't one of the twelve names reports 12, one past the last index, so
            // no category button counts as selected.
            return index < 0 ? 12 : index;
        }
        return std::nullopt;
    };
    c.paintOver = paintOver;
    c.rack = spaceRack();
    c.finishRack = finishSpaceDescription;
    c.rackPage = 4;
    c.settingsPage = 5;
    c.menuFloor = 0;
    c.overlay = false;
    return c;
}

// ---------------------------------------------------------------------------------------------
Pad::Pad (orchestral::Editor& owner, Processor& stringsProcessor)
    : editor (owner)
    , processor (stringsProcessor)
{
    setTooltip ("Emotion: Motion across, Intensity up");
    // Without keyboard focus the arrow keys would not reach keyPressed.
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
}

float Pad::raw (const juce::String& id) const
{
    const auto* value = processor.parameterState().getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}

// A position on the pad sets two parameters, so both gestures are opened together and the host
// sees one touch. Each call needs a matching endGestures, or the host would regard the parameters
// as still held.
void Pad::beginGestures()
{
    for (const auto* id : { "emotionstill", "emotionsoft" })
        if (auto* p = processor.parameterState().getParameter (id))
            p->beginChangeGesture();
}

void Pad::endGestures()
{
    for (const auto* id : { "emotionstill", "emotionsoft" })
        if (auto* p = processor.parameterState().getParameter (id))
            p->endChangeGesture();
}

void Pad::setPercent (const juce::String& id, float value)
{
    auto* p = processor.parameterState().getParameter (id);
    if (p == nullptr)
        return;
    // Rounds to a tenth of a percent and then clamps, so 33.333 becomes 33.3 and 103 becomes 100.
    // Callers can therefore add a step without checking the limits.
    const auto rounded = juce::jlimit (0.0f, 100.0f, std::round (value * 10.0f) / 10.0f);
    p->setValueNotifyingHost (p->convertTo0to1 (rounded));
    repaint();
}

// The value "emotionstill" grows to the right and "emotionsoft" grows upwards, so 100 means most
// motion and most intensity. On a pad of 200 by 100, a click at (50, 25) gives 25 and 75. Dragging
// beyond an edge holds the limit, and the minimum size of 1 avoids a division by zero.
void Pad::setFromPosition (const juce::MouseEvent& event)
{
    const auto w = (float) std::max (1, getWidth()), h = (float) std::max (1, getHeight());
    const auto motion = juce::jlimit (0.0f, 1.0f, (float) event.x / w);
    const auto intensity = juce::jlimit (0.0f, 1.0f, 1.0f - (float) event.y / h);
    setPercent ("emotionstill", motion * 100.0f);
    setPercent ("emotionsoft", intensity * 100.0f);
}

void Pad::mouseDown (const juce::MouseEvent& event)
{
    // The gesture must open before the first value is sent; it stays open through the drag until
    // mouseUp closes it.
    beginGestures();
    setFromPosition (event);
}

void Pad::mouseDrag (const juce::MouseEvent& event)
{
    setFromPosition (event);
}

void Pad::mouseUp (const juce::MouseEvent&)
{
    endGestures();
}

// Moves the handle by 5 percent per arrow key. Other keys return false, so that they can travel on
// to a parent component.
bool Pad::keyPressed (const juce::KeyPress& key)
{
    float motion = 0.0f, intensity = 0.0f;
    if (key.isKeyCode (juce::KeyPress::leftKey))
        motion = -5.0f;
    else if (key.isKeyCode (juce::KeyPress::rightKey))
        motion = 5.0f;
    else if (key.isKeyCode (juce::KeyPress::upKey))
        intensity = 5.0f;
    else if (key.isKeyCode (juce::KeyPress::downKey))
        intensity = -5.0f;
    else
        return false;
    // Each key press is a complete gesture of its own. Both parameters are written, the one not
    // moved with an added 0.
    beginGestures();
    setPercent ("emotionstill", raw ("emotionstill") + motion);
    setPercent ("emotionsoft", raw ("emotionsoft") + intensity);
    endGestures();
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> Pad::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::slider);
}

void Pad::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto w = bounds.getWidth(), h = bounds.getHeight();
    // The inverse of setFromPosition: 25 and 75 on a pad of 200 by 100 put the handle back at (50,
    // 25). Y is flipped because screen coordinates grow downwards.
    const auto px = raw ("emotionstill") * 0.01f * w;
    const auto py = (1.0f - raw ("emotionsoft") * 0.01f) * h;
    const auto edge = role ("--edge-panel");
    g.setColour (role ("--surface"));
    g.fillRoundedRectangle (bounds, 4.0f);
    {
        // The rounded clip covers the two glows and the centre line; it is dropped before the
        // border and the handle, which would otherwise lose their edges at the corners.
        juce::Graphics::ScopedSaveState saved (g);
        clipRounded (g, bounds, 4.0f);
        // The glow radii scale with the diagonal. A pad of 300 by 400 has a diagonal of 500, so
        // the glow around the handle reaches 230 pixels, and the other, fixed at four fifths of
        // the width, reaches 200.
        const auto d = std::hypot (w, h);
        const auto expression = editor.knobValueInk ("expression");
        g.setGradientFill (juce::ColourGradient (expression.withAlpha (0.55f), px, py,
                                                 expression.withAlpha (0.0f), px + 0.46f * d, py, true));
        g.fillRect (bounds);
        const auto vibrato = editor.knobValueInk ("vibrato");
        g.setGradientFill (juce::ColourGradient (vibrato.withAlpha (0.38f), 0.8f * w, 0.5f * h,
                                                 vibrato.withAlpha (0.0f), 0.8f * w + 0.4f * d, 0.5f * h,
                                                 true));
        g.fillRect (bounds);
        g.setColour (edge);
        g.fillRect (juce::Rectangle<float> (w / 2.0f, 0.0f, 1.0f, h));
    }
    g.setColour (edge);
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), 4.0f, 1.0f);
    const auto ink = role ("--kit-value-ink");
    // Halo, body and ring share the handle's centre. The ring has radius 16 and is 2 thick, so its
    // outer edge meets the body's radius of 17.
    g.setColour (ink.withMultipliedAlpha (0.25f));
    g.fillEllipse (px - 20.0f, py - 20.0f, 40.0f, 40.0f);
    g.setColour (role ("--raised"));
    g.fillEllipse (px - 17.0f, py - 17.0f, 34.0f, 34.0f);
    g.setColour (ink.withAlpha (1.0f));
    g.drawEllipse (px - 16.0f, py - 16.0f, 32.0f, 32.0f, 2.0f);
    if (hasKeyboardFocus (false))
    {
        g.setColour (role ("--value-arc"));
        g.drawRoundedRectangle (1.0f, 1.0f, std::max (w - 2.0f, 0.0f), std::max (h - 2.0f, 0.0f), 4.0f, 2.0f);
    }
}

// ---------------------------------------------------------------------------------------------
Steps::Steps (orchestral::Editor& owner, Processor& stringsProcessor)
    : editor (owner)
    , processor (stringsProcessor)
{
    setComponentID ("strings.motion.steps");
    setTooltip ("Pattern steps: click or drag to set each step's level");
}

int Steps::pattern() const
{
    return (int) (processor.value (motionpattern) + 0.5f);
}

void Steps::setFromPosition (const juce::MouseEvent& event)
{
    // The cells are 80 pixels high and the step numbers lie below them, so a click on a number
    // counts as level 0.
    auto level = juce::jlimit (0.0f, 1.0f, 1.0f - (float) event.y / 80.0f);
    // Snaps the lowest few pixels to silence, so a step can be switched off without hitting the
    // very bottom: y 77 gives 0.0375 and becomes 0, while y 76 gives 0.05 and stays.
    if (level < 0.04f)
        level = 0.0f;
    // A step takes one cell plus the gap of 2, so the gap counts towards the cell on its left.
    // With cells 20 wide, x 50 gives 50 / 22 and so step 2. The limits keep a drag past either end
    // on the first or last step.
    const auto step = juce::jlimit (0, 15, (int) ((float) event.x / (cellWidth() + 2.0f)));
    // Steps are not parameters, so the level goes straight to the processor and no gesture is
    // opened.
    processor.setMotionStep (pattern(), step, level);
    repaint();
}

void Steps::mouseDown (const juce::MouseEvent& event)
{
    setFromPosition (event);
}

void Steps::mouseDrag (const juce::MouseEvent& event)
{
    setFromPosition (event);
}

void Steps::paint (juce::Graphics& g)
{
    ++paints;
    const auto d = cellWidth();
    const auto h = (float) getHeight();
    // Read once before the loop, so that the sixteen cells show the same pattern even if the
    // parameter changes while they are being drawn.
    const auto shown = pattern();
    const auto current = processor.currentMotionStep();
    const auto expression = editor.knobValueInk ("expression"), vibrato = editor.knobValueInk ("vibrato");
    g.setFont (tokens::font ("app-ui-font", 12.0f));
    for (int i = 0; i < 16; ++i)
    {
        const auto x = (d + 2.0f) * (float) i;
        const juce::Rectangle<float> cell (x, 0.0f, d, 80.0f);
        g.setColour (role ("--surface"));
        g.fillRoundedRectangle (cell, 3.0f);
        const auto level = processor.motionStep (shown, i);
        if (level > 0.0f)
        {
            juce::Graphics::ScopedSaveState saved (g);
            clipRounded (g, cell, 3.0f);
            const auto top = (1.0f - level) * 80.0f;
            // High levels from 0.75 and low ones under 0.35 share one colour, and the middle takes
            // the other: 0.2 and 0.8 look alike, 0.5 differs.
            g.setColour (level >= 0.75f || level < 0.35f ? expression : vibrato);
            g.fillRect (juce::Rectangle<float> (x, top, d, std::max (80.0f - top, 0.0f)));
        }
        // The current step is -1 while the sequencer is stopped, which matches no cell, so none is
        // highlighted.
        const bool playing = i == current;
        g.setColour (role (playing ? "--kit-value-ink" : "--edge-panel"));
        g.drawRoundedRectangle (x + 0.5f, 0.5f, std::max (d - 1.0f, 0.0f), 79.0f, 3.0f,
                                playing ? 2.0f : 1.0f);
        g.setColour (role ("--muted"));
        g.drawText (juce::String (i + 1), juce::Rectangle<float> (x, 82.0f, d, std::max (h - 82.0f, 0.0f)),
                    juce::Justification::centredTop, false);
    }
}

// ---------------------------------------------------------------------------------------------
Keyboard::Keyboard (orchestral::Editor& owner)
    : orchestral::Keyboard (owner.player(), stringsScene, "strings.range.keyboard", 12, 100)
    , editor (owner)
{
    setBlackKeyHeight (0.6f);
}

// The bands are laid over the finished keys at low opacity, so the keys remain visible through
// them. Painting them earlier would hide them behind the keys.
void Keyboard::paint (juce::Graphics& g)
{
    const auto w = whiteWidth();
    const auto h = (float) getHeight();
    g.setColour (role ("--text"));
    g.fillRect (getLocalBounds());
    paintKeys (g);
    struct Band
    {
        float from, to;
        const char* knob;
    };
    // Band limits are counted in white keys from the left edge, so they follow the component's
    // width. The first starts at 14, two octaves above key 12, which is key 36. Their inks follow
    // the order used in sectionInk.
    for (const auto& band : { Band { 14.0f, 19.5f, "expression" }, Band { 19.7f, 25.5f, "vibrato" },
                              Band { 25.7f, 33.3f, "bownoise" }, Band { 33.5f, 41.5f, "dynamics" } })
    {
        g.setColour (editor.knobValueInk (band.knob).withAlpha (0.28f));
        g.fillRect (juce::Rectangle<float> (band.from * w, 0.0f, (band.to - band.from) * w, h));
    }
    g.setColour (role ("--edge-control"));
    g.drawRect (getLocalBounds(), 1);
}

Wheel::Wheel (orchestral::Editor& owner, const juce::String& sceneId)
    : orchestral::Wheel (owner.player(), stringsScene, sceneId)
    , editor (owner)
{
}

void Wheel::paint (juce::Graphics& g)
{
    // Brings both wheels to 0..1. The pitch wheel runs from 0 to 16383 and its centre of 8192
    // gives exactly 0.5; the modulation wheel runs from 0 to 127.
    const auto v = isPitch() ? ((float) player.pitchWheel.get() - 8192.0f) / 16383.0f + 0.5f
                             : (float) player.modulationWheel.get() / 127.0f;
    // The marker's travel leaves 6 pixels free at each end. At a height of 112 the travel is 100,
    // so a value of 0.5 puts the 4 pixel marker at y 54, centred on 56.
    const auto f = std::max ((float) getHeight() - 12.0f, 0.0f);
    g.setColour (editor.knobValueInk ("expression"));
    g.fillRoundedRectangle (4.0f, 6.0f + f - f * v - 2.0f, std::max ((float) getWidth() - 8.0f, 0.0f), 4.0f,
                            2.0f);
}

// ---------------------------------------------------------------------------------------------
SliderLook::SliderLook (orchestral::Editor& owner, int sectionIndex)
    : section (sectionIndex)
    , editor (owner)
{
}

// Gives violins, violas, celli and basses the ink of one knob each, in the order of the indexes
// chosen in buildDisplay. The limit keeps an index out of range from reading past the table.
juce::Colour SliderLook::sectionInk() const
{
    static const char* const knobs[] = { "expression", "vibrato", "bownoise", "dynamics" };
    return editor.knobValueInk (knobs[juce::jlimit (0, 3, section)]);
}

// Ignores the geometry passed in and works from the slider's own size. The proportion comes from
// the slider as well, so a skewed range is drawn where its value belongs.
void SliderLook::drawLinearSlider (juce::Graphics& g, int, int, int, int, float, float, float,
                                   juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto w = (float) slider.getWidth(), h = (float) slider.getHeight();
    const auto p = (float) slider.valueToProportionOfLength (slider.getValue());
    if (style == juce::Slider::LinearVertical)
    {
        // The fill runs from the thumb to the bottom: at 0.75 on a slider 200 high it starts at y
        // 50, and the thumb, 18 high, is centred there.
        const auto t = h * (1.0f - p);
        g.setColour (role ("--surface"));
        g.fillRoundedRectangle (14.0f, 0.0f, 6.0f, h, 3.0f);
        g.setColour (sectionInk());
        g.fillRect (juce::Rectangle<float> (14.0f, t, 6.0f, h - t));
        g.setColour (role ("--raised"));
        g.fillRoundedRectangle (0.0f, t - 9.0f, 36.0f, 18.0f, 4.0f);
        g.setColour (role ("--edge-control"));
        g.drawRoundedRectangle (0.5f, t - 9.0f + 0.5f, 35.0f, 17.0f, 4.0f, 1.0f);
        return;
    }
    const juce::Rectangle<float> track (0.0f, 11.0f, w, 12.0f);
    g.setColour (role ("--surface"));
    g.fillRoundedRectangle (track, 6.0f);
    {
        juce::Graphics::ScopedSaveState saved (g);
        clipRounded (g, track, 6.0f);
        // The gradient spans the full width and not just the filled part, so a given position
        // keeps its colour and raising the value uncovers more of it.
        juce::ColourGradient fill (editor.knobValueInk ("expression"), 0.0f, 0.0f,
                                   editor.knobValueInk ("bownoise"), w, 0.0f, false);
        fill.addColour (0.35, editor.knobValueInk ("dynamics"));
        fill.addColour (0.6, editor.knobValueInk ("vibrato"));
        g.setGradientFill (fill);
        g.fillRect (juce::Rectangle<float> (0.0f, 11.0f, w * p, 12.0f));
    }
    g.setColour (role ("--edge-panel"));
    g.drawRoundedRectangle (0.5f, 11.5f, std::max (w - 1.0f, 0.0f), 11.0f, 6.0f, 1.0f);
    g.setColour (role ("--raised"));
    // The thumb's centre lies at y 17, the middle of a track that starts at 11 and is 12 high.
    g.fillEllipse (w * p - 14.0f, 3.0f, 28.0f, 28.0f);
    g.setColour (role ("--edge-control"));
    g.drawEllipse (w * p - 13.5f, 3.5f, 27.0f, 27.0f, 1.0f);
}

// The base takes the orientation the other way round, as a horizontal flag, hence the negation. It
// also receives ownership of the look.
LiveSlider::LiveSlider (orchestral::Editor& owner, juce::RangedAudioParameter& parameter, bool vertical,
                        int section, const juce::String& controlId)
    : orchestral::LiveSlider (owner.player().processor.parameterState(), parameter, controlId, !vertical,
                              std::make_unique<SliderLook> (owner, section))
{
}

// ---------------------------------------------------------------------------------------------
Editor::Editor (Processor& instrument)
    : orchestral::Editor (playerOf (instrument), stringsConstants (instrument))
    , strings (instrument)
{
}

// Decides from the live value at the moment of the call, with 0.5 as the border between off and
// on.
void Editor::toggleParameter (const juce::String& parameterId)
{
    setParameterFromUi (parameterId, rawOf (*this, parameterId) > 0.5f ? 0.0f : 1.0f);
}

// Ids without a parameter are skipped, so a list of resets carries on past them.
void Editor::resetToDefault (const juce::String& parameterId)
{
    if (auto* p = player().processor.parameterState().getParameter (parameterId))
        setParameterFromUi (parameterId, defaultOf (*p));
}

// Returns the first step display, or null when the scene produced none. The display list keeps
// ownership, so the pointer must not be deleted or kept beyond the editor.
Steps* Editor::stepsDisplay() const
{
    for (auto& display : displayList())
        if (auto* steps = dynamic_cast<Steps*> (display.get()))
            return steps;
    return nullptr;
}

Pad* Editor::padDisplay() const
{
    for (auto& display : displayList())
        if (auto* pad = dynamic_cast<Pad*> (display.get()))
            return pad;
    return nullptr;
}
} // namespace corvane::strings

namespace corvane::strings
{
// Defined beside the editor, so the processor's header doesn't need the editor's type. As JUCE
// expects, the caller takes ownership of the new object.
juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}
} // namespace corvane::strings
