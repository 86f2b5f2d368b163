/*
 * Shows the Space face on a canvas of fixed design size, which is scaled to fit the window.
 * Controls, the listener pad and the menus write to the processor's parameters, and painting reads
 * them back, so the parameters stay the common state. A 30 Hz timer smooths the levels, fetches
 * the spectrum and compares hashes to choose between a full repaint, a graph repaint and none.
 * Presets and the two compare slots sit in presetSet, which has to be built before the timer
 * starts. Dialogs and menus answer later, so their callbacks hold a SafePointer to the editor.
 */
#include "effects/space/editor/SpaceEditor.h"

#include "design/tokens/Theme.h"
#include "effects/face/FaceEntries.h"
#include "effects/face/FaceHash.h"
#include "effects/face/FaceLayers.h"
#include "effects/face/FacePainting.h"
#include "effects/face/FaceSlots.h"
#include "effects/face/FaceTextHelpers.h"
#include "effects/face/MoreOptionsMenu.h"
#include "effects/space/SpaceParameters.h"
#include "effects/space/SpaceResources.h"
#include "effects/space/presets/SpacePresetFile.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/editor/ThemeMenu.h"
#include "plugin/presets/PresetMenu.h"

#include <cmath>

namespace corvane::drawing
{
juce::var faceScene()
{
    // The text is parsed once, on the first call, and the theme is looked up on each call, so a
    // theme change needs no new parse. With no data the result is a void value, and indexing that
    // gives another void value.
    static const juce::var parsed = []
    {
        int size = 0;
        const char* data = space::findResource ("scene_json", size);
        return data != nullptr ? juce::JSON::parse (juce::String::fromUTF8 (data, size)) : juce::var();
    }();
    return parsed[juce::Identifier (tokens::themeId (tokens::currentTheme()))];
}
} // namespace corvane::drawing

