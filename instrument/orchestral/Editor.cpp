/*
 * Builds and runs an instrument editor from a scene description and a record of constants. The
 * constructor turns the theme's records into knobs, displays, wheels, targets and regions on one
 * canvas, then registers the pages. Clicks on targets are resolved through rules into closures
 * that set parameters, step through presets, open menus or show pages. A 30 Hz timer compares the
 * current name, values and conditions with those last seen and asks for a repaint when they
 * differ. One condition lookup serves the knobs, the painting and the change check, so these agree
 * on what the scene should show.
 */
#include "instrument/orchestral/Editor.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/FontRoles.h"
#include "instrument/pages/ScaledPage.h"
#include "plugin/TextInputWatcher.h"
#include "plugin/drawing/FaceSupport.h"
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/presets/PresetBrowserModel.h"
#include "plugin/presets/PresetMenu.h"
#include "plugin/settings/SettingsPage.h"

#include <cmath>

namespace corvane::orchestral
{
namespace
{
// Position and size are rounded separately, so the right edge can end up one unit away from its
// own rounded value: x 10.4 and width 20.4 give 10 and 20, an edge at 30, while 30.8 would round
// to 31.
juce::Rectangle<int> roundedRect (const juce::var& node)
{
    const auto r = drawing::readRect (node);
    return { (int) std::lrint (r.getX()), (int) std::lrint (r.getY()), (int) std::lrint (r.getWidth()),
             (int) std::lrint (r.getHeight()) };
}

// The history's undo, redo and tick calls take their time from here, so they share one time base.
double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// Tests one rule against a target. The key is empty for a target whose id lacks the parameter
// prefix, and both key rules refuse it; without that check a rule with empty text would match such
// a target.
bool matches (const TargetRule& rule, const juce::String& key, const juce::String& id,
              const juce::String& label)
{
    switch (rule.match)
    {
        case TargetRule::Match::key:
            return key.isNotEmpty() && key == rule.text;
        case TargetRule::Match::keyPrefix:
            return key.isNotEmpty() && key.startsWith (rule.text);
        case TargetRule::Match::id:
            return id == rule.text;
        case TargetRule::Match::label:
            return label == rule.text;
    }
    return false;
}
} // namespace

// The default for the menus member, through which the menus of this editor are opened. The call
// returns at once and the answer comes later, so the answer is moved into the callback; menu
// itself is gone by then. A dismissed menu answers with 0.
void showMenuAt (plugin::MenuWithAnswer menu, juce::Component& anchor, int minimumWidth)
{
    menu.menu.setLookAndFeel (&anchor.getLookAndFeel());
    menu.menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (&anchor).withMinimumWidth (minimumWidth),
        [answer = std::move (menu.answer)] (int itemId)
        {
            if (answer)
                answer (itemId);
        });
}

