/*
 * Turns wheel events and playhead positions into scroll and zoom values. A wheel event edits the
 * caller's ArrangeScroll in place and clamps it afterwards, while following the playhead only
 * returns a new left edge. Zoom is held in pixels per quarter note, so conversions to ticks go
 * through ppq.
 */
#include "app/views/arrange/ArrangeNavigation.h"

#include <cmath>

namespace mirelo
{
namespace
{
int divisorPpq (int ppq)
{
    // Keeps the divisions by ppq away from zero and negative values.
    return ppq < 2 ? 1 : ppq;
}
} // namespace

double smallestArrangeZoom (int laneWidth, const TempoMap& tempo)
{
    auto beats = tempo.secondsToTicks (600.0) / divisorPpq (tempo.getPpq());
    // The fallback is ten minutes at 120 beats per minute: 600 seconds times 2 beats.
    if (!std::isfinite (beats) || beats <= 0.0)
        beats = 1200.0;
    return std::min (arrangeMaxZoom, std::max (laneWidth, 1) / beats);
}

bool applyArrangeWheel (ArrangeScroll& scroll, const ArrangeWheel& wheel, juce::Rectangle<int> ruler,
                        juce::Rectangle<int> laneArea, int contentHeight, int ppq, double smallestZoom)
{
    if (wheel.delta == 0.0f)
        return false;
    const auto q = divisorPpq (ppq);
    if (ruler.contains (wheel.pointer) || wheel.ctrl)
    {
        // A pointer left of the lanes zooms around their left edge, one beyond the right around
        // the right edge.
        const auto anchorX = wheel.pointer.x < laneArea.getX()
                                 ? laneArea.getX()
                                 : std::min (wheel.pointer.x, laneArea.getRight());
        const auto offset = (double) std::max (0, anchorX - laneArea.getX());
        const auto anchorTicks = std::llround (offset / (scroll.pixelsPerBeat / q));
        const auto factor = wheel.delta > 0.0f ? 1.12 : 0.89;
        // The inner clamp keeps the lower bound from exceeding the upper, which std::clamp
        // requires.
        const auto newZoom = std::clamp (scroll.pixelsPerBeat * factor,
                                         std::clamp (smallestZoom, 0.0, arrangeMaxZoom), arrangeMaxZoom);
        scroll.pixelsPerBeat = newZoom;
        // Keeps the tick under the pointer in place. At offset 100 and ppq 960, zoom 10 puts 9600
        // ticks left of the pointer and zoom 11.2 puts 8571 there, so the scroll grows by 1029.
        scroll.scrollTick = std::max<juce::int64> (0, scroll.scrollTick + anchorTicks -
                                                          std::llround (offset / (newZoom / q)));
    }
    else if (wheel.shift)
        scroll.scrollTick =
            std::max<juce::int64> (0, scroll.scrollTick - std::llround ((double) q * wheel.delta * 2.0));
    else
        scroll.scrollY -= (int) std::nearbyint (wheel.delta * 120.0);

    scroll.scrollTick = std::max<juce::int64> (0, scroll.scrollTick);
    // Content shorter than the lane area leaves 0 as the only position.
    scroll.scrollY = std::clamp (scroll.scrollY, 0, std::max (0, contentHeight - laneArea.getHeight()));
    return true;
}

juce::int64 followPlayheadScroll (juce::int64 scrollTick, double playTicks, int laneWidth,
                                  double pixelsPerBeat, int ppq)
{
    // Width times ppq over zoom, so a page that is a whole number of ticks does not lose one.
    const auto ticks = (double) std::max (laneWidth, 1) * divisorPpq (ppq) / pixelsPerBeat;
    // At least one tick, so the modulo below never divides by zero.
    const auto page = std::isfinite (ticks) ? std::max<juce::int64> (1, (juce::int64) std::floor (ticks)) : 1;
    const auto p = std::isfinite (playTicks) ? std::max<juce::int64> (0, (juce::int64) playTicks) : 0;
    auto s = std::max<juce::int64> (0, scrollTick);
    // A playhead inside the current page leaves the scroll alone, even when it is not page
    // aligned. With a page of 1000 and scroll 0, a playhead at 2500 moves the scroll to 2000.
    if (p < s || p - s >= page)
        s = p - p % page;
    return s;
}
} // namespace mirelo
