/*
 * Runs the editor: builds the face on a canvas, ties its controls to the processor's parameters
 * and refreshes the live displays from a 30 Hz timer. Drags, menus and targets write to the
 * parameters; painting and the timer read them back. Each tick first settles linked widths and the
 * tilt mode, then turns the scope data into smoothed values and traces, and repaints the meter
 * areas when their hash changes. Starting values are taken before the timer starts, and the timer
 * stops before anything is taken down.
 */
#include "effects/imager/editor/ImagerEditor.h"

#include "effects/face/FaceEntries.h"
#include "effects/face/FaceHash.h"
#include "effects/face/FaceValue.h"
#include "effects/imager/ImagerParameters.h"
#include "plugin/ResourceSets.h"
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/editor/BypassMenu.h"
#include "plugin/editor/ThemeMenu.h"
#include "plugin/parameters/ParameterBuilders.h"
#include "plugin/presets/PresetMenu.h"

#include <cmath>

namespace corvane::imager
{
namespace resources
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}
namespace face
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace
{
const juce::Rectangle<int> curveArea { 297, 222, 750, 345 };
// Repainted when the meter hash changes, so each must cover what its paint function draws from
// live values.
const juce::Rectangle<int> meterAreas[] = { { 1081, 218, 410, 236 },
                                            { 1080, 530, 420, 80 },
                                            { 1080, 680, 420, 210 } };

/** Rounds halves away from zero, as the curve's drags are specified. */
float wholeAway (double v)
{
    return (float) std::round (v);
}
} // namespace

const char* imagerResource (const char* name, int& size)
{
    return plugin::findInResourceSets ({ resources::getNamedResource, face::getNamedResource }, name, size);
}

const drawing::Scene& imagerScene()
{
    static const drawing::Scene scene = drawing::sceneFromResource (&imagerResource, true);
    return scene;
}

Editor::Editor (Processor& processorToUse)
    : drawing::SceneEditor (processorToUse, { { designWidth, designHeight }, (float) defaultWidth })
    , processor (processorToUse)
{
    lookScope.emplace (*this);
    tooltips.emplace (this, 500);
    size.emplace (*this, processor.parameterState(),
                  plugin::EditorSize::Limits { defaultWidth, defaultHeight, 700, 467, defaultWidth,
                                               defaultHeight, true });
    drawing::setFaceSource (&imagerResource, { "displays_json" });

    showFace ("imager.face", paintMask, [this] (juce::Graphics& g) { paintScene (g); });

    const auto theme = drawing::themeOf (imagerScene().root);
    sceneControls.addKnobs (canvas, &imagerScene, processor.parameterState(), theme);
    presetSet = presets::makeEmbeddedProductPresets (processor, processor.parameterState(), "Imager",
                                                     &imagerResource);
    sceneControls.addTargets (canvas, &imagerScene, theme,
                              [this] (drawing::Target& target, const juce::var& entry)
                              { wire (target, entry["id"].toString(), entry["label"].toString()); });
    buildCurve();
    sceneControls.addRegions (canvas, theme);
    watchConditions (theme);

    // Starting values, so the first tick does not take the current widths for a change or an
    // editor opened in tilt for a switch into it.
    for (int b = 0; b < bandCount; ++b)
        lastWidths[(size_t) b] = raw (bandId ("width", b));
    previousMode = whenValue ("mode");
    scopeWatch.lastWritten = processor.outputScope.written.load (std::memory_order_relaxed);
    shown.traces = &traces;
    shown.settings = processor.readSettings();

    resized();
    startTimerHz (30);
}

Editor::~Editor()
{
    // No tick may arrive while the parts it uses are taken down.
    stopTimer();
    size.reset();
    stopFace();
}

void Editor::buildCurve()
{
    curveEditor.setComponentID ("imager.display.curve");
    curveEditor.setBounds (curveArea);
    curveEditor.bandPoint = [this] (int band) { return imager::bandPoint (processor.readSettings(), band); };
    // Crossovers count from 1 in a drag but from 0 in bandId, hence k - 1.
    curveEditor.crossoverX = [this] (int k) { return curveX (raw (bandId ("xover", k - 1))); };
    // The host sees everything from press to release as one gesture. The drag keeps its kind and
    // index, so the end reaches the parameter the start opened.
    curveEditor.dragStarted = [this] (CurveEditor::Drag drag)
    {
        if (auto* p = processor.parameterState().getParameter (dragParameterId (drag)))
            p->beginChangeGesture();
    };
    curveEditor.dragEnded = [this] (CurveEditor::Drag drag)
    {
        if (auto* p = processor.parameterState().getParameter (dragParameterId (drag)))
            p->endChangeGesture();
    };
    curveEditor.dragMoved = [this] (CurveEditor::Drag drag, juce::Point<float> p) { dragCurve (drag, p); };
    canvas.addAndMakeVisible (curveEditor);
}

