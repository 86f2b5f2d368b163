/*
 * Wraps libcrypto's incremental digest: the constructor starts it, feed extends it and finishHex
 * closes it.
 */
#include "instruments/qkeys/bank/Sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace corvane::qkeys
{
struct Sha256::Context
{
    EVP_MD_CTX* digest = EVP_MD_CTX_new();
    // Runs even when the constructor below throws, because the context member is already built by
    // then.
    ~Context() { EVP_MD_CTX_free (digest); }
};

Sha256::Sha256()
    : context (std::make_unique<Context>())
{
    if (context->digest == nullptr || EVP_DigestInit_ex (context->digest, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error ("SHA-256 is not available");
}

// Defined here because unique_ptr needs the complete Context to delete it.
Sha256::~Sha256() = default;

void Sha256::feed (const void* data, std::size_t numBytes)
{
    if (numBytes > 0)
        EVP_DigestUpdate (context->digest, data, numBytes);
}

std::string Sha256::finishHex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex (context->digest, digest, &length);

    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve (2 * length);
    for (unsigned int i = 0; i < length; ++i)
    {
        // High half first: the byte 0xA5 becomes "a5".
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 15];
    }
    return text;
}
} // namespace corvane::qkeys
