/*
 * Runs process on one thread while another keeps rewriting the whole grid and reading the current
 * step. The editor alternates between two velocities, and the main loop sorts the note-ons it
 * receives into first, second and other. The loop ends once both velocities have been seen often
 * enough, or at a deadline. The results are checked after the editor has been joined.
 */
#include "dsp/sequencer/StepSequencer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace corvane::dsp
{
namespace
{
// Velocities whose bits share nothing, so a cell read half old and half new would show as neither.
constexpr int firstVelocity = 0x2a;
constexpr int secondVelocity = 0x55;

TEST (StepSequencerThreads, AnEditorWritingCellsWhileBlocksRunIsSeenAsWholeVelocities)
{
    StepSequencer sequencer;
    sequencer.prepare (48000.0);
    StepSequencer::Settings settings;
    settings.playing = true;
    // At 400 BPM and 8 steps a beat a step lasts 900 samples, so a new one starts about every 14
    // blocks of 64.
    settings.tempoBpm = 400.0;
    settings.stepsPerBeat = 8;
    const StepSequencer::HostPosition host;

    std::atomic<bool> stop { false };
    std::atomic<long> rounds { 0 };
    // 0 can stand for no stray value, because only numbers outside -1 to 15 are stored.
    std::atomic<int> strayStep { 0 };
    std::thread editor (
        [&]
        {
            for (long round = 0; !stop.load(); ++round)
            {
                const int velocity = round % 2 == 0 ? firstVelocity : secondVelocity;
                for (int lane = 0; lane < StepSequencer::lanes; ++lane)
                    for (int step = 0; step < StepSequencer::steps; ++step)
                        sequencer.setStep (lane, step, velocity);
                const int step = sequencer.currentStep();
                if (step < -1 || step >= StepSequencer::steps)
                    strayStep.store (step);
                rounds.store (round + 1);
            }
        });

    std::vector<StepSequencer::Event> events (64);
    int seenFirst = 0, seenSecond = 0, seenOther = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    // Cells are empty until the editor reaches them, but an empty cell sends no event and so never
    // counts as other.
    while ((seenFirst < 20 || seenSecond < 20 || rounds.load() < 100) &&
           std::chrono::steady_clock::now() < deadline)
    {
        const int count = sequencer.process (64, settings, host, events.data(), (int) events.size());
        for (int i = 0; i < count; ++i)
        {
            if (events[(std::size_t) i].noteOff)
                continue;
            const int velocity = events[(std::size_t) i].velocity;
            seenFirst += velocity == firstVelocity;
            seenSecond += velocity == secondVelocity;
            seenOther += velocity != firstVelocity && velocity != secondVelocity;
        }
        // Gives the editor a chance to run when both threads share one core.
        std::this_thread::yield();
    }
    // The editor uses this function's locals by reference, so it must finish before they go away.
    stop.store (true);
    editor.join();

    EXPECT_GE (seenFirst, 20);
    EXPECT_GE (seenSecond, 20);
    EXPECT_EQ (seenOther, 0);
    EXPECT_EQ (strayStep.load(), 0);
}
} // namespace
} // namespace corvane::dsp
