/*
 * Remembers the document last given to the device pool and listens to its tree, so a further sync
 * reaches the pool only after an edit or a switch of document.
 */
#include "app/shell/playback/PoolDocument.h"

#include "app/engine/pool/DevicePool.h"

namespace mirelo
{
PoolSync::~PoolSync()
{
    watched.removeListener (this);
}

bool PoolSync::sync (DevicePool& pool, const PoolDocument& document)
{
    if (!changed && document.tree == watched && document.identity == identity &&
        document.mediaSourceArchive == media)
        return false;
    // Trees compare by the node they share, not by content, so edits show up only through the
    // changed flag.
    if (document.tree != watched)
    {
        watched.removeListener (this);
        watched = document.tree;
        watched.addListener (this);
    }
    identity = document.identity;
    media = document.mediaSourceArchive;
    changed = false;
    pool.syncWithProject (document.identity, document.tree, document.mediaSourceArchive);
    ++round;
    return true;
}
} // namespace mirelo
