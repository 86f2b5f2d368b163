/*
 * Turns MIDI notes and sequencer steps into timed pad hits and renders the kit, bus and room
 * around them. The constructor caches a pointer to each parameter's atomic value, and
 * processBlock() reads them through applyParameters() before it queues a hit. Hits carry absolute
 * times on sampleClock; once they are sorted, audio is rendered in stretches that end where the
 * next hit falls due. prepareToPlay() has to size the scratch channel before processBlock()
 * produces sound. Levels, flashes, clip flags and gain reduction go out through relaxed atomics,
 * each readable on its own from another thread.
 */
#include "instruments/qdrums/Processor.h"

#include "instruments/qdrums/Parameters.h"
#include "instruments/qdrums/editor/Editor.h"

#include <algorithm>
#include <cmath>

namespace corvane::drums
{
namespace
{
float raw (const std::atomic<float>* value)
{
    return value->load (std::memory_order_relaxed);
}

bool isOn (const std::atomic<float>* value)
{
    return raw (value) > 0.5f;
}

// Adding a half and truncating rounds to the nearest choice, so 1.9 becomes 2. The clamp keeps the
// result usable as an index into a table whose final entry is last.
int roundedIndex (const std::atomic<float>* value, int last)
{
    return std::clamp ((int) (raw (value) + 0.5f), 0, last);
}
} // namespace

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

// getRawParameterValue() returns null for an id that layout() did not create, and raw()
// dereferences its pointer unchecked, so each id here must exist in the layout.
Processor::Processor()
    : plugin::Base ("qDrums", layout(), true, plugin::Base::noSidechain, nullptr, false)
    , favourites ("qDrums", presets::userPresetFolder ("qDrums").getChildFile ("Kits"))
{
    auto& state = parameterState();
    const auto value = [&state] (const juce::String& id) { return state.getRawParameterValue (id); };
    outputValue = value ("output");
    for (int pad = 0; pad < padCount; ++pad)
    {
        const auto id = [pad] (const char* suffix) { return padParameterId (pad, suffix); };
        // The order is that of the fields in PadValues. They share one type, so two swapped
        // entries would compile and silently exchange two controls.
        padValues[(std::size_t) pad] = { value (id ("gain")), value (id ("pan")),  value (id ("prob")),
                                         value (id ("hum")),  value (id ("vel")),  value (id ("mute")),
                                         value (id ("tune")), value (id ("damp")), value (id ("trans")),
                                         value (id ("atk")),  value (id ("dec")),  value (id ("cut")),
                                         value (id ("res")) };
    }
    seqRun = value ("seqrun");
    seqTempo = value ("seqtempo");
    seqSwing = value ("seqswing");
    seqDiv = value ("seqdiv");
    roomLevel = value ("room");
    overheads = value ("overheads");
    width = value ("width");
    roomType = value ("roomtype");
    fxEq = value ("fxeq");
    fxComp = value ("fxcomp");
    fxSat = value ("fxsat");
    for (int b = 0; b < 4; ++b)
    {
        bandFrequency[(std::size_t) b] = value ("eq" + juce::String (b + 1) + "freq");
        bandGain[(std::size_t) b] = value ("eq" + juce::String (b + 1) + "gain");
    }
    eq2q = value ("eq2q");
    eq3q = value ("eq3q");
    compThreshold = value ("compthresh");
    compRatio = value ("compratio");
    compAttack = value ("compattack");
    compRelease = value ("comprelease");
    compMakeup = value ("compmakeup");
    satDrive = value ("satdrive");
    satMix = value ("satmix");
    satOut = value ("satout");

    kit.buildBuiltIn();
    setUpPresets();
}

Processor::~Processor() = default;

// May run again with another rate or block size. The kit is prepared before applyParameters()
// writes to its pads, and everything that depends on the rate uses the corrected sampleRate rather
// than the argument.
void Processor::prepareToPlay (double rate, int maximumBlockSize)
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    maximumBlock = std::max (maximumBlockSize, 1);
    kit.prepare (sampleRate, maximumBlock);
    applyParameters();
    room.prepare (sampleRate, (int) maximumBlock);
    bus.prepare (sampleRate, (std::uint64_t) maximumBlock);
    sequencer.prepare (sampleRate);
    scratch.assign ((std::size_t) maximumBlock, 0.0f);
    kit.reset();

    juce::String name;
    {
        const std::lock_guard<std::mutex> lock (descriptionLock);
        name = description.name;
        // A sample kit that did not come back at this rate gives the load-failure text.
        if (!kit.isSampleKit() && description.sampleKit)
            name = {};
    }
    publishKitDescription (name);

