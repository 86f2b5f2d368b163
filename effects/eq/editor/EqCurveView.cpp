/*
 * Draws the EQ graph and turns mouse input on it into parameter changes. State flows one way: the
 * mouse handlers write to the processor's parameters, and painting reads the bands back through
 * bandState, so host automation and drags take the same path. The timer pulls the spectra from the
 * processor's two analysers and asks for a repaint when something moved. Painting goes through a
 * cached picture whose key hashes what paintCurves reads, so the two must change together. The
 * column tables are built in resized and hold one entry per pixel of width.
 */
#include "effects/eq/editor/EqCurveView.h"

#include "effects/eq/BandMagnitude.h"
#include "effects/eq/EqParameters.h"
#include "effects/eq/EqProcessor.h"
#include "effects/face/FaceHash.h"
#include "plugin/drawing/BandParameterId.h"

#include <array>
#include <cmath>

namespace corvane::eq
{
namespace
{
constexpr juce::uint32 spectrumColour = 0xFFD7CBA0, preColour = 0xFF7FD6C9, responseColour = 0xFFF3ECD0,
                       selectedHandle = 0xFFE3B457, handleEdge = 0xFF1A2229;

// Position on the logarithmic axis: 20 Hz gives 0, 200 Hz gives 1/3 and 20000 Hz gives 1. The
// result is not limited, so frequencies outside the range land outside 0..1; zero and negative
// input give 0 because they have no logarithm.
double normalisedFrequency (double hz)
{
    return hz > 0.0
               ? std::log (hz / CurveView::minimumHz) / std::log (CurveView::maximumHz / CurveView::minimumHz)
               : 0.0;
}

// True when numerator and denominator match within 1e-9, so the filter passes the signal unchanged
// and has no curve worth drawing.
bool passesThrough (const dsp::BiquadCoefficients& c)
{
    return std::abs (c[0] - 1.0) <= 1e-9 && std::abs (c[1] - c[3]) <= 1e-9 && std::abs (c[2] - c[4]) <= 1e-9;
}

// Types 0 to 2 are the bell and the two shelves. The cuts and the notch have no gain, so their
// handles stay on the zero line and a drag leaves the gain parameter alone.
bool hasGain (int type)
{
    return type >= 0 && type <= 2;
}
} // namespace

CurveView::CurveView (Processor& owner)
    : processor (owner)
    , state (owner.parameterState())
    , lastTick (juce::Time::currentTimeMillis())
{
    setOpaque (false);
    startTimer (33);
}

CurveView::~CurveView()
{
    stopTimer();
}

// Null when the state has no such parameter; callers test for that.
juce::RangedAudioParameter* CurveView::parameter (int band, const char* suffix) const
{
    return state.getParameter (plugin::bandParameterId (band, suffix));
}

// The value in its own units, not 0..1. NaN marks a missing parameter, since 0 is a valid gain or
// type.
float CurveView::raw (int band, const char* suffix) const
{
    const auto* p = parameter (band, suffix);
    return p != nullptr ? p->convertFrom0to1 (p->getValue()) : std::numeric_limits<float>::quiet_NaN();
}

CurveView::BandState CurveView::bandState (int band) const
{
    BandState s;
    // Rounded before the limit, as the type arrives as a float; the result is within 0..5 whatever
    // the parameter holds.
    if (const auto type = raw (band, ids::bandType); !std::isnan (type))
        s.type = juce::jlimit (0, 5, (int) std::lround (type));
    if (const auto hz = raw (band, ids::bandFrequency); !std::isnan (hz))
        s.frequency = hz;
    if (const auto db = raw (band, ids::bandGain); !std::isnan (db))
        s.gain = db;
    if (const auto q = raw (band, ids::bandQ); !std::isnan (q))
        s.q = q;
    return s;
}

bool CurveView::isBandOn (int band) const
{
    const auto on = raw (band, ids::bandOn);
    return !std::isnan (on) && on > 0.5f;
}

float CurveView::xOf (double hz) const
{
    return (float) (getWidth() * normalisedFrequency (hz));
}

// The field spans 48 dB: +24 dB at the top edge, 0 dB in the middle, -24 dB at the bottom. At a
// height of 196, +12 dB lies at 196 * 0.25 = 49.
float CurveView::yOfGain (double db) const
{
    return (float) (getHeight() * (0.5 - db / 48.0));
}

// Maps the floor to the bottom edge and 0 dB to the top, limiting levels beyond either. With a
// floor of -72 dB, -36 dB lies halfway up. The divisor can't be zero because setRange keeps the
// floor at -36 dB or lower.
float CurveView::yOfLevel (float db) const
{
    const auto v = juce::jlimit (floorDb, 0.0f, db);
    return (float) getHeight() * (1.0f - (v - floorDb) / (0.0f - floorDb));
}

juce::Point<float> CurveView::handlePosition (int band) const
{
    const auto s = bandState (band);
    return { xOf (s.frequency), hasGain (s.type) ? yOfGain (s.gain) : yOfGain (0.0) };
}

// Bands that are switched off are hit as well, so a double click can switch them on again. The
// reach is in pixels of the view and does not grow with the editor.
int CurveView::handleAt (juce::Point<float> position) const
{
    int best = -1;
    float bestDistance = handleReach;
    for (int band = 0; band < bandCount; ++band)
        if (const auto d = position.getDistanceFrom (handlePosition (band)); d < bestDistance)
        {
            best = band;
            bestDistance = d;
        }
    return best;
}

// Limits in the parameter's own units before converting, so callers may pass values from a pointer
// outside the view. It opens no change gesture; the caller must hold one around it.
void CurveView::setParameter (int band, const char* suffix, double value)
{
    auto* p = parameter (band, suffix);
    if (p == nullptr)
        return;
    const auto& range = p->getNormalisableRange();
    const auto limited = juce::jlimit (range.start, range.end, (float) value);
    p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (limited)));
}

