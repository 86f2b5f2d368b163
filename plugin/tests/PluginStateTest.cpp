/*
 * Saves and restores plug-in states through TestProduct and checks what survives, what is refused
 * and what is reset. The usual path takes a block from save(), or builds one by hand, feeds it to
 * setStateInformation() and reads "level" and "shape" back. The levels the tests set all differ
 * from the default 0.5, so a reset to defaults cannot pass for a state that was kept or restored.
 */
#include "plugin/tests/TestProduct.h"
#include "testing/DamagedStates.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::plugin
{
namespace
{
using corvane::testing::withStatedSize;
using testing::TestProduct;

// Gives the value in the parameter's own range, where setLevel() takes a normalised one. The two
// agree only because "level" runs from 0 to 1; with another range the expectations would need
// converting.
float level (TestProduct& product)
{
    return product.parameterState().getRawParameterValue ("level")->load();
}

void setLevel (TestProduct& product, float value)
{
    product.parameterState().getParameter ("level")->setValueNotifyingHost (value);
}

juce::MemoryBlock save (TestProduct& product)
{
    juce::MemoryBlock block;
    product.getStateInformation (block);
    return block;
}

// Null when JUCE finds no XML in the block, so tests check the result before they go on using it,
// or pass a block fresh from save().
std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

/** JUCE's binary XML form of a text, written by hand so that the test never parses it itself. */
juce::MemoryBlock binaryOf (const juce::String& xmlText)
{
    // The layout is a four-byte marker, the size of the text in four bytes, the text and a zero
    // byte. The stated size leaves the zero out: "<A/>" states 4 and fills 4 + 4 + 4 + 1 = 13
    // bytes.
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) xmlText.getNumBytesAsUTF8());
    // One byte more than the stated size, which takes the string's own terminating zero along.
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8() + 1);
    return out.getMemoryBlock();
}

