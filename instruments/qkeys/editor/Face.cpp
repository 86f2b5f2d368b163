/*
 * Builds the instrument's painted face and keeps its controls in step with the processor. User
 * actions reach the parameters through setParameter or a control's own attachment, and parameter
 * callbacks lead back to refreshControls, which re-reads the values and sets visibility, labels
 * and toggle states without sending notifications. State that is not a parameter, such as layer
 * status or the arpeggiator step, is polled by timerCallback, which repaints when a hash of it
 * changes. Two flags record which overlay panel is open, and the button for one panel closes the
 * other. Positions are design units, as the editor applies the scale.
 */
#include "instruments/qkeys/editor/Face.h"

#include "instruments/qkeys/processor/Processor.h"
#include "plugin/controls/DisabledHint.h"

#include <cmath>
#include <cstring>

namespace corvane::qkeys
{
namespace
{
using Face = Editor::Face;

constexpr juce::uint64 hashSeed = 0x14650fb0739d0383ULL, hashPrime = 0x100000001b3ULL;

void mix (std::uint64_t& h, std::uint64_t v)
{
    // The multiplication after the xor makes the result depend on order, so two values that swap
    // places still change the hash. Unsigned overflow wraps, which is intended here.
    h = (h ^ v) * hashPrime;
}

void mixSigned (std::uint64_t& h, std::int64_t v)
{
    // The conversion is modulo 2^64, so negative values are well defined: -1 becomes all one bits.
    mix (h, (std::uint64_t) v);
}

bool plain (const juce::KeyPress& key)
{
    const auto m = key.getModifiers();
    return !m.isShiftDown() && !m.isCtrlDown() && !m.isAltDown();
}

/** Whether focused is the component or lies inside it. */
bool within (const juce::Component* focused, const juce::Component& c)
{
    // isParentOf looks through all levels, so focus in a slider's text box counts as focus in the
    // slider.
    return focused != nullptr && (focused == &c || c.isParentOf (focused));
}
} // namespace

juce::String noteName (int note)
{
    // Sharps, with the octave, and middle C counted as octave 4: note 60 gives C4 and 61 gives
    // C#4.
    return juce::MidiMessage::getMidiNoteName (note, true, true, 4);
}

std::uint64_t textHash (const juce::String& text)
{
    // A base 101 polynomial over the characters: "ab" gives 97 * 101 + 98 = 9895. Empty text gives
    // 0, and long text wraps around.
    std::uint64_t t = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
        t = t * 101 + (std::uint64_t) p.getAndAdvance();
    return t;
}

juce::Rectangle<int> Face::keyBounds (int note)
{
    // Left edge of white key k, with 52 white keys sharing 1062 units. Edges are rounded, not
    // widths, so neighbours meet without gaps or drift: g(0), g(1) and g(2) are 0, 20 and 41,
    // which makes the first two keys 20 and 21 wide.
    const auto g = [] (int k) { return (int) std::nearbyint ((float) k * 1062.0f / 52.0f); };
    // Counts the white keys from firstNote up to, but not including, the note. For a black key
    // this is the index of the edge it straddles.
    int w = 0;
    for (int n = firstNote; n < note; ++n)
        if (!juce::Array<int> { 1, 3, 6, 8, 10 }.contains (n % 12))
            ++w;
    if (juce::Array<int> { 1, 3, 6, 8, 10 }.contains (note % 12))
        return { g (w) + 211, 885, 13, 87 };
    return { g (w) + 217, 885, g (w + 1) - g (w), 122 };
}

Face::SidebarPart::SidebarPart (const juce::String& shortId, const juce::String& title,
                                PaintFunction paintFunction)
    : juce::Component (title)
    , painter (std::move (paintFunction))
{
    // The ID prefix matters: refreshControls and repaintArpParts find the arpeggiator parts by
    // "qkeys.sidebar.arp".
    setComponentID ("qkeys.sidebar." + shortId);
    setEnabled (false);
    // The part only paints, so clicks pass through to whatever lies beneath it.
    setInterceptsMouseClicks (false, false);
}

void Face::SidebarPart::paint (juce::Graphics& g)
{
    if (painter)
        painter (g, getLocalBounds().toFloat());
}

Face::Face (Processor& owner)
    : processor (owner)
    , themeLink (*this, {})
    , pageStack (*this)
{
    pageStack.pageBounds = pageArea();
    setLookAndFeel (&faceLook);
    setWantsKeyboardFocus (true);
    setComponentID ("qkeys.face");
    // Setting the size runs resized() at once, while the key list is still empty. The
    // refreshControls call at the end of the constructor lays everything out again.
    setSize (designWidth, designHeight);

    addChildComponent (outputKnob);
    outputKnob.attach (processor.parameterState(), "output");
    // keyPressed handles Home and End for this slider only while the focus is inside it, so it
    // must be able to take the focus.
    outputKnob.getSlider().setWantsKeyboardFocus (true);
    outputKnob.getSlider().setMouseClickGrabsKeyboardFocus (true);

    globalButton.setComponentID ("qkeys.global.more");
    globalButton.setTooltip ("Global controls");
    globalButton.onClick = [this]
    {
        // Only one panel should be open, so the other flag is cleared before this one is toggled.
        rangePanelOpen = false;
        globalPanelOpen = !globalPanelOpen;
        refreshControls();
        // Takes the focus to the face so that Escape arrives in keyPressed.
        grabKeyboardFocus();
    };
    addAndMakeVisible (globalButton);

    closeButton.setComponentID ("qkeys.panel.close");
    closeButton.onClick = [this]
    {
        closePanels();
        refreshControls();
    };
    addChildComponent (closeButton);

    for (int j = 0; j < 2; ++j)
    {
        auto& slider = rangeSliders[(std::size_t) j];
        slider.setWantsKeyboardFocus (true);
        slider.setMouseClickGrabsKeyboardFocus (true);
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 80, 24);
        slider.setRange (0.0, 127.0, 1.0);
        slider.setComponentID (j == 0 ? "qkeys.range.low" : "qkeys.range.high");
        slider.onValueChange = [this, j] { onRangeSliderChanged (j); };
        addChildComponent (slider);
    }

