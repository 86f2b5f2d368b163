#include "instruments/guitar/CabinetFir.h"

#include <algorithm>
#include <cmath>

namespace corvane::guitar
{
namespace
{
/** Σ h·x over count taps, a multiple of 8, in eight running sums: one chain of additions would
    wait on every previous one, and the compiler may not reorder a float sum by itself. */
float dot (const float* h, const float* x, int count)
{
    std::array<float, 8> sums {};
    for (int k = 0; k < count; k += 8)
        for (int j = 0; j < 8; ++j)
            sums[(size_t) j] += h[k + j] * x[k + j];
    return ((sums[0] + sums[4]) + (sums[1] + sums[5])) + ((sums[2] + sums[6]) + (sums[3] + sums[7]));
}
} // namespace

std::vector<float> cabinetTaps (const float* samples, int frames, double fileRate, double engineRate)
{
    if (samples == nullptr || frames < 1 || !(fileRate > 0.0) || !(engineRate > 0.0))
        return {};
    const auto g = engineRate / fileRate;
    auto count = (int) std::min<double> (std::round (frames * g), CabinetFir::maxTaps);
    count = std::max (count, 8);
    std::vector<float> taps ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        const auto m = i / g;
        const auto j = std::min ((int) m, frames - 1);
        const auto phi = m - j;
        const auto next = samples[std::min (j + 1, frames - 1)];
        taps[(size_t) i] = (float) (((1.0 - phi) * samples[j] + phi * next) * g);
    }
    return taps;
}

bool CabinetFir::write (const std::vector<float>& taps, int model)
{
    const auto active = activeHalf.load();
    if (acknowledged.load() != active)
        return false;
    const auto idle = 1 - active;
    auto& half = halves[(size_t) idle];
    half.fill (0.0f);
    const auto count = std::min<size_t> (taps.size(), (size_t) maxTaps);
    std::copy (taps.begin(), taps.begin() + (std::ptrdiff_t) count, half.begin());
    counts[(size_t) idle].store ((int) ((count + 7) / 8 * 8));
    models[(size_t) idle].store (model);
    activeHalf.store (idle);
    return true;
}

bool CabinetFir::process (float* left, float* right, int n, int model)
{
    const auto active = activeHalf.load();
    acknowledged.store (active);
    const auto& h = halves[(size_t) active];
    const auto taps = counts[(size_t) active].load();
    if (model >= 0 && models[(size_t) active].load() != model)
        return false;
    if (n <= 0)
        return true;
    const auto same = std::equal (left, left + n, right);

    auto& historyL = history[0];
    auto& historyR = history[1];
    for (int i = 0; i < n; ++i)
    {
        position = position == 0 ? maxTaps - 1 : position - 1;
        historyL[(size_t) position] = historyL[(size_t) (position + maxTaps)] = left[i];
        historyR[(size_t) position] = historyR[(size_t) (position + maxTaps)] = right[i];
        left[i] = dot (h.data(), historyL.data() + position, taps) * outputGain;
        right[i] = same ? left[i] : dot (h.data(), historyR.data() + position, taps) * outputGain;
    }
    return true;
}

void CabinetFir::reset()
{
    for (auto& channel : history)
        channel.fill (0.0f);
    position = 0;
}
} // namespace corvane::guitar