// Begins or ends the gesture on frequency, gain and Q together, whichever of them the drag
// changes. Each begin in mouseDown needs the matching end in mouseUp.
void CurveView::bandGestures (int band, bool begin)
{
    for (const auto* suffix : { ids::bandFrequency, ids::bandGain, ids::bandQ })
        if (auto* p = parameter (band, suffix))
            begin ? p->beginChangeGesture() : p->endChangeGesture();
}

void CurveView::setSpectrumVisible (bool visible)
{
    spectrumVisible = visible;
    repaint();
}

void CurveView::setPreVisible (bool visible)
{
    preVisible = visible;
    repaint();
}

void CurveView::setPostEmphasis (bool emphasis)
{
    postEmphasis = emphasis;
    repaint();
}

void CurveView::setRange (float rangeDb)
{
    floorDb = -juce::jlimit (36.0f, 120.0f, rangeDb);
    repaint();
}

void CurveView::setSmoothing (float smoothing)
{
    const auto s = juce::jlimit (0.0, 100.0, (double) smoothing);
    // Exponential between the two ends: a smoothing of 50 gives 120 * (1/15)^0.5, about 31 dB/s,
    // not the midpoint of 64.
    const auto rate = std::max (120.0 * std::pow (1.0 / 15.0, s / 100.0), 0.0);
    processor.postEqAnalyser().setFallRate (rate);
    processor.preEqAnalyser().setFallRate (rate);
}

// Does not call onBandSelected, so the listener may call this from its own callback without a
// loop. After a press the band is already selected and this returns early.
void CurveView::setSelectedBand (int band)
{
    band = juce::jlimit (0, bandCount - 1, band);
    if (band == selected)
        return;
    selected = band;
    repaint();
}

void CurveView::mouseMove (const juce::MouseEvent& event)
{
    const auto hit = handleAt (event.position);
    if (hit == hovered)
        return;
    hovered = hit;
    setMouseCursor (hit < 0 ? juce::MouseCursor::NormalCursor : juce::MouseCursor::DraggingHandCursor);
    repaint();
}

void CurveView::mouseExit (const juce::MouseEvent&)
{
    if (hovered < 0)
        return;
    hovered = -1;
    repaint();
}

void CurveView::mouseDown (const juce::MouseEvent& event)
{
    const auto hit = handleAt (event.position);
    if (hit < 0)
        return;
    selected = hit;
    if (onBandSelected)
        onBandSelected (hit);
    // The right button auditions without a drag: dragged stays -1, no gesture opens, and mouseUp
    // clears the solo.
    if (event.mods.isRightButtonDown())
        processor.soloBand().store (hit);
    else
    {
        dragged = hit;
        // Alt is read once, at the press; releasing it later doesn't turn a Q drag into a
        // frequency drag.
        qDrag = event.mods.isAltDown();
        // Q follows the distance from the press, not the number of drag events on the way.
        qAtPress = bandState (hit).q;
        bandGestures (hit, true);
    }
    repaint();
}