juce::String Editor::dragParameterId (CurveEditor::Drag drag)
{
    if (drag.kind == CurveEditor::Drag::band)
        return bandId ("width", drag.index);
    if (drag.kind == CurveEditor::Drag::crossover)
        return bandId ("xover", drag.index - 1);
    return {};
}

void Editor::dragCurve (CurveEditor::Drag drag, juce::Point<float> p)
{
    auto* parameter = processor.parameterState().getParameter (dragParameterId (drag));
    if (parameter == nullptr)
        return;
    float value = 0.0f;
    if (drag.kind == CurveEditor::Drag::band)
    {
        // In tilt the inner two widths are computed by syncBandWidths, which would overwrite a
        // drag on the next tick.
        if (whenValue ("mode") == tilt && (drag.index == 1 || drag.index == 2))
            return;
        // Inverse of curveY: y 351.5 gives 53.5 / 0.535 = 100 %. Past the ends it stays at 200 or
        // -200.
        value = wholeAway (juce::jlimit (-200.0, 200.0, (405.0 - (double) p.y) / 0.535));
    }
    else
    {
        const int k = drag.index;
        const auto& range = parameter->getNormalisableRange();
        const double f = curveFrequency (p.x);
        // Neighbouring crossovers are held a factor of about 1.5 apart. With neighbours at 120 and
        // 8000 Hz, the middle one moves within 180 .. 5333, the parameter's range permitting; the
        // first has no lower neighbour and the last no upper, so only the range limits that side.
        const double lower =
            juce::jmax (k >= 2 ? 1.5 * raw (bandId ("xover", k - 2)) : 0.0, (double) range.start);
        const double upper =
            juce::jmin (k <= 2 ? raw (bandId ("xover", k)) / 1.5 : 1.0e9, (double) range.end);
        value = wholeAway (lower > f ? lower : juce::jmin (upper, f));
    }
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    canvas.repaint (curveArea);
}

void Editor::wire (drawing::Target& target, const juce::String& id, const juce::String& label)
{
    if (bindPresetTarget (target, label))
        return;
    const auto parameter = drawing::parameterIdOf (id);
    auto* t = &target;
    if (parameter == "monoCheck" || parameter.startsWith ("solo") || parameter.startsWith ("link"))
        target.action = [this, parameter] { setFromFace (parameter, raw (parameter) > 0.5f ? 0.0f : 1.0f); };
    else if (parameter == "mode")
        target.action = [this, index = drawing::optionIndexOf (id)]
        { drawing::selectMode (processor, canvas, index); };
    else if (parameter == "scope")
    {
        drawing::hook (target, [this] (int choice) { setFromFace ("scope", (float) (choice - 1)); });
        target.action = [this, t] { plugin::showMenuAsync (scopeMenu(), *t); };
    }
    else if (label == "More")
    {
        target.resetState();
        target.setTooltip ("More");
        drawing::hook (target, [this] (int choice) { handleMoreChoice (choice); });
        target.action = [this, t] { plugin::showMenuAsync (moreMenu(), *t); };
    }
}

plugin::MenuWithAnswer Editor::scopeMenu()
{
    juce::PopupMenu menu;
    const int current = whenValue ("scope");
    const juce::StringArray names { "Lissajous", "Polar", "L / R" };
    // Item ids start at 1 because a dismissed menu answers 0; the scope parameter counts from 0,
    // so answers drop by one.
    for (int i = 0; i < names.size(); ++i)
        menu.addItem (i + 1, names[i], true, i == current);
    // The menu answers later, perhaps after the editor has closed, so the answer checks a
    // SafePointer first.
    return { menu, [safe = SafePointer<Editor> (this)] (int result)
             {
                 if (safe != nullptr && result > 0)
                     safe->setFromFace ("scope", (float) (result - 1));
             } };
}

plugin::MenuWithAnswer Editor::moreMenu()
{
    juce::PopupMenu menu;
    menu.addItem (plugin::bypassItem, "Bypass", true, raw ("bypass") > 0.5f);
    menu.addSeparator();
    menu.addItem (21, "Dark theme");
    menu.addItem (22, "Dorvik theme");
    menu.addItem (23, "Dorvik Dark theme");
    return { menu, [safe = SafePointer<Editor> (this)] (int result)
             {
                 if (safe != nullptr)
                     safe->handleMoreChoice (result);
             } };
}

