/*
 * Draws four kinds of plot in fixed design units and decides on each refresh whether a repaint is
 * due. refresh copies settings, band, rate, gains and history from the processor into members, and
 * paint works from those copies, apart from the spectra and the handle positions, which it reads
 * where they live. For the overview and the history the surface and grid go through a cached layer
 * and the moving curves are drawn over it; the other two are drawn whole. The band responses are
 * computed inside paint, and again only when the rate or the crossovers have changed.
 */
#include "effects/multiband/editor/DrawingPlot.h"

#include "design/tokens/Theme.h"
#include "effects/multiband/BandSplitter.h"

#include <cmath>

namespace corvane::multiband
{
namespace
{
/** Starts the path at its first point, then draws on. */
void extend (juce::Path& path, juce::Point<float> p)
{
    // A path holding only its start counts as empty, so ask whether it has any element at all:
    // else every point would start again and no line be drawn.
    if (juce::Path::Iterator (path).next())
        path.lineTo (p);
    else
        path.startNewSubPath (p);
}

/** The overview path closed down to the bottom of the level axis. */
juce::Path closedToFloor (juce::Path path)
{
    // These corners are overviewX (20000), overviewX (20) and overviewY (-84) written out. The
    // curve runs left to right, so the right corner comes first; the other way round the outline
    // would cross itself. The path is taken by value, which leaves the caller's curve open for its
    // stroke.
    path.lineTo (1134.0f, 265.0f);
    path.lineTo (44.0f, 265.0f);
    path.closeSubPath();
    return path;
}

// Both tables are indexed by mode and must follow the order of DrawingPlot::Mode.
constexpr std::array<float, 4> designWidths { 1150.0f, 304.0f, 258.0f, 78.0f };
constexpr std::array<float, 4> designHeights { 300.0f, 114.0f, 144.0f, 62.0f };
// Responses in the header has its arrays sized 10 and 240 by hand, so neither this list nor
// responsePoints can grow without them: updateResponses would write past their ends.
constexpr std::array<double, 10> probeHz { 20, 50, 120, 500, 700, 1200, 3000, 5000, 9000, 20000 };
constexpr int responsePoints = 240, spectrumPoints = 680;

void centred (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
              juce::Justification justification = juce::Justification::centred)
{
    g.setColour (tokenColour ("--plugin-display-ink"));
    g.drawText (text, box, justification, false);
}

void gridLine (juce::Graphics& g, float x1, float y1, float x2, float y2)
{
    g.setColour (tokenColour ("--plugin-display-grid").withMultipliedAlpha (0.3f));
    g.drawLine (x1, y1, x2, y2, 1.0f);
}

// Steps by equal ratios from 20 Hz at i 0 to 20 kHz at i 239. overviewX is logarithmic too, so the
// points lie evenly, about 4.56 units apart.
double responseHz (int i)
{
    return 20.0 * std::pow (1000.0, (double) i / (responsePoints - 1));
}

struct SpectrumAxis
{
    std::array<double, spectrumPoints> hz {};
    std::array<float, spectrumPoints> x {};
};

const SpectrumAxis& spectrumAxis()
{
    // Built on the first call and shared by every plot, as neither array depends on the rate or on
    // a component's size.
    static const SpectrumAxis axis = []
    {
        SpectrumAxis a;
        for (int j = 0; j < spectrumPoints; ++j)
        {
            a.hz[(size_t) j] = 20.0 * std::pow (1000.0, (double) j / (spectrumPoints - 1));
            a.x[(size_t) j] = DrawingPlot::overviewX (a.hz[(size_t) j]);
        }
        return a;
    }();
    return axis;
}

juce::var numbers (const std::array<double, 3>& values)
{
    juce::Array<juce::var> list;
    for (double v : values)
        list.add (v);
    return list;
}
} // namespace

// Keeps references to the processor and the capture, so both must outlive the plot. plotMode
// indexes the design tables and must be 0 to 3.
DrawingPlot::DrawingPlot (Processor& p, int plotMode, SpectrumCapture& c)
    : mode (plotMode)
    , processor (p)
    , capture (c)
{
}

// Three decades span x 44 to 1134, so 200 Hz lies a third of the way, at 407.3. Anything below 20
// Hz, zero included, lands on the left edge and keeps the logarithm finite; frequencies above 20
// kHz are not held and pass the right edge.
float DrawingPlot::overviewX (double hz)
{
    return (float) (std::log (juce::jmax (hz, 20.0) / 20.0) / std::log (1000.0) * 1090.0 + 44.0);
}

// Puts +12 dB at y 35 and -84 dB at y 265, with 0 dB at 63.75. Levels outside that range stay on
// the top or bottom line.
float DrawingPlot::overviewY (double db)
{
    return (float) ((12.0 - juce::jlimit (-84.0, 12.0, db)) / 96.0 * 230.0 + 35.0);
}

// Bins lie rate / 2048 apart and the level is interpolated between two neighbours. At a rate of
// 48000, 1000 Hz falls at position 42.67: bin 42 plus two thirds of the step to bin 43.
float DrawingPlot::spectrumLevel (const std::array<float, SpectrumCapture::bins>& spectrum, double hz,
                                  double rate)
{
    const double c = juce::jlimit (0.0, 1024.0, hz / rate * 2048.0);
    if (hz > rate / 2.0)
        return -84.0f;
    const int k = (int) std::floor (c);
    // At exactly half the rate k is already 1024, so the neighbour is held there instead of being
    // read one further on; t is 0 then and the level is that of the bin.
    const int next = juce::jmin (k + 1, 1024);
    const double t = c - k;
    const double level = spectrum[(size_t) k] + (spectrum[(size_t) next] - spectrum[(size_t) k]) * t;
    return (float) juce::jlimit (-84.0, 12.0, level);
}

// The smaller scale keeps the whole design area inside the component with at least a pixel free on
// each side, and the space left is split evenly. An overview of 1148 by 300 gets min (298 / 300,
// 1146 / 1150) = 0.993 and starts at about x 2.8, y 1.
juce::AffineTransform DrawingPlot::designTransform() const
{
    const float dw = designWidths[(size_t) mode], dh = designHeights[(size_t) mode];
    const float w = (float) getWidth(), h = (float) getHeight();
    const float s = juce::jmin ((h - 2.0f) / dh, (w - 2.0f) / dw);
    return juce::AffineTransform::scale (s).translated ((w - s * dw) / 2.0f, (h - s * dh) / 2.0f);
}

// Caps each crossover at a share of the rate, which keeps it below half the rate: at 44100 the
// limits are 15435, 17640 and 19845 Hz. The limits rise with the index, so crossovers in ascending
// order stay in order.
std::array<double, 3> DrawingPlot::clampedCrossovers() const
{
    const auto& x = settings.crossovers;
    return { juce::jmin (x[0], 0.35 * rate), juce::jmin (x[1], 0.40 * rate), juce::jmin (x[2], 0.45 * rate) };
}

void DrawingPlot::resized()
{
    // The handles are child components with bounds in pixels, which the transform in paint doesn't
    // move, so a new size has to place them again.
    if (mode == overview)
        updateCurve();
}

// Works out the overview's designTransform by hand, because setBounds needs component pixels. It
// goes by each handle's own value, not the clamped crossover, and must run again whenever that
// value changes.
void DrawingPlot::updateCurve()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float s = juce::jmin ((h - 2.0f) / 300.0f, (w - 2.0f) / 1150.0f);
    const float offsetX = (w - s * 1150.0f) / 2.0f;
    const auto font = uiFont (15.0f, true);
    for (auto* handle : handles)
    {
        if (handle == nullptr)
            continue;
        // A handle is as wide as its frequency text, at least 16 design units, and centred on its
        // frequency.
        const float textWidth = font.getStringWidthFloat (frequencyText (handle->value()));
        const float width = juce::jmax (16.0f, textWidth) * s, height = 272.42f * s;
        const float top = 18.0f * s + (h - 300.0f * s) / 2.0f;
        const float left = overviewX (handle->value()) * s + offsetX - width / 2.0f;
        handle->setBounds (juce::roundToInt (left), juce::roundToInt (top), juce::roundToInt (width),
                           juce::roundToInt (height));
    }
}