// The order of the steps matters. The condition lookup is set before the knobs that are handed it,
// the components are built before registerPages() looks for those under the page area, and the
// first snapshot is taken last, when the name has already been passed on.
Editor::Editor (Player player, EditorConstants constants)
    : juce::AudioProcessorEditor (player.processor)
    , menus (showMenuAt)
    , saves ([] (juce::Component& owner, presets::PresetLibrary& library, std::function<void()> afterSave)
             { presets::showSaveDialog (owner, library, std::move (afterSave)); })
    , link (std::move (player))
    , setup (std::move (constants))
    , lookScope (*this)
    , tooltips (this, 500)
    , pageStack (faceCanvas)
{
    pageStack.pageBounds = setup.pageArea;
    // The scene's first layer covers the whole face, so its picture needs no alpha and repaints
    // copy it rather than blend it.
    backdropA.opaque = true;
    searchField.setName ({});
    searchField.setPasswordCharacter (0);
    editorSize.emplace (*this, link.processor.parameterState(), setup.sizes);

    const auto& scene = setup.scene();
    const auto theme = drawing::themeOf (scene.root);
    design = drawing::Scene::designSize (scene.root);

    addAndMakeVisible (faceCanvas);
    faceCanvas.setComponentID (setup.faceId());
    faceCanvas.setSize ((int) std::lrint (design.x), (int) std::lrint (design.y));
    // Canvas, knobs, rack page and paint methods ask for condition values through this one
    // function, so a product's own conditions reach them alike.
    conditionValues = [this] (const juce::String& id) { return conditionValue (id); };
    faceCanvas.painter = [this] (juce::Graphics& g) { paintFace (g); };
    faceCanvas.values = conditionValues;

    compare = std::make_unique<presets::CompareSlots> (link.presets.parameters);
    history = std::make_unique<presets::History> (link.presets.parameters, 100, 300.0);

    auto& tree = link.processor.parameterState();
    if (const auto* records = theme["knobs"].getArray())
        for (int i = 0; i < records->size(); ++i)
        {
            const auto& record = records->getReference (i);
            // Records that are disabled, or whose id does not name a parameter, get no component.
            if ((bool) record["disabled"] || !record["id"].toString().contains (".parameter."))
                continue;
            // The index is the record's place in the theme's list. It runs ahead of knobs.size()
            // as soon as one record has been skipped.
            auto knob = std::make_unique<drawing::Knob> (setup.scene, tree, record, juce::Point<float>(),
                                                         false, i, conditionValues);
            faceCanvas.addAndMakeVisible (*knob);
            knob->setBounds (roundedRect (record["ringBounds"]));
            knobs.push_back (std::move (knob));
        }

    if (const auto* records = theme["displays"].getArray())
        for (int i = 0; i < records->size(); ++i)
        {
            const auto& record = records->getReference (i);
            const auto selector = record["selector"].toString();
            // The brand gets no component. Its index is kept, and paintFace() draws it as part of
            // the face.
            if (selector == ".inst-brand h1")
            {
                brandDisplays.push_back (i);
                continue;
            }
            // The product's own factory is asked first. The standard keyboard fills in when the
            // factory gives nothing, for a keyboard record without an id, and only while no
            // keyboard has been found yet.
            auto widget = setup.displays ? setup.displays (*this, record) : nullptr;
            if (widget == nullptr && keyboard == nullptr && selector == ".inst-keyboard" &&
                record["id"].toString().isEmpty())
                widget = std::make_unique<Keyboard> (link, setup.scene, setup.keyboardId(), setup.lowestKey,
                                                     setup.highestKey, setup.focusRange);
            if (widget == nullptr)
                continue;
            // This also catches a keyboard made by the product's factory, so that refresh() can
            // show its held keys. The pointer does not own the widget; displays does.
            if (auto* built = dynamic_cast<Keyboard*> (widget.get()))
                keyboard = built;
            faceCanvas.addAndMakeVisible (*widget);
            widget->setBounds (roundedRect (record["bounds"]));
            displays.push_back (std::move (widget));
        }

    if (const auto* records = theme["targets"].getArray())
        for (const auto& record : *records)
        {
            const auto id = record["id"].toString();
            // Wheels are stored with the displays, so refresh() repaints them and registerPages()
            // tests them against the page area. They skip the rules that the other targets go
            // through.
            if (id.endsWith ("pitch-wheel") || id.endsWith ("mod-wheel"))
            {
                auto wheel = setup.wheels ? setup.wheels (*this, id) : nullptr;
                if (wheel == nullptr)
                    wheel = std::make_unique<Wheel> (link, setup.scene, id);
                faceCanvas.addAndMakeVisible (*wheel);
                wheel->setBounds (roundedRect (record["bounds"]));
                displays.push_back (std::move (wheel));
                continue;
            }
            auto target = std::make_unique<drawing::Target> (setup.scene, record, juce::Point<float>());
            // The action may hold a reference to the target. Moving the unique_ptr into targets
            // below leaves the object where it is, so the reference stays valid for as long as the
            // target lives.
            wireTarget (*target, id, record["label"].toString());
            faceCanvas.addAndMakeVisible (*target);
            targets.push_back (std::move (target));
            if (id.endsWith ("preset-search"))
                buildSearch (record);
        }

    if (const auto* records = theme["regions"].getArray())
        for (const auto& record : *records)
        {
            // A region draws nothing and lets the mouse through; it only gives an area of the face
            // a component with an id.
            auto region = std::make_unique<juce::Component>();
            region->setComponentID (record["id"].toString());
            region->setInterceptsMouseClicks (false, false);
            faceCanvas.addAndMakeVisible (*region);
            region->setBounds (roundedRect (record["bounds"]));
            regions.push_back (std::move (region));
        }

    // Collects the parameters that layer and text conditions depend on, once each, for
    // describeParameters(). Either list may be missing from the theme, hence the null check.
    for (const auto* list : { theme["layers"].getArray(), theme["texts"].getArray() })
        if (list != nullptr)
            for (const auto& item : *list)
                if (item["when"].isObject())
                    conditionParameters.addIfNotAlreadyThere (item["when"]["param"].toString());

    if (setup.overlay)
    {
        // The overlay is added after the knobs, displays and targets, so it is drawn above them,
        // and it lets the mouse through to reach them.
        overlayCanvas.painter = [this] (juce::Graphics& g) { paintOverlay (g); };
        overlayCanvas.values = conditionValues;
        overlayCanvas.setInterceptsMouseClicks (false, false);
        overlayCanvas.setBounds (0, 0, faceCanvas.getWidth(), faceCanvas.getHeight());
        faceCanvas.addAndMakeVisible (overlayCanvas);
    }

    takePresetName (link.presets.currentName());
    registerPages();

    // The face as built is what the refresh compares against, so an untouched editor stays idle.
    snapshot = snapshotValues();
    lastDescription = describeParameters();
    resized();
    startTimerHz (30);
}

