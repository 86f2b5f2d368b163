/*
 * Draws a four-section effects page and keeps it in step with the processor's parameters. Knobs,
 * switches and the room type box write parameters through attachments or click handlers, while
 * captions, values and graphs are painted straight from the parameter tree. Painting and child
 * layout use one set of design coordinates, so an element moved in paintPage must also move in
 * layoutPage or knobCentre. A 20 Hz timer hashes the watched parameters and repaints the page on a
 * change; with the compressor section showing, it otherwise refreshes just the meter strip. The
 * selected section decides which knobs are visible and which graph is drawn.
 */
#include "instruments/qdrums/editor/EffectsPage.h"

#include "instrument/faces/FacePrimitives.h"
#include "instruments/qdrums/editor/Editor.h"
#include "plugin/drawing/ParameterRoutines.h"

#include <cmath>
#include <cstring>

namespace corvane::drums
{
namespace
{
using R = juce::Rectangle<float>;
using J = juce::Justification;

// The position in this list is the section number used for cards, rows, knobs and the switch
// statements below, so reordering it means changing those too.
constexpr std::array<const char*, EffectsPage::sectionCount> sectionNames { "EQ", "Compressor", "Saturation",
                                                                            "Room" };
// Covers sections 0 to 2 only. Section 3 has no power parameter; sectionActive derives its state
// from two levels instead.
constexpr std::array<const char*, 3> powerIds { "fxeq", "fxcomp", "fxsat" };
constexpr std::array<const char*, 4> bandNames { "Low Shelf", "Low Mid", "High Mid", "High Shelf" };
// Maps the four bands on the page to band numbers in displayEq. Numbers 2 and 4 are skipped here
// and switched off in updateDisplayEq.
constexpr std::array<int, 4> engineBands { 0, 1, 3, 5 };
constexpr float cardStep = 162.3f;
constexpr int eqPoints = 160;

float radius()
{
    return 0.68f * tokenMetric ("--r-sm");
}

void label (juce::Graphics& g, const juce::String& text, R area, float size, J justification,
            juce::Colour colour, bool bold = false)
{
    perk::drawLabel (g, text, area, size, justification, bold, colour.getARGB());
}

// Leaves the graphics colour set to the given colour, which some callers rely on for the fills
// that follow.
void stroke (juce::Graphics& g, const juce::Path& path, float thickness, juce::Colour colour)
{
    g.setColour (colour);
    g.strokePath (
        path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

/** The rounded rectangle every graph is drawn in. */
void well (juce::Graphics& g, R area)
{
    g.setColour (tokenColour ("--plugin-display-well"));
    g.fillRoundedRectangle (area, 4.0f);
}

// Puts a plus sign on positive values only: 12 gives "+12", 0 gives "0" and -12 gives "-12".
juce::String signedWhole (int v)
{
    return (v > 0 ? "+" : "") + juce::String (v);
}

// Builds the frequency list once, on first use. The points are evenly spaced on a log scale from
// 20 Hz at index 0 to 20 * 1000 = 20000 Hz at index 159, so they land at equal horizontal steps in
// the EQ graph.
const std::array<double, eqPoints>& eqFrequencies()
{
    static const auto list = []
    {
        std::array<double, eqPoints> f {};
        for (int i = 0; i < eqPoints; ++i)
            f[(size_t) i] = 20.0 * std::pow (1000.0, (double) i / (eqPoints - 1));
        return f;
    }();
    return list;
}

// Hashes the bit pattern of the float one byte at a time, lowest byte first. Comparing bits means
// even the smallest change of a value alters the input, which is why the two zeros have to be
// merged first.
std::uint64_t fnv1a (float value)
{
    // -0 and +0 are the same setting.
    const float v = value == 0.0f ? 0.0f : value;
    std::uint32_t bits = 0;
    std::memcpy (&bits, &v, sizeof (bits));
    std::uint64_t h = 1469598103934665603ull;
    for (int b = 0; b < 4; ++b)
    {
        h ^= (bits >> (8 * b)) & 0xFFu;
        h *= 1099511628211ull;
    }
    return h;
}
} // namespace

DesignPage::DesignPage()
{
    setOpaque (false);
}

void DesignPage::paint (juce::Graphics& g)
{
    // Moves the design origin to the component's corner first and scales second, so a design point
    // p lands at (p - origin) * scale. Swapping the steps would leave the origin offset unscaled.
    g.addTransform (juce::AffineTransform::translation (-originX, -originY).scaled (scale));
    paintPage (g);
}

// Applies the same shift and scale as paint, but to bounds, so that child components sit on top of
// what is painted for them.
juce::Rectangle<int> DesignPage::toPage (juce::Rectangle<float> design) const
{
    return Editor::scaledRectangle (scale, design.translated (-originX, -originY));
}

const char* EffectsPage::sectionName (int section)
{
    // Out-of-range numbers fall back to the nearest section, so the lookup stays inside the array.
    return sectionNames[(size_t) std::clamp (section, 0, sectionCount - 1)];
}

// Static curve with a soft knee 6 dB wide, centred on the threshold. Well above it, each dB over
// is reduced to 1/ratio: with threshold -20, ratio 4 and no makeup, an input of -8 is 12 dB over
// and gives -8 - 0.75 * 12 = -17. The ratio must not be zero.
float EffectsPage::compressorCurve (float inputDb, float thresholdDb, float ratio, float makeupDb)
{
    float over = inputDb - thresholdDb;
    if (over <= -3.0f)
        over = 0.0f;
    else if (over < 3.0f)
        over = (over + 3.0f) * (over + 3.0f) / 12.0f;
    return inputDb + (1.0f / ratio - 1.0f) * over + makeupDb;
}

// Blends the straight line u with a normalised tanh. Dividing by tanh(k) keeps inputs of -1 and 1
// at -1 and 1 for any drive. Drive sets both the steepness, from 1 at 0 % to 32 at 100 %, and the
// share of the blend, so at zero drive the result is exactly u whatever the mix.
float EffectsPage::saturationCurve (float u, float drivePercent, float mixPercent)
{
    const float d = drivePercent / 100.0f, k = std::pow (32.0f, d), a = mixPercent / 100.0f * d;
    return u + (std::tanh (k * u) / std::tanh (k) - u) * a;
}

// Gain reduction arrives as a negative number. -24 dB or lower fills the whole 463 units, -6 dB
// gives a quarter of that, 115.75, and zero or positive readings give no bar.
float EffectsPage::meterLength (float gainReductionDb)
{
    return 463.0f * std::clamp (gainReductionDb / -24.0f, 0.0f, 1.0f);
}

EffectsPage::EffectsPage (Processor& owner, DrumsLook& drumsLook)
    : processor (owner)
    , look (drumsLook)
{
    // The timer and the meter drawing both read through this callable, so replacing it changes
    // both together.
    gainReduction = [this] { return processor.gainReduction(); };
    // This EQ exists to compute the drawn response; no audio is passed through it here.
    displayEq.prepare (48000.0, 512);

    for (int i = 0; i < sectionCount; ++i)
    {
        const juce::String name = sectionNames[(size_t) i];
        auto& card = cardButtons[(size_t) i];
        auto& row = rowButtons[(size_t) i];
        card.setTitle ("Choose " + name);
        row.setTitle ("Choose " + name + " from the list");
        for (auto* b : { &card, &row })
        {
            b->setTooltip ("Show the " + name + " controls");
            // The index is captured by value because the handler runs long after the loop has
            // ended.
            b->onClick = [this, i] { selectSection (i); };
            b->setLookAndFeel (&look);
            addAndMakeVisible (*b);
        }
    }
    // The switches are added after the cards and rows they overlap, which puts them in front, so a
    // click on one toggles power instead of selecting the section.
    for (int i = 0; i < 3; ++i)
    {
        const juce::String name = sectionNames[(size_t) i];
        for (auto* b : { &cardSwitches[(size_t) i], &rowSwitches[(size_t) i] })
        {
            b->setTitle (name + " on");
            b->setTooltip ("Switch the " + name + " on or off");
            b->onClick = [this, i] { togglePower (i); };
            b->setLookAndFeel (&look);
            addAndMakeVisible (*b);
        }
    }

    using F = ValueFormat;
    // Each band owns three index slots: frequency, gain and Q. The shelves have no Q knob, so
    // slots 2 and 11 stay empty, and knobCentre can still work out the column by dividing by 3.
    constexpr std::array<int, 4> bandFirst { 0, 3, 6, 9 };
    for (int b = 0; b < 4; ++b)
    {
        const juce::String band = bandNames[(size_t) b], prefix = "eq" + juce::String (b + 1);
        addKnob (0, prefix + "freq", band + " frequency", bandFirst[(size_t) b], F::frequency, 0.76f);
        addKnob (0, prefix + "gain", band + " gain", bandFirst[(size_t) b] + 1, F::signedDecibels, 0.76f);
        if (b == 1 || b == 2)
            addKnob (0, prefix + "q", band + " Q", bandFirst[(size_t) b] + 2, F::twoDecimals, 0.76f);
    }
    addKnob (1, "compthresh", "Threshold", 0, F::wholeDecibels, 0.76f);
    addKnob (1, "compratio", "Ratio", 1, F::ratio, 0.76f);
    addKnob (1, "compattack", "Attack", 2, F::milliseconds, 0.76f);
    addKnob (1, "comprelease", "Release", 3, F::milliseconds, 0.76f);
    addKnob (1, "compmakeup", "Makeup", 4, F::decibels, 0.76f);
    addKnob (2, "satdrive", "Drive", 0, F::percent, 0.76f);
    addKnob (2, "satmix", "Mix", 1, F::percent, 0.76f);
    addKnob (2, "satout", "Output", 2, F::signedDecibels, 0.76f);
    addKnob (3, "room", "Room", 0, F::levelOrOff, 0.76f);
    addKnob (3, "overheads", "Overheads", 1, F::levelOrOff, 0.76f);
    addKnob (3, "width", "Width", 2, F::percent, 0.76f);

    // Item ids start at 1 because a JUCE combo box uses id 0 for no selection. The items go in
    // before the attachment is made, so it has entries to select from.
    roomTypeBox.addItemList ({ "Studio A", "Studio B", "Live", "Hall" }, 1);
    roomTypeBox.setTitle ("Room type");
    roomTypeBox.getProperties().set ("olive", false);
    roomTypeBox.setLookAndFeel (&look);
    addAndMakeVisible (roomTypeBox);
    roomTypeAttachment =
        kit::PolledComboBoxAttachment::attach (processor.parameterState(), "roomtype", roomTypeBox);

    // Collects the raw value pointers that parameterHash reads on each tick, saving a lookup by
    // name. A parameter that affects the drawing but has no knob must be added to the list below,
    // or changes to it will not trigger a repaint.
    auto& tree = processor.parameterState();
    for (const auto& k : knobs)
        watched.push_back (tree.getRawParameterValue (k->parameterId));
    for (const auto* id : { "fxeq", "fxcomp", "fxsat", "roomtype" })
        watched.push_back (tree.getRawParameterValue (id));

    // Knobs are added hidden, so this call is what first shows those of the selected section. The
    // timer starts last, once everything its callback reads is in place.
    updateSectionVisibility();
    startTimerHz (20);
}

EffectsPage::~EffectsPage()
{
    // Teardown order matters: the timer stops before the data it reads goes away, children let go
    // of the shared look, and attachments are released before the sliders and combo box they are
    // bound to.
    stopTimer();
    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);
    roomTypeAttachment.reset();
    for (auto& k : knobs)
        k->attachment.reset();
    knobs.clear();
}

// Creates one hidden knob, binds it to its parameter and stores it. The slider has no text box
// because paintPage draws the caption and value around it. The index is the knob's slot within its
// section and is read only by knobCentre.
void EffectsPage::addKnob (int section, const juce::String& parameterId, const juce::String& displayName,
                           int index, ValueFormat format, float domeRatio)
{
    auto knob = std::make_unique<Knob>();
    knob->displayName = displayName;
    knob->parameterId = parameterId;
    knob->section = section;
    knob->index = index;
    knob->formatValue = [format] (float x) { return valueText (format, x); };
    auto& s = knob->slider;
    s.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    s.setMouseDragSensitivity (220);
    s.getProperties().set ("domeRatio", domeRatio);
    s.setTitle (juce::String (sectionName (section)) + " " + displayName);
    s.setLookAndFeel (&look);
    addChildComponent (s);
    knob->attachment = kit::makeSliderAttachment (processor.parameterState(), parameterId, s);
    knobs.push_back (std::move (knob));
}

// Returns the centre in design coordinates, used both to place the slider and to draw its caption
// and value, so the two cannot drift apart.
juce::Point<float> EffectsPage::knobCentre (const Knob& knob)
{
    const int i = knob.index;
    switch (knob.section)
    {
        case 0:
        {
            // The column comes from i / 3 and the place in it from i % 3: frequency left, gain
            // right, Q centred below. Index 7 is the gain of the third band: x = 2 * 115 + 419.5 =
            // 649.5, so the centre is (678.5, 450).
            const float x = (float) (i / 3) * 115.0f + 419.5f;
            return i % 3 == 0   ? juce::Point<float> (x - 29.0f, 450.0f)
                   : i % 3 == 1 ? juce::Point<float> (x + 29.0f, 450.0f)
                                : juce::Point<float> (x, 535.0f);
        }
        case 1:
        {
            // Three knobs on the upper row and two below, centred in the gaps between them.
            constexpr std::array<float, 5> xs { 650, 722, 794, 686, 758 }, ys { 262, 262, 262, 372, 372 };
            const auto j = (size_t) std::clamp (i, 0, 4);
            return { xs[j], ys[j] };
        }
        case 2:
            return { 650.0f + 72.0f * (float) i, 310.0f };
        default:
            return { 440.0f + 110.0f * (float) i, 300.0f };
    }
}

void EffectsPage::placeScaled (juce::Component& component, float x, float y, float width, float height)
{
    component.setBounds (toPage ({ x, y, width, height }));
}

// Positions every child from design coordinates, whether visible or not. The numbers repeat those
// in paintPage and paintCard, such as 224 and 70 for the first card switch, because the cards and
// switches are painted there.
void EffectsPage::layoutPage()
{
    for (int i = 0; i < sectionCount; ++i)
    {
        placeScaled (cardButtons[(size_t) i], 214.0f + cardStep * (float) i, 60, 124, 86);
        placeScaled (rowButtons[(size_t) i], 208, 174.0f + 38.0f * (float) i, 124, 34);
    }
    for (int i = 0; i < 3; ++i)
    {
        placeScaled (cardSwitches[(size_t) i], 224.0f + cardStep * (float) i, 70, 24, 24);
        placeScaled (rowSwitches[(size_t) i], 214, 179.0f + 38.0f * (float) i, 24, 24);
    }
    for (auto& k : knobs)
    {
        const auto c = knobCentre (*k);
        placeScaled (k->slider, c.x - 22.0f, c.y - 22.0f, 44, 44);
    }
    placeScaled (roomTypeBox, 362, 205, 140, 28);
}

void EffectsPage::updateSectionVisibility()
{
    for (auto& k : knobs)
        k->slider.setVisible (k->section == selectedSection);
    roomTypeBox.setVisible (selectedSection == 3);
}

// Clamps the request, then swaps the visible knobs and repaints the whole page, since the cards,
// the list and the detail panel all show the selection.
void EffectsPage::selectSection (int section)
{
    selectedSection = std::clamp (section, 0, sectionCount - 1);
    updateSectionVisibility();
    layoutPage();
    repaint();
}

void EffectsPage::togglePower (int section)
{
    // The section must be 0 to 2, as powerIds has no entry for the room and the index is not
    // checked here.
    drawing::toggleFromUi (processor, powerIds[(size_t) section]);
    repaint();
}

// Reads the current parameter value, or 0 when the tree has no parameter of that name.
float EffectsPage::value (const juce::String& id) const
{
    if (auto* v = processor.parameterState().getRawParameterValue (id))
        return v->load();
    return 0.0f;
}

bool EffectsPage::sectionActive (int section) const
{
    if (section >= 0 && section < 3)
        return value (powerIds[(size_t) section]) > 0.5f;
    // The room section counts as active when either level is above -59.9. With both at -60 it
    // reads as off; raising just one to -59 lights it.
    return value ("room") > -59.9f || value ("overheads") > -59.9f;
}

// Folds the watched values into one number, multiplying after each so that order counts: two
// parameters that swap values give a different result. A null pointer counts as 0.
std::uint64_t EffectsPage::parameterHash() const
{
    std::uint64_t h = 1469598103934665603ull;
    for (const auto* v : watched)
        h = (h ^ fnv1a (v != nullptr ? v->load() : 0.0f)) * 1099511628211ull;
    return h;
}

// The area redrawn when only the meter changes. It spans 458 to 494 in design units, enclosing the
// text at 462 and the bar ending at 490, and is rounded outwards so that no edge pixels are left
// stale. Anything paintMeter draws must stay inside it.
juce::Rectangle<int> EffectsPage::meterStrip() const
{
    return (R (362, 458, 463, 36).translated (-originX, -originY) * scale).getSmallestIntegerContainer();
}

void EffectsPage::timerCallback()
{
    // Returning before the hash is stored means a change made while the page is hidden is still
    // noticed on the first tick after it shows again.
    if (!isShowing())
        return;
    if (const auto h = parameterHash(); h != lastHash)
    {
        lastHash = h;
        if (repainted)
            repainted (getLocalBounds());
        repaint();
        // The full repaint includes the meter, so there is no need to look at the reading on this
        // tick.
        return;
    }
    if (selectedSection != 1)
        return;
    // Rounding to the one decimal that the meter prints avoids repaints nobody could read: -3.14
    // and -3.12 both become -3.1.
    const double reading = std::round ((double) gainReduction() * 10.0) / 10.0;
    if (reading != lastGainReduction)
    {
        lastGainReduction = reading;
        const auto strip = meterStrip();
        if (repainted)
            repainted (strip);
        repaint (strip);
    }
}

// Copies the current EQ settings into the display filter before each paint. The bands are enabled
// regardless of the section's power switch, so the curve keeps showing the settings while the EQ
// is off and only its colour changes.
void EffectsPage::updateDisplayEq()
{
    for (int k = 0; k < 4; ++k)
    {
        const int band = engineBands[(size_t) k];
        const auto prefix = "eq" + juce::String (k + 1);
        displayEq.setBandEnabled (band, true);
        displayEq.setLogFrequency (band, value (prefix + "freq"));
        displayEq.setBandGain (band, value (prefix + "gain"));
        if (k == 1 || k == 2)
            displayEq.setBandQ (band, value (prefix + "q"));
        // Comes after the setters so that it acts on the values just written, before the response
        // is read in the same paint.
        displayEq.snapBand (band);
    }
    displayEq.setBandEnabled (2, false);
    displayEq.setBandEnabled (4, false);
}

void EffectsPage::paintPage (juce::Graphics& g)
{
    updateDisplayEq();
    const auto text = tokenColour ("--text"), muted = tokenColour ("--muted");
    const auto gold = tokenColour ("--value-arc-gold");

    perk::paintPanel (g, { 200, 46, 639, 112 }, true, -1.0f);
    for (int i = 0; i < sectionCount; ++i)
    {
        const float x = 214.0f + cardStep * (float) i;
        paintCard (g, i, { x, 60, 124, 86 });
        if (i + 1 < sectionCount)
        {
            // The arrow fills the 38.3 unit gap between two cards, keeping 8 units clear at each
            // end. The last card has no arrow.
            const float tip = x + cardStep - 8.0f;
            g.setColour (muted);
            g.drawLine (x + 124.0f + 8.0f, 103, tip, 103, 1.2f);
            juce::Path head;
            head.startNewSubPath (tip - 5.0f, 99.5f);
            head.lineTo (tip, 103);
            head.lineTo (tip - 5.0f, 106.5f);
            stroke (g, head, 1.2f, muted);
        }
    }

    perk::paintPanel (g, { 200, 164, 140, 168 }, true, -1.0f);
    for (int j = 0; j < sectionCount; ++j)
    {
        const float y = 174.0f + 38.0f * (float) j;
        const bool current = j == selectedSection;
        perk::paintControl (g, { 208, y, 124, 34 }, current);
        if (j == 3)
        {
            // The room has no switch to click, so it gets a plain dot in the same place as an
            // indicator.
            g.setColour (sectionActive (3) ? gold : muted);
            g.fillEllipse (221.5f, 186.5f + 38.0f * (float) j, 9, 9);
        }
        else
            paintPowerSwitch (g, { 214, 179.0f + 38.0f * (float) j, 24, 24 }, sectionActive (j));
        label (g, sectionNames[(size_t) j], { 246, y, 82, 34 }, 12.3f, J::centredLeft,
               current ? oliveInk() : text);
    }

    perk::paintPanel (g, { 348, 164, 491, 446 }, true, -1.0f);
    label (g, sectionName (selectedSection), { 362, 172, 200, 24 }, 13, J::centredLeft, text, true);
    if (selectedSection < 3)
    {
        const bool on = sectionActive (selectedSection);
        label (g, on ? "On" : "Off", { 740, 172, 85, 24 }, 11.6f, J::centredRight, on ? gold : muted);
    }

    switch (selectedSection)
    {
        case 0:
            paintEqCurve (g, { 362, 205, 463, 170 });
            // Each name is centred at 367.5 + 52 = 419.5 plus 115 per band, the same column centre
            // that knobCentre uses.
            for (int b = 0; b < 4; ++b)
                label (g, bandNames[(size_t) b], { 367.5f + 115.0f * (float) b, 388, 104, 16 }, 11.6f,
                       J::centred, text, true);
            g.setColour (tokenColour ("--edge-panel"));
            for (int b = 1; b < 4; ++b)
                g.fillRect (R (362.0f + 115.0f * (float) b, 392, 1, 190));
            break;
        case 1:
            paintCompressorCurve (g, { 362, 210, 230, 230 });
            paintMeter (g);
            break;
        case 2:
            paintSaturationCurve (g, { 362, 210, 230, 230 });
            break;
        default:
            label (g, "Room type", { 362, 205, 100, 28 }, 11, J::centredLeft, muted);
            label (g,
                   "The room is the kit bus's own: the same controls as the Room & Overheads panel at the "
                   "right.",
                   { 362, 520, 463, 32 }, 10.6f, J::centredLeft, muted);
            break;
    }

    for (const auto& k : knobs)
    {
        if (k->section != selectedSection)
            continue;
        const auto c = knobCentre (*k);
        const float top = c.y - 22.0f, bottom = c.y + 22.0f;
        // The EQ columns already carry the band name, so only the last word is kept: "Low Mid
        // frequency" becomes "frequency".
        const auto caption =
            k->section == 0 ? k->displayName.fromLastOccurrenceOf (" ", false, false) : k->displayName;
        label (g, caption, { c.x - 32.0f, top - 14.0f, 64, 12 }, 10.3f, J::centred, muted);
        label (g, k->formatValue (value (k->parameterId)), { c.x - 32.0f, bottom + 3.0f, 64, 12 }, 10.3f,
               J::centred, text);
    }
}

// Paints one card: frame, power indicator, name and a small icon of what the section does. The
// indicator heights are page coordinates that go with a card top of 60 and the switch buttons
// placed by layoutPage.
void EffectsPage::paintCard (juce::Graphics& g, int section, R area)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth();
    const auto text = tokenColour ("--text"), muted = tokenColour ("--muted");
    const auto gold = tokenColour ("--value-arc-gold");
    const bool active = sectionActive (section);
    perk::paintControl (g, area, false);
    if (section == selectedSection)
    {
        g.setColour (gold);
        g.drawRoundedRectangle (area.reduced (0.7f), radius(), 1.6f);
    }
    if (section == 3)
    {
        g.setColour (active ? gold : muted);
        g.fillEllipse (x + 17.5f, 77.5f, 9, 9);
    }
    else
        paintPowerSwitch (g, { x + 10.0f, 70, 24, 24 }, active);
    label (g, sectionNames[(size_t) section], { x + 42.0f, y + 8.0f, w - 46.0f, 28 }, 12.3f, J::centredLeft,
           active ? text : text.interpolatedWith (muted, 0.4f));

