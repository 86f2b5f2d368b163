#pragma once

namespace corvane::exciter
{
/** The module's embedded documents by name: the factory presets and the face. */
const char* findResource (const char* name, int& size);
} // namespace corvane::exciter