void CurveView::mouseDrag (const juce::MouseEvent& event)
{
    if (dragged < 0)
        return;
    if (qDrag)
    {
        // Downward movement is positive and lowers Q: 50 pixels down multiply the pressed value by
        // 2^-1, 50 pixels up double it. Going back to the press point restores the Q it had.
        const auto d = (double) juce::roundToInt (event.position.y - event.mouseDownPosition.y);
        setParameter (dragged, ids::bandQ, qAtPress * std::exp2 (-0.02 * d));
        return;
    }
    // A view narrower or lower than two pixels divides by 1, which keeps a zero size out of the
    // divisions below.
    const auto w = getWidth() < 2 ? 1.0 : (double) getWidth();
    const auto h = getHeight() < 2 ? 1.0 : (double) getHeight();
    // The inverse of xOf: the middle of the width gives 20 * 1000^0.5, about 632 Hz. The gain
    // below inverts yOfGain, so a quarter of the way down gives +12 dB.
    setParameter (dragged, ids::bandFrequency,
                  minimumHz * std::pow (maximumHz / minimumHz, event.position.x / w));
    if (hasGain (bandState (dragged).type))
        setParameter (dragged, ids::bandGain, (0.5 - event.position.y / h) * 48.0);
}

void CurveView::mouseUp (const juce::MouseEvent&)
{
    if (dragged >= 0)
    {
        bandGestures (dragged, false);
        dragged = -1;
        qDrag = false;
    }
    // Cleared on every release, whichever button it was, so an audition can't outlast the press.
    processor.soloBand().store (-1);
    repaint();
}

void CurveView::mouseDoubleClick (const juce::MouseEvent& event)
{
    const auto hit = handleAt (event.position);
    if (hit < 0)
        return;
    if (auto* on = parameter (hit, ids::bandOn))
    {
        on->beginChangeGesture();
        on->setValueNotifyingHost (isBandOn (hit) ? 0.0f : 1.0f);
        on->endChangeGesture();
    }
    repaint();
}

// Each wheel event is a complete gesture of its own. Q changes by a ratio, so equal turns feel
// alike at low and high Q: a deltaY of 0.2 multiplies it by 2^0.3, about 1.23. Away from the
// handles the event is dropped and does not reach the parent.
void CurveView::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const auto hit = handleAt (event.position);
    if (hit < 0)
        return;
    if (auto* q = parameter (hit, ids::bandQ))
    {
        q->beginChangeGesture();
        setParameter (hit, ids::bandQ, bandState (hit).q * std::exp2 (1.5 * wheel.deltaY));
        q->endChangeGesture();
    }
    repaint();
}

void CurveView::resized()
{
    // At least one column, so that the spectra are never empty once this has run. Both restart
    // from -120 dB, because old levels belong to other column frequencies.
    const auto n = (size_t) std::max (getWidth(), 1);
    post.assign (n, -120.0f);
    pre.assign (n, -120.0f);
    columnHz.resize (n);
    response.resize (n);
    // The frequency at the middle of each pixel column. With 618 columns the first is about 20.1
    // Hz, not 20.
    for (size_t i = 0; i < n; ++i)
        columnHz[i] = minimumHz * std::pow (maximumHz / minimumHz, ((double) i + 0.5) / (double) n);

    const auto w = (float) getWidth(), h = (float) getHeight();
    grid.clear();
    for (const double hz :
         { 20, 30, 50, 70, 100, 200, 300, 500, 700, 1000, 2000, 3000, 5000, 7000, 10000, 20000 })
    {
        // Rounding and then adding a half puts the centre of a one-pixel line in the middle of a
        // pixel, so at a scale of 1 it stays sharp instead of spreading over two.
        const auto x = (float) juce::roundToInt (w * normalisedFrequency (hz)) + 0.5f;
        grid.startNewSubPath (x, 0.0f);
        grid.lineTo (x, h);
    }
    for (const double db : { -18, -12, -6, 6, 12, 18 })
    {
        const auto y = (float) juce::roundToInt (h * (0.5 - db / 48.0)) + 0.5f;
        grid.startNewSubPath (0.0f, y);
        grid.lineTo (w, y);
    }
    // Kept apart from the grid because it is stroked more strongly.
    zero.clear();
    const auto y = (float) juce::roundToInt (h * 0.5f) + 0.5f;
    zero.startNewSubPath (0.0f, y);
    zero.lineTo (w, y);
}