namespace corvane::space
{
namespace
{
// The position of a label is the value of view: 0 draws the room, 1 the levels and 2 the spectrum.
// The texts must equal the labels that wire() receives.
const juce::StringArray viewLabels { "SPACE VIEW", "EARLY / LATE", "FREQUENCY" };
// The listener's travel in graph coordinates: 0 to 100 % runs from x 76 to 684 and from y 58 to
// 518. bindListenerPad() turns points into percentages with these numbers and drawRoom() does the
// reverse, so both must keep using the same ones.
constexpr float listenerLeft = 76.0f, listenerTop = 58.0f, listenerWidth = 608.0f, listenerHeight = 460.0f;

bool isFrequency (const juce::String& id)
{
    return id == ids::damping || id == ids::lowHz || id == ids::highHz;
}
} // namespace

juce::String valueText (const juce::String& parameterId, double value)
{
    // Any id not caught by a branch is shown as a percentage, so a parameter in another unit needs
    // a branch of its own. A damping of 4200 is divided to 4.2 and shown in kHz, while 250 stays
    // in Hz.
    if (parameterId == ids::predelay)
        return corvane::drawing::formatNumber (value, 1) + " ms";
    if (parameterId == ids::early || parameterId == ids::late || parameterId == ids::output)
        return corvane::drawing::formatNumber (value, 1) + " dB";
    if (isFrequency (parameterId))
        return value >= 1000.0 ? corvane::drawing::formatNumber (value / 1000.0, 2) + " kHz"
                               : corvane::drawing::formatNumber (value, 1) + " Hz";
    return corvane::drawing::formatNumber (value, 1) + " %";
}

std::optional<float> typedFrequency (const juce::String& parameterId, const juce::String& text)
{
    // The leading number is read and the text after it ignored, apart from a k anywhere, which
    // multiplies by 1000: "2.5 kHz" gives 2500.
    double v = text.getDoubleValue();
    if (text.containsIgnoreCase ("k"))
        v *= 1000.0;
    // Empty text reads as 0 and is refused here, as are negative numbers. Written this way round,
    // the test refuses a NaN as well.
    if (!(v > 0.0))
        return std::nullopt;
    // Out-of-range numbers are limited, not refused: "5k" becomes 1000 for the low cut, and "300"
    // becomes 1000 for the high cut. Any id other than lowHz gets the upper range.
    return parameterId == ids::lowHz ? (float) juce::jlimit (20.0, 1000.0, v)
                                     : (float) juce::jlimit (1000.0, 20000.0, v);
}

Editor::Editor (Processor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse)
    , processor (processorToUse)
{
    // The order matters from here on. The face's source is set before the controls are built from
    // the scene, and the pad has its callbacks before it is handed to the control set.
    corvane::drawing::setFaceSource (&findResource, { "paint_json" });
    window.open (*this, processor.parameterState(), drawingLook);

    addAndMakeVisible (canvas);
    canvas.setComponentID ("space.face");
    canvas.setSize (designWidth, designHeight);
    canvas.paintCallback = [this] (juce::Graphics& g) { paintCanvas (g); };

    listenerPad.setComponentID ("space.parameter.listener.position.control");
    listenerPad.setTooltip ("Listener position");
    bindListenerPad();
    corvane::drawing::FaceConstructionSwitches switches;
    switches.plotRegionId = "space.region.plot";
    controlSet.build (
        processor, canvas, corvane::drawing::faceScene(), corvane::drawing::faceValue(), switches, sliderLook,
        [this] (DrawingTarget& target, const juce::String& label) { wire (target, label); }, &listenerPad);
    buildPresets();

    resized();
    // The timer starts last because timerCallback() uses presetSet.library without a null test,
    // and buildPresets() is what fills it.
    startTimerHz (30);
}

Editor::~Editor()
{
    // Taking down runs against the order of use: the timer stops before the presets it reads are
    // emptied, and window.close() gets the sliders while the control set still owns them. The
    // paint callback goes last, as it captures this editor.
    stopTimer();
    window.close (*this, tooltipWindow, controlSet.sliders);
    presetSet = {};
    fileChooser.reset();
    controlSet.clear();
    canvas.paintCallback = nullptr;
}

void Editor::bindListenerPad()
{
    auto* x = processor.parameterState().getParameter (ids::listenerX);
    auto* y = processor.parameterState().getParameter (ids::listenerY);
    listenerPad.isActive = [this] { return view == 0; };
    // One press opens a gesture on both axes and the release closes both, so the host can take a
    // whole drag as one change. The parameters belong to the processor, so the captured pointers
    // do not depend on the editor's life.
    listenerPad.onPress = [x, y]
    {
        x->beginChangeGesture();
        y->beginChangeGesture();
    };
    listenerPad.onRelease = [x, y]
    {
        x->endChangeGesture();
        y->endChangeGesture();
    };
    listenerPad.onPosition = [this, x, y] (juce::Point<float> p)
    {
        // The point arrives relative to the pad. Adding the pad's position gives its parent's
        // coordinates, and the inverse transform leads to graph coordinates, where x 380 is (380 -
        // 76) / 608, or 50 %. A drag beyond the travel stops at 0 or 100.
        const auto g = (p + listenerPad.getPosition().toFloat())
                           .transformedBy (corvane::drawing::graphTransform().inverted());
        x->setValueNotifyingHost (
            x->convertTo0to1 (juce::jlimit (0.0f, 100.0f, (g.x - listenerLeft) / listenerWidth * 100.0f)));
        y->setValueNotifyingHost (
            y->convertTo0to1 (juce::jlimit (0.0f, 100.0f, (g.y - listenerTop) / listenerHeight * 100.0f)));
    };
    listenerPad.onDoubleClick = [this]
    {
        setRaw (ids::listenerX, 50.0f);
        setRaw (ids::listenerY, 50.0f);
    };
    listenerPad.onNudge = [this] (float dx, float dy)
    {
        // An axis with no movement is left alone, so the host is not told of a change to it. Steps
        // are in percent and stop at the ends: 97 plus 6 gives 100.
        if (dx != 0.0f)
            setRaw (ids::listenerX, juce::jlimit (0.0f, 100.0f, rawValue (ids::listenerX) + dx));
        if (dy != 0.0f)
            setRaw (ids::listenerY, juce::jlimit (0.0f, 100.0f, rawValue (ids::listenerY) + dy));
    };
    listenerPad.onJump = [this] (bool toEnd)
    {
        setRaw (ids::listenerX, toEnd ? 100.0f : 0.0f);
        setRaw (ids::listenerY, toEnd ? 100.0f : 0.0f);
    };
}

float Editor::rawValue (const juce::String& id) const
{
    // The id must belong to the parameter layout, because the state returns null for an unknown
    // one and the result is dereferenced at once.
    return processor.parameterState().getRawParameterValue (id)->load();
}

void Editor::setRaw (const juce::String& id, float value)
{
    corvane::drawing::setParameterFromUi (processor, id, value);
}

void Editor::wire (DrawingTarget& target, const juce::String& label)
{
    // The label is the sole link between a control in the scene and its action, and the comparison
    // is case-sensitive: "Low Cut" is the switch and "Low cut frequency" the value beside it. A
    // label that matches nothing gets no click action here. The target's address may be captured
    // because the callback is stored in that same target.
    auto* t = &target;
    if (label == "Low Cut")
        target.onClick = [this] { corvane::drawing::toggleFromUi (processor, ids::lowCut); };
    else if (label == "High Cut")
        target.onClick = [this] { corvane::drawing::toggleFromUi (processor, ids::highCut); };
    else if (label == "Low cut frequency" || label == "High cut frequency")
    {
        const bool low = label == "Low cut frequency";
        target.onClick = [this, t, low]
        {
            // The frequency can be typed only while its cut is switched on.
            if (rawValue (low ? ids::lowCut : ids::highCut) > 0.5f)
                enterFrequency (low ? ids::lowHz : ids::highHz, *t);
        };
    }
    else if (label == "Choose preset")
        target.onClick = [this, t]
        { presets::showPresetMenu (*t, *presetSet.library, [this] { canvas.repaint(); }, {}); };
    else if (label == "Save Space preset")
        target.onClick = [this] { presetFile (true); };
    else if (label == "More options")
    {
        corvane::drawing::hook (target, [this] (int choice) { menuAction (choice); });
        target.onClick = [this, t] { showMoreMenu (*t); };
    }
    else if (label == "Compare A" || label == "Compare B")
        target.onClick = [this, slot = label == "Compare A" ? 0 : 1] { selectCompareSlot (slot); };
    else if (label == "Appearance settings")
        target.onClick = [this, t] { showAppearanceMenu (*t); };
    else if (viewLabels.contains (label))
        target.onClick = [this, index = viewLabels.indexOf (label)] { view = index; };
    else if (algorithmNames().contains (label))
        target.onClick = [this, index = algorithmNames().indexOf (label)]
        { setRaw (ids::algorithm, (float) index); };
}

void Editor::selectCompareSlot (int slot)
{
    auto& compare = *presetSet.compare;
    // The store fills both slots at construction; a slot never chosen must carry the sound over.
    if (slot != compare.activeSlot() && !compareSlotUsed[(size_t) slot])
        compare.copyToOther();
    compareSlotUsed[(size_t) slot] = true;
    compare.choose (slot);
}

void Editor::enterFrequency (const juce::String& parameterId, juce::Component& target)
{
    auto entry = std::make_unique<juce::TextEditor>();
    entry->setSize (130, 32);
    entry->setMultiLine (false);
    entry->setInputRestrictions (10, "0123456789.kKhHzZ ");
    entry->setText (valueText (parameterId, rawValue (parameterId)), false);
    entry->selectAll();
    // The plain pointer is taken before the call-out box receives ownership of the field. The
    // callback lives inside the field, so the pointer is valid whenever it runs; the editor may be
    // gone by then, hence the SafePointer.
    auto* field = entry.get();
    field->onReturnKey = [safe = SafePointer<Editor> (this), parameterId, field]
    {
        if (safe == nullptr)
            return;
        // Text that gives no frequency closes the box and leaves the parameter as it was.
        if (const auto v = typedFrequency (parameterId, field->getText()))
            safe->setRaw (parameterId, *v);
        if (auto* box = field->findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
    };
    juce::CallOutBox::launchAsynchronously (std::move (entry), target.getScreenBounds(), nullptr);
}

plugin::MenuWithAnswer Editor::moreMenu()
{
    // These numbers are the cases of menuAction(), so the two must change together. The third
    // entry is ticked while bypass is on.
    return corvane::drawing::answeredMenu (*this,
                                           { { 1, "Load Space preset..." },
                                             { 2, "Reset parameters" },
                                             { 3, "Bypass", rawValue (ids::bypass) > 0.5f } },
                                           [this] (int choice) { menuAction (choice); });
}

void Editor::showMoreMenu (juce::Component& target)
{
    plugin::showMenuAsync (moreMenu(), target);
}

void Editor::menuAction (int choice)
{
    if (choice == 1)
        presetFile (false);
    else if (choice == 2)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
                ranged != nullptr && ranged->getParameterID() != ids::bypass)
            {
                ranged->beginChangeGesture();
                ranged->setValueNotifyingHost (ranged->getDefaultValue());
                ranged->endChangeGesture();
            }
        presetSet.library->select (0);
    }
    else if (choice == 3)
        corvane::drawing::toggleFromUi (processor, ids::bypass);
}