/** JUCE's binary XML form of the bytes as they are. */
juce::MemoryBlock rawState (const std::string& bytes)
{
    // The bytes never pass through a juce::String, so they can hold a zero in the middle or broken
    // UTF-8, which binaryOf() could not carry unchanged.
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) bytes.size());
    out.write (bytes.data(), bytes.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

TEST (PluginState, RoundTripKeepsParametersAndEditorSize)
{
    TestProduct original;
    setLevel (original, 0.8f);
    // A normalised 1 picks the last of the two choices, index 1, so the raw value read back below
    // is 1 as well.
    original.parameterState().getParameter ("shape")->setValueNotifyingHost (1.0f);
    // The editor size is no parameter, only a pair of properties on the state tree, so it shows
    // that restoring brings back more than parameter values.
    original.parameterState().state.setProperty ("editorWidth", 900, nullptr);
    original.parameterState().state.setProperty ("editorHeight", 600, nullptr);

    TestProduct restored;
    const auto block = save (original);
    restored.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_FLOAT_EQ (level (restored), 0.8f);
    EXPECT_FLOAT_EQ (restored.parameterState().getRawParameterValue ("shape")->load(), 1.0f);
    EXPECT_EQ ((int) restored.parameterState().state["editorWidth"], 900);
    EXPECT_EQ ((int) restored.parameterState().state["editorHeight"], 600);
    EXPECT_EQ (xmlOf (block)->getStringAttribute ("product"), "Test Product");
}

TEST (PluginState, StateSavedBeforeTheProductWasNamedRestores)
{
    TestProduct original;
    setLevel (original, 0.25f);
    original.parameterState().getParameter ("shape")->setValueNotifyingHost (1.0f);
    auto xml = xmlOf (save (original));
    ASSERT_NE (xml, nullptr);
    // Without this attribute, only the parameters in the state can show that it belongs to this
    // product.
    xml->removeAttribute ("product");
    juce::MemoryBlock older;
    juce::AudioProcessor::copyXmlToBinary (*xml, older);

    TestProduct restored;
    restored.setStateInformation (older.getData(), (int) older.getSize());
    EXPECT_FLOAT_EQ (level (restored), 0.25f);
    EXPECT_FLOAT_EQ (restored.parameterState().getRawParameterValue ("shape")->load(), 1.0f);
    // Restoring must not write the product's name into the live tree either.
    EXPECT_FALSE (restored.parameterState().state.hasProperty ("product"));

    // An older state missing a parameter added since still restores what it holds.
    TestProduct partial;
    // "shape" is missing here, yet the one known parameter is enough for the state to be taken.
    const auto levelOnly = binaryOf ("<PARAMETERS><PARAM id=\"level\" value=\"0.75\"/></PARAMETERS>");
    partial.setStateInformation (levelOnly.getData(), (int) levelOnly.getSize());
    EXPECT_FLOAT_EQ (level (partial), 0.75f);
}

TEST (PluginState, TheSharedSidechainParameterDoesNotMakeAStateOurs)
{
    TestProduct product (false, Base::sidechainInput);
    setLevel (product, 0.8f);
    product.parameterState().getParameter ("sidechainSource")->setValueNotifyingHost (1.0f);
    // The only id this product knows here is the sidechain one, which comes from the base. If that
    // were enough to accept the tree, the source would go from 1 to 0 and "level", which is
    // missing, from 0.8 back to 0.5.
    const auto foreign = binaryOf ("<PARAMETERS><PARAM id=\"sidechainSource\" value=\"0\"/>"
                                   "<PARAM id=\"threshold\" value=\"-20\"/></PARAMETERS>");
    product.setStateInformation (foreign.getData(), (int) foreign.getSize());
    EXPECT_FLOAT_EQ (level (product), 0.8f);
    EXPECT_FLOAT_EQ (product.sidechainSourceValue()->load(), 1.0f);
}

TEST (PluginState, PlaybackChildOnlyWithAProduct)
{
    TestProduct product;
    EXPECT_EQ (xmlOf (save (product))->getChildByName ("playback"), nullptr);

    product.playback.product = "qTest";
    // The result is dropped on purpose: this save is there to leave a child behind in the live
    // tree, should saving ever write to it.
    save (product);
    const auto xml = xmlOf (save (product)); // saving twice must not stack children
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
    int playbackChildren = 0;
    for (auto* child : xml->getChildWithTagNameIterator ("playback"))
    {
        ++playbackChildren;
        EXPECT_EQ (child->getStringAttribute ("product"), "qTest");
    }
    EXPECT_EQ (playbackChildren, 1);
    EXPECT_EQ (xml->getChildElement (xml->getNumChildElements() - 1)->getTagName(), "playback");
    // The child belongs to the saved copy alone; the live tree stays without it.
    EXPECT_FALSE (product.parameterState().state.getChildWithName ("playback").isValid());
}

TEST (PluginState, TheProductsSaveHookWritesTheCopyNotTheLiveTree)
{
    TestProduct product;
    product.savedName = "Warm Pad";
    product.setStateProperty ("packPath", "/packs/pad");
    const auto xml = xmlOf (save (product));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Warm Pad");
    EXPECT_EQ (xml->getStringAttribute ("packPath"), "/packs/pad");
    // The hook's property is in the saved XML but not in the tree it was copied from, unlike
    // "packPath", which was set on the live tree and is in both.
    EXPECT_FALSE (product.parameterState().state.hasProperty ("presetName"));

    TestProduct restored;
    const auto state = save (product);
    restored.setStateInformation (state.getData(), (int) state.getSize());
    // After a restore the name does sit in the live tree, because it came in as an ordinary
    // property of the saved root.
    EXPECT_EQ (restored.stateProperty ("presetName").toString(), "Warm Pad");
    EXPECT_EQ (restored.stateProperty ("packPath").toString(), "/packs/pad");
}

TEST (PluginState, RestoringDropsThePlaybackChild)
{
    TestProduct original;
    original.playback.product = "qTest";
    setLevel (original, 0.25f);
    const auto block = save (original);

    TestProduct restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FALSE (restored.parameterState().state.getChildWithName ("playback").isValid());
    EXPECT_FLOAT_EQ (level (restored), 0.25f);
}

juce::MemoryBlock randomBytes (size_t size)
{
    return corvane::testing::randomBlock (size, 1234);
}

// Takes the block by value, so the caller's state stays whole for the next case. It is meant for
// shrinking: growing a block this way would leave the new bytes unset.
juce::MemoryBlock truncated (juce::MemoryBlock block, size_t keep)
{
    block.setSize (keep);
    return block;
}

// The size in the header is not touched, so the junk lies beyond the text that the header states.
juce::MemoryBlock withJunk (juce::MemoryBlock block, size_t junkBytes)
{
    block.append (randomBytes (junkBytes).getData(), junkBytes);
    return block;
}

// Well-formed at any depth, so depth alone is wrong with it: nested (2) gives two "n" elements,
// one inside the other, within the root.
juce::MemoryBlock nested (int depth)
{
    std::string text ("<PARAMETERS>");
    for (int i = 0; i < depth; ++i)
        text += "<n>";
    for (int i = 0; i < depth; ++i)
        text += "</n>";
    return binaryOf (juce::String (text + "</PARAMETERS>"));
}

/** A tree nested depth times by repeating `level`, each repeat opening one element as the XML
    reader sees it, whatever a simpler scan of the text makes of it. */
juce::MemoryBlock disguised (const std::string& level, int depth, const std::string& lead = {})
{
    // The lead is written once, ahead of the first level, so that it can throw a text scan off for
    // everything behind it.
    std::string text ("<PARAMETERS>" + lead);
    for (int i = 0; i < depth; ++i)
        text += level;
    return binaryOf (juce::String (text + "</PARAMETERS>"));
}

/** A flat tree of many tiny elements behind a value for "level". */
juce::MemoryBlock crowded (int elements)
{
    // The element count is two higher than asked for, with the root and the "level" element.
    // Nothing nests below the root's children, so only the count grows.
    std::string text ("<PARAMETERS><PARAM id=\"level\" value=\"0.3\"/>");
    for (int i = 0; i < elements; ++i)
        text += "<a/>";
    return binaryOf (juce::String (text + "</PARAMETERS>"));
}

// One state and the level expected after loading it into a product set to 0.8. With 0.8 the state
// was refused; 0.5 means the stored value was unusable and the default took its place; 1 means it
// was brought into range; 0.3 means it was taken as stored.
struct RefusedCase
{
    const char* what;
    juce::MemoryBlock state;
    float levelAfter;
};

TEST (PluginState, DamagedOrForeignStateDoesNoHarm)
{
    TestProduct donor;
    // No case expects 0.1, so reading it at the end of a round proves that the good state was
    // loaded then.
    setLevel (donor, 0.1f);
    const auto good = save (donor);
    // Keeps the cuts below meaningful: with more than 40 bytes, taking 16 off still leaves the
    // 8-byte header and some text.
    ASSERT_GT (good.getSize(), 40u);

    const std::vector<RefusedCase> cases {
        { "empty", juce::MemoryBlock(), 0.8f },
        { "random bytes", randomBytes (4096), 0.8f },
        { "random megabytes", randomBytes (16 * 1024 * 1024), 0.8f },
        { "random bytes behind a valid header",
          []
          {
              // No zero byte but the terminator, so the text is all there is to judge.
              auto block = randomBytes (512);
              for (size_t i = 0; i < block.getSize(); ++i)
                  block[i] = block[i] == 0 ? 1 : block[i];
              block[block.getSize() - 1] = 0;
              // 503 is what remains of the 512 bytes after 8 for the header and 1 for the
              // terminator, so the stated size is right and only the text is bad.
              const juce::uint32 header[] = { 0x21324356, 503 };
              // Overwrites the first 8 bytes and has to come after the loop above: the size 503
              // contains zero bytes, which the loop would turn into ones.
              block.copyFrom (header, 0, sizeof (header));
              return block;
          }(),
          0.8f },
        { "truncated to its header", truncated (good, 8), 0.8f },
        { "truncated in the middle", truncated (good, good.getSize() / 2), 0.8f },
        // What is left of these still holds "level", so JUCE's reader alone would take them.
        { "cut by its last byte", truncated (good, good.getSize() - 1), 0.8f },
        { "cut by its last 16 bytes", truncated (good, good.getSize() - 16), 0.8f },
        { "size header larger than the data", withStatedSize (good, 1), 0.8f },
        { "size header smaller than the data", withStatedSize (good, -16), 0.8f },
        { "followed by junk", withJunk (good, 1024 * 1024), 0.8f },
        { "junk behind the text's end inside the stated size",
          rawState ("<PARAMETERS><PARAM id=\"level\" value=\"0.3\"/></PARAMETERS>" + std::string (1, '\0') +
                    "junk"),
          0.8f },
        { "another root tag", binaryOf ("<OTHER><PARAM id=\"level\" value=\"0.3\"/></OTHER>"), 0.8f },
        { "plain XML text", juce::MemoryBlock ("<PARAMETERS/>", 13), 0.8f },
        { "nested too deep", nested (100000), 0.8f },
        { "too many elements", crowded (70000), 0.8f },
        { "too many attributes",
          []
          {
              // Every attribute gets a name of its own and sits on one element, so the state has
              // just three elements and no duplicates; only the number of attributes is out of
              // bounds.
              std::string text ("<PARAMETERS><PARAM id=\"level\" value=\"0.3\"/><x");
              for (int i = 0; i < 70000; ++i)
                  text += " z" + std::to_string (i) + "=\"\"";
              return binaryOf (juce::String (text + "/></PARAMETERS>"));
          }(),
          0.8f },
        { "nested behind a stray quote", disguised ("<a>", 100000, "<x \">"), 0.8f },
        { "nested behind entities that swallow close tags", disguised ("<a>&x</a>;", 100000), 0.8f },
        { "nested behind instructions inside tags",
          disguised ("<a y=<?"
                     "?>\"</a>\">",
                     100000),
          0.8f },
        { "nested behind comments", disguised ("<a><!--</a>-->", 100000), 0.8f },
        { "nested behind closing tags that hold others", disguised ("<a><a></x </y>", 100000), 0.8f },
        // The XML reader never returns on an instruction inside an element.
        { "instruction inside an element",
          rawState ("<?"
                    "?><A><?"
                    "?>/"),
          0.8f },
        { "instruction inside the root",
          rawState ("<PARAMETERS><PARAM id=\"level\" value=\"0.3\"/><?x?></PARAMETERS>"), 0.8f },
        // JUCE's text code reads past malformed UTF-8.
        { "malformed UTF-8 in a value",
          rawState ("<PARAMETERS><PARAM id=\"level\" value=\"0.3\"/><x a=\"\xc3\"/></PARAMETERS>"), 0.8f },
        { "lead byte at the end",
          rawState ("<PARAMETERS><PARAM id=\"level\" value=\"0.3\"/></PARAMETERS>\xf0"), 0.8f },
        { "text after the root", rawState ("<PARAMETERS><PARAM id=\"level\" value=\"0.3\"/></PARAMETERS>x"),
          0.8f },
        { "two roots", rawState ("<PARAMETERS><PARAM id=\"level\" value=\"0.3\"/></PARAMETERS><PARAMETERS/>"),
          0.8f },
        // Another product's tree would reset every parameter it does not hold.
        { "another product, unnamed", binaryOf ("<PARAMETERS><PARAM id=\"drive\" value=\"9\"/></PARAMETERS>"),
          0.8f },
        { "another product, named",
          binaryOf ("<PARAMETERS product=\"Other Product\"><PARAM id=\"level\" value=\"0.3\"/></PARAMETERS>"),
          0.8f },
        { "unnamed with no parameter at all", binaryOf ("<PARAMETERS editorWidth=\"900\"/>"), 0.8f },
        { "non-finite value", binaryOf ("<PARAMETERS><PARAM id=\"level\" value=\"nan\"/></PARAMETERS>"),
          0.5f },
        { "infinite value", binaryOf ("<PARAMETERS><PARAM id=\"level\" value=\"inf\"/></PARAMETERS>"), 0.5f },
        { "out of range", binaryOf ("<PARAMETERS><PARAM id=\"level\" value=\"1e30\"/></PARAMETERS>"), 1.0f },
        { "an exponent too long for JUCE's reader",
          binaryOf ("<PARAMETERS><PARAM id=\"level\" value=\"0.3e6500015250\"/></PARAMETERS>"), 0.5f },
        { "a second value behind a broken first",
          binaryOf ("<PARAMETERS><PARAM id=\"level\" value=\"x\" value=\"0.3e6500015250\"/></PARAMETERS>"),
          0.5f },
        { "a stored value as JUCE writes it",
          binaryOf ("<PARAMETERS><PARAM id=\"level\" value=\"0.300000011920929\"/></PARAMETERS>"), 0.3f },
    };
    // Each case gets a fresh product, so no outcome depends on the one before it.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestProduct product;
        setLevel (product, 0.8f);
        product.setStateInformation (c.state.getData(), (int) c.state.getSize());
        EXPECT_FLOAT_EQ (level (product), c.levelAfter);
        EXPECT_FLOAT_EQ (product.parameterState().getRawParameterValue ("shape")->load(), 0.0f);
        // Had the tree with the other root tag been swapped in, the live tree's type would have
        // changed with it.
        EXPECT_EQ (product.parameterState().state.getType().toString(), "PARAMETERS");

        // Still a working plug-in afterwards.
        product.setStateInformation (good.getData(), (int) good.getSize());
        EXPECT_FLOAT_EQ (level (product), 0.1f);
    }
}