void DrawingPlot::paint (juce::Graphics& g)
{
    if (PaintCulling::isClean (*this, getLocalBounds().toFloat()))
        return;
    const auto bounds = getLocalBounds().toFloat();
    if (mode == overview || mode == history)
    {
        // The key has to name what the grid code reads. paintOverviewGrid places the band names by
        // the clamped crossovers and hides lines near the handles, so both go in; the history grid
        // varies with the theme alone. An input left out here could leave an old grid on screen.
        auto key = juce::String (tokens::currentTheme());
        if (mode == overview)
        {
            for (double x : clampedCrossovers())
                key << "|" << juce::String (x, 3);
            for (auto* handle : handles)
                key << "|" << juce::String (handle != nullptr ? handle->value() : 0.0f, 3);
        }
        paintCachedLayer (background, g, *this, key, bounds,
                          [this, bounds] (juce::Graphics& lg)
                          {
                              paintPanelSurface (lg, bounds, true, 9.0f, true);
                              // The surface is painted in component pixels, so the design
                              // transform may only come after it.
                              lg.addTransform (designTransform());
                              lg.setFont (uiFont (15.0f));
                              if (mode == overview)
                                  paintOverviewGrid (lg);
                              else
                                  paintHistoryGrid (lg);
                          });
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (designTransform());
        g.setFont (uiFont (15.0f));
        if (mode == overview)
            drawOverviewLive (g);
        else
            drawHistory (g);
        return;
    }
    paintPanelSurface (g, bounds, true, 9.0f, true);
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (designTransform());
    // In the editor the transfer plot is scaled down more than the others: 124 pixels of height
    // for 144 units give 122 / 144 = 0.85, so size 18 comes out at about 15.
    g.setFont (uiFont (mode == transfer ? 18.0f : 15.0f));
    if (mode == transfer)
        drawTransfer (g);
    else
        drawKeyFilter (g);
}

