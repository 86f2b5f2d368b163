/*
 * Turns host and editor notes into strummed or patterned guitar playing and renders it through a
 * sample pack, or through a string synth when no pack is installed. In each block processBlock
 * reads the settings, feeds queued editor notes and then host MIDI to the player, and collects the
 * notes due. They go into two parallel lists: generatedMidi for the pack and the synthNotes and
 * synthEvents arrays for the synth. Editor notes cross to the audio thread through a lock-free
 * ring. Impulse selection stays off the real-time audio path: a timer does it, or prepareToPlay,
 * or the render thread when offline.
 */
#include "instruments/guitar/Processor.h"

#include "platform/UserDataFolder.h"
#include "plugin/settings/SettingsPage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace corvane::guitar
{
namespace
{
// The longest that prepareToPlay and an offline render wait for another selection to finish. The
// timer passes 0 instead, so it gives up at once.
constexpr double offlineImpulseWaitMs = 10000.0;
constexpr double twoPi = 6.283185307179586;
} // namespace

std::vector<juce::File> factoryLibraryRoots()
{
    std::vector<juce::File> roots { platform::userDataFolder().getChildFile ("factory-library") };
    const auto installed = plugin::factoryLibraryFolder();
    if (installed != juce::File() && installed != roots.front())
        roots.push_back (installed);
    return roots;
}

// Parameter pointers are looked up once here, so the audio thread reads atomics instead of
// searching by name. At most eight sources get gain and enable pointers; the others stay null,
// which runSynth checks for slot 0. The timer starts last because its callback uses the chain.
Processor::Processor (shell::ShellSpec description, std::size_t sourceCount,
                      plugin::Base::LayoutExtender extender, std::size_t defaultEnabledSources,
                      const std::string& instrumentName, const std::vector<std::string>& sourceNames,
                      const std::vector<std::string>& articulationNames,
                      std::unique_ptr<ChainStage> effectChain)
    : melodic::Processor (std::move (description), sourceCount, 0, extender, defaultEnabledSources)
    , chain (std::move (effectChain))
{
    engine.settings.slotNames = sourceNames;
    engine.settings.articulationNames = articulationNames;
    engine.settings.memoryBudget = 377487360;
    setInstrumentId (instrumentName);
    outputValue = parameterState().getRawParameterValue ("output");
    for (std::size_t i = 0; i < std::min<std::size_t> (sourceCount, sourceGains.size()); ++i)
    {
        sourceGains[i] = parameterState().getRawParameterValue (melodic::sourceGainId (i));
        sourceEnabled[i] = parameterState().getRawParameterValue (melodic::sourceEnabledId (i));
    }
    for (auto& key : sounding)
        key.store (false);
    if (chain != nullptr)
        chain->loadLibraries (factoryLibraryRoots());
    startTimer (10);
}

// The timer and loader stop while this class's members still exist. The members are destroyed
// before the base destructor runs, so a later callback would reach a dead chain.
Processor::~Processor()
{
    stopTimer();
    stopLoader();
}

// A rate that is not finite or not positive becomes 48000, and a block size below 1 becomes 1. The
// requested impulses are stored before the selection, so a timer tick in between asks for the same
// pair rather than an older one.
void Processor::prepareToPlay (double rate, int block)
{
    melodic::Processor::prepareToPlay (rate, block);
    sampleRate = std::isfinite (rate) && rate > 0.0 ? rate : 48000.0;
    maximumBlock = std::max (1, block);
    player.prepare (sampleRate);
    synth.prepare (sampleRate);
    playStateReset();
    generatedMidi.ensureSize (16384);
    synthRunning = false;
    sampleClock = 0;
    readSettings (blockSettings);
    // The stages start where the product's settings put them, not where the last block left them,
    // so a prepared instance sounds the same whatever it played before.
    if (chain != nullptr)
    {
        chain->applySettings (blockSettings);
        chain->reset();
    }
    requestedCab.store (blockSettings.cab);
    requestedRoom.store (blockSettings.room);
    selectRequestedImpulses (blockSettings.cab, blockSettings.room, offlineImpulseWaitMs, true);
}

void Processor::prepareEffects (double rate, int block)
{
    if (chain == nullptr)
        return;
    chain->prepare (std::isfinite (rate) && rate > 0.0 ? rate : 48000.0, std::max (1, block));
    // The stages start at today's switches, not at those of the last block before: a host
    // preparing again hears what a fresh instance would.
    readSettings (blockSettings);
    chain->applySettings (blockSettings);
    chain->reset();
    // The timer may select while prepare waits for the pack; it must ask for today's impulses.
    requestedCab.store (blockSettings.cab);
    requestedRoom.store (blockSettings.room);
}

void Processor::resetEffects()
{
    if (chain != nullptr)
        chain->reset();
}

void Processor::reset()
{
    melodic::Processor::reset();
    playStateReset();
}

// Play state belongs to the audio thread, so this only raises a flag. The next block that renders
// does the reset before it reads any notes.
void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    melodic::Processor::setStateInformation (data, sizeInBytes);
    resetRequest.store (true);
}