    const float left = x + 20.0f, top = y + 46.0f, width = w - 40.0f;
    const auto colour = active ? gold : muted;
    // Icon points take a fraction of the icon's width across, but plain design units down, within
    // a height of about 30.
    const auto at = [&] (float fx, float dy) { return juce::Point<float> (left + fx * width, top + dy); };
    juce::Path icon;
    switch (section)
    {
        case 0:
        {
            const std::array<juce::Point<float>, 4> points { at (0, 22.5f), at (0.3f, 9), at (0.62f, 21),
                                                             at (1, 12) };
            icon.startNewSubPath (points[0]);
            for (size_t p = 1; p < points.size(); ++p)
                icon.lineTo (points[p]);
            stroke (g, icon, 1.4f, colour);
            // Filled with the colour that stroke has just set. This case and the room case draw
            // everything themselves and return, skipping the shared stroke at the end.
            for (const auto& p : points)
                g.fillEllipse (p.x - 2.0f, p.y - 2.0f, 4, 4);
            return;
        }
        case 1:
            icon.startNewSubPath (at (0.2f, 30));
            icon.lineTo (at (0.55f, 13.5f));
            icon.lineTo (at (0.95f, 9));
            break;
        case 2:
            for (int i = 0; i <= 24; ++i)
            {
                const float fx = (float) i / 24.0f;
                const auto p = at (fx, (0.5f - 0.45f * std::tanh ((fx - 0.5f) * 6.0f)) * 30.0f);
                if (i == 0)
                    icon.startNewSubPath (p);
                else
                    icon.lineTo (p);
            }
            break;
        default:
        {
            const juce::Point<float> centre (left + width / 2.0f, top + 15.0f);
            const float pi = juce::MathConstants<float>::pi;
            for (int k = 0; k < 3; ++k)
            {
                // Gives radii of 5.4, 14.4 and 23.4, each drawn as two quarter-turn arcs facing
                // away from each other.
                const float r = (0.18f + 0.3f * (float) k) * 30.0f;
                perk::strokeArc (g, centre, r, 0.75f * pi, 1.25f * pi, 1.4f, colour);
                perk::strokeArc (g, centre, r, -0.25f * pi, 0.25f * pi, 1.4f, colour);
            }
            return;
        }
    }
    stroke (g, icon, 1.4f, colour);
}

void EffectsPage::paintPowerSwitch (juce::Graphics& g, R area, bool on)
{
    g.setColour (on ? oliveSurface() : tokenColour ("--surface"));
    g.fillEllipse (area);
    g.setColour (tokenColour ("--edge-control"));
    g.drawEllipse (area.reduced (0.5f), 1.0f);
    const auto c = area.getCentre();
    const float r = 0.26f * area.getWidth();
    juce::Path glyph;
    // JUCE measures arc angles clockwise from the top, so running from 0.55 to 2 * pi - 0.55 =
    // 5.7332 leaves an even gap at the top for the stem of the power symbol.
    glyph.addCentredArc (c.x, c.y + 0.5f, r, r, 0.0f, 0.55f, 5.7332f, true);
    glyph.startNewSubPath (c.x, c.y - r - 1.5f);
    glyph.lineTo (c.x, c.y - 1.0f);
    stroke (g, glyph, 1.4f, on ? tokenColour ("--value-arc-gold") : tokenColour ("--muted"));
}

void EffectsPage::paintEqCurve (juce::Graphics& g, R area)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight(),
                mid = y + h / 2.0f;
    // Log scale from 20 Hz at the left edge to 20 kHz at the right: 200 Hz falls a third of the
    // way across.
    const auto X = [&] (double f) { return x + w * (float) (std::log (f / 20.0) / std::log (1000.0)); };
    // The height covers -18 to +18 dB around the middle. In a graph 170 units high, +6 dB lies 6 /
    // 18 * 85, or about 28.3, units above the centre line.
    const auto Y = [&] (double dB) { return mid - (float) (dB / 18.0) * h / 2.0f; };
    const auto muted = tokenColour ("--muted");
    const auto colour = sectionActive (0) ? tokenColour ("--value-arc-gold") : muted;