    // Queued hits hold absolute times on sampleClock, so the queue has to be emptied when the
    // clock returns to 0; an old hit would otherwise wait for a time from the previous run.
    clearQueue();
    sampleClock = 0;
    // The factor is applied once per block, not per sample. At 48 kHz the divisor is 150, giving
    // about 0.9934, so a flash falls to roughly 37% after 150 blocks, whatever their length.
    flashDecay = (float) std::exp (-1.0 / (sampleRate * 0.2 * 0.015625));
    for (int pad = 0; pad < padCount; ++pad)
    {
        levels[(std::size_t) pad].store (0.0f, std::memory_order_relaxed);
        flashes[(std::size_t) pad].store (0.0f, std::memory_order_relaxed);
        clips[(std::size_t) pad].store (false, std::memory_order_relaxed);
    }
}

// sampleClock runs on here: with the queue empty no stored time refers to it, and new hits are
// timed from its present value.
void Processor::reset()
{
    kit.reset();
    room.reset();
    bus.reset();
    sequencer.reset();
    clearQueue();
    for (int pad = 0; pad < padCount; ++pad)
    {
        levels[(std::size_t) pad].store (0.0f, std::memory_order_relaxed);
        flashes[(std::size_t) pad].store (0.0f, std::memory_order_relaxed);
    }
}

// Runs at the start of each block, and once from prepareToPlay(). Percentages become 0..1 here;
// times, frequencies and decibels pass unchanged.
void Processor::applyParameters()
{
    for (int i = 0; i < padCount; ++i)
    {
        const auto& v = padValues[(std::size_t) i];
        auto& pad = kit.pads[(std::size_t) i];
        pad.setLevel (raw (v.gain) / 100.0);
        if (pad.pan != (double) raw (v.pan))
            pad.setPan (raw (v.pan));
        pad.setMuted (isOn (v.mute));
        pad.gate.setChance (raw (v.prob) / 100.0);
        pad.gate.setHumanise (raw (v.hum));
        pad.gate.setVelocityResponse (raw (v.vel) / 100.0);
        kit.setPadTune (i, raw (v.tune));
        // The values follow the field order of PadShape. The comparison below avoids deriving the
        // shaper's coefficients again in blocks where none of the six has moved.
        const PadShape shape { raw (v.atk),           raw (v.dec), raw (v.damp) / 100.0,
                               raw (v.trans) / 100.0, raw (v.cut), raw (v.res) };
        const auto& current = pad.shaper.currentShape();
        if (shape.attackMs != current.attackMs || shape.decayMs != current.decayMs ||
            shape.damping != current.damping || shape.transient != current.transient ||
            shape.cutoffHz != current.cutoffHz || shape.resonance != current.resonance)
            pad.shaper.setShape (shape);
    }

    room.setParameters ({ raw (roomLevel), raw (overheads), raw (width), roundedIndex (roomType, 3) });

    BusSettings s;
    s.eqOn = isOn (fxEq);
    s.compOn = isOn (fxComp);
    s.satOn = isOn (fxSat);
    for (std::size_t b = 0; b < 4; ++b)
    {
        s.bands[b].frequency = raw (bandFrequency[b]);
        s.bands[b].gain = raw (bandGain[b]);
    }
    // Bands 0 and 3 are the shelves, which have no Q parameter and keep the default from
    // BusSettings.
    s.bands[1].q = raw (eq2q);
    s.bands[2].q = raw (eq3q);
    s.threshold = raw (compThreshold);
    s.ratio = raw (compRatio);
    s.attack = raw (compAttack);
    s.release = raw (compRelease);
    s.makeup = raw (compMakeup);
    s.drive = raw (satDrive) / 100.0;
    s.mix = raw (satMix) / 100.0;
    s.output = raw (satOut);
    bus.setParameters (s);
}

// Appends without sorting, so callers must run sortHitQueue() before hits are fired. Notes that
// resolve to no valid hit are ignored.
void Processor::queueHit (int note, double velocity, std::int64_t time, std::int64_t blockStart)
{
    Hit hit = kit.resolveHit (note, velocity);
    if (hit.pad >= padCount || !hit.valid)
        return;
    // A delay that would place the hit before this block is cut to the block's first sample, as
    // that audio has already been rendered.
    hit.due = std::max (time + hit.delay, blockStart);
    if (writeIndex == queueCapacity)
    {
        // With the array full, the waiting hits move to the front over those already fired. If
        // none has been fired there is no room to gain and the new hit is dropped, since the queue
        // never grows.
        if (readIndex == 0)
            return;
        std::move (queue.begin() + readIndex, queue.end(), queue.begin());
        writeIndex -= readIndex;
        readIndex = 0;
    }
    queue[(std::size_t) writeIndex++] = hit;
}

