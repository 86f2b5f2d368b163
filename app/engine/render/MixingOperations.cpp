#include "app/engine/render/MixingOperations.h"

namespace mirelo
{
void addWithGainRamp (juce::AudioBuffer<float>& destination, int destinationChannel,
                      const juce::AudioBuffer<float>& source, int sourceChannel, int n, float startGain,
                      float endGain) noexcept
{
    if (n <= 0)
        return;
    if (startGain == endGain)
    {
        if (source.hasBeenCleared())
            return;
        const bool destinationWasClear = destination.hasBeenCleared();
        auto* d = destination.getWritePointer (destinationChannel);
        const auto* s = source.getReadPointer (sourceChannel);
        if (destinationWasClear)
            juce::FloatVectorOperations::copyWithMultiply (d, s, startGain, n);
        else
            juce::FloatVectorOperations::addWithMultiply (d, s, startGain, n);
        return;
    }

    auto* d = destination.getWritePointer (destinationChannel);
    const auto* s = source.getReadPointer (sourceChannel);
    const float step = (endGain - startGain) / (float) n;
    float gain = startGain;
    for (int i = 0; i < n; ++i)
    {
        d[i] += s[i] * gain;
        gain += step;
    }
}

void applyParamLanes (Device& device, const std::vector<PlaybackSnapshot::ParamLane>& lanes,
                      double tick) noexcept
{
    for (const auto& lane : lanes)
    {
        const double value = lane.overlay != nullptr && lane.overlay->isActive()
                                 ? lane.overlay->getValue()
                                 : AutomationCurve::valueAt (lane.points, tick, 0.0);
        device.setParameterFromAutomation (lane.paramIndex, (float) juce::jlimit (0.0, 1.0, value));
    }
}
} // namespace mirelo