Editor::~Editor()
{
    // The timer and both painters call back into this editor, so they are cut off before its
    // members are destroyed.
    stopTimer();
    faceCanvas.painter = nullptr;
    overlayCanvas.painter = nullptr;
}

void Editor::lookAndFeelChanged()
{
    clearBackdrops();
    faceCanvas.repaint();
}

void Editor::resized()
{
    // Without a design size there is no scale to work out. The constructor reads that size from
    // the scene and calls this method again at its end, so a resize that came too early is made
    // good.
    if (design.x <= 0.0f || design.y <= 0.0f)
        return;
    const auto placement = drawing::placeFace ({ getWidth(), getHeight() }, design, design.x);
    scale = placement.scale;
    // The canvas keeps its design size and the transform does the scaling, so the children's
    // bounds stay in design units. With scale 0.5 and origin (20, 0), the design point (100, 40)
    // appears at (70, 20).
    faceCanvas.setTopLeftPosition (0, 0);
    faceCanvas.setTransform (juce::AffineTransform::scale (scale).translated ((float) placement.origin.x,
                                                                              (float) placement.origin.y));
}

juce::RangedAudioParameter* Editor::parameter (const juce::String& id) const
{
    return link.processor.parameterState().getParameter (id);
}

void Editor::setParameterFromUi (const juce::String& parameterId, float value)
{
    drawing::setParameterFromUi (link.processor, parameterId, value, [this] { faceCanvas.repaint(); });
}

void Editor::setChoice (const juce::String& parameterId, int step)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter (parameterId));
    // An empty list has to stop here, since its size is the divisor below.
    if (choice == nullptr || choice->choices.isEmpty())
        return;
    const auto n = choice->choices.size();
    const auto i = choice->getIndex();
    // Steps wrap at both ends. With four choices at index 0, a step of -1 gives (4 + 0 - 1) % 4 =
    // 3. A step of -6 gives -2 from the first remainder, and adding n and taking the remainder
    // again turns that into 2.
    setParameterFromUi (parameterId, (float) ((((n + i + step) % n) + n) % n));
}

void Editor::choose (const juce::String& parameterId, juce::Component& anchor)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter (parameterId));
    if (choice == nullptr)
        return;
    plugin::MenuWithAnswer request;
    const auto current = choice->getIndex();
    // Item ids start at 1 because the menu answers 0 when it is dismissed.
    for (int i = 0; i < choice->choices.size(); ++i)
        request.menu.addItem (i + 1, choice->choices[i], true, i == current);
    // The answer comes after this method has returned, perhaps after the editor has closed, so a
    // SafePointer to the editor goes along with the function that captures this.
    request.answer = drawing::menuResultAction (
        juce::Component::SafePointer<juce::Component> (this),
        [this] (const juce::String& id, float value) { setParameterFromUi (id, value); }, parameterId);
    menus (std::move (request), anchor, std::max (setup.menuFloor, anchor.getWidth()));
}