void DrawingPlot::paintOverviewGrid (juce::Graphics& g)
{
    for (int db = 12; db >= -84; db -= 12)
    {
        const float y = overviewY (db);
        gridLine (g, 44.0f, y, 1134.0f, y);
        centred (g, juce::String (db), { 2.0f, y - 12.0f, 36.0f, 22.0f });
    }
    for (double hz : { 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0 })
    {
        const float x = overviewX (hz);
        bool hidden = false;
        // Leaves out a grid frequency less than 48 units from a handle, line and label both. With
        // a handle at 120 Hz (x 326.7), 100 Hz (x 298.0) goes and 200 Hz (x 407.3) stays.
        for (auto* handle : handles)
            hidden = hidden || (handle != nullptr && std::abs (overviewX (handle->value()) - x) < 48.0f);
        if (hidden)
            continue;
        gridLine (g, x, 35.0f, x, 265.0f);
        // A centred box would run to x 1164, beyond the design width of 1150, so this label ends
        // at its line instead.
        if (hz >= 20000.0)
            centred (g, "20k Hz", { x - 90.0f, 272.0f, 90.0f, 22.0f }, juce::Justification::centredRight);
        else
            centred (g, hz >= 1000.0 ? juce::String ((int) (hz / 1000.0)) + "k" : juce::String ((int) hz),
                     { x - 30.0f, 272.0f, 60.0f, 22.0f });
    }
    const auto x = clampedCrossovers();
    const std::array<double, 5> edges { 20.0, x[0], x[1], x[2], 20000.0 };
    g.setFont (uiFont (15.0f, true));
    const auto ink = tokenColour ("--plugin-display-ink");
    for (int b = 0; b < 4; ++b)
    {
        // Halfway in x is the geometric mean of the two edges: a band from 20 to 120 Hz has its
        // name at x 185, about 49 Hz. The limits hold the name of a narrow outer band away from
        // the sides.
        const float middle = juce::jlimit (
            100.0f, 1040.0f, (overviewX (edges[(size_t) b]) + overviewX (edges[(size_t) b + 1])) / 2.0f);
        g.setColour (tokenColour (mbui::bandToken (b)).interpolatedWith (ink, 0.2f));
        g.drawSingleLineText (mbui::bandName (b), juce::roundToInt (middle), 26,
                              juce::Justification::horizontallyCentred);
    }
}