    well (g, area);
    g.setColour (tokenColour ("--edge-panel"));
    for (double f : { 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0 })
        g.fillRect (R (X (f), y, 1, h));
    for (int dB : { -12, -6, 0, 6, 12 })
    {
        const float thickness = dB == 0 ? 1.5f : 1.0f;
        g.fillRect (R (x, Y (dB) - thickness / 2.0f, w, thickness));
    }
    label (g, "100", { X (100) + 2.0f, y + h - 14.0f, 30, 12 }, 9.6f, J::centredLeft, muted);
    label (g, "1k", { X (1000) + 2.0f, y + h - 14.0f, 30, 12 }, 9.6f, J::centredLeft, muted);
    label (g, "10k", { X (10000) + 2.0f, y + h - 14.0f, 30, 12 }, 9.6f, J::centredLeft, muted);
    for (int dB : { -12, 0, 12 })
        label (g, signedWhole (dB), { x + 3.0f, Y (dB) - 12.0f, 30, 12 }, 9.6f, J::centredLeft, muted);

    const auto& f = eqFrequencies();
    std::array<double, eqPoints> response {};
    displayEq.responseCurve (f.data(), eqPoints, response.data(), eqPoints);
    juce::Path curve;
    for (int i = 0; i < eqPoints; ++i)
    {
        const juce::Point<float> p (X (f[(size_t) i]),
                                    std::clamp (Y (response[(size_t) i]), y + 1.0f, y + h - 1.0f));
        if (i == 0)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);
    }
    stroke (g, curve, 1.8f, colour);

    // The handles mark each band's own frequency and gain, so they can sit off the curve, which
    // shows all bands combined.
    for (int k = 0; k < 4; ++k)
    {
        const auto prefix = "eq" + juce::String (k + 1);
        const R handle = R (9, 9).withCentre ({ X (value (prefix + "freq")), Y (value (prefix + "gain")) });
        g.setColour (tokenColour ("--panel"));
        g.fillEllipse (handle);
        g.setColour (colour);
        g.drawEllipse (handle, 1.5f);
    }
}