void Editor::actions (juce::Component& anchor,
                      std::vector<std::pair<juce::String, std::function<void()>>> entries)
{
    plugin::MenuWithAnswer request;
    for (std::size_t i = 0; i < entries.size(); ++i)
        request.menu.addItem ((int) i + 1, entries[i].first, true, false);
    // Result r stands for entry r - 1, and a dismissed menu, with result 0, runs nothing. The list
    // is moved into the closure because the menu outlasts this call.
    request.answer =
        [safe = juce::Component::SafePointer<Editor> (this), list = std::move (entries)] (int result)
    {
        if (safe == nullptr || result < 1 || result > (int) list.size())
            return;
        if (list[(std::size_t) result - 1].second)
            list[(std::size_t) result - 1].second();
        // The entry just run may have closed the editor, so the pointer is tested a second time.
        if (safe != nullptr)
            safe->faceCanvas.repaint();
    };
    menus (std::move (request), anchor, 0);
}

void Editor::presetMenu (juce::Component& anchor, bool withFavourite)
{
    // The entries capture this without a guard of their own; actions() runs them only after
    // checking that the editor still exists. The anchor can go away separately, so it has its own
    // SafePointer.
    juce::Component::SafePointer<juce::Component> where (&anchor);
    std::vector<std::pair<juce::String, std::function<void()>>> entries {
        { "Choose preset...",
          [this, where]
          {
              if (where != nullptr)
                  showPresetList (*where);
          } },
        { "Save preset as...", [this] { savePreset(); } },
        { "Mark as a favourite", [this] { toggleFavourite(); } },
        { "Compare A", [this] { chooseCompare (0); } },
        { "Compare B", [this] { chooseCompare (1); } },
        { "Copy to the other slot", [this] { copyCompareSlot(); } },
        { "Undo",
          [this]
          {
              if (history->undo (nowMs()))
                  refreshPresetName();
          } },
        { "Redo",
          [this]
          {
              if (history->redo (nowMs()))
                  refreshPresetName();
          } },
    };
    // Index 2 is the favourite entry, so the order of the list above must not change without this
    // line.
    if (!withFavourite)
        entries.erase (entries.begin() + 2);
    actions (anchor, std::move (entries));
}

void Editor::savePreset()
{
    // The name is read again once the save is done, which can be after the editor has closed.
    saves (*this, link.presets,
           [safe = juce::Component::SafePointer<Editor> (this)]
           {
               if (safe != nullptr)
                   safe->refreshPresetName();
           });
}

void Editor::chooseCompare (int slot)
{
    compare->choose (slot);
    refreshPresetName();
}

void Editor::copyCompareSlot()
{
    compare->copyToOther();
}

int Editor::compareSlot() const
{
    return compare->activeSlot();
}

void Editor::toggleFavourite()
{
    // A negative index is not passed on to the library; the repaint still follows.
    if (link.presets.current >= 0)
        link.presets.toggleFavourite (link.presets.current);
    faceCanvas.repaint();
}

void Editor::showPresetList (juce::Component& anchor)
{
    plugin::MenuWithAnswer request;
    request.menu = presets::buildPresetMenu (link.presets, visiblePresets());
    // Editor and anchor are both held weakly, as either can be gone when the user picks. The inner
    // callback tests the editor again because it may run later still.
    request.answer = [anchorRef = juce::Component::SafePointer<juce::Component> (&anchor),
                      safe = juce::Component::SafePointer<Editor> (this)] (int result)
    {
        if (safe == nullptr)
            return;
        presets::handlePresetMenuResult (result, anchorRef, safe->link.presets,
                                         [safe]
                                         {
                                             if (safe != nullptr)
                                                 safe->refreshPresetName();
                                         });
    };
    menus (std::move (request), anchor, 0);
}

