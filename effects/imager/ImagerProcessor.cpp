/*
 * Connects the host to the imaging engine. Parameter pointers are found once at construction; each
 * block then reads them into a settings record, hands that to the engine and processes the audio
 * in place. The scopes are fed just before and just after the engine, bypassed or not.
 */
#include "effects/imager/ImagerProcessor.h"
#include "plugin/parameters/ParameterBuilders.h"

#include "effects/imager/ImagerParameters.h"
#include "effects/imager/editor/ImagerEditor.h"

#include <cmath>

namespace corvane::imager
{
namespace
{
using plugin::isOn;
} // namespace

// The base is built first from layout(), so the parameters exist when the body looks them up.
// Keeping the pointers spares the audio thread any search by string.
Processor::Processor()
    : Base ("Corvane Imager", layout(), false, noSidechain, nullptr, false)
{
    auto& state = parameterState();
    auto find = [&state] (const juce::String& id)
    {
        auto* value = state.getRawParameterValue (id);
        jassert (value != nullptr);
        return value;
    };
    mode = find ("mode");
    for (int b = 0; b < bandCount; ++b)
    {
        widths[(size_t) b] = find (bandId ("width", b));
        solos[(size_t) b] = find (bandId ("solo", b));
    }
    for (int k = 0; k < 3; ++k)
        xovers[(size_t) k] = find (bandId ("xover", k));
    output = find ("output");
    monoCheck = find ("monoCheck");
    bypass = find ("bypass");
}

Processor::~Processor() = default;

ImagerSettings Processor::readSettings() const noexcept
{
    ImagerSettings s;
    s.mode = (int) raw (mode);
    for (size_t b = 0; b < (size_t) bandCount; ++b)
    {
        // Exact 100 % and 0 dB let the engine recognise neutral and hand the input through.
        double width = raw (widths[b]);
        // The engine's own neutral test allows only 1e-12, so 100.004 % would keep the filters
        // running; here it becomes exactly 100.
        if (std::abs (width - 100.0) <= 0.005)
            width = 100.0;
        s.width[b] = width / 100.0;
        s.solo[b] = isOn (raw (solos[b]));
    }
    for (size_t k = 0; k < 3; ++k)
        s.xover[k] = raw (xovers[k]);
    const double db = raw (output);
    s.outputDb = std::abs (db) <= 0.0005 ? 0.0 : db;
    s.monoCheck = isOn (raw (monoCheck));
    return s;
}

void Processor::prepareToPlay (double sampleRate, int)
{
    // Settings go in before prepare, whose reset snaps the gains to them. The other way round, the
    // first block would glide from the old values.
    engine.setSettings (readSettings());
    engine.prepare (sampleRate);
    inputScope.prepare (sampleRate);
    outputScope.prepare (sampleRate);
    setLatencySamples (0);
}

void Processor::releaseResources() {}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBuffer (buffer, midi, false);
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBuffer (buffer, midi, true);
}

void Processor::processBuffer (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed)
{
    const juce::ScopedNoDenormals noDenormals;
    for (int c = getTotalNumInputChannels();
         c < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());

    // Either the host's bypass call or the plug-in's own switch turns processing off.
    const bool off = bypassed || isOn (raw (bypass));
    // Runs in bypass too, so the stored settings stay current while the smoothed gains stand
    // still; on return they glide from where they stopped.
    engine.setSettings (readSettings());
    const int n = buffer.getNumSamples();
    if (buffer.getNumChannels() >= 2)
    {
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);
        // The engine overwrites these channels, so the input has to be captured first.
        inputScope.push (left, right, n);
        engine.process (left, right, n, off);
        outputScope.push (left, right, n);
    }
    else if (buffer.getNumChannels() == 1)
        processMono (buffer.getWritePointer (0), n, off);
    midi.clear();
}

void Processor::processMono (float* samples, int count, bool bypassed) noexcept
{
    // Fixed stack buffers avoid allocation, and longer blocks go through in pieces: 1100 samples
    // run as 512, 512 and 76. Smoothing and filter state continue across the pieces.
    std::array<float, monoChunk> left, right;
    for (int start = 0; start < count; start += monoChunk)
    {
        const int n = juce::jmin (monoChunk, count - start);
        float* chunk = samples + start;
        std::copy (chunk, chunk + n, left.begin());
        inputScope.push (chunk, chunk, n);
        right = left;
        engine.process (left.data(), right.data(), n, bypassed);
        // In bypass both copies still hold the input, so the average returns it: (0.25 + 0.25) *
        // 0.5 is 0.25.
        for (int i = 0; i < n; ++i)
            chunk[i] = (left[(size_t) i] + right[(size_t) i]) * 0.5f;
        outputScope.push (chunk, chunk, n);
    }
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

bool Processor::hasEditor() const
{
    return true;
}
} // namespace corvane::imager
