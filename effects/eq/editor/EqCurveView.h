#pragma once

#include "dsp/biquad/Biquad.h"
#include "plugin/drawing/Backdrop.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace corvane::eq
{
class Processor;

/** The EQ's graph: six band handles on a log-frequency, linear-gain field, each band's curve, the
    combined response and the analyser behind them. Dragging a handle sets frequency and gain (with
    Alt held at the press, Q); the wheel sets Q, a double click switches the band, the right button
    auditions it while held. Reads and writes the parameters directly; repaints on change only.
    Message thread. */
class CurveView : public juce::Component, private juce::Timer
{
public:
    struct BandState
    {
        int type = 0;
        double frequency = 1000.0, gain = 0.0, q = 0.7071067811865476;
    };

    static constexpr double minimumHz = 20.0, maximumHz = 20000.0;
    static constexpr float handleReach = 14.0f;

    explicit CurveView (Processor& processor);
    ~CurveView() override;

    std::function<void (int)> onBandSelected;

    /** Paints what lies behind the view, in its coordinates, with what it depends on as a key.
        Once set, the view is opaque: its cached picture holds the background too, so a repaint
        of the view or of its parent draws one opaque image. */
    void setBackground (std::function<void (juce::Graphics&)> painter, std::function<juce::String()> key);

    void setSpectrumVisible (bool visible);
    void setPreVisible (bool visible);
    void setPostEmphasis (bool emphasis);
    /** The analyser floor at minus the range, limited to 36..120 dB. */
    void setRange (float rangeDb);
    /** Both analysers' fall rate: 120 dB/s at 0 down to 8 dB/s at 100. */
    void setSmoothing (float smoothing);
    void setSelectedBand (int band);

    /** Band index 0..5 from its parameters; defaults for missing ones. */
    BandState bandState (int band) const;
    bool isBandOn (int band) const;
    /** The nearest handle strictly within the reach, the lower band on a tie; -1 for none. */
    int handleAt (juce::Point<float> position) const;
    juce::Point<float> handlePosition (int band) const;

    int selectedBand() const noexcept { return selected; }
    int hoveredBand() const noexcept { return hovered; }
    float analyserFloor() const noexcept { return floorDb; }
    const std::vector<float>& postSpectrum() const noexcept { return post; }
    /** Repaints asked for by the timer since construction (tests watch the idle view). */
    int timerRepaints() const noexcept { return timerRepaintCount; }

    /** One timer tick, as the 30 Hz timer runs it. */
    void tick() { timerCallback(); }

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;
    juce::RangedAudioParameter* parameter (int band, const char* suffix) const;
    float raw (int band, const char* suffix) const;
    void setParameter (int band, const char* suffix, double value);
    void bandGestures (int band, bool begin);
    float xOf (double hz) const;
    float yOfGain (double db) const;
    float yOfLevel (float db) const;
    void paintAnalyser (juce::Graphics& g);
    void paintCurves (juce::Graphics& g);
    /** Everything the picture shows: bands, selection, hover, analyser settings and spectra. */
    juce::String pictureKey() const;

    Processor& processor;
    juce::AudioProcessorValueTreeState& state;
    std::vector<float> post, pre;
    double lastBandHash = -1.0;
    bool lastPre = false;
    bool spectrumVisible = true, preVisible = false, postEmphasis = false;
    float floorDb = -72.0f;
    std::vector<double> columnHz, response;
    juce::int64 lastTick;
    int selected = 0, hovered = -1, dragged = -1;
    bool qDrag = false;
    double qAtPress = 1.0;
    juce::Path grid, zero;
    int timerRepaintCount = 0;
    // A repaint of the editor around an unchanged view draws one image.
    drawing::BackdropCache picture;
    std::function<void (juce::Graphics&)> background;
    std::function<juce::String()> backgroundKey;
};
} // namespace corvane::eq