void Editor::handleMoreChoice (int item)
{
    if (item == plugin::bypassItem)
        plugin::setBypass (SafePointer<juce::Component> (this), processor, item);
    else if (item >= 21 && item <= 23)
        applyTheme (juce::StringArray { "dark", "dorvik", "dorvik-dark" }[item - 21]);
}

void Editor::applyTheme (const juce::String& themeId)
{
    const tokens::Theme theme = themeId == "dorvik" ? 0 : themeId == "dorvik-dark" ? 2 : 1;
    plugin::applyAppearanceTheme (SafePointer<juce::Component> (this), theme);
}

void Editor::paint (juce::Graphics& g)
{
    drawing::beginFacePaint (g, *this, canvas, faceScale(), paintMask);
}

void Editor::paintScene (juce::Graphics& g)
{
    const auto& scene = imagerScene();
    // Backdrop first, displays over it, texts last. The settings are read again below, so a
    // repaint between ticks shows the current parameters.
    backdrop.paint (g, scene, canvas.values, conditionText(), nullptr);
    shown.settings = processor.readSettings();
    const auto palette = drawing::faceValue();
    paintCurve (g, palette, shown);
    paintScope (g, palette, shown);
    paintCorrelation (g, palette, shown);
    paintMeters (g, palette, shown);
    const drawing::FaceTexts texts { canvas.values, [this] (const juce::String& id) { return raw (id); },
                                     drawing::knobReadout, presetSet.library->currentName() };
    drawing::paintFaceTexts (g, drawing::themeOf (scene.root)["texts"], texts);
}

// Runs at the start of each tick. It compares the widths with those of the last tick to copy a
// change to linked bands, then handles entering, leaving and staying in tilt. Its own writes go
// into widths as well, so lastWidths holds them and the next tick does not take them for a change.
void Editor::syncBandWidths()
{
    std::array<float, 4> widths;
    for (int b = 0; b < bandCount; ++b)
        widths[(size_t) b] = raw (bandId ("width", b));
    for (int b = 0; b < bandCount; ++b)
    {
        if (std::abs (widths[(size_t) b] - lastWidths[(size_t) b]) <= 0.001f)
            continue;
        // With bands 0 and 2 linked at 100, moving band 0 to 150 writes 150 to band 2 and leaves 1
        // and 3 alone.
        if (raw (bandId ("link", b)) > 0.5f)
            for (int other = 0; other < bandCount; ++other)
                if (other != b && raw (bandId ("link", other)) >= 0.5f &&
                    std::abs (widths[(size_t) other] - widths[(size_t) b]) >= 0.001f)
                {
                    setFromFace (bandId ("width", other), widths[(size_t) b]);
                    widths[(size_t) other] = widths[(size_t) b];
                }
        break;
    }

    const int m = whenValue ("mode");
    if (m == tilt && previousMode != tilt)
    {
        tiltSaved = { widths[1], widths[2] };
        tiltWritten = tiltSaved;
        tiltWasSaved = true;
    }
    else if (previousMode == tilt && m != tilt && tiltWasSaved)
    {
        // A width comes back only if it still holds what tilt wrote, within 1. Saved 120 and
        // written 80: found at 80 it returns to 120, found at 95 it stays.
        for (int i = 0; i < 2; ++i)
            if (std::abs (widths[(size_t) i + 1] - tiltWritten[(size_t) i]) <= 1.0f)
            {
                setFromFace (bandId ("width", i + 1), tiltSaved[(size_t) i]);
                widths[(size_t) i + 1] = tiltSaved[(size_t) i];
            }
        tiltWasSaved = false;
    }
    previousMode = m;

    if (m == tilt)
    {
        const auto effective = ImagerEngine::effectiveWidths (processor.readSettings());
        for (int i = 0; i < 2; ++i)
        {
            // Effective widths are factors, written here as whole percents; the half-percent test
            // below avoids writing the same value on every tick.
            const float value = (float) std::nearbyint (effective[(size_t) i + 1] * 100.0);
            tiltWritten[(size_t) i] = value;
            if (std::abs (widths[(size_t) i + 1] - value) >= 0.5f)
            {
                setFromFace (bandId ("width", i + 1), value);
                widths[(size_t) i + 1] = value;
            }
        }
    }
    lastWidths = widths;
}