void EffectsPage::paintCompressorCurve (juce::Graphics& g, R area)
{
    // The margins leave room for the dB labels: a 230 unit square well keeps a plot of 174 by 190.
    const float L = area.getX() + 28.0f, T = area.getY() + 20.0f;
    const float PW = std::max (area.getWidth() - 56.0f, 0.0f), PH = std::max (area.getHeight() - 40.0f, 0.0f);
    const float B = T + PH;
    const auto muted = tokenColour ("--muted");
    well (g, area);
    for (int v : { -48, -36, -24, -12, 0 })
    {
        const float p = (float) (v + 48) / 48.0f;
        g.setColour (tokenColour ("--edge-panel"));
        g.fillRect (R (L + p * PW, T, 1, PH));
        g.fillRect (R (L, B - p * PH, PW, 1));
        label (g, juce::String (v), { L + p * PW - 14.0f, B + 3.0f, 28, 12 }, 9.6f, J::centred, muted);
        label (g, juce::String (v), { area.getX() + 1.0f, B - p * PH - 6.0f, 24, 12 }, 9.6f, J::centredRight,
               muted);
    }
    // The diagonal is output equal to input, so the distance to the curve shows the gain change.
    g.setColour (muted);
    g.drawLine (L, B, L + PW, T, 1.0f);

    const float threshold = value ("compthresh"), ratio = value ("compratio"), makeup = value ("compmakeup");
    juce::Path curve;
    for (int i = 0; i <= 96; ++i)
    {
        // Steps through the input in half dB steps, from -48 at i = 0 to 0 at i = 96. Outputs
        // outside the same range, for instance with high makeup, are held at the plot's edge.
        const float e = (float) i / 2.0f - 48.0f, o = compressorCurve (e, threshold, ratio, makeup);
        const juce::Point<float> p (L + (e + 48.0f) / 48.0f * PW,
                                    std::clamp (B - (o + 48.0f) / 48.0f * PH, T, B));
        if (i == 0)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);
    }
    stroke (g, curve, 1.8f, sectionActive (1) ? tokenColour ("--value-arc-gold") : muted);
}

