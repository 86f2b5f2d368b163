/*
 * Checks the behaviour that plugin products share, through a small TestProduct built from a kind
 * (effect or instrument), a sidechain mode, an optional function that appends parameters and a
 * default sidechain source. Kind and mode together decide the buses, the accepted layouts and
 * whether a sidechain source parameter exists, so two tables run through the combinations. The
 * remaining tests cover parameter order, the source's default and live value, the bypass parameter
 * and the single fixed program. A fresh product is built for each table row, since its buses and
 * parameters follow from the constructor arguments.
 */
#include "plugin/tests/TestProduct.h"

#include <gtest/gtest.h>

namespace corvane::plugin
{
namespace
{
using testing::TestProduct;
using Set = juce::AudioChannelSet;

std::vector<std::string> busNames (const juce::AudioProcessor& processor, bool isInput)
{
    std::vector<std::string> names;
    for (int i = 0; i < processor.getBusCount (isInput); ++i)
        names.push_back (processor.getBus (isInput, i)->getName().toStdString());
    return names;
}

// Returns the ids in the order the processor lists its parameters. The tests compare whole
// vectors, so a changed order fails just as a missing id does.
std::vector<std::string> parameterIds (const juce::AudioProcessor& processor)
{
    std::vector<std::string> ids;
    // The cast result is used unchecked, so every parameter of the product must be a
    // RangedAudioParameter; the parameter types built in this file are.
    for (auto* parameter : processor.getParameters())
        ids.push_back (dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID().toStdString());
    return ids;
}

struct BusCase
{
    bool instrument;
    int mode;
    std::vector<std::string> inputs, outputs, parameters;
};

TEST (PluginBase, BusesAndSidechainParameterFollowKindAndMode)
{
    // For an effect, mode 1 adds the sidechain input and its source parameter, and mode 2 adds a
    // monitor output as well. An instrument gets none of these: mode 2 gives it the same buses and
    // parameters as mode 0.
    const std::vector<BusCase> cases {
        { false, 0, { "Input" }, { "Output" }, { "level", "shape" } },
        { false, 1, { "Input", "Sidechain" }, { "Output" }, { "sidechainSource", "level", "shape" } },
        { false,
          2,
          { "Input", "Sidechain" },
          { "Output", "Sidechain Monitor" },
          { "sidechainSource", "level", "shape" } },
        { true, 0, {}, { "Output" }, { "level", "shape" } },
        { true, 2, {}, { "Output" }, { "level", "shape" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("instrument " + std::to_string (c.instrument) + ", mode " + std::to_string (c.mode));
        TestProduct product (c.instrument, c.mode);
        EXPECT_EQ (busNames (product, true), c.inputs);
        EXPECT_EQ (busNames (product, false), c.outputs);
        EXPECT_EQ (parameterIds (product), c.parameters);
        // An instrument reports mode 0 whatever it was built with, so callers can rely on the
        // getter without asking for the kind.
        EXPECT_EQ (product.getSidechainMode(), c.instrument ? 0 : c.mode);
        // The pointer is null when there is no source parameter, so it must be checked before it
        // is read.
        EXPECT_EQ (product.sidechainSourceValue() != nullptr, !c.instrument && c.mode != 0);
        EXPECT_EQ (product.acceptsMidi(), c.instrument);

        // Main buses on, sidechain buses off until a host asks for them.
        for (bool isInput : { true, false })
            for (int i = 0; i < product.getBusCount (isInput); ++i)
                EXPECT_EQ (product.getBus (isInput, i)->isEnabledByDefault(), i == 0);
    }
}

struct LayoutCase
{
    const char* what;
    bool instrument;
    int mode;
    // An empty array means that the layout has no such bus at all, which is not the same as a bus
    // that is present but disabled.
    juce::Array<Set> inputs, outputs;
    bool accepted;
};

TEST (PluginBase, BusLayoutRule)
{
    // Stands for a bus that exists but is switched off. With mode 1, { stereo, off } is accepted,
    // while { stereo } alone is refused because the sidechain bus is missing from the layout.
    const auto off = Set::disabled();
    const std::vector<LayoutCase> cases {
        { "effect stereo", false, 0, { Set::stereo() }, { Set::stereo() }, true },
        { "effect mono", false, 0, { Set::mono() }, { Set::mono() }, true },
        { "effect mono to stereo", false, 0, { Set::mono() }, { Set::stereo() }, false },
        { "effect stereo to mono", false, 0, { Set::stereo() }, { Set::mono() }, false },
        { "effect 5.1", false, 0, { Set::create5point1() }, { Set::create5point1() }, false },
        { "effect without output", false, 0, { Set::stereo() }, {}, false },
        { "effect with disabled output", false, 0, { off }, { off }, false },
        { "effect with an extra input",
          false,
          0,
          { Set::stereo(), Set::stereo() },
          { Set::stereo() },
          false },
        { "sidechain off", false, 1, { Set::stereo(), off }, { Set::stereo() }, true },
        { "sidechain mono", false, 1, { Set::stereo(), Set::mono() }, { Set::stereo() }, true },
        { "sidechain stereo", false, 1, { Set::stereo(), Set::stereo() }, { Set::stereo() }, true },
        { "sidechain stereo, main mono", false, 1, { Set::mono(), Set::stereo() }, { Set::mono() }, true },
        { "sidechain 5.1", false, 1, { Set::stereo(), Set::create5point1() }, { Set::stereo() }, false },
        { "sidechain, stereo to mono", false, 1, { Set::stereo(), Set::stereo() }, { Set::mono() }, false },
        { "sidechain missing", false, 1, { Set::stereo() }, { Set::stereo() }, false },
        { "monitor with both",
          false,
          2,
          { Set::stereo(), Set::mono() },
          { Set::stereo(), Set::stereo() },
          true },
        { "monitor off", false, 2, { Set::stereo(), off }, { Set::stereo(), off }, true },
        { "monitor missing", false, 2, { Set::stereo(), Set::stereo() }, { Set::stereo() }, false },
        { "monitor 5.1",
          false,
          2,
          { Set::stereo(), Set::stereo() },
          { Set::stereo(), Set::create5point1() },
          false },
        { "instrument stereo", true, 0, {}, { Set::stereo() }, true },
        { "instrument mono", true, 0, {}, { Set::mono() }, true },
        { "instrument 5.1", true, 0, {}, { Set::create5point1() }, false },
        { "instrument with input", true, 0, { Set::stereo() }, { Set::stereo() }, false },
        { "instrument of mode 2 with input",
          true,
          2,
          { Set::stereo(), Set::stereo() },
          { Set::stereo() },
          false },
        { "instrument with two outputs", true, 0, {}, { Set::stereo(), Set::stereo() }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestProduct product (c.instrument, c.mode);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = c.inputs;
        layout.outputBuses = c.outputs;
        // The bus counts must match the product's. The main output must be mono or stereo, and an
        // effect's input must equal it, so mono to stereo fails. Sidechain and monitor may each be
        // off, mono or stereo, independently of the main width: a stereo sidechain beside a mono
        // main passes.
        EXPECT_EQ (product.checkBusesLayoutSupported (layout), c.accepted);
    }
}

// Has the shape of the product's optional append function: it adds to the end of the list it is
// given and leaves what is already there alone.
void appendExtra (Base::ParameterList& list)
{
    list.push_back (
        std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "extra", 1 }, "Extra", false));
}

TEST (PluginBase, ExtenderParametersFollowSidechainSourceAfterTheProductsOwn)
{
    // An append function changes more than the end of the list: the sidechain source moves from
    // the front to just after the product's own parameters, and the appended ones follow it.
    TestProduct product (false, 1, &appendExtra);
    EXPECT_EQ (parameterIds (product),
               (std::vector<std::string> { "level", "shape", "sidechainSource", "extra" }));
    TestProduct plain (false, 1);
    EXPECT_EQ (parameterIds (plain), (std::vector<std::string> { "sidechainSource", "level", "shape" }))
        << "without an extender the source still leads";
}

TEST (PluginBase, SidechainSourceChoiceAndDefault)
{
    for (bool external : { false, true })
    {
        // The last argument sets only the default; the choices and their order are the same for
        // both values.
        TestProduct product (false, 2, nullptr, external);
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (
            product.parameterState().getParameter ("sidechainSource"));
        ASSERT_NE (choice, nullptr);
        EXPECT_EQ (choice->getName (100), "Sidechain source");
        EXPECT_EQ (choice->choices, (juce::StringArray { "Internal", "External" }));
        EXPECT_EQ (choice->getVersionHint(), 1);
        EXPECT_EQ (choice->getIndex(), external ? 1 : 0);
        EXPECT_FLOAT_EQ (product.sidechainSourceValue()->load(), external ? 1.0f : 0.0f);

        // Takes a normalised value from 0 to 1. With two choices the ends are the indices
        // themselves, so 1.0 selects "External" and the stored value reads 1.0 as well. Each pass
        // switches away from its default, which shows that the value follows the parameter at
        // once.
        choice->setValueNotifyingHost (external ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ (product.sidechainSourceValue()->load(), external ? 0.0f : 1.0f);
    }
}

void appendBypass (Base::ParameterList& list)
{
    list.push_back (
        std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
}

TEST (PluginBase, AProductsOwnBypassIsTheHostsBypass)
{
    TestProduct withBypass (false, 0, &appendBypass);
    ASSERT_NE (withBypass.parameterState().getParameter ("bypass"), nullptr);
    // Compares pointers: the host must be given the very parameter held in the state, not a second
    // one with the same id.
    EXPECT_EQ (withBypass.getBypassParameter(), withBypass.parameterState().getParameter ("bypass"));
    TestProduct without;
    EXPECT_EQ (without.getBypassParameter(), nullptr); // the host's wrapper adds its own
}

TEST (PluginBase, OneProgramNamedDefault)
{
    TestProduct product;
    EXPECT_EQ (product.getName(), "Test Product");
    EXPECT_EQ (product.getNumPrograms(), 1);
    // Out of range with a single program, and ignored: the current index stays 0.
    product.setCurrentProgram (3);
    EXPECT_EQ (product.getCurrentProgram(), 0);
    product.changeProgramName (0, "Renamed");
    // Neither the rename above nor an index outside the range, such as -1 or 7, changes the
    // answer.
    for (int index : { -1, 0, 1, 7 })
        EXPECT_EQ (product.getProgramName (index), "Default");
    EXPECT_FALSE (product.producesMidi());
    EXPECT_EQ (product.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (product.parameterState().state.getType().toString(), "PARAMETERS");
}
} // namespace
} // namespace corvane::plugin
