#pragma once

#include "sampler/samples/Sample.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace corvane::sampler
{
/** A sample held wholly in memory; immutable after construction, so any thread may read it. */
class ResidentSample final : public Sample
{
public:
    /** Takes over the frames. Throws std::invalid_argument "Invalid resident sample" for no
        frames, a bad rate or channel count, and "Nonfinite sample data" for a NaN or infinity. */
    ResidentSample (std::vector<StereoFrame> frames, double sampleRate, int channels);

    SampleInfo info() const override { return sampleInfo; }
    FrameRead frame (std::uint64_t index) override;

    /** True when only one value per frame is kept. */
    bool isMono() const { return stereo.empty(); }

    /** The frames for direct reading: one of the two is set, as isMono says. */
    const StereoFrame* stereoFrames() const { return stereo.empty() ? nullptr : stereo.data(); }
    const float* monoFrames() const { return mono.empty() ? nullptr : mono.data(); }

private:
    SampleInfo sampleInfo;
    std::vector<StereoFrame> stereo;
    std::vector<float> mono;
};

/** Reads a whole WAV file; "Resident sample exceeds memory budget" when its frames would cost
    more than budgetBytes. */
std::unique_ptr<ResidentSample> loadResidentSample (const std::filesystem::path& path,
                                                    std::uint64_t budgetBytes);
} // namespace corvane::sampler
