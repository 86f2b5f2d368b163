/*
 * Tests the bounded XML check and reader with tables of short documents. The first test runs
 * parseBoundedXml and checkXmlText on the same text and expects the same verdict from both. The
 * second writes a tree with JUCE and expects an equal tree back. The third lowers some limits and
 * checks that the overLimit flag tells text that is too large from text that is malformed.
 */
#include "platform/BoundedXml.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::platform
{
namespace
{
// Puts the elements one inside the other, the root being level 1: nested (2) gives
// "<a><a></a></a>".
std::string nested (int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "<a>";
    for (int i = 0; i < levels; ++i)
        text += "</a>";
    return text;
}

std::string repeated (const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

TEST (BoundedXml, ReadsWhatTheReaderHandlesAndRefusesTheRest)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        { "declaration, comments and white space around the root",
          "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- a -->\n<r a='1' b = "
          "\"&lt;&#65;&#x42;\">t<![CDATA[<x>]]><e/></r>\n<!-- b -->",
          true },
        { "the deepest nesting allowed", nested (128), true },
        { "one level deeper", nested (129), false },
        { "a processing instruction inside an element",
          "<e><?"
          "?>x</e>",
          false },
        { "a processing instruction after the root", "<e/><?x?>", false },
        { "a declaration that is not first", "<!-- a --><?xml version=\"1.0\"?><e/>", false },
        { "a document type declaration", "<!DOCTYPE e [<!ENTITY x \"y\">]><e>&x;</e>", false },
        { "an unknown entity", "<e a=\"&x;\"/>", false },
        { "a reference to no character", "<e>&#0;</e>", false },
        { "a reference to a surrogate", "<e>&#xd800;</e>", false },
        { "a reference beyond the last character", "<e>&#99999999999999;</e>", false },
        { "twelve decimal digits, zeros leading", "<e>&#000000000065;</e>", true },
        { "thirteen decimal digits, zeros leading", "<e>&#0000000000065;</e>", false },
        { "eight hex digits, zeros leading", "<e>&#x00000041;</e>", true },
        { "nine hex digits, zeros leading", "<e a=\"&#x000000041;\"/>", false },
        { "an unquoted attribute", "<e a=1/>", false },
        { "an unterminated attribute", "<e a=\"1/>", false },
        { "a '<' inside an attribute", "<e a=\"<\"/>", false },
        { "a closing tag that does not match", "<e><f></e></f>", false },
        { "two roots", "<e/><f/>", false },
        { "text outside the root", "<e/>x", false },
        { "CDATA outside the root", "<![CDATA[x]]><e/>", false },
        { "an unterminated comment", "<e/><!-- x", false },
        { "no root", "  ", false },
        { "a root left open", "<e>", false },
        { "malformed UTF-8 at the end", "<e a=\"\xff", false },
        { "a zero byte", std::string ("<e>\0</e>", 8), false },
        { "a name outside ASCII", "<\xc3\xa9/>", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String error;
        const auto root = parseBoundedXml (c.text.data(), c.text.size(), error);
        EXPECT_EQ (root != nullptr, c.accepted) << error;
        // The error text must be empty exactly when the document is accepted, so a refusal without
        // a message fails too.
        EXPECT_EQ (error.isEmpty(), c.accepted);
        // The check alone must refuse what the framework's reader would fail on.
        EXPECT_EQ (checkXmlText (c.text.data(), c.text.size()).wasOk(), c.accepted);
    }
}

TEST (BoundedXml, ReadsWhatTheFrameworkWritesAsTheFrameworkDoes)
{
    juce::XmlElement root ("DEVICESETUP");
    // Quotes, ampersands and angle brackets make the writer escape, so the reader has to turn the
    // references back into characters.
    root.setAttribute ("deviceType", "ALSA \"quoted\" & <angled>");
    root.setAttribute ("audioOutputChannels", "11");
    auto* child = root.createNewChildElement ("MIDIINPUT");
    // The name holds a two-byte and a four-byte UTF-8 character.
    child->setAttribute ("name", juce::CharPointer_UTF8 ("Ger\xc3\xa4t \xf0\x9f\x8e\xb9"));
    child->addTextElement ("text with\nlines & <marks>");
    // Covers the default layout over several lines and the single-line one.
    for (const auto& format : { juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().singleLine() })
    {
        juce::String error;
        const auto read = parseBoundedXml (root.toString (format), error);
        ASSERT_NE (read, nullptr) << error;
        // The false means that the order of attributes has to match as well.
        EXPECT_TRUE (read->isEquivalentTo (&root, false));
    }
}

TEST (BoundedXml, CountsAreLimitsNotMalformedText)
{
    XmlLimits limits;
    limits.maxElements = 3;
    // Distinct names are counted over the whole document: x and y on the outer element and z on
    // the inner one make three, while repeating x and y stays at two.
    limits.maxDistinctAttributeNames = 2;
    struct Case
    {
        const char* what;
        std::string text;
        bool overLimit;
    };
    // The two long attributes start with the same 70000 letters. With 1000 references of four
    // bytes the value has 74000 bytes and is over a limit; with 100 it has 70400 and passes. The
    // malformed case must fail without setting the flag.
    const Case cases[] = {
        { "four elements", "<a><b/><c/><d/></a>", true },
        { "three attribute names", "<a x='1' y='2'><b z='3'/></a>", true },
        { "names that repeat", "<a x='1' y='2'><b x='3' y='4'/></a>", false },
        { "too deep", nested (129), true },
        { "a long attribute of many references",
          "<a v='" + std::string (70000, 'x') + repeated ("&lt;", 1000) + "'/>", true },
        { "a long attribute of few references",
          "<a v='" + std::string (70000, 'x') + repeated ("&lt;", 100) + "'/>", false },
        { "malformed", "<a><b></a>", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        bool overLimit = false;
        const auto checked = checkXmlText (c.text.data(), c.text.size(), limits, &overLimit);
        EXPECT_EQ (overLimit, c.overLimit) << checked.getErrorMessage();
        // Text passes when it is neither over a limit nor the malformed case. The juce::String
        // makes this a comparison of text, not of two pointers.
        EXPECT_EQ (checked.wasOk(), !c.overLimit && juce::String (c.what) != "malformed");
    }
}
} // namespace
} // namespace corvane::platform
