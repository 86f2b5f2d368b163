/*
 * Describes the qSynth plug-in to a shared hosted test suite and adds one test of restoring state
 * while audio runs. qsynthProduct supplies the same description to the suite's instantiation and
 * to the local test. In that test one thread keeps processing blocks of a loaded instance while
 * the main thread restores a state into it, and a listener makes each change notification wait for
 * audio progress. The two meet in a block count guarded by a mutex: if the restore held up the
 * audio thread, the count would stand still and the wait would time out.
 */
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace corvane::testing
{
namespace
{
// The defaults here let a table row leave out its label and skew. Skew comes last, so a row that
// needs one must give a label too.
HostedParameter number (juce::String id, juce::String name, float minimum, float maximum, float interval,
                        float defaultValue, juce::String label = {}, float skew = 1.0f)
{
    return HostedParameter::number (id, name, minimum, maximum, interval, defaultValue, label, skew);
}

HostedProduct qsynthProduct()
{
    HostedProduct p;
    p.bundle = CORVANE_VST3_BUNDLE;
    p.name = "qSynth";
    p.category = "Instrument";
    p.acceptsMidi = true;
    p.hasEditor = true;
    p.editorSize = { 1050, 700 };
    p.bypassId = {};
    p.notes = { { 0, 60, 100 }, { 0, 64, 90 }, { 0, 67, 80 }, { 700, 64, 0 }, { 1100, 72, 110 } };
    const auto onOff = HostedParameter::onOff;
    const auto choice = HostedParameter::choice;
    const juce::StringArray waves { "Saw", "Square", "Sine" };
    // The default of a choice row is an index into its list: with the shared wave list, 0 starts
    // oscillator 1 on Saw and 1 starts oscillator 2 on Square.
    p.parameters = {
        onOff ("osc1enabled", "Oscillator 1 enabled", true),
        choice ("osc1wave", "Oscillator 1 waveform", waves, 0),
        number ("osc1octave", "Oscillator 1 octave", -2, 2, 1, 0, "oct"),
        number ("osc1semi", "Oscillator 1 semitone", -12, 12, 1, 0, "st"),
        number ("osc1level", "Oscillator 1 level", 0, 1, 0, 0.65f),
        onOff ("osc2enabled", "Oscillator 2 enabled", true),
        choice ("osc2wave", "Oscillator 2 waveform", waves, 1),
        number ("osc2octave", "Oscillator 2 octave", -2, 2, 1, 0, "oct"),
        number ("osc2semi", "Oscillator 2 semitone", -12, 12, 1, 0, "st"),
        number ("osc2level", "Oscillator 2 level", 0, 1, 0, 0.45f),
        onOff ("filterenabled", "Filter enabled", true),
        choice ("filtertype", "Filter type", { "Low pass", "High pass" }, 0),
        number ("cutoff", "Cutoff", 20, 20000, 0, 2500, "Hz", 0.25f),
        number ("resonance", "Resonance", 0, 1, 0, 0.25f),
        number ("attack", "Attack", 0.002f, 8, 0, 0.2f, "s", 0.3f),
        number ("decay", "Decay", 0.002f, 8, 0, 0.7f, "s", 0.3f),
        number ("sustain", "Sustain", 0, 1, 0, 0.75f),
        number ("release", "Release", 0.002f, 8, 0, 1.2f, "s", 0.3f),
        onOff ("lfoenabled", "LFO enabled", true),
        choice ("lfowave", "LFO waveform", { "Sine", "Triangle" }, 0),
        number ("lforate", "LFO rate", 0.05f, 20, 0, 0.3f, "Hz", 0.3f),
        number ("lfodepth", "LFO depth", 0, 1, 0, 0.4f),
        number ("lfofilter", "LFO to filter", 0, 4, 0, 1.2f, "oct"),
        number ("envpitch", "Envelope to pitch", -24, 24, 0, 0, "st"),
        number ("wheelfilter", "Mod wheel to filter", 0, 4, 0, 2, "oct"),
        number ("output", "Master", -60, 6, 0, -18.0618f, "dB"),
        onOff ("fxenabled", "FX power", true),
        onOff ("chorusenabled", "Chorus on", false),
        number ("chorusrate", "Chorus rate", 0.1f, 5, 0, 0.8f, "Hz", 0.4f),
        number ("chorusdepth", "Chorus depth", 0, 1, 0, 0.5f),
        number ("chorusmix", "Chorus mix", 0, 1, 0, 0.35f),
        onOff ("delayenabled", "Delay on", false),
        number ("delaytime", "Delay time", 50, 1000, 0, 375, "ms", 0.5f),
        number ("delayfeedback", "Delay feedback", 0, 0.9f, 0, 0.35f),
        number ("delaymix", "Delay mix", 0, 1, 0, 0.3f),
        onOff ("reverbenabled", "Reverb on", false),
        choice ("reverbhall", "Reverb hall",
                { "Concert Hall", "Chamber", "Cathedral", "Studio", "Scoring Stage" }, 0),
        number ("reverbmix", "Reverb mix", 0, 100, 0, 25, "%"),
    };
    // These are plain values in each parameter's own unit, not normalised ones: 900 is in hertz,
    // and 1 for osc1wave picks Square.
    p.changed = {
        { "cutoff", 900.0f }, { "osc1wave", 1.0f }, { "output", -6.0f }, { "chorusenabled", 1.0f }
    };
    p.donor = { { "cutoff", 5000.0f }, { "osc2semi", 7.0f }, { "output", -3.0f }, { "delayenabled", 1.0f } };
    p.foreignId = "cutoff";
    p.foreignValue = 300.0f;
    // The first phase turns on the three effects, the second turns off the common FX switch, and
    // the third turns it back on together with the high-pass filter and the triangle LFO, both
    // index 1 in their lists.
    p.phases = { { { "chorusenabled", 1.0f }, { "delayenabled", 1.0f }, { "reverbenabled", 1.0f } },
                 { { "fxenabled", 0.0f } },
                 { { "fxenabled", 1.0f }, { "filtertype", 1.0f }, { "lfowave", 1.0f } } };
    return p;
}

/** A host's audio thread: blocks with a held note, one after another, until stopped. */
struct HostAudioThread
{
    // Held by reference, so the instance must outlive this object.
    juce::AudioPluginInstance& instance;
    std::atomic<bool> running { true };
    long blocks = 0;
    std::mutex mutex;
    std::condition_variable finished;
    // Declared last because members are initialised in this order and the new thread enters run()
    // at once, where it uses the flag, the count, the mutex and the condition.
    std::thread thread;

    explicit HostAudioThread (juce::AudioPluginInstance& i)
        : instance (i)
        , thread ([this] { run(); })
    {
    }

    ~HostAudioThread()
    {
        running = false;
        thread.join();
    }

    void run()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        while (running)
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            instance.processBlock (buffer, midi);
            {
                // The lock covers only the count, not the block, so a waiter never holds up
                // processing. Counting under it keeps a waiter from missing the wake-up between
                // testing its condition and going to sleep.
                const std::lock_guard<std::mutex> guard (mutex);
                ++blocks;
            }
            finished.notify_all();
        }
    }

    /** Waits until the audio thread has finished another whole block; false after ten seconds. */
    bool waitForABlock()
    {
        std::unique_lock<std::mutex> guard (mutex);
        // The block in progress may have begun before this call, so its end proves nothing. With 7
        // blocks counted the target is 9: the ninth must have started after the wait did.
        const long target = blocks + 2;
        return finished.wait_for (guard, std::chrono::seconds (10), [&] { return blocks >= target; });
    }
};

