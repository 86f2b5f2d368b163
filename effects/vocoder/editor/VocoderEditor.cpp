/*
 * Runs the Vocoder's window: it builds the controls from a scene description, connects each to a
 * parameter, menu or preset library, and redraws only when something shown has changed. The
 * constructor sets up the canvas, then calls wire() for each target in the scene, which picks the
 * target's behaviour from its label and id. Edits go to the processor's parameters, and a timer
 * compares hashes of state and meters to decide what to repaint. Audition targets work while held,
 * through the listen fields shared with the audio thread.
 */
#include "effects/vocoder/editor/VocoderEditor.h"

#include "effects/face/FaceEntries.h"
#include "effects/face/FaceHash.h"
#include "effects/face/FaceScene.h"
#include "effects/face/FaceTextHelpers.h"
#include "effects/face/FaceValue.h"
#include "effects/face/SceneControls.h"
#include "effects/vocoder/VocoderResources.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/presets/PresetMenu.h"

#include <cmath>

namespace corvane::vocoder
{
namespace
{
// The scene's own coordinates. The canvas keeps this size, and resized() fits it to the window.
constexpr float designWidth = 1448.0f, designHeight = 1086.0f;
constexpr std::uint64_t fnvOffsetBasis = 14695981039346656037ull;
// The order sets viewIndex, which the scene reads under the key "view": "Formants" is 2.
const juce::StringArray bankViews { "Bands", "Spectrum", "Formants", "Phonemes" };

// Wraps two functions as an object with "press" and "release" methods, so that code holding only a
// juce::var can start and end the hold.
juce::var holdObject (std::function<void()> press, std::function<void()> release)
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setMethod ("press",
                       [press] (const juce::var::NativeFunctionArgs&) { return press(), juce::var(); });
    object->setMethod ("release",
                       [release] (const juce::var::NativeFunctionArgs&) { return release(), juce::var(); });
    // The var takes over the object and deletes it with the last reference.
    return juce::var (object.release());
}
} // namespace

const drawing::Scene& vocoderScene()
{
    // Loaded on the first call and then shared by every editor, so the reference stays valid after
    // a window closes.
    static const drawing::Scene scene = drawing::sceneFromResource (&findResource, true);
    return scene;
}

// Either function may be empty; it is then skipped.
Editor::HoldListener::HoldListener (std::function<void()> onPress, std::function<void()> onRelease)
    : press (std::move (onPress))
    , release (std::move (onRelease))
{
}

void Editor::HoldListener::mouseDown (const juce::MouseEvent&)
{
    if (press)
        press();
}

// JUCE sends the mouse-up to the component that got the mouse-down, even if the pointer has left
// it, so a hold also ends outside the target.
void Editor::HoldListener::mouseUp (const juce::MouseEvent&)
{
    if (release)
        release();
}

Editor::Editor (Processor& processorToUse)
    : EffectEditor (processorToUse)
    , processor (processorToUse)
{
    lookScope.emplace (*this);
    tooltips.emplace (this, 500);
    size.emplace (*this, processor.parameterState(),
                  plugin::EditorSize::Limits { defaultWidth, defaultHeight, minimumWidth, minimumHeight,
                                               defaultWidth, defaultHeight, true });
    drawing::setFaceSource (&findResource, { "displays_json" });

    const auto theme = drawing::themeOf (vocoderScene().root);
    addAndMakeVisible (canvas);
    canvas.setComponentID ("vocoder.face");
    canvas.setBounds (0, 0, (int) designWidth, (int) designHeight);
    canvas.painter = [this] (juce::Graphics& g)
    {
        const drawing::PaintMask::Scope masked (&mask);
        paintDisplays (g);
    };
    canvas.values = [this] (const juce::String& name) { return valueOf (name); };

    sceneControls.addKnobs (canvas, &vocoderScene, processor.parameterState(), theme);
    // Both libraries have to exist before addTargets(), because wire() hands the main one to the
    // shared targets at once.
    mainPresets = processor.buildPresets();
    carrierPresets = processor.buildCarrierPresets();
    sceneControls.addTargets (canvas, &vocoderScene, theme,
                              [this] (drawing::Target& target, const juce::var& entry) {
                                  wire (target, entry["id"].toString(), entry["label"].toString(),
                                        drawing::readRect (entry["bounds"]));
                              });
    sceneControls.addRegions (canvas, theme);
    // One set of conditions serves two uses: the canvas watches it, and stateKey() turns it into
    // text for the hash.
    conditions = drawing::whenParameters (theme);
    canvas.watched = conditions;
    onSnapshotChanged = [this] { processor.endListening(); };

    resized();
    startTimerHz (30);
}

