/*
 * Loads instrument packs away from the audio thread and swaps them into the engine. requestPack
 * records a path under a new generation number and wakes the loader thread; once requests settle,
 * processLoadRequest loads with no lock held, drops the result if the generation has moved on, and
 * otherwise has installPack swap it in. loadPack does the work on the caller's thread and cancels
 * what was waiting. requestMutex guards the request and engineMutex the engine; the code here
 * takes them one after the other, not nested. publishStatus copies the outcome for other threads
 * to read.
 */
#include "instrument/melodic/PackLoading.h"
#include "instrument/melodic/ProcessorLoader.h"

#include <chrono>

namespace corvane::melodic
{
namespace
{
const juce::Identifier packPathKey { "packPath" };
constexpr std::int64_t debounceMs = 120;
constexpr std::int64_t offlineWaitMs = 120000;

std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

void Processor::Loader::run()
{
    while (!threadShouldExit())
    {
        wakeEvent.wait (-1);
        while (!threadShouldExit())
        {
            // Requests settle first, so a restore followed by a prepare loads the pack once.
            while (!threadShouldExit() && nowMs() - processor.requestTime.load() < debounceMs)
                juce::Thread::sleep (15);
            if (threadShouldExit())
                return;
            {
                const std::lock_guard<std::mutex> lock (processor.requestMutex);
                // An unprepared request has no settings to load with, so the thread goes back to
                // sleep until woken. After a load the loop comes round again, in case a newer
                // request arrived meanwhile.
                if (!processor.request.pending || !processor.request.prepared)
                    break;
            }
            processor.processLoadRequest();
        }
    }
}

// The caller holds requestMutex. Raising the generation makes a load that is already running fail
// its isCurrent test, so its pack is not installed.
void Processor::cancelRequests (const juce::String& path)
{
    ++request.generation;
    request.pending = false;
    request.substituted = false;
    request.path = path;
    updateWaitForLoad();
}

void Processor::updateWaitForLoad()
{
    // An unprepared request does not count: the loader would not serve it, and an offline render
    // would sit out its whole time limit.
    waitForLoad.store (request.pending && request.prepared ? 1 : 0);
}

bool Processor::isCurrent (std::uint64_t generation)
{
    const std::lock_guard<std::mutex> lock (requestMutex);
    return generation == request.generation;
}

void Processor::requestPack (const juce::String& path)
{
    {
        const std::lock_guard<std::mutex> lock (requestMutex);
        // The same request again only wakes the loader. A new generation would throw away a load
        // that is already running, and a new requestTime would delay one that is not.
        if (request.pending && request.path == path && request.requestedRate == request.preparedRate &&
            request.requestedBlock == request.preparedBlock)
        {
            if (loader)
                loader->wake();
            return;
        }
        ++request.generation;
        request.pending = true;
        request.substituted = false;
        request.path = path;
        request.requestedRate = request.preparedRate;
        request.requestedBlock = request.preparedBlock;
        updateWaitForLoad();
        // Restarts the settling time: requests at 0 and 80 ms lead to one load, at about 200 ms.
        requestTime.store (nowMs());
    }
    if (path.isNotEmpty())
    {
        const std::lock_guard<std::mutex> lock (engineMutex);
        if (engine.faceSlots().empty())
            publishStatus ({}, loadingText (path));
    }
    if (loader)
        loader->wake();
}

void Processor::processLoadRequest()
{
    juce::String folder;
    std::uint64_t generation = 0;
    double rate = 48000.0;
    int block = 512;
    {
        const std::lock_guard<std::mutex> lock (requestMutex);
        if (!request.pending || !request.prepared)
            return;
        folder = request.path;
        generation = request.generation;
        rate = request.preparedRate;
        block = request.preparedBlock;
    }

    if (folder.isEmpty())
    {
        installPack ({}, {}, {});
    }
    else
    {
        EngineSettings settings;
        {
            const std::lock_guard<std::mutex> lock (engineMutex);
            // A copy, so that engineMutex is free during the load.
            settings = engine.settings;
        }
        LoadedPack loaded;
        juce::String error;
        bool failed = false;
        try
        {
            loaded = loadInstrument (settings, folder.toStdString(), rate, block);
        }
        catch (const std::exception& e)
        {
            failed = true;
            error = e.what();
        }

        if (failed && isCurrent (generation))
        {
            const auto fallback = fallbackPackPath (folder);
            if (fallback.isNotEmpty() && fallback != folder)
            {
                try
                {
                    loaded = loadInstrument (settings, fallback.toStdString(), rate, block);
                    failed = false;
                    error = {};
                    // Reached only when the second load succeeds; if it throws, folder and error
                    // still describe the first try.
                    folder = fallback;
                    const std::lock_guard<std::mutex> lock (requestMutex);
                    if (generation == request.generation)
                    {
                        request.path = fallback;
                        request.substituted = true;
                    }
                }
                catch (const std::exception&)
                {
                    // The first folder's error is the one worth showing.
                }
            }
        }

        if (isCurrent (generation))
        {
            if (!failed)
            {
                installPack (std::move (loaded), folder, {}, rate, block);
            }
            else if (juce::File (folder).isDirectory())
            {
                // The folder is there but would not load, so an installed pack plays on under its
                // own path and only the text changes. A missing folder, below, removes the pack
                // instead.
                const std::lock_guard<std::mutex> lock (engineMutex);
                publishStatus (engine.faceSlots().empty() ? juce::String() : snapshotStatus().packPath,
                               error);
            }
            else
            {
                auto name = juce::File (folder).getFileName();
                // "corvane.grand.soft" is shown as "grand.soft": only the part up to the first dot
                // goes.
                if (name.startsWith ("corvane."))
                    name = name.fromFirstOccurrenceOf (".", false, false);
                installPack ({}, {}, "Pack not found: " + name);
            }
        }
    }

    const std::lock_guard<std::mutex> lock (requestMutex);
    // A newer request must stay pending for the loader's next round. The flag that offline renders
    // wait on is updated here, after the install, so they resume with the pack in place.
    if (generation == request.generation)
        request.pending = false;
    updateWaitForLoad();
}

bool Processor::installPack (LoadedPack pack, const juce::String& path, const juce::String& message,
                             double rate, int block)
{
    // Declared outside the lock, so the old pack is freed after engineMutex is released and blocks
    // can render again.
    LoadedPack previous;
    {
        const std::lock_guard<std::mutex> lock (engineMutex);
        // A prepare at other settings since the load asked for the pack again; this one is stale.
        if (rate > 0.0 && (engine.sampleRate() != rate || engine.blockSize() != block))
            return false;
        // The flag goes up before the count is read. A block raises the count before it reads the
        // flag, so either it sees the flag and leaves the engine alone, or this wait sees the
        // block.
        swapping.exchange (true);
        while (blocksInRender.load() != 0)
            juce::Thread::sleep (1);
        previous = engine.install (std::move (pack));
        afterChange();
        const auto text = message.isNotEmpty() ? message
                          : path.isEmpty()     ? juce::String ("No instrument loaded")
                                               : juce::String (engine.displayName());
        publishStatus (path, text);
        swapping.store (false);
    }
    return true;
}

juce::Result Processor::loadPack (const juce::String& path)
{
    {
        const std::lock_guard<std::mutex> lock (requestMutex);
        cancelRequests (path);
    }

    LoadedPack loaded;
    if (path.isNotEmpty())
    {
        EngineSettings settings;
        double rate = 48000.0;
        int block = 512;
        {
            const std::lock_guard<std::mutex> lock (engineMutex);
            settings = engine.settings;
            rate = engine.sampleRate();
            block = engine.blockSize();
        }
        try
        {
            loaded = loadInstrument (settings, path.toStdString(), rate, block);
        }
        catch (const std::exception& e)
        {
            const std::lock_guard<std::mutex> lock (engineMutex);
            publishStatus (engine.faceSlots().empty() ? juce::String() : snapshotStatus().packPath, e.what());
            return juce::Result::fail (e.what());
        }
    }

    LoadedPack previous;
    {
        // JUCE's plugin wrappers run processBlock under the callback lock, so holding it keeps
        // blocks out without the swapping flag. It is taken before engineMutex; keep that order.
        const juce::ScopedLock callback (getCallbackLock());
        const std::lock_guard<std::mutex> lock (engineMutex);
        previous = engine.install (std::move (loaded));
        afterChange();
        setStateProperty (packPathKey, path);
        publishStatus (path, path.isEmpty() ? juce::String ("No instrument loaded")
                                            : juce::String (engine.displayName()));
    }
    return juce::Result::ok();
}

// The caller holds engineMutex, since the engine is read here. statusLock is taken inside it and
// keeps a reader of snapshotStatus from seeing half of a change.
void Processor::publishStatus (const juce::String& path, const juce::String& text)
{
    packInstalled.store (!engine.faceSlots().empty());
    const juce::ScopedLock lock (statusLock);
    status.packPath = path;
    status.statusText = text;
    status.faceSlots = engine.faceSlots();
    status.generation = generationCounter.load();
    status.displayName = engine.displayName();
    status.packId = engine.packId();
}

bool Processor::isLoadPending() const
{
    const std::lock_guard<std::mutex> lock (requestMutex);
    return request.pending;
}

StatusSnapshot Processor::snapshotStatus() const
{
    const juce::ScopedLock lock (statusLock);
    return status;
}

void Processor::stopLoader()
{
    auto stopping = std::move (loader);
    if (!stopping)
        return;
    // The flag must be set before the wake, or the thread could check it too early and sleep again
    // with no time limit. The wait below has no limit either, so a load in progress is finished
    // first.
    stopping->signalThreadShouldExit();
    stopping->wake();
    stopping->waitForThreadToExit (-1);
}

void Processor::waitForPendingLoad()
{
    const auto start = nowMs();
    // After two minutes the render goes on without the pack.
    while (waitForLoad.load() != 0 && nowMs() - start < offlineWaitMs)
        juce::Thread::sleep (2);
}

void Processor::waitForPackWhenOffline (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    if (!isNonRealtime())
        return;
    beforeOfflineBlock();
    waitForPendingLoad();
}
} // namespace corvane::melodic