// The one filter behind both the preset list and stepPreset(), so previous and next walk through
// the same presets that the menu offers. The search text is trimmed, so a field of blanks counts
// as an empty one.
std::vector<int> Editor::visiblePresets() const
{
    return presets::PresetBrowserModel::entriesInCategory (link.presets, searchField.getText().trim(),
                                                           category);
}

void Editor::stepPreset (int direction)
{
    if (link.presets.step (direction, visiblePresets()))
        refreshPresetName();
}

void Editor::selectCategory (const juce::String& chosen)
{
    // Choosing the active category again clears it.
    category = category == chosen ? juce::String() : chosen;
    refreshPresetName();
}

void Editor::refreshPresetName()
{
    takePresetName (link.presets.currentName());
    faceCanvas.repaint();
}

void Editor::takePresetName (const juce::String& name)
{
    // The name is stored before the product is told, so a refresh started from the callback does
    // not see the same name as new.
    presetName = name;
    if (setup.presetShown)
        setup.presetShown (name);
}

// The product's own condition is asked first, then the built-in category, then the parameter of
// that id, rounded to a whole number. An id that none of them knows gives 0.
int Editor::conditionValue (const juce::String& id) const
{
    if (setup.condition)
        if (const auto own = setup.condition (*this, id))
            return *own;
    // Categories count from 1: the third one in setup.categories gives 3. No category gives 0, and
    // so does one missing from the list, because indexOf() then returns -1.
    if (id == "category")
        return category.isEmpty() ? 0 : setup.categories.indexOf (category) + 1;
    const auto* raw = link.processor.parameterState().getRawParameterValue (id);
    return raw != nullptr ? (int) std::lround (raw->load()) : 0;
}

// A text form of the current condition values. It serves paintFace() as part of what the backdrop
// is matched by, and refresh() as a quick test for a changed condition.
juce::String Editor::describeParameters() const
{
    return plugin::describeParameters (conditionParameters, conditionValues);
}

// The first knob record for the parameter decides, whether or not that record is disabled. A
// parameter without a knob gets the theme's general value ink.
juce::Colour Editor::knobValueInk (const juce::String& parameterId) const
{
    const auto& root = setup.scene().root;
    if (const auto* records = drawing::themeOf (root)["knobs"].getArray())
        for (const auto& record : *records)
            if (record["parameter"].toString() == parameterId)
                return drawing::colourFromSpec (record["arc"]["ink"]);
    return drawing::Scene::themeRole (root, "--kit-value-ink");
}

// Gives the target the action of one rule. A rule picked by the product goes ahead of the list;
// otherwise the first match in setup.rules wins, so narrow rules must stand before wide ones. The
// search ends at that match even if it yields no action, and the target then stays as it was.
void Editor::wireTarget (drawing::Target& target, const juce::String& id, const juce::String& label)
{
    const auto prefix = setup.parameterPrefix();
    // With the prefix "p.", the id "p.voice.2" gives the key "voice.2". An id without the prefix
    // gives an empty key.
    const auto key = id.startsWith (prefix) ? id.substring (prefix.length()) : juce::String();
    const auto give = [&] (const TargetRule& rule)
    {
        if (auto action = actionFor (rule, target, key, label))
        {
            target.action = std::move (action);
            target.resetState();
        }
    };
    if (setup.pickRule)
        if (const auto picked = setup.pickRule (key, id, label))
        {
            give (*picked);
            return;
        }
    for (const auto& rule : setup.rules)
    {
        if (!matches (rule, key, id, label))
            continue;
        give (rule);
        return;
    }
}

