#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace corvane::qkeys
{
/** A running SHA-256 digest; libcrypto does the compression with the CPU's SHA instructions.
    Lives for one digest. */
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256 (const Sha256&) = delete;
    Sha256& operator= (const Sha256&) = delete;

    void feed (const void* data, std::size_t numBytes);
    void feed (const std::string& text) { feed (text.data(), text.size()); }

    /** The digest of everything fed, as 64 lower-case hexadecimal digits; ends the digest. */
    std::string finishHex();

private:
    struct Context;
    std::unique_ptr<Context> context;
};
} // namespace corvane::qkeys