    // One attachment for each parameter ID; the first wins if an ID occurs twice. setParameter
    // writes through this map, so a parameter that is not a RangedAudioParameter cannot be set by
    // it. The callback refreshes the face when a value changes elsewhere, for instance by host
    // automation.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (attachments.count (ranged->paramID) == 0)
                attachments[ranged->paramID] = std::make_unique<kit::PolledParameterAttachment> (
                    *ranged, [this] (float) { refreshControls(); }, nullptr);

    for (int i = 0; i < 2; ++i)
    {
        const auto index = (std::size_t) i;
        const auto enabledId = layerParamId ((unsigned) i, "enabled");
        auto& power = powerButtons[index];
        power.setTooltip (i == 0 ? "Layer A enabled" : "Layer B enabled");
        power.setComponentID ("qkeys.parameter." + enabledId);
        addAndMakeVisible (power);
        powerAttachments[index] =
            kit::PolledButtonAttachment::attach (processor.parameterState(), enabledId, power);

        auto& pack = packButtons[index];
        pack.setButtonText ("Choose pack");
        pack.setComponentID ("qkeys.layer." + juce::String (i) + ".pack");
        pack.onClick = [this, i] { choosePack (i); };
        addAndMakeVisible (pack);

        auto& select = selectButtons[index];
        select.setButtonText (i == 0 ? "Layer A" : "Layer B");
        select.setComponentID ("qkeys.layer." + juce::String (i) + ".select");
        // The button does not toggle itself. It writes the parameter, and refreshControls then
        // derives both toggle states from the value.
        select.onClick = [this, i] { setParameter ("singleLayer", (float) i); };
        addAndMakeVisible (select);

        auto& range = rangeButtons[index];
        range.setComponentID ("qkeys.layer." + juce::String (i) + ".range");
        range.onClick = [this, i]
        {
            rangeLayer = i;
            globalPanelOpen = false;
            rangePanelOpen = true;
            refreshControls();
            grabKeyboardFocus();
        };
        addAndMakeVisible (range);
    }

    const char* const modeNames[] { "Single", "Split", "Layer" };
    for (int j = 0; j < 3; ++j)
    {
        auto& mode = modeButtons[(std::size_t) j];
        mode.setButtonText (modeNames[j]);
        mode.setComponentID ("qkeys.mode." + juce::String (j));
        mode.onClick = [this, j]
        {
            setParameter ("keyboardMode", (float) j);
            // Entering Split reapplies the current split point so that the two ranges become
            // adjacent. With layerB.keyLow at 60 and room on both sides, layerA.keyHigh becomes
            // 59.
            if (j == 1)
                applySplit (rounded ("layerB.keyLow"));
        };
        addAndMakeVisible (mode);
    }