// Keeps two results. The responses depend on rate and crossovers alone, because the gains are
// added while drawing; the published properties depend on the gains as well. It runs on each
// overview paint, so when nothing has moved it must get by with comparisons.
void DrawingPlot::updateResponses()
{
    const auto crossovers = clampedCrossovers();
    if (!responses.valid || responses.rate != rate || responses.crossovers != crossovers)
    {
        BandSplitter splitter;
        initSplitters (splitter, rate, crossovers);
        for (int i = 0; i < responsePoints; ++i)
        {
            const auto m = bandMagnitudes (splitter, responseHz (i), rate);
            // The floor of 1.0e-6 keeps the logarithm finite when a magnitude is zero. It equals
            // -120 dB, or -138 with the offset, well under the bottom of the axis.
            for (int b = 0; b < 4; ++b)
                responses.levelsDb[(size_t) b][(size_t) i] =
                    20.0 * std::log10 (juce::jmax (m[(size_t) b], 1.0e-6)) - 18.0;
        }
        for (size_t p = 0; p < probeHz.size(); ++p)
        {
            const auto m = bandMagnitudes (splitter, probeHz[p], rate);
            for (size_t b = 0; b < 4; ++b)
                responses.probes[b][p] = m[b];
        }
        responses.valid = true;
        responses.rate = rate;
        responses.crossovers = crossovers;
    }
    if (published.valid && published.gains == gains && published.rate == rate &&
        published.crossovers == crossovers)
        return;
    juce::Array<juce::var> list;
    for (size_t b = 0; b < 4; ++b)
        for (size_t p = 0; p < probeHz.size(); ++p)
        {
            const double magnitude = responses.probes[b][p];
            // Uses the same floor and offset as levelsDb, so that the published level agrees with
            // the drawn curve; they have to change together.
            const double plotted = 20.0 * std::log10 (juce::jmax (magnitude, 1.0e-6)) - 18.0 + gains[b];
            auto* entry = new juce::DynamicObject();
            entry->setProperty ("band", (int) b + 1);
            entry->setProperty ("hz", probeHz[p]);
            entry->setProperty ("magnitude", magnitude);
            entry->setProperty ("gainDb", gains[b]);
            entry->setProperty ("plottedDb", plotted);
            entry->setProperty ("displayDb", juce::jlimit (-84.0, 12.0, plotted));
            // The var holds a counted reference to the new object, which is freed with the last
            // var that refers to it.
            list.add (juce::var (entry));
        }
    getProperties().set ("capture.response", list);
    getProperties().set ("capture.rate", rate);
    getProperties().set ("capture.crossovers", numbers (crossovers));
    published = { true, gains, rate, crossovers };
}

void DrawingPlot::drawOverviewLive (juce::Graphics& g)
{
    // Has to come first, since the loop below reads the levels that this call fills in.
    updateResponses();
    for (int b = 0; b < 4; ++b)
    {
        juce::Path curve;
        for (int i = 0; i < responsePoints; ++i)
        {
            const juce::Point<float> p (
                overviewX (responseHz (i)),
                overviewY (responses.levelsDb[(size_t) b][(size_t) i] + gains[(size_t) b]));
            extend (curve, p);
        }
        const auto filled = closedToFloor (curve);
        const auto colour = tokenColour (mbui::bandToken (b));
        // The gradient is tied to the axis, y 35 to 265, and not to the curve, so a given level is
        // tinted equally strongly in each band.
        g.setGradientFill (juce::ColourGradient (colour.withMultipliedAlpha (0.48f), 0.0f, 35.0f,
                                                 colour.withMultipliedAlpha (0.04f), 0.0f, 265.0f, false));
        g.fillPath (filled);
        g.setColour (colour);
        g.strokePath (curve, juce::PathStrokeType (2.2f));
    }

    const auto ink = tokenColour ("--plugin-display-ink");
    // Valid spectra may still belong to an earlier epoch, so both conditions must hold; otherwise
    // the hint takes the place of the lines.
    if (capture.valid() && capture.epochSeen() == processor.capture.captureEpoch.load())
    {
        const auto& axis = spectrumAxis();
        for (int s = 0; s < 2; ++s)
        {
            juce::Path line;
            for (int j = 0; j < spectrumPoints; ++j)
            {
                const juce::Point<float> p (
                    axis.x[(size_t) j], overviewY (spectrumLevel (capture.spectrum (s), axis.hz[(size_t) j],
                                                                  capture.sampleRate())));
                extend (line, p);
            }
            // The first spectrum is filled and stroked faintly; the second is only stroked, more
            // strongly, and lies on top.
            if (s == 0)
            {
                const auto filled = closedToFloor (line);
                g.setColour (ink.withMultipliedAlpha (0.2f));
                g.fillPath (filled);
            }
            g.setColour (ink.withMultipliedAlpha (s == 0 ? 0.6f : 0.9f));
            g.strokePath (line, juce::PathStrokeType (1.0f));
        }
    }
    else
    {
        g.setColour (tokenColour ("--plugin-display-well"));
        g.fillRoundedRectangle (355.0f, 198.0f, 440.0f, 32.0f, 3.0f);
        centred (g, "Play audio for measured spectra", { 375.0f, 204.0f, 400.0f, 22.0f });
    }
    drawLegend (g);
}

