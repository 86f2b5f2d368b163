/*
 * Follows the saved state of a plug-in from its bytes to the JSON entry that tells how to play its
 * sounds. State text is decoded from Base64, the XML is taken out of its binary wrappers and
 * checked before parsing, and the playback element found there is turned into product, sounds,
 * synth values and a General MIDI fallback. Where the state is missing or unreadable, the
 * plug-in's uid selects defaults from a table. The tests go through these stages in that order;
 * the fixture builds intact states, while damaged ones are made by hand so that each refusal has
 * one known cause.
 */
#include "app/project/json/PlaybackEntries.h"
#include "app/project/json/PlaybackState.h"
#include "app/project/json/PlaybackTables.h"
#include "app/project/json/tests/PlaybackStateFixture.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
using testing::PlaybackDescription;

// The part between the first dash and the last two groups is the plug-in name, from which the
// table key is made.
const juce::String drumsUid = "VST3-qDrums-1a2b3c4d-51447264";
const juce::String windsUid = "VST3-qWinds-77aa00ff-51577764";

// Comparing entries as text also checks the order of members and the kind of number: an integer
// prints as 48, a double as 0.0.
juce::String json (const juce::var& value)
{
    return juce::JSON::toString (value, true, 15);
}

// The second sound has no articulation and covers all keys from 0 to 127; those values do not
// appear in its JSON, while its gain of 0.0 does.
PlaybackDescription windsWithOboe()
{
    PlaybackDescription d;
    d.product = "qwinds";
    d.sounds.add ({ "corvane.factory.winds", "qwinds", "Oboe", "sustain", -3.5, 48, 84 });
    d.sounds.add ({ "corvane.factory.winds", "qwinds", "Flute", "", 0.0, 0, 127 });
    return d;
}

// A binary XML block around any text, well-formed or not.
juce::MemoryBlock binaryOf (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    // The length is in UTF-8 bytes, not characters, so text beyond ASCII still gets a header that
    // matches its data.
    out.writeInt (static_cast<int> (text.getNumBytesAsUTF8()));
    out << text;
    return out.getMemoryBlock();
}

TEST (PlaybackState, FindsThePlaybackElementThroughEveryLayerJuceWrites)
{
    const auto description = windsWithOboe();
    // Each block holds the same description, so the checks in the loop can stay the same however
    // deeply it is wrapped.
    for (const auto& block : { testing::ownState (description), testing::componentState (description),
                               testing::hostedVst3State (testing::componentState (description)) })
    {
        auto playback = readPlaybackElement (block);
        // The checks below dereference the pointer, so a missing element has to end the test here.
        ASSERT_NE (playback, nullptr);
        EXPECT_EQ (playback->getStringAttribute ("product"), "qwinds");
        EXPECT_EQ (playback->getNumChildElements(), 2);
    }
}