    latchButton.setComponentID ("qkeys.parameter.latch");
    addAndMakeVisible (latchButton);
    latchAttachment = kit::PolledButtonAttachment::attach (processor.parameterState(), "latch", latchButton);

    octaveDown.setComponentID ("qkeys.octave.down");
    // The octave is held between -2 and 2, so further clicks at either end write the same value
    // again.
    octaveDown.onClick = [this] { setParameter ("octave", std::max (value ("octave") - 1.0f, -2.0f)); };
    addAndMakeVisible (octaveDown);
    octaveUp.setComponentID ("qkeys.octave.up");
    octaveUp.onClick = [this] { setParameter ("octave", std::min (value ("octave") + 1.0f, 2.0f)); };
    addAndMakeVisible (octaveUp);

    slotA.onClick = [this] { storeOrRestore (snapshotA); };
    slotB.onClick = [this] { storeOrRestore (snapshotB); };
    addAndMakeVisible (slotA);
    addAndMakeVisible (slotB);
    slotA.setToggleState (true, juce::dontSendNotification);

    for (int n = firstNote; n <= lastNote; ++n)
    {
        keys.push_back (std::make_unique<Key> (*this, n));
        addAndMakeVisible (*keys.back());
    }
    loadArt();

    // These looks are set by plain pointer, so a button added here must also be added to the list
    // in the destructor.
    for (auto* b : std::initializer_list<juce::Button*> { &modeButtons[0], &modeButtons[1], &modeButtons[2],
                                                          &latchButton, &octaveDown, &octaveUp, &slotA,
                                                          &slotB, &globalButton, &closeButton })
        b->setLookAndFeel (&plateLook);
    for (int i = 0; i < 2; ++i)
    {
        const auto index = (std::size_t) i;
        packButtons[index].getProperties().set ("fontSize", 15.5);
        for (auto* b : { &packButtons[index], &selectButtons[index], &rangeButtons[index] })
            b->setLookAndFeel (&textOnlyLook);
    }

    createSidebar();
    createBrowser();
    createBrowserSymbols();
    createPresetControls();
    createArpControls();
    createWheels();
    createPerformance();
    createLayerParts();
    addHints();
    registerPages();
    // Done after the other parts have been added, since a later child would otherwise lie over the
    // handles.
    for (auto& part : wheelParts)
        if (part->getComponentID().contains ("zone-handle"))
            part->toFront (false);

    // The first poll runs by hand, so pack names and preset views are filled before the first
    // tick. The timer starts last, when everything the callback touches exists; 20 Hz means a poll
    // about every 50 ms.
    timerCallback();
    refreshControls();
    startTimerHz (20);
}