void DrawingPlot::drawLegend (juce::Graphics& g)
{
    const juce::StringArray labels { "Input Spectrum", "Output", "Gain Reduction" };
    const auto font = uiFont (15.0f);
    // Zero means not measured yet. The widest label is looked up once and kept, as the texts and
    // the font size are fixed.
    if (legendWidth <= 0.0f)
        for (const auto& label : labels)
            legendWidth = juce::jmax (legendWidth, font.getStringWidthFloat (label));
    const float w = legendWidth;
    // From the left: 6 units, a sample line of 20, 6 more, the text from 32 on, and 6 to finish,
    // hence the text width plus 38. The right side touches the design area's edge.
    const juce::Rectangle<float> box (1150.0f - (w + 38.0f), 39.0f, w + 38.0f, 94.0f);
    // paint has already put the design transform on g, so this layer is given in design units and
    // adds no transform, unlike the background.
    paintCachedLayer (legend, g, *this, juce::String (tokens::currentTheme()), box,
                      [box, labels, font, w] (juce::Graphics& lg)
                      {
                          lg.setColour (tokenColour ("--plugin-display-well"));
                          lg.fillRoundedRectangle (box, 3.0f);
                          const auto ink = tokenColour ("--plugin-display-ink");
                          lg.setFont (font);
                          for (int r = 0; r < 3; ++r)
                          {
                              const float y = 52.0f + 30.0f * (float) r;
                              lg.setColour (r == 0 ? ink.withMultipliedAlpha (0.45f) : ink);
                              lg.drawLine (box.getX() + 6.0f, y, box.getX() + 26.0f, y, 2.0f);
                              lg.setColour (ink);
                              lg.drawText (labels[r],
                                           juce::Rectangle<float> (box.getX() + 32.0f,
                                                                   40.0f + 30.0f * (float) r, w + 1.0f,
                                                                   22.0f),
                                           juce::Justification::centredLeft, false);
                          }
                      });
}

void DrawingPlot::paintHistoryGrid (juce::Graphics& g)
{
    for (int db = 0; db >= -24; db -= 6)
    {
        // drawHistory uses the same scale, 3.8 units per dB down from y 12, so -6 dB lies at 34.8
        // and -24 dB at 103.2. Changed in one place only, curve and grid would disagree.
        const float y = 12.0f - (float) db * 3.8f;
        gridLine (g, 34.0f, y, 304.0f, y);
        centred (g, juce::String (db), { 2.0f, y - 12.0f, 30.0f, 22.0f });
    }
}

