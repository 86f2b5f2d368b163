/*
 * Runs the echo engine from the plug-in's parameters and lets taps and recorded patterns override
 * them for a while. Each block reads the parameters into a Settings, lays the tapped tempo, the
 * host tempo and a recorded pattern over it, and renders in pieces split at MIDI taps. The audio
 * thread leaves new tempos and patterns for the 30 Hz timer, which writes them into the parameters
 * on the message thread. A finished pattern stays laid over the settings until the timer has
 * written it and asked for its release.
 */
#include "effects/delay/DelayProcessor.h"

#include "dsp/meters/FinitePeak.h"
#include "dsp/meters/HeldPeak.h"
#include "effects/delay/DelayParameters.h"
#include "effects/delay/DelayPresetLists.h"
#include "effects/delay/editor/DelayEditor.h"

#include <cmath>
#include <limits>

namespace corvane::delay
{
// Pointers to the live values, so that the audio thread reads them without a lookup by string.
struct Processor::Handles
{
    const std::atomic<float>*time, *feedback, *mix, *lowCut, *highCut, *offset, *modDepth, *modRate, *shift,
        *tap1, *tap2, *tap3, *tap4, *tapCount, *pattern, *tempo, *sync, *pingPong, *hostTempo, *midiTap,
        *division, *feel, *masterGain, *outputGain, *width, *damping, *modWidth, *modAmount, *duckThreshold,
        *duckAmount, *duckRelease, *tone, *drive, *age, *flutter, *feedbackOn, *filterOn, *modOn, *widthOn,
        *duckOn, *satOn, *character, *outputMode, *modShape, *modTarget;
};

Processor::Processor()
    : Base ("Corvane Delay", createParameterLayout(), false, noSidechain, nullptr, false)
    , handles (std::make_unique<Handles>())
{
    auto& state = parameterState();
    auto& h = *handles;
    // Pairs each pointer with its id. A handle added to the struct but not here would stay unset,
    // and readSettings would read through it.
    const std::pair<const std::atomic<float>**, const char*> table[] = {
        { &h.time, ids::time },
        { &h.feedback, ids::feedback },
        { &h.mix, ids::mix },
        { &h.lowCut, ids::lowCut },
        { &h.highCut, ids::highCut },
        { &h.offset, ids::offset },
        { &h.modDepth, ids::modDepth },
        { &h.modRate, ids::modRate },
        { &h.shift, ids::shift },
        { &h.tap1, ids::tap1 },
        { &h.tap2, ids::tap2 },
        { &h.tap3, ids::tap3 },
        { &h.tap4, ids::tap4 },
        { &h.tapCount, ids::tapCount },
        { &h.pattern, ids::pattern },
        { &h.tempo, ids::tempo },
        { &h.sync, ids::sync },
        { &h.pingPong, ids::pingPong },
        { &h.hostTempo, ids::hostTempo },
        { &h.midiTap, ids::midiTap },
        { &h.division, ids::division },
        { &h.feel, ids::feel },
        { &h.masterGain, ids::masterGain },
        { &h.outputGain, ids::outputGain },
        { &h.width, ids::width },
        { &h.damping, ids::damping },
        { &h.modWidth, ids::modWidth },
        { &h.modAmount, ids::modAmount },
        { &h.duckThreshold, ids::duckThreshold },
        { &h.duckAmount, ids::duckAmount },
        { &h.duckRelease, ids::duckRelease },
        { &h.tone, ids::tone },
        { &h.drive, ids::drive },
        { &h.age, ids::age },
        { &h.flutter, ids::flutter },
        { &h.feedbackOn, ids::feedbackOn },
        { &h.filterOn, ids::filterOn },
        { &h.modOn, ids::modOn },
        { &h.widthOn, ids::widthOn },
        { &h.duckOn, ids::duckOn },
        { &h.satOn, ids::satOn },
        { &h.character, ids::character },
        { &h.outputMode, ids::outputMode },
        { &h.modShape, ids::modShape },
        { &h.modTarget, ids::modTarget },
    };
    for (const auto& [handle, id] : table)
    {
        *handle = state.getRawParameterValue (id);
        // JUCE returns null for an id the layout doesn't have, so a mismatch between the two lists
        // shows up here in debug builds.
        jassert (*handle != nullptr);
    }
    // Starts the comparison in processBlock from the current value, so the first block sees no
    // tempo change.
    lastTempoParameter = h.tempo->load();
    startTimerHz (30);
}

Processor::~Processor()
{
    // The callback uses members of this class, so it must stop before they are destroyed, which
    // happens before the Timer base's own destructor runs.
    stopTimer();
}

// Converts units on the way: percentages become factors, so 35 % feedback gives 0.35, while times,
// frequencies, decibels and semitones pass unchanged. Each value is loaded on its own, so a record
// taken during a parameter change can mix old and new values.
Settings Processor::readSettings() const noexcept
{
    const auto& h = *handles;
    const auto value = [] (const std::atomic<float>* raw) { return (double) raw->load(); };
    const auto fraction = [] (const std::atomic<float>* raw) { return (double) raw->load() / 100.0; };
    const Settings defaults;
    // A host may hand over NaN, which no integer can hold; the engine clamps the rest.
    const auto index = [] (const std::atomic<float>* raw, std::int32_t fallback)
    {
        const float v = raw->load();
        // Infinities take the fallback too. Limiting comes before the cast because a float outside
        // the integer's range has no defined result; the cast then drops the fraction, so 2.7
        // gives 2.
        return std::isfinite (v) ? (std::int32_t) juce::jlimit (-1000.0f, 1000.0f, v) : fallback;
    };
    Settings s;
    s.time = value (h.time);
    s.feedback = fraction (h.feedback);
    s.mix = fraction (h.mix);
    s.lowCut = value (h.lowCut);
    s.highCut = value (h.highCut);
    s.offset = value (h.offset);
    s.modDepth = value (h.modDepth);
    s.modRate = value (h.modRate);
    s.tempo = value (h.tempo);
    s.division = index (h.division, defaults.division);
    s.feel = index (h.feel, defaults.feel);
    s.sync = isOn (h.sync);
    s.pingPong = isOn (h.pingPong);
    s.shift = value (h.shift);
    s.pattern = isOn (h.pattern);
    s.tapCount = index (h.tapCount, defaults.tapCount);
    s.tap1 = value (h.tap1);
    s.tap2 = value (h.tap2);
    s.tap3 = value (h.tap3);
    s.tap4 = value (h.tap4);
    s.feedbackOn = isOn (h.feedbackOn);
    s.filterOn = isOn (h.filterOn);
    s.modOn = isOn (h.modOn);
    s.masterGain = value (h.masterGain);
    s.outputGain = value (h.outputGain);
    s.outputMode = index (h.outputMode, defaults.outputMode);
    s.damping = fraction (h.damping);
    s.modShape = index (h.modShape, defaults.modShape);
    s.modWidth = fraction (h.modWidth);
    s.modTarget = index (h.modTarget, defaults.modTarget);
    s.modAmount = fraction (h.modAmount);
    s.widthOn = isOn (h.widthOn);
    s.width = fraction (h.width);
    s.duckOn = isOn (h.duckOn);
    s.duckThreshold = value (h.duckThreshold);
    s.duckAmount = fraction (h.duckAmount);
    s.duckRelease = value (h.duckRelease);
    s.satOn = isOn (h.satOn);
    s.character = index (h.character, defaults.character);
    s.tone = value (h.tone);
    s.drive = fraction (h.drive);
    s.age = fraction (h.age);
    s.flutter = fraction (h.flutter);
    return s;
}

double Processor::getTailLengthSeconds() const
{
    // With the time parameter at its 8000 ms top this is 275 repeats; at 95 % feedback, 0.95^275
    // is about 7.5e-7, or some -122 dB.
    return 2200.0;
}

bool Processor::acceptsMidi() const
{
    // Holds even while the MIDI tap switch is off, since the switch can change at any time.
    return true;
}

// Restarts the sample clock and everything measured against it, so a recording under way is
// abandoned. A finished pattern is left alone: patternActive and patternPending keep their values,
// and its hand-over to the timer can still complete.
void Processor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    samplePosition = 0;
    tapTempo.prepare (sampleRate);
    recorder.prepare (sampleRate);
    recording = false;
    recordingShown.store (false);
    engine.setSettings (readSettings());
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock);
    setLatencySamples (0);
    // Drops a tap asked for before the restart, and below it a tapped tempo the timer hasn't yet
    // written.
    tapRequest.store (false);
    tappedTempoForTimer.store (0.0);
    tappedTempo = 0.0;
    lastTempoParameter = handles->tempo->load();
}

