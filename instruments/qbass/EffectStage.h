#pragma once

#include "dsp/biquad/Biquad.h"
#include "dsp/convolution/PartitionedConvolver.h"
#include "dsp/room/RoomStage.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace corvane::qbass
{
/** One amp model's filters and curve. Shelves and peaks are cookbook designs; a frequency of 0 or
    a gain of 0 leaves that filter out. */
struct AmpModel
{
    double highPassHz = 0.0;
    double lowShelfHz = 0.0, lowShelfDb = 0.0;
    double peak1Hz = 0.0, peak1Db = 0.0, peak1Q = 0.7;
    double peak2Hz = 0.0, peak2Db = 0.0, peak2Q = 0.7;
    double highShelfHz = 0.0, highShelfDb = 0.0;
    double lowPassHz = 0.0;
    double drive = 1.0, bias = 0.0, outputDb = 0.0;
    double cleanBelowHz = 0.0; ///< the band below it bypasses the curve; 0 for none

    static constexpr int count = 5;
    /** "Clean DI", "Tube", "Vintage", "Modern", "Fuzz"; the index is clamped. */
    static const AmpModel& model (int index);
};

/** An amp model designed at a rate, with its filter states for two channels. */
class AmpVoicing
{
public:
    /** The filters in the order they run: high-pass, low shelf, two peaks, high shelf. */
    static constexpr int shapingFilters = 5;

    void design (const AmpModel& model, double sampleRate);
    void clear();
    /** In place, channel 0 or 1. */
    void process (float* samples, int n, int channel);
    /** Both channels in place at once, each as process would. */
    void processPair (float* left, float* right, int n);

    const std::array<dsp::BiquadCoefficients, shapingFilters>& shaping() const { return shapingCoefficients; }
    const dsp::BiquadCoefficients& lowPass() const { return lowPassCoefficients; }

private:
    struct Channel
    {
        std::array<dsp::BiquadState, shapingFilters> shaping {};
        dsp::BiquadState lowPass, clean;
        double dcIn = 0.0, dcOut = 0.0;
    };

    std::array<dsp::BiquadCoefficients, shapingFilters> shapingCoefficients {};
    dsp::BiquadCoefficients lowPassCoefficients = dsp::passThroughCoefficients;
    dsp::BiquadCoefficients cleanCoefficients = dsp::passThroughCoefficients;
    bool hasClean = false;
    std::array<bool, shapingFilters> shapingUsed {}; ///< a pass-through filter is skipped
    double drive = 1.0, bias = 0.0, outputGain = 1.0, tanhBias = 0.0, dcKeep = 1.0;
    std::array<Channel, 2> channels {};
};

/** One entry of the bass cab library. */
struct CabEntry
{
    juce::String id, name, note, mic;
    juce::File file;
};

/** The entries of "cabs.json" in the folder, in file order: those with a name and an existing
    file inside the folder. */
std::vector<CabEntry> readCabLibrary (const juce::File& folder);

/** Reads at most one second of the file's first channel; empty when it holds no audio. */
juce::AudioBuffer<float> readCabImpulse (const juce::File& file, double& sampleRate);

/** The second half of the bass path: compressor, amp model, saturation, cabinet impulse and room,
    then a soft clip. Every section switches itself off at amount 0 once its tail has run out, so
    the defaults leave the signal untouched. The cabinet impulse is read on the message thread and
    handed over under a lock the audio thread only tries. Audio thread, except prepare and the
    cab library operations (message thread). */
class EffectStage
{
public:
    struct Settings
    {
        double comp = 0.0, saturate = 0.0, room = 0.0; ///< percent
        int amp = 0, cab = 0;
    };

    static constexpr float wetLevel = 0.841f;

    void prepare (double sampleRate, int blockSize);
    void reset();
    /** Arrives every block; a repeat of the last settings only keeps the running sections' tails full. */
    void setParameters (const Settings& settings)
    {
        if (!applied || !sameSettings (settings, received))
            apply (settings);
        if (compTarget > 0.0)
            compTail = compTailLength;
        if (saturateTarget > 0.0)
            saturateTail = saturateTailLength;
    }
    /** In place; right may be null. Nothing before the first prepare. */
    void process (float* left, float* right, int n)
    {
        // Every section off and nothing on its way to the cabinet: no section runs, so no clip either.
        const bool roomOn =
            right != nullptr &&
            (roomSection.reverbActive() || roomSection.reflectionsActive() || roomSection.widthActive());
        if ((compTail <= 0) & (model == 0) & (crossfade <= 0) & (saturateTail <= 0) & !engineInUse &
                !roomOn &&
            !cabOn.load (std::memory_order_relaxed) && wetFraction <= 0.0f && loadTail < 1.0 &&
            !pendingFlag.load())
            return;
        processActive (left, right, n);
    }

    /** Message thread. Replaces the library with the folder's; the cab plays dry until selected. */
    void loadCabLibrary (const juce::File& folder);
    /** Message thread: index 0 is no cab, k the library's entry k - 1. Reads the impulse when the
        index changed since the last call or prepare. */
    void selectCab (int index);
    const std::vector<CabEntry>& cabLibrary() const { return library; }

    // For the face and tests.
    double compressorThresholdDb() const { return -6.0 - 24.0 * compAmount; }
    double compressorRatio() const { return 1.0 + 4.0 * compAmount; }
    double compressorMakeUpDb() const;
    int ampModel() const { return model; }
    int crossfadeRemaining() const { return crossfade; }
    int crossfadeLength() const { return crossfadeSamples; }
    const AmpVoicing& currentVoicing() const { return voicings[(std::size_t) currentIndex]; }
    bool cabActive() const { return cabOn.load(); }
    float cabWet() const { return wetFraction; }
    /** Whether the engine plays the impulse handed to it last (it starts on a unit impulse). */
    bool cabEngineLoaded() const { return awaitedLength > 0 && cabImpulseLength() == awaitedLength; }
    /** Frames of the impulse the engine plays, at the engine's rate. */
    int cabImpulseLength() const { return cabSlots[(std::size_t) currentSlot.load()].response.length(); }
    /** The lock the impulse crosses under, for tests that hold it. */
    std::mutex& cabLock() { return pendingLock; }
    bool cabPending() const { return pendingFlag.load(); }
    const dsp::RoomStage& roomStage() const { return roomSection; }

private:
    static bool sameSettings (const Settings& a, const Settings& b)
    {
        return (a.comp == b.comp) & (a.saturate == b.saturate) & (a.room == b.room) & (a.amp == b.amp) &
               (a.cab == b.cab);
    }
    void apply (const Settings& settings);
    void processActive (float* left, float* right, int n);
    void runCompressor (float* left, float* right, int n);
    template <bool stereo>
    void runCompressorOn (float* left, float* right, int n);
    void runAmp (float* left, float* right, int n);
    void runSaturation (float* left, float* right, int n);
    bool runCab (float* left, float* right, int n);
    void takePendingImpulse();
    void convolve (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n);
    void clearCabEngine();
    /** Message thread: the slot's response from its source at the engine's rate. */
    void buildCabSlot (std::size_t slot);
    void resetCompressor();

    Settings received; ///< as last handed in
    bool applied = false;
    double rate = 48000.0;
    int block = 512;
    bool prepared = false;
    std::atomic<bool> preparedOnce { false };

    double compTarget = 0.0, compAmount = 0.0, envelope = 0.0, compGain = 1.0, compStep = 0.0;
    int compTail = 0, compTailLength = 24000;
    double attackCoefficient = 0.0, releaseCoefficient = 0.0, glide8 = 0.0;

    std::array<AmpVoicing, 2> voicings {};
    int currentIndex = 0;
    int model = 0, crossfade = 0, crossfadeSamples = 1200;
    std::vector<float> scratchLeft, scratchRight;

    double saturateTarget = 0.0, saturateAmount = 0.0, saturateGlide = 0.0, dcKeep = 1.0;
    int saturateTail = 0, saturateTailLength = 24000;
    std::array<double, 2> saturateIn {}, saturateOut {};
    double curveAmount = -1.0, curveBias = 0.0, curveDrive = 1.0, curveTanhBias = 0.0, curveGain = 1.0,
           curveMix = 0.0;

    std::vector<CabEntry> library;
    std::atomic<int> selected { -1 };
    std::atomic<bool> cabOn { false };
    std::mutex pendingLock;
    /** An impulse as read (its source, kept to rebuild at another rate) and its spectra. */
    struct CabSlot
    {
        std::vector<float> source;
        double sourceRate = 48000.0;
        dsp::PartitionedResponse response;
    };
    // The engine plays one slot, fades out another for 50 ms after a change, and a third takes the
    // next impulse: the message thread only writes a slot the audio thread is not reading.
    std::array<CabSlot, 3> cabSlots;
    std::atomic<int> currentSlot { 0 }, previousSlot { -1 }, pendingSlot { -1 };
    std::atomic<bool> pendingFlag { false };
    dsp::FastFft buildFft;
    std::array<dsp::PartitionedConvolver, 2> convolvers;
    int currentConvolver = 0;
    int crossoverLeft = 0, crossoverSteps = 2400;
    float crossoverValue = 0.0f, crossoverStep = 0.0f;
    std::vector<float> outgoingLeft, outgoingRight;
    bool engineInUse = false;
    int awaitedLength = 0; ///< frames of the impulse last handed to the engine; 0 before any
    std::vector<float> wetLeft, wetRight;
    float wetFraction = 0.0f, fadeStep = 1.0f / 960.0f;
    double loadTail = 0.0;

    dsp::RoomStage roomSection;
};
} // namespace corvane::qbass
