/*
 * Fills the shared orchestral editor with what makes it the qWinds editor. windsConstants gathers
 * the tables and callbacks over one processor: windsRule turns a target into an action,
 * buildDisplay supplies the keyboard, spaceRack describes the effects page, and a paint callback
 * draws the corner. The recent-preset rows rest on one shared list of ids: the custom action
 * appends to it while targets are wired, and the readout callback later looks up a row's position
 * there to fetch its name from the processor. The list must therefore exist before the base editor
 * is constructed, which the two constructors arrange.
 */
#include "instruments/winds/editor/WindsEditor.h"

#include "instruments/winds/WindsProcessor.h"
#include "plugin/drawing/Layers.h"

#include <array>
#include <cstdint>

namespace corvane::winds
{
namespace face
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

const drawing::Scene& windsScene()
{
    // Built on the first call and kept to the end of the process, so editors can share the
    // returned reference.
    static const drawing::Scene scene = drawing::sceneFromResource (&face::getNamedResource, false);
    return scene;
}

namespace
{
using Action = orchestral::TargetAction;
using Rule = orchestral::TargetRule;

// Paired by index with categoryNames: "solo-winds" at 1 filters by "Solo Winds", and "all-presets"
// at 0 has the empty name, which filters nothing. Both arrays must change together.
constexpr std::array<const char*, 8> categorySlugs {
    "all-presets", "solo-winds", "ensembles", "textures", "cinematic", "orchestral", "modern", "user-presets"
};
constexpr std::array<const char*, 8> categoryNames { "",          "Solo Winds", "Ensembles", "Textures",
                                                     "Cinematic", "Orchestral", "Modern",    "User" };

Rule rule (Action action, const juce::String& parameter = {}, int value = 0)
{
    return { Rule::Match::key, {}, action, parameter, value };
}

/** The position of the first display of the selector in the face, -1 for none. */
int displayIndex (const juce::String& selector)
{
    // getArray gives null when the theme has no display list, which also ends in -1. The first
    // match counts, as a selector may occur twice.
    if (const auto* records = drawing::themeOf (windsScene().root)["displays"].getArray())
        for (int i = 0; i < records->size(); ++i)
            if (records->getReference (i)["selector"].toString() == selector)
                return i;
    return -1;
}

juce::Rectangle<float> displayBounds (int index)
{
    return drawing::readRect (
        drawing::at (drawing::themeOf (windsScene().root)["displays"], index)["bounds"]);
}

/** The corner's wave with its shard, in the display's own coordinates. */
void paintCornerShape (juce::Graphics& g, juce::Point<float> origin)
{
    // Undoes the shift on return, so the logo painted next is not moved by it.
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::translation (origin));
    juce::Path wave;
    wave.startNewSubPath (0.0f, 30.0f);
    wave.cubicTo (62.0f, 42.0f, 134.0f, 78.0f, 150.0f, 148.0f);
    wave.cubicTo (164.0f, 210.0f, 178.0f, 246.0f, 178.0f, 296.0f);
    wave.lineTo (0.0f, 296.0f);
    wave.closeSubPath();
    juce::ColourGradient fill (juce::Colour (0xFF2D6A76), 0.0f, 30.0f, juce::Colour (0xFF0D1C24), 178.0f,
                               296.0f, false);
    fill.addColour (0.55, juce::Colour (0xFF16303A));
    g.setGradientFill (fill);
    g.fillPath (wave);