// Turns a rule into a closure to be run on a click. The built-in actions copy the rule's fields
// they need, because a picked rule may last no longer than wireTarget(). The target is captured by
// reference and so has to outlive its action.
std::function<void()> Editor::actionFor (const TargetRule& rule, drawing::Target& target,
                                         const juce::String& key, const juce::String& label)
{
    switch (rule.action)
    {
        case TargetAction::setChoice:
        {
            // The option is the number after the last dot, so the key "voice.2" sets the parameter
            // to 2. Text that is not a number counts as 0.
            const auto option = key.fromLastOccurrenceOf (".", false, false).getIntValue();
            return [this, id = rule.parameter, option] { setParameterFromUi (id, (float) option); };
        }
        case TargetAction::toggle:
        {
            // The parameter is the key up to its first dot, or the whole key if it has none:
            // "legato.on" gives "legato". The rule's own parameter is used when the key is empty.
            auto id = key.upToFirstOccurrenceOf (".", false, false);
            if (id.isEmpty())
                id = rule.parameter;
            return drawing::toggleAction (
                [this, id]
                {
                    // The value is looked up when the closure runs, not when it is made, and a
                    // parameter that does not exist reads as 0.
                    const auto* raw = link.processor.parameterState().getRawParameterValue (id);
                    return raw != nullptr ? raw->load() : 0.0f;
                },
                [this] (const juce::String& parameterId, float value)
                { setParameterFromUi (parameterId, value); },
                id);
        }
        case TargetAction::choiceMenu:
            return [this, id = rule.parameter, &target] { choose (id, target); };
        case TargetAction::stepChoice:
            return [this, id = rule.parameter, step = rule.value] { setChoice (id, step); };
        case TargetAction::previousPreset:
            return [this] { stepPreset (-1); };
        case TargetAction::nextPreset:
            return [this] { stepPreset (+1); };
        case TargetAction::presetList:
            return [this, &target] { showPresetList (target); };
        case TargetAction::panic:
            return [this]
            {
                if (link.panic)
                    link.panic();
            };
        case TargetAction::showPage:
            return [this, page = rule.value] { pageStack.show (page); };
        case TargetAction::presetMenu:
            return [this, &target] { presetMenu (target); };
        case TargetAction::focusSearch:
            return [this] { searchField.grabKeyboardFocus(); };
        case TargetAction::category:
            return [this, chosen = rule.parameter] { selectCategory (chosen); };
        case TargetAction::custom:
            return setup.customAction ? setup.customAction (*this, target, rule, label)
                                      : std::function<void()>();
    }
    return {};
}

void Editor::buildSearch (const juce::var& record)
{
    const auto& root = setup.scene().root;
    searchField.setMultiLine (false);
    searchField.setReturnKeyStartsNewLine (false);
    searchField.setTextToShowWhenEmpty ("Search presets", drawing::Scene::themeRole (root, "--muted"));
    // With background and outlines transparent, whatever the canvas has painted below the field
    // shows through around the text.
    for (const auto colourId : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                                 juce::TextEditor::focusedOutlineColourId })
        searchField.setColour (colourId, juce::Colours::transparentBlack);
    searchField.setColour (juce::TextEditor::textColourId, drawing::Scene::themeRole (root, "--text"));
    searchField.setIndents (0, 0);
    searchField.setBorder ({ 0, 0, 0, 0 });
    searchField.setFont (tokens::font ("app-ui-font", 17.0f));
    const auto box = roundedRect (record["bounds"]);
    // Leaves 44 units free on the left and 6 above and below: a box of 200 by 36 at (10, 20) gives
    // a field of 156 by 24 at (54, 26). The lower limit of 0 keeps a very small box from giving a
    // negative size.
    searchField.setBounds (box.getX() + 44, box.getY() + 6, std::max (0, box.getWidth() - 44),
                           std::max (0, box.getHeight() - 12));
    searchField.setComponentID (setup.searchId());
    searchField.onTextChange = [this] { faceCanvas.repaint(); };
    faceCanvas.addAndMakeVisible (searchField);
    plugin::installTextInputWatcher();
}