Editor::~Editor()
{
    // The timer goes first, so no tick runs while the parts it reads are being taken down.
    stopTimer();
    // Closing the window during a held audition would otherwise leave the listen request set, with
    // no mouse-up to clear it.
    processor.endListening();
    // The list of holds doesn't say which target each belongs to, so each is removed from each
    // target. Removing a listener that was never added does nothing.
    for (auto& target : sceneControls.targets)
        for (auto& hold : holds)
            target->removeMouseListener (hold.get());
    size.reset();
    // These functions capture this editor and must not be called once it is going.
    canvas.painter = nullptr;
    canvas.values = nullptr;
}

void Editor::lookAndFeelChanged()
{
    drawing::forgetBackdrop (backdrop);
    canvas.repaint();
}

float Editor::faceScale() const
{
    return frame.scale (*this);
}

void Editor::resized()
{
    frame.fit (*this, canvas);
}

void Editor::paint (juce::Graphics& g)
{
    // A parent paints before its children, so the mask is ready when the canvas uses it in its
    // painter.
    frame.setUpMask (mask, g, *this, canvas);
}

// Gives the value in the parameter's own units, such as 24 for the bands, not 0 to 1. An unknown
// id gives 0.
float Editor::raw (const juce::String& id) const
{
    const auto* value = processor.parameterState().getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}

int Editor::valueOf (const juce::String& key) const
{
    // The chosen view belongs to this editor alone and has no parameter, so it is answered here.
    // "source" is the scene's short name for the sidechain source.
    if (key == "view")
        return viewIndex;
    return drawing::sceneValueOf (processor.parameterState(),
                                  key == "source" ? juce::String (ids::sidechainSource) : key,
                                  snapshotIndex());
}

// Gives the first target with this title. An empty id matches any, so pass one where several
// targets share a title; null means none was found.
drawing::Target* Editor::findTarget (const juce::String& label, const juce::String& id) const
{
    for (const auto& target : sceneControls.targets)
        if (target->getTitle() == label && (id.isEmpty() || target->getComponentID() == id))
            return target.get();
    return nullptr;
}

void Editor::setFromFace (const juce::String& id, float value)
{
    drawing::setParameterFromUi (processor, id, value, [this] { canvas.repaint(); });
}

void Editor::startListening (int source)
{
    // The source is stored before the request, so process() already has the right signal to pick
    // when listening begins.
    processor.listenSource.store (source);
    const bool monitor = (processor.routingStatus.load() & plugin::Base::monitorOutputBit) != 0;
    // Without a monitor output the listened signal takes the place of the main output, which is
    // mode 2 in process().
    processor.listenRequest.store (monitor ? 1 : 2);
}