// An insertion sort in place, which needs no memory and does little work when hits arrive nearly
// in order. Due times 10, 40, 25 become 10, 25, 40 by shifting 40 up one place.
void Processor::sortHitQueue()
{
    // Stable: a hit passes another only when that one is due strictly later.
    for (int i = readIndex + 1; i < writeIndex; ++i)
    {
        if (queue[(std::size_t) (i - 1)].due <= queue[(std::size_t) i].due)
            continue;
        const Hit moving = queue[(std::size_t) i];
        int j = i;
        for (; j > readIndex && queue[(std::size_t) (j - 1)].due > moving.due; --j)
            queue[(std::size_t) j] = queue[(std::size_t) (j - 1)];
        queue[(std::size_t) j] = moving;
    }
}

// Needs a sorted queue, because it stops at the first hit that is not yet due.
void Processor::fireDueHits (std::int64_t now)
{
    while (readIndex < writeIndex && queue[(std::size_t) readIndex].due <= now)
    {
        const Hit& hit = queue[(std::size_t) readIndex++];
        if (kit.isSampleKit())
            kit.startSampleHit (hit, hit.velocity);
        else
            kit.triggerPad (hit.pad, hit.velocity);
        flashes[hit.pad].store (1.0f, std::memory_order_relaxed);
        // Only the indices are reset, so the reference to the hit stays valid. Starting again at 0
        // whenever the queue empties makes running into its end rare.
        if (readIndex == writeIndex)
            clearQueue();
    }
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    for (int channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    // Nothing is sized before the first prepare: silence.
    if (n <= 0 || channels <= 0 || scratch.empty())
        return;

    applyParameters();
    const std::int64_t t0 = sampleClock;
    // The channel is masked off, so note-ons from all sixteen channels play. A note-on with
    // velocity 0 is a note-off by MIDI convention and is skipped; velocity 127 maps to 1.0.
    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;
        if (metadata.numBytes == 3 && (data[0] & 0xF0) == 0x90 && data[2] != 0)
            queueHit (data[1] & 0x7F, (double) ((float) data[2] * (1.0f / 127.0f)),
                      t0 + metadata.samplePosition, t0);
    }
    sortHitQueue();
    runSequencer (n, t0);

    float* left = buffer.getWritePointer (0);
    float* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;
    // Each pass fires what is due at p and renders up to the next hit. With 512 samples and one
    // hit at offset 100, it renders 0 to 100, fires, then renders 100 to 512, which makes hits
    // sample-accurate.
    for (int p = 0; p < n;)
    {
        fireDueHits (t0 + p);
        int e = n;
        if (readIndex < writeIndex)
        {
            const auto t = (std::int32_t) (queue[(std::size_t) readIndex].due - t0);
            e = t > p ? std::min (t, n) : n;
        }
        for (int o = p; o < e;)
        {
            // A host may deliver more samples than it announced. Pieces of at most maximumBlock
            // keep kit, bus and room within their prepared size and the scratch channel within its
            // length.
            const int k = (int) std::min<std::int64_t> (e - o, maximumBlock);
            // A mono output's right half lives one chunk at a time in the scratch channel.
            float* r = right != nullptr ? right + o : scratch.data();
            kit.render (left + o, r, k);
            bus.process (left + o, r, k);
            room.process (left + o, r, k);
            o += k;
        }
        p = e;
    }

    // A mix still above 0 keeps the meter reading after the compressor is switched off. Of the two
    // channels the larger change counts, so -3 and -5.5 dB show -5.5, and a positive value shows
    // as 0.
    const auto& stage = bus.compStage();
    if (stage.on || stage.mix > 0.0)
    {
        const auto& compressor = bus.compressorEngine();
        const double a = compressor.gainReductionDb (0), b = compressor.gainReductionDb (1);
        const double larger = std::abs (a) >= std::abs (b) ? a : b;
        gainReductionDb.store ((float) std::min (larger, 0.0), std::memory_order_relaxed);
    }
    else
    {
        gainReductionDb.store (0.0f, std::memory_order_relaxed);
    }

    // Decibels to linear gain: 0 dB gives 1 and -60 dB gives 0.001. It is applied last, after the
    // room, and does not affect the pad levels published below.
    const float v = raw (outputValue);
    const float g = v > -100.0f ? std::pow (10.0f, v * 0.05f) : 0.0f;
    for (int channel = 0; channel < channels; ++channel)
        buffer.applyGain (channel, 0, n, g);

    for (int pad = 0; pad < padCount; ++pad)
    {
        const auto& p = kit.pads[(std::size_t) pad];
        levels[(std::size_t) pad].store ((float) p.peak, std::memory_order_relaxed);
        clips[(std::size_t) pad].store (p.clipped, std::memory_order_relaxed);
        auto& flash = flashes[(std::size_t) pad];
        flash.store (flash.load (std::memory_order_relaxed) * flashDecay, std::memory_order_relaxed);
    }
    // Advances after everything that used t0, so the next block begins exactly where this one
    // ended.
    sampleClock += n;
}

