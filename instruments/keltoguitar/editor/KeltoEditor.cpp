/*
 * Builds the instrument's editor by placing live controls over a drawn face and wiring its click
 * targets to the presets and the settings page. The overrides recognise parts of the scene by
 * selector, id, label or class and make or bind what belongs there. The controls are owned by the
 * regions list, while plain pointers kept beside it let theme changes and repaint tracking reach
 * them. Setting the pattern parameter also rewrites the eight steps through the processor.
 */
#include "instruments/keltoguitar/editor/KeltoEditor.h"

#include "instrument/pages/ScaledPage.h"
#include "instruments/guitar/editor/FaceEditor.h"
#include "instruments/guitar/editor/FretboardView.h"
#include "instruments/guitar/editor/HorizontalSlider.h"
#include "instruments/guitar/editor/StepBoard.h"
#include "instruments/keltoguitar/KeltoProcessor.h"
#include "instruments/keltoguitar/editor/Wheel.h"
#include "plugin/drawing/FaceSupport.h"
#include "plugin/drawing/Layers.h"
#include "plugin/presets/PresetMenu.h"

#include <cmath>

namespace corvane::keltoguitar
{
namespace
{
constexpr std::uint64_t hashPrime = 0x100000001b3ull;
constexpr int settingsPage = 1;
// Serves both as the id of the target that opens the settings page and as the page tab's id.
const juce::String settingsTarget ("keltoguitar.unmapped.settings");

guitar::FretboardView::Config neckConfig()
{
    guitar::FretboardView::Config config;
    config.frets = 17;
    config.proportional = true;
    config.stringSpacing = 30.0f;
    config.top = 2.0f;
    // buildDisplay widens the neck's bounds to the left by the same 34, so the two numbers must
    // change together.
    config.nutWidth = 34.0f;
    config.marker = 24.0f;
    config.wire = 3.0f;
    config.stringOffset = 14.0f;
    config.inlayCentre = 93.5f;
    config.inlayDiameter = 16.0f;
    // Highest string first, the reverse of the tuning in describeProduct.
    config.openNotes = { 64, 59, 55, 50, 45, 40 };
    config.inlayFrets = { 3, 5, 7, 9, 12, 15, 17 };
    config.background = juce::Colour (0xff26201d);
    config.fretWire = juce::Colour (0xffcfc7bb);
    config.nut = juce::Colour (0xff26201d);
    config.stringLight = juce::Colour (0xffd8c9b0);
    config.stringDark = juce::Colour (0xff8a7a64);
    config.inlay = juce::Colour (0xffd6d2cb);
    config.label = juce::Colour (0xffcfc7bb);
    return config;
}

class Editor : public guitar::FaceEditor
{
public:
    explicit Editor (Processor& product)
        : FaceEditor (product, { &keltoScene, "keltoguitar.face", 933, 629, 600, 404 })
        , kelto (product)
    {
        pageArea = { 176, 154, 1050, 472 };
        pages().pages[settingsPage].factory = [this]
        {
            const auto redraw = [this] { face().repaint(); };
            // The step board, mix slider and wheels are handed their colours, so a new theme has
            // to be passed to them before the repaint.
            const auto rethemed = [this]
            {
                retheme();
                face().repaint();
            };
            return plugin::makeSettingsPage (
                plugin::settingsContextFor ("Kelto Guitar", kelto.library(), sizeKeeper(), redraw, rethemed));
        };
        // Virtual calls made while the base constructor runs would not reach the overrides below.
        // By this line they do, and kelto is set.
        build();
    }

    void lookAndFeelChanged() override
    {
        FaceEditor::lookAndFeelChanged();
        retheme();
    }

private:
    // Looks the colour up by role name on each call, so the result follows the current theme.
    juce::Colour role (const char* name) const { return drawing::Scene::themeRole (keltoScene().root, name); }

    guitar::StepBoard::Style stepStyle() const
    {
        guitar::StepBoard::Style style;
        style.bars = true;
        style.cell = role ("--plugin-display-well");
        style.dot = style.playhead = role ("--kit-value-ink");
        style.accent = role ("--plugin-band-high");
        style.rest = role ("--muted");
        style.track = style.fill = style.knob = juce::Colours::transparentBlack;
        return style;
    }

    /** The displays' colours from the current theme (the neck reads its colour as it paints). */
    void retheme()
    {
        // The null checks let this run before the displays exist, as a look-and-feel change may
        // come at any time.
        const auto ink = role ("--kit-value-ink"), edge = role ("--edge-control");
        if (stepBoard != nullptr)
            stepBoard->setStyle (stepStyle());
        if (mix != nullptr)
            mix->setColours (ink, edge, ink);
        for (auto* wheel : wheels)
            wheel->setColours (ink, edge);
    }