plugin::MenuWithAnswer Editor::appearanceMenu()
{
    plugin::MenuWithAnswer made;
    made.menu.addItem (10, "Centre listener");
    made.menu.addSeparator();
    made.menu.addItem (1, "Dark");
    made.menu.addItem (2, "Dorvik");
    made.menu.addItem (3, "Dorvik Dark");
    made.answer = [safe = SafePointer<Editor> (this)] (int choice)
    {
        // A menu closed without a choice answers 0, which is dropped here.
        if (safe != nullptr && choice > 0)
            safe->appearanceChosen (choice);
    };
    return made;
}

void Editor::showAppearanceMenu (juce::Component& target)
{
    plugin::showMenuAsync (appearanceMenu(), target);
}

void Editor::appearanceChosen (int choice)
{
    // The listener entry has a number well apart from the themes, because 1 to 3 are used as
    // positions in the table below.
    if (choice == 10)
    {
        setRaw (ids::listenerX, 50.0f);
        setRaw (ids::listenerY, 50.0f);
        return;
    }
    // The menu's order is not the order of the theme numbers: choice 1, "Dark", is theme 1, choice
    // 2 is theme 0 and choice 3 is theme 2.
    static constexpr tokens::Theme themes[] = { 1, 0, 2 };
    if (choice >= 1 && choice <= 3)
        plugin::applyAppearanceTheme (SafePointer<juce::Component> (this), themes[choice - 1]);
}