void Processor::releaseResources() {}

// Copies just the fields a recording determines. Sync goes off and pattern on, the same pair the
// timer writes into the parameters, so the override and the written values agree.
void Processor::applyPattern (const Settings& pattern, Settings& settings) const
{
    settings.time = pattern.time;
    settings.tapCount = pattern.tapCount;
    settings.tap1 = pattern.tap1;
    settings.tap2 = pattern.tap2;
    settings.tap3 = pattern.tap3;
    settings.tap4 = pattern.tap4;
    settings.sync = false;
    settings.pattern = true;
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Decaying echoes reach denormal values, which can be very slow to compute with; this flushes
    // them to zero until the block ends.
    const juce::ScopedNoDenormals noDenormals;
    const int inputs = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    // Output channels without an input arrive with undefined content and must be silenced.
    for (int channel = inputs; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
    const int count = buffer.getNumSamples();
    const int channels = juce::jmin (inputs, 2);
    if (count > 0 && channels > 0)
    {
        auto settings = readSettings();
        // A moved Tempo parameter wins over an earlier tap. This also ends the override once the
        // timer has written the tapped tempo into the parameter.
        if (settings.tempo != lastTempoParameter)
        {
            lastTempoParameter = settings.tempo;
            tappedTempo = 0.0;
        }
        if (tappedTempo > 0.0)
            settings.tempo = tappedTempo;
        // The last and strongest tempo source. Without a play head, a position or a BPM in it, the
        // tapped or parameter tempo stays.
        if (isOn (handles->hostTempo))
            if (auto* head = getPlayHead())
                if (const auto position = head->getPosition())
                    if (const auto bpm = position->getBpm())
                        settings.tempo = *bpm;
        // Set by the timer after it has written the pattern's parameters.
        if (patternReleaseRequest.exchange (false))
            patternActive = false;
        if (patternActive)
            applyPattern (recordedPattern, settings);
        // The exchange comes first, so a request made during a hand-over is dropped, not kept for
        // later. Blocking a new recording until then also keeps patternHandOver from being
        // overwritten while the timer copies it.
        if (recordRequest.exchange (false) && !patternPending.load() && !patternActive)
        {
            if (!recording)
            {
                recorder.clear();
                recording = true;
            }
            else
                finishPattern (settings);
            recordingShown.store (recording);
        }
        // Must come before any tap of this block, since tap may change the settings and pass them
        // to the engine again.
        engine.setSettings (settings);
        if (tapRequest.exchange (false))
            tap (samplePosition, settings);

        float* left = buffer.getWritePointer (0);
        float* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;
        int split = 0;
        if (isOn (handles->midiTap))
        {
            for (const auto event : midi)
            {
                const auto message = event.getMessage();
                if (!message.isNoteOn() || message.getNoteNumber() != 60)
                    continue;
                // Keeps the split points in order and inside the block. With 512 samples and notes
                // at 100 and 300, the runs are 100, 200 and 212 samples long.
                const int point = juce::jmin (juce::jmax (event.samplePosition, split), count);
                engine.processBlock (left + split, right != nullptr ? right + split : nullptr, point - split);
                split = point;
                // The samples before the note are already rendered, so a new tempo or pattern
                // takes effect from the note onward.
                tap (samplePosition + (std::uint64_t) split, settings);
            }
        }
        engine.processBlock (left + split, right != nullptr ? right + split : nullptr, count - split);

        const float peak = dsp::finitePeak (left, count);
        leftPeak.store (peak);
        rightPeak.store (right != nullptr ? dsp::finitePeak (right, count) : peak);
        // Counts across blocks, so the distance between taps in different blocks comes out right.
        samplePosition += (std::uint64_t) count;
    }
    // Stands outside the condition, so that events are consumed even when the block is empty.
    midi.clear();
}

// Takes one tap at an absolute sample position. While recording, it goes to the recorder alone and
// leaves the tempo untouched; otherwise it goes to tapTempo. The settings are updated by
// reference, so later taps in the same block build on them.
void Processor::tap (std::uint64_t position, Settings& settings)
{
    if (recording)
    {
        // The fourth stored tap fills the pattern and ends the recording without a second record
        // request.
        if (recorder.tap (position) && recorder.storedTaps() == 4)
        {
            finishPattern (settings);
            engine.setSettings (settings);
        }
        return;
    }
    if (!tapTempo.tap (position))
        return;
    tappedTempo = tapTempo.tempo;
    // Zero means nothing is waiting. If several taps come between two timer ticks, just the latest
    // tempo is written.
    tappedTempoForTimer.store (tappedTempo);
    // With the host's tempo in use a tapped one only reaches the parameter.
    if (!isOn (handles->hostTempo))
    {
        settings.tempo = tappedTempo;
        engine.setSettings (settings);
    }
}

// Ends a recording, from a record request or the fourth tap. With no stored taps the settings stay
// as they were and nothing goes to the timer.
void Processor::finishPattern (Settings& settings)
{
    recording = false;
    recordingShown.store (false);
    if (recorder.storedTaps() == 0)
        return;
    const auto positions = recorder.positions();
    recordedPattern.time = recorder.lengthMs();
    recordedPattern.tapCount = recorder.storedTaps();
    recordedPattern.tap1 = positions[0];
    recordedPattern.tap2 = positions[1];
    recordedPattern.tap3 = positions[2];
    recordedPattern.tap4 = positions[3];
    // Keeps the pattern sounding in the following blocks, whose settings are read afresh from
    // parameters that may not hold it yet.
    patternActive = true;
    applyPattern (recordedPattern, settings);
    patternHandOver = recordedPattern;
    // Stored after the copy, so a timer that sees the flag also sees the complete pattern.
    patternPending.store (true);
}

// Wraps the change in a gesture so the host treats it like a user's edit. The value is in the
// parameter's own units and is converted to the 0 to 1 that JUCE expects; an unknown id does
// nothing.
void Processor::setParameterInGesture (const char* id, float plainValue)
{
    if (auto* parameter = parameterState().getParameter (id))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
        parameter->endChangeGesture();
    }
}

