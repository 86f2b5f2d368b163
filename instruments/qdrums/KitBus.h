#pragma once

#include "dsp/drive/ToneBlock.h"
#include "dsp/dynamics/CompressorEngine.h"
#include "dsp/eq/EqEngine.h"

#include <array>
#include <cstdint>
#include <vector>

namespace corvane::drums
{
/** One band of the kit bus equaliser. */
struct BusBand
{
    double frequency = 1000.0, gain = 0.0, q = 0.7071;
};

/** What the kit bus receives each block. */
struct BusSettings
{
    bool eqOn = false, compOn = false, satOn = false;
    std::array<BusBand, 4> bands {
        { { 80.0, 0.0, 0.7071 }, { 250.0, 0.0, 1.0 }, { 2500.0, 0.0, 1.0 }, { 10000.0, 0.0, 0.7071 } }
    };
    double threshold = -18.0, ratio = 4.0, attack = 10.0, release = 120.0, makeup = 0.0;
    double drive = 0.25, mix = 1.0, output = 0.0;

    /** All switches and numbers equal; a NaN never is. */
    bool operator== (const BusSettings& other) const;
};

/** The kit mix's equaliser, compressor and saturator in that order, each switched with a 10 ms
    crossfade between its input and its output. Off and faded out, a stage costs nothing. Audio
    thread, except prepare, which allocates. */
class KitBus
{
public:
    /** The engine bands the four bus bands drive; 2 and 4 stay off. */
    static constexpr std::array<int, 4> engineBands { 0, 1, 3, 5 };

    struct Switch
    {
        double mix = 0.0;
        bool on = false;
    };

    void prepare (double sampleRate, std::uint64_t maximumBlock);
    /** A repeat of the stored settings returns at once. */
    void setParameters (const BusSettings& settings);
    void process (float* left, float* right, int n);
    void reset();

    const dsp::CompressorEngine& compressorEngine() const { return compressor; }
    const dsp::EqEngine& eqEngine() const { return eq; }
    const Switch& eqStage() const { return eqSwitch; }
    const Switch& compStage() const { return compSwitch; }
    const Switch& satStage() const { return satSwitch; }
    const BusSettings& currentSettings() const { return settings; }

private:
    template <typename Run>
    void stage (Switch& s, float* left, float* right, int k, Run&& run);

    BusSettings settings;
    bool prepared = false;
    std::uint64_t chunkSize = 1;
    Switch eqSwitch, compSwitch, satSwitch;
    double fadeStep = 1.0 / 480.0;
    dsp::EqEngine eq;
    dsp::CompressorEngine compressor;
    dsp::ToneBlock saturator;
    std::vector<float> dryLeft, dryRight;
};
} // namespace corvane::drums
