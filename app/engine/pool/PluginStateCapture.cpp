/*
 * Sweeps the state of the hosted plug-ins into the document in stages: collect jobs from the tree,
 * read each device into memory, encode what differs, check that the targets are still the same,
 * then write and measure the resulting JSON. The tree is not touched until the checks have passed,
 * and a failure after that point rolls the writes back. Failure paths after the jobs are read also
 * set the changed flag on each job's device, because reading had cleared it.
 */
#include "app/engine/pool/PluginStateCapture.h"
#include "app/engine/hosting/HostedDevice.h"
#include "app/engine/pool/DevicePool.h"
#include "app/engine/pool/DeviceSignatures.h"
#include "app/project/document/ProjectIds.h"
#include "app/project/json/ProjectJson.h"

namespace mirelo
{
namespace
{
// The first two limits count raw state bytes; the last one counts the UTF-8 bytes of the whole
// project JSON, base64 text included.
constexpr size_t perPluginLimit = 64u * 1024 * 1024;
constexpr size_t sweepLimit = 256u * 1024 * 1024;
constexpr size_t projectJsonLimit = 16u * 1024 * 1024;

void markAllChanged (const std::vector<PluginStateCaptureJob>& jobs)
{
    for (const auto& job : jobs)
        job.device->setStateChanged (true);
}

void addFailure (DevicePool::StateCaptureResult& result, const juce::String& line)
{
    ++result.failures;
    if (result.message.isNotEmpty())
        result.message << "\n";
    result.message << line;
}

void undoWrites (const std::vector<PendingStateWrite>& writes)
{
    // Undone newest first, so a node written twice would end with its oldest value. A "state" that
    // did not exist is removed rather than left empty.
    for (auto it = writes.rbegin(); it != writes.rend(); ++it)
    {
        // A ValueTree is a handle, so this copy changes the same node in the document.
        auto target = it->target;
        if (it->hadProperty)
            target.setProperty (ids::state, it->oldValue, nullptr);
        else
            target.removeProperty (ids::state, nullptr);
    }
}
} // namespace

DevicePool::StateCaptureResult DevicePool::captureStates()
{
    StateCaptureResult result;
    std::vector<PluginStateCaptureJob> jobs;

    // Gives null when the key has no entry, when the entry was made for another plug-in uid, or
    // when its device is empty or not a HostedDevice. Such nodes get no job, and their saved
    // "state" stays untouched.
    const auto hostedIn = [] (const std::map<juce::String, Entry>& map, const juce::String& key,
                              const juce::String& uid) -> std::shared_ptr<HostedDevice>
    {
        const auto found = map.find (key);
        if (found == map.end() || found->second.pluginUid != uid)
            return {};
        return std::dynamic_pointer_cast<HostedDevice> (found->second.device);
    };

    for (const auto& channel : project.getChildWithName (ids::CHANNELS))
    {
        const auto instrument = channel.getChildWithName (ids::INSTRUMENT);
        if (!channel.hasType (ids::CHANNEL) || instrument[ids::kind].toString() != "plugin")
            continue;
        const auto id = channel[ids::id].toString();
        const auto uid = instrument[ids::uid].toString();
        // Only devices that the pool already holds are read; the sweep makes none.
        if (auto device = hostedIn (instruments, id, uid))
            jobs.push_back ({ 0,
                              instrument,
                              channel,
                              id,
                              uid,
                              channel.getProperty (ids::name, "Plugin instrument").toString(),
                              device,
                              {} });
    }
    for (const auto& strip : project.getChildWithName (ids::MIXER))
        for (const auto& insert : strip)
        {
            const auto uid = insert[ids::uid].toString();
            if (!insert.hasType (ids::INSERT) || uid.startsWith ("builtin:"))
                continue;
            const auto key = insertKey (insert);
            if (auto device = hostedIn (inserts, key, uid))
                jobs.push_back ({ 1,
                                  insert,
                                  {},
                                  key,
                                  uid,
                                  insert.getProperty (ids::name, "Plugin insert").toString(),
                                  device,
                                  {} });
        }
    if (jobs.empty())
        return result;

    size_t total = 0;
    for (auto& job : jobs)
    {
        // Cleared before the read, so that a change flagged while getState runs is kept for the
        // next sweep instead of being wiped afterwards.
        job.device->setStateChanged (false);
        try
        {
            job.device->getState (job.state);
        }
        catch (...)
        {
            job.device->setStateChanged (true);
            addFailure (result, job.label + ": state capture threw an exception");
            continue;
        }
        const auto size = job.state.getSize();
        // Sizes equal to a limit pass: four states of 64 MB fill the sweep's 256 MB exactly, and
        // one more byte fails. A refused state is not added to total, so later plug-ins are still
        // measured against what was accepted.
        if (size > perPluginLimit)
        {
            job.device->setStateChanged (true);
            addFailure (result, job.label + ": state exceeds the 64 MB per-plugin limit");
        }
        else if (total + size > sweepLimit)
        {
            job.device->setStateChanged (true);
            addFailure (result, "Plugin state capture exceeds the 256 MB sweep limit");
        }
        else
        {
            total += size;
            ++result.captured;
        }
    }
    // Tested after the loop, so the message lists the trouble of each plug-in and not just the
    // first. The successful ones are flagged again too, since their states are discarded here.
    if (result.failures > 0)
    {
        markAllChanged (jobs);
        return result;
    }

    std::vector<PendingStateWrite> writes;
    try
    {
        for (auto& job : jobs)
        {
            auto text = job.state.toBase64Encoding();
            job.state.reset(); // the text holds it now; a sweep keeps one copy of each state
            // A state equal to the saved text causes no write, so applied can be lower than
            // captured.
            if (text != job.target[ids::state].toString())
                writes.push_back ({ job.target, job.target[ids::state], std::move (text),
                                    job.target.hasProperty (ids::state) });
        }
    }
    catch (...)
    {
        addFailure (result, "Plugin state encoding failed.");
        markAllChanged (jobs);
        return result;
    }
    result.applied = (int) writes.size();

    for (const auto& job : jobs)
    {
        // Reading a state runs plug-in code, so each target is checked again before the first
        // write: same root, same uid, same key, and still served by the same device in the pool.
        const auto& target = job.target;
        bool unchanged =
            target.isValid() && target.getRoot() == project && target[ids::uid].toString() == job.uid;
        if (unchanged && job.kind == 1)
            unchanged = target.hasType (ids::INSERT) && insertKey (target) == job.id &&
                        hostedIn (inserts, job.id, job.uid) == job.device;
        else if (unchanged)
            unchanged = job.owner.isValid() && job.owner.getRoot() == project &&
                        job.owner[ids::id].toString() == job.id && target.getParent() == job.owner &&
                        target[ids::kind].toString() == "plugin" &&
                        hostedIn (instruments, job.id, job.uid) == job.device;
        if (!unchanged)
        {
            addFailure (result, job.label + ": plugin target changed during capture");
            markAllChanged (jobs);
            result.applied = 0;
            return result;
        }
    }

    size_t written = 0;
    try
    {
        // The counter moves on only after a write returns, so the catch block can cut the list to
        // the finished writes and undo just those.
        for (; written < writes.size(); ++written)
            writes[written].target.setProperty (ids::state, writes[written].newText, nullptr);
        // Only the complete JSON shows whether the project still fits. Base64 holds 6 bits per
        // character, so 12 MB of raw state already takes 16 MB of text and fails here, although it
        // is far below the sweep limit.
        const auto json = juce::JSON::toString (projectToJson (project), false, 15);
        if (json.getNumBytesAsUTF8() > projectJsonLimit)
        {
            undoWrites (writes);
            markAllChanged (jobs);
            result.applied = 0;
            result.failures = 1;
            result.message = "Captured plugin state would exceed project.json's 16 MB limit.";
            return result;
        }
    }
    catch (...)
    {
        writes.resize (written);
        undoWrites (writes);
        markAllChanged (jobs);
        result.applied = 0;
        addFailure (result, "Captured plugin state could not be applied safely.");
        return result;
    }

    // An instrument's signature contains its "state" text, so the write has just made the cached
    // one outdated. Without this refresh the pool would take the playing device for stale. Inserts
    // need nothing, as their signature is the uid alone.
    for (const auto& job : jobs)
        if (job.kind == 0)
            if (const auto entry = instruments.find (job.id); entry != instruments.end())
                entry->second.signature = instrumentSignature (job.owner, document);
    return result;
}
} // namespace mirelo
