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

/** Brings the pool's devices in line with the document. Message thread. */
void syncPoolWith (DevicePool& pool, const PoolDocument& document);
} // namespace mirelo