Face::~Face()
{
    // The timer and the attachments go first, because their callbacks use controls that are about
    // to be destroyed.
    stopTimer();
    powerAttachments = {};
    latchAttachment.reset();
    sliderAttachments.clear();
    attachments.clear();
    // JUCE requires that no component still refers to a LookAndFeel when it is destroyed, so each
    // user is detached before the members go.
    for (auto* b : std::initializer_list<juce::Component*> {
             &globalButton, &closeButton, &latchButton, &octaveDown, &octaveUp, &slotA, &slotB,
             &modeButtons[0], &modeButtons[1], &modeButtons[2], &packButtons[0], &packButtons[1],
             &selectButtons[0], &selectButtons[1], &rangeButtons[0], &rangeButtons[1] })
        b->setLookAndFeel (nullptr);
    for (auto* c : lookUsers)
        c->setLookAndFeel (nullptr);
    for (auto& c : performanceParts)
        c->setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void Face::addHints()
{
    auto hint = std::make_unique<plugin::DisabledHint> (
        "Keyboard note selector", [] { return colourFor ("--panel"); }, 4.0f);
    hint->setBounds (591, 818, 103, 31);
    addAndMakeVisible (*hint);
    hints.push_back (std::move (hint));
}

float Face::value (const juce::String& id) const
{
    // Converts the stored 0 to 1 value to plain units, such as a note number. An unknown ID reads
    // as 0.
    if (auto* p = processor.parameterState().getParameter (id))
        return p->convertFrom0to1 (p->getValue());
    return 0.0f;
}

int Face::rounded (const juce::String& id) const
{
    return juce::roundToInt (value (id));
}

void Face::setParameter (const juce::String& id, float plainValue)
{
    // Takes plain units, not 0 to 1. An unknown ID writes nothing, but the refresh still runs and
    // puts the controls back to the parameter values.
    const auto found = attachments.find (id);
    if (found != attachments.end())
        found->second->setValueAsCompleteGesture (plainValue);
    refreshControls();
}

void Face::closePanels()
{
    // Changes the flags only; callers follow with refreshControls to make it visible.
    globalPanelOpen = false;
    rangePanelOpen = false;
}

void Face::storeOrRestore (juce::MemoryBlock& slot)
{
    // The first click on a slot fills it with the current state. Later clicks restore that state,
    // and the slot is not overwritten here.
    if (slot.getSize() > 0)
        processor.setStateInformation (slot.getData(), (int) slot.getSize());
    else
        processor.getStateInformation (slot);
}

bool Face::splitAllowed() const
{
    // Strictly less, because each layer needs at least one key. With layerA.keyLow at 40 and
    // layerB.keyHigh at 41 the one possible split is 41, giving 40 to A and 41 to B; equal values
    // leave no room.
    return value ("layerA.keyLow") < value ("layerB.keyHigh");
}

void Face::applySplit (int key)
{
    if (!splitAllowed())
        return;
    // The split key is the lowest key of layer B and is held to lo + 1 .. hi. With lo 36 and hi
    // 96, key 20 becomes 37 and key 120 becomes 96, so A ends at 36 or 95.
    const auto lo = rounded ("layerA.keyLow"), hi = rounded ("layerB.keyHigh");
    const auto split = key < lo + 1 ? lo + 1 : std::min (key, hi);
    setParameter ("layerA.keyHigh", (float) (split - 1));
    setParameter ("layerB.keyLow", (float) split);
}

void Face::onRangeSliderChanged (int index)
{
    // A change that arrives during a refresh comes from the face itself, and writing it back would
    // feed the refresh into the parameters.
    if (refreshing)
        return;
    const auto v = juce::roundToInt (rangeSliders[(std::size_t) index].getValue());
    // In Split mode the slider holds the split point, which moves both layers together.
    if (rounded ("keyboardMode") == 1)
    {
        applySplit (v);
        return;
    }
    const auto low = layerParamId ((unsigned) rangeLayer, "keyLow"),
               high = layerParamId ((unsigned) rangeLayer, "keyHigh");
    // The dragged end stops at the other one, so the range never inverts through these sliders.
    // With a range of 48 to 60, a low of 70 is stored as 60 and a high of 40 as 48.
    if (index == 1)
        setParameter (high, (float) std::max (v, rounded (low)));
    else
        setParameter (low, (float) std::min (v, rounded (high)));
}

void Face::repaintArpParts()
{
    for (auto& part : sidebarParts)
        if (part->getComponentID().startsWith ("qkeys.sidebar.arp"))
            part->repaint();
}

void Face::refreshControls()
{
    // Refreshes can nest, since writing a parameter may call back here. Restoring the earlier
    // value keeps the guard up until the outermost call ends.
    const auto wasRefreshing = refreshing;
    refreshing = true;

    for (auto& part : sidebarParts)
        part->setVisible (!(globalPanelOpen && part->getComponentID().startsWith ("qkeys.sidebar.arp")));
    for (const auto* list : { &ensembleButtons, &arpControls })
        for (auto* c : *list)
            c->setVisible (!globalPanelOpen);
    // Both are plain pointers and may still be null when a refresh comes early.
    for (auto* c : { arpStepEditor, static_cast<juce::Component*> (swingKnob) })
        if (c != nullptr)
            c->setVisible (!globalPanelOpen);
    outputKnob.setVisible (globalPanelOpen);
    closeButton.setVisible (globalPanelOpen || rangePanelOpen);

    const auto layerControls = !rangePanelOpen;
    for (int i = 0; i < 2; ++i)
    {
        const auto index = (std::size_t) i;
        for (juce::Component* c : std::initializer_list<juce::Component*> {
                 &powerButtons[index], &packButtons[index], &selectButtons[index], &rangeButtons[index] })
            c->setVisible (layerControls);
    }
    for (auto& part : layerParts)
        part->setVisible (layerControls);
    // The controls over the hidden layer parts go with them.
    for (const auto* list : { &categoryTiles, &layerMenuBoxes, &layerKnobs })
        for (auto* c : *list)
            c->setVisible (layerControls);
    for (auto& hint : hints)
        hint->setVisible (layerControls);

    const auto mode = rounded ("keyboardMode");
    for (int j = 0; j < 3; ++j)
        modeButtons[(std::size_t) j].setToggleState (mode == j, juce::dontSendNotification);

    const auto single = rounded ("singleLayer");
    for (int i = 0; i < 2; ++i)
    {
        selectButtons[(std::size_t) i].setToggleState (single == i, juce::dontSendNotification);
        // The label shows both ends of the range: keys 36 and 60 read C2 – C4.
        rangeButtons[(std::size_t) i].setButtonText (
            noteName (rounded (layerParamId ((unsigned) i, "keyLow"))) +
            juce::String::fromUTF8 (" \xe2\x80\x93 ") +
            noteName (rounded (layerParamId ((unsigned) i, "keyHigh"))));
    }

    const auto split = mode == 1;
    for (int j = 0; j < 2; ++j)
    {
        auto& slider = rangeSliders[(std::size_t) j];
        // Split needs a single value, so the second slider is hidden and the first shows
        // layerB.keyLow. It is disabled when there is no room for a split.
        slider.setVisible (rangePanelOpen && !(split && j == 1));
        slider.setEnabled (!split || splitAllowed());
        if (rangePanelOpen)
            slider.setValue (
                split ? value ("layerB.keyLow")
                      : value (layerParamId ((unsigned) rangeLayer, j == 0 ? "keyLow" : "keyHigh")),
                juce::dontSendNotification);
    }

    for (int j = 0; j < 4; ++j)
        for (auto* knob : fxStageKnobs[(std::size_t) j])
            knob->setVisible (j == selectedFxStage);

    hideCoveredComponents();
    // Needed even though the size is unchanged: the close button's place and the stacking order
    // depend on which panel is open.
    resized();
    repaint();
    refreshing = wasRefreshing;
}

bool Face::keyPressed (const juce::KeyPress& key)
{
    // Returning false passes the key on, so combinations with Shift, Ctrl or Alt remain available
    // to the parent components and the host.
    if (!plain (key))
        return false;
    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::homeKey || code == juce::KeyPress::endKey)
    {
        const auto home = code == juce::KeyPress::homeKey;
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (globalPanelOpen && within (focused, outputKnob.getSlider()))
        {
            setParameter ("output", home ? -60.0f : 12.0f);
            return true;
        }
        if (rangePanelOpen)
            for (auto& slider : rangeSliders)
                if (within (focused, slider))
                {
                    // Sent synchronously so that onRangeSliderChanged applies its limits before
                    // the key is reported as handled. End on the low slider asks for 127 but stops
                    // at the layer's high key.
                    slider.setValue (home ? slider.getMinimum() : slider.getMaximum(),
                                     juce::sendNotificationSync);
                    return true;
                }
        return false;
    }
    if (code == juce::KeyPress::escapeKey && (globalPanelOpen || rangePanelOpen))
    {
        closePanels();
        refreshControls();
        return true;
    }
    return false;
}

