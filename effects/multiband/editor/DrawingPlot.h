#pragma once

#include "effects/multiband/MultibandProcessor.h"
#include "effects/multiband/editor/SpectrumCapture.h"
#include "effects/multiband/mbui/Painting.h"
#include "effects/multiband/mbui/Widgets.h"

#include <array>

namespace corvane::multiband
{
/** The editor's measuring views: 0 the overview of band responses, spectra and crossover handles,
    1 a band's reduction history, 2 its transfer curve, 3 its key filter. Draws in a fixed design
    area scaled into the component. Message thread. */
class DrawingPlot : public juce::Component
{
public:
    enum Mode
    {
        overview = 0,
        history = 1,
        transfer = 2,
        keyFilter = 3
    };

    DrawingPlot (Processor& processor, int mode, SpectrumCapture& capture);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Places the split handles over the overview. */
    void updateCurve();
    /** The plot's part of a refresh tick: copies what changed and repaints what it must. */
    void refresh (bool evenTick, bool thirdTick);
    void setHandle (int index, mbui::SplitHandle* handle) { handles[(size_t) index] = handle; }

    /** x of a frequency and y of a level in the overview's design units. */
    static float overviewX (double hz);
    static float overviewY (double db);
    /** The spectrum's level at a frequency: between bins, −84 dB above half the rate. */
    static float spectrumLevel (const std::array<float, SpectrumCapture::bins>& spectrum, double hz,
                                double rate);
    /** The design area's transform into the component. */
    juce::AffineTransform designTransform() const;

    const int mode;
    int repaints = 0; ///< repaints the refresh asked for

private:
    void paintOverviewGrid (juce::Graphics& g);
    void paintHistoryGrid (juce::Graphics& g);
    void drawOverviewLive (juce::Graphics& g);
    void drawHistory (juce::Graphics& g);
    void drawTransfer (juce::Graphics& g);
    void drawKeyFilter (juce::Graphics& g);
    void drawLegend (juce::Graphics& g);
    void updateResponses();
    std::array<double, 3> clampedCrossovers() const;
    void ask();

    Processor& processor;
    SpectrumCapture& capture;
    MultibandSettings settings;
    int band = 0;
    double rate = 48000.0;
    std::int64_t slotCount = 0, captureWord = -1;
    std::array<float, 4> gains {};
    std::array<float, MultibandEngine::historySlots> historyDb {};
    bool pending = false;
    std::array<mbui::SplitHandle*, 3> handles {};

    struct Responses
    {
        bool valid = false;
        double rate = 0.0;
        std::array<double, 3> crossovers {};
        std::array<std::array<double, 240>, 4> levelsDb {};
        std::array<std::array<double, 10>, 4> probes {};
    } responses;
    struct Published
    {
        bool valid = false;
        std::array<float, 4> gains {};
        double rate = 0.0;
        std::array<double, 3> crossovers {};
    } published;
    LayerCache background, legend;
    float legendWidth = 0.0f;
};
} // namespace corvane::multiband