void EffectsPage::paintSaturationCurve (juce::Graphics& g, R area)
{
    const float L = area.getX() + 18.0f, T = area.getY() + 18.0f;
    const float PW = std::max (area.getWidth() - 36.0f, 0.0f), PH = std::max (area.getHeight() - 36.0f, 0.0f);
    const float M = T + PH / 2.0f;
    const auto muted = tokenColour ("--muted");
    well (g, area);
    g.setColour (tokenColour ("--edge-panel"));
    g.fillRect (R (L, M - 0.5f, PW, 1));
    g.fillRect (R (L + PW / 2.0f - 0.5f, T, 1, PH));
    g.setColour (muted);
    g.drawLine (L, T + PH, L + PW, T, 1.0f);

    const float drive = value ("satdrive"), mix = value ("satmix");
    juce::Path curve;
    for (int i = 0; i <= 96; ++i)
    {
        // Runs from -1 to 1 in 96 steps, with i = 48 exactly at zero. Only drive and mix shape
        // this curve; the output level is not part of it.
        const float u = (float) i * 2.0f / 96.0f - 1.0f;
        const float v = std::clamp (saturationCurve (u, drive, mix), -1.0f, 1.0f);
        const juce::Point<float> p (L + (u + 1.0f) / 2.0f * PW, M - v * PH / 2.0f);
        if (i == 0)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);
    }
    stroke (g, curve, 1.8f, sectionActive (2) ? tokenColour ("--value-arc-gold") : muted);
}

void EffectsPage::paintMeter (juce::Graphics& g)
{
    // Read once so that the text and the bar of one paint show the same reading.
    const float gr = gainReduction();
    label (g, "Gain reduction", { 362, 462, 160, 14 }, 10.3f, J::centredLeft, tokenColour ("--muted"));
    label (g, juce::String (gr, 1) + " dB", { 725, 462, 100, 14 }, 10.3f, J::centredRight,
           tokenColour ("--text"));
    g.setColour (tokenColour ("--surface"));
    g.fillRoundedRectangle ({ 362, 480, 463, 10 }, 3.0f);
    if (const float length = meterLength (gr); length > 0.0f)
    {
        g.setColour (tokenColour ("--plugin-band-high"));
        g.fillRoundedRectangle ({ 362, 480, length, 10 }, 3.0f);
    }
}
} // namespace corvane::drums