// The first matching branch wins, so the order matters. "Preset options" is tested ahead of the
// shared targets, and a target the shared code accepts goes no further. Labels also separate
// targets with the same parameter: "Bands" opens a number entry, while "Increase " and "Decrease "
// step the value.
void Editor::wire (drawing::Target& target, const juce::String& id, const juce::String& label,
                   juce::Rectangle<float> bounds)
{
    const drawing::SharedTargets shared { *this,
                                          processor.parameterState(),
                                          mainPresets,
                                          repaintCallback(),
                                          [this] (int slot) { switchSnapshot (slot); },
                                          [this] (const juce::String& parameterId, float value)
                                          { setFromFace (parameterId, value); },
                                          unusedTempo };
    const auto parameter = drawing::parameterIdOf (id);
    // The actions below may keep this pointer, because they are stored in the target itself and go
    // when it does.
    auto* t = &target;
    if (label == "Preset options")
    {
        drawing::hook (target, [this] (int item) { applyPresetStep (item); });
        target.action = [this, t] { showPresetStepMenu (*t); };
    }
    else if (drawing::wireSharedTarget (target, id, label, bounds, shared))
    {
    }
    else if (label == "Carrier preset")
    {
        // The canvas is redrawn only if the library could load the chosen entry.
        drawing::hook (target,
                       [this] (int index)
                       {
                           if (carrierPresets.library->load (index))
                               canvas.repaint();
                       });
        target.action = [this, t]
        { presets::showPresetMenu (*t, *carrierPresets.library, repaintCallback(), {}); };
    }
    else if (label == "Modulator audition" || label == "Carrier audition")
    {
        // These numbers are the ones Processor::listenSource expects: 0 for the modulator, 1 for
        // the carrier.
        const int source = label == "Modulator audition" ? 0 : 1;
        auto press = [this, source] { startListening (source); };
        auto release = [this] { processor.endListening(); };
        target.getProperties().set ("holdToListen", holdObject (press, release));
        // `holds` owns the listener, since a component keeps only a pointer to it. The destructor
        // therefore has to detach it.
        target.addMouseListener (holds.emplace_back (std::make_unique<HoldListener> (press, release)).get(),
                                 false);
        // An audition target has no action, so the check at the end of this method passes it by
        // and the reset has to happen here.
        target.resetState();
    }
    else if (parameter == ids::sidechainSource)
        target.action = [this, external = id.endsWith (".option.1")]
        {
            setFromFace (ids::sidechainSource, external ? 1.0f : 0.0f);
            // The modulator being listened to may just have changed, so the audition ends.
            processor.endListening();
        };
    else if (id == "vocoder.region.analysis-band-bank" && bankViews.contains (label))
        target.action = [this, index = bankViews.indexOf (label)]
        {
            viewIndex = index;
            canvas.repaint();
        };
    else if (label == "Bands" && parameter == ids::bands)
    {
        bandsBox = bounds;
        target.action = [this, t] { enterValue (ids::bands, *t, 8.0f, 32.0f); };
    }
    else if (label == "Transpose" && parameter == ids::transpose)
    {
        transposeBox = bounds;
        target.action = [this, t] { enterValue (ids::transpose, *t, -24.0f, 24.0f); };
    }
    else if ((label.startsWith ("Increase ") || label.startsWith ("Decrease ")) &&
             processor.parameterState().getParameter (parameter) != nullptr)
        target.action = [this, parameter, up = label.startsWith ("Increase ")]
        {
            const auto range = processor.parameterState().getParameterRange (parameter);
            // The bands move by a whole step of their range, from 24 to 32. A further press stays
            // at 32 because of the limit below.
            const float step = parameter == ids::bands ? 8.0f : 1.0f;
            setFromFace (parameter,
                         juce::jlimit (range.start, range.end, raw (parameter) + (up ? step : -step)));
        };
    else if (parameter == ids::freeze || parameter == ids::autoGain || parameter == ids::midiFollow ||
             parameter == ids::pitchTracking || parameter == ids::scaleFollow)
        target.action = [this, parameter] { setFromFace (parameter, raw (parameter) > 0.5f ? 0.0f : 1.0f); };
    else if (parameter == ids::wave || parameter == ids::character)
        target.action = [this, parameter, option = drawing::optionIndexOf (id)]
        { setFromFace (parameter, (float) option); };
    else if (parameter == ids::midiChannel || parameter == ids::scale || parameter == ids::follow)
    {
        // Menu items count from 1 and choices from 0: item 3 of the scale menu is index 2,
        // Chromatic.
        drawing::hook (target, [this, parameter] (int item) { setFromFace (parameter, (float) (item - 1)); });
        target.action = choiceClick (parameter, target);
    }
    else if (label == "More controls")
    {
        drawing::hook (target, [this] (int item) { applyMoreControlsChoice (item); });
        target.action = [this, t] { showMoreControlsMenu (*t); };
    }
    // Only a target that was given an action is reset here. A disabled one without an action stays
    // disabled.
    if (target.action && !target.isEnabled())
        target.resetState();
}

void Editor::enterValue (const juce::String& parameterId, juce::Component& target, float minimum,
                         float maximum)
{
    // The answer arrives after this method has returned, so the function keeps copies of the id
    // and limits.
    drawing::enterText (*this, target,
                        { 100, 8, "-0123456789.", drawing::formatNumber (raw (parameterId), 1) },
                        [this, parameterId, minimum, maximum] (const juce::String& text)
                        { applyEntry (parameterId, text, minimum, maximum); });
}

void Editor::applyEntry (const juce::String& parameterId, const juce::String& text, float minimum,
                         float maximum)
{
    // Text without a digit, such as "-" or an empty entry, would be read as 0 and overwrite the
    // value, so it is ignored.
    if (!text.containsAnyOf ("0123456789"))
        return;
    const float typed = text.getFloatValue();
    // Values outside the limits are pulled in: 40 typed for the bands becomes 32, and -30 for the
    // transpose becomes -24.
    if (std::isfinite (typed))
        drawing::setParameterFromUi (processor, parameterId, juce::jlimit (minimum, maximum, typed),
                                     [this] { canvas.repaint(); });
}