void Editor::buildPresets()
{
    int size = 0;
    const char* main = findResource ("presets_json", size);
    presetSet = presets::makeProductPresets (processor, processor.parameterState(), "Space",
                                             juce::String::fromUTF8 (main, size), &findResource);
    presetSet.library->select (0);
    // The editor opens on slot 0, so that one counts as used; slot 1 is filled from it when first
    // chosen.
    compareSlotUsed = { true, false };
}

std::vector<float> Editor::collectParameterValues() const
{
    return corvane::drawing::collectChildValues (processor);
}

std::function<void (const juce::FileChooser&)> Editor::presetFileCompletion (SafePointer<Editor> editor,
                                                                             bool save)
{
    // The chooser can answer after the editor has closed, so the pointer is tested first. A
    // cancelled dialog gives an empty file, which finishPresetFile() ignores.
    return [editor, save] (const juce::FileChooser& chooser)
    {
        if (editor != nullptr)
            editor->finishPresetFile (chooser.getResult(), save);
    };
}

void Editor::presetFile (bool save)
{
    // The chooser is a member because it must outlive this call while its dialog is open. Opening
    // another replaces the earlier one.
    fileChooser = std::make_unique<juce::FileChooser> (save ? "Save Space preset" : "Load Space preset",
                                                       juce::File(), "*.spacepreset", false, false, nullptr);
    // The overwrite question is asked in finishPresetFile, for the name really written.
    const int mode = (save ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode) |
                     juce::FileBrowserComponent::canSelectFiles;
    fileChooser->launchAsync (mode, presetFileCompletion (SafePointer<Editor> (this), save));
}

