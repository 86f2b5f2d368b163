#pragma once

#include "dsp/keyfilter/Detector.h"
#include "dsp/pitch/ScaleQuantizer.h"
#include "dsp/pitch/Yin.h"
#include "sampler/voices/VoicePool.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace corvane::vocoder
{
/** The polynomial band-limited step correction of a unit jump at phase 0, for an increment dt. */
double polyBlep (double t, double dt) noexcept;

/** The band vocoder: the modulator split into 8 to 32 band-pass bands whose levels shape the same
    bands of a carrier, the main input or an internal synthesiser played by MIDI, the tracked pitch
    or a fixed note. One call per sample; a band layout change crossfades between two banks.
    Audio thread after prepare; nothing allocates there. */
class Engine
{
public:
    static constexpr int maxBands = 32;
    static constexpr int voiceCount = 8;

    struct Settings
    {
        int bands = 24;
        int wave = 3;        ///< 0 Sine, 1 Square, 2 Triangle, 3 Saw
        int character = 0;   ///< 0 Clean, 1 Robot, 2 Choir, 3 Vintage
        int midiChannel = 0; ///< 0 all, else 1 .. 16
        int scale = 0;       ///< 0 C Major, 1 C Minor, 2 Chromatic
        double bandwidth = 1.0;
        double formant = 0.0;  ///< octaves
        double modLevel = 0.0; ///< dB
        double gate = -40.0;   ///< dB
        double sibilance = 0.3;
        double detune = 0.0;
        double stereo = 0.8;
        double noise = -30.0; ///< dB
        double brightness = 0.7;
        double mix = 1.0;
        double output = 0.0; ///< dB
        double width = 0.8;
        double transpose = 0.0; ///< semitones
        bool freeze = false;
        bool externalCarrier = false;
        bool autoGain = true;
        bool midiFollow = true;
        bool pitchTracking = true;
        bool scaleFollow = false;
        bool followHeldChord = false;
    };

    struct SampleResult
    {
        std::array<float, 2> out {}, carrier {}, modulator {};
        std::array<float, maxBands> bandLevels {};
        float modulatorLevel = 0.0f;
        int bandCount = 24;
        bool freezeActive = false;
    };

    /** One carrier voice: three unison phases for the left side, then three for the right. */
    struct Voice
    {
        int channel = 0, note = 0;
        float level = 0.0f;
        bool held = false;
        std::array<double, 6> phases {};
        /** The last pitch asked for and the phase increment it gave, so an unchanged note costs no
            snap or division. The sample rate changes only in prepare, which resets every voice. */
        double cachedNote = -1.0e9, cachedStep = 0.0;
        std::uint32_t cachedGeneration = 0;
    };

    /** The analysis and synthesis filters of one band layout, kept as parallel arrays so that the
        per-band loop runs across bands. b1 is 0 and b2 is -b0 in this band-pass design. */
    struct BandBank
    {
        struct Filters
        {
            std::array<double, maxBands> b0 {}, a1 {}, a2 {};
            std::array<double, maxBands> leftS1 {}, leftS2 {}, rightS1 {}, rightS2 {};
        };
        Filters modulator, carrier;
        std::array<double, maxBands> meanSquareLeft {}, meanSquareRight {}, coefficient {};
        std::array<float, maxBands> levels {};
        int count = 24;
        double bandwidth = 1.0, formant = 0.0;

        /** Message or audio thread: computes the filters and clears every state. */
        void build (double sampleRate, const Settings& settings);
        /** Audio thread. The summed band outputs into out; the band levels follow unless frozen. */
        void process (const std::array<double, 2>& modulatorPair, const std::array<double, 2>& carrierPair,
                      bool gateOpen, bool freeze, std::array<double, 2>& out) noexcept;

    private:
        /** With `wide`, the band filters and weighted sums run in fused multiply-adds and the level
            follower in AVX2; the rest is compiled as its caller is. */
        template <bool wide>
        void runBands (const std::array<double, 2>& modulatorPair, const std::array<double, 2>& carrierPair,
                       bool gateOpen, bool freeze, std::array<double, 2>& out) noexcept;
        /** runBands compiled for AVX2 with fused multiply-add: within rounding of the baseline's results. */
        void runBandsWide (const std::array<double, 2>& modulatorPair,
                           const std::array<double, 2>& carrierPair, bool gateOpen, bool freeze,
                           std::array<double, 2>& out) noexcept;
    };

    /** The unison oscillators of this sample's voices, rendered side by side: a dependent series
        per oscillator would otherwise stall on each harmonic. */
    static constexpr int maxLanes = (voiceCount + 1) * 6;
    /** Room for whole groups of four lanes: the wide kernels run a last partial group on unused slots,
        which hold earlier lanes' values or zeros and are never summed. */
    static constexpr int laneSlots = (maxLanes + 3) / 4 * 4;
    struct Lanes
    {
        std::array<double, laneSlots> phase {}, dt {}, weight {};
        std::array<int, laneSlots> side {};
        int count = 0;
        /** The extremes of the used lanes' increments, kept as the lanes are added. The increments are
            finite and positive, so the order of a minimum or maximum changes nothing. */
        double smallestDt = 1.0, largestDt = 0.0;
    };

    Engine();

    /** Sets up for a sample rate (clamped to 8 kHz .. 384 kHz, 48 kHz when not finite); allocates. */
    void prepare (double sampleRate);
    /** Sanitises and applies a settings record; starts a crossfade when the layout changed. */
    void setSettings (const Settings& settings) noexcept;

    void noteOn (int channel, int note, float velocity) noexcept;
    void noteOff (int channel, int note) noexcept;
    void controller (int channel, int number, int value) noexcept;

    const SampleResult& processSample (std::array<float, 2> main, std::array<float, 2> modulatorPair,
                                       bool modulatorValid, bool bypass) noexcept;

    const Settings& settings() const noexcept { return stored; }
    double sampleRate() const noexcept { return rate; }
    const Voice& voice (int index) const noexcept { return voices[(std::size_t) index]; }
    const BandBank& activeBank() const noexcept { return banks[(std::size_t) active]; }
    bool crossfading() const noexcept { return crossfadeCounter > 0; }
    double trackedPitch() const noexcept { return tracked; }

private:
    std::array<double, 2> renderCarrier() noexcept;
    /** The sounding voices of `count` from `first`, at their own notes or at `notes`. */
    void renderVoices (Voice* first, int count, const double* notes) noexcept;
    /** renderVoices in AVX2 without fused multiply-add, the lanes' ratios loaded once for all voices. */
    void renderVoicesWide (Voice* first, int count, const double* notes) noexcept;
    void renderVoice (Voice& voice, double note) noexcept;
    /** The waveform of every lane gathered by renderVoice, summed per side. */
    std::array<double, 2> sumLanes() noexcept;
    double voiceStep (Voice& voice, double note) noexcept;
    void configureQuantizer() noexcept;
    void resetVoices() noexcept;
    void stopSilentSlots() noexcept;
    void trackPitch (const std::array<double, 2>& modulatorPair) noexcept;
    double noiseSample() noexcept;

    Settings stored;
    double rate = 48000.0;
    std::array<BandBank, 2> banks;
    int active = 0, crossfadeCounter = 0, crossfadeLength = 960;
    SampleResult result;

    std::array<Voice, voiceCount> voices;
    Voice fixedVoice;
    std::array<bool, 16> pedal {};
    sampler::VoicePool pool;
    std::uint64_t age = 0;
    int renderedVoices = 0;

    Lanes lanes;

    // Derived on every setSettings.
    double noiseGain = 0.0, outputGain = 1.0, modulatorGain = 1.0, gateThreshold = 0.01;
    double autoGainCoefficient = 0.0, brightnessCoefficient = 1.0;
    /** Frequency ratio of every unison oscillator: left side then right. */
    std::array<double, 6> unisonRatio {};
    int oscillatorsPerSide = 2;

    double autoGain = 1.0;
    double tracked = 0.0, sinceDetection = 0.0;
    std::array<double, 2> brightness {};
    std::uint32_t noiseState = 73013289u;
    std::array<double, 2> modulatorMeanSquare {}, outputMeanSquare {};
    double levelCoefficient = 0.0;
    deesser::Detector sibilanceFilter;

    dsp::Yin yin;
    dsp::ScaleQuantizer quantizer;
    dsp::ScaleQuantizer::Config quantizerConfig;
    std::uint32_t quantizerGeneration = 1;
    std::vector<float> ring, analysis;
    std::size_t ringWrite = 0, ringPushed = 0;
    int hopLength = 960, hopCounter = 0;
};
} // namespace corvane::vocoder
