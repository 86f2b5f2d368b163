#pragma once

#include "sampler/engine/Sampler.h"
#include "sampler/engine/Voice.h"
#include "sampler/samples/ResidentSample.h"
#include "sampler/samples/StreamingSample.h"
#include "sampler/voices/VoicePool.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace corvane::sampler
{
struct RoundRobin
{
    std::uint64_t next = 0;
    std::uint32_t last = 0;
    std::uint64_t lastTime = 0;
    bool played = false;
};

struct ChannelPitch
{
    double offset = 0.0, target = 0.0, step = 0.0; ///< semitones
    std::int32_t remaining = 0;
};

struct Sampler::Impl
{
    static constexpr int channels = 16;
    static constexpr int notes = 128;
    static constexpr double none = -1.0;

    ~Impl();

    std::string id, name;
    std::vector<std::unique_ptr<Sample>> samples;
    std::vector<const ResidentSample*> resident; ///< per sample, null unless resident
    std::vector<StreamingSample*> streaming;     ///< per sample, null unless streaming
    std::vector<Source> sources;
    std::vector<Region> regions;
    std::vector<Group> groups;
    bool allowSlotGaps = false;

    double sampleRate = 48000.0;
    std::int32_t maxBlock = 1;

    VoicePool pool;
    std::vector<Voice> voices;

    std::vector<RoundRobin> roundRobin;
    std::vector<std::int32_t> chosenTake; ///< per source, -1 = none in this trigger

    std::vector<std::uint64_t> candidates;
    std::size_t candidateCount = 0;
    std::vector<std::uint8_t> listed; ///< per region

    std::array<std::array<std::int32_t, notes>, channels> held {};
    int heldCount = 0;

    std::uint64_t clock = 0;
    std::uint32_t random = 2654435769u;

    double attackOverride = none, releaseOverride = none, decayOverride = none, sustainOverride = none;
    double nextAttack = none, nextDecay = none, nextSustain = none;

    std::array<double, 16> slotTranspose {};
    bool roundRobinOn = true;

    std::array<ChannelPitch, channels> pitch {};
    bool pitchMoved = false;

    std::vector<double> ratios; ///< channels × maxBlock
    /** Per channel, the frame of the chunk from which its ratio no longer changes. */
    std::array<int, channels> settledFrom {};
    std::vector<float> scratchLeft, scratchRight;
    std::vector<double> runPositions; ///< maxBlock: a run's read positions
    std::vector<float> runLevels;     ///< maxBlock: a run's envelope levels
    bool framewise = false;           ///< no runs: see Sampler::renderFrameByFrame

    std::thread worker;
    std::atomic<bool> stopWorker { false };

    void startWorker();
    void serviceSamples();

    void trigger (int note, int channel, int velocity, float unitVelocity, float amount);
    void startVoice (std::size_t regionIndex, int note, int channel, int velocity, float unitVelocity,
                     float amount);
    /** The region's envelope with the standing overrides in place. */
    Envelope::Settings envelopeOf (const Region& region) const;
    std::uint32_t chooseTake (std::size_t sourceIndex);
    void stopVoice (std::size_t slot);
    void releaseNote (int note, int channel, int releaseVelocity);

    void renderChunk (const StereoBus* buses, std::size_t busCount, int offset, int frames);
    void updateRatios (int frames);
    /** Renders one voice; false when it ended within the chunk. */
    bool renderVoice (std::size_t slot, const StereoBus* buses, std::size_t busCount, int offset, int frames);
    template <bool pitchMoves, typename Reader, typename Mixer>
    bool renderSampleVoice (Voice& voice, Reader& reader, Reader& fadeReader, Mixer& mixer, int frames);
};
} // namespace corvane::sampler