void Editor::messageBox (const juce::String& text)
{
    // The watcher, if set, hears the text before the box is shown.
    if (messageWatch)
        messageWatch (text);
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle ("Space preset")
                                      .withMessage (text)
                                      .withButton ("OK"),
                                  nullptr);
}

void Editor::writePreset (const juce::File& target)
{
    if (!makeSpacePreset (collectParameterValues())->writeTo (target))
        messageBox ("The preset could not be saved.");
}

void Editor::finishPresetFile (const juce::File& chosen, bool save)
{
    if (chosen == juce::File())
        return;
    if (save)
    {
        // The name to be written can differ from the one chosen, so the existence test and the
        // question both use the target. A new file is written at once; an existing one waits for
        // the answer.
        const auto target = spacePresetTarget (chosen);
        if (!target.existsAsFile())
        {
            writePreset (target);
            return;
        }
        const auto question = target.getFileName() + " already exists. Replace it?";
        if (messageWatch)
            messageWatch (question);
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::WarningIcon)
                                          .withTitle ("Space preset")
                                          .withMessage (question)
                                          .withButton ("Replace")
                                          .withButton ("Cancel"),
                                      [safe = SafePointer<Editor> (this), target] (int result)
                                      {
                                          // Result 1 is the Replace button; any other answer
                                          // leaves the file untouched. The target is captured by
                                          // value, since this runs after the function has
                                          // returned.
                                          if (safe != nullptr && result == 1)
                                              safe->writePreset (target);
                                      });
        return;
    }
    const auto result = readSpacePresetFile (chosen, (int) collectParameterValues().size());
    const auto& parameters = processor.getParameters();
    // The number of values is checked before the first parameter is set, so a file of the wrong
    // length changes nothing.
    if (!result || (int) result->size() != parameters.size())
    {
        messageBox ("This preset has an unsupported version or invalid parameter values.");
        return;
    }
    for (int i = 0; i < parameters.size(); ++i)
    {
        // Values and parameters are paired by position. A skipped parameter still uses up its
        // index, so those after bypass keep their own values.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        if (parameter == nullptr || parameter->getParameterID() == ids::bypass)
            continue;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost ((*result)[(size_t) i]);
        parameter->endChangeGesture();
    }
}

void Editor::lookAndFeelChanged()
{
    canvas.repaint();
}

float Editor::faceScale() const
{
    // The smaller ratio keeps the whole face visible without distortion. Beyond the fixed limit a
    // larger window gains margins, not a larger face.
    return juce::jmin ((float) getWidth() / (float) designWidth, (float) getHeight() / (float) designHeight,
                       0.68359375f);
}

void Editor::resized()
{
    const float s = faceScale();
    // The space left over is split in two: 30 spare pixels give a margin of 15. The canvas itself
    // stays at 0, 0 with its design size, and scale and margin live in the transform, so painting
    // and child positions can use design coordinates throughout.
    const int x = juce::roundToInt (((float) getWidth() - (float) designWidth * s) / 2.0f);
    const int y = juce::roundToInt (((float) getHeight() - (float) designHeight * s) / 2.0f);
    canvas.setTopLeftPosition (0, 0);
    canvas.setTransform (juce::AffineTransform::scale (s).translated ((float) x, (float) y));
}

juce::Rectangle<int> Editor::graphArea() const
{
    // The graph's rectangle in canvas coordinates, rounded outwards and widened by 2 so that
    // softened edges fall inside the repaint.
    return juce::Rectangle<float> (0.0f, 0.0f, 760.0f, 575.0f)
        .transformedBy (corvane::drawing::graphTransform())
        .getSmallestIntegerContainer()
        .expanded (2);
}

