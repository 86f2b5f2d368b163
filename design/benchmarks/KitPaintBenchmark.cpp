// Shadows of kit controls are blurred masks. These time the mask blur on a 1024 × 1024 mask at
// radius 1, 8 and 64 beside a plain pass that reads and writes every pixel once (its cost must
// not grow with the radius), and the paint of 50 kit controls with an empty mask cache and a
// warm one, in the dorvik (0) and dark (1) themes.
#include "design/kit/BlurredPath.h"
#include "design/kit/LookAndFeel.h"
#include "design/tokens/Theme.h"
#include "platform/MaskBlur.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int maskSize = 1024;

juce::Image circleMask()
{
    juce::Image mask (juce::Image::SingleChannel, maskSize, maskSize, true, juce::SoftwareImageType());
    juce::Graphics g (mask);
    g.setColour (juce::Colours::white);
    g.fillEllipse (100.0f, 100.0f, 824.0f, 824.0f);
    return mask;
}

void PlainPass (benchmark::State& state)
{
    auto mask = circleMask();
    for (auto _ : state)
    {
        juce::Image::BitmapData pixels (mask, juce::Image::BitmapData::readWrite);
        const int width = pixels.width; // a local, so byte stores cannot alias it and the loop vectorises
        for (int y = 0; y < pixels.height; ++y)
        {
            auto* line = pixels.getLinePointer (y);
            for (int x = 0; x < width; ++x)
                line[x] = (juce::uint8) (255 - line[x]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * maskSize * maskSize);
}
BENCHMARK (PlainPass)->Unit (benchmark::kMicrosecond);

void MaskBlur (benchmark::State& state)
{
    auto mask = circleMask();
    const auto radius = (int) state.range (0);
    for (auto _ : state)
    {
        corvane::platform::applySingleChannelBoxBlur (mask, radius);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * maskSize * maskSize);
}
BENCHMARK (MaskBlur)->Arg (1)->Arg (8)->Arg (64)->Unit (benchmark::kMicrosecond);

/** 50 controls: buttons, toggles, a combo box, sliders and knobs, painted into one image. */
struct ControlSheet
{
    ControlSheet()
    {
        for (int i = 0; i < 50; ++i)
        {
            std::unique_ptr<juce::Component> control;
            switch (i % 5)
            {
                case 0:
                    control = std::make_unique<juce::TextButton> ("Preset");
                    break;
                case 1:
                    control = std::make_unique<juce::ToggleButton>();
                    break;
                case 2:
                    control = std::make_unique<juce::ComboBox>();
                    break;
                case 3:
                    control = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal,
                                                              juce::Slider::NoTextBox);
                    break;
                default:
                    control = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag,
                                                              juce::Slider::NoTextBox);
                    break;
            }
            control->setLookAndFeel (&lookAndFeel);
            control->setBounds (10 + (i % 10) * 90, 10 + (i / 10) * 60, 80, 48);
            sheet.addAndMakeVisible (*control);
            controls.push_back (std::move (control));
        }
        sheet.setSize (920, 320);
    }

    ~ControlSheet()
    {
        for (auto& control : controls)
            control->setLookAndFeel (nullptr);
    }

    void paint()
    {
        juce::Image image (juce::Image::ARGB, 920, 320, true);
        juce::Graphics g (image);
        sheet.paintEntireComponent (g, false);
    }

    corvane::kit::LookAndFeel lookAndFeel { corvane::kit::StyleContext {} };
    juce::Component sheet;
    std::vector<std::unique_ptr<juce::Component>> controls;
};

void startJuce()
{
    // Kept to the end of the process: shutting JUCE down from a static destructor runs after the
    // statics it deletes have gone.
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
}

void FiftyControlsFirstPaint (benchmark::State& state)
{
    startJuce();
    corvane::tokens::setTheme ((corvane::tokens::Theme) state.range (0));
    ControlSheet sheet;
    for (auto _ : state)
    {
        corvane::kit::blurCache().entries.clear();
        corvane::kit::blurCache().totalBytes = 0;
        sheet.paint();
    }
}
BENCHMARK (FiftyControlsFirstPaint)->ArgName ("theme")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

void FiftyControlsCachedPaint (benchmark::State& state)
{
    startJuce();
    corvane::tokens::setTheme ((corvane::tokens::Theme) state.range (0));
    ControlSheet sheet;
    sheet.paint();
    const auto masks = corvane::kit::blurCache().entries.size();
    for (auto _ : state)
        sheet.paint();
    // Equal counts show that the warm paints drew every shadow from the cache.
    state.counters["masks"] = (double) masks;
    state.counters["masksAfter"] = (double) corvane::kit::blurCache().entries.size();
}
BENCHMARK (FiftyControlsCachedPaint)->ArgName ("theme")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
} // namespace