void Editor::registerPages()
{
    pageStack.pages[setup.settingsPage].factory = [this]
    {
        return plugin::makeSettingsPage (plugin::settingsContextFor (
            setup.productName, link.presets, *editorSize, [this] { refreshPresetName(); },
            [this]
            {
                // A settings change can alter the look without touching a condition value, so the
                // cached pictures are dropped before the repaint.
                clearBackdrops();
                faceCanvas.repaint();
            }));
    };
    pageStack.pages[setup.rackPage].factory = [this]
    {
        auto description = rackDescription (setup.rack, setup.scene, conditionValues);
        // The product can still alter the description here, before it is moved into the page.
        if (setup.finishRack)
            setup.finishRack (description);
        return std::make_unique<plugin::FxRackPage> (link.processor.parameterState(),
                                                     std::move (description));
    };
    pageStack.pageChanged = [this] (int) { faceCanvas.repaint(); };

    std::vector<juce::Component*> covered;
    const auto coveredBy = [this, &covered] (juce::Component& component)
    {
        // Both rectangles are in canvas units. A component counts as covered only if it lies
        // wholly inside the page area; one that sticks out by a single unit is left off the list.
        if (setup.pageArea.contains (component.getBounds()))
            covered.push_back (&component);
    };
    for (auto& knob : knobs)
        coveredBy (*knob);
    for (auto& target : targets)
        coveredBy (*target);
    for (auto& display : displays)
        coveredBy (*display);
    // The list holds bare pointers to components that knobs, targets and displays own.
    pageStack.setCoveredComponents (std::move (covered));
}

// Empties the keys that tie the cached pictures to the state they were drawn for. A new look can
// leave the condition values as they are, and describeParameters() alone would not show that the
// pictures are out of date.
void Editor::clearBackdrops()
{
    for (auto* cache : { &backdropA, &backdropB })
    {
        cache->key = {};
        cache->alignedKey = {};
    }
}

// refresh() compares by position, so the values must come in the same order on each call,
// including those that appendState adds.
std::vector<float> Editor::snapshotValues() const
{
    auto values = drawing::collectChildValues (link.processor);
    values.push_back ((float) link.modulationWheel.get());
    values.push_back ((float) link.pitchWheel.get());
    if (link.appendState)
        link.appendState (values);
    return values;
}

// Returns true when the name, a value or a condition has changed. A change in the held keys alone
// repaints the keyboard but still returns false.
bool Editor::refresh()
{
    history->tick (nowMs());
    // The name first: what the player does with a new one may move the values compared below.
    const auto name = link.presets.currentName();
    const bool renamed = name != presetName;
    if (renamed)
        takePresetName (name);
    const auto values = snapshotValues();
    // A difference in size already sets moved, which also keeps the loop from reading past the end
    // of snapshot.
    bool moved = renamed || values.size() != snapshot.size();
    for (std::size_t i = 0; !moved && i < values.size(); ++i)
        moved = !(values[i] == snapshot[i]); // a NaN always differs
    const auto description = describeParameters();
    if (moved || description != lastDescription)
    {
        snapshot = values;
        lastDescription = description;
        faceCanvas.repaint();
        overlayCanvas.repaint();
        for (auto& display : displays)
            display->repaint();
        moved = true;
    }

    if (keyboard != nullptr)
    {
        std::bitset<128> keys;
        // The range is cut to 0 to 127 because the bitset's index is not checked: limits of 21 and
        // 140 are read as 21 to 127. A key counts as down if it is pressed on the drawn keyboard
        // or held in the player.
        for (int key = std::max (0, setup.lowestKey); key <= std::min (127, setup.highestKey); ++key)
            keys[(std::size_t) key] = key == keyboard->pressedKey() || link.isKeyHeld (key);
        if (keys != keySet)
        {
            keySet = keys;
            keyboard->repaint();
        }
    }
    return moved;
}

void Editor::timerCallback()
{
    refresh();
}

// Paints from back to front: backdrop, the product's art, then brand and readouts, and the button
// layers on top with the page now shown. A product that sets paintOver replaces both the brand and
// the readouts, so it has to draw its own.
void Editor::paintFace (juce::Graphics& g)
{
    ++paints;
    const auto& scene = setup.scene();
    backdropA.paint (g, scene, conditionValues, describeParameters(), &faceCanvas);
    if (setup.paintArt)
        setup.paintArt (*this, g);
    const auto theme = drawing::themeOf (scene.root);
    if (setup.paintOver)
        setup.paintOver (*this, g);
    else
    {
        for (const auto index : brandDisplays)
            paintBrand (g, drawing::at (theme["displays"], index));
        paintReadouts (g, theme);
    }
    drawing::paintButtonLayers (g, scene, conditionValues, setup.tabIds, pageStack.current);
}