void Editor::repaintArea (juce::Rectangle<int> area)
{
    canvas.repaint (area);
    if (repaintWatch)
        repaintWatch (area);
}

void Editor::timerCallback()
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    // The first tick has no predecessor and assumes 0.05 s; later ones pass the measured time in
    // seconds.
    const double dt = lastTickMs > 0.0 ? (now - lastTickMs) * 0.001 : 0.05;
    spectrumAvailable =
        processor.analyser.computeMagnitudes (spectrum.data(), spectrum.size(), { 20.0, 20000.0 }, dt);
    lastTickMs = now;
    // This order is also the order of the bars in drawLevelsView().
    const float published[] = { processor.earlyLevel.load (std::memory_order_relaxed),
                                processor.lateLevel.load (std::memory_order_relaxed),
                                processor.outputLevel.load (std::memory_order_relaxed) };
    for (size_t i = 0; i < levels.size(); ++i)
    {
        const float v = published[i];
        // The threshold of 0.000001 is exactly -120 dB, so silence meets the scale without a jump
        // and the logarithm never sees 0.
        const float db = v > 0.000001f ? 20.0f * std::log10 (v) : -120.0f;
        // A bar rising from silence jumps straight to its level; otherwise it moves 40 % of the
        // way per tick, so from -20 towards -10 it shows -16 and then -13.6.
        levels[i] = levels[i] < -119.0f ? db : levels[i] * 0.6f + db * 0.4f;
    }

    // This hash covers what can alter the face outside the graph: parameter values, the view and
    // the preset name.
    corvane::drawing::FaceHash full;
    for (const auto* parameter : processor.getParameters())
        full.addBits (parameter->getValue());
    full.add ((std::uint64_t) view);
    full.addText (presetSet.library->currentName());

    // This one covers what moves inside the graph for the current view. Values are multiplied by 4
    // before rounding, so changes that stay within the same quarter of a decibel cause no repaint.
    corvane::drawing::FaceHash display;
    display.add (spectrumAvailable ? 1u : 0u);
    if (view == 1)
        for (const float level : levels)
            display.addRounded (level * 4.0);
    else if (view == 2 && spectrumAvailable)
        for (const float magnitude : spectrum)
            display.addRounded (magnitude * 4.0);

    if (full.value() != parameterHash)
    {
        parameterHash = full.value();
        // The full repaint includes the graph, so the display hash is stored as well; otherwise
        // the next tick could repaint the graph for a change already drawn.
        displayHash = display.value();
        repaintArea ({ 0, 0, designWidth, designHeight });
    }
    else if (display.value() != displayHash)
    {
        displayHash = display.value();
        repaintArea (graphArea());
    }
}

corvane::space::drawing::LayerState Editor::layerState() const
{
    drawing::LayerState state;
    state.algorithm = juce::roundToInt (rawValue (ids::algorithm));
    state.view = view;
    // With no compare store the face shows the first slot.
    state.ab = presetSet.compare != nullptr ? presetSet.compare->activeSlot() : 0;
    state.lowcut = rawValue (ids::lowCut) > 0.5f ? 1 : 0;
    state.highcut = rawValue (ids::highCut) > 0.5f ? 1 : 0;
    return state;
}

