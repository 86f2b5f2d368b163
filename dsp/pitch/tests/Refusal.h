#pragma once

#include <stdexcept>
#include <string>

namespace corvane::dsp::pitch_test
{
/** The text of the std::invalid_argument that `prepare` throws, or "accepted". */
template <typename Prepare>
std::string refusal (Prepare&& prepare)
{
    try
    {
        prepare();
    }
    catch (const std::invalid_argument& e)
    {
        return e.what();
    }
    return "accepted";
}
} // namespace corvane::dsp::pitch_test
