#pragma once

#include "dsp/biquad/Biquad.h"
#include "dsp/drive/ToneBlock.h"
#include "instruments/qkeys/audio/FiniteSamples.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace corvane::qkeys
{
/** What the performance mode and its macros ask of the stages: dynamics for the velocity curve,
    width, drive, air and punch for the performance stage, bloom for the releases and the rack. */
struct PerformanceTargets
{
    double dynamics = 0.0; // 0..1
    double width = 1.0;    // 0..2
    double drive = 0.0;
    double air = 0.0;
    double punch = 0.0;
    double bloom = 0.0;
};

/** The targets of mode 0 Piano, 1 Synth, 2 Orchestral or 3 Energy (any other counts as Piano), the
    character 0..1 and the macros dynamics, width, drive, air, punch and bloom as fractions. */
PerformanceTargets performanceTargets (int mode, double character, const std::array<double, 6>& macros);

/** Punch, drive, air and width on the mixed signal. Drive and punch ring out for 0.5 s after they
    are turned to 0; air and width return to bypass once settled, and an idle stage returns at once.
    Audio thread, except prepare; allocates nothing. */
class PerformanceStage
{
public:
    PerformanceStage() { prepare (48000.0, 512); }

    void prepare (double sampleRate, int blockSize);

    /** Once per block: width 0..2, drive, air and punch 0..1. New values are kept and applied by the
        next process or by any read below (values given again before then replace them). */
    void setParameters (double width, double driveAmount, double airAmount, double punch)
    {
        // One branch for the whole, and no call on the usual paths: the processor calls this every
        // block, mostly with the last values, and goes on to process. A resting stage has neither
        // drive nor punch on, so it has no tails to hold; pending values refresh them when applied.
        if (CORVANE_QKEYS_OFF_IDLE (bitsDiffer (width, widthGiven) | bitsDiffer (driveAmount, driveGiven) |
                                    bitsDiffer (airAmount, airGiven) | bitsDiffer (punch, punchGiven)))
        {
            widthGiven = width;
            driveGiven = driveAmount;
            airGiven = airAmount;
            punchGiven = punch;
            pending = true;
            resting = false;
        }
        else if (CORVANE_QKEYS_OFF_IDLE (!resting))
        {
            if (!pending)
                refreshTails();
        }
    }

    /** In place, both channels. */
    void process (float* left, float* right, int count)
    {
        if (CORVANE_QKEYS_OFF_IDLE (!resting && (count > 0)))
            processActive (left, right, count);
    }

    void reset();

    // Each read applies values still pending first.
    /** True while process returns at once. */
    bool idle()
    {
        settle();
        return resting;
    }

    double currentWidth()
    {
        settle();
        return widthCurrent;
    }
    double currentAirDb()
    {
        settle();
        return airCurrentDb;
    }
    double smoothedPunch()
    {
        settle();
        return punchSmoothed;
    }
    std::uint64_t driveTailSamples()
    {
        settle();
        return driveTail;
    }
    std::uint64_t punchTailSamples()
    {
        settle();
        return punchTail;
    }

private:
    bool settledIdle() const
    {
        return (driveSetting <= 0.0) && (driveTail == 0) && (airSetting <= 0.0) &&
               (std::abs (airCurrentDb) <= 0.001) && (punchSetting <= 0.0) && (punchTail == 0) &&
               (std::abs (widthSetting - 1.0) < 0.001) && (std::abs (widthCurrent - 1.0) < 0.0001);
    }

    void settle()
    {
        if (pending)
            apply();
    }
    CORVANE_QKEYS_RARE void apply();
    void refreshTails()
    {
        if (driveSetting > 0.0)
            driveTail = tailSamples;
        if (punchSetting > 0.0)
            punchTail = tailSamples;
    }
    void processActive (float* left, float* right, int count);
    void processPunch (float* left, float* right, int count);
    void processAir (float* left, float* right, int count);
    void processWidth (float* left, float* right, int count);

    double widthGiven = 1.0, driveGiven = 0.0, airGiven = 0.0, punchGiven = 0.0;
    double widthSetting = 1.0, driveSetting = 0.0, airSetting = 0.0, punchSetting = 0.0;
    double rate = 48000.0;
    std::uint64_t tailSamples = 24000; // 0.5 s
    double smoothing = 0.0;
    double widthCurrent = 1.0;

    dsp::ToneBlock drive;
    std::uint64_t driveTail = 0;

    double airCurrentDb = 0.0;
    dsp::BiquadCoefficients air = dsp::passThroughCoefficients;
    std::array<dsp::BiquadState, 2> airStates {};
    // The gain air was last designed for; none at first.
    double airDesignedDb = std::numeric_limits<double>::quiet_NaN();
    /** After the states are cleared they go on with the last design. */
    void keepAirDesign() { airStates[0].coefficients = airStates[1].coefficients = air; }
    std::uint64_t sampleCounter = 0;

    double punchSmoothed = 0.0, peak = 0.0, fast = 0.0, slow = 0.0;
    double peakDecay = 0.0, fastCoefficient = 0.0, slowCoefficient = 0.0;
    std::uint64_t punchTail = 0;
    bool resting = true;  // settledIdle() as of the last change, and nothing pending
    bool pending = false; // the given values not yet applied
};
} // namespace corvane::qkeys
