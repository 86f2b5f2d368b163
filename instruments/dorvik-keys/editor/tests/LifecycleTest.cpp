/*
 * Guards a live editor against needless repaints while nothing changes, and against clashes with
 * the audio thread while editors come and go. Ticks are called by hand and the message loop is
 * pumped explicitly, so the tests decide when updates and paints happen. In both, the processor
 * outlives the editors opened on it.
 */
#include "instruments/dorvik-keys/editor/tests/EditorFixtures.h"

#include <atomic>
#include <thread>

namespace corvane::keys
{
namespace
{
using namespace fixtures;

TEST (KeysLifecycle, AnIdleEditorRepaintsNothing)
{
    EditorRig rig;
    rig.editor->addToDesktop (0);
    rig.editor->setVisible (true);
    auto* peer = rig.editor->getPeer();
    ASSERT_NE (peer, nullptr);
    rig.editor->repaint();
    peer->performAnyPendingRepaintsNow();
    ASSERT_TRUE (EditorRig::dispatchUntil ([&] { return rig.editor->paintPasses > 0; }));
    // Value changes reach sliders through the message loop, so each tick is followed by a turn of it.
    const auto idleTicks = [&] (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            rig.editor->tick();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        peer->performAnyPendingRepaintsNow();
    };
    // The first ticks absorb updates left over from opening; the count taken after them is the
    // baseline that twenty more must not move.
    idleTicks (5);
    const int settled = rig.editor->paintPasses;
    idleTicks (20);
    EXPECT_EQ (rig.editor->paintPasses, settled);

    rig.processor->modWheelValue.store (64);
    rig.editor->tick();
    EXPECT_TRUE (EditorRig::dispatchUntil (
        [&]
        {
            peer->performAnyPendingRepaintsNow();
            return rig.editor->paintPasses > settled;
        }))
        << "a change does repaint";
    rig.editor->removeFromDesktop();
}

TEST (KeysLifecycle, OpeningAndClosingWhileAudioRunsIsSafe)
{
    EditorRig rig;
    const auto pack = writePack (userLibrary().getChildFile ("keys-a"), "test.keys.a");
    rig.processor->prepareToPlay (48000.0, 256);
    ASSERT_TRUE (rig.editor->loadPack (pack.getFullPathName()));
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    // Between here and join() no ASSERT may be used: it would return early and destroy a joinable
    // std::thread, which terminates the process.
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            while (running.load())
            {
                midi.clear();
                midi.addEvent (juce::MidiMessage::pitchWheel (1, 4000 + blocks.load() % 8000), 0);
                rig.processor->processBlock (buffer, midi);
                ++blocks;
            }
        });
    for (int round = 0; round < 8; ++round)
    {
        // In the first round the new editor is built before the rig's old one is destroyed, so two
        // briefly share the processor.
        rig.open();
        EditorAccess::keyboard (*rig.editor).pressKey (60 + round, 0.7f);
        rig.editor->tick();
        const int seen = blocks.load();
        EditorRig::dispatchUntil ([&] { return blocks.load() > seen; });
        // The key pressed above is never released, so the editor goes while a note is held.
        rig.editor.reset();
    }
    running = false;
    audio.join();
    EXPECT_GT (blocks.load(), 8);
}
} // namespace
} // namespace corvane::keys