plugin::MenuWithAnswer Editor::moreControlsMenu()
{
    plugin::MenuWithAnswer made;
    auto* carrier =
        dynamic_cast<juce::AudioParameterChoice*> (processor.parameterState().getParameter (ids::carrier));
    if (carrier != nullptr)
        for (int i = 0; i < carrier->choices.size(); ++i)
            made.menu.addItem (i + 1, "Carrier: " + carrier->choices[i], true, carrier->getIndex() == i);
    made.menu.addItem (10, "Bypass", true, raw (ids::bypass) > 0.5f);
    made.answer = forwardMenuResult ([this] (int result) { applyMoreControlsChoice (result); });
    return made;
}

void Editor::showMoreControlsMenu (juce::Component& target)
{
    plugin::showMenuAsync (moreControlsMenu(), target, &getLookAndFeel());
}

void Editor::applyMoreControlsChoice (int result)
{
    // A menu closed without a choice gives 0.
    if (result <= 0)
        return;
    if (result == 10)
        setFromFace (ids::bypass, raw (ids::bypass) > 0.5f ? 0.0f : 1.0f);
    else
        setFromFace (ids::carrier, (float) (result - 1));
}

juce::String Editor::stateKey() const
{
    return plugin::describeParameters (conditions, canvas.values);
}

// Covers what the face shows apart from the meters. Anything new on the face that can change
// without a parameter has to be added here, or the timer won't notice it.
std::uint64_t Editor::stateHash() const
{
    drawing::FaceHash hash (fnvOffsetBasis);
    hash.addText (stateKey());
    for (auto* parameter : processor.getParameters())
        hash.addBits (parameter->getValue());
    hash.addText (mainPresets.library->currentName());
    hash.addText (carrierPresets.library->currentName());
    hash.add ((std::uint64_t) viewIndex);
    hash.add (processor.freezeActive.load (std::memory_order_relaxed) ? 1u : 0u);
    return hash.value();
}

// Levels are rounded to a quarter of a decibel, so smaller movements cause no repaint: -12.0 and
// -12.1 dB both give -48.
std::uint64_t Editor::meterHash() const
{
    drawing::FaceHash hash (fnvOffsetBasis);
    hash.addRounded (4.0 * drawing::meterDecibels (shownLevel));
    // Adds whether there is any modulator signal at all, with the limit at -80 dB.
    hash.add (processor.modulatorLevelMeter.load (std::memory_order_relaxed) > 0.0001f ? 1u : 0u);
    // Bands below -60 dB all count as -60, so changes in near silence don't redraw the bank.
    for (const auto& band : processor.bandLevelMeters)
        hash.addRounded (4.0 *
                         std::max (-60.0, drawing::meterDecibels (band.load (std::memory_order_relaxed))));
    return hash.value();
}

void Editor::timerCallback()
{
    const double level = processor.modulatorLevelMeter.load (std::memory_order_relaxed);
    // The shown level rises at once and falls by 12 % per tick: 1.0, 0.88, 0.77. At 30 ticks a
    // second it is below half after six ticks, about 0.2 s.
    shownLevel = level >= shownLevel ? level : shownLevel * 0.88;
    const auto state = stateHash();
    const auto meters = meterHash();
    ++ticks;
    // With the state unchanged only the meters can need drawing. The first tick skips this branch,
    // because there is no earlier hash to compare with.
    if (hashesSet && state == shownStateHash)
    {
        // Meters are redrawn on every third tick at most, about ten times a second, while a state
        // change is drawn on the next tick.
        if (ticks % 3 != 0 || meters == shownMeterHash)
            return;
        shownMeterHash = meters;
        // Only the band bank and the input meter are repainted, each with a margin of 28 units
        // around its bounds.
        if (const auto* displays = drawing::themeOf (vocoderScene().root)["displays"].getArray())
            for (const auto& display : *displays)
            {
                const auto selector = display["selector"].toString();
                if (selector == ".vo-bank" || selector == ".vo-input-meter")
                    drawing::repaintWatched (
                        canvas,
                        drawing::readRect (display["bounds"]).expanded (28.0f).getSmallestIntegerContainer(),
                        repaintWatch);
            }
        return;
    }
    hashesSet = true;
    shownStateHash = state;
    // The full repaint below draws the meters too, so their hash is stored as shown as well.
    shownMeterHash = meters;
    drawing::repaintWatched (canvas, { 0, 0, (int) designWidth, (int) designHeight }, repaintWatch);
}
} // namespace corvane::vocoder
