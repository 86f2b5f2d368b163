#pragma once

#include "instruments/qdrums/PadShaping.h"
#include "instruments/qdrums/Voices.h"
#include "sampler/engine/Sampler.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane::drums
{
constexpr int padCount = 16;
/** The note of pad 0 in the built-in kit. */
constexpr int firstBuiltInNote = 36;
/** Regions one sample-kit hit may start. */
constexpr int maxHitRegions = 16;

/** A pending pad hit: what the processor queues and what the kit resolved it to. */
struct Hit
{
    std::uint64_t pad = padCount; ///< padCount: none
    bool valid = false;
    double velocity = 0.0;
    std::int32_t delay = 0; ///< humanise offset in samples
    // The kit's part.
    std::array<std::uint64_t, maxHitRegions> regionList {};
    std::uint64_t regionCount = 0;
    float rawVelocity = 0.0f;
    std::int32_t note = 0;
    std::int32_t channel = 1;
    bool overflow = false;
    std::int64_t due = 0; ///< on the processor's sample clock
};

/** A sound pack as placed on the pads' grid. */
struct SampleKit
{
    std::string id, name;
    std::vector<sampler::Region> regions;
    std::vector<std::int64_t> regionPad; ///< -1 off the grid
    std::vector<std::string> padNames;
    std::int32_t gridRows = 0, gridColumns = 0;

    bool empty() const { return id.empty(); }
};

/** Reads the pack and places its regions on a grid of rows × columns; the error sentence when it
    cannot. Message thread. */
std::optional<std::string> loadOntoGrid (const std::filesystem::path& folder, int rows, int columns,
                                         SampleKit& into, sampler::Instrument& instrument);

/** One pad: its voice (built-in kit), hit gate, shaper and mixer strip. Audio thread, but for
    prepare. */
class Pad
{
public:
    /** Throws std::invalid_argument for a block size of 0. */
    void prepare (double sampleRate, std::int64_t blockSize, std::uint32_t seed);
    void reset();
    void trigger (double velocity);
    void setLevel (double value) { level = std::clamp (value, 0.0, 1.0); }
    void setPan (double value);
    void setMuted (bool value) { muted = value; }

    /** The voice's n samples through the shaper into outLeft and outRight. */
    void renderMono (int n);
    /** The sample engine's n samples of this pad through the shaper into outLeft and outRight. */
    void mixStereo (int n);

    DrumSource* source = nullptr;
    HitGate gate;
    PadShaper shaper;
    double tune = 0.0;
    double level = 0.8;
    double pan = 0.0;
    double panLeft = 1.0, panRight = 1.0;
    bool muted = false;
    std::vector<float> mono, outLeft, outRight, inLeft, inRight;
    double peak = 0.0;
    bool clipped = false;

private:
    void pan2 (const float* left, const float* right, int n);
};

/** The sixteen pads as a built-in kit of synthesised voices or as a sample kit on a 4 × 4 grid,
    rendered into a stereo mix. Audio thread, except the loading operations, which run only while
    the processor has suspended processing. */
class Kit
{
public:
    static constexpr int gridRows = 4, gridColumns = 4;
    /** The rate and block a kit loaded before the host prepares is made for. */
    static constexpr double unpreparedRate = 48000.0;
    static constexpr std::int64_t unpreparedBlock = 512;

    Kit();
    ~Kit();

    void buildBuiltIn();
    void useBuiltIn();
    /** The error sentence, or none when the folder's kit now plays. */
    std::optional<std::string> loadKit (const std::filesystem::path& folder);
    void prepare (double sampleRate, std::int64_t blockSize);
    void reset();
    /** Overwrites n samples of both channels with the mix of the sixteen pads. */
    void render (float* left, float* right, int n);
    Hit resolveHit (int note, double velocity);
    void startSampleHit (const Hit& hit, double velocity);
    void triggerPad (std::uint64_t pad, double velocity);
    int noteForPad (int pad) const;
    void setPadTune (int pad, double semitones);

    bool isSampleKit() const { return !sampleKit.empty(); }
    const std::filesystem::path& kitPath() const { return path; }
    const SampleKit& loadedKit() const { return sampleKit; }

    std::array<Pad, padCount> pads;
    std::array<std::unique_ptr<DrumSource>, padCount> voices;
    std::array<std::string, padCount> padNames;

private:
    void emptyPads();
    void install (int pad, std::unique_ptr<DrumSource> voice, const char* name);
    void forgetSampleKit();
    void renderPiece (float* left, float* right, int n);

    double sampleRate = unpreparedRate;
    std::int64_t blockSize = 0;
    std::array<double, padCount> tuneSent {};
    SampleKit sampleKit;
    std::filesystem::path path;
    std::unique_ptr<sampler::Sampler> sampler;
    std::vector<sampler::StereoBus> outputList;
};
} // namespace corvane::drums
