#pragma once

#include "design/tokens/TokenTable.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace corvane::tokens
{
/** Six maps [theme 0..2][layer 0..1] from a name text exactly as passed to a value. Meant to
    be thread_local: one per thread, no lock. Scopes outside the six are never cached. */
template <typename Value>
class ThreadCache
{
public:
    const Value* find (Theme theme, Layer layer, std::string_view name)
    {
        auto* map = mapFor (theme, layer);
        if (map == nullptr)
            return nullptr;
        key.assign (name.data(), name.size()); // reuses the buffer, so a hit never allocates
        auto found = map->find (key);
        return found != map->end() ? &found->second : nullptr;
    }

    void store (Theme theme, Layer layer, std::string_view name, const Value& value)
    {
        if (auto* map = mapFor (theme, layer))
            map->insert_or_assign (std::string (name), value);
    }

private:
    std::unordered_map<std::string, Value>* mapFor (Theme theme, Layer layer)
    {
        if (theme < 0 || theme > 2 || layer < 0 || layer > 1)
            return nullptr;
        return &maps[theme][layer];
    }

    std::unordered_map<std::string, Value> maps[3][2];
    std::string key;
};
} // namespace corvane::tokens