std::uint64_t Face::computeStateHash() const
{
    std::uint64_t h = hashSeed;
    for (auto* parameter : processor.getParameters())
    {
        const auto normalised = parameter->getValue();
        std::uint32_t bits = 0;
        // Hashes the exact bits of the float, so even the smallest parameter change counts, with
        // no rounding.
        std::memcpy (&bits, &normalised, sizeof bits);
        mix (h, bits);
    }
    for (unsigned i = 0; i < 2; ++i)
    {
        const auto status = processor.layerStatus (i);
        mix (h, textHash (status.name));
        mix (h, textHash (status.display));
        mix (h, textHash (status.message));
        mix (h, textHash (layerMessage[i]));
        // Each flag has its own bit, so the four combinations give 0 to 3 and cannot be confused.
        mix (h, (status.pending ? 2u : 0u) + (status.loaded ? 1u : 0u));
    }
    for (unsigned e = 0; e < 4; ++e)
    {
        const auto status = processor.ensembleStatus (e);
        mix (h, textHash (status.variant));
        mix (h, (status.on ? 1u : 0u) | (status.loaded ? 2u : 0u) | (status.pending ? 4u : 0u) |
                    (status.installed ? 8u : 0u));
    }
    mixSigned (h, processor.arpDisplayStep() + 1);
    mixSigned (h, processor.arpHeldCount());
    mixSigned (h, processor.modWheel.load());
    mixSigned (h, (std::int64_t) processor.presetLibrary().entries.size());
    return h;
}

