/*
 * On each tick, parameter events from the document's hosted plug-ins become begin, write and end
 * calls on the touch operations. The pool is synchronised first, the current touch is checked
 * against it, the plug-in list is refreshed if the pool's round moved, and only then are events
 * read. The check, the event handling and the timed closing share one record of the current touch,
 * which counts only while the controller also reports its target as touched. A touch opened by a
 * bare value change is closed at the end of a tick once it has been quiet long enough.
 */
#include "app/shell/automation/TouchAutomationWriting.h"

#include "app/engine/callback/Engine.h"
#include "app/engine/hosting/HostedDevice.h"
#include "app/engine/pool/DevicePool.h"
#include "app/project/automation/AutomationTarget.h"
#include "app/project/automation/AutomationTouch.h"
#include "app/project/document/ProjectIds.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>

namespace mirelo
{
namespace
{
constexpr int noticeMs = 2400;

juce::String encoded (const juce::String& id)
{
    return juce::String::fromUTF8 (percentEncodePathSegment (id.toStdString()).c_str());
}

juce::String firstNonEmpty (std::initializer_list<juce::String> texts)
{
    for (const auto& text : texts)
        if (text.isNotEmpty())
            return text;
    return {};
}

// Gives null for a device that is not a hosted plug-in as well as for a null device, so callers
// skip both with one test.
std::shared_ptr<HostedDevice> hostedOf (std::shared_ptr<Device> device)
{
    return std::dynamic_pointer_cast<HostedDevice> (std::move (device));
}
} // namespace

juce::int64 enginePlayheadTick (const Engine& engine)
{
    const double rate = engine.deviceSampleRate > 0.0 ? engine.deviceSampleRate : 48000.0;
    // At 120 bpm and 960 ticks a quarter note, sample 13 at 48000 comes to 0.52 and rounds to tick
    // 1, while sample -4800 comes to -192 and is held at 0.
    const double ticks = engine.tempoMap.samplesToTicks (engine.playheadSample.load(), rate);
    return std::max<juce::int64> (0, (juce::int64) std::llround (ticks));
}

juce::String channelParameterPrefix (const juce::String& channelId)
{
    return "channel/" + encoded (channelId) + "/param/";
}

juce::String insertParameterPrefix (const juce::String& stripId, int insertPosition)
{
    return "mixer/" + encoded (stripId) + "/insert/" + juce::String (insertPosition) + "/param/";
}

TouchAutomationWriting::TouchAutomationWriting (AutomationTouchController& touchToUse,
                                                TouchAutomationOperations& operationsToUse,
                                                PoolSync& poolSyncToUse, std::function<double()> clockMs)
    : touch (touchToUse)
    , operations (operationsToUse)
    , poolSync (poolSyncToUse)
    , clock (std::move (clockMs))
{
}

void TouchAutomationWriting::checkCurrentDevice (const DevicePool& pool)
{
    if (!current.has_value())
        return;
    const auto device = current->device.lock();
    // A live pointer is not enough, because another owner can keep a removed plug-in alive; the
    // pool must still hold it too.
    if (device != nullptr && pool.containsDevice (device.get()))
    {
        // The controller can have ended this touch by another route. Then only the record is
        // dropped, with no cancel and no message.
        if (!touch.isTouchingTarget (current->target))
            current.reset();
        return;
    }
    touch.cancel (false);
    current.reset();
    if (postStatus)
        postStatus ("Automation Touch aborted because the plugin target changed.", noticeMs);
}

void TouchAutomationWriting::collectSources (const PoolDocument& document, DevicePool& pool)
{
    sources.clear();
    for (const auto& channel : document.tree.getChildWithName (ids::CHANNELS))
        if (channel.hasType (ids::CHANNEL))
            if (auto device = hostedOf (pool.makeInstrument (channel)))
            {
                const auto id = channel[ids::id].toString();
                sources.push_back ({ device, channelParameterPrefix (id),
                                     firstNonEmpty ({ channel[ids::name].toString(), id }) });
            }

    for (const auto& strip : document.tree.getChildWithName (ids::MIXER))
    {
        if (!strip.hasType (ids::MIXTRACK))
            continue;
        int position = 0;
        for (const auto& insert : strip)
        {
            if (!insert.hasType (ids::INSERT))
                continue;
            if (auto device = hostedOf (pool.makeInsert (insert)))
                sources.push_back ({ device, insertParameterPrefix (strip[ids::id].toString(), position),
                                     firstNonEmpty ({ insert[ids::name].toString(),
                                                      insert[ids::uid].toString(), "Insert" }) });
            // Inserts that gave no hosted device are counted too, so the number in a target path
            // stays the insert's place among the strip's inserts. Children of other types take no
            // number.
            ++position;
        }
    }
    sourcesRound = poolSync.getRound();
}

void TouchAutomationWriting::writeTouchAutomation (const PoolDocument& document, DevicePool& pool)
{
    const double now = clock ? clock() : juce::Time::getMillisecondCounterHiRes();

    // Synchronised before the check, so a plug-in removed by the last edit is missed at once.
    poolSync.sync (pool, document);
    checkCurrentDevice (pool);

    // The document's hosted plug-ins are looked up again only when the pool may have changed.
    if (sourcesRound != poolSync.getRound())
        collectSources (document, pool);
    for (const auto& source : sources)
        if (const auto device = source.device.lock())
            handleEvents (device, source.prefix, source.labelBase, now);

    // Runs after the events, so a change in this same tick renews timeMs first. With the last
    // change at 1300 ms, a tick at 1799 leaves the touch open and one at 1800 closes it. A touch
    // begun by a gesture waits for its end event, however long it is held still.
    if (current.has_value() && !current->startedByGesture && touch.isTouchingTarget (current->target) &&
        now - current->timeMs >= releaseAfterMs)
    {
        operations.endTouchAutomation (current->target, current->value);
        current.reset();
    }
}

void TouchAutomationWriting::handleEvents (const std::shared_ptr<HostedDevice>& device,
                                           const juce::String& prefix, const juce::String& labelBase,
                                           double now)
{
    const auto events = device->takeParameterEvents();
    if (events.empty())
        return;
    std::map<int, juce::String> names;
    for (const auto& parameter : device->parameters())
        names.emplace (parameter.index, parameter.name);

    // Handled in the order reported, so a begin, a change and an end that arrive within one tick
    // still make a whole touch.
    for (const auto& event : events)
    {
        const auto name = names.find (event.parameterIndex);
        if (name == names.end())
            continue;
        const auto target = prefix + juce::String (event.parameterIndex);
        const auto label = labelBase + " - " + name->second;
        const double value = juce::jlimit (0.0, 1.0, (double) event.value);
        const bool touchingThis =
            current.has_value() && current->target == target && touch.isTouchingTarget (target);

        if (event.kind == 0)
        {
            // The starting value goes only to the begin call; writes wait for change events. Any
            // result but 1 leaves the record as it was, so a refused second control cannot replace
            // the touch in progress.
            if (operations.beginTouchAutomation (target, label, value) == 1)
                current = CurrentTouch { device, target, value, now, true };
        }
        else if (event.kind == 1)
        {
            if (touchingThis)
            {
                operations.writeTouchAutomationValue (target, value);
                current->value = value;
                current->timeMs = now;
            }
            else if (operations.beginTouchAutomation (target, label, value) == 1)
            {
                // A bare change is both the start and the first value, so it is written at once.
                // The false marks this touch for closing by time.
                operations.writeTouchAutomationValue (target, value);
                current = CurrentTouch { device, target, value, now, false };
            }
        }
        else if (event.kind == 2 && touchingThis)
        {
            // The closing value is written before the touch ends. An end event for any other
            // target matches no branch and changes nothing.
            operations.writeTouchAutomationValue (target, value);
            operations.endTouchAutomation (target, value);
            current.reset();
        }
    }
}
} // namespace mirelo
