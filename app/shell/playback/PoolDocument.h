#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace mirelo
{
class DevicePool;

/** The open document as the main timer's steps hand it to the device pool. */
struct PoolDocument
{
    juce::ValueTree tree;
    juce::int64 identity = 0;      ///< changes when another project is opened or created
    juce::File mediaSourceArchive; ///< where the document's embedded media are read from
};

/** Synchronises the device pool with the document only when the document changed since the
    last time, so the timer's idle ticks cost next to nothing, and counts the rounds after which
    the pool may hold other devices. Message thread. */
class PoolSync : private juce::ValueTree::Listener
{
public:
    PoolSync() = default;
    ~PoolSync() override;

    /** True when it synchronised. */
    bool sync (DevicePool& pool, const PoolDocument& document);

    /** After the pool may have made or dropped devices without a document change (a snapshot
        build, a new device start). */
    void devicesMayHaveChanged() noexcept { ++round; }

    /** Changes whenever the pool's devices may differ from the last round's. */
    juce::uint64 getRound() const noexcept { return round; }

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { changed = true; }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { changed = true; }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { changed = true; }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { changed = true; }
    void valueTreeRedirected (juce::ValueTree&) override { changed = true; }

    juce::ValueTree watched;
    juce::int64 identity = 0;
    juce::File media;
    bool changed = true;
    juce::uint64 round = 1;
};
} // namespace mirelo