void CurveView::timerCallback()
{
    const auto now = juce::Time::currentTimeMillis();
    // The measured time in seconds, so late ticks don't slow the analysers' fall.
    const auto dt = (double) (now - lastTick) / 1000.0;
    lastTick = now;

    // Copies are needed because the calls below write the new levels into the same vectors.
    const auto oldPost = post, oldPre = pre;
    const dsp::SpectrumAnalyser::Range range { minimumHz, maximumHz };
    if (!post.empty())
        processor.postEqAnalyser().computeMagnitudes (post.data(), post.size(), range, dt);
    // While hidden, the pre-EQ spectrum keeps its last levels and so counts as still.
    if (preVisible && !pre.empty())
        processor.preEqAnalyser().computeMagnitudes (pre.data(), pre.size(), range, dt);

    // One number for all band settings. The band's factor makes equal changes on different bands
    // count differently: band 0 at 1000 Hz, 0 dB and Q 0.7071 adds about 7012, or 8012 when on,
    // and band 1 twice that.
    double bandHash = 0.0;
    for (int i = 0; i < bandCount; ++i)
    {
        const auto s = bandState (i);
        bandHash +=
            (s.frequency * 7.0 + s.type + s.gain * 13.0 + s.q * 17.0 + (isBandOn (i) ? 1000.0 : 0.0)) *
            (i + 1);
    }

    const auto still = [] (const std::vector<float>& a, const std::vector<float>& b)
    {
        // Differences up to 0.02 dB from the last tick count as still. Even the slowest fall, 8
        // dB/s, is about 0.26 dB in 33 ms and gets through.
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs (a[i] - b[i]) > 0.02f)
                return false;
        return true;
    };
    if (still (oldPost, post) && still (oldPre, pre) && bandHash == lastBandHash && preVisible == lastPre)
        return;
    lastBandHash = bandHash;
    lastPre = preVisible;
    ++timerRepaintCount;
    repaint();
}

void CurveView::paintAnalyser (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // At least one column must be more than 6 dB above the floor; with a floor of -72 dB that is
    // above -66 dB.
    const bool heard = post.size() >= 2 && std::any_of (post.begin(), post.end(),
                                                        [this] (float v) { return v > floorDb + 6.0f; });
    // A track that never sounded, or fell silent, shows no spectrum.
    if (heard)
    {
        juce::Path area;
        area.startNewSubPath (0.0f, h);
        for (size_t i = 0; i < post.size(); ++i)
            area.lineTo ((float) i, yOfLevel (post[i]));
        area.lineTo (w, h);
        area.closeSubPath();
        const juce::Colour colour (spectrumColour);
        g.setColour (colour.withAlpha (0.22f));
        g.fillPath (area);
        g.setColour (colour.withAlpha (postEmphasis ? 0.95f : 0.45f));
        g.strokePath (area, juce::PathStrokeType (postEmphasis ? 1.8f : 1.0f));
    }

    if (preVisible && pre.size() >= 2)
    {
        juce::Path outline;
        for (size_t i = 0; i < pre.size(); ++i)
            i == 0 ? outline.startNewSubPath (0.0f, yOfLevel (pre[0]))
                   : outline.lineTo ((float) i, yOfLevel (pre[i]));
        g.setColour (juce::Colour (preColour).withAlpha (0.85f));
        g.strokePath (outline, juce::PathStrokeType (1.3f));
    }
}

// Whatever paintCurves comes to depend on must be added here too, or the view keeps showing the
// old picture.
juce::String CurveView::pictureKey() const
{
    drawing::FaceHash h;
    for (int band = 0; band < bandCount; ++band)
    {
        const auto s = bandState (band);
        h.add ((std::uint64_t) s.type);
        for (const auto v : { s.frequency, s.gain, s.q })
            h.addBits ((float) v);
        h.add (isBandOn (band) ? 1 : 0);
    }
    // Sign-extended before the cast, since hovered is -1 when no handle is under the mouse.
    for (const int v :
         { selected, hovered, spectrumVisible ? 1 : 0, preVisible ? 1 : 0, postEmphasis ? 1 : 0 })
        h.add ((std::uint64_t) (std::int64_t) v);
    h.addBits (floorDb);
    h.addBits ((float) processor.getSampleRate());
    for (const auto* spectrum : { &post, &pre })
        for (const auto v : *spectrum)
            h.addBits (v);
    return juce::String::toHexString ((juce::int64) h.value());
}

