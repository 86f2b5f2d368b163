// The qKeys processor at 48 kHz in blocks of 512 and 64, sixteen held voices on each layer of a
// looping pack: with every effect, punch, drive and air on (goal: at least 100x real time at 512),
// with the four ensembles playing the same sixteen voices too (the worst case), and idle (goal:
// within 1.2x, timesBaseline), each timed in alternating runs beside two bare melodic engines
// playing the same voices, so timesBaseline tells what the stages cost over the engines however
// loaded the machine. The banks and factory packs live in a temporary home made for the run.

#include "dsp/benchmarks/StereoBlocks.h"
#include "instrument/melodic/Engine.h"
#include "instruments/qkeys/processor/Processor.h"
#include "instruments/qkeys/tests/QKeysPacks.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
using corvane::qkeys::Processor;

constexpr double rate = 48000.0;
constexpr int voices = 16;

/** A home of its own for the run, holding the bank and the ensembles' packs. */
struct BenchmarkHome
{
    std::filesystem::path root;

    BenchmarkHome()
    {
        root = std::filesystem::temp_directory_path() / ("qkeys-benchmark-" + std::to_string (::getpid()));
        std::filesystem::create_directories (root);
        setenv ("HOME", root.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (root / ".config").c_str(), 1);
        corvane::qkeys::fixtures::writeBank (root / "bank", { { "grand", "A", "Grand", "Grand", "", 0.0 },
                                                              { "pad", "B", "Pad", "Pad", "", 0.0 } });
        // Looping packs, so every voice sounds for as long as it is held.
        for (const auto* id : { "grand", "pad" })
            corvane::qkeys::fixtures::writeSinePack (root / "bank" / "packs" / id, std::string ("test.") + id,
                                                     72.0, 48000, true);
        const auto library =
            std::filesystem::path (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                       .getFullPathName()
                                       .toStdString()) /
            "Corvane" / "factory-library";
        for (const auto* id : { "corvane.factory.keys.strings", "corvane.factory.keys.brass",
                                "corvane.factory.choir.ah", "corvane.factory.keys.hits" })
            corvane::qkeys::fixtures::writeSinePack (library / id, id, 90.0, 48000, true);
    }
    ~BenchmarkHome() { std::filesystem::remove_all (root); }
};

const BenchmarkHome& home()
{
    static const BenchmarkHome made;
    return made;
}

const std::array<std::vector<float>, 2>& silence()
{
    static const std::array<std::vector<float>, 2> source { std::vector<float> ((std::size_t) rate),
                                                            std::vector<float> ((std::size_t) rate) };
    return source;
}

void set (Processor& p, const char* id, float plain)
{
    auto* parameter = p.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

void waitForLoads (Processor& p)
{
    const auto start = std::chrono::steady_clock::now();
    while (p.pendingLoads() != 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds (30))
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
}

/** A processor with both layers over every key and sixteen notes held on each. */
std::unique_ptr<Processor> playing (int block, bool effects, bool ensembles)
{
    auto p = std::make_unique<Processor> (
        std::vector<juce::File> { juce::File ((home().root / "bank").string()) });
    set (*p, "layerA.keyLow", 0.0f);
    set (*p, "layerA.keyHigh", 127.0f);
    set (*p, "layerB.keyLow", 0.0f);
    set (*p, "layerB.keyHigh", 127.0f);
    if (effects)
        for (const auto& [id, value] :
             std::initializer_list<std::pair<const char*, float>> { { "fx.space.enabled", 1 },
                                                                    { "fx.space.mix", 40 },
                                                                    { "fx.delay.enabled", 1 },
                                                                    { "fx.delay.mix", 30 },
                                                                    { "fx.motion.enabled", 1 },
                                                                    { "fx.motion.mix", 40 },
                                                                    { "fx.comp.enabled", 1 },
                                                                    { "fx.comp.amount", 50 },
                                                                    { "punch", 60 },
                                                                    { "drive", 40 },
                                                                    { "air", 50 } })
            set (*p, id, value);
    if (ensembles)
        for (const auto* id : { "ens.strings.on", "ens.brass.on", "ens.choir.on", "ens.hits.on" })
            set (*p, id, 1.0f);
    p->prepareToPlay (rate, block);
    waitForLoads (*p);
    // The ensembles are noticed on the Loader's next wake.
    std::this_thread::sleep_for (std::chrono::milliseconds (ensembles ? 150 : 0));
    waitForLoads (*p);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (int k = 0; k < voices; ++k)
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + 2 * k, (juce::uint8) 100), 0);
    p->processBlock (buffer, midi);
    return p;
}

void processInto (Processor& p, float* const* channels, std::size_t frames)
{
    juce::AudioBuffer<float> buffer (channels, 2, (int) frames);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

/** Two engines as the layers would have them, the same voices held. */
struct BareEngines
{
    std::array<std::unique_ptr<corvane::melodic::Engine>, 2> engines;
    std::vector<float> scratch;
    std::array<corvane::sampler::StereoBus, 2> pair {};

    explicit BareEngines (int block)
    {
        scratch.assign ((std::size_t) block * 2, 0.0f);
        for (std::size_t e = 0; e < 2; ++e)
        {
            engines[e] = std::make_unique<corvane::melodic::Engine> (16, 0);
            engines[e]->settings.productId = "qkeys";
            engines[e]->prepare (rate, block);
            engines[e]->loadPack ((home().root / "bank" / "packs" / (e == 0 ? "grand" : "pad")).string());
            for (int k = 0; k < voices; ++k)
                engines[e]->startNote (40 + 2 * k, 1, 100, 0);
        }
    }

    void render (float* const* channels, std::size_t frames)
    {
        pair[0] = { channels[0], channels[1] };
        for (auto& engine : engines)
            engine->render (pair.data(), 1, (int) frames);
    }
};

/** The processor as set up beside the bare engines, in alternating runs. */
void runBesideBareEngines (benchmark::State& state, bool effects, bool ensembles)
{
    const auto block = (int) state.range (0);
    auto p = playing (block, effects, ensembles);
    BareEngines bare (block);
    corvane::benchmarks::runStereoBlocksBeside (
        state, silence(), rate, std::max<std::size_t> (1, 8192 / (std::size_t) block),
        [&] (float* const* channels, std::size_t frames) { processInto (*p, channels, frames); },
        [&] (float* const* channels, std::size_t frames) { bare.render (channels, frames); });
}

void BM_QKeysAllEffects (benchmark::State& state)
{
    runBesideBareEngines (state, true, false);
}

void BM_QKeysWithFourEnsembles (benchmark::State& state)
{
    runBesideBareEngines (state, true, true);
}

void BM_QKeysIdleBesideBareEngines (benchmark::State& state)
{
    runBesideBareEngines (state, false, false);
}
} // namespace

BENCHMARK (BM_QKeysAllEffects)->Arg (512)->Arg (64)->UseManualTime();
BENCHMARK (BM_QKeysWithFourEnsembles)->Arg (512)->Arg (64)->UseManualTime();
BENCHMARK (BM_QKeysIdleBesideBareEngines)->Arg (512)->Arg (64)->UseManualTime();
