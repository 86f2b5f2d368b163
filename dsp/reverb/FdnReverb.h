#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace corvane::dsp
{
/** A small stereo reverb: pre-delay, two all-pass diffusers per side, eight damped lines mixed by
    a Householder matrix, and a mid/side output with width and mix. Processes 64-bit or 32-bit
    samples in place (all arithmetic in doubles); allocates only in prepare. Its users may hook into
    the feedback of the eight lines and into the dry/wet pair before the mix. */
class FdnReverb
{
public:
    /** Out-of-range values are clamped; values that are not finite take the defaults. */
    struct Settings
    {
        double decay = 2.0;       ///< seconds to fall by 60 dB, 0.1..8
        double size = 1.0;        ///< line-length scale, 0.5..2
        double damping = 6000.0;  ///< Hz, 1000..20000
        double preDelayMs = 20.0; ///< 0..250
        double mix = 0.3;         ///< wet share, 0..1
        double width = 1.0;       ///< side gain of the wet signal, 0..2
        double diffusion = 1.0;   ///< all-pass gain scale, 0..1.2
        bool dryOnly = false;     ///< the wet part is silenced; the network keeps running
        bool freeze = false;      ///< input and damping fade out over 20 ms and the tail holds
        bool longDecay = false;   ///< decay taken as 60 s and the input eased to 0.64 of its level

        bool operator== (const Settings& o) const
        {
            return decay == o.decay && size == o.size && damping == o.damping && preDelayMs == o.preDelayMs &&
                   mix == o.mix && width == o.width && diffusion == o.diffusion && dryOnly == o.dryOnly &&
                   freeze == o.freeze && longDecay == o.longDecay;
        }
        bool operator!= (const Settings& o) const { return !(*this == o); }
    };

    static constexpr int lineCount = 8;

    /** The eight damped, scaled line values before they are mixed back, as the pairs 0-1, 2-3,
        4-5 and 6-7; the hook may change them in place. Audio thread, once per sample. */
    using FeedbackHook = void (*) (void* context, std::array<double, lineCount>& lines);

    /** The sample's dry and wet pairs after the wet pair is formed and before the mix. With one
        channel both sides hold the mono values and the left ones are used. */
    struct OutputFrame
    {
        double dryLeft, dryRight, wetLeft, wetRight;
    };
    /** May change the frame in place. Audio thread, once per sample. */
    using OutputHook = void (*) (void* context, OutputFrame& frame);

    /** Frames the run hook is given at most in one call. */
    static constexpr int maxRunFrames = 32;
    /** A run of consecutive frames' damped, scaled line values (as FeedbackHook gets one), which the
        hook may change in place. No frame's lines are read in the run that writes them, so a hook
        may work a run at a time: this gives it each frame's values just as the sample hook would. */
    using RunFeedbackHook = void (*) (void* context, std::array<double, lineCount>* frames, int count);

    void prepare (double sampleRate);
    void setParameters (const Settings& settings);
    void reset();
    /** Installs the output hook (null for none) with its context; not while process runs. */
    void setOutputHook (OutputHook hook, void* context);

    /** Audio thread. channelCount 1 or 2; the feedback hook, when given, gets its context. */
    void process (double* const* channels, int channelCount, int count, FeedbackHook feedbackHook = nullptr,
                  void* feedbackContext = nullptr);
    /** The same with 32-bit samples in and out. */
    void process (float* const* channels, int channelCount, int count, FeedbackHook feedbackHook = nullptr,
                  void* feedbackContext = nullptr);
    /** The same with a hook that takes runs of at most maxRunFrames frames; the same output. */
    void processRuns (float* const* channels, int channelCount, int count, RunFeedbackHook feedbackHook,
                      void* feedbackContext);

    const Settings& settings() const { return current; }
    /** The rate from the last prepare, as clamped there; 48000 before. */
    double sampleRate() const { return rate; }
    int lineLength (int line) const { return lengths[(std::size_t) line]; }
    int preDelaySamples() const { return preDelay; }
    double dampingCoefficient() const { return damping; }
    /** Seconds the output may keep sounding after the input stops; infinite while frozen. */
    double tailLengthSeconds() const;

private:
    struct Line
    {
        std::vector<double> data;
        std::size_t write = 0;

        void clear();
    };

    struct Network;
    template <typename Sample>
    void processBlock (Sample* const* channels, int channelCount, int count, FeedbackHook feedbackHook,
                       void* feedbackContext);

    double rate = 48000.0;
    Settings current;
    std::array<Line, 2> preDelayLines;
    std::array<Line, 4> allPasses; // left 1, left 2, right 1, right 2
    Line lines; ///< the eight lines one after another, an eighth of the storage each, one writer for all
    std::array<int, lineCount> lengths {};
    std::array<std::size_t, lineCount> backs {}; ///< each line's length within the storage
    std::array<std::ptrdiff_t, lineCount> nearReads {}, farReads {}; ///< see setParameters
    std::array<double, lineCount> gains {};
    std::array<double, lineCount> filters {};
    double damping = 0.0;
    int preDelay = 0;
    double mix = 0.0, width = 0.0, smoothing = 0.0;
    double freezeRamp = 0.0, freezeStep = 0.0, inputLevel = 1.0;
    OutputHook outputHook = nullptr;
    void* outputContext = nullptr;
    bool prepared = false;
};
} // namespace corvane::dsp
