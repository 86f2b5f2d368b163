/*
 * Builds the drums editor, connects its controls to the processor and keeps the display in step
 * with changes made elsewhere. Some controls are tied to parameters by attachments; others, such
 * as play, stop, tempo and step size, go through plainValue and setParameter. The constructor
 * creates and wires the controls, then applies the theme, loads the kit list, selects pad 0 and
 * starts the timer. From then on timerCallback polls the processor and repaints only the regions
 * whose values changed. The destructor stops the timer before it takes anything apart.
 */
#include "instruments/qdrums/editor/Editor.h"

#include "design/tokens/Palette.h"
#include "instrument/shell/Sidebar.h"
#include "plugin/drawing/ParameterRoutines.h"

#include <cmath>

namespace corvane::drums
{
const std::array<const char*, 9> kitPieceNames { "Kick",      "Snare", "Hi-Hat", "Tom 1",     "Tom 2",
                                                 "Floor Tom", "Crash", "Ride",   "Percussion" };
// Runs parallel to kitPieceNames: button k selects pad kitPiecePads[k], counted from zero. "Tom 1"
// is entry 3 and selects pad 8, which the pad selector shows as "Pad 9".
const std::array<int, 9> kitPiecePads { 0, 1, 2, 8, 7, 6, 4, 3, 5 };

// Each groove is eight rows of sixteen steps, with x for a hit and a dot for a rest.
// applyGrooveChoice joins the rows without separators, so a row that is not exactly 16 long would
// shift all rows after it.
const std::array<GrooveTemplate, 3> grooveTemplates { {
    { "Four on the floor",
      { "x...x...x...x...", "................", "..x...x...x...x.", "................", "................",
        "....x.......x...", "................", "................" } },
    { "Backbeat",
      { "x.......x.x.....", "....x.......x...", "x.x.x.x.x.x.x.x.", "................", "................",
        "................", "................", "................" } },
    { "Breakbeat",
      { "x..x..x...x.....", "....x..x.x..x...", "x.xxx.xxx.x.xxx.", "................", "..............x.",
        "................", "............x...", "..............x." } },
} };

namespace
{
constexpr std::array<const char*, 7> padKnobTitles { "Tune",  "Damping", "Transient", "Attack",
                                                     "Decay", "Cutoff",  "Resonance" };
constexpr std::array<const char*, 5> stripTitles { "Level", "Pan", "Chance", "Humanise", "Velocity" };
// Runs parallel to stripTitles: the knob titled "Chance" takes the suffix "prob", which makes it
// pad01prob on the first pad.
constexpr std::array<const char*, 5> stripSuffixes { "gain", "pan", "prob", "hum", "vel" };
// The index is the value of the seqdiv parameter, so the order must not change on its own.
constexpr std::array<const char*, 5> stepSizeNames { "1/8", "1/8T", "1/16", "1/16T", "1/32" };

/** Equal, or both not numbers. */
bool same (float a, float b)
{
    // Plain equality is false for two NaNs, and timerCallback would then repaint on every tick
    // while a value stays NaN.
    return a == b || (std::isnan (a) && std::isnan (b));
}
} // namespace

Editor::Editor (Processor& owner)
    : juce::AudioProcessorEditor (owner)
    , processor (owner)
{
    kitSnapshot.name = Processor::builtInName;

    lookAndFeelScope = std::make_unique<plugin::LookAndFeelScope> (*this);
    // The other two sizes are about 0.75 and exactly 2 times 1050 by 700, so all three keep the
    // 3:2 shape.
    editorSize = std::make_unique<plugin::EditorSize> (
        *this, processor.parameterState(),
        plugin::EditorSize::Limits { 1050, 700, 788, 525, 2100, 1400, true });
    tooltipWindow = std::make_unique<kit::TooltipWindow> (this, 500);

    // A control that gets the look here must also be listed in lookChildren, which the destructor
    // uses to take it away. The search field is left out of both, as lookAndFeelChanged styles it.
    for (auto* c : std::initializer_list<juce::Component*> {
             &kitSelector,   &searchField,  &previousKit,   &nextKit,      &tabs[0],      &tabs[1],
             &tabs[2],       &padSelector,  &outputKnob,    &velocityKnob, &humaniseKnob, &roomKnob,
             &overheadsKnob, &widthKnob,    &roomTypeBox,   &nextRoom,     &stepGrid,     &playButton,
             &stopButton,    &grooveButton, &tempoSelector, &swingKnob })
    {
        addAndMakeVisible (*c);
        if (c != &searchField)
            c->setLookAndFeel (&look);
    }
    for (auto* c : sequencerButtons())
    {
        addAndMakeVisible (*c);
        c->setLookAndFeel (&look);
    }

    kitSelector.getProperties().set ("olive", true);
    kitSelector.setTitle ("Kit");
    kitSelector.onChange = [this] { kitChosen(); };
    previousKit.setTooltip ("Previous kit");
    previousKit.setTitle ("Previous kit");
    previousKit.onClick = [this] { stepKit (-1); };
    nextKit.setTooltip ("Next kit");
    nextKit.setTitle ("Next kit");
    nextKit.onClick = [this] { stepKit (1); };
    addChildComponent (effectsPage);
    // Captures t by value, since the handler runs long after the loop has ended. The page is set
    // first, so that resized and the repaint already see it.
    for (int t = 0; t < 3; ++t)
        tabs[(size_t) t].onClick = [this, t]
        {
            page = t;
            resized();
            repaint();
        };

    searchField.setTooltip ("Search the kit names");
    searchField.setTitle ("Search kits");
    searchField.onTextChange = [this]
    {
        listKits();
        repaint();
    };

    for (size_t k = 0; k < kitPieces.size(); ++k)
    {
        kitPieces[k].setButtonText (kitPieceNames[k]);
        kitPieces[k].setLookAndFeel (&look);
        kitPieces[k].onClick = [this, k] { selectPad (kitPiecePads[k]); };
        addAndMakeVisible (kitPieces[k]);
    }
    padSelector.setTitle ("Pad");
    padSelector.onChange = [this]
    {
        // Item ids are the pad number plus one, because a combo box uses id 0 for no selection.
        if (padSelector.getSelectedId() > 0)
            selectPad (padSelector.getSelectedId() - 1);
    };

    auto& tree = processor.parameterState();
    setUpKnob (outputKnob, "Output", 60.0f / 79.0f);
    outputAttachment = kit::makeSliderAttachment (tree, "output", outputKnob);
    setUpKnob (velocityKnob, "Velocity", 25.0f / 34.0f);
    setUpKnob (humaniseKnob, "Humanise", 25.0f / 34.0f);
    setUpKnob (roomKnob, "Room", 0.75f);
    setUpKnob (overheadsKnob, "Overheads", 0.75f);
    setUpKnob (widthKnob, "Width", 0.75f);
    roomAttachment = kit::makeSliderAttachment (tree, "room", roomKnob);
    overheadsAttachment = kit::makeSliderAttachment (tree, "overheads", overheadsKnob);
    widthAttachment = kit::makeSliderAttachment (tree, "width", widthKnob);
    // The items come before the attachment, as a box can only select an item it already has.
    roomTypeBox.addItemList ({ "Studio A", "Studio B", "Live", "Hall" }, 1);
    roomTypeBox.setTitle ("Room type");
    roomTypeAttachment = kit::PolledComboBoxAttachment::attach (tree, "roomtype", roomTypeBox);
    nextRoom.setTooltip ("Next room");
    nextRoom.setTitle ("Next room");
    nextRoom.onClick = [this]
    {
        // Goes from the last room back to the first: (3 + 1) % 4 is 0. The 4 must match the length
        // of the item list above.
        roomTypeBox.setSelectedItemIndex ((roomTypeBox.getSelectedItemIndex() + 1) % 4,
                                          juce::sendNotificationAsync);
    };

    for (size_t k = 0; k < padKnobs.size(); ++k)
    {
        setUpKnob (padKnobs[k], padKnobTitles[k], k < 3 ? 0.75f : 29.0f / 38.0f);
        padKnobs[k].setLookAndFeel (&look);
        addAndMakeVisible (padKnobs[k]);
    }

    // Every pad gets its own set of strip controls, bound once and for good. They are added with
    // addChildComponent and so start out hidden.
    for (int pad = 0; pad < padCount; ++pad)
    {
        auto& strip = strips[(size_t) pad];
        for (size_t i = 0; i < strip.knobs.size(); ++i)
        {
            setUpKnob (strip.knobs[i], "Pad " + juce::String (pad + 1) + " " + stripTitles[i], 0.76f);
            strip.knobs[i].setLookAndFeel (&look);
            strip.attachments[i] =
                kit::makeSliderAttachment (tree, padId (pad, stripSuffixes[i]), strip.knobs[i]);
            addChildComponent (strip.knobs[i]);
        }
        strip.mute.setLookAndFeel (&look);
        strip.mute.setTitle ("Pad " + juce::String (pad + 1) + " Mute");
        strip.muteAttachment = kit::PolledButtonAttachment::attach (tree, padId (pad, "mute"), strip.mute);
        addChildComponent (strip.mute);
    }

    // The groove panel.
    stepGrid.setTitle ("Step grid");
    // A cell holds a velocity, and 0 means the step is off.
    stepGrid.isOn = [this] (int row, int step) { return processor.cell (row, step) >= 1; };
    stepGrid.setCell = [this] (int row, int step, bool on)
    {
        // A step switched on here gets the fixed stepOnVelocity, so switching it off and on again
        // does not bring back a different earlier velocity.
        processor.setStep (row, step, on ? stepOnVelocity : 0);
        repaintDesign ({ 200, 376, 639, 234 });
    };
    playButton.setTitle ("Play");
    playButton.setTooltip ("Play the groove");
    // Play and stop only write the parameter. The panel is repainted when timerCallback sees the
    // playing step change.
    playButton.onClick = [this] { setParameter ("seqrun", 1.0f); };
    stopButton.setTitle ("Stop");
    stopButton.setTooltip ("Stop the groove");
    stopButton.onClick = [this] { setParameter ("seqrun", 0.0f); };
    grooveButton.setTitle ("Groove menu");
    grooveButton.setTooltip ("Clear the groove or start from a pattern");
    grooveButton.onClick = [this] { showGrooveMenu(); };
    tempoSelector.setTitle ("Sequencer tempo");
    // The tempo itself is the item id, giving 29 items from 60 to 200. syncTempoSelector uses the
    // extra id 1000, well above that range, for any other tempo.
    for (int n = 60; n <= 200; n += 5)
        tempoSelector.addItem (juce::String (n) + " BPM", n);
    tempoSelector.onChange = [this]
    {
        const int id = tempoSelector.getSelectedId();
        // Id 0 means that nothing is selected.
        if (id < 1)
            return;
        // Item 1000 has no tempo in its id, so the number is read from its text: "123 BPM" gives
        // 123.
        const int tempo =
            id == 1000 ? tempoSelector.getItemText (tempoSelector.indexOfItemId (1000)).getIntValue() : id;
        // Compares with the rounded parameter, so choosing "120 BPM" while the tempo is 120.4
        // leaves the fraction alone.
        if (tempo != (int) std::lround (plainValue ("seqtempo")))
            setParameter ("seqtempo", (float) tempo);
    };
    setUpKnob (swingKnob, "Swing", 25.0f / 34.0f);
    swingAttachment = kit::makeSliderAttachment (tree, "seqswing", swingKnob);
    stepSizeButton.setTitle ("Step size");
    stepSizeButton.setTooltip ("Step size of the groove");
    stepSizeButton.onClick = [this] { showStepSizeMenu(); };
    copyButton.setTitle ("Copy pattern");
    copyButton.setTooltip ("Copy the pattern in this slot");
    copyButton.onClick = [this]
    {
        processor.copyPattern();
        repaint();
    };
    pasteButton.setTitle ("Paste pattern");
    pasteButton.setTooltip ("Paste the copied pattern into this slot");
    pasteButton.onClick = [this]
    {
        processor.pastePattern();
        repaint();
    };
    for (int slot = 0; slot < (int) slotButtons.size(); ++slot)
    {
        const auto text = "Pattern slot " + juce::String (slot + 1);
        slotButtons[(size_t) slot].setTitle (text);
        slotButtons[(size_t) slot].setTooltip (text);
        slotButtons[(size_t) slot].onClick = [this, slot]
        {
            processor.selectPatternSlot (slot);
            repaint();
        };
    }

    syncTempoSelector();
    for (int pad = 0; pad < padCount; ++pad)
        padSelector.addItem ("Pad " + juce::String (pad + 1), pad + 1);
    // From here on lookAndFeelChanged does its work. It is called by hand because earlier
    // announcements returned without doing anything.
    constructed = true;
    lookAndFeelChanged();

    // One description serves both calls, so the kit list and the selected pad are filled from the
    // same state of the kit.
    const auto description = processor.kitDescription();
    refreshKits (description);
    selectPad (0, description);
    addHints();
    resized();
    // The playing step repaints the groove panel at every step; these children keep their last
    // drawing unless they change themselves, so the panel's repaint does not draw them again.
    for (auto* c : grooveCachedChildren())
        c->setBufferedToImage (true);
    // Twenty polls a second, so a change made outside the editor shows within about 50 ms.
    startTimerHz (20);
}

Editor::~Editor()
{
    // Comes first, so that no tick can run while the objects it uses are being released.
    stopTimer();
    // The controls hold plain pointers to look, and JUCE asserts when a look-and-feel is destroyed
    // while components still use it.
    for (auto* c : lookChildren())
        c->setLookAndFeel (nullptr);
    tooltipWindow.reset();
    editorSize.reset();
    lookAndFeelScope.reset();
    hints.clear();
    // An attachment refers to its control, so it has to go while the control still exists.
    for (auto& strip : strips)
    {
        strip.muteAttachment.reset();
        for (auto& a : strip.attachments)
            a.reset();
    }
    for (auto& a : padAttachments)
        a.reset();
    roomTypeAttachment.reset();
}

// Must name every control that the constructor gives &look; one left out would keep its pointer
// when the editor is destroyed.
std::vector<juce::Component*> Editor::lookChildren()
{
    std::vector<juce::Component*> list {
        &kitSelector, &previousKit,  &nextKit,      &tabs[0],    &tabs[1],       &tabs[2],       &padSelector,
        &outputKnob,  &velocityKnob, &humaniseKnob, &roomKnob,   &overheadsKnob, &widthKnob,     &roomTypeBox,
        &nextRoom,    &stepGrid,     &playButton,   &stopButton, &grooveButton,  &tempoSelector, &swingKnob
    };
    for (auto* c : sequencerButtons())
        list.push_back (c);
    for (auto& k : padKnobs)
        list.push_back (&k);
    for (auto& b : kitPieces)
        list.push_back (&b);
    for (auto& strip : strips)
    {
        for (auto& k : strip.knobs)
            list.push_back (&k);
        list.push_back (&strip.mute);
    }
    return list;
}

std::array<juce::Component*, 4> Editor::grooveCachedChildren()
{
    return { &velocityKnob, &swingKnob, &humaniseKnob, &tempoSelector };
}

std::vector<juce::Component*> Editor::sequencerButtons()
{
    std::vector<juce::Component*> list { &stepSizeButton, &copyButton, &pasteButton };
    for (auto& b : slotButtons)
        list.push_back (&b);
    return list;
}

void Editor::setUpKnob (kit::ControlSlider& knob, const juce::String& title, float domeRatio)
{
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // A drag of 220 pixels covers the full range.
    knob.setMouseDragSensitivity (220);
    knob.setTitle (title);
    // Read back by DrumsLook when it sizes the dome.
    knob.getProperties().set ("domeRatio", domeRatio);
}

juce::String Editor::padId (int pad, const char* suffix) const
{
    // Turns a pad counted from zero into a two-digit number counted from one: pad 0 with "tune" is
    // pad01tune, pad 11 is pad12tune.
    return "pad" + juce::String (pad + 1).paddedLeft ('0', 2) + suffix;
}

float Editor::plainValue (const juce::String& id) const
{
    // Reads the value in the parameter's own units, not 0..1. An unknown id gives 0.
    if (auto* value = processor.parameterState().getRawParameterValue (id))
        return value->load();
    return 0.0f;
}

void Editor::setParameter (const juce::String& id, float value)
{
    drawing::setParameterFromUi (processor, id, value);
}

// Runs for every change of kit: browser rows and the arrow buttons only change the selector, and
// its onChange leads here. Ids from 2 up are entries of kitEntries, so id 4 loads kitEntries[2];
// any other id passes an empty path. The result of loadKit is dropped, and the display is
// refreshed from the processor whether or not the kit loaded.
void Editor::kitChosen()
{
    const int id = kitSelector.getSelectedId();
    const auto path =
        id >= 2 && id - 2 < (int) kitEntries.size() ? kitEntries[(size_t) (id - 2)].folder : juce::String();
    (void) processor.loadKit (path);
    refreshKitState();
    selectPad (selectedPad);
}

void Editor::stepKit (int direction)
{
    const int n = kitSelector.getNumItems();
    // An empty list would make the modulo below divide by zero.
    if (n == 0)
        return;
    // Adding n keeps the sum from going negative: with five kits, going back from item 0 gives (0
    // + 5 - 1) % 5 = 4.
    kitSelector.setSelectedItemIndex ((kitSelector.getSelectedItemIndex() + n + direction) % n,
                                      juce::sendNotificationAsync);
}

void Editor::addHints()
{
    struct Row
    {
        const char* text;
        float x, y, w, h;
        bool kitsOnly;
    };
    constexpr std::array<Row, 5> rows { { { "Grooves tab", 266, 3, 84, 41, false },
                                          { "Performance tab", 522, 3, 116, 41, false },
                                          { "Pattern tab", 291, 388, 62, 29, true },
                                          { "Song tab", 369, 388, 47, 29, true },
                                          { "Master options", 1003, 59, 30, 29, false } } };
    for (const auto& row : rows)
    {
        // The colour is passed as a function, so it is looked up when called and can follow the
        // theme.
        auto hint = std::make_unique<plugin::DisabledHint> (
            row.text, [] { return tokenColour ("--panel"); }, 3.0f);
        addAndMakeVisible (*hint);
        // The hint gets no bounds here; its design rectangle is stored beside it for the layout,
        // along with whether it belongs to the kits page only.
        hints.push_back ({ std::move (hint), row.x, row.y, row.w, row.h, row.kitsOnly });
    }
}

void Editor::repaintDesign (juce::Rectangle<float> design)
{
    // Converts design coordinates to the editor's current scale. If the repainted hook is set, it
    // is told the same area just before the repaint.
    const auto area = scaledRectangle (scale(), design);
    if (repainted)
        repainted (area);
    repaint (area);
}

void Editor::timerCallback()
{
    const auto description = processor.kitDescription();
    // The generation tells whether the kit changed since the last refresh, so the lists are
    // rebuilt only then.
    if (description.generation != kitGeneration)
    {
        refreshKits (description);
        selectPad (selectedPad, description);
    }

    // The parameter values behind the panel at the right. Seven pad knobs plus velocity and
    // humanise are read for selectedPad, so picking another pad also counts as a change when its
    // values differ.
    const std::array<float, 14> values { plainValue ("output"),
                                         plainValue ("room"),
                                         plainValue ("overheads"),
                                         plainValue ("width"),
                                         plainValue (padId (selectedPad, "tune")),
                                         plainValue (padId (selectedPad, "damp")),
                                         plainValue (padId (selectedPad, "trans")),
                                         plainValue (padId (selectedPad, "atk")),
                                         plainValue (padId (selectedPad, "dec")),
                                         plainValue (padId (selectedPad, "cut")),
                                         plainValue (padId (selectedPad, "res")),
                                         plainValue (padId (selectedPad, "vel")),
                                         plainValue (padId (selectedPad, "hum")),
                                         plainValue ("roomtype") };
    bool changed = false;
    for (size_t i = 0; i < values.size(); ++i)
        changed = changed || !same (values[i], polledValues[i]);
    if (changed)
    {
        polledValues = values;
        repaintDesign ({ 776, 48, 270, 570 });
    }

    // Repaints once per new step, not on every tick. At 200 BPM an unswung 1/32 step lasts 37.5
    // ms, less than a tick, so steps can be skipped and any difference has to count.
    if (const int step = processor.playingStep(); step != lastPlayingStep)
    {
        lastPlayingStep = step;
        repaintDesign ({ 200, 376, 639, 234 });
    }

    syncTempoSelector();

    float loudest = 0.0f;
    for (int pad = 0; pad < padCount; ++pad)
        loudest = std::max (loudest, processor.padLevel (pad));
    // All three bars come from the loudest pad, at 1, 0.9 and 0.8 of its level and capped at 1. A
    // level of 1.2 gives 1, 1 and 0.96.
    const std::array<float, 3> meters { std::min (loudest, 1.0f), std::min (0.9f * loudest, 1.0f),
                                        std::min (0.8f * loudest, 1.0f) };
    // Silence or a steady level gives equal values and costs no repaint.
    if (meters != meterValues)
    {
        meterValues = meters;
        repaintDesign ({ 985, 88, 42, 86 });
    }
}

void Editor::lookAndFeelChanged()
{
    // The framework announces a look-and-feel while the members are still being built.
    if (!constructed)
        return;
    // In an early call lookAndFeelScope may still be null, so the guard above has to come first.
    lookAndFeelScope->lookAndFeel().applyThemeColours();
    shell::makeSearchField (searchField);
    searchField.setTextToShowWhenEmpty ("Search kits...", mirelo::palette::faint);
    repaint();
}

plugin::MenuWithAnswer Editor::grooveMenu()
{
    plugin::MenuWithAnswer m;
    m.menu.addItem (1, "Clear pattern");
    m.menu.addSeparator();
    // Id 1 clears and template t has id t + 2, the numbering that applyGrooveChoice undoes. Id 0
    // stays free because JUCE menus return it when dismissed.
    for (int t = 0; t < (int) grooveTemplates.size(); ++t)
        m.menu.addItem (t + 2, grooveTemplates[(size_t) t].name);
    // The menu answers later, perhaps after the editor has been closed. The weak reference is null
    // by then, and the choice is ignored.
    m.answer = [safe = juce::WeakReference<Editor> (this)] (int id)
    {
        if (safe != nullptr)
            safe->applyGrooveChoice (id);
    };
    return m;
}

plugin::MenuWithAnswer Editor::stepSizeMenu()
{
    plugin::MenuWithAnswer m;
    // Rounded and clamped to 0..4, so one of the five entries is always ticked.
    const int current = std::clamp ((int) std::lround (plainValue ("seqdiv")), 0, 4);
    for (int i = 0; i < (int) stepSizeNames.size(); ++i)
        m.menu.addItem (i + 1, stepSizeNames[(size_t) i], true, i == current);
    m.answer = [safe = juce::WeakReference<Editor> (this)] (int id)
    {
        // Id 0 is a dismissed menu; without this test it would write -1 to seqdiv.
        if (safe == nullptr || id == 0)
            return;
        safe->setParameter ("seqdiv", (float) (id - 1));
        safe->repaint();
    };
    return m;
}

void Editor::showGrooveMenu()
{
    plugin::showMenuAsync (grooveMenu(), grooveButton);
}

void Editor::showStepSizeMenu()
{
    plugin::showMenuAsync (stepSizeMenu(), stepSizeButton);
}

void Editor::syncTempoSelector()
{
    const int n = (int) std::lround (plainValue ("seqtempo"));
    int target = n;
    // Tempos that the list does not offer share item 1000, whose text is rewritten each time. A
    // tempo of 120 selects id 120, while 123 shows as "123 BPM" under id 1000.
    if (n % 5 != 0 || n < 60 || n > 200)
    {
        target = 1000;
        const auto text = juce::String (n) + " BPM";
        if (tempoSelector.indexOfItemId (1000) < 0)
            tempoSelector.addItem (text, 1000);
        else
            tempoSelector.changeItemText (1000, text);
    }
    // Sends no notification, as this only mirrors the parameter; otherwise onChange would run for
    // a change the user did not make here.
    if (tempoSelector.getSelectedId() != target)
        tempoSelector.setSelectedId (target, juce::dontSendNotification);
}

void Editor::applyGrooveChoice (int itemId)
{
    // Id 1 clears the pattern and id 3 loads grooveTemplates[1], "Backbeat". A dismissed menu or
    // an unknown id returns without a repaint.
    if (itemId == 1)
        processor.clearPattern();
    else if (itemId >= 2 && itemId - 2 < (int) grooveTemplates.size())
    {
        juce::String text;
        // Joins the eight rows into one text of 128 characters. The templates mark hits with x for
        // easy reading, while the text handed to the processor uses d.
        for (const auto* row : grooveTemplates[(size_t) (itemId - 2)].rows)
            text += juce::String (row).replaceCharacter ('x', 'd');
        processor.setPatternText (text);
    }
    else
        return;
    repaint();
}
} // namespace corvane::drums
