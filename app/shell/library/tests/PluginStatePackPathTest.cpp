/*
 * Edits the pack folder stored inside a hosted plug-in's saved state and checks that the rest of
 * the state survives. gainState takes a real state from the hosted gain, open splits a state into
 * its layers, and hostState wraps component data into a state again, which is how the damaged ones
 * are made. A state is accepted only if each layer can be read; a refusal returns false and
 * empties the output. The last test covers which attribute name a product uses.
 */
#include "app/shell/library/PluginStatePackPath.h"
#include "app/library/catalogue/CatalogueNames.h"
#include "effects/gain/tests/HostedGain.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
using corvane::gain::testing::findParameter;
using corvane::gain::testing::loadGain;
using corvane::gain::testing::setPlain;

/** A hosted state taken apart: the outer XML, the decoded component data and its inner blob. */
struct OpenedState
{
    std::unique_ptr<juce::XmlElement> outer;
    // The decoded bytes: a four-byte mark, a four-byte little-endian length, the XML text, a zero
    // byte, then whatever the wrapper added.
    juce::MemoryBlock component;
    std::unique_ptr<juce::XmlElement> inner;
    juce::MemoryBlock trailing;
};

OpenedState open (const juce::MemoryBlock& state)
{
    // Returned half filled when a layer cannot be read, so callers check inner for null before
    // using the rest.
    OpenedState opened;
    opened.outer = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    if (opened.outer == nullptr || opened.outer->getChildByName ("IComponent") == nullptr)
        return opened;
    // This is JUCE's own text form, which starts with the byte count, and not standard Base64.
    opened.component.fromBase64Encoding (opened.outer->getChildByName ("IComponent")->getAllSubText().trim());
    if (opened.component.getSize() < 9)
        return opened;
    // The stored length counts the XML text alone. The 9 adds the mark, the length field and the
    // closing zero, so a length of 100 means a blob of 109 bytes.
    const auto innerSize = (size_t) juce::ByteOrder::littleEndianInt (
                               static_cast<const char*> (opened.component.getData()) + 4) +
                           9;
    // Without this check the parse would read past the block and the size of the trailing part
    // would wrap below zero.
    if (innerSize > opened.component.getSize())
        return opened;
    opened.inner = juce::AudioProcessor::getXmlFromBinary (opened.component.getData(), (int) innerSize);
    opened.trailing = juce::MemoryBlock (static_cast<const char*> (opened.component.getData()) + innerSize,
                                         opened.component.getSize() - innerSize);
    return opened;
}

// The default names give a state of the accepted shape; other names make one from a foreign host.
juce::MemoryBlock hostState (const juce::MemoryBlock& component, const char* root = "VST3PluginState",
                             const char* child = "IComponent")
{
    juce::XmlElement state (root);
    state.createNewChildElement (child)->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}

juce::MemoryBlock gainState()
{
    // An empty block on failure makes open return a null inner, so the calling test stops at its
    // own ASSERT.
    auto gain = loadGain (48000.0, 512);
    if (gain == nullptr)
        return {};
    setPlain (*gain, "gain", -9.0f);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // The parameter change travels to the hosted plug-in with a processed block, so the state is
    // read only after one.
    gain->processBlock (buffer, midi);
    juce::MemoryBlock state;
    gain->getStateInformation (state);
    return state;
}

TEST (PluginStatePackPath, SetsThePackOfTheHostedGainAndKeepsTheRest)
{
    const auto state = gainState();
    const auto before = open (state);
    ASSERT_NE (before.inner, nullptr);
    // If this part were empty, the later comparison of the trailing bytes would prove nothing.
    ASSERT_GT (before.trailing.getSize(), 0u) << "the wrapper's own data follows the plug-in's state";

    juce::TemporaryFile scratch;
    const auto pack = scratch.getFile().getChildFile ("corvane.factory.keys.grand");
    ASSERT_TRUE (pack.createDirectory());

    juce::MemoryBlock edited;
    // Three edits in a row: the first adds the attribute, the second replaces it with a path
    // ending in a slash, the third puts the plain path back. The last two pass the same block as
    // input and output, which must work.
    ASSERT_TRUE (setPluginStateFolder (state, "packPath", pack, edited));
    ASSERT_TRUE (
        setPluginStateProperty (edited, "packPath", pack.getFullPathName() + "/", edited)); // replaced
    ASSERT_TRUE (setPluginStateFolder (edited, "packPath", pack, edited));
    // Compares with the state of a second, newly loaded gain, so it also relies on equal settings
    // saving to equal bytes.
    EXPECT_EQ (state, gainState()) << "the state passed in is never changed";

    const auto after = open (edited);
    ASSERT_NE (after.inner, nullptr);
    EXPECT_EQ (after.inner->getStringAttribute ("packPath"), pack.getFullPathName());
    // One more attribute in spite of three edits: the later ones replaced the value.
    EXPECT_EQ (after.inner->getNumAttributes(), before.inner->getNumAttributes() + 1);
    for (int i = 0; i < before.inner->getNumAttributes(); ++i)
        EXPECT_EQ (after.inner->getStringAttribute (before.inner->getAttributeName (i)),
                   before.inner->getAttributeValue (i));
    EXPECT_EQ (after.inner->getNumChildElements(), before.inner->getNumChildElements());
    // The false makes the order of attributes inside the children count too.
    for (int i = 0; i < before.inner->getNumChildElements(); ++i)
        EXPECT_TRUE (
            after.inner->getChildElement (i)->isEquivalentTo (before.inner->getChildElement (i), false));
    // The inner text has grown, so open finds this part only if the edit also rewrote the length
    // field.
    EXPECT_EQ (after.trailing, before.trailing);
    EXPECT_EQ (after.outer->getNumChildElements(), before.outer->getNumChildElements());

    auto fresh = loadGain (48000.0, 512);
    ASSERT_NE (fresh, nullptr);
    // The plug-in itself must accept the edited state and write the path out again when it saves.
    fresh->setStateInformation (edited.getData(), (int) edited.getSize());
    juce::MemoryBlock reloaded;
    fresh->getStateInformation (reloaded);
    const auto saved = open (reloaded);
    ASSERT_NE (saved.inner, nullptr);
    EXPECT_EQ (saved.inner->getStringAttribute ("packPath"), pack.getFullPathName());
    // Loaded from the unedited state as the reference, so no normalised value for -9 has to be
    // written down here.
    auto original = loadGain (48000.0, 512);
    ASSERT_NE (original, nullptr);
    original->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (findParameter (*fresh, "gain")->getValue(), findParameter (*original, "gain")->getValue(),
                 1e-6);
    pack.deleteRecursively();
}

