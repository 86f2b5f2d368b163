/*
 * Computes SHA-256 digests through OpenSSL's EVP interface, for a stream or for a block in memory.
 * Both overloads feed one context and finish it once; a library failure at any step is remembered
 * and comes out as an empty text. A stream that ends or fails early is not reported: the digest
 * then covers the bytes read so far.
 */
#include "app/project/media/Sha256.h"

#include <openssl/evp.h>

#include <memory>

namespace mirelo
{
namespace
{
struct ContextDeleter
{
    void operator() (EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free (context); }
};

class Sha256Context
{
public:
    Sha256Context()
        : context (EVP_MD_CTX_new())
    {
        ok = context != nullptr && EVP_DigestInit_ex (context.get(), EVP_sha256(), nullptr) == 1;
    }

    void update (const void* data, size_t numBytes)
    {
        // Testing ok first keeps a context that could not be created or initialised from reaching
        // OpenSSL, and makes the first failure final.
        ok = ok && EVP_DigestUpdate (context.get(), data, numBytes) == 1;
    }

    /** Empty text when the library failed, which then matches no recorded digest. */
    juce::String finish()
    {
        unsigned char digest[EVP_MAX_MD_SIZE] = {};
        unsigned int length = 0;
        if (!ok || EVP_DigestFinal_ex (context.get(), digest, &length) != 1)
            return {};
        // The digest is 32 bytes long, giving 64 digits; group size 0 leaves out the spaces JUCE
        // would put between bytes.
        return juce::String::toHexString (digest, static_cast<int> (length), 0);
    }

private:
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context;
    bool ok = false;
};
} // namespace

juce::String sha256Hex (juce::InputStream& stream, juce::int64 maxBytes)
{
    constexpr int blockBytes = 65536;
    juce::HeapBlock<char> block (blockBytes);
    Sha256Context context;
    auto remaining = maxBytes < 0 ? std::numeric_limits<juce::int64>::max() : maxBytes;

    while (remaining > 0)
    {
        // The last request shrinks to what is left: with maxBytes 70000 and full reads, the stream
        // is asked for 65536 and then 4464 bytes.
        const auto got =
            stream.read (block.get(), static_cast<int> (juce::jmin<juce::int64> (remaining, blockBytes)));
        if (got <= 0)
            break;
        context.update (block.get(), static_cast<size_t> (got));
        remaining -= got;
    }
    return context.finish();
}

juce::String sha256Hex (const void* data, size_t numBytes)
{
    Sha256Context context;
    context.update (data, numBytes);
    return context.finish();
}
} // namespace mirelo
