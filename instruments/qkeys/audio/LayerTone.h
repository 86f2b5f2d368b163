#pragma once

#include "dsp/room/RoomStage.h"
#include "dsp/tone/ToneStage.h"
#include "instruments/qkeys/audio/FiniteSamples.h"

#include <array>
#include <vector>

namespace corvane::qkeys
{
/** The tone of one layer, from its four macro knobs and the mod wheel. Both layers tilt with knob 0.
    Layer A: a low shelf below 180 Hz ("body", knob 1), an accent at each note's onset ("hammer",
    knob 2) and a parallel room send ("space", knob 3). Layer B: auto-pan ("motion", knob 1 or the
    wheel) and a high shelf above 5 kHz ("shine", knob 3). Every part is skipped while idle.
    Audio thread, except prepare; allocates nothing there. */
class LayerTone
{
public:
    explicit LayerTone (int layerIndex = 0);

    /** 0 for layer A, 1 for layer B. Not on the audio thread. */
    void setLayer (int layerIndex);
    int layer() const { return layerIndex; }

    /** Rates not above 0 run as 48000; chunks of any length are worked in pieces of the block size. */
    void prepare (double sampleRate, int blockSize);

    /** Once per block: the knobs 0..1 and the mod wheel 0..1. A repeat of the last values returns
        at once; new ones are kept and applied by the next process or by any read below (values given
        again before then replace them). */
    void setParameters (double knob0, double knob1, double knob2, double knob3, double modWheel)
    {
        // No call on either path, so a caller that goes on to process needs no saved registers.
        if (bitsDiffer (knob0, knobs[0]) | bitsDiffer (knob1, knobs[1]) | bitsDiffer (knob2, knobs[2]) |
            bitsDiffer (knob3, knobs[3]) | bitsDiffer (modWheel, wheel))
        {
            knobs = { knob0, knob1, knob2, knob3 };
            wheel = modWheel;
            pending = true;
            resting = false;
        }
    }

    /** In place, both channels. */
    void process (float* left, float* right, int count)
    {
        // With the count in the test the compiler reads the channels only past it, not ahead of it
        // on the idle path. An empty call leaves pending values to the next call or read.
        if (!resting && (count > 0))
            processActive (left, right, count);
    }

    void reset();

    /** True when every part is idle, so process returns at once. */
    bool idle()
    {
        settle();
        return resting;
    }

    /** Each note-on of the layer: the hammer accent starts at full and falls from there. */
    void noteStarted()
    {
        settle();
        noteTrigger = 1.0;
        resting = resting & !hammerOn;
    }

    // Each read applies values still pending first.
    double shelfDb()
    {
        settle();
        return shelfCurrentDb;
    }
    double motionDepth()
    {
        settle();
        return motionCurrent;
    }
    const dsp::ToneStage& toneStage()
    {
        settle();
        return tone;
    }
    const dsp::LevelStage& roomStage()
    {
        settle();
        return room;
    }

private:
    bool partsIdle() const
    {
        return !(tone.tiltActive() || tone.filterActive() || room.reverbActive() ||
                 room.reflectionsActive() || room.widthActive() || shelfActive || motionActive);
    }
    void settle()
    {
        if (pending)
            applyPending();
    }
    CORVANE_QKEYS_RARE void applyPending();
    void applySettings();
    void updateResting() { resting = partsIdle() & !(hammerOn & (noteTrigger > 0.0001)); }
    void processActive (float* left, float* right, int count);
    void processPiece (float* left, float* right, int count);

    int layerIndex = 0;
    double rate = 48000.0;
    double smoothing = 0.0;
    std::array<double, 4> knobs { 0.5, 0.5, 0.0, 0.0 };
    double wheel = 0.0;

    dsp::ToneStage tone;
    dsp::LevelStage room;

    double shelfCurrentDb = 0.0, shelfTargetDb = 0.0;
    std::array<double, 2> shelfState {};
    bool shelfActive = false;
    double shelfCoefficient = 0.0;
    double shelfGainDb = 0.0, shelfGain = 1.0; // the gain last worked out, for that level

    double noteTrigger = 0.0, decayFactor = 0.0, hammerAmount = 0.0;

    double motionCurrent = 0.0, motionTarget = 0.0, motionPhase = 0.0;
    bool motionActive = false;

    std::vector<float> sendLeft, sendRight;
    // Every part idle and no accent falling, as of the last change, and nothing pending; hammerAmount
    // > 0; knobs and wheel given but not yet applied.
    bool resting = true, hammerOn = false, pending = false;
};
} // namespace corvane::qkeys