// With patternWasOn cleared, a block that finds pattern play on sees a change and goes through
// patternToggled again, which restarts the step clock.
void Processor::playStateReset()
{
    player.reset();
    synth.allOff();
    for (auto& key : sounding)
        key.store (false);
    patternWasOn = false;
}

// A MIDI note carries no articulation, so the one stored for the key is handed over here.
// emitDueNotes must therefore have filled keyArticulation before renderBlock runs.
void Processor::noteStarted (int note, int&, int&, int)
{
    if (note >= 0 && note < 128)
        engine.settings.articulationIndex = keyArticulation[(std::size_t) note];
}

void Processor::processEffects (const sampler::StereoBus*, std::size_t, float* left, float* right, int length,
                                int)
{
    if (chain != nullptr && left != nullptr)
        chain->process (left, right, length);
}

// With a wait of 0 the first failed try returns false at once, so the timer never blocks the
// message thread and simply tries again on its next tick. Without a chain it still returns true.
bool Processor::selectRequestedImpulses (int cab, int room, double maximumWaitMs, bool audioStill)
{
    // The timer and an offline render may both want a selection; they take turns.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // exchange returns the previous value: true means another thread holds the selection, false
    // means this one has just taken it. From here on the flag must be cleared before returning, or
    // later selections would all time out.
    while (selecting.exchange (true))
    {
        if (juce::Time::getMillisecondCounterHiRes() - start >= maximumWaitMs)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    if (chain != nullptr)
    {
        if (audioStill)
            chain->takeUpImpulses();
        chain->selectImpulses (cab, room);
    }
    selecting.store (false);
    return true;
}

// A preview is released on the first tick at or after its time, so it can sound about one 10 ms
// timer period longer than asked.
void Processor::timerCallback()
{
    selectRequestedImpulses (requestedCab.load(), requestedRoom.load(), 0.0);
    if (!previewNotes.empty() && juce::Time::getMillisecondCounterHiRes() >= previewRelease)
        releasePreviewNotes();
}

void Processor::queueUiNote (int note, float velocity, bool noteOff)
{
    if (note < 0 || note > 127 || !std::isfinite (velocity))
        return;
    // The indices are 8-bit and wrap from 255 to 0, matching the 256 slots. One slot stays free so
    // that full differs from empty: with read at 0 and write at 255, next is 0 and the note is
    // refused, leaving 255 entries at most.
    const std::uint8_t write = uiWrite.load();
    const auto next = (std::uint8_t) (write + 1);
    if (next == uiRead.load (std::memory_order_acquire))
    {
        // The lost entry may be a note-off, so the flag makes drainUiQueue let go of everything
        // rather than leave a key hanging.
        uiOverflow.store (true);
        return;
    }
    // A note-on keeps at least level 1, since 0 stands for a note-off. A velocity of 0.8 gives
    // 101.6, rounded to 102.
    const int level =
        noteOff ? 0 : std::clamp ((int) std::lround (std::clamp (velocity, 0.0f, 1.0f) * 127.0f), 1, 127);
    uiNotes[write] = UiNote { note, level, noteOff };
    // The release store comes after the entry is written, so a reader that sees the new index also
    // sees the whole note.
    uiWrite.store (next, std::memory_order_release);
}

void Processor::previewChord (const std::vector<int>& notes, double holdMs)
{
    // The earlier chord must go first: previewNotes is overwritten below, and its note-offs could
    // no longer be sent.
    releasePreviewNotes();
    for (int note : notes)
        queueUiNote (note, 0.8f, false);
    previewNotes = notes;
    previewRelease = juce::Time::getMillisecondCounterHiRes() + std::max (holdMs, 0.0);
}

void Processor::releasePreviewNotes()
{
    for (int note : previewNotes)
        queueUiNote (note, 0.0f, true);
    previewNotes.clear();
}

bool Processor::isSounding (int key) const
{
    return key >= 0 && key < 128 && sounding[(std::size_t) key].load (std::memory_order_relaxed);
}

bool Processor::isHeldKey (int key) const
{
    return player.isHeld (key);
}

float Processor::meter (int channel) const
{
    return channel == 0 || channel == 1 ? meters[(std::size_t) channel].load (std::memory_order_relaxed)
                                        : 0.0f;
}

// Events beyond the 64th in a block are dropped for the synth only; generatedMidi is filled
// separately.
void Processor::addSynthEvent (SynthEvent::Kind kind, int position, int a, int b)
{
    if (synthEventCount < maxSynthEvents)
        synthEvents[(std::size_t) synthEventCount++] = SynthEvent { position, kind, a, b };
}

void Processor::allNotesOffAt (int position)
{
    generatedMidi.addEvent (juce::MidiMessage::allNotesOff (1), position);
    addSynthEvent (SynthEvent::allNotesOff, position);
}

void Processor::drainUiQueue()
{
    if (uiOverflow.exchange (false))
    {
        // Everything still queued is skipped, because with an entry missing the note-ons and
        // note-offs may no longer pair up.
        uiRead.store (uiWrite.load());
        player.clearHeld();
        player.strummer().reset();
        allNotesOffAt (0);
    }
    std::uint8_t read = uiRead.load();
    const std::uint8_t write = uiWrite.load (std::memory_order_acquire);
    for (; read != write; ++read)
    {
        const auto entry = uiNotes[read];
        player.handleNote (blockSettings, !entry.noteOff, entry.note, entry.velocity, 0);
    }
    // Published once after the loop, which frees the slots for the editor only when their entries
    // have been copied out.
    uiRead.store (read, std::memory_order_release);
}

void Processor::walkHostMidi (const juce::MidiBuffer& midi, int n)
{
    int copied = 0;
    for (const auto metadata : midi)
    {
        // Messages longer than three bytes, such as system exclusive, are not passed on.
        if (metadata.numBytes > 3)
            continue;
        const auto message = metadata.getMessage();
        // Positions are held inside the block; in an empty block they all become 0.
        const int position = std::clamp (metadata.samplePosition, 0, std::max (n - 1, 0));
        if (message.isNoteOn())
        {
            player.handleNote (blockSettings, true, message.getNoteNumber(), message.getVelocity(), position);
        }
        else if (message.isNoteOff())
        {
            // JUCE counts a note-on with velocity 0 as a note-off, so those arrive here too.
            player.handleNote (blockSettings, false, message.getNoteNumber(), 0, position);
        }
        else if (message.isAllNotesOff() || message.isAllSoundOff())
        {
            player.stopAll();
            for (auto& key : sounding)
                key.store (false, std::memory_order_relaxed);
            generatedMidi.addEvent (message, position);
            addSynthEvent (message.isAllSoundOff() ? SynthEvent::allSoundOff : SynthEvent::allNotesOff,
                           position);
        }
        else if (copied < maxCopiedMessages)
        {
            ++copied;
            generatedMidi.addEvent (message, position);
            if (message.isPitchWheel())
                addSynthEvent (SynthEvent::pitch, position, message.getChannel(),
                               message.getPitchWheelValue());
        }
    }
}

void Processor::emitDueNotes (int n)
{
    auto& strummer = player.strummer();
    if (strummer.takeOverflow())
    {
        // A release found no room: end every string rather than leave one hanging.
        for (auto& key : sounding)
            key.store (false, std::memory_order_relaxed);
        allNotesOffAt (0);
    }
    const int count = strummer.popDue (n, due.data(), (int) due.size());
    for (int i = 0; i < count; ++i)
    {
        const auto& event = due[(std::size_t) i];
        if (event.note < 0 || event.note > 127)
            continue;
        const auto key = (std::size_t) event.note;
        sounding[key].store (event.noteOn, std::memory_order_relaxed);
        if (event.noteOn)
        {
            keyArticulation[key] = event.articulation;
            generatedMidi.addEvent (
                juce::MidiMessage::noteOn (1, event.note, (juce::uint8) std::clamp (event.velocity, 1, 127)),
                event.offset);
        }
        else
        {
            generatedMidi.addEvent (juce::MidiMessage::noteOff (1, event.note), event.offset);
        }
        // Past 192 notes the synth misses the rest of the block's notes, while the pack still gets
        // them through generatedMidi.
        if (synthNoteCount < maxSynthNotes)
            synthNotes[(std::size_t) synthNoteCount++] =
                SynthNote { event.offset, event.note, event.velocity, event.articulation, event.noteOn };
    }
}

void Processor::applyVibrato (int n)
{
    const int m = modWheel;
    double offset = 0.0;
    if (m >= 1)
    {
        vibratoPhase += n * 5.5 / sampleRate;
        vibratoPhase -= std::floor (vibratoPhase);
        offset = std::sin (twoPi * vibratoPhase) * m / 127.0 * 2048.0;
    }
    const int pitch =
        std::clamp ((int) std::lround (screenPitch.load (std::memory_order_relaxed) + offset), 0, 16383);
    pendingPitchWheel = pitch;
    // A steady pitch adds no event, which leaves room in the synth's event list and does not
    // override a host pitch wheel message each block.
    if (pitch != lastPitch)
    {
        lastPitch = pitch;
        addSynthEvent (SynthEvent::pitch, 0, 1, pitch);
    }
}

// Without a play head or position the result keeps its defaults; a position without a tempo counts
// as 120 BPM.
dsp::StepSequencer::HostPosition Processor::hostPosition()
{
    dsp::StepSequencer::HostPosition host;
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
        {
            host.valid = true;
            host.playing = position->getIsPlaying();
            if (const auto ppq = position->getPpqPosition())
                host.quarterNotes = *ppq;
            host.tempoBpm = position->getBpm().orFallback (120.0);
        }
    return host;
}

void Processor::runSynth (juce::AudioBuffer<float>& buffer, int n)
{
    if (isPackInstalled())
    {
        // Silences the synth once when a pack takes over, so no old string rings on if the synth
        // is needed again.
        if (synthRunning)
            synth.allOff();
        synthRunning = false;
        return;
    }
    if (n <= 0)
        return;
    synthRunning = true;

    // Other events go first at a shared position, so a pitch or an all-notes-off at p reaches the
    // notes that start at p.
    struct Step
    {
        std::int32_t position;
        std::int32_t index; ///< below 0: synth event -index - 1
    };
    std::array<Step, maxSynthNotes + maxSynthEvents> order {};
    int total = 0;
    // Insertion sort by position. Only a strictly later step is moved, so equal positions keep
    // insertion order, and inserting the events before the notes puts them first.
    auto insert = [&order, &total] (Step step)
    {
        int at = total++;
        while (at > 0 && order[(std::size_t) at - 1].position > step.position)
        {
            order[(std::size_t) at] = order[(std::size_t) at - 1];
            --at;
        }
        order[(std::size_t) at] = step;
    };
    for (int i = 0; i < synthEventCount; ++i)
        insert (Step { synthEvents[(std::size_t) i].position, -i - 1 });
    for (int i = 0; i < synthNoteCount; ++i)
        insert (Step { synthNotes[(std::size_t) i].position, i });

    auto out = getBusBuffer (buffer, false, 0);
    const int channels = out.getNumChannels();
    int rendered = 0;
    // Renders up to a step before it is applied, so each takes effect on its own sample. With n =
    // 256 and a note at 100, samples 0 to 99 come first and the closing call renders the other
    // 156.
    auto renderTo = [&] (int end)
    {
        end = std::clamp (end, 0, n);
        for (; rendered < end; ++rendered)
        {
            const float value = synth.renderSample();
            for (int c = 0; c < channels; ++c)
                out.setSample (c, rendered, value);
        }
    };
    for (int i = 0; i < total; ++i)
    {
        const auto& step = order[(std::size_t) i];
        renderTo (step.position);
        if (step.index >= 0)
        {
            const auto& note = synthNotes[(std::size_t) step.index];
            if (note.noteOn)
            {
                const double brightness = blockSettings.brightness * 0.6 + 0.2 + note.velocity * 0.25 / 127.0;
                const bool muted = note.articulation == blockSettings.muteArticulation ||
                                   note.articulation == blockSettings.ghostArticulation;
                synth.noteOn (note.note, 1, note.velocity, brightness,
                              muted ? 1.0 : blockSettings.palmMute / 400.0);
            }
            else
            {
                synth.releaseNote (note.note, 1);
            }
            continue;
        }
        // Undoes the index coding: event 0 was stored as -1, and 1 - 1 gives 0 again.
        const auto& event = synthEvents[(std::size_t) (-step.index - 1)];
        if (event.kind == SynthEvent::pitch)
            synth.setBendTarget (event.b);
        else if (event.kind == SynthEvent::allNotesOff)
            synth.releaseAll();
        else
            synth.allOff();
    }
    renderTo (n);

    if (chain != nullptr && channels > 0)
        chain->process (out.getWritePointer (0), channels > 1 ? out.getWritePointer (1) : nullptr, n);

    // Source and output levels add in decibels: -6 and 0 give a gain of about 0.5. A sum of -100
    // or less, or a disabled source, is silence.
    float gain = 0.0f;
    if (sourceGains[0] != nullptr && sourceEnabled[0] != nullptr && sourceEnabled[0]->load() > 0.5f)
    {
        const float db = sourceGains[0]->load() + outputValue->load();
        if (db > -100.0f)
            gain = std::pow (10.0f, db / 20.0f);
    }
    out.applyGain (0, n, gain);
}

void Processor::updateMeters (const juce::AudioBuffer<float>& buffer, int n)
{
    for (int c = 0; c < 2; ++c)
        meters[(std::size_t) c].store (c < buffer.getNumChannels() && n > 0 ? buffer.getMagnitude (c, 0, n)
                                                                            : 0.0f,
                                       std::memory_order_relaxed);
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    waitForPackWhenOffline (buffer, midi);
    const RenderCount counted (blocksInRender);
    // This return comes before the reset request and editor queue are touched, so both wait for
    // the next rendered block; the host MIDI of this one is discarded.
    if (swapping.load())
    {
        buffer.clear();
        midi.clear();
        return;
    }
    const juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();

    if (resetRequest.exchange (false))
    {
        playStateReset();
        // Editor notes queued before the reset are dropped along with the state they were meant
        // for.
        uiRead.store (uiWrite.load());
        uiOverflow.store (false);
    }
    readSettings (blockSettings);
    // The last pair selected offline is remembered, so later blocks skip the selection until the
    // choice changes.
    if (isNonRealtime() && (blockSettings.cab != offlineCab || blockSettings.room != offlineRoom))
    {
        // Offline the render selects the impulses itself rather than wait on a busy message thread.
        requestedCab.store (blockSettings.cab);
        requestedRoom.store (blockSettings.room);
        // Given up after the wait, the block renders with what is loaded and the next one tries again.
        if (selectRequestedImpulses (blockSettings.cab, blockSettings.room, offlineImpulseWaitMs, true))
        {
            offlineCab = blockSettings.cab;
            offlineRoom = blockSettings.room;
        }
    }
    if (chain != nullptr)
        chain->applySettings (blockSettings);
    player.strummer().copySettings (blockSettings);
    requestedCab.store (blockSettings.cab);
    requestedRoom.store (blockSettings.room);

    generatedMidi.clear();
    synthNoteCount = 0;
    synthEventCount = 0;

    // Runs after the lists are emptied, so its all-notes-off survives, and before any notes are
    // read, so this block's notes already meet the new mode.
    if (blockSettings.patternPlay != patternWasOn)
    {
        patternWasOn = blockSettings.patternPlay;
        player.patternToggled (blockSettings.patternPlay);
        for (auto& key : sounding)
            key.store (false, std::memory_order_relaxed);
        allNotesOffAt (0);
    }
    drainUiQueue();
    walkHostMidi (midi, n);
    if (blockSettings.patternPlay && n > 0)
        player.runPattern (blockSettings, n, hostPosition());
    player.strummer().flushChord();
    emitDueNotes (n);
    applyVibrato (n);

    renderBlock (buffer, generatedMidi);
    midi.clear();
    // Must follow renderBlock, since without a pack the synth writes over the samples in the main
    // output.
    runSynth (buffer, n);
    updateMeters (buffer, n);
    sampleClock += n;
    player.advance (n);
}
} // namespace corvane::guitar
