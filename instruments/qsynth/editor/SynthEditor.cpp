/*
 * Builds the synth's window, binds its controls to the processor's parameters and places them from
 * rectangles in design units multiplied by one scale. The constructor creates the controls first,
 * then sets built, and only from then on does resized place anything. Keyboard notes and wheel
 * moves go to the processor through its ring and atomics; a timer polls the values, note flags and
 * preset label in the other direction and repaints what changed. Look, attachments and pages are
 * taken down in a fixed order by the destructor.
 */
#include "instruments/qsynth/editor/SynthEditor.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/Palette.h"
#include "design/tokens/Tokens.h"
#include "instrument/shell/Sidebar.h"
#include "instruments/qsynth/SynthProcessor.h"
#include "plugin/editor/EditorSize.h"

#include <cmath>

namespace corvane::synth
{
namespace
{
/** Design value to pixels, ties to even. */
int px (double value, double s)
{
    return (int) std::nearbyint (value * s);
}

// Position and size are rounded separately, so the right edge can differ by a pixel from the
// rounded design edge. pageArea avoids this by rounding the edges.
juce::Rectangle<int> scaled (juce::Rectangle<float> r, double s)
{
    return { px (r.getX(), s), px (r.getY(), s), px (r.getWidth(), s), px (r.getHeight(), s) };
}

// Parallel arrays: entry i of the ids, names and rectangles describes the same section switch, and
// entry i of choiceIds and choiceRects the same selector. Rectangles are x, y, width and height in
// design units.
const char* const sectionIds[] = { "osc1enabled", "osc2enabled", "filterenabled", "lfoenabled" };
const char* const sectionNames[] = { "Oscillator 1", "Oscillator 2", "Filter", "LFO" };
const juce::Rectangle<float> sectionRects[] = {
    { 311, 429, 28, 28 }, { 650, 429, 28, 28 }, { 1000, 429, 28, 28 }, { 687, 649, 28, 28 }
};
const char* const choiceIds[] = { "osc1wave", "osc2wave", "filtertype", "lfowave" };
const juce::Rectangle<float> choiceRects[] = {
    { 314, 472, 200, 38 }, { 652, 472, 215, 38 }, { 1005, 472, 274, 38 }, { 692, 693, 178, 38 }
};
const char* const modulationIds[] = { "lfofilter", "envpitch", "wheelfilter" };
// The position here is the effect number used throughout the editor: 0 Chorus, 1 Delay, 2 Reverb.
// layoutPopover relies on 2 being the Reverb, and effectIds must keep the same order.
const char* const effectNames[] = { "Chorus", "Delay", "Reverb" };
const char* const effectIds[] = { "chorusenabled", "delayenabled", "reverbenabled" };

const ParamSpec& spec (int index)
{
    return parameterTable()[index];
}
} // namespace

// After the parameter id come the knob's centre, its size and its dome height, in design units.
// The first knob, centred on 354, 572 with size 52, gets its corner at 328, 546. Each id must be
// in the parameter table, because it decides the knob's slot.
const std::array<KnobSpec, 15> knobSpecs { {
    { "osc1octave", 354, 572, 52, 40, 525, 601, "Octave", false },
    { "osc1semi", 464, 572, 52, 40, 525, 601, "Semi", false },
    { "osc1level", 573, 572, 52, 40, 525, 601, "Level", false },
    { "osc2octave", 692, 572, 52, 40, 525, 601, "Octave", false },
    { "osc2semi", 809, 572, 52, 40, 525, 601, "Semi", false },
    { "osc2level", 926, 572, 52, 40, 525, 601, "Level", false },
    { "cutoff", 1045, 572, 52, 40, 525, 601, "Cutoff", true },
    { "resonance", 1238, 572, 52, 40, 525, 601, "Resonance", false },
    { "attack", 346, 762, 46, 34, 788, 809, "A", false },
    { "decay", 439, 762, 46, 34, 788, 809, "D", false },
    { "sustain", 529, 762, 46, 34, 788, 809, "S", false },
    { "release", 622, 762, 46, 34, 788, 809, "R", false },
    { "lforate", 727, 779, 52, 40, 733, 809, "Rate", false },
    { "lfodepth", 834, 779, 52, 40, 733, 809, "Depth", false },
    { "output", 1413, 511, 100, 70, 0, 563, "", true },
} };

// The distance from the table's start is the index, which works because findParameter gives a row
// of that same table. An unknown id gives -1; callers that cast the result to size_t to index
// knobs must pass a known id.
int parameterIndex (const char* id)
{
    if (const auto* row = findParameter (id))
        return (int) (row - parameterTable());
    return -1;
}

Editor::TabHit::TabHit (const juce::String& name, std::function<void()> clicked)
    : onClick (std::move (clicked))
{
    setTitle (name);
    setName (name);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void Editor::TabHit::mouseUp (const juce::MouseEvent& event)
{
    // A press that is dragged off the tab and released elsewhere is dropped, as with an ordinary
    // button.
    if (getLocalBounds().contains (event.getPosition()) && onClick)
        onClick();
}

Editor::Editor (Processor& synth)
    : juce::AudioProcessorEditor (synth)
    , processor (synth)
{
    // Construction follows the order the controls are stacked and bound in.
    tooltips = std::make_unique<kit::TooltipWindow> (this, 500);
    auto& state = processor.parameterState();
    // Compare and history work on the same parameter list as the preset library, so a preset load
    // is within reach of both.
    compare = std::make_unique<presets::CompareSlots> (processor.presetLibrary().parameters);
    history = std::make_unique<presets::History> (processor.presetLibrary().parameters, 100, 300.0);
    // The time source and the way menus are shown are held as functions, so either can be replaced
    // without touching the code that uses it.
    clock = [] { return juce::Time::getMillisecondCounterHiRes(); };
    menus = [] (plugin::MenuWithAnswer menu, juce::Component& target)
    { plugin::showMenuAsync (std::move (menu), target); };

    scope = std::make_unique<plugin::LookAndFeelScope> (*this);
    pageStack = std::make_unique<plugin::PageStack> (*this);
    plugin::EditorSize::Limits limits;
    limits.defaultWidth = 1050;
    limits.defaultHeight = 700;
    limits.minimumWidth = 788;
    limits.minimumHeight = 525;
    limits.maximumWidth = 2310;
    limits.maximumHeight = 1540;
    // The face scales with the width alone, so a drag keeps the window's proportions.
    limits.keepProportions = true;
    editorSize = std::make_unique<plugin::EditorSize> (*this, state, limits);

    keyboardPanel.addAndMakeVisible (keyboard);
    addAndMakeVisible (keyboardPanel);
    addAndMakeVisible (searchField);
    addAndMakeVisible (presetSelector);
    addAndMakeVisible (previousButton);
    addAndMakeVisible (nextButton);
    keyboard.stopHeldNote();
    // The editor has a pitch and a mod wheel of its own, so the strip's are switched off.
    keyboard.showWheels = false;
    keyboard.repaint();
    keyboard.darkBackground = true;
    keyboard.repaint();

    // Limited to MIDI's 14-bit range, where 8192 is the centre: -5 becomes 0 and 20000 becomes
    // 16383. The audio thread picks the value up from the atomic.
    pitchWheel.onChange = [this] (int v)
    { processor.pitchWheelRequest.exchange (v < 0 ? 0 : std::min (v, 16383)); };
    // A controller value has seven bits, so it is held within 0 to 127.
    modWheel.onChange = [this] (int v)
    { processor.modWheelRequest.exchange (v < 0 ? 0 : std::min (v, 127)); };
    addAndMakeVisible (pitchWheel);
    addAndMakeVisible (modWheel);

    // These three create the controls that refreshPresetList and resized go through, so they come
    // before both.
    buildBrowsing();
    buildInstrumentPage();
    buildEffects();

    keyboard.noteOn = [this] (int note, float velocity)
    { processor.pushKeyboardNote (note, velocity, false); };
    keyboard.noteOff = [this] (int note) { processor.pushKeyboardNote (note, 0.0f, true); };

    addDisabledHints();
    // The label must be set before the list is refreshed, as the list selects the entry with this
    // name.
    presetLabel = processor.currentPresetLabel();
    refreshPresetList();
    lookAndFeelChanged();

    // Sizes that arrived earlier were ignored, so the layout is run by hand now that the controls
    // exist. registerPages follows because it picks the controls a page covers by their bounds.
    built = true;
    resized();
    registerPages();
    // One tick every 50 ms.
    startTimerHz (20);
}

// The timer stops first, so no tick meets a half-dismantled editor.
Editor::~Editor()
{
    stopTimer();
    keyboard.stopHeldNote();
    pitchWheel.onChange = nullptr;
    modWheel.onChange = nullptr;
    // JUCE requires that no component still uses a LookAndFeel when it is destroyed, so the shared
    // look is taken off its controls here.
    for (auto* child : lookedChildren())
        child->setLookAndFeel (nullptr);
    popover.close();
    // Attachments go before their controls.
    sliderAttachments.clear();
    comboAttachments.clear();
    buttonAttachments.clear();
    // The settings page was built with a reference to *editorSize, so the pages go before it.
    pageStack.reset();
    editorSize.reset();
}

// The controls that carry the shared look. The destructor takes the look off exactly these, and
// resized gives them the scale, so a new control that gets the look must be listed here too.
std::vector<juce::Component*> Editor::lookedChildren()
{
    std::vector<juce::Component*> children { &presetSelector,      &previousButton, &nextButton,
                                             &moreButton,          &fxPower,        &hallSelector,
                                             &popover.closeButton, &popoverHall };
    for (auto& card : cards)
        children.push_back (&card);
    for (auto& row : categoryRows)
        children.push_back (&row);
    for (int k = 0; k < 3; ++k)
    {
        children.push_back (&effectSwitches[(size_t) k]);
        children.push_back (&settingsButtons[(size_t) k]);
        children.push_back (&popoverSwitches[(size_t) k]);
        children.push_back (&modulationSliders[(size_t) k]);
        for (auto& slider : popoverSliders[(size_t) k])
            children.push_back (slider.get());
    }
    for (int i = 0; i < 4; ++i)
    {
        children.push_back (&sectionSwitches[(size_t) i]);
        children.push_back (&choiceSelectors[(size_t) i]);
    }
    // The slots follow the parameter table and stay empty for parameters without a knob on the
    // face.
    for (auto& knob : knobs)
        if (knob != nullptr)
            children.push_back (knob.get());
    return children;
}

// When attach gives nothing back, the button stays unbound and nothing is stored. Otherwise the
// attachment lives in the vector until the destructor clears it.
void Editor::makeButtonAttachment (const char* id, juce::Button& button)
{
    if (auto attachment = kit::PolledButtonAttachment::attach (processor.parameterState(), id, button))
        buttonAttachments.push_back (std::move (attachment));
}

void Editor::makeComboAttachment (const char* id, juce::ComboBox& box)
{
    if (auto attachment = kit::PolledComboBoxAttachment::attach (processor.parameterState(), id, box))
        comboAttachments.push_back (std::move (attachment));
}

// Shared by the face and the popover, so both kinds of knob drag alike: 220 pixels cover the full
// range. The id must be in the parameter table, as its row is read without a check.
void Editor::setUpKnob (juce::Slider& knob, const char* id)
{
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setMouseDragSensitivity (220);
    knob.setTitle (findParameter (id)->name);
    knob.setLookAndFeel (&look);
    sliderAttachments.push_back (kit::makeSliderAttachment (processor.parameterState(), id, knob));
}

void Editor::buildInstrumentPage()
{
    for (int i = 0; i < 4; ++i)
    {
        auto& toggle = sectionSwitches[(size_t) i];
        toggle.setButtonText (sectionNames[i]);
        toggle.setTitle (sectionNames[i]);
        toggle.setClickingTogglesState (true);
        toggle.setLookAndFeel (&look);
        makeButtonAttachment (sectionIds[i], toggle);
        addAndMakeVisible (toggle);
    }
    for (int i = 0; i < 4; ++i)
    {
        auto& box = choiceSelectors[(size_t) i];
        // Item ids start at 1, since JUCE keeps 0 for no selection. The items go in before the box
        // is bound, so that a value has an item to select.
        box.addItemList (choiceTexts (*findParameter (choiceIds[i])), 1);
        box.setTitle (findParameter (choiceIds[i])->name);
        box.setLookAndFeel (&look);
        makeComboAttachment (choiceIds[i], box);
        addAndMakeVisible (box);
    }
    for (const auto& row : knobSpecs)
    {
        auto knob = std::make_unique<juce::Slider>();
        // Drawing hints read by name from the properties: the dome's height as a share of the
        // knob's size, 40 / 52 or about 0.77 for most knobs and 70 / 100 for the output.
        knob->getProperties().set ("domeRatio", (double) (row.domeHeight / row.size));
        knob->getProperties().set ("narrow", row.narrow);
        knob->setComponentID (row.parameter);
        setUpKnob (*knob, row.parameter);
        addAndMakeVisible (*knob);
        // Stored by parameter index, not by row of knobSpecs; resized finds the knob again the
        // same way.
        knobs[(size_t) parameterIndex (row.parameter)] = std::move (knob);
    }
    for (int j = 0; j < 3; ++j)
    {
        auto& slider = modulationSliders[(size_t) j];
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setTitle (findParameter (modulationIds[j])->name);
        slider.setComponentID (modulationIds[j]);
        slider.setLookAndFeel (&look);
        // Bound directly instead of through setUpKnob, which would make the slider rotary.
        sliderAttachments.push_back (
            kit::makeSliderAttachment (processor.parameterState(), modulationIds[j], slider));
        addAndMakeVisible (slider);
    }
}

// An effect's switch exists twice, as a pill on the face and a toggle in the popover. Both are
// bound to the same parameter and so follow one another; the two hall selectors do likewise.
void Editor::buildEffects()
{
    fxPower.setButtonText ("FX power");
    fxPower.setTitle ("FX power");
    fxPower.setTooltip ("Switch the Chorus, Delay and Reverb on or off together");
    fxPower.setClickingTogglesState (true);
    fxPower.setLookAndFeel (&look);
    makeButtonAttachment ("fxenabled", fxPower);
    addAndMakeVisible (fxPower);
    for (int k = 0; k < 3; ++k)
    {
        const juce::String name (effectNames[k]);
        auto& pill = effectSwitches[(size_t) k];
        pill.setButtonText (name);
        pill.setTitle (name);
        pill.setTooltip (name + " on or off");
        pill.getProperties().set ("pill", true);
        pill.setClickingTogglesState (true);
        pill.setLookAndFeel (&look);
        makeButtonAttachment (effectIds[k], pill);
        addAndMakeVisible (pill);
    }
    const auto halls = choiceTexts (*findParameter ("reverbhall"));
    hallSelector.addItemList (halls, 1);
    hallSelector.setTitle ("Reverb hall");
    hallSelector.setTooltip ("The hall the Reverb rings in");
    hallSelector.setLookAndFeel (&look);
    makeComboAttachment ("reverbhall", hallSelector);
    addAndMakeVisible (hallSelector);
    for (int k = 0; k < 3; ++k)
    {
        auto& button = settingsButtons[(size_t) k];
        button.setTitle (juce::String (effectNames[k]) + " settings");
        button.setTooltip (juce::String (effectNames[k]) + " settings");
        button.setLookAndFeel (&look);
        button.onClick = [this, k]
        {
            // A second click on the same button closes the popover, while a click on another
            // effect's button switches it over.
            if (popover.getSelectedEffect() == k)
                popover.close();
            else
                openPopover (k);
        };
        addAndMakeVisible (button);
    }

    // The popover: its switches, knobs and hall selector share the instrument page's parameters.
    popover.closeButton.setLookAndFeel (&look);
    popover.closeButton.onClick = [this] { popover.close(); };
    for (int k = 0; k < 3; ++k)
    {
        const juce::String name (effectNames[k]);
        auto& toggle = popoverSwitches[(size_t) k];
        toggle.setButtonText (name);
        toggle.setTitle (name + " settings on or off");
        toggle.setTooltip (name + " on or off");
        toggle.setClickingTogglesState (true);
        toggle.setLookAndFeel (&look);
        makeButtonAttachment (effectIds[k], toggle);
        // Added hidden; layoutPopover shows the controls of the chosen effect.
        popover.addChildComponent (toggle);
        for (const auto& row : popoverKnobs (k))
        {
            auto knob = std::make_unique<juce::Slider>();
            knob->getProperties().set ("domeRatio", (double) (34.0f / 46.0f));
            knob->getProperties().set ("narrow", false);
            knob->setComponentID (row.parameter);
            setUpKnob (*knob, row.parameter);
            popover.addChildComponent (*knob);
            // Pushed in the order of popoverKnobs, which layoutPopover counts on when it pairs row
            // i with slider i.
            popoverSliders[(size_t) k].push_back (std::move (knob));
        }
    }
    popoverHall.addItemList (halls, 1);
    popoverHall.setTitle ("Reverb settings hall");
    popoverHall.setTooltip ("The hall the Reverb rings in");
    popoverHall.setLookAndFeel (&look);
    makeComboAttachment ("reverbhall", popoverHall);
    popover.addChildComponent (popoverHall);
    // Takes an index into the parameter table and gives the parameter's plain value, or 0 when the
    // state has no such parameter.
    popover.valueOf = [this] (int index)
    {
        const auto* raw = processor.parameterState().getRawParameterValue (spec (index).id);
        return raw != nullptr ? raw->load() : 0.0f;
    };
    // Answering true for the settings buttons leaves their clicks to onClick above, which closes
    // or switches the popover itself. The hall's open list counts as part of the popover too.
    popover.keepOpen = [this] (juce::Component* component)
    {
        for (auto& button : settingsButtons)
            if (component == &button)
                return true;
        return popoverHall.isPopupActive();
    };
    // The chevron that was lit for the open effect has to be drawn unlit again.
    popover.onClose = [this] { repaintFace(); };
    // Added hidden and after the page's controls, so that it lies above them once shown.
    addChildComponent (popover);
}

void Editor::openPopover (int chosen)
{
    // Opened before it is laid out, because layoutPopover returns at once while the popover is
    // closed.
    popover.open (chosen);
    layoutPopover();
    // The chosen effect's chevron lights up.
    repaintFace();
}

void Editor::layoutPopover()
{
    if (!popover.isOpen())
        return;
    const auto s = scale();
    const auto shown = popover.getSelectedEffect();
    popover.getProperties().set ("scale", s);
    popover.setBounds (scaled ({ 1240, 485, 292, 178 }, s));
    // These rectangles are measured from 12 units inside the popover's corner: the close button at
    // 230, 8 lands at 242, 20.
    const auto place = [s] (juce::Component& child, juce::Rectangle<float> r)
    {
        child.getProperties().set ("scale", s);
        child.setBounds (scaled (r.translated (12.0f, 12.0f), s));
    };
    for (int k = 0; k < 3; ++k)
    {
        auto& toggle = popoverSwitches[(size_t) k];
        toggle.setVisible (k == shown);
        toggle.getProperties().set ("scale", s);
        toggle.setBounds (scaled ({ 26, 20, 28, 28 }, s));
        const auto& rows = popoverKnobs (k);
        for (size_t i = 0; i < rows.size(); ++i)
        {
            auto& knob = *popoverSliders[(size_t) k][i];
            knob.setVisible (k == shown);
            knob.getProperties().set ("scale", s);
            // The 12 is the same margin and 23 is half of the 46-unit knob, so centreX counts from
            // inside the margin.
            knob.setBounds (scaled ({ 12 + rows[i].centreX - 23, 63, 46, 46 }, s));
        }
    }
    place (popover.closeButton, { 230, 8, 30, 30 });
    // Only the Reverb, effect 2, has a hall to choose.
    popoverHall.setVisible (shown == 2);
    place (popoverHall, { 14, 56, 150, 36 });
    popover.repaint();
}

// The edges are rounded and the size is their difference, so the far edges land where the design
// puts them. At a scale of 0.5 the sides are 148 and 763, giving a width of 615; rounding 1229 *
// 0.5 directly would give 614 and fall a pixel short.
juce::Rectangle<int> Editor::pageArea() const
{
    const auto s = scale();
    const auto x = px (297, s), y = px (72, s);
    return { x, y, px (1526, s) - x, px (843, s) - y };
}

void Editor::resized()
{
    // The size arrives while the controls are still being built; they are placed once all exist.
    if (!built)
        return;
    // A host that ignores the limits still gets a window within them.
    const auto width = juce::jlimit (788, 2310, getWidth()), height = juce::jlimit (525, 1540, getHeight());
    // A window of 600 by 400 becomes 788 by 525. setSize calls this method again with the new
    // size, which then passes the test, so the outer call leaves the layout to the inner one.
    if (width != getWidth() || height != getHeight())
    {
        setSize (width, height);
        return;
    }
    // Styled controls and hints carry the scale as a property, so their drawing can follow the
    // window's size as their bounds do.
    const auto s = scale();
    for (auto* child : lookedChildren())
        child->getProperties().set ("scale", s);
    for (auto& hint : hints)
        hint.hint->getProperties().set ("scale", s);

    const auto place = [s] (juce::Component& child, juce::Rectangle<float> r)
    { child.setBounds (scaled (r, s)); };
    place (searchField, { 20, 622, 250, 46 });
    // Ten rows 42.1 units apart: the last starts at 559.9 and ends at 601.9, above the search
    // field at 622.
    for (int i = 0; i < 10; ++i)
        place (categoryRows[(size_t) i], { 20, 181 + 42.1f * (float) i, 250, 42 });
    place (previousButton, { 1146, 12, 36, 47 });
    place (presetSelector, { 1195, 6, 232, 57 });
    place (nextButton, { 1440, 12, 36, 47 });
    place (moreButton, { 1485, 12, 36, 47 });
    for (auto& [tab, area] : tabHits)
        place (*tab, area);
    for (auto& hint : hints)
        place (*hint.hint, hint.area);
    // Six cards 190.4 units apart and 170 wide, the last one running from 1303 to 1473.
    for (int i = 0; i < 6; ++i)
        place (cards[(size_t) i], { 351 + 190.4f * (float) i, 274, 170, 130 });
    for (int i = 0; i < 4; ++i)
    {
        place (sectionSwitches[(size_t) i], sectionRects[i]);
        place (choiceSelectors[(size_t) i], choiceRects[i]);
    }
    place (fxPower, { 1277, 649, 28, 28 });
    for (int k = 0; k < 3; ++k)
    {
        place (effectSwitches[(size_t) k], { 1451, 694 + 44.5f * (float) k, 40, 24 });
        place (settingsButtons[(size_t) k], { 1494, 698 + 44.5f * (float) k, 26, 26 });
        place (modulationSliders[(size_t) k], { 1060, 698 + 53.0f * (float) k, 140, 30 });
    }
    place (hallSelector, { 1316, 595, 192, 36 });
    place (pitchWheel, { 232, 862, 24, 100 });
    place (modWheel, { 275, 862, 24, 100 });
    // The table holds centres, so half the size is taken off to get the corner.
    for (const auto& row : knobSpecs)
        place (*knobs[(size_t) parameterIndex (row.parameter)],
               { row.centreX - row.size / 2, row.centreY - row.size / 2, row.size, row.size });

    // The stack keeps the bounds for pages made later; those that already exist are moved here,
    // and entries without a page are passed over.
    pageStack->pageBounds = pageArea();
    for (auto& [id, entry] : pageStack->pages)
        if (entry.page != nullptr)
            entry.page->setBounds (pageStack->pageBounds);

    layoutPopover();

    // The strip's own margins of 14 and 10 units at its scale give way to 2 and 5 at the window's.
    const auto k = 1.125 * s;
    // Unlike s, this is 1 at the default width of 1050, where the remaining margins are therefore
    // 2 and 5 pixels.
    const auto u = (double) getWidth() / 1050.0;
    keyboard.setScale ((float) k);
    keyboard.repaint();
    place (keyboardPanel, { 314, 857, 1011, 145 });
    const auto dx = px (14, k) - px (2, u), dy = px (10, k) - px (5, u);
    // The strip is made larger than its panel by the surplus margin on each side, and the panel
    // clips what sticks out. The panel must have its new bounds before this line.
    keyboard.setBounds (keyboardPanel.getLocalBounds().expanded (dx, dy));
}

// JUCE may call this before the constructor has made the scope, hence the early return. The
// constructor and the settings page call it as well, to apply the current theme.
void Editor::lookAndFeelChanged()
{
    if (scope == nullptr)
        return;
    scope->lookAndFeel().applyThemeColours();
    shell::makeSearchField (searchField);
    searchField.setTextToShowWhenEmpty ("Search presets...", mirelo::palette::faint);
}

void Editor::timerCallback()
{
    // History gets its time here, from the same clock that Undo and Redo use.
    history->tick (clock());
    modWheel.setShownValue (processor.modWheelRequest.load());
    bool changed = false;
    auto& state = processor.parameterState();
    for (size_t i = 0; i < parameterCount; ++i)
    {
        const auto* raw = state.getRawParameterValue (parameterTable()[i].id);
        const auto value = raw != nullptr ? raw->load (std::memory_order_relaxed) : 0.0f;
        // NaN equals nothing, itself included, so a parameter holding NaN counts as changed at
        // every tick.
        if (value != polledValues[i] || std::isnan (value) || std::isnan (polledValues[i]))
        {
            polledValues[i] = value;
            changed = true;
        }
    }
    // The 61 keys from 36 to 96. Relaxed loads are enough, as a key's flag is shown by itself and
    // orders no other data.
    for (int note = 36; note <= 96; ++note)
        keyboard.setKeyActive (note, processor.noteFlags[(size_t) note].load (std::memory_order_relaxed));
    // The label can change without a click here, for example to "Custom" when a value is edited or
    // when a state is restored, so it is compared at every tick.
    const auto label = processor.currentPresetLabel();
    if (label != presetLabel)
    {
        presetLabel = label;
        refreshPresetList();
        changed = true;
    }
    // Without a changed value or label the face is not repainted, which keeps an idle window
    // cheap.
    if (changed)
    {
        repaintFace();
        popover.repaint();
        if (repaintWatch)
            repaintWatch (popover);
    }
}

// The one way the whole face is repainted, so that repaintWatch, when set, hears of it.
void Editor::repaintFace()
{
    repaint();
    if (repaintWatch)
        repaintWatch (*this);
}

void Editor::addTabHit (const juce::String& name, int page, juce::Rectangle<float> area)
{
    auto tab = std::make_unique<TabHit> (name, [this, page] { pageStack->show (page); });
    addAndMakeVisible (*tab);
    // The area is kept in design units; the tab has no bounds until the next resized.
    tabHits.emplace_back (std::move (tab), area);
}

// Puts a hint over the tabs and the link symbol that lead nowhere. The areas are in design units
// and are placed by resized.
void Editor::addDisabledHints()
{
    const struct
    {
        const char* text;
        juce::Rectangle<float> area;
        bool tab;
    } rows[] = { { "Browse tab", { 446, 12, 70, 47 }, true },
                 { "Mix tab", { 557, 12, 54, 47 }, true },
                 { "Performance tab", { 695, 12, 143, 47 }, true },
                 { "Oscillator link", { 611, 500, 38, 38 }, false } };
    for (const auto& row : rows)
    {
        // Copied out of the row because the colour function outlives this local table.
        const bool tab = row.tab;
        auto hint = std::make_unique<plugin::DisabledHint> (
            row.text,
            [this, tab]
            {
                // While another page is open the tab hints turn transparent, whereas the link's
                // hint keeps the panel colour. The null test matters during teardown, when the
                // page stack goes before the hints.
                if (tab && pageStack != nullptr && pageStack->current != 0)
                    return juce::Colours::transparentBlack;
                return faceToken ("--panel");
            },
            4.0f);
        addAndMakeVisible (*hint);
        hints.push_back ({ std::move (hint), row.area });
    }
}

// Pages are registered as factories and built when needed. The numbers must match those given to
// addTabHit; page 0 is the instrument face itself and has no factory.
void Editor::registerPages()
{
    pageStack->pages[5].factory = [this] { return settingsPageFactory(); };
    pageStack->pages[3].factory = [this] { return fxRackPageFactory(); };
    pageStack->pageChanged = [this] (int) { repaintFace(); };
    addTabHit ("Instrument tab", 0, { 298, 12, 129, 47 });
    addTabHit ("FX tab", 3, { 632, 12, 43, 47 });
    addTabHit ("Settings tab", 5, { 857, 12, 99, 47 });
    // Places the tabs just added, and makes sure the bounds examined below are current.
    resized();
    // Two pixels of slack let controls at the border count as covered despite rounding. The test
    // asks for full containment, so the top bar, the sidebar and the keyboard panel, which starts
    // at 857 below the area's end at 843, are left out.
    const auto area = pageArea().expanded (2);
    std::vector<juce::Component*> covered;
    for (auto* child : getChildren())
        if (area.contains (child->getBounds()))
            covered.push_back (child);
    pageStack->setCoveredComponents (std::move (covered));
}
} // namespace corvane::synth