void Editor::paintBrand (juce::Graphics& g, const juce::var& display)
{
    const auto box = drawing::readRect (display["bounds"]);
    const auto j = drawing::readFloat (display["fontSize"]);
    // The kerning below divides by the font size, so zero must not get past this line.
    if (j <= 0.0f)
        return;
    // The kerning factor is a share of the font height, so dividing by the size keeps the gap at
    // -0.8 units: at size 32 the factor is -0.025.
    const auto font = kit::displayFont (j).getFont().withExtraKerningFactor (-0.8f / j);
    const auto baseline = box.getY() + (box.getHeight() - 1.21f * j) / 2.0f + 0.96875f * j;
    const auto letterWidth = font.getStringWidthFloat ("q");
    // Letter and word are laid out apart because they are drawn in different colours. The word
    // starts 0.8 units early, the same amount as the kerning.
    juce::GlyphArrangement letter, word;
    letter.addLineOfText (font, "q", box.getX(), baseline);
    word.addLineOfText (font, setup.productWord, box.getX() + letterWidth - 0.8f, baseline);
    g.setColour (drawing::Scene::themeRole (setup.scene().root, "--kit-value-ink"));
    letter.draw (g);
    g.setColour (drawing::parseCssColour (display["colour"].toString()));
    word.draw (g);
}

void Editor::paintReadouts (juce::Graphics& g, const juce::var& theme)
{
    const auto* texts = theme["texts"].getArray();
    if (texts == nullptr)
        return;
    const auto prefix = setup.parameterPrefix();
    for (const auto& text : *texts)
    {
        if (!(bool) text["readout"] || !drawing::conditionHolds (text, conditionValues))
            continue;
        const auto knob = text["knob"].toString();
        // These are drawn by paintOverlay(), on a canvas above the knobs; painted here they would
        // lie beneath them.
        if (knob.endsWith (".dynamics"))
            continue;
        const auto owner = text["owner"].toString();
        juce::String id;
        // With the prefix "p.", the owner "p.gain.value" gives the id "gain". Other texts take the
        // id from their knob, and a text that fits neither keeps an empty id.
        if (text["class"].toString() == "inst-readout" && owner.startsWith (prefix))
            id = owner.substring (prefix.length()).upToFirstOccurrenceOf (".", false, false);
        else if (knob.contains (".parameter."))
            id = drawing::parameterIdOf (knob);
        // Values are shown as whole numbers, rounded to the nearest, so -9.6 reads -10.
        if (id.isNotEmpty())
            if (const auto* raw = link.processor.parameterState().getRawParameterValue (id))
                drawing::paintSceneText (g, text, juce::String ((int) std::lround (raw->load())), true,
                                         juce::Justification::centred);
        // The preset name is the copy kept by takePresetName(), not a fresh look at the library.
        // Other texts without an id are offered to the product, and an empty answer draws nothing.
        if (owner.endsWith ("unmapped.preset"))
            drawing::paintSceneText (g, text, presetName, false, juce::Justification::centredLeft);
        else if (id.isEmpty() && setup.readoutText)
            if (const auto shown = setup.readoutText (text); shown.isNotEmpty())
                drawing::paintSceneText (g, text, shown, false, juce::Justification::centredLeft);
    }
}

// Draws the readouts that paintReadouts() passes over. They share the one parameter named by
// setup.dynamicsId, and if it does not exist nothing is drawn.
void Editor::paintOverlay (juce::Graphics& g)
{
    const auto* texts = drawing::themeOf (setup.scene().root)["texts"].getArray();
    const auto* raw = link.processor.parameterState().getRawParameterValue (setup.dynamicsId);
    if (texts == nullptr || raw == nullptr)
        return;
    for (const auto& text : *texts)
        if ((bool) text["readout"] && text["knob"].toString().endsWith (".dynamics") &&
            drawing::conditionHolds (text, conditionValues))
            drawing::paintSceneText (g, text, juce::String ((int) std::lround (raw->load())), true,
                                     juce::Justification::centred);
}
} // namespace corvane::orchestral
