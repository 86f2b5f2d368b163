#include "app/views/arrange/ArrangeView.h"

#include "app/views/common/ViewColours.h"

namespace mirelo
{
void ArrangeView::paint (juce::Graphics& g)
{
    g.fillAll (tokenColour ("--bg"));
}

void ArrangeView::paintAudioClip (juce::Graphics&, const ClipRow&, juce::Rectangle<int>, juce::int64,
                                  juce::int64) const
{
}

void ArrangeView::paintPatternClip (juce::Graphics&, const ClipRow&, juce::Rectangle<int>) const {}
} // namespace mirelo