TEST (PluginStatePackPath, ForeignOrDamagedStatesAreRefused)
{
    const auto state = gainState();
    const auto opened = open (state);
    ASSERT_NE (opened.inner, nullptr);

    auto hugeLength = opened.component;
    // Bits 32 to 63 are bytes 4 to 7, the length field.
    hugeLength.setBitRange (32, 32, 0xFFFFFFF0u);
    auto shortLength = opened.component;
    // The whole component's size as the text length: with the 9 added, the blob would end nine
    // bytes past the data.
    shortLength.setBitRange (32, 32, (int) opened.component.getSize());
    // The size is given because the literal contains zero bytes, which would end it early if it
    // were read as a C string.
    juce::MemoryBlock notVc2 ("XXXX\x10\0\0\0<x/>", 12);
    juce::MemoryBlock noXml;
    {
        // The stream trims the block to the bytes written when it is destroyed, so the scope has
        // to close before noXml is used.
        juce::MemoryOutputStream stream (noXml, false);
        stream.writeInt (0x21324356);
        // Header and length are in order, four characters and their closing zero, so only the XML
        // parse can refuse this one.
        stream.writeInt (4);
        stream.write ("!!!!", 5);
    }
    juce::XmlElement withText ("VST3PluginState");
    withText.createNewChildElement ("IComponent")->addTextElement ("not the framework's encoding");
    juce::MemoryBlock badText;
    juce::AudioProcessor::copyXmlToBinary (withText, badText);
    juce::MemoryBlock random (2048);
    // The fixed seed gives the same bytes on every run.
    juce::Random (3).fillBitsRandomly (random.getData(), random.getSize());

    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases {
        { "empty", {} },
        { "random bytes", random },
        { "component data without VC2!", hostState (notVc2) },
        { "length 0xFFFFFFF0", hostState (hugeLength) },
        { "length past the end", hostState (shortLength) },
        { "no XML inside", hostState (noXml) },
        { "eight bytes of component", hostState (juce::MemoryBlock (opened.component.getData(), 8)) },
        { "undecodable component text", badText },
        { "another root", hostState (opened.component, "OtherState") },
        { "no IComponent", hostState (opened.component, "VST3PluginState", "IEditController") },
    };
    for (const auto& [what, bad] : cases)
    {
        SCOPED_TRACE (what);
        // Filled beforehand, to show that a refusal empties the output and does not leave an old
        // state to be used by mistake.
        juce::MemoryBlock out ("left over", 9);
        const auto copy = bad;
        EXPECT_FALSE (setPluginStateProperty (bad, "packPath", "/packs/x", out));
        EXPECT_EQ (out.getSize(), 0u);
        EXPECT_EQ (bad, copy);
    }

    juce::TemporaryFile file;
    ASSERT_TRUE (file.getFile().replaceWithText ("not a folder"));
    juce::MemoryBlock out ("left over", 9);
    // The state is good here, so only the folder can be the reason: a plain file, no path, and a
    // path that does not exist.
    EXPECT_FALSE (setPluginStateFolder (state, "packPath", file.getFile(), out));
    EXPECT_EQ (out.getSize(), 0u);
    EXPECT_FALSE (setPluginStateFolder (state, "packPath", juce::File(), out));
    EXPECT_FALSE (setPluginStateFolder (state, "packPath", file.getFile().getSiblingFile ("absent"), out));
}

TEST (PluginStatePackPath, OnlyTheDrumsInstrumentTakesAKitPath)
{
    EXPECT_EQ (packPropertyForProduct ("qDrums"), "kitPath");
    // The function takes product names, so each id is turned into one first.
    for (const auto* id : { "dorvik", "qbass", "qperk", "qchoir", "qguitar", "keltoguitar" })
        EXPECT_EQ (packPropertyForProduct (productNameForId (id)), "packPath") << id;
    // The match is exact: the id "qdrums" is not the product name "qDrums" and gets the general
    // attribute.
    EXPECT_EQ (packPropertyForProduct ("qdrums"), "packPath");
}
} // namespace
} // namespace mirelo
