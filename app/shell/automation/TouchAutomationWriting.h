#pragma once

#include "app/shell/playback/PoolDocument.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mirelo
{
class AutomationTouchController;
class DevicePool;
class Engine;
class HostedDevice;

/** The main component's three touch operations, as the plug-in gesture path calls them. */
class TouchAutomationOperations
{
public:
    virtual ~TouchAutomationOperations() = default;

    /** 1 a touch began, 0 ignored (the control is not automated), 2 refused with a message. */
    virtual int beginTouchAutomation (const juce::String& target, const juce::String& label,
                                      double value) = 0;
    virtual void writeTouchAutomationValue (const juce::String& target, double value) = 0;
    virtual void endTouchAutomation (const juce::String& target, double value) = 0;
};

/** Turns the parameter gestures that hosted plug-ins report into touch automation: one touch at
    a time, closed by the plug-in's gesture end or, for plug-ins that send bare value changes,
    half a second after the last change. Message thread. */
class TouchAutomationWriting
{
public:
    /** The touch being written from a plug-in. */
    struct CurrentTouch
    {
        std::weak_ptr<HostedDevice> device;
        juce::String target;
        double value = 0.0;
        double timeMs = 0.0; ///< of the last write
        bool startedByGesture = false;
    };

    static constexpr double releaseAfterMs = 500.0;

    /** clockMs: a monotonic clock in milliseconds; poolSync is the publishing step's. */
    TouchAutomationWriting (AutomationTouchController& touch, TouchAutomationOperations& operations,
                            PoolSync& poolSync, std::function<double()> clockMs);

    /** Once per main-timer tick. */
    void writeTouchAutomation (const PoolDocument& document, DevicePool& pool);

    /** Forgets the current touch without closing anything (stop, pause, another project). */
    void dropCurrentTouch() { current.reset(); }

    const std::optional<CurrentTouch>& currentTouch() const noexcept { return current; }

    /** Posts a status text for a time in milliseconds; may be empty. */
    std::function<void (const juce::String& text, int milliseconds)> postStatus;

private:
    /** A hosted plug-in of the document with the target prefix and label of its parameters. */
    struct Source
    {
        std::weak_ptr<HostedDevice> device;
        juce::String prefix, labelBase;
    };

    void collectSources (const PoolDocument& document, DevicePool& pool);
    void handleEvents (const std::shared_ptr<HostedDevice>& device, const juce::String& prefix,
                       const juce::String& labelBase, double nowMs);
    void checkCurrentDevice (const DevicePool& pool);

    AutomationTouchController& touch;
    TouchAutomationOperations& operations;
    PoolSync& poolSync;
    std::function<double()> clock;
    std::optional<CurrentTouch> current;
    std::vector<Source> sources;
    juce::uint64 sourcesRound = 0;
};

/** The engine's playhead as a tick through its message-thread tempo map at the device rate
    (48000 when not above 0), rounded and never below 0: where touch writes land. */
juce::int64 enginePlayheadTick (const Engine& engine);

/** "channel/<encoded id>/param/" and "mixer/<encoded strip id>/insert/<position>/param/". */
juce::String channelParameterPrefix (const juce::String& channelId);
juce::String insertParameterPrefix (const juce::String& stripId, int insertPosition);
} // namespace mirelo