TEST (PlaybackState, DamagedLayersGiveNothing)
{
    const auto good = testing::ownState (windsWithOboe());

    // Each fault is made in a fresh copy of the good state, so nothing else can be the reason for
    // its refusal.
    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    auto lengthBeyondEnd = good;
    // The second 32-bit word is the length of the text. Setting it to the size of the whole block,
    // header included, makes it reach 8 bytes past the end.
    static_cast<juce::uint32*> (lengthBeyondEnd.getData())[1] = static_cast<juce::uint32> (good.getSize());
    // Keeps just the 8 header bytes, which still announce a text that is no longer there.
    juce::MemoryBlock truncated (good.getData(), 8);

    juce::XmlElement noComponent ("VST3PluginState");
    noComponent.createNewChildElement ("IEditController")->addTextElement ("3.abcd");
    juce::MemoryBlock noComponentBlock;
    juce::AudioProcessor::copyXmlToBinary (noComponent, noComponentBlock);

    juce::XmlElement badComponent ("VST3PluginState");
    // JUCE writes Base64 as a byte count, a dot and the characters; without the dot there is no
    // count to read.
    badComponent.createNewChildElement ("IComponent")->addTextElement ("no dot here");
    juce::MemoryBlock badComponentBlock;
    juce::AudioProcessor::copyXmlToBinary (badComponent, badComponentBlock);

    juce::XmlElement noPlayback ("PARAMETERS");
    juce::MemoryBlock noPlaybackBlock;
    juce::AudioProcessor::copyXmlToBinary (noPlayback, noPlaybackBlock);

    // XML names are case-sensitive: another product's "Playback" node is not the description.
    juce::XmlElement otherCase ("PARAMETERS");
    otherCase.createNewChildElement ("Playback")->setAttribute ("product", "qwinds");
    juce::MemoryBlock otherCaseBlock;
    juce::AudioProcessor::copyXmlToBinary (otherCase, otherCaseBlock);
    // The content of IComponent is a good state here, so the letter case of the outer tag alone
    // causes the refusal.
    juce::XmlElement lowerCaseWrapper ("vst3pluginstate");
    lowerCaseWrapper.createNewChildElement ("IComponent")
        ->addTextElement (testing::componentState (windsWithOboe()).toBase64Encoding());
    juce::MemoryBlock lowerCaseWrapperBlock;
    juce::AudioProcessor::copyXmlToBinary (lowerCaseWrapper, lowerCaseWrapperBlock);

    const struct
    {
        const char* what;
        juce::MemoryBlock block;
    } cases[] = {
        { "empty", {} },
        { "wrong magic", wrongMagic },
        { "length beyond the end", lengthBeyondEnd },
        { "header only", truncated },
        { "wrapper without IComponent", noComponentBlock },
        { "IComponent not Base64", badComponentBlock },
        { "no playback child", noPlaybackBlock },
        { "playback child in other letter case", otherCaseBlock },
        { "wrapper tag in other letter case", lowerCaseWrapperBlock },
    };
    // Every kind of damage gives the same null result, so the label is what tells a failing case
    // apart.
    for (const auto& c : cases)
        EXPECT_EQ (readPlaybackElement (c.block), nullptr) << c.what;
}

TEST (PlaybackState, RefusesHostileXmlBeforeParsing)
{
    EXPECT_EQ (xmlFromBinaryState (binaryOf (juce::String::repeatedString ("<a>", 100000))), nullptr);

    // Entity b stands for six times a, so four characters in the attribute become 60. Nesting such
    // definitions multiplies the size at each step, which is why the text is refused before any
    // expansion.
    const juce::String entities =
        "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
        "<r><playback product=\"&b;\"/></r>";
    EXPECT_EQ (xmlFromBinaryState (binaryOf (entities)), nullptr);

    // The same elements without the DOCTYPE are accepted, so the declaration is what caused the
    // refusal above.
    EXPECT_NE (xmlFromBinaryState (binaryOf ("<r><playback product=\"x\"/></r>")), nullptr);

    // A multi-byte sequence cut off by the end of the block is not text.
    juce::MemoryOutputStream cutOff;
    cutOff.writeInt (0x21324356);
    // The XML has 30 bytes and the stray one makes 31. The length is therefore correct, and only
    // the unfinished sequence opened by 0xE2 is wrong.
    cutOff.writeInt (31);
    cutOff << "<r><playback product=\"x\"/></r>";
    cutOff.writeByte (static_cast<char> (0xE2));
    EXPECT_EQ (xmlFromBinaryState (cutOff.getMemoryBlock()), nullptr);
}