    juce::Path shard;
    shard.startNewSubPath (70.0f, 36.0f);
    shard.lineTo (138.0f, 66.0f);
    shard.lineTo (122.0f, 104.0f);
    shard.lineTo (78.0f, 62.0f);
    shard.closeSubPath();
    // Alpha 0xE6 is 230 of 255, so about a tenth of the wave shows through.
    g.setColour (juce::Colour (0xE66FDDE6));
    g.fillPath (shard);
}

juce::var logoLayer (juce::Rectangle<float> box)
{
    // The returned var takes the object over by reference count, so nothing deletes it by hand.
    auto* layer = new juce::DynamicObject();
    layer->setProperty ("kind", "art");
    layer->setProperty ("file", "corvane-logo-dark.svg");
    layer->setProperty ("bounds",
                        juce::Array<juce::var> { box.getX(), box.getY(), box.getWidth(), box.getHeight() });
    layer->setProperty ("opacity", 1);
    layer->setProperty ("position", "0% 50%");
    return juce::var (layer);
}

/** hash × 31 + character over the text, as the refresh compares the recent list. */
std::uint32_t textHash (const juce::String& text)
{
    // Unsigned arithmetic wraps at 32 bits by definition; "ab" gives 97 × 31 + 98 = 3105 and an
    // empty text 0.
    std::uint32_t hash = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
        hash = hash * 31u + (std::uint32_t) *p;
    return hash;
}

orchestral::RackSetup spaceRack()
{
    orchestral::RackSetup rack;
    // The page area of windsConstants at the default width: 275 × 933 / 1448 is about 177, and
    // 1158 becomes 746. A change to either needs the other.
    rack.body = { 177, 50, 746, 524 };
    rack.title = "Space";
    rack.stageHeaders = false;
    const char* labels[] = { "Hall", "Room", "Delay" };
    const char* ids[] = { "spacehall", "spaceroom", "spacedelay" };
    for (int i = 0; i < 3; ++i)
    {
        plugin::FxRackPage::Stage stage;
        stage.label = labels[i];
        stage.knobs = { { labels[i], ids[i], {} } };
        stage.title = juce::String (labels[i]) + " send";
        stage.typeLabel = "Space";
        stage.summaryPrefix = "Send";
        rack.stages.push_back (std::move (stage));
    }
    rack.initialStage = 0;
    rack.selectorTitle = "Global";
    rack.selectorLabel = "Hall";
    rack.selectorId = "hall";
    rack.globalKnobs = { { "Mix", "spacemix", {} } };
    return rack;
}

// Depends on the editor having taken up the first keyboard before the next record comes, since
// keyboardDisplay() is what turns the second one away.
std::unique_ptr<juce::Component> buildDisplay (orchestral::Editor& editor, const juce::var& record)
{
    // The first keyboard display holds the keyboard; later ones stay empty.
    if (record["selector"].toString() != ".inst-keyboard" || editor.keyboardDisplay() != nullptr)
        return nullptr;
    const auto& c = editor.constants();
    return std::make_unique<Keyboard> (editor.player(), c.scene, c.keyboardId(), c.lowestKey, c.highestKey);
}
} // namespace

// Order decides where tests overlap: the exact instrument.previous and instrument.next come before
// the prefix "instrument.", which would otherwise treat the arrows as cards. A target that matches
// nothing, such as Browse or Mix, gets no rule.
std::optional<orchestral::TargetRule> windsRule (const juce::String& key, const juce::String& id,
                                                 const juce::String& label)
{
    // The page number is the tab's position in windsConstants' tabIds, so reordering the tabs
    // means changing 0, 3 and 5 here, and rackPage and settingsPage too.
    if (id == "winds.unmapped.instrument")
        return rule (Action::showPage, {}, 0);
    if (id == "winds.unmapped.fx")
        return rule (Action::showPage, {}, 3);
    if (id == "winds.unmapped.settings")
        return rule (Action::showPage, {}, 5);
    if (key == "instrument.previous")
        return rule (Action::stepChoice, "instrument", -1);
    if (key == "instrument.next")
        return rule (Action::stepChoice, "instrument", +1);
    if (key.startsWith ("instrument."))
        return rule (Action::setChoice, "instrument");
    if (key.startsWith ("articulation."))
        return rule (Action::setChoice, "articulation");
    if (key == "hall.control")
        return rule (Action::choiceMenu, "hall");
    if (label == "Previous preset")
        return rule (Action::previousPreset);
    if (label == "Next preset")
        return rule (Action::nextPreset);
    if (label == "Preset")
        return rule (Action::presetList);
    if (label == "Preset options")
        return rule (Action::presetMenu);
    if (id.endsWith ("preset-search"))
        return rule (Action::focusSearch);
    if (id.contains ("recent-preset-"))
        return rule (Action::custom);
    for (std::size_t i = 0; i < categorySlugs.size(); ++i)
        if (id.endsWith ("unmapped." + juce::String (categorySlugs[i])))
            return rule (Action::category, categoryNames[i]);
    return std::nullopt;
}