void Editor::paintCanvas (juce::Graphics& g)
{
    const auto state = layerState();
    drawing::backdrop (g, state,
                       [this] (juce::Graphics& sg, const juce::String& name, const juce::var&)
                       {
                           if (name == "graph")
                           {
                               // The saved state undoes the graph's transform and clip when this
                               // block ends, so they do not reach the slots drawn afterwards.
                               const juce::Graphics::ScopedSaveState saved (sg);
                               sg.addTransform (corvane::drawing::graphTransform());
                               juce::Path clip;
                               clip.addRoundedRectangle (0.0f, 0.0f, 760.0f, 576.0f, 12.0f);
                               sg.reduceClipRegion (clip);
                               if (view == 0)
                                   drawRoom (sg);
                               else if (view == 1)
                                   drawLevelsView (sg);
                               else
                                   drawFrequencyView (sg);
                           }
                           else if (name.startsWith ("slider"))
                               paintSlider (sg, name.getTrailingIntValue());
                       });
    drawing::TextSources sources;
    sources.readout = [this] (const juce::String& id)
    {
        auto* value = processor.parameterState().getRawParameterValue (id);
        // An id unknown to the state gives empty text here, unlike in rawValue(), which needs a
        // known one.
        return value != nullptr ? valueText (id, value->load()) : juce::String();
    };
    sources.presetName = presetSet.library != nullptr ? presetSet.library->currentName() : juce::String();
    // The texts come after the backdrop and so lie on top of it and the graph.
    drawing::paintFaceTexts (g, state, sources);
}

void Editor::paintSlider (juce::Graphics& g, int index)
{
    // An index outside the control set gives a null slider, and the paint call is still made with
    // it.
    const auto* slider = index >= 0 && index < (int) controlSet.sliders.size()
                             ? controlSet.sliders[(size_t) index].get()
                             : nullptr;
    corvane::drawing::paintSceneSlider (g, index, processor.parameterState(), slider);
}

void Editor::dropRoomLayers()
{
    // The keys are left as they are; what is dropped is the pair of images that drawRoom() hands
    // to its layer cache.
    roomShellImage = {};
    roomGlowImage = {};
}

