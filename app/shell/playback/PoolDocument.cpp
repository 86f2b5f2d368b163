#include "app/shell/playback/PoolDocument.h"

#include "app/engine/pool/DevicePool.h"

namespace mirelo
{
void syncPoolWith (DevicePool& pool, const PoolDocument& document)
{
    pool.syncWithProject (document.identity, document.tree, document.mediaSourceArchive);
}
} // namespace mirelo