// Painter and key go together: paint calls the key function whenever a painter is set, and calling
// an empty std::function throws.
void CurveView::setBackground (std::function<void (juce::Graphics&)> painter,
                               std::function<juce::String()> key)
{
    background = std::move (painter);
    backgroundKey = std::move (key);
    picture.opaque = background != nullptr;
    setOpaque (picture.opaque);
}

void CurveView::paint (juce::Graphics& g)
{
    // Joining the two keys renders the picture again when either the graph or the background
    // changes.
    const auto key = background != nullptr ? pictureKey() + "|" + backgroundKey() : pictureKey();
    picture.paintPixelAligned (g, *this, key, getLocalBounds().toFloat(),
                               [this] (juce::Graphics& target)
                               {
                                   if (background != nullptr)
                                       background (target);
                                   paintCurves (target);
                               },
                               {});
}

// Paints back to front: spectra, grid, single bands, combined response, handles. The rounded clip
// holds for all of them, so handles near the edge are cut off there.
void CurveView::paintCurves (juce::Graphics& g)
{
    juce::Path clip;
    clip.addRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    g.reduceClipRegion (clip);

    if (spectrumVisible)
        paintAnalyser (g);

    const auto white = juce::Colours::white;
    g.setColour (white.withAlpha (0.1f));
    g.strokePath (grid, juce::PathStrokeType (1.0f));
    g.setColour (white.withAlpha (0.22f));
    g.strokePath (zero, juce::PathStrokeType (1.0f));

    // A processor that has not been prepared may report a rate of 0; the curves are then computed
    // for 48 kHz.
    const auto rate = processor.getSampleRate() > 0.0 ? processor.getSampleRate() : 48000.0;
    std::array<dsp::BiquadCoefficients, bandCount> sets {};
    int setCount = 0;
    // Builds a path with one point per column from a function giving dB by column index.
    const auto curveOf = [this] (auto&& dbAt)
    {
        juce::Path path;
        for (size_t i = 0; i < columnHz.size(); ++i)
        {
            const auto y = yOfGain (dbAt (i));
            i == 0 ? path.startNewSubPath (0.0f, y) : path.lineTo ((float) i, y);
        }
        return path;
    };
    for (int band = 0; band < bandCount; ++band)
    {
        if (!isBandOn (band))
            continue;
        const auto s = bandState (band);
        const auto c = dsp::Biquad::designBand (s.type, s.frequency, s.gain, s.q, rate);
        // Left out of the combined response as well, which it would not change. The sets stay
        // packed at the front of the array because setCount advances only for bands that are kept.
        if (passesThrough (c))
            continue;
        sets[(size_t) setCount++] = c;
        const bool isSelected = band == selected;
        g.setColour (white.withAlpha (isSelected ? 0.35f : 0.12f));
        g.strokePath (curveOf ([&] (size_t i) { return bandMagnitudeDb (c, columnHz[i], rate); }),
                      juce::PathStrokeType (isSelected ? 1.4f : 1.0f));
    }

    if (setCount > 0)
        dsp::EqEngine::magnitudeResponse (sets.data(), setCount, columnHz.data(), (int) columnHz.size(),
                                          response.data(), (int) response.size(), rate);
    else
        std::fill (response.begin(), response.end(), 0.0);
    g.setColour (juce::Colour (responseColour));
    g.strokePath (curveOf ([this] (size_t i) { return response[i]; }),
                  juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    for (int band = 0; band < bandCount; ++band)
    {
        const bool isSelected = band == selected, on = isBandOn (band);
        // A plain handle is 12 across less 1.5 on each side, so 9; a selected and hovered one is
        // 18 less 0.5 on each side, so 17.
        const auto diameter = 2.0f * (6.0f + (isSelected ? 2.0f : 0.0f) + (band == hovered ? 1.0f : 0.0f));
        const auto inset = isSelected ? 0.5f : 1.5f;
        const auto box =
            juce::Rectangle<float> (diameter, diameter).withCentre (handlePosition (band)).reduced (inset);
        // Being off outranks selection: a selected band that is off is larger but keeps the faint
        // white.
        g.setColour (!on ? white.withAlpha (0.35f) : isSelected ? juce::Colour (selectedHandle) : white);
        g.fillEllipse (box);
        g.setColour (juce::Colour (handleEdge).withAlpha (0.85f));
        g.drawEllipse (box, 1.2f);
    }
}
} // namespace corvane::eq