void Editor::drawRoom (juce::Graphics& g)
{
    // Layers are made for the physical pixel scale, so they stay sharp on dense displays; the
    // limits bound the size of the images.
    const float s = juce::jlimit (0.25f, 3.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const juce::Rectangle<float> picture (0.0f, 0.0f, 760.0f, 575.0f);
    auto key = drawing::roomLayerKey (s);
    g.drawImage (drawing::cachedRoomLayer (roomShellImage, roomShellKey, key, s, &drawing::paintRoomShell,
                                           shellRenders),
                 picture);
    const float size = rawValue (ids::size);
    // Size enters the key after the shell has been fetched, so turning Size affects the glow
    // layer's key and not the shell's. Rounding lets 78.2 and 78.4 share one key.
    key.size = juce::roundToInt (size);
    g.drawImage (drawing::cachedRoomLayer (
                     roomGlowImage, roomGlowKey, key, s,
                     [size] (juce::Graphics& lg) { drawing::paintSourceGlows (lg, size); }, glowRenders),
                 picture);
    for (const auto& sphere : drawing::roomSpheres (size))
        if (sphere.order <= 2)
            drawing::drawSphere (g, sphere.x, sphere.y, sphere.radius, sphere.left ? "left" : "right", 1.0f);

    // At 50 % on both axes the listener stands at x 380, y 288.
    const float x = listenerLeft + rawValue (ids::listenerX) * listenerWidth / 100.0f;
    const float y = listenerTop + rawValue (ids::listenerY) * listenerHeight / 100.0f;
    const auto cone = drawing::fillColour (drawing::graphStyle ("cone"));
    juce::Path triangle;
    // The cone's tip is at the listener and its base stays on the picture's lower edge, so it
    // grows shorter as the listener moves down. The listener's sphere is drawn afterwards and
    // covers the tip.
    triangle.addTriangle (x, y, x - 125.0f, 576.0f, x + 125.0f, 576.0f);
    g.setGradientFill (
        juce::ColourGradient (cone, 0.0f, y, cone.withMultipliedAlpha (0.12f), 0.0f, 576.0f, false));
    g.fillPath (triangle);
    drawing::drawSphere (g, x, y, 31.0f, "listener", 1.0f);
    drawing::drawGraphLabel (g, "YOU", x, y - 48.0f, juce::Justification::horizontallyCentred);
}

void Editor::drawLevelsView (juce::Graphics& g)
{
    static const char* const names[] = { "Early", "Late", "Output" };
    const auto well = drawing::fillColour (drawing::graphStyle ("well"));
    const auto fill = drawing::fillColour (drawing::graphStyle ("fill"));
    for (int i = 0; i < 3; ++i)
    {
        const float b = drawing::shownBarLevel (levels, i);
        // The bar is 350 units high for 60 dB, so -18 dB gives 42 * 350 / 60 = 245. It grows
        // upwards from y 450, and a level between -60 and 0 keeps it inside the well.
        const float h = (b + 60.0f) * 350.0f / 60.0f, x = 120.0f + 220.0f * (float) i;
        drawing::drawGraphLabel (g, names[i], x, 50.0f, juce::Justification::horizontallyCentred);
        g.setColour (well);
        g.fillRoundedRectangle (x - 42.0f, 100.0f, 84.0f, 350.0f, 9.0f);
        g.setColour (fill);
        g.fillRoundedRectangle (x - 42.0f, 450.0f - h, 84.0f, h, 9.0f);
        drawing::drawGraphLabel (g, juce::String (juce::roundToInt (b)) + " dBFS", x, 490.0f,
                                 juce::Justification::horizontallyCentred);
    }
}

void Editor::drawFrequencyView (juce::Graphics& g)
{
    const auto grid = drawing::graphStyle ("fgrid");
    for (const int db : { 0, -20, -40, -60, -80, -100 })
    {
        // Four units per decibel put 0 dB at y 45 and -100 dB at y 445; the curve below uses the
        // same formula.
        const float y = 45.0f - 4.0f * (float) db;
        const float w = drawing::setStrokeFromStyle (g, grid);
        g.drawLine (64.0f, y, 720.0f, y, w);
        drawing::drawGraphLabel (g, juce::String (db) + " dB", 50.0f, (float) juce::roundToInt (y + 6.0f),
                                 juce::Justification::right);
    }
    for (const double f : { 20.0, 100.0, 1000.0, 10000.0, 20000.0 })
    {
        const auto text =
            f > 999.0 ? juce::String (juce::roundToInt (f / 1000.0)) + "k" : juce::String ((int) f);
        // The outermost labels are aligned inwards so that they do not reach past the ends of the
        // axis.
        const auto justification = f == 20.0      ? juce::Justification::left
                                   : f == 20000.0 ? juce::Justification::right
                                                  : juce::Justification::horizontallyCentred;
        drawing::drawGraphLabel (g, text, (float) juce::roundToInt (drawing::frequencyX (f)), 490.0f,
                                 justification);
    }
    juce::Path curve;
    // A live spectrum has 256 points and the resting curve 201. Dividing by 255 and 200 makes both
    // run exactly from x 64 to x 720.
    const int points = spectrumAvailable ? 256 : 201;
    for (int i = 0; i < points; ++i)
    {
        const float x =
            spectrumAvailable ? 64.0f + (float) i * 656.0f / 255.0f : 64.0f + 656.0f * (float) i / 200.0f;
        // Limiting to -100 to 0 dB keeps a live curve inside the grid.
        const float db = spectrumAvailable ? juce::jlimit (-100.0f, 0.0f, spectrum[(size_t) i])
                                           : drawing::restingCurveDb (i);
        const float y = 45.0f - 4.0f * db;
        if (i == 0)
            curve.startNewSubPath (x, y);
        else
            curve.lineTo (x, y);
    }
    const float w = drawing::setStrokeFromStyle (g, drawing::graphStyle ("response"));
    if (rawValue (ids::bypass) > 0.5f)
    {
        juce::Path dashed;
        const float dashes[] = { 6.0f, 4.0f };
        // The dashes, 6 on and 4 off, come back as an outline that already has the stroke's width,
        // so the path is filled and not stroked.
        juce::PathStrokeType (w).createDashedStroke (dashed, curve, dashes, 2);
        g.fillPath (dashed);
    }
    else
        g.strokePath (curve, juce::PathStrokeType (w));
}
} // namespace corvane::space