orchestral::EditorConstants windsConstants (Processor& processor, RecentRows rows)
{
    orchestral::EditorConstants c;
    c.prefix = "winds";
    c.productName = "qWinds";
    c.productWord = "Winds";
    c.scene = windsScene;
    c.lowestKey = 36;
    c.highestKey = 96;
    c.pageArea = { 275, 78, 1158, 813 };
    c.sizes = { 933, 700, 600, 450, 1448, 1086, false };
    c.tabIds = { "winds.unmapped.instrument", "winds.unmapped.browse",      "winds.unmapped.mix",
                 "winds.unmapped.fx",         "winds.unmapped.performance", "winds.unmapped.settings" };
    for (std::size_t i = 1; i < categoryNames.size(); ++i)
        c.categories.add (categoryNames[i]);
    c.pickRule = windsRule;
    c.customAction = [&processor, rows] (orchestral::Editor& editor, drawing::Target& target, const Rule&,
                                         const juce::String&) -> std::function<void()>
    {
        // The count before adding is this target's row, 0 for the first, so targets have to be
        // wired in scene order.
        const auto row = rows->size();
        rows->add (target.getComponentID());
        return [&processor, &editor, row]
        {
            // Read at click time, so the row loads the name it shows now, not the one in its id.
            // The copy also keeps that name unchanged while the load reorders the processor's
            // list.
            const auto names = processor.recentPresets();
            if (row < names.size() && processor.selectFactoryPreset (names[row]))
                editor.refreshPresetName();
        };
    };
    c.displays = buildDisplay;
    c.rack = spaceRack();
    c.settingsPage = 5;
    c.rackPage = 3;
    c.overlay = false;
    const auto shape = displayIndex (".inst-corner-shape");
    const auto logo = displayIndex (".inst-corner-logo");
    c.paintArt = [shape, logo] (orchestral::Editor&, juce::Graphics& g)
    {
        if (shape >= 0)
            paintCornerShape (g, displayBounds (shape).getPosition());
        if (logo >= 0)
            drawing::paintArtLayer (g, windsScene(), logoLayer (displayBounds (logo)));
    };
    c.readoutText = [&processor, rows] (const juce::var& text)
    {
        const auto owner = text["owner"].toString();
        if (!owner.contains ("recent-preset-"))
            return juce::String();
        // -1 for a row that was not wired, which reads blank, as does a row beyond the end of the
        // list.
        const auto row = rows->indexOf (owner);
        const auto names = processor.recentPresets();
        return row >= 0 && row < names.size() ? names[row] : juce::String();
    };
    c.presetShown = [&processor] (const juce::String& name) { processor.rememberRecentPreset (name); };
    return c;
}

namespace
{
orchestral::Player playerOf (Processor& processor)
{
    auto player = orchestral::playerWithWheels (processor);
    player.playNote = [&processor] (int note, float velocity, bool noteOff)
    { processor.queueKeyboardNote (note, velocity, noteOff); };
    player.appendState = [&processor] (std::vector<float>& values)
    {
        // In two halves, so no change of the hash is lost to the float's precision.
        const auto hash = textHash (processor.recentPresets().joinIntoString ("|"));
        // 0x12345678 becomes 4660 and 22136; a float holds all whole numbers exactly only up to
        // 2^24.
        values.push_back ((float) (hash >> 16));
        values.push_back ((float) (hash & 0xFFFFu));
    };
    return player;
}
} // namespace

Editor::Editor (Processor& windsProcessor)
    : Editor (windsProcessor, std::make_shared<juce::StringArray>())
{
}

// The base is constructed before the member, so windsConstants takes its copy of the pointer and
// the targets fill the list before recent is moved into rows.
Editor::Editor (Processor& windsProcessor, RecentRows recent)
    : orchestral::Editor (playerOf (windsProcessor), windsConstants (windsProcessor, recent))
    , rows (std::move (recent))
{
}
} // namespace corvane::winds

namespace corvane::winds
{
juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}
} // namespace corvane::winds
