/*
 * Turns the knobs and the wheel into targets, then runs one layer's stereo signal in place through
 * tone, shelf, accent and pan, adding the room send last. New values wait behind a pending flag
 * until the next block or read applies them, so targets do not move in the middle of a block. The
 * shelf and the pan glide to their targets sample by sample and drop their active flags once back
 * at neutral. Applying values and finishing a block both recompute the resting flag, which lets
 * process return at once.
 */
#include "instruments/qkeys/audio/LayerTone.h"

#include "instruments/qkeys/audio/FiniteSamples.h"

#include <algorithm>
#include <cmath>

namespace corvane::qkeys
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double idleDb = 0.0001;
constexpr double idleDepth = 0.0001;
constexpr double motionHz = 0.35;

double clamp01 (double value)
{
    // The finite test comes first because std::clamp would hand a NaN straight back.
    return std::isfinite (value) ? std::clamp (value, 0.0, 1.0) : 0.0;
}
} // namespace

LayerTone::LayerTone (int index)
    : layerIndex (index)
{
    tone.setParameters ({ 0.5, 0, 20000.0, 0.2 });
    room.setParameters ({ -60.0, -60.0, 100.0, 0 });
    smoothing = 1.0 - std::exp (-1.0 / (0.02 * rate));
    setLayer (index);
}

void LayerTone::setLayer (int index)
{
    settle();
    layerIndex = index;
    // One-pole coefficient for the layer's corner; at 48000 Hz, 180 Hz gives about 0.023 and 5000
    // Hz about 0.48.
    shelfCoefficient = 1.0 - std::exp (-twoPi * (layerIndex == 0 ? 180.0 : 5000.0) / rate);
    applySettings();
    reset();
}

void LayerTone::prepare (double sampleRate, int blockSize)
{
    settle();
    rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    smoothing = 1.0 - std::exp (-1.0 / (0.02 * rate));
    // A 15 ms time constant: an accent falls from 1 to the 0.0001 cutoff in about 138 ms.
    decayFactor = std::exp (-1.0 / (0.015 * rate));
    const auto size = static_cast<size_t> (std::max (1, blockSize));
    tone.prepare (rate, static_cast<int> (size));
    room.prepare (rate, static_cast<int> (size));
    sendLeft.assign (size, 0.0f);
    sendRight.assign (size, 0.0f);
    // Run last, since the shelf coefficient depends on the new rate; it also clears the old signal
    // state.
    setLayer (layerIndex);
}

void LayerTone::applyPending()
{
    pending = false;
    applySettings();
}

void LayerTone::applySettings()
{
    tone.setParameters ({ knobs[0], 0, 20000.0, 0.2 });

    if (layerIndex == 0)
    {
        // Knob 0.5 is flat; 0 gives -5 dB and 1 gives +5 dB.
        shelfTargetDb = (clamp01 (knobs[1]) - 0.5) * 10.0;
        hammerAmount = clamp01 (knobs[2]);
        // Zero parks the send at -60 dB; just above zero it starts near -30 dB, 0.5 gives -15 dB
        // and 1 gives 0 dB.
        const auto roomDb = knobs[3] > 0.0 ? clamp01 (knobs[3]) * 100.0 * 0.3 - 30.0 : -60.0;
        room.setParameters ({ roomDb, -60.0, 100.0, 2 });
        motionTarget = 0.0;
    }
    else
    {
        shelfTargetDb = clamp01 (knobs[3]) * 6.0;
        motionTarget = clamp01 (std::max (knobs[1], wheel)) * 0.35;
        hammerAmount = 0.0;
    }

    // A shelf that was idle starts its glide from 0 dB, so it enters without a step; one already
    // active glides on from where it is.
    if (!shelfActive && std::abs (shelfTargetDb) > idleDb)
    {
        shelfActive = true;
        shelfCurrentDb = 0.0;
    }
    if (!motionActive && motionTarget > idleDepth)
    {
        motionActive = true;
        motionCurrent = 0.0;
    }
    hammerOn = hammerAmount > 0.0;
    updateResting();
}

void LayerTone::reset()
{
    settle();
    tone.reset();
    room.reset();
    // Current values jump to their targets here, so no glide follows a reset.
    shelfCurrentDb = shelfTargetDb;
    shelfState = {};
    noteTrigger = 0.0;
    motionPhase = 0.0;
    motionCurrent = motionTarget;
    shelfActive = std::abs (shelfTargetDb) > idleDb;
    motionActive = motionTarget > idleDepth;
    updateResting();
}

