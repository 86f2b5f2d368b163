/*
 * Checks how whole sets of settings reach the processor: from a preset row, from Reset and from
 * text on the clipboard. All three deal with the same 41 preset parameters, and bypass and monitor
 * stay outside that set. Most tests use the fixture, whose clipboard is a plain string; the last
 * one builds its own editor so that the copy goes through the system. What Copy wrote is judged by
 * expectCopiedSettings in both cases.
 */
#include "effects/eq/editor/tests/EqEditorSupport.h"

#include "plugin/drawing/BandParameterId.h"

#include <atomic>
#include <thread>

namespace corvane::eq
{
namespace
{
using testing::OpenEq;

TEST (EqPresetStrip, OffersTheMainListThenTheExtras)
{
    OpenEq eq;
    const auto& entries = eq.open().presetLibrary().entries;
    ASSERT_EQ (entries.size(), 27u);
    // Indices 14 and 15 lie on either side of the border between the two lists, 0 and 26 are the
    // ends: 15 main entries and 12 extras make 27.
    const std::vector<std::pair<size_t, const char*>> expected {
        { 0, "Mastering Silk" }, { 14, "Tube Warmth" }, { 15, "Kick Weight" }, { 26, "Mono Low End" }
    };
    for (const auto& [index, name] : expected)
        EXPECT_EQ (entries[index].name, name) << index;
    // An entry that left a parameter out would let the previous sound show through, so each one
    // must carry the full set of 41.
    for (const auto& entry : entries)
        EXPECT_EQ (entry.values.size(), 41u) << entry.name;
}

TEST (EqPresetStrip, ARowLoadsItsPresetAndLeavesBypassAndMonitor)
{
    OpenEq eq;
    // Set before the preset is loaded, to values the checks at the end can tell from a reset.
    testing::apply (eq.processor, { { ids::bypass, 1.0f }, { ids::monitor, 2.0f } });
    auto& editor = eq.open();
    // The field tells of a change through the message loop.
    editor.searchBox().setText ("hum remover 60", true);
    ASSERT_TRUE (corvane::testing::runMessagesUntil ([&] { return editor.entriesShown().size() == 1; }));
    eq.click ("Hum Remover 60 Hz");

    EXPECT_EQ (editor.shownPresetName(), "Hum Remover 60 Hz");
    const auto band = [&] (int index, const char* suffix)
    { return eq.plain (plugin::bandParameterId (index, suffix)); };
    EXPECT_EQ (band (0, ids::bandType), 4.0f);
    EXPECT_NEAR (band (0, ids::bandFrequency), 30.0f, 0.01f);
    // The four middle bands sit on multiples of 60 Hz: index 1 at 60, index 2 at 120, up to index
    // 4 at 240. Index 0 is a low cut at 30 Hz and index 5 is switched off.
    for (int i = 1; i <= 4; ++i)
    {
        EXPECT_EQ (band (i, ids::bandType), 5.0f) << i;
        EXPECT_NEAR (band (i, ids::bandFrequency), 60.0f * (float) i, 0.01f) << i;
        EXPECT_NEAR (band (i, ids::bandQ), 8.0f, 0.001f) << i;
    }
    EXPECT_EQ (band (5, ids::bandOn), 0.0f);
    EXPECT_EQ (eq.plain (ids::bypass), 1.0f);
    EXPECT_EQ (eq.plain (ids::monitor), 2.0f);
}

TEST (EqPresetStrip, ACategoryClickedTwiceShowsAllAgain)
{
    OpenEq eq;
    auto& editor = eq.open();
    eq.click ("Tube");
    EXPECT_EQ (editor.categoryFilter(), "Tube");
    EXPECT_EQ (editor.entriesShown().size(), 3u);
    // The same button takes its own filter away, so all 27 entries return without a separate
    // control for it.
    eq.click ("Tube");
    EXPECT_EQ (editor.categoryFilter(), "");
    EXPECT_EQ (editor.entriesShown().size(), 27u);
}

TEST (EqPresetStrip, ResetRestoresThePresetSetOnly)
{
    OpenEq eq;
    auto& editor = eq.open();
    // Moves a few preset parameters of different kinds off their defaults, and bypass and monitor
    // too, which Reset must leave alone.
    testing::apply (eq.processor, { { ids::width, 150.0f },
                                    { "band3_gain", 6.0f },
                                    { "band5_type", 5.0f },
                                    { "band2_on", 0.0f },
                                    { ids::bypass, 1.0f },
                                    { ids::monitor, 1.0f } });
    eq.click ("Reset settings");
    // Goes through the whole set, not just the values changed above. getValue and getDefaultValue
    // are both normalised to 0..1, so they compare directly whatever the parameter's range.
    for (const auto& id : presetParameterIds())
    {
        const auto* p = eq.processor.parameterState().getParameter (id);
        EXPECT_EQ (p->getValue(), p->getDefaultValue()) << id;
    }
    EXPECT_EQ (eq.plain (ids::width), 100.0f);
    EXPECT_EQ (eq.plain (ids::bypass), 1.0f);
    EXPECT_EQ (eq.plain (ids::monitor), 1.0f);
    EXPECT_EQ (presetParameterIds().size(), 41u);
    juce::ignoreUnused (editor);
}

/** Copied settings: one line of JSON naming the product, then every preset value sorted by id. */
void expectCopiedSettings (const juce::String& text)
{
    // A failed ASSERT leaves only this function; the calling test carries on after it.
    ASSERT_FALSE (text.containsAnyOf ("\r\n"));
    const auto parsed = juce::JSON::parse (text);
    auto* object = parsed.getDynamicObject();
    ASSERT_NE (object, nullptr) << text;
    const auto& top = object->getProperties();
    // Exactly two properties, read by position because they keep the order of the text: the
    // product first, then the values.
    ASSERT_EQ (top.size(), 2);
    EXPECT_EQ (top.getName (0).toString(), "corvane");
    EXPECT_EQ (top.getValueAt (0).toString(), "EQ");
    EXPECT_EQ (top.getName (1).toString(), "values");
    auto* valuesObject = top.getValueAt (1).getDynamicObject();
    ASSERT_NE (valuesObject, nullptr);
    const auto& values = valuesObject->getProperties();
    ASSERT_EQ (values.size(), 41);
    EXPECT_EQ (values.getName (0).toString(), "analog");
    EXPECT_EQ (values.getName (40).toString(), "width");
    // Strictly less, so a repeated id fails as well as one out of order.
    for (int i = 1; i < values.size(); ++i)
        EXPECT_LT (values.getName (i - 1).toString(), values.getName (i).toString());
}

TEST (EqClipboard, CopyWritesOneLineOfSortedValues)
{
    OpenEq eq;
    eq.open();
    eq.click ("Copy settings");
    expectCopiedSettings (eq.clipboard);
}

TEST (EqClipboard, PasteRestoresEveryValueInAnotherInstance)
{
    // Each fixture has its own clipboard string, so the text is carried from one to the other by
    // hand below.
    OpenEq from, to;
    testing::apply (from.processor, { { ids::output, -3.5f },
                                      { ids::saturation, 42.0f },
                                      { ids::analog, 1.0f },
                                      { "band4_freq", 3210.0f },
                                      { "band6_channel", 2.0f },
                                      { "band1_q", 4.2f } });
    from.open();
    from.click ("Copy settings");
    to.open();
    to.clipboard = from.clipboard;
    to.click ("Paste settings");
    // Compares all 41, including those left at their defaults. The tolerance allows for the way
    // through decimal text.
    for (const auto& id : presetParameterIds())
        EXPECT_NEAR (to.plain (id), from.plain (id), 0.001f) << id;
}

TEST (EqClipboard, ForeignOrBrokenTextChangesNothing)
{
    // Each text fails at a different stage: not JSON at all, JSON of another product, the right
    // product with a number in place of the values object, and no text.
    for (const auto& text :
         { juce::String ("not json {"), juce::String (R"({"corvane":"Reverb","values":{"width":150}})"),
           juce::String (R"({"corvane":"EQ","values":7})"), juce::String() })
    {
        OpenEq eq;
        eq.open();
        eq.clipboard = text;
        // Taken after open(), so anything the editor writes to the state while it is built does
        // not count as a change made by Paste.
        const auto before = eq.processor.parameterState().copyState().toXmlString();
        eq.click ("Paste settings");
        EXPECT_EQ (eq.processor.parameterState().copyState().toXmlString(), before) << text;
    }
}

// Another X client reads what Copy put on the clipboard.
TEST (EqClipboard, CopyGoesThroughTheSystemClipboard)
{
    ASSERT_TRUE (juce::File ("/usr/bin/xclip").existsAsFile()) << "tools/setup-debian.sh installs xclip";
    // Built without the fixture, whose open() would put its string in place of the system
    // clipboard.
    Processor processor;
    Editor editor (processor);
    corvane::testing::click (*editor.controlTitled ("Copy settings"), { 5.0f, 5.0f });

    // The selection is served by this process, so its messages keep running while xclip asks.
    const auto result = juce::File::createTempFile (".json");
    const auto command = "xclip -o -selection clipboard > " + result.getFullPathName().quoted ('\'');
    // Reading it back here first has the X server hand out the selection this process now owns.
    ASSERT_TRUE (corvane::testing::runMessagesUntil (
        [] { return juce::SystemClipboard::getTextFromClipboard().startsWith ("{\"corvane\""); }));
    std::atomic<bool> done { false };
    // std::system blocks until xclip ends, and xclip waits for an answer from this process. On one
    // thread the two would wait for each other, so the command runs apart while the messages run
    // here.
    std::thread reader (
        [&]
        {
            [[maybe_unused]] const auto status = std::system (command.toRawUTF8());
            done = true;
        });
    const bool finished = corvane::testing::runMessagesUntil ([&] { return done.load(); });
    // Joined before the assertion, which returns from the test on failure: destroying a thread
    // that is still joinable ends the whole program.
    reader.join();
    ASSERT_TRUE (finished);
    const auto output = result.loadFileAsString();
    result.deleteFile();
    expectCopiedSettings (output);
    EXPECT_EQ (output, juce::SystemClipboard::getTextFromClipboard());
}
} // namespace
} // namespace corvane::eq