TEST (PluginState, NestingLimitPassesOrdinaryStates)
{
    TestProduct product;
    // These 200 items are siblings, so the tree is only two levels deep, however many there are.
    // Their text holds a ">" that ends no tag, which a scan for depth must not trip over.
    for (int i = 0; i < 200; ++i)
        product.parameterState().state.appendChild (
            juce::ValueTree ("ITEM").setProperty ("text", "a > b", nullptr), nullptr);
    // Every character JUCE escapes when it writes a state.
    product.parameterState().state.setProperty (
        "packPath", juce::String (juce::CharPointer_UTF8 ("/a & b/<c>/\"d\" 'e'\n\t\x01/\xc3\xa9")), nullptr);
    setLevel (product, 0.3f);
    const auto block = save (product);

    TestProduct restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (level (restored), 0.3f);
    EXPECT_EQ (restored.parameterState().state["packPath"], product.parameterState().state["packPath"]);

    // Thousands of elements are still a state.
    setLevel (restored, 0.8f);
    // The level was moved to 0.8 just before, so the 0.3 expected now can only come from this
    // state and not from the restore above. The 5002 elements here must pass, where the table's
    // 70002 are refused.
    const auto large = crowded (5000);
    restored.setStateInformation (large.getData(), (int) large.getSize());
    EXPECT_FLOAT_EQ (level (restored), 0.3f);
}
// Checks that the listening request and the listen mode go back to 0 on every restore, while the
// bits that describe the buses stay as they were.
TEST (PluginState, RestoringEndsListeningAndKeepsTheBusBits)
{
    TestProduct product (false, Base::sidechainMonitor);
    EXPECT_EQ (product.listenRequest.load(), 0);
    EXPECT_EQ (product.routingStatus.load(), 0);
    EXPECT_EQ (product.keyLevel.load(), 0.0f);

    const auto block = save (product);
    // The second block is 7 bytes long, less than the 8-byte header, so it cannot be a state.
    // Listening has to end for it too, which means the reset must not wait until a state has been
    // accepted.
    for (const auto& state : { block, juce::MemoryBlock ("damaged", 7) })
    {
        product.listenRequest = 2;
        // Mode 2 sits in the bits from listenModeShift upwards, beside the two bus bits. Storing a
        // plain 0 on restore would wipe those too, so only the mode's bits may be cleared.
        product.routingStatus = (2 << Base::listenModeShift) | Base::sidechainInputBit | Base::externalKeyBit;
        product.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (product.listenRequest.load(), 0);
        EXPECT_EQ (product.routingStatus.load(), Base::sidechainInputBit | Base::externalKeyBit);
    }
}
} // namespace
} // namespace corvane::plugin
