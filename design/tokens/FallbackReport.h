#pragma once

#include <string_view>

namespace corvane::tokens
{
/** Logs "token fallback: " + name + ": " + reason, once per distinct name text per module.
    Any thread; one module-wide mutex guards the record of reported names. */
void reportFallback (std::string_view name, std::string_view reason);
} // namespace corvane::tokens
