// The scene-placed displays of the DeEsser and Gate editors, declared in the editor's namespace
// like SharedWidgets.h and included after it; the namespace also provides
//   float meterGainOf (const Processor&)  the smallest gain the processor published for its last block.
#ifndef CORVANE_DYNAMICS_NAMESPACE
#error "Define CORVANE_DYNAMICS_NAMESPACE and include SharedWidgets.h before SharedDisplays.h"
#endif

#include <cmath>

namespace corvane::CORVANE_DYNAMICS_NAMESPACE
{
namespace
{
/** The vertical gain-reduction meter: a 272-unit bar, full at 24 dB of reduction, and its scale. */
class MeterDisplay : public Display
{
public:
    using Display::Display;

    bool followsHistory() const override { return false; }

    void paint (juce::Graphics& g) override
    {
        const auto& root = faceScene().root;
        const auto scale = juce::jmin ((float) getWidth() / 100.0f, (float) getHeight() / 286.0f);
        g.addTransform (juce::AffineTransform::scale (scale).translated (
            ((float) getWidth() - 100.0f * scale) / 2.0f, ((float) getHeight() - 286.0f * scale) / 2.0f));
        g.setColour (drawing::Scene::themeRole (root, "--surface"));
        g.fillRect (22.0f, 4.0f, 20.0f, 272.0f);
        g.setColour (drawing::Scene::themeRole (root, "--edge"));
        g.drawRect (21.5f, 3.5f, 21.0f, 273.0f, 1.0f);

        const auto gain = meterGainOf (processor);
        const auto db = gain > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (gain)) : -100.0f;
        const auto filled = juce::jlimit (0.0f, 1.0f, -db / 24.0f) * 272.0f;
        g.setColour (drawing::Scene::themeRole (root, "--kit-value-ink"));
        g.fillRect (22.0f, 276.0f - filled, 20.0f, filled);

        static constexpr int marks[] = { 0, -6, -12, -18, -24, -36, -48 };
        const auto font = tokens::font ("app-ui-font", 18.0f);
        g.setFont (font);
        for (int k = 0; k <= 6; ++k)
        {
            const auto y = 4.0f + (float) k / 6.0f * 272.0f;
            g.setColour (drawing::Scene::themeRole (root, "--muted"));
            g.fillRect (48.0f, y - 0.5f, 9.0f, 1.0f);
            const juce::String text (marks[k]);
            g.setColour (drawing::Scene::themeRole (root, "--text"));
            g.drawText (text,
                        juce::Rectangle<float> (65.0f, y + 6.0f - font.getAscent(),
                                                font.getStringWidthFloat (text) + 2.0f, font.getHeight()),
                        juce::Justification::centredLeft, false);
        }
    }
};
} // namespace
} // namespace corvane::CORVANE_DYNAMICS_NAMESPACE