// Each text nests far deeper than the parser's stack allows, in a way that counting '<', "</" and
// "/>" alone does not see.
TEST (PlaybackState, RefusesDeepNestingHiddenFromABracketCount)
{
    const int levels = 200000;
    // Each level opens an element that is never closed but looks balanced to a simple count. In
    // the first row one '<' and one "/>" cancel out, although the "/>" is just part of the
    // attribute value.
    const struct
    {
        const char* what;
        const char* level;
    } cases[] = {
        { "empty-tag mark inside an attribute value", "<a v=\"/>\">" },
        { "closing tag inside a comment", "<a><!--</a>-->" },
        { "closing tag inside character data", "<a><![CDATA[</a>]]>" },
        { "closing tag inside an unknown entity", "<a>&x</a>;" },
        { "space before the tag name", "< a>" },
        { "tag name starting with a digit", "<1>" },
        { "quote not after an equals sign", "<a \"/>\">" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (xmlFromBinaryState (binaryOf (juce::String::repeatedString (c.level, levels))), nullptr)
            << c.what;

    // Balanced, well-formed nesting, so depth is the only ground for refusal. The two checks below
    // fix the limit exactly: 128 levels pass, 129 do not.
    const auto nested = [] (int depth)
    {
        return binaryOf (juce::String::repeatedString ("<a>", depth) +
                         juce::String::repeatedString ("</a>", depth));
    };
    EXPECT_NE (xmlFromBinaryState (nested (128)), nullptr);
    EXPECT_EQ (xmlFromBinaryState (nested (129)), nullptr);

    // Names are pooled by the parser, which slows down with every new one.
    const auto withAttributes = [] (int elements, int attributesEach, bool distinct)
    {
        juce::MemoryOutputStream xml;
        xml << "<r>";
        for (int e = 0; e < elements; ++e)
        {
            xml << "<e";
            for (int a = 0; a < attributesEach; ++a)
                xml << " a" << juce::String (distinct ? e * attributesEach + a : a) << "=\"1\"";
            xml << "/>";
        }
        xml << "</r>";
        return binaryOf (xml.toString());
    };
    // 1024 different names pass and one more does not. Below, 12000 attributes that share three
    // names are accepted, while 5000 names spread one per element are refused.
    EXPECT_NE (xmlFromBinaryState (withAttributes (1, 1024, true)), nullptr);
    EXPECT_EQ (xmlFromBinaryState (withAttributes (1, 1025, true)), nullptr);
    EXPECT_NE (xmlFromBinaryState (withAttributes (4000, 3, false)), nullptr);
    EXPECT_EQ (xmlFromBinaryState (withAttributes (5000, 1, true)), nullptr);

    // Ordinary XML has to survive the strict check: a declaration, a comment, both kinds of
    // quotes, spaces around an equals sign, CDATA, and named and numeric character references.
    const juce::String wellFormed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- saved -->"
                                    "<r a='1' b = \"x &gt; y /&gt; &#60;z&#x3e;\"><![CDATA[<not/>]]>"
                                    "<s/><t>&amp; text</t><playback product=\"p&apos;q\"/></r>";
    auto parsed = xmlFromBinaryState (binaryOf (wellFormed));
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getChildByName ("playback")->getStringAttribute ("product"), "p'q");
    EXPECT_EQ (parsed->getStringAttribute ("b"), "x > y /> <z>");
}

// The count before the dot is compared with the characters that follow before it is used as a
// size. Four Base64 characters carry 24 bits, at most 3 bytes, so a count of 2000000000 cannot be
// true. Negative counts, counts too big for an integer and text without a dot are refused as well.
TEST (PlaybackState, Base64CountsThatCannotBeRealAreRefusedWithoutAllocating)
{
    juce::MemoryBlock block;
    for (const char* text : { "2000000000.AAAA", "-1.AAAA", "9999999999999999999999.", "nodot" })
        EXPECT_FALSE (decodeStateBase64 (text, block)) << text;

    // The 11 leaves out the terminating zero. It is no multiple of three, so the encoded text has
    // spare bits at its end that must not become an extra byte.
    const juce::MemoryBlock original ("state bytes", 11);
    ASSERT_TRUE (decodeStateBase64 (original.toBase64Encoding(), block));
    EXPECT_EQ (block, original);
}

// Lookup takes two steps: the uid gives a key, and the key selects a table row. A name without a
// row still gives a key, as somesynth does, but its product is unknown; a uid without dashes gives
// an empty key and ends up there too.
TEST (PlaybackTables, PluginKeyIsTheNameInLowerCaseWithoutSpaces)
{
    const struct
    {
        const char* uid;
        const char* key;
        const char* product;
    } cases[] = {
        { "VST3-Dorvik Keys-1a2b-3c4d", "dorvikkeys", "dorvik" },
        { "VST3-DORVIK keys-ff-00", "dorvikkeys", "dorvik" },
        { "VST3-qDrums-1a2b3c4d-51447264", "qdrums", "qdrums" },
        { "VST3-Kelto Guitar-1-2", "keltoguitar", "keltoguitar" },
        { "nodashes", "", "unknown" },
        { "VST3-Some Synth-1-2", "somesynth", "unknown" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (pluginKeyFromUid (c.uid), c.key) << c.uid;
        EXPECT_EQ (pluginDefaults (pluginKeyFromUid (c.uid)).product, c.product) << c.uid;
    }
}

// Neither an empty state nor an undecodable one is an error: the entry comes from the table with
// an empty sounds list. A plug-in without a row gets program 0.
TEST (PlaybackEntries, EmptyStateStillGivesTheTableEntry)
{
    EXPECT_EQ (json (factoryProductForSound ("Drums", drumsUid, {})),
               R"({"name": "Drums", "product": "qdrums", "sounds": [], "gm": {"percussion": true}})");
    EXPECT_EQ (json (factoryProductForSound ("Lead", "VST3-Other-1-2", "garbage")),
               R"({"name": "Lead", "product": "unknown", "sounds": [], "gm": {"program": 0}})");
}

// Programs count from zero, so the oboe, number 69 in General MIDI, is 68 here. It comes from the
// first sound's pack and slot and replaces the plug-in default, which is 73.
TEST (PlaybackEntries, StateMadeByJuceGivesProductSoundsAndPackProgram)
{
    const auto entry =
        factoryProductForSound ("Oboe line", windsUid, testing::instrumentStateText (windsWithOboe()));
    EXPECT_EQ (
        json (entry),
        R"({"name": "Oboe line", "product": "qwinds", "sounds": [)"
        R"({"pack": "corvane.factory.winds", "product": "qwinds", "slot": "Oboe", "articulation": "sustain",)"
        R"( "gainDb": -3.5, "keyLow": 48, "keyHigh": 84}, )"
        R"({"pack": "corvane.factory.winds", "product": "qwinds", "slot": "Flute", "gainDb": 0.0}], )"
        R"("gm": {"program": 68}})");
}

// The sources are tried in a fixed order: the percussion flag, the gm number, the first sound that
// names a pack, then the default for the plug-in. All cases use windsUid, so 73 in a result means
// that nothing before the default matched.
TEST (PlaybackEntries, GeneralMidiFallbackRules)
{
    const auto withSound = [] (const char* pack, const char* slot)
    {
        PlaybackDescription d;
        d.product = "qwinds";
        d.sounds.add ({ pack, "", slot });
        return d;
    };
    // Has a percussion flag, a gm number and a known pack at once, so the result shows which one
    // wins.
    auto percussionAndGm = withSound ("corvane.factory.winds", "Oboe");
    percussionAndGm.percussion = true;
    percussionAndGm.gmProgram = 40;
    auto gmAbove = PlaybackDescription { "qkeys" };
    gmAbove.gmProgram = 200;
    auto gmOverPack = withSound ("corvane.factory.winds", "Oboe");
    gmOverPack.gmProgram = 5;
    // The first sound has no pack and is passed over. The second gives 53 through a row that
    // accepts any slot, and the third would give 68 if the search went on.
    auto laterSoundIgnored = withSound ("", "");
    laterSoundIgnored.sounds.add ({ "corvane.factory.choir.mm", "", "7" });
    laterSoundIgnored.sounds.add ({ "corvane.factory.winds", "", "Oboe" });

    const struct
    {
        const char* what;
        PlaybackDescription description;
        const char* gm;
    } cases[] = {
        { "percussion wins over gm", percussionAndGm, R"({"percussion": true})" },
        { "gm above 127", gmAbove, R"({"program": 127})" },
        { "gm wins over the pack", gmOverPack, R"({"program": 5})" },
        { "slot row", withSound ("corvane.factory.winds", "Oboe"), R"({"program": 68})" },
        { "numeric slot row", withSound ("corvane.factory.bass.finger", "2"), R"({"program": 36})" },
        { "slot without a row keeps the plug-in default", withSound ("corvane.factory.winds", "Piccolo"),
          R"({"program": 73})" },
        { "any-slot row", withSound ("corvane.factory.choir.mm", "whatever"), R"({"program": 53})" },
        { "percussion pack", withSound ("corvane.factory.kit.boom", "0"), R"({"percussion": true})" },
        { "slots compare case-sensitively", withSound ("corvane.factory.winds", "oboe"),
          R"({"program": 73})" },
        { "first sound with a pack decides", laterSoundIgnored, R"({"program": 53})" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (
            json (factoryProductForSound ("x", windsUid, testing::instrumentStateText (c.description))["gm"]),
            c.gm)
            << c.what;
}

TEST (PlaybackEntries, GmAttributeBelowZeroGivesProgramZero)
{
    // Only the lower bound is at work: -3 becomes 0. Being present, the attribute also outranks
    // the 9 and the true passed as defaults.
    juce::XmlElement playback ("playback");
    playback.setAttribute ("gm", -3);
    EXPECT_EQ (json (playbackEntryFromXml (playback, "qkeys", 9, true)["gm"]), R"({"program": 0})");
    // Without a product attribute, the product passed in is used.
    EXPECT_EQ (playbackEntryFromXml (playback, "qkeys", 9, true)["product"], juce::var ("qkeys"));
}

TEST (PlaybackEntries, SoundAttributeConversions)
{
    // A slot made up of digits alone becomes a number, which drops the leading zero of 07. A minus
    // sign is not a digit, so -1 stays text, as does an empty slot.
    const struct
    {
        const char* slot;
        const char* expected;
    } cases[] = {
        { "07", R"({"slot": 7})" },
        { "2b", R"({"slot": "2b"})" },
        { "", R"({"slot": ""})" },
        { "-1", R"({"slot": "-1"})" },
    };
    for (const auto& c : cases)
    {
        juce::XmlElement sound ("sound");
        sound.setAttribute ("slot", c.slot);
        EXPECT_EQ (json (soundAttributesToJson (sound)), c.expected) << c.slot;
    }

    // The gain is read as a double and the key bounds as integers. A bound that is no number gives
    // 0 and is not left out.
    juce::XmlElement sound ("sound");
    sound.setAttribute ("pack", "p");
    sound.setAttribute ("gainDb", "-6.250");
    sound.setAttribute ("keyLow", "x");
    sound.setAttribute ("keyHigh", "100");
    EXPECT_EQ (json (soundAttributesToJson (sound)),
               R"({"pack": "p", "gainDb": -6.25, "keyLow": 0, "keyHigh": 100})");
}

TEST (PlaybackEntries, OnlyChildrenNamedExactlySoundAndSynthCount)
{
    juce::XmlElement playback ("playback");
    // If this element counted, it would come first and its Oboe slot would give program 68. The
    // expected 53 comes from the lower-case sound, and the missing synth member shows that SYNTH
    // was ignored.
    auto* other = playback.createNewChildElement ("Sound");
    other->setAttribute ("pack", "corvane.factory.winds");
    other->setAttribute ("slot", "Oboe");
    playback.createNewChildElement ("sound")->setAttribute ("pack", "corvane.factory.choir.mm");
    playback.createNewChildElement ("SYNTH")->setAttribute ("cutoff", "1");
    EXPECT_EQ (
        json (playbackEntryFromXml (playback, "qchoir", 52, false)),
        R"({"product": "qchoir", "sounds": [{"pack": "corvane.factory.choir.mm"}], "gm": {"program": 53}})");
}

// An optional minus sign followed by digits gives an integer; other text is read as a double, so a
// lone minus sign and a word both become 0.0.
TEST (PlaybackEntries, SynthValuesBecomeIntegersOrDoubles)
{
    PlaybackDescription d;
    d.product = "qsynth";
    d.synth.set ("lone", "-");
    d.synth.set ("transpose", "-12");
    d.synth.set ("cutoff", "0.250000000");
    d.synth.set ("word", "abc");
    const auto entry = factoryProductForSound ("Synth", "VST3-qSynth-1-2", testing::instrumentStateText (d));
    const auto synth = entry["synth"];
    EXPECT_EQ (json (synth), R"({"lone": 0.0, "transpose": -12, "cutoff": 0.25, "word": 0.0})");
    // The printed -12 would look the same for a 32-bit integer, so the type is checked separately.
    EXPECT_TRUE (synth["transpose"].isInt64());
    // No sounds and no gm number are set, so 81 is the default for this plug-in.
    EXPECT_EQ (json (entry["gm"]), R"({"program": 81})");
}
} // namespace
} // namespace mirelo