// Appends the steps that fall in this block to the queue behind the MIDI hits; as the sort is
// stable, a MIDI hit comes first when both are due on the same sample.
void Processor::runSequencer (int samples, std::int64_t blockStart)
{
    dsp::StepSequencer::Settings settings;
    settings.playing = isOn (seqRun);
    settings.syncToHost = true;
    settings.tempoBpm = raw (seqTempo);
    settings.swingPercent = raw (seqSwing);
    settings.laneCount = PatternBank::rows;
    settings.gate = 0.9;
    // Quarter-note divisions in the order of stepSizeNames(): index 2, "1/16", gives 4.
    static constexpr std::int32_t stepsPerBeat[] { 2, 3, 4, 6, 8 };
    settings.stepsPerBeat = stepsPerBeat[roundedIndex (seqDiv, 4)];

    dsp::StepSequencer::HostPosition host;
    // The host may offer no play head, position or musical time; host then keeps its default
    // values. A missing tempo alone is replaced by 120 BPM.
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto ppq = position->getPpqPosition())
            {
                host.valid = true;
                host.playing = position->getIsPlaying();
                host.quarterNotes = *ppq;
                host.tempoBpm = position->getBpm().orFallback (120.0);
            }

    // The engine returns a bounded number of events per call, so it runs over pieces of at most one
    // step, the host's position moved on with each, and no step of a long block is lost.
    const bool synced = settings.playing && host.valid && host.playing && std::isfinite (host.tempoBpm) &&
                        host.tempoBpm > 0.0;
    const double tempo =
        synced ? std::clamp (host.tempoBpm, 10.0, 999.0)
               : std::clamp (std::isfinite (settings.tempoBpm) ? settings.tempoBpm : 120.0, 20.0, 400.0);
    // At 48 kHz, 120 BPM and four steps per beat a step lasts 6000 samples. The piece is rounded
    // down so that it does not exceed a step, and held to at least 1 so the loop advances.
    const double stepSamples = sampleRate * 60.0 / (tempo * settings.stepsPerBeat);
    const int piece = std::max (1, (int) std::floor (stepSamples));
    const double quartersPerSample = synced ? host.tempoBpm / (60.0 * sampleRate) : 0.0;
    const double startQuarter = host.quarterNotes;

    bool queued = false;
    for (int start = 0; start < samples;)
    {
        const int length = std::min (piece, samples - start);
        // Worked out from the block's start each time, so rounding errors do not add up over the
        // pieces. At 120 BPM and 48 kHz, 6000 samples move the position by 0.25 quarter notes.
        if (synced)
            host.quarterNotes = startQuarter + start * quartersPerSample;
        std::fill (stepEvents.begin(), stepEvents.end(), dsp::StepSequencer::Event {});
        const int count = sequencer.process (length, settings, host, stepEvents.data(), maxStepEvents);
        for (int i = 0; i < count; ++i)
        {
            const auto& event = stepEvents[(std::size_t) i];
            if (event.noteOff)
                continue;
            // The lane is turned into its pad's note so that steps take the same route through
            // queueHit() as MIDI. A negative result means there is no note to play.
            const int note = kit.noteForPad (event.lane);
            if (note < 0)
                continue;
            // The event's offset counts from the start of its piece, so both the piece and block
            // starts are added.
            queueHit (note, event.velocity / 127.0, blockStart + start + event.offset, blockStart);
            queued = true;
        }
        start += length;
    }
    if (queued)
        sortHitQueue();
}

// This and the two readouts below check the index, so a pad number outside the kit yields 0 or
// false instead of reading past the array.
float Processor::padLevel (int pad) const
{
    return pad >= 0 && pad < padCount ? levels[(std::size_t) pad].load (std::memory_order_relaxed) : 0.0f;
}

float Processor::padFlash (int pad) const
{
    return pad >= 0 && pad < padCount ? flashes[(std::size_t) pad].load (std::memory_order_relaxed) : 0.0f;
}

bool Processor::padClipped (int pad) const
{
    return pad >= 0 && pad < padCount && clips[(std::size_t) pad].load (std::memory_order_relaxed);
}
} // namespace corvane::drums
