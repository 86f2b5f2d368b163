#pragma once

#include <cstdint>
#include <cstring>

/** On the work a setter does when a value moves, rare beside the blocks that repeat the last values:
    callers then keep their repeat path free of saved registers. */
#if defined(__GNUC__) || defined(__clang__)
#define CORVANE_QKEYS_RARE __attribute__ ((cold))
#else
#define CORVANE_QKEYS_RARE
#endif

/** On a per-block test that an idle stage's blocks fail: laid out so that they run straight through
    to the return, with no branch taken. Beside an active stage's work its taken branch costs nothing. */
#if defined(__GNUC__) || defined(__clang__)
#define CORVANE_QKEYS_OFF_IDLE(test) __builtin_expect (static_cast<bool> (test), false)
#else
#define CORVANE_QKEYS_OFF_IDLE(test) static_cast<bool> (test)
#endif

namespace corvane::qkeys
{
/** Non-zero when the two differ in any bit. For the per-block check that settings repeat: several
    of these joined with | take one branch, where a value compare costs a parity check per number;
    a zero of the other sign only applies the same settings again. */
inline std::uint64_t bitsDiffer (double a, double b)
{
    std::uint64_t x = 0, y = 0;
    std::memcpy (&x, &a, sizeof (x));
    std::memcpy (&y, &b, sizeof (y));
    return x ^ y;
}

/** Audio thread. body (left, right, n) over consecutive pieces of at most `chunk` samples, for a
    stage that keeps a piece's working values in arrays on the stack. */
template <int chunk, typename Body>
void inChunks (float* left, float* right, int count, Body&& body)
{
    for (int done = 0; done < count; done += chunk)
        body (left + done, right + done, count - done < chunk ? count - done : chunk);
}

/** Audio thread. Sets every sample that is not finite to 0, so a burst of NaN or infinity in the
    input leaves no filter, line or envelope of a stage holding it. */
inline void zeroNonFinite (float* left, float* right, int count)
{
    // On the bits, without a branch, so the compiler takes several samples a step: a sample whose
    // exponent is all ones (infinity or not a number) is masked to 0.
    const auto clean = [] (float* x, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            std::uint32_t bits = 0;
            std::memcpy (&bits, x + i, sizeof (bits));
            bits &= (bits & 0x7f800000u) == 0x7f800000u ? 0u : ~0u;
            std::memcpy (x + i, &bits, sizeof (bits));
        }
    };
    clean (left, count);
    clean (right, count);
}
} // namespace corvane::qkeys
