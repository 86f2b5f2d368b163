#include "sampler/engine/SamplerImpl.h"

#include <chrono>
#include <cmath>
#include <stdexcept>

namespace corvane::sampler
{
Sampler::Sampler() = default;
Sampler::~Sampler() = default;
Sampler::Sampler (Sampler&&) noexcept = default;
Sampler& Sampler::operator= (Sampler&&) noexcept = default;

Sampler::Impl::~Impl()
{
    // The worker reads the samples, so it must be gone before they are freed.
    stopWorker = true;
    if (worker.joinable())
        worker.join();
}

void Sampler::Impl::startWorker()
{
    worker = std::thread ([this] { serviceSamples(); });
}

void Sampler::Impl::serviceSamples()
{
    // Right after work more requests are likely, so for a while the worker naps briefly before
    // it goes back to sleeping a millisecond at a time: rendering faster than real time (an
    // offline bounce) a voice needs its next block within a fraction of a millisecond.
    using Clock = std::chrono::steady_clock;
    auto lastWork = Clock::now();
    while (!stopWorker.load (std::memory_order_acquire))
    {
        bool worked = false;
        // Each sample gets all its waiting blocks in one pass: a voice at a high pitch needs
        // several blocks while the others need one.
        for (auto& sample : samples)
            while (sample->service())
                worked = true;
        if (worked)
            lastWork = Clock::now();
        else if (Clock::now() - lastWork < std::chrono::milliseconds (2))
            std::this_thread::sleep_for (std::chrono::microseconds (20));
        else
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

void Sampler::prepare (Instrument instrument, double sampleRate, int voiceCount, int maxBlock,
                       bool allowWorker)
{
    validateInstrument (instrument);
    if (!std::isfinite (sampleRate) || sampleRate < 1.0 || sampleRate > 768000.0 || voiceCount < 1 ||
        voiceCount > 4096 || maxBlock < 1 || maxBlock > 1048576 || instrument.regions.size() > 65536)
        throw std::invalid_argument ("Invalid sampler preparation limits");

    auto next = std::make_unique<Impl>();
    next->id = std::move (instrument.id);
    next->name = std::move (instrument.name);
    next->samples = std::move (instrument.samples);
    for (const auto& sample : next->samples)
    {
        next->resident.push_back (dynamic_cast<const ResidentSample*> (sample.get()));
        next->streaming.push_back (dynamic_cast<StreamingSample*> (sample.get()));
    }
    next->sources = std::move (instrument.sources);
    next->regions = std::move (instrument.regions);
    next->groups = std::move (instrument.groups);
    next->allowSlotGaps = instrument.allowSlotGaps;
    next->sampleRate = sampleRate;
    next->maxBlock = maxBlock;

    next->pool.resize ((std::size_t) voiceCount);
    next->voices.resize ((std::size_t) voiceCount);
    next->roundRobin.assign (next->sources.size(), RoundRobin {});
    next->chosenTake.assign (next->sources.size(), -1);
    next->candidates.assign (next->regions.size(), 0);
    next->listed.assign (next->regions.size(), 0);
    next->ratios.assign ((std::size_t) Impl::channels * (std::size_t) maxBlock, 1.0);
    next->scratchLeft.assign ((std::size_t) maxBlock, 0.0f);
    next->scratchRight.assign ((std::size_t) maxBlock, 0.0f);
    next->runPositions.assign ((std::size_t) maxBlock, 0.0);
    next->runLevels.assign ((std::size_t) maxBlock, 0.0f);
    next->framewise = frameByFrame;

    for (auto& voice : next->voices)
    {
        voice.envelope.setSampleRate (sampleRate);
        voice.generators.resize (next->sources.size());
        for (std::size_t s = 0; s < next->sources.size(); ++s)
        {
            const auto& factory = next->sources[s].generator;
            if (!factory)
                continue;
            voice.generators[s] = factory (next->sources);
            if (!voice.generators[s])
                throw std::invalid_argument ("Generator factory returned null");
        }
    }

    if (allowWorker)
        for (const auto& sample : next->samples)
            if (sample->needsWorker())
            {
                next->startWorker();
                break;
            }

    impl = std::move (next);
}

RegionTable Sampler::regions() const
{
    if (!impl)
        return {};
    return { impl->regions.data(), impl->regions.size() };
}

void Sampler::renderFrameByFrame (bool on)
{
    frameByFrame = on;
    if (impl)
        impl->framewise = on;
}

int Sampler::activeVoices() const
{
    int count = 0;
    if (impl)
        for (const auto& voice : impl->voices)
            count += voice.active ? 1 : 0;
    return count;
}
} // namespace corvane::sampler