void DrawingPlot::drawHistory (juce::Graphics& g)
{
    // The smaller value is taken in 64 bits before the cast, so a large running count can't
    // overflow int.
    const auto slots = (int) juce::jmin (slotCount, (std::int64_t) MultibandEngine::historySlots);
    if (slots > 0)
    {
        juce::Path path;
        float newest = 0.0f;
        // a is the age in slots, so the path runs from the oldest to the newest at the right edge,
        // and a slot's running number modulo the ring's length finds it. With slotCount 3 the loop
        // reads slots 0, 1 and 2 and puts them at x 301.25, 302.625 and 304.
        for (int a = slots - 1; a >= 0; --a)
        {
            const auto n = slotCount - 1 - a;
            const float d =
                juce::jlimit (-24.0f, 0.0f, -historyDb[(size_t) (n % MultibandEngine::historySlots)]);
            const juce::Point<float> p (304.0f - (float) a * 1.375f, 12.0f - d * 3.8f);
            extend (path, p);
            newest = d;
        }
        // The reduction hangs from the 0 dB line: none fills nothing.
        auto filled = path;
        filled.lineTo (304.0f, 12.0f);
        filled.lineTo (304.0f - (float) (slots - 1) * 1.375f, 12.0f);
        filled.closeSubPath();
        const auto colour = tokenColour ("--plugin-band-low");
        g.setColour (colour.withMultipliedAlpha (0.35f));
        g.fillPath (filled);
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (1.4f));
        getProperties().set ("capture.history-db", newest);
        getProperties().set ("capture.history-y", 12.0f - newest * 3.8f);
    }
    else
    {
        // The clip must end with this block: the "2s" below starts at y 97, under the clip's lower
        // edge at 92, and would vanish.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (juce::Rectangle<int> (34, 20, 270, 72));
        centred (g, "Play audio", { 108.0f, 48.0f, 120.0f, 22.0f });
    }
    centred (g, "2s", { 284.0f, 97.0f, 20.0f, 22.0f });
}

void DrawingPlot::drawTransfer (juce::Graphics& g)
{
    // Input from -60 to 12 dB covers x 78 to 238, and output from -48 to 12 dB covers y 88 to 20.
    const auto inX = [] (double db) { return (float) ((db + 60.0) / 72.0 * 160.0 + 78.0); };
    const auto outY = [] (double db) { return (float) (88.0 - (db + 48.0) / 60.0 * 68.0); };
    for (int db : { -48, -24, 12 })
    {
        gridLine (g, 56.0f, outY (db), 246.0f, outY (db));
        centred (g, juce::String (db), { 33.0f, outY (db) - 13.0f, 42.0f, 22.0f });
    }
    for (int db : { -60, -36, -12, 12 })
    {
        gridLine (g, inX (db), 6.0f, inX (db), 88.0f);
        centred (g, juce::String (db), { inX (db) - 20.0f, 92.0f, 40.0f, 22.0f });
    }
    const auto& b = settings.bands[(size_t) band];
    {
        juce::Graphics::ScopedSaveState saved (g);
        // Cuts off outputs below -48 dB and whatever part of the dot lies beyond the axes, which
        // would otherwise run into the labels.
        g.reduceClipRegion (juce::Rectangle<int> (78, 20, 160, 68));
        const auto ink = tokenColour ("--plugin-display-ink");
        g.setColour (ink);
        // The line where output equals input, from -48 dB, for which inX gives 104.667, to 12 dB.
        g.drawLine (104.667f, 88.0f, 238.0f, 20.0f, 1.0f);
        juce::Path curve;
        for (int input = -60; input <= 12; ++input)
        {
            const juce::Point<float> p (inX (input), outY (MultibandEngine::staticOutputDb (
                                                         b, settings.autoMakeup, settings.upward, input)));
            extend (curve, p);
        }
        const auto colour = tokenColour ("--plugin-band-low");
        g.setColour (colour);
        g.strokePath (curve, juce::PathStrokeType (2.0f));
        // The dot's height comes from the same staticOutputDb call as the curve, so it stays on
        // the curve when makeup or the upward setting moves it.
        const juce::Rectangle<float> dot (
            inX (b.threshold) - 3.5f,
            outY (MultibandEngine::staticOutputDb (b, settings.autoMakeup, settings.upward, b.threshold)) -
                3.5f,
            7.0f, 7.0f);
        g.fillEllipse (dot);
        g.setColour (ink);
        g.drawEllipse (dot, 1.0f);
    }
    g.setColour (tokenColour ("--plugin-display-ink"));
    g.drawSingleLineText ("Input (dB)", 140, 138, juce::Justification::horizontallyCentred);
    juce::Graphics::ScopedSaveState saved (g);
    // A quarter turn anticlockwise about (10, 58) makes the text read upwards. The box is given as
    // before the turn, so its width of 120 becomes height.
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 10.0f, 58.0f));
    centred (g, "Output (dB)", { -50.0f, 42.0f, 120.0f, 22.0f });
}