/** A host that, told of a parameter change, waits for its audio thread to finish a block; once it
    found the thread stuck it waits no more, so a stuck plug-in fails the test instead of hanging it. */
struct WaitingListener : juce::AudioProcessorParameter::Listener
{
    HostAudioThread& audio;
    std::atomic<int> notifications { 0 }, timeouts { 0 };

    explicit WaitingListener (HostAudioThread& a)
        : audio (a)
    {
    }

    // Holds up whichever thread reports the change, here the one restoring the state. If that
    // thread kept a lock the audio thread needs, no block could finish and the wait would run out.
    void parameterValueChanged (int, float) override
    {
        ++notifications;
        if (timeouts == 0 && !audio.waitForABlock())
            ++timeouts;
    }
    void parameterGestureChanged (int, bool) override {}
};

TEST (QSynthHosted, RestoringStateWhileTheHostPlaysNeitherStallsNorDeadlocks)
{
    const auto product = qsynthProduct();
    ScopedHostedNotes notes ({});
    auto source = product.load();
    auto target = product.load();
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);
    product.apply (*source, { { "cutoff", 700.0f }, { "osc1wave", 2.0f }, { "output", -9.0f } });
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // A VST3 plug-in's processor receives parameter changes along with an audio block, so one is
    // run before the state is saved.
    source->processBlock (buffer, midi);
    const auto state = saveState (*source);

    // Created after the target, so it is destroyed first and its thread is joined while the
    // instance still exists.
    HostAudioThread audio (*target);
    WaitingListener host (audio);
    for (auto* parameter : target->getParameters())
        parameter->addListener (&host);
    restoreState (*target, state);
    for (auto* parameter : target->getParameters())
        parameter->removeListener (&host);
    // Without this check the test could pass with no notification sent, and zero timeouts would
    // prove nothing.
    EXPECT_GT (host.notifications.load(), 0);
    EXPECT_EQ (host.timeouts.load(), 0);
    EXPECT_TRUE (audio.waitForABlock());
    // 700 comes from the source's state; the target started at the default of 2500, so the value
    // shows that the restore took effect.
    EXPECT_NEAR (product.plainValue (*target, "cutoff"), 700.0f, 0.5f);
}
} // namespace

INSTANTIATE_TEST_SUITE_P (QSynth, HostedProductTest, ::testing::Values (qsynthProduct()));
} // namespace corvane::testing