    void buildDisplay (const juce::var& display) override
    {
        const auto selector = display["selector"].toString();
        auto bounds = drawing::readRect (display["bounds"]).toNearestInt();
        const auto ink = role ("--kit-value-ink");
        std::unique_ptr<juce::Component> component;
        if (selector == ".klt-mix input")
        {
            auto slider = std::make_unique<guitar::HorizontalSlider> (kelto.parameterState(), "dryWet", ink,
                                                                      role ("--edge-control"), ink);
            // The plain pointer is taken before the move, which leaves the unique_ptr empty.
            mix = slider.get();
            component = std::move (slider);
        }
        else if (selector == ".klt-steps")
        {
            auto board = std::make_unique<guitar::StepBoard> (kelto, kelto.parameterState(), stepStyle());
            stepBoard = board.get();
            component = std::move (board);
        }
        else if (selector == ".klt-wheels input")
        {
            // Both wheels share one selector, so their order in the scene tells them apart: the
            // first is pitch and any later one is modulation.
            const bool pitch = wheelsMade++ == 0;
            // The face's displays outlive this editor's own members: a wheel let go as it is
            // destroyed reaches the processor directly.
            std::function<void (float)> change;
            if (pitch)
                change = [&processor = kelto] (float v)
                { processor.setScreenPitchWheel (pitchWheelPosition (v)); };
            else
                change = [&processor = kelto] (float v) { processor.setModWheel (modulationAmount (v)); };
            auto wheel = std::make_unique<Wheel> (pitch ? "Pitch" : "Mod", pitch, std::move (change), ink,
                                                  role ("--edge-control"));
            wheels.push_back (wheel.get());
            component = std::move (wheel);
        }
        else if (selector == ".klt-neck")
        {
            auto neck = std::make_unique<guitar::FretboardView> (kelto, neckConfig());
            neck->activeColour = [this] { return role ("--kit-value-ink"); };
            fretboard = neck.get();
            component = std::move (neck);
            // The nut zone lies left of the drawn neck.
            bounds = { bounds.getX() - 34, bounds.getY(), bounds.getWidth() + 34, bounds.getHeight() };
        }
        // An unknown selector has made no component, so nothing is added for it.
        if (component == nullptr)
            return;
        // The list takes ownership. The reference is to the component itself, so it stays good if
        // the list grows.
        auto& added = *regions.emplace_back (std::move (component));
        // The scene's id is used only when the component has not set one of its own.
        if (const auto id = display["id"].toString(); id.isNotEmpty() && added.getComponentID().isEmpty())
            added.setComponentID (id);
        face().addAndMakeVisible (added);
        added.setBounds (bounds);
    }

    bool wireTarget (drawing::Target& target, const juce::String& id, const juce::String& label) override
    {
        if (id == settingsTarget)
        {
            target.resetState();
            // Works as a toggle: from page 0 it opens the settings, and from any other page it
            // goes back to 0.
            target.action = [this] { pages().show (pages().current == 0 ? settingsPage : 0); };
            return true;
        }
        // Returning false leaves the target unclaimed; only the settings and preset ids are
        // handled here.
        if (id != "keltoguitar.preset")
            return false;
        if (label == "Favourite preset")
        {
            target.resetState();
            target.action = [this]
            {
                auto& library = kelto.library();
                // With no current preset there is nothing to mark, so only the repaint happens.
                if (library.current >= 0)
                    library.toggleFavourite (library.current);
                face().repaint();
            };
            return true;
        }
        presets::PresetControls controls;
        controls.library = &kelto.library();
        controls.compare = &kelto.compareSlots();
        controls.changed = [this] { face().repaint(); };
        return target.bindPresetAction (label, *this, controls);
    }

    bool drawReadout (juce::Graphics& g, const juce::var& text) override
    {
        // Only the preset name is drawn here; false reports any other text as not drawn.
        if (!text["class"].toString().contains ("kit-preset-name"))
            return false;
        drawing::paintWideCentredText (g, text, kelto.library().currentName());
        return true;
    }

    void mixState (std::uint64_t& h) override
    {
        // Refreshes the published name along with the hash, so a save on another thread finds the
        // current selection.
        kelto.publishPresetName();
        // The name and the pack's installed state both feed the hash, so a change in either is
        // meant to show up as a different value.
        h = (h ^ (std::uint64_t) kelto.library().currentName().hashCode64()) * hashPrime;
        h = (h ^ (kelto.isPackInstalled() ? 1u : 0u)) * hashPrime;
    }

    void collectLiveRegions (std::vector<LiveRegion>& live) override
    {
        const auto add = [&live] (juce::Component* component, std::uint64_t value)
        {
            if (component == nullptr)
                return;
            // The region reaches 6 units past the component on each side.
            const auto r = component->getBounds().expanded (6);
            live.push_back ({ r.getX(), r.getY(), r.getWidth(), r.getHeight(), value });
        };
        add (fretboard, fretboard != nullptr ? fretboard->heldNotesHash() : 0);
        const int step = kelto.currentPatternStep();
        // No current step gives 1 and steps 0 to 7 give 2 to 9, so a stopped pattern differs from
        // one on its first step. Step 8 wraps round to 2 again.
        add (stepBoard, (std::uint64_t) ((step < 0 ? -1 : step % 8) + 2));
    }

    juce::String pageTabId() override { return settingsTarget; }

    void parameterSet (const juce::String& parameterId) override
    {
        // The raw value of a choice parameter is its plain index, so 2.0 picks the third row. The
        // eight steps are overwritten, including any edited by hand.
        if (parameterId == "pattern")
            if (auto* raw = kelto.parameterState().getRawParameterValue ("pattern"))
                kelto.applyPatternSteps ((int) std::lround (raw->load()));
    }

    Processor& kelto;
    // These pointers do not own their components and stay null until buildDisplay makes the
    // matching display.
    guitar::StepBoard* stepBoard = nullptr;
    guitar::FretboardView* fretboard = nullptr;
    guitar::HorizontalSlider* mix = nullptr;
    std::vector<Wheel*> wheels;
    int wheelsMade = 0;
};
} // namespace

juce::AudioProcessorEditor* createEditor (Processor& processor)
{
    // The caller takes ownership of the new editor.
    return new Editor (processor);
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    // The namespace is needed: a bare createEditor here would find this member, which takes no
    // argument, and hide the free function.
    return keltoguitar::createEditor (*this);
}
} // namespace corvane::keltoguitar
