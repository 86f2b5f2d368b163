/*
 * Shows the processor on one canvas of fixed design size and repaints only as much of it as has
 * changed. The constructor creates the controls from the scene and display resources and wires
 * each target by its id or label. Clicks, menus, the swing slider and the step editor write to
 * parameters, and the picture follows from there. A 30 Hz timer reads the published values,
 * compares two hashes with those last shown and picks a full repaint, a partial one or none.
 */
#include "effects/tremolo/editor/TremoloEditor.h"

#include "effects/face/FaceEntries.h"
#include "effects/face/FaceScene.h"
#include "effects/face/FaceValue.h"
#include "effects/tremolo/TremoloParameters.h"
#include "effects/tremolo/TremoloResources.h"
#include "effects/tremolo/display/DisplayGeometry.h"
#include "effects/tremolo/editor/TremoloPainter.h"
#include "effects/tremolo/steps/StepOperations.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/editor/BypassMenu.h"

namespace corvane::tremolo
{
namespace
{
// Bounds on the canvas are in these units, whatever size the editor window has.
constexpr float designWidth = 1396.0f, designHeight = 840.0f;

} // namespace

const drawing::Scene& tremoloScene()
{
    // Built on first use and then shared by every editor. Controls are given the function rather
    // than a copy of the scene.
    static const drawing::Scene scene = drawing::sceneFromResource (&findResource, true);
    return scene;
}

Editor::Editor (Processor& processorToUse)
    : drawing::SceneEditor (processorToUse, { { designWidth, designHeight }, (float) defaultWidth })
    , processor (processorToUse)
    , gestures (processorToUse.parameterState())
{
    lookScope.emplace (*this);
    tooltips.emplace (this, 500);
    swing.setLookAndFeel (&sliderLook);
    size.emplace (*this, processor.parameterState(),
                  plugin::EditorSize::Limits { defaultWidth, defaultHeight, minimumWidth, minimumHeight,
                                               defaultWidth, defaultHeight, true });
    // Set before buildDots and buildSwing, which read their boxes through faceValue.
    drawing::setFaceSource (&findResource, { "displays_json" });

    const auto theme = drawing::themeOf (tremoloScene().root);
    addAndMakeVisible (canvas);
    canvas.setComponentID ("tremolo.face");
    canvas.setBounds (0, 0, (int) designWidth, (int) designHeight);
    // The painter reads presetSet, which is filled further down. That holds because painting
    // happens later on the message thread, after the constructor has returned.
    canvas.painter = [this] (juce::Graphics& g)
    {
        const drawing::PaintMask::Scope masked (&mask);
        FaceView view { tremoloScene(), canvas,          backdrop,
                        processor,      conditionText(), presetSet.library->currentName(),
                        tempoBounds,    meterLeft,       meterRight };
        paintTremolo (g, view);
    };
    canvas.values = [this] (const juce::String& name) { return whenValue (name); };

    sceneControls.addKnobs (canvas, &tremoloScene, processor.parameterState(), theme);
    // Has to be filled before the timer starts, since each tick takes the current preset name from
    // it.
    presetSet = processor.buildPresets();
    sceneControls.addTargets (canvas, &tremoloScene, theme,
                              [this] (drawing::Target& target, const juce::var& entry) {
                                  wire (target, entry["id"].toString(), entry["label"].toString(),
                                        drawing::readRect (entry["bounds"]));
                              });
    // Children added later lie above earlier ones, so the dots, the slider and the step editor
    // come after the scene's own targets.
    buildDots();
    buildSwing();
    buildSteps();
    sceneControls.addRegions (canvas, theme);
    watchConditions (theme);

    // Layout and timer come last, so the first tick finds every control in place.
    resized();
    startTimerHz (30);
}

Editor::~Editor()
{
    stopTimer();
    // The slider only points to its look, so it lets go before the members are destroyed. The two
    // canvas callbacks below capture this and are dropped for the same reason.
    swing.setLookAndFeel (nullptr);
    size.reset();
    canvas.painter = nullptr;
    canvas.values = nullptr;
}

void Editor::buildDots()
{
    const auto boxes = drawing::faceValue()["dots"]["boxes"];
    for (int i = 0; i < patternCount; ++i)
    {
        // The scene's target list does not supply the dots, so each gets an entry made by hand
        // with the usual label, id and bounds. The first id ends in ".control", the next two in
        // ".option.1" and ".option.2".
        auto node = std::make_unique<juce::DynamicObject>();
        node->setProperty ("label", "Pattern " + juce::String (i + 1));
        node->setProperty ("id", "tremolo.parameter.pattern" +
                                     (i == 0 ? juce::String (".control") : ".option." + juce::String (i)));
        node->setProperty ("bounds", boxes[i]);
        // The list owns the target and the canvas merely shows it. Because the list holds
        // pointers, this reference survives its growth.
        auto& dot = *sceneControls.targets.emplace_back (std::make_unique<drawing::Target> (
            &tremoloScene, juce::var (node.release()), juce::Point<float>()));
        dot.action = [this, i] { setFromFace (ids::pattern, (float) i); };
        canvas.addAndMakeVisible (dot);
    }
}

void Editor::buildSwing()
{
    const auto slider = drawing::readRect (drawing::faceValue()["swing"]["slider"]);
    auto* parameter = processor.parameterState().getParameter (ids::swing);
    swing.setComponentID ("tremolo.parameter.swing.control");
    swing.setName (parameter->getName (64));
    swing.setTooltip (parameter->getName (64));
    swing.setSliderStyle (juce::Slider::LinearHorizontal);
    swing.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    swing.setWantsKeyboardFocus (true);
    // The component is 8 units wider than the drawn track at each end and 30 high around its
    // centre line: a track from x 100 to 300 gives 92 to 308.
    swing.setBounds (juce::Rectangle<float> (slider.getX() - 8.0f, slider.getCentreY() - 15.0f,
                                             slider.getWidth() + 16.0f, 30.0f)
                         .toNearestInt());
    canvas.addAndMakeVisible (swing);
    kit::resetSliderAttachment (
        swingAttachment,
        [this] { return kit::makeSliderAttachment (processor.parameterState(), ids::swing, swing); });
    // A JUCE slider attachment sets a double-click value of its own when created, so this call
    // must follow it. A double click, or a single click with Alt held, returns the swing to 0.
    swing.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
}

void Editor::buildSteps()
{
    stepEditor.setComponentID ("tremolo.display.pattern");
    stepEditor.setBounds (displayBox ("well_box").toNearestInt());
    canvas.addAndMakeVisible (stepEditor);
    connectStepEditor (stepEditor, gestures, processor.parameterState(),
                       [this] { canvas.repaint (displayBox ("well_box").toNearestInt()); });
}

void Editor::lookAndFeelChanged()
{
    drawing::forgetBackdrop (alignedBackdrop);
    drawing::SceneEditor::lookAndFeelChanged();
}

void Editor::paint (juce::Graphics& g)
{
    // A parent paints before its children, so the mask is ready by the time the canvas painter
    // opens its scope on it.
    drawing::setUpFaceMask (mask, g, *this, canvas, faceScale());
}

// Gives one scene target its action. Targets shared between faces are bound first, and a true
// result ends the matching. The rest go by parameter id, then by label; a target that matches no
// branch gets no action here.
void Editor::wire (drawing::Target& target, const juce::String& id, const juce::String& label,
                   juce::Rectangle<float> bounds)
{
    if (bindSharedTarget (target, id, label, bounds, tempoBounds))
        return;
    const auto parameter = drawing::parameterIdOf (id);
    auto* t = &target;
    if (parameter == ids::run || parameter == ids::sync)
        target.action = [this, parameter]
        {
            // The value is read at the moment of the click, so the switch flips whatever
            // automation or a preset has set since.
            setFromFace (parameter, processor.parameterState().getRawParameterValue (parameter)->load() > 0.5f
                                        ? 0.0f
                                        : 1.0f);
        };
    else if (parameter == ids::view || parameter == ids::shape || parameter == ids::mode)
        target.action = [this, parameter, option = drawing::optionIndexOf (id)]
        { setFromFace (parameter, (float) option); };
    else if (parameter == ids::division)
    {
        // The hook's number counts from 1 like the menu's item ids, so 3 selects index 2, "1/4".
        drawing::hook (target, [this] (int n) { setFromFace (ids::division, (float) (n - 1)); });
        target.action = [this, t] { plugin::showMenuAsync (divisionMenu(), *t); };
    }
    else if (label == "Edit steps")
    {
        drawing::hook (target, [this] (int n) { runStepOperation (processor.parameterState(), n); });
        target.action = [this, t] { plugin::showMenuAsync (editStepsMenu(), *t); };
    }
    else if (label == "Clear steps" || label == "Humanize steps")
        target.action = [this, operation = label == "Clear steps" ? clearSteps : humanize]
        { runStepOperation (processor.parameterState(), operation); };
    else if (label == "More controls")
    {
        drawing::hook (target, [this] (int n)
                       { plugin::setBypass (SafePointer<juce::Component> (this), processor, n); });
        target.action = [this, t] { showMoreControls (*t); };
    }
}

plugin::MenuWithAnswer Editor::editStepsMenu()
{
    // The answer arrives after the menu closes, when the editor may already be gone, hence the
    // safe pointer. A result of 0 means the menu was dismissed without a choice.
    return { stepOperationsMenu(), [safe = SafePointer<Editor> (this)] (int result)
             {
                 if (safe != nullptr && result != 0)
                     runStepOperation (safe->processor.parameterState(), result);
             } };
}

plugin::MenuWithAnswer Editor::divisionMenu()
{
    juce::PopupMenu menu;
    const int current = whenValue (ids::division);
    // Item ids start at 1 because JUCE keeps 0 for a dismissed menu; the answer below takes the 1
    // off again.
    for (int i = 0; i < divisionNames().size(); ++i)
        menu.addItem (i + 1, divisionNames()[i], true, i == current);
    return { menu, [safe = SafePointer<Editor> (this)] (int result)
             {
                 if (safe != nullptr && result != 0)
                     safe->setFromFace (ids::division, (float) (result - 1));
             } };
}

plugin::MenuWithAnswer Editor::moreControlsMenu()
{
    return plugin::moreControlsMenu (*this, processor);
}

void Editor::showMoreControls (juce::Component& target)
{
    plugin::showMenuAsync (moreControlsMenu(), target);
}

std::uint64_t Editor::fullHash() const
{
    // Meters and playhead are left out on purpose: their constant movement would otherwise force a
    // full repaint on each change.
    return drawing::faceStateHash (conditionText(), processor, presetSet.library->currentName());
}

void Editor::timerCallback()
{
    // Runs ahead of the early returns, so the meters fall evenly on ticks that paint nothing. At
    // 30 ticks a second, 0.88 a tick is about 33 dB a second.
    meterLeft = decayedMeter (meterLeft, processor.shown (Processor::peakLeft));
    meterRight = decayedMeter (meterRight, processor.shown (Processor::peakRight));
    const auto full = fullHash();
    const auto display = displayHash (meterLeft, meterRight, processor.shown (Processor::currentStep));
    ++ticks;
    if (initialised && full == shownFullHash)
    {
        // Meters and playhead are redrawn on every third tick at most, ten times a second. A
        // skipped tick leaves the stored hash alone, so its change is still noticed later.
        if (ticks % 3 != 0 || display == shownDisplayHash)
            return;
        shownDisplayHash = display;
        repaintArea (displayBox ("meters_box").expanded (4.0f).toNearestInt());
        // View 1 is Pattern, where the well also needs redrawing as the step moves. The area
        // reaches 20 units above and below the well.
        if (whenValue (ids::view) == 1)
        {
            const auto well = displayBox ("well_box");
            repaintArea (
                well.withY (well.getY() - 20.0f).withHeight (well.getHeight() + 40.0f).toNearestInt());
        }
        return;
    }
    // Reached on the first tick or when the full hash changes. Both hashes are stored because the
    // full repaint covers the meters as well.
    initialised = true;
    shownFullHash = full;
    shownDisplayHash = display;
    repaintArea ({ 0, 0, (int) designWidth, (int) designHeight });
}
} // namespace corvane::tremolo
