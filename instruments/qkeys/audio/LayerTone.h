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
        at once. */
    void setParameters (double knob0, double knob1, double knob2, double knob3, double modWheel)
    {
        if (bitsDiffer (knob0, knobs[0]) | bitsDiffer (knob1, knobs[1]) | bitsDiffer (knob2, knobs[2]) |
            bitsDiffer (knob3, knobs[3]) | bitsDiffer (modWheel, wheel))
            setKnobs (knob0, knob1, knob2, knob3, modWheel);
    }

    /** In place, both channels. */
    void process (float* left, float* right, int count)
    {
        if (!idle())
            processActive (left, right, count);
    }

    void reset();

    /** True when every part is idle, so process returns at once. One cached flag. */
    bool idle() const { return resting; }

    /** Each note-on of the layer: the hammer accent starts at full and falls from there. */
    void noteStarted()
    {
        noteTrigger = 1.0;
        resting = resting & !hammerOn;
    }

    double shelfDb() const { return shelfCurrentDb; }
    double motionDepth() const { return motionCurrent; }
    const dsp::ToneStage& toneStage() const { return tone; }
    const dsp::LevelStage& roomStage() const { return room; }

private:
    bool partsIdle() const
    {
        return !(tone.tiltActive() || tone.filterActive() || room.reverbActive() ||
                 room.reflectionsActive() || room.widthActive() || shelfActive || motionActive);
    }
    CORVANE_QKEYS_RARE void setKnobs (double knob0, double knob1, double knob2, double knob3,
                                      double modWheel);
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
    // Every part idle and no accent falling, as of the last change; hammerAmount > 0.
    bool resting = true, hammerOn = false;
};
} // namespace corvane::qkeys
