#pragma once

namespace corvane::shimmer
{
/** The module's embedded preset lists by name: "factorypresets_json" and
    "factorypresetsextra_json"; any other name gives null and size 0. */
const char* findResource (const char* name, int& size);
} // namespace corvane::shimmer