void Face::timerCallback()
{
    modulationWheel.setShownValue (processor.modWheel.load());
    const auto step = processor.arpDisplayStep();
    if (step != lastStepPosition)
    {
        lastStepPosition = step;
        repaintArpParts();
    }
    const auto presetCount = (int) library().entries.size();
    // presetsSeen forces the first pass, which an unchanged count, such as an empty library, would
    // otherwise skip.
    if (!presetsSeen || presetCount != lastPresetCount)
    {
        // The library counts no generations of its own; its size stands for them.
        presetsSeen = true;
        lastPresetCount = presetCount;
        updatePresetFilter();
        refreshPresetViews();
    }
    for (unsigned i = 0; i < 2; ++i)
    {
        const auto status = processor.layerStatus (i);
        packButtons[i].setButtonText (status.loaded ? status.name : juce::String ("Empty slot / Test tone"));
    }
    const auto h = computeStateHash();
    // Nothing polled has changed, so no repaint is needed. hashComputed makes the first poll
    // repaint whatever value stateHash started with.
    if (hashComputed && h == stateHash)
        return;
    stateHash = h;
    hashComputed = true;
    // Counts repaints caused by polling, not those requested by refreshControls.
    ++pollRepaints;
    repaint();
}

void Face::resized()
{
    globalButton.setBounds (1363, 59, 36, 35);
    outputKnob.setBounds (1210, 152, 130, 130);
    closeButton.setBounds (globalPanelOpen ? juce::Rectangle<int> (1300, 115, 100, 30)
                                           : juce::Rectangle<int> (880, 245, 100, 30));
    rangeSliders[0].setBounds (420, 295, 550, 32);
    rangeSliders[1].setBounds (420, 345, 550, 32);
    for (int i = 0; i < 2; ++i)
    {
        // Layer B repeats layer A's layout 181 units lower, or 186 units to the right in the
        // bottom row: its power button is at y 374 and its select button at x 1013.
        const auto index = (std::size_t) i;
        powerButtons[index].setBounds (311, 193 + 181 * i, 27, 27);
        packButtons[index].setBounds (336, 312 + 181 * i, 176, 26);
        selectButtons[index].setBounds (827 + 186 * i, 818, 72, 31);
        rangeButtons[index].setBounds (897 + 186 * i, 818, 72, 31);
    }
    modeButtons[0].setBounds (311, 818, 67, 31);
    modeButtons[1].setBounds (387, 818, 53, 31);
    modeButtons[2].setBounds (449, 818, 62, 31);
    latchButton.setBounds (521, 818, 62, 31);
    octaveDown.setBounds (1323, 818, 28, 31);
    octaveUp.setBounds (1371, 818, 28, 31);
    slotA.setBounds (822, 130, 33, 35);
    slotB.setBounds (863, 130, 33, 35);
    // The note is read back from the text after the last space in the key's name, so that name
    // must keep ending in the note number.
    for (auto& key : keys)
        key->setBounds (keyBounds (key->getName().fromLastOccurrenceOf (" ", false, false).getIntValue()));

    // Black keys overlap the white ones, so they are raised in a second pass. toFront is given
    // false throughout, which leaves the keyboard focus where it is.
    for (auto& key : keys)
        if (key->black)
            key->toFront (false);
    // The order of the calls from here on is the stacking order, the last one ending on top. The
    // sliders and the close button of an open panel therefore come after the face's ordinary
    // buttons.
    for (int i = 0; i < 2; ++i)
        packButtons[(std::size_t) i].toFront (false);
    for (int i = 0; i < 2; ++i)
        selectButtons[(std::size_t) i].toFront (false);
    for (int i = 0; i < 2; ++i)
        rangeButtons[(std::size_t) i].toFront (false);
    for (auto& power : powerButtons)
        power.toFront (false);
    globalButton.toFront (false);
    if (globalPanelOpen)
        outputKnob.toFront (false);
    if (rangePanelOpen)
        for (auto& slider : rangeSliders)
            slider.toFront (false);
    if (globalPanelOpen || rangePanelOpen)
        closeButton.toFront (false);
}
} // namespace corvane::qkeys
