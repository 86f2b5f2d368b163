#pragma once

namespace corvane::dsp
{
/** A tanh saturator whose drive, mix and trim glide over about 20 ms so knob moves never click.
    Processes one or two channels of 32-bit samples in place. */
class SoftDrive
{
public:
    void prepare (double sampleRate);
    /** drive 0..1, mix 0..1, trim -18..+6 dB, clamped; not-a-number gives 0.25, 1 and 0 dB. */
    void setParameters (double drive, double mix, double trimDb);
    void reset();
    /** Audio thread. right may be null. With skip set only the smoothed settings move. */
    void process (float* left, float* right, int count, bool skip);

    double smoothedDrive() const { return drive; }
    double smoothedMix() const { return mix; }
    double smoothedTrimDb() const { return trim; }

private:
    void jumpToTargets();
    void step();

    double driveTarget = 0.25, mixTarget = 1.0, trimTarget = 0.0;
    double drive = 0.25, mix = 1.0, trim = 0.0;
    double k = 1.0;
    // Each cache is valid for the value it was made for; NaN marks it empty.
    double cachedDrive = 0.0, preGain = 1.0, normaliser = 1.0;
    double cachedTrim = 0.0, outputGain = 1.0;
};
} // namespace corvane::dsp
