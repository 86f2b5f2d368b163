/*
 * Works out which notes of a pattern, looped or not, show inside a window of a clip, and returns
 * at most a given number of them in order of start. Notes are filtered and sorted first, since the
 * later counting searches them by start. For loops, repetitions are numbered by arithmetic and
 * only the picked ones are built, so the cost doesn't grow with the number of passes.
 */
#include "app/views/arrange/PatternNoteOccurrences.h"

#include "app/views/arrange/ArrangeGeometry.h"

#include <algorithm>
#include <limits>

namespace mirelo
{
// Maps a pattern tick to its first position in a clip that begins offset ticks into the pattern.
// With offset 960 and length 3840, tick 1200 lands at 240. Tick 480 comes round at 480 + 3840 -
// 960 = 3360 when looping and has no position otherwise.
std::optional<juce::int64> patternNoteClipPosition (juce::int64 tick, juce::int64 offset,
                                                    juce::int64 patternLength, bool loop)
{
    if (tick >= offset)
        return tick - offset;
    if (!loop || tick > std::numeric_limits<juce::int64>::max() - patternLength)
        return std::nullopt;
    return tick + patternLength - offset;
}

namespace
{
NoteOccurrence occurrenceAt (const PreviewNote& note, juce::int64 start, juce::int64 clipLength)
{
    // Comparing the length with the room left avoids an overflow in start + length for very long
    // notes. A note of 100 at 950 in a clip of 1000 ends at 1000.
    const auto end = note.length > clipLength - start ? clipLength : start + note.length;
    return { start, end, note.pitch };
}

std::vector<NoteOccurrence> thinned (const std::vector<NoteOccurrence>& all, juce::int64 keep)
{
    std::vector<NoteOccurrence> kept;
    for (const auto index : pickEvenlySpaced ((juce::int64) all.size(), keep))
        kept.push_back (all[(size_t) index]);
    return kept;
}
} // namespace

std::vector<NoteOccurrence> collectPatternNoteOccurrences (std::vector<PreviewNote> notes,
                                                           juce::int64 patternLength, juce::int64 clipLength,
                                                           bool loop, juce::int64 windowStart,
                                                           juce::int64 windowEnd, juce::int64 limit)
{
    if (clipLength < 1 || limit <= 0)
        return {};
    const auto w0 = std::clamp<juce::int64> (windowStart, 0, clipLength);
    // A window that ends before it starts collapses to an empty one here.
    const auto w1 = std::clamp<juce::int64> (windowEnd, w0, clipLength);
    if (w0 == w1)
        return {};
    const auto P = patternLength;
    notes.erase (std::remove_if (notes.begin(), notes.end(),
                                 [&] (const PreviewNote& n) {
                                     // In a loop, requiring a positive P and starts below it keeps
                                     // the divisions by P valid and gives each note one start per
                                     // pass.
                                     return n.start < 0 || n.start >= clipLength || n.length < 1 ||
                                            (loop && (P < 1 || n.start >= P));
                                 }),
                 notes.end());
    std::stable_sort (notes.begin(), notes.end(),
                      [] (const auto& a, const auto& b) { return a.start < b.start; });

    std::vector<NoteOccurrence> result;
    if (!loop)
    {
        std::vector<NoteOccurrence> visible;
        for (const auto& note : notes)
        {
            const auto occurrence = occurrenceAt (note, note.start, clipLength);
            if (occurrence.start < w1 && occurrence.end > w0)
                visible.push_back (occurrence);
        }
        result = thinned (visible, limit);
    }
    else
    {
        // Notes that began before the window but still sound in it are gathered separately, as the
        // numbering below covers starts inside the window.
        std::vector<NoteOccurrence> carried;
        for (const auto& note : notes)
        {
            if (note.start >= w0)
                continue;
            // The latest repetition starting before w0. With P 100, a note at 30 and w0 250, this
            // is 249 - (219 % 100) = 230.
            const auto start = w0 - 1 - ((w0 - 1 - note.start) % P);
            const auto occurrence = occurrenceAt (note, start, clipLength);
            if (occurrence.end > w0)
                carried.push_back (occurrence);
        }
        std::stable_sort (carried.begin(), carried.end(),
                          [] (const auto& a, const auto& b) { return a.start < b.start; });
        // Carried notes get at most an eighth of the limit, and never more than 128, which leaves
        // room for notes starting in the window. A limit below 8 drops them altogether.
        result = thinned (carried, std::min<juce::int64> (limit / 8, 128));

        // Number the repetitions that start inside the window without listing them.
        const auto count = (juce::int64) notes.size();
        const auto firstAtOrAfter = [&] (juce::int64 position)
        {
            return (juce::int64) (std::lower_bound (notes.begin(), notes.end(), position,
                                                    [] (const PreviewNote& n, juce::int64 p)
                                                    { return n.start < p; }) -
                                  notes.begin());
        };
        // Take P 100, window 250 to 460 and notes at 10, 30 and 70. The passes run from 2 to 4,
        // from and to are both 2, and total is 1 + 3 + 2 = 6: starts 270, 310, 330, 370, 410 and
        // 430.
        const auto pass0 = w0 / P;
        const auto pass1 = (w1 - 1) / P;
        const auto from = firstAtOrAfter (w0 % P);
        // Using w1 % P instead would give 0 for a window ending exactly on a pass boundary and
        // lose that whole pass.
        const auto to = firstAtOrAfter ((w1 - 1) % P + 1); // one past the last note of the final pass
        juce::int64 total = 0;
        if (pass0 == pass1)
            total = std::max<juce::int64> (0, to - from);
        else
            total = (count - from) + (pass1 - pass0 - 1) * count + to;

        // Turns a repetition's number into its pass and note index. In the example above, number 4
        // becomes 3 after the partial first pass, so it is pass 2 + 1 + 1 = 4, index 0, which
        // starts at 410.
        const auto noteAt = [&] (juce::int64 number) -> std::pair<juce::int64, juce::int64>
        {
            if (pass0 == pass1 || number < count - from)
                return { pass0, from + number };
            number -= count - from;
            return { pass0 + 1 + number / count, number % count };
        };
        const auto room = limit - (juce::int64) result.size();
        for (const auto number : pickEvenlySpaced (total, room))
        {
            const auto [pass, index] = noteAt (number);
            result.push_back (
                occurrenceAt (notes[(size_t) index], pass * P + notes[(size_t) index].start, clipLength));
        }
    }
    // Stable, so notes with equal starts keep the order in which they were collected.
    std::stable_sort (result.begin(), result.end(),
                      [] (const auto& a, const auto& b) { return a.start < b.start; });
    if ((juce::int64) result.size() > limit)
        result.resize ((size_t) limit);
    return result;
}
} // namespace mirelo