void Editor::buildScopeTrace()
{
    const auto shot = processor.outputScope.snapshot();
    // Moves the oldest trace to the front and shifts the others back one; clearing it then lets
    // the newest reuse its storage.
    std::rotate (traces.rbegin(), traces.rbegin() + 1, traces.rend());
    auto& trace = traces[0];
    trace.clear();
    const int view = whenValue ("scope");
    for (int i = 0; i < shot.count; ++i)
    {
        const double l = shot.x[(size_t) i], r = shot.y[(size_t) i];
        const double m = (l + r) / 2.0, s = (l - r) / 2.0;
        double x = 0.0, y = 0.0;
        if (view == 2)
        {
            const double radius = std::hypot (l, r);
            if (radius < 1.0e-5)
                continue;
            // The power lifts quiet signals: a radius of 0.1 is drawn at about 0.28, and the cap
            // holds loud ones at 1. Dividing by the radius is why near-silent samples are skipped
            // above.
            const double k = std::min (std::pow (radius, 0.55), 1.0) / radius;
            x = k * l * 120.0;
            y = 336.0 - k * r * 100.0;
        }
        else
        {
            const double radius = std::hypot (s, m);
            if (radius < 1.0e-5)
                continue;
            const double u = std::min (std::pow (radius, 0.55), 1.0);
            if (view == 1)
            {
                // Angle from straight up, where mono falls. A negative mid is held at zero, which
                // keeps points in the upper half of the circle.
                const double a = std::atan2 (s, std::max (m, 0.0) + 1.0e-9);
                x = std::sin (a) * 190.0 * u;
                y = 441.0 - std::cos (a) * 190.0 * u;
            }
            else
            {
                x = u / radius * s * 150.0;
                y = 336.0 - m * u / radius * 100.0;
            }
        }
        x += 1286.0;
        // paintScope draws the traces without a clip, so points outside the well are dropped here.
        if (x < 1090.0 || x > 1482.0 || y < 226.0 || y > 446.0)
            continue;
        trace.push_back ({ (float) x - 1.0f, (float) y - 1.0f, 2.0f, 2.0f });
    }
    newestCount = (int) trace.size();
}

std::uint64_t Editor::meterHash() const
{
    drawing::FaceHash hash;
    // Once the scope is stale its count is left out, so the hash can settle as the values fade.
    hash.add (scopeWatch.stale ? 1u : 0u);
    hash.add (scopeWatch.stale ? 0u : processor.outputScope.written.load (std::memory_order_relaxed));
    // Rounded to hundredths here, then whole percents and half decibels below, so smaller changes
    // seldom cause a repaint by themselves.
    hash.addRounded (shown.correlation * 100.0);
    hash.addRounded (shown.width);
    for (double peak : shown.peaks)
        hash.addRounded (drawing::meterDecibels (peak) * 2.0);
    return hash.value();
}

void Editor::timerCallback()
{
    syncBandWidths();

    scopeWatch.tick (processor.outputScope.written.load (std::memory_order_relaxed));
    const bool stalled = scopeWatch.stale;

    const auto in = processor.inputScope.snapshot(), out = processor.outputScope.snapshot();
    const double peaks[] = { in.peakL, in.peakR, out.peakL, out.peakR };
    // Peaks jump up at once and fall by a factor of 0.88 a tick, about 1.1 dB; when stalled they
    // fall a little faster.
    for (size_t i = 0; i < 4; ++i)
        shown.peaks[i] = stalled ? shown.peaks[i] * 0.85 : std::max (peaks[i], shown.peaks[i] * 0.88);
    const double correlation =
        stalled ? 0.0 : processor.outputScope.correlation.load (std::memory_order_relaxed);
    const double width = stalled ? 0.0 : processor.outputScope.widthPercent.load (std::memory_order_relaxed);
    // Each tick covers 35 % of the remaining distance: from 0 towards 1 it reads 0.35, then about
    // 0.58.
    shown.correlation += (correlation - shown.correlation) * 0.35;
    shown.width += (width - shown.width) * 0.3;

    // Odd ticks rebuild the trace, and the increment below makes the count even, so the hash test
    // in the same call can show it at once, about 15 times a second.
    if (ticks % 2 == 1 || stalled)
    {
        if (!stalled)
            buildScopeTrace();
        else if (!traces[0].empty())
        {
            for (auto& trace : traces)
                trace.clear();
            newestCount = 0;
        }
    }
    ++ticks;

    // A whole repaint includes the meters, so their hash is noted and the areas are not repainted
    // again.
    if (repaintWholeFaceIfMoved())
    {
        shownMeters = meterHash();
        return;
    }
    if (ticks % 2 == 0)
        if (const auto meters = meterHash(); meters != shownMeters)
        {
            shownMeters = meters;
            for (const auto& area : meterAreas)
                repaintArea (area);
        }
}
} // namespace corvane::imager