void DrawingPlot::drawKeyFilter (juce::Graphics& g)
{
    const auto& b = settings.bands[(size_t) band];
    // A filter that is switched off is designed as type 0, whichever type is chosen.
    const int type = b.keyFilterEnabled ? b.keyFilterType : 0;
    const auto section = designKeyFilter (rate, b.keyFrequency, b.keyQ, b.keyGain, type);
    // Ends the curve at 20 kHz or just under half the rate, whichever is lower: 20000 at a rate of
    // 44100, 15680 at 32000.
    const double top = juce::jmin (0.49 * rate, 20000.0);
    juce::Path path;
    for (int i = 0; i < 78; ++i)
    {
        // One point for each of the 78 design units; dividing by 77 puts the last one exactly on
        // top.
        const double f = 20.0 * std::pow (top / 20.0, i / 77.0);
        double level = 20.0 * std::log10 (juce::jmax (sectionMagnitude (section, f, rate), 1.0e-6));
        if (b.keyFilterType != 3)
            level += b.keyGain;
        const juce::Point<float> p ((float) i, (float) (32.0 - juce::jlimit (-36.0, 24.0, level)));
        extend (path, p);
    }
    g.setColour (tokenColour ("--plugin-band-low"));
    g.strokePath (path, juce::PathStrokeType (2.0f));
}

// refresh asks for its repaints through here so that they are counted. The editor's repaint after
// a handle moves goes to the component directly and is not.
void DrawingPlot::ask()
{
    ++repaints;
    repaint();
}

void DrawingPlot::refresh (bool evenTick, bool thirdTick)
{
    // A hidden plot leaves before it copies anything, so its old values remain and the first tick
    // after it is shown finds the difference.
    if (mode != overview && !isShowing())
        return;
    const auto snapshot = processor.readSettings();
    const int b = juce::jlimit (0, 3, processor.listenBand.load());
    const double r = processor.publishedSampleRate.load();
    // Has to be worked out before the members are overwritten. A new band or rate counts like a
    // changed setting.
    const bool changed = snapshot != settings || b != band || r != rate;
    settings = snapshot;
    band = b;
    rate = r;
    // Packs two facts in one number, so one comparison notices either moving: generation 7 gives
    // 15 when valid and 14 when not.
    const auto word = capture.generation() * 2 + (capture.valid() ? 1 : 0);
    const bool wordMoved = word != captureWord;
    captureWord = word;

    if (mode == overview)
    {
        bool live = wordMoved;
        for (size_t i = 0; i < 4; ++i)
        {
            const float v = processor.bandGain[i].load();
            live = live || v != gains[i];
            gains[i] = v;
        }
        // A changed setting is drawn at once, and that repaint also covers whatever was waiting.
        if (changed)
        {
            pending = false;
            ask();
        }
        // While the spectra and gains move on every tick the repaint must still come on the third.
        else if (live || pending)
        {
            // Remembers a change seen between third ticks: gains that move on tick 4 and then rest
            // are still drawn on tick 6.
            pending = true;
            if (thirdTick)
            {
                pending = false;
                ask();
            }
        }
        return;
    }
    if (mode == history)
    {
        const auto count = processor.historyCount.load();
        bool differs = count != slotCount;
        slotCount = count;
        // Goes through all slots even once a difference is found; stopping early would leave old
        // and new slots side by side in the curve.
        for (size_t k = 0; k < historyDb.size(); ++k)
        {
            const float v = processor.reductionHistory[k][(size_t) b].load();
            differs = differs || v != historyDb[k];
            historyDb[k] = v;
        }
        if (changed)
        {
            pending = false;
            ask();
            return;
        }
        // Held back as in the overview, but only to the next even tick.
        pending = pending || differs;
        if (pending && evenTick)
        {
            pending = false;
            ask();
        }
        return;
    }
    // The transfer curve and the key filter follow from settings, band and rate alone.
    if (changed)
        ask();
}
} // namespace corvane::multiband