void Processor::timerCallback()
{
    if (patternPending.load())
    {
        const auto pattern = patternHandOver;
        setParameterInGesture (ids::time, (float) pattern.time);
        setParameterInGesture (ids::tapCount, (float) pattern.tapCount);
        setParameterInGesture (ids::tap1, (float) pattern.tap1);
        setParameterInGesture (ids::tap2, (float) pattern.tap2);
        setParameterInGesture (ids::tap3, (float) pattern.tap3);
        setParameterInGesture (ids::tap4, (float) pattern.tap4);
        setParameterInGesture (ids::sync, 0.0f);
        setParameterInGesture (ids::pattern, 1.0f);
        // Cleared after the writes, and the release is asked for last. Until the audio thread
        // takes that request, patternActive still blocks a new recording.
        patternPending.store (false);
        patternReleaseRequest.store (true);
    }
    // Reads and clears in one step, so a tap landing in between isn't lost but waits for the next
    // tick.
    const double tapped = tappedTempoForTimer.exchange (0.0);
    if (tapped > 0.0)
        setParameterInGesture (ids::tempo, (float) tapped);
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    // JUCE's caller takes ownership of the editor.
    return new Editor (*this);
}

bool Processor::hasEditor() const
{
    return true;
}

Processor::Presets Processor::buildPresets()
{
    // Passes the main list as text and the other lists as a lookup function, to be fetched by
    // name.
    return presets::buildProductPresets (parameterState(), presetParameterIds(), "Delay",
                                         mainFactoryPresets(), &findPresetResource);
}
} // namespace corvane::delay