void LayerTone::processActive (float* left, float* right, int count)
{
    if (pending)
    {
        // The new values may leave every part idle, in which case the block passes through
        // untouched.
        applyPending();
        if (resting)
            return;
    }
    zeroNonFinite (left, right, count);
    // Before prepare the buffers are empty, and a piece length of 0 would keep the loop below from
    // advancing.
    if (sendLeft.empty())
        return;

    const auto piece = static_cast<int> (sendLeft.size());
    for (int done = 0; done < count; done += piece)
        processPiece (left + done, right + done, std::min (piece, count - done));
    updateResting();
}

void LayerTone::processPiece (float* left, float* right, int count)
{
    const bool roomSend =
        layerIndex == 0 && (room.reverbActive() || room.reflectionsActive() || room.widthActive());
    if (roomSend)
    {
        std::copy (left, left + count, sendLeft.data());
        std::copy (right, right + count, sendRight.data());
        room.process (sendLeft.data(), sendRight.data(), count);
        // Taking the dry input off leaves just what the room added; it is fed from the signal
        // ahead of the tone and the accent.
        for (int i = 0; i < count; ++i)
        {
            sendLeft[(size_t) i] -= left[i];
            sendRight[(size_t) i] -= right[i];
        }
    }

    tone.process (left, right, count);

    const bool layerA = layerIndex == 0;
    const bool hammer = layerA && hammerAmount > 0.0;
    // The pan's sine follows a rotation by the phase's fixed step, seeded from the phase itself each
    // piece: a sine per sample cost more than the rest of the layer's own work.
    const double turn = twoPi * motionHz / rate;
    const double stepSin = std::sin (turn), stepCos = std::cos (turn);
    double sine = 0.0, cosine = 1.0;
    if (motionActive)
    {
        sine = std::sin (twoPi * motionPhase);
        cosine = std::cos (twoPi * motionPhase);
    }
    for (int i = 0; i < count; ++i)
    {
        double l = left[i], r = right[i];

        if (shelfActive)
        {
            shelfCurrentDb += (shelfTargetDb - shelfCurrentDb) * smoothing;
            // Once the glide has settled the gain stays the same, so it is worked out only on a change.
            if (shelfCurrentDb != shelfGainDb)
            {
                shelfGainDb = shelfCurrentDb;
                shelfGain = std::pow (10.0, shelfCurrentDb / 20.0);
            }
            const auto g = shelfGain;
            // The state holds the band below the corner and the input minus the state the rest, so
            // a gain of 1 adds back up to the input. Layer A scales the low part, layer B the high
            // part.
            shelfState[0] += (l - shelfState[0]) * shelfCoefficient;
            shelfState[1] += (r - shelfState[1]) * shelfCoefficient;
            if (layerA)
            {
                l = shelfState[0] * g + (l - shelfState[0]);
                r = shelfState[1] * g + (r - shelfState[1]);
            }
            else
            {
                l = shelfState[0] + (l - shelfState[0]) * g;
                r = shelfState[1] + (r - shelfState[1]) * g;
            }
            // Both must be near zero: a glide from -5 to +5 dB passes through 0 and has to keep
            // running.
            if (std::abs (shelfTargetDb) <= idleDb && std::abs (shelfCurrentDb) <= idleDb)
                shelfActive = false;
        }

        if (hammer && noteTrigger > 0.0001)
        {
            // At full hammer a fresh note is tripled, about +9.5 dB; at 0.5 it is doubled.
            const auto gain = 1.0 + 2.0 * hammerAmount * noteTrigger;
            l *= gain;
            r *= gain;
            noteTrigger *= decayFactor;
        }

        if (motionActive)
        {
            motionCurrent += (motionTarget - motionCurrent) * smoothing;
            motionPhase += motionHz / rate;
            if (motionPhase >= 1.0)
                motionPhase -= 1.0;
            const auto turned = sine * stepCos + cosine * stepSin;
            cosine = cosine * stepCos - sine * stepSin;
            sine = turned;
            const auto s = sine;
            // Opposite signs move level between the sides: at the full depth of 0.35 the sine's
            // peak gives 1.35 left and 0.65 right.
            l *= 1.0 + s * motionCurrent;
            r *= 1.0 - s * motionCurrent;
            if (motionTarget <= idleDepth && motionCurrent <= idleDepth)
                motionActive = false;
        }

        if (roomSend)
        {
            l += sendLeft[(size_t) i];
            r += sendRight[(size_t) i];
        }

        left[i] = static_cast<float> (l);
        right[i] = static_cast<float> (r);
    }
}
} // namespace corvane::qkeys
