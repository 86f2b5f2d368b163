// The pack content hash of a generated pack (40 files, 200 MB by default) beside libcrypto's
// SHA-256 of the same bytes read the same way: each file through one 64 KiB buffer, then the
// digest of the lines. Goal: hashPack within 1.2x of that floor (timesBaseline), in MB/s.
// CORVANE_QKEYS_PACK_BENCH_MB sets a smaller (or larger) pack.

#include "instruments/qkeys/bank/PackHash.h"
#include "testing/BenchmarkMegabytes.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <map>

namespace
{
// The pack's size is shared evenly among this many files, so the default 200 MB makes files of
// 5,000,000 bytes each.
constexpr int fileCount = 40;

/** The pack, made on first use and removed at exit. */
struct Pack
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("corvane-qkeys-pack-bench", {}, false);
    // Summed from the sizes asked for as the files are written; BM_HashPack works out its MB/s
    // from this figure.
    juce::int64 bytes = 0;

    Pack()
    {
        const auto megabytes = corvane::testing::benchmarkMegabytes ("CORVANE_QKEYS_PACK_BENCH_MB", 200);
        // Multiplying before dividing keeps small packs exact: 1 MB gives 1,000,000 / 40 = 25,000
        // bytes a file. The cast comes first so the product is formed in size_t, not int.
        const auto perFile = (size_t) megabytes * 1000000 / fileCount;
        juce::HeapBlock<std::uint8_t> data (perFile);
        // The fixed seed gives the same bytes on every run. The state carries on from file to
        // file, so the files do not repeat one another's content.
        std::uint32_t state = 7;
        for (int f = 0; f < fileCount; ++f)
        {
            for (size_t i = 0; i < perFile; ++i)
            {
                state = state * 1664525u + 1013904223u;
                // The top byte is used because the low bits of a generator modulo 2^32 repeat
                // after short periods.
                data[i] = (std::uint8_t) (state >> 24);
            }
            // Even numbers go to one subfolder and odd ones to the other, 20 files each, so both
            // hashes must walk below the top folder.
            const auto file = folder.getChildFile (f % 2 == 0 ? "samples" : "release")
                                  .getChildFile ("note-" + juce::String (f) + ".wav");
            file.getParentDirectory().createDirectory();
            file.replaceWithData (data.get(), perFile);
            bytes += (juce::int64) perFile;
        }
    }

    ~Pack() { folder.deleteRecursively(); }
};

const Pack& pack()
{
    static const Pack made;
    return made;
}

// Writes two lowercase digits for each byte, high half first: 0x3f becomes "3f", and a 32-byte
// digest becomes 64 characters.
std::string hexOf (const unsigned char* digest, unsigned length)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned i = 0; i < length; ++i)
        text += { digits[digest[i] >> 4], digits[digest[i] & 15] };
    return text;
}

/** libcrypto over the same files and lines, without the walk's checks. */
std::string plainPackHash (const juce::File& folder)
{
    // The map sorts the lines by path, so the final digest does not depend on the order in which
    // the directory iterator finds the files.
    std::map<std::string, std::string> lines;
    juce::HeapBlock<char> buffer (65536);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    auto* context = EVP_MD_CTX_new();
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
    {
        juce::FileInputStream stream (entry.getFile());
        EVP_DigestInit_ex (context, EVP_sha256(), nullptr);
        for (int count; (count = stream.read (buffer.get(), 65536)) > 0;)
            EVP_DigestUpdate (context, buffer.get(), (size_t) count);
        EVP_DigestFinal_ex (context, digest, &length);
        lines[entry.getFile().getRelativePathFrom (folder).toStdString()] = hexOf (digest, length);
    }
    EVP_DigestInit_ex (context, EVP_sha256(), nullptr);
    for (const auto& [path, hex] : lines)
    {
        // One line is the relative path, a tab, the file's hex digest and a newline. A change to
        // any of these separators changes the pack's hash.
        const auto line = path + '\t' + hex + '\n';
        EVP_DigestUpdate (context, line.data(), line.size());
    }
    EVP_DigestFinal_ex (context, digest, &length);
    EVP_MD_CTX_free (context);
    return "sha256:" + hexOf (digest, length);
}

void BM_HashPack (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto& made = pack();
    // Comparing the results first keeps the timings from describing two different jobs. It also
    // builds the pack and reads its files before the clock starts.
    if (corvane::qkeys::hashPack (made.folder) != plainPackHash (made.folder))
    {
        state.SkipWithError ("the two hashes differ");
        return;
    }

    double measured = 0.0, baseline = 0.0;
    // The order flips on each iteration, so neither hash always runs second on files the other has
    // just read.
    bool baselineFirst = true;
    for (auto _ : state)
    {
        const auto time = [] (auto&& body)
        {
            const auto begin = Clock::now();
            benchmark::DoNotOptimize (body());
            return std::chrono::duration<double> (Clock::now() - begin).count();
        };
        double plainRun = 0.0;
        if (baselineFirst)
            plainRun = time ([&] { return plainPackHash (made.folder); });
        const auto run = time ([&] { return corvane::qkeys::hashPack (made.folder); });
        if (!baselineFirst)
            plainRun = time ([&] { return plainPackHash (made.folder); });
        baselineFirst = !baselineFirst;
        measured += run;
        baseline += plainRun;
        // Only hashPack's time is reported as the iteration's time, which is why the benchmark is
        // registered with UseManualTime. The baseline appears only in the counters.
        state.SetIterationTime (run);
    }

    // Covers all iterations, as do the two summed times: 200 MB over 4 iterations is 800 MB.
    const auto megabytes = (double) made.bytes * (double) state.iterations() / 1e6;
    state.counters["MBps"] = megabytes / measured;
    state.counters["baselineMBps"] = megabytes / baseline;
    state.counters["timesBaseline"] = measured / baseline;
}
} // namespace

// The fixed, even count gives each order two turns.
BENCHMARK (BM_HashPack)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (4);
