/*
 * Turns key presses into guitar notes in one of two ways and picks an articulation for them. With
 * the pattern off, handleNote passes a key straight to strums; with it on, handleNote only records
 * which keys are down, and runPattern plays them when clock reports a step. Both ways go through
 * chooseArticulation, while lastNoteOn holds start times for spotting fast repeats. Notes a
 * pattern starts are listed in patternNotes until the clock's note-off releases them. Chance
 * decisions share one random generator that prepare reseeds, so adding, removing or reordering a
 * draw changes all later ones.
 */
#include "instruments/guitar/Player.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::guitar
{
namespace
{
// A key never played counts as played long ago, so the first note is no fast repeat.
constexpr std::int64_t longAgo = std::numeric_limits<std::int64_t>::min() / 4;
} // namespace

// Fills out with a chord in ascending order and returns its size: five notes for voicing 0, three
// otherwise, so out needs room for five. Out-of-range arguments are clamped to the nearest choice.
int buildChord (int chord, int inversion, int voicing, int* out)
{
    static constexpr std::array<int, 6> rootOffsets { 0, 9, 5, 7, 4, 2 };
    chord = std::clamp (chord, 0, 5);
    inversion = std::clamp (inversion, 0, 2);
    voicing = std::clamp (voicing, 0, 2);
    const bool minor = chord == 1 || chord == 4 || chord == 5;
    const int offset = rootOffsets[(std::size_t) chord];
    // Keeps roots between 43 and 53: offset 5 stays at 53, while 7 would give 55 and drops to 43.
    int root = offset + 48;
    if (root > 54)
        root = offset + 36;
    // Lowers the third by a semitone for minor chords, so 4 becomes 3 and 16 becomes 15.
    const int m = minor ? -1 : 0;

    std::array<int, 8> notes {};
    int count = 0;
    if (voicing == 0)
        for (int interval : { 0, 7, 12, 16 + m, 19 })
            notes[(std::size_t) count++] = root + interval;
    else if (voicing == 1)
        for (int interval : { 0, 4 + m, 7 })
            notes[(std::size_t) count++] = root + interval;
    else
        for (int interval : { 0, 7, 16 + m })
            notes[(std::size_t) count++] = root + interval;

    // Each pass lifts the lowest note an octave and brings the next to the front: 0, 4, 7 becomes
    // 4, 7, 12. The sort is still needed, because in the five-note voicing a root raised to 12
    // lands below 16 and 19.
    for (int i = 0; i < inversion; ++i)
    {
        notes[0] += 12;
        std::rotate (notes.begin(), notes.begin() + 1, notes.begin() + count);
    }
    std::sort (notes.begin(), notes.begin() + count);
    std::copy (notes.begin(), notes.begin() + count, out);
    return count;
}

void Player::prepare (double rate)
{
    sampleRate = rate;
    strums.setSampleRate (rate);
    clock.prepare (rate);
    reset();
    now = 0;
    // The constant is a quarter of the minimum, not the minimum itself, so subtracting it from a
    // time cannot overflow.
    lastNoteOn.fill (longAgo);
    // A host preparing again starts the song over: the same notes must play the same way.
    random = Xorshift { seed };
    strums.reseed();
}

// Leaves now, lastNoteOn and random alone; prepare restarts those itself.
void Player::reset()
{
    strums.reset();
    clock.reset();
    clearHeld();
    patternCount = 0;
    stepCounter = 0;
    ghostCounter = 0;
}

void Player::clearHeld()
{
    for (std::size_t key = 0; key < held.size(); ++key)
    {
        held[key].store (false, relaxed);
        patternHeld[key].store (false, relaxed);
    }
}

// Unlike reset, keeps the clock and both counters, so a pattern carries on from its place.
void Player::stopAll()
{
    clearHeld();
    strums.reset();
    patternCount = 0;
}

// Switching on keeps the held flags, so keys already down feed the pattern at once. Switching off
// clears them, so they do not make the next played note legato.
void Player::patternToggled (bool nowOn)
{
    clock.reset();
    strums.reset();
    patternCount = 0;
    stepCounter = 0;
    if (!nowOn)
        clearHeld();
}

void Player::handleNote (const EngineSettings& settings, bool isNoteOn, int note, int velocity, int position)
{
    if (note < 0 || note > 127)
        return;
    const auto key = (std::size_t) note;
    if (!isNoteOn)
    {
        held[key].store (false, relaxed);
        patternHeld[key].store (false, relaxed);
        // With a pattern on, the key only leaves the held set; its notes end at the clock's
        // note-off.
        if (!settings.patternPlay)
            strums.noteOff (note, position);
        return;
    }
    const int v = std::clamp (roundHalfAway (velocity * settings.velocityScale), 1, 127);
    // Legato means some other key is still down; the key itself is skipped, so a repeated note-on
    // does not count.
    bool legato = false;
    for (std::size_t k = 0; k < held.size(); ++k)
        legato = legato || (k != key && held[k].load (relaxed));
    held[key].store (true, relaxed);
    patternHeld[key].store (true, relaxed);
    if (settings.patternPlay)
        return;
    const std::int64_t at = now + position;
    // Gap since this key last started: 4800 samples at 48000 Hz give 100 ms, short enough for the
    // automatic palm mute.
    const double repeatMs = (double) (at - lastNoteOn[key]) / sampleRate * 1000.0;
    lastNoteOn[key] = at;
    strums.addPending (note, v, position, chooseArticulation (settings, note, v, repeatMs, legato));
}

// Velocity has first say, then palm mute, then legato; the later two act only while the choice
// still equals the base.
int Player::chooseArticulation (const EngineSettings& settings, int note, int v, double repeatMs, bool legato)
{
    const int base = settings.baseArticulation;
    int r = base;
    if (settings.velArticulation)
    {
        if (v < 25)
            r = settings.softArticulation >= 0   ? settings.softArticulation
                : settings.muteArticulation >= 0 ? settings.muteArticulation
                                                 : base;
        else if (v <= 45)
            r = settings.muteArticulation >= 0 ? settings.muteArticulation : base;
    }
    // The draw comes last, so it is taken only when the other conditions hold. A palmMute of 30
    // mutes when the draw is below 0.3.
    if (r == base && settings.autoPalmMute && settings.muteArticulation >= 0 && repeatMs < 170.0)
        r = settings.palmMute / 100.0 > random.unit() ? settings.muteArticulation : base;
    if (settings.playMode == 3 && settings.realistic && legato && settings.legatoArticulation >= 0 &&
        r == base)
        r = settings.legatoArticulation;
    // Articulations 1 to 7 have a key range; outside it the note falls back to 0, not to the base.
    if (r >= 1 && r <= 7)
    {
        const auto i = (std::size_t) r;
        if (note < settings.articulationLowKey[i] || note > settings.articulationHighKey[i])
            return 0;
    }
    return r;
}

// The clock's note-off releases only what is listed here, so whatever a pattern sounds must be
// passed in.
void Player::remember (int note)
{
    if (patternCount < patternCapacity)
        patternNotes[(std::size_t) patternCount++] = note;
}

void Player::playPatternNote (const EngineSettings& settings, int note, int v, int offset, bool down)
{
    const auto key = (std::size_t) note;
    const std::int64_t at = now + offset;
    const double repeatMs = (double) (at - lastNoteOn[key]) / sampleRate * 1000.0;
    lastNoteOn[key] = at;
    const int art = chooseArticulation (settings, note, v, repeatMs, false);
    strums.strumSorted (&note, 1, v, offset, down, art);
    remember (note);
    // The added octave takes the same articulation at seven tenths of the velocity, 100 giving 70.
    if (settings.octaveChance > 0.0 && random.unit() * 100.0 < settings.octaveChance && note + 12 < 128)
    {
        const int octave = note + 12;
        strums.strumSorted (&octave, 1, std::max (1, v * 7 / 10), offset, down, art);
        remember (octave);
    }
}

void Player::runPattern (const EngineSettings& settings, int n, const dsp::StepSequencer::HostPosition& host)
{
    if (!settings.patternPlay || n <= 0)
        return;
    for (int step = 0; step < 8; ++step)
    {
        const int velocity = settings.stepVelocity[(std::size_t) step];
        // A rest is stored as 1 and sounding steps start at 2, so the event loop can tell a rest
        // and may put a ghost note there. The eight steps are written twice to fill sixteen.
        const int stored = velocity < 1 ? 1 : std::clamp (velocity, 2, 127);
        clock.setStep (0, step, stored);
        clock.setStep (0, step + 8, stored);
    }
    dsp::StepSequencer::Settings clockSettings;
    clockSettings.playing = true;
    clockSettings.syncToHost = settings.syncToHost;
    clockSettings.tempoBpm = settings.tempo;
    clockSettings.swingPercent = settings.swing;
    clockSettings.laneCount = 1;
    clockSettings.gate = settings.gate;
    clockSettings.stepsPerBeat = std::clamp (settings.stepsPerBeat, 1, 8);
    const int eventCount = clock.process (n, clockSettings, host, clockEvents.data(), clockEventCapacity);

    std::array<int, 16> notes {};
    int count = 0;
    // Scanning upwards leaves held keys sorted, lowest first. The chord from the settings steps in
    // only when no key is down.
    for (int key = 0; key < 128 && count < 16; ++key)
        if (held[(std::size_t) key].load (relaxed))
            notes[(std::size_t) count++] = key;
    if (count == 0)
        for (int i = 0; i < std::clamp (settings.chordNoteCount, 0, 8); ++i)
        {
            const int note = settings.chordNotes[(std::size_t) i];
            if (note >= 0 && note < 128)
                notes[(std::size_t) count++] = note;
        }

    for (int e = 0; e < eventCount; ++e)
    {
        const auto& event = clockEvents[(std::size_t) e];
        const int offset = std::clamp ((int) event.offset, 0, std::max (n - 1, 0));
        // Comes before the empty check, so notes still ring off after the last key is released.
        if (event.noteOff)
        {
            for (int i = 0; i < patternCount; ++i)
                strums.noteOff (patternNotes[(std::size_t) i], offset);
            patternCount = 0;
            continue;
        }
        if (count == 0)
            continue;
        if (event.velocity < 2)
        {
            if (settings.ghostArticulation >= 0 && random.unit() * 100.0 < settings.ghostChance * 0.9)
            {
                const int note = notes[(std::size_t) (ghostCounter++ % count)];
                // A draw of 0.5 gives velocity 25.
                const int velocity = 18 + (int) std::floor (random.unit() * 14.0);
                strums.strumSorted (&note, 1, velocity, offset, true, settings.ghostArticulation);
                remember (note);
            }
            continue;
        }
        const int v = std::clamp (roundHalfAway (event.velocity * settings.velocityScale), 2, 127);
        const bool down = settings.downOnly || stepCounter % 2 == 0;
        const auto c = (std::int64_t) count;
        int note = notes[0];
        switch (settings.patternMode)
        {
            case 1:
                note = notes[(std::size_t) (stepCounter % c)];
                break;
            case 2:
            {
                // Up and down without repeating the ends: four notes have period 6 and play 0, 1,
                // 2, 3, 2, 1. The floor of 1 avoids a modulo by zero with a single note.
                const std::int64_t p = std::max<std::int64_t> (1, 2 * c - 2);
                std::int64_t i = stepCounter % p;
                if (i >= c)
                    i = p - i;
                note = notes[(std::size_t) i];
                break;
            }
            case 3:
                // The first note alternates with the others in turn: four notes play 0, 1, 0, 2,
                // 0, 3.
                note = stepCounter % 2 == 0 || count == 1
                           ? notes[0]
                           : notes[(std::size_t) (1 + (stepCounter / 2) % std::max<std::int64_t> (1, c - 1))];
                break;
            case 4:
                note = notes[(std::size_t) (c - 1 - stepCounter % c)];
                break;
            case 6:
                note = notes[(std::size_t) (count - 1)];
                break;
            default:
                break;
        }
        // The remaining modes strum the whole chord. Its articulation is judged by the first note,
        // and the huge repeat time keeps automatic palm mute out.
        if (settings.patternMode <= 0 || settings.patternMode > 6)
        {
            const int art = chooseArticulation (settings, notes[0], v, 1.0e9, false);
            strums.strum (notes.data(), count, v, offset, down, art, nullptr, 0);
            for (int i = 0; i < count; ++i)
                remember (notes[(std::size_t) i]);
            const int top = notes[(std::size_t) (count - 1)] + 12;
            if (settings.octaveChance > 0.0 && random.unit() * 100.0 < settings.octaveChance && top < 128)
            {
                strums.strumSorted (&top, 1, std::max (1, v * 7 / 10), offset, down, art);
                remember (top);
            }
        }
        else
        {
            playPatternNote (settings, note, v, offset, down);
        }
        // Rests and steps without notes skip this, so stroke direction and note order follow
        // sounded steps only.
        ++stepCounter;
    }
}
} // namespace corvane::guitar
