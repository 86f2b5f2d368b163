/*
 * Checks the readout through its public methods and simulated input. Most tests use a fixture that
 * connects its callbacks to a ProjectDocument, logs them in order and replaces the clock, so
 * displayed values, stored values and undo grouping can be compared. Two later parts stand apart:
 * one moves real keyboard focus between components in a desktop window, the other paints the
 * readout in the available themes and writes images. Table-driven tests reset the readout before
 * each case, since an accepted case changes it.
 */
#include "app/views/transport/Lcd.h"
#include "app/project/document/ProjectDocument.h"
#include "app/views/common/ViewColours.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
using corvane::testing::undoTransactionNames;

/** A readout wired to a real document the way the main window wires it. */
struct ReadoutFixture : ::testing::Test
{
    // Declared before lcd and so destroyed after it, which keeps it alive for as long as the
    // callbacks that write to it.
    ProjectDocument document { "Untitled" };
    Lcd lcd;
    // The readout's clock reads this, so a test moves time by adding to it. Nothing here waits in
    // real time.
    double now = 10000.0;
    // Callbacks in the order they arrive, which lets a test check that "begin" comes before the
    // change it covers.
    juce::StringArray events;

    ReadoutFixture()
    {
        // 354 is 338 plus the two 8 pixel margins, so cells get their nominal widths of 68, 118,
        // 60, 40 and 52.
        lcd.setBounds (0, 0, 354, 38);
        lcd.clock = [this] { return now; };
        lcd.onEditStarted = [this] (const juce::String& name)
        {
            events.add ("begin " + name);
            // Opening the transaction here puts the document change that follows into it, under
            // the announced name.
            document.getUndoManager().beginNewTransaction (name);
        };
        lcd.onTempoChanged = [this] (double bpm)
        {
            events.add ("tempo " + juce::String (bpm, 2));
            document.setBpmAt (0, bpm);
        };
        lcd.onTimeSignatureChanged = [this] (int num, int den)
        {
            events.add ("sig " + juce::String (num) + "/" + juce::String (den));
            document.setTimeSignatureAt (0, num, den);
        };
        lcd.onKeyChanged = [this] (const juce::String& key)
        {
            events.add ("key " + key);
            document.setKey (key);
        };
        // Goes through setValues, which raises no callback, so a test starts with an empty log.
        show (120.0, 4, 4, "C");
    }

    // Changes only the readout. A test that also checks the document has to set that separately.
    void show (double bpm, int num, int den, const juce::String& key)
    {
        lcd.setValues ("1.1.1", "00:00:00.000", bpm, num, den, key);
    }

    juce::Point<float> centre (int cell) const { return lcd.getCell (cell).getCentre().toFloat(); }

    // A delta of 1 is one whole notch, the amount that makes one step.
    void wheelOver (int cell, float delta, juce::ModifierKeys mods = {})
    {
        corvane::testing::wheel (lcd, centre (cell), delta, 0.0f, mods);
    }

    juce::Colour editorOutline() { return lcd.getEditor().findColour (juce::TextEditor::outlineColourId); }
};

TEST_F (ReadoutFixture, CellsFollowTheWidth)
{
    EXPECT_EQ (lcd.getCell (Lcd::positionCell), juce::Rectangle<int> (8, 5, 68, 28));
    EXPECT_EQ (lcd.getCell (Lcd::timeCell).getX(), 76);
    // The last cell ends at 8 + 338 = 346, which leaves the right margin of 8.
    EXPECT_EQ (lcd.getCell (Lcd::keyCell).getRight(), 346);
    lcd.setSize (185, 38); // half scale
    // (185 - 16) / 338 is 0.5, so time starts at 8 + 34 = 42 and is 59 wide.
    EXPECT_EQ (lcd.getCell (Lcd::timeCell), juce::Rectangle<int> (42, 5, 59, 28));
}

TEST_F (ReadoutFixture, TypedTempo)
{
    struct Case
    {
        const char* typed;
        bool accepted;
        double bpm;
    };
    // The refused texts fail for different reasons: "120.5.1" and "1,,2" repeat a mark, "1,2.3"
    // mixes them, "1000" and "19.99" are out of range, and "" is empty. " 98.25 " passes because
    // the text is trimmed first.
    const Case cases[] = {
        { "120,5", true, 120.5 }, { " 98.25 ", true, 98.25 }, { "120.5.1", false, 120 },
        { "1,2.3", false, 120 },  { "1000", false, 120 },     { "", false, 120 },
        { "19.99", false, 120 },  { "1,,2", false, 120 },
    };
    for (const auto& c : cases)
    {
        // An accepted case leaves its tempo behind, so document and readout both go back to 120.
        document.setBpmAt (0, 120.0);
        show (120.0, 4, 4, "C");
        lcd.openEntry (1);
        EXPECT_EQ (lcd.getEditor().getText(), "120.00");
        // Without a notification the text change does not touch the outline, so a red outline seen
        // later comes from the refused commit.
        lcd.getEditor().setText (c.typed, juce::dontSendNotification);
        EXPECT_EQ (lcd.commitEntry(), c.accepted) << c.typed;
        // A refused entry stays open for correction, while an accepted one is hidden.
        EXPECT_EQ (lcd.getEditor().isVisible(), !c.accepted) << c.typed;
        EXPECT_EQ (document.getBpm(), c.bpm) << c.typed;
        if (!c.accepted)
        {
            EXPECT_EQ (editorOutline(), tokenColour ("--red")) << c.typed;
        }
        // Needed after a refused case, where the editor is still open; after an accepted one it
        // changes nothing.
        lcd.closeEntry();
    }
}

TEST_F (ReadoutFixture, TypedSignature)
{
    // "32/16" is the largest signature accepted. "33/4" and "0/4" lie just outside the numerator
    // range, and "4/3" has a denominator that is not allowed.
    const std::pair<const char*, bool> cases[] = { { "7/8", true },  { "33/4", false }, { "4/3", false },
                                                   { "/4", false },  { "4/", false },   { "4//4", false },
                                                   { "0/4", false }, { "32/16", true }, { "", false } };
    for (const auto& [typed, accepted] : cases)
    {
        document.setTimeSignatureAt (0, 4, 4);
        show (120.0, 4, 4, "C");
        lcd.openEntry (2);
        EXPECT_EQ (lcd.getEditor().getText(), "4/4");
        lcd.getEditor().setText (typed, juce::dontSendNotification);
        EXPECT_EQ (lcd.commitEntry(), accepted) << typed;
        const auto shown = juce::String (lcd.getNumerator()) + "/" + juce::String (lcd.getDenominator());
        const auto stored = juce::String (document.getTimeSignatureNumerator()) + "/" +
                            juce::String (document.getTimeSignatureDenominator());
        // A refused text has to leave the document at the 4/4 set above.
        EXPECT_EQ (stored, accepted ? juce::String (typed) : "4/4") << typed;
        // The readout and the document are compared with each other as well, since the readout
        // stores the value itself before it reports it.
        EXPECT_EQ (shown, stored) << typed;
        lcd.closeEntry();
    }
}

TEST_F (ReadoutFixture, EntryKeysAndFocus)
{
    lcd.openEntry (1);
    lcd.getEditor().setText ("130", juce::dontSendNotification);
    corvane::testing::pressKey (lcd.getEditor(), juce::KeyPress (juce::KeyPress::escapeKey));
    // Lets editor callbacks that arrive as messages run before the result is checked.
    corvane::testing::runMessages();
    EXPECT_EQ (lcd.getEditMode(), 0);
    // Escape drops the typed 130.
    EXPECT_EQ (document.getBpm(), 120.0);

    lcd.openEntry (1);
    lcd.getEditor().setText ("130", juce::dontSendNotification);
    corvane::testing::pressKey (lcd.getEditor(), juce::KeyPress (juce::KeyPress::returnKey));
    corvane::testing::runMessages();
    EXPECT_EQ (document.getBpm(), 130.0);

    lcd.openEntry (1);
    lcd.getEditor().setText ("abc", juce::dontSendNotification);
    lcd.entryFocusMoved (true); // a failed commit on focus loss closes without applying
    EXPECT_EQ (lcd.getEditMode(), 0);
    lcd.openEntry (1);
    lcd.getEditor().setText ("140", juce::dontSendNotification);
    // False stands for focus that went to no other component, so 140 is discarded although it is a
    // valid tempo, and the 130 from the Return key stays.
    lcd.entryFocusMoved (false);
    EXPECT_EQ (document.getBpm(), 130.0);

    lcd.openEntry (2);
    lcd.getEditor().setText ("4/", juce::dontSendNotification);
    EXPECT_FALSE (lcd.commitEntry());
    // Unlike setText with dontSendNotification, this counts as an edit by the user and raises
    // onTextChange, which takes the red away once messages have run.
    lcd.getEditor().insertTextAtCaret ("8");
    corvane::testing::runMessages();
    EXPECT_EQ (editorOutline(), tokenColour ("--teal-light"));
    lcd.setSize (300, 38); // the editor follows its cell
    const auto cell = lcd.getCell (Lcd::signatureCell);
    // Repeats the insets of placeEditor: 2 pixels at each side and 10 at the top. The entry is
    // still open here, so the resize moves it.
    EXPECT_EQ (
        lcd.getEditor().getBounds(),
        juce::Rectangle<int> (cell.getX() + 2, cell.getY() + 10, cell.getWidth() - 4, cell.getHeight() - 10));
}

TEST_F (ReadoutFixture, TempoDrag)
{
    struct Case
    {
        int dy;
        bool ctrl;
        double bpm;
    };
    // A negative dy moves up and raises the tempo by 0.5 per pixel, or 0.01 with Ctrl: 10 pixels
    // give 5 or 0.1.
    const Case cases[] = {
        { -10, false, 125.0 }, { -10, true, 120.1 }, { 10, false, 115.0 }, { 0, false, 120.0 }
    };
    for (const auto& c : cases)
    {
        document.setBpmAt (0, 120.0);
        show (120.0, 4, 4, "C");
        // Ctrl is down from the press onwards, so the drag is fine from its start and does not
        // re-anchor on the way.
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier |
                                              (c.ctrl ? juce::ModifierKeys::ctrlModifier : 0));
        const auto start = centre (Lcd::tempoCell);
        corvane::testing::mouseDown (lcd, start, mods);
        corvane::testing::mouseDrag (lcd, start, start.translated (0, (float) c.dy), mods);
        corvane::testing::mouseUp (lcd, start, start.translated (0, (float) c.dy), mods);
        // Compared with a tolerance because a step of 0.01 has no exact binary form.
        EXPECT_NEAR (lcd.getTempo(), c.bpm, 1e-9) << c.dy << " " << c.ctrl;
        EXPECT_NEAR (document.getBpm(), c.bpm, 1e-9) << c.dy << " " << c.ctrl;
    }
}

TEST_F (ReadoutFixture, DragAnchorsAtTheLimitsAndOnFineSwitch)
{
    const auto start = centre (Lcd::tempoCell);
    // Offsets are taken from the press point, not from the previous position.
    const auto at = [&] (float dy) { return start.translated (0, dy); };
    corvane::testing::mouseDown (lcd, start);
    corvane::testing::mouseDrag (lcd, start, at (1000));
    // 120 - 1000 * 0.5 is -380, held at 20. The anchor moves to this point, so the next move
    // counts from here.
    EXPECT_EQ (lcd.getTempo(), 20.0);
    corvane::testing::mouseDrag (lcd, start, at (998)); // two pixels back up
    // Two pixels up from the new anchor add 1. Measured from the press point the tempo would still
    // be far below the limit and would stay at 20.
    EXPECT_EQ (lcd.getTempo(), 21.0);

    const auto ctrl =
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    corvane::testing::mouseDrag (lcd, start, at (990), ctrl); // re-anchors, no change
    EXPECT_EQ (lcd.getTempo(), 21.0);
    corvane::testing::mouseDrag (lcd, start, at (980), ctrl);
    // The anchor is now 21 at offset 990, and 10 fine pixels up add 0.1.
    EXPECT_NEAR (lcd.getTempo(), 21.1, 1e-9);
    corvane::testing::mouseUp (lcd, start, at (980), ctrl);
    // Two re-anchorings in one drag still leave a single transaction.
    EXPECT_EQ (undoTransactionNames (document.getUndoManager()), juce::StringArray ("Change tempo"));
}

TEST_F (ReadoutFixture, WheelNotchesWithinHalfASecondShareOneTransaction)
{
    // Notches fall at 10000, 10200 and 10400, each within 500 ms of the one before.
    for (int i = 0; i < 3; ++i)
    {
        wheelOver (Lcd::tempoCell, 1.0f);
        now += 200.0;
    }
    EXPECT_EQ (document.getBpm(), 121.5);
    // The clock now reads 11600, 1200 ms after the last notch, so the next one opens a new
    // transaction.
    now += 1000.0;
    wheelOver (Lcd::tempoCell, 1.0f);
    EXPECT_EQ (undoTransactionNames (document.getUndoManager()),
               juce::StringArray ({ "Change tempo", "Change tempo" }));
    // Only the first notch of a run is preceded by "begin".
    EXPECT_EQ (events, juce::StringArray ({ "begin Change tempo", "tempo 120.50", "tempo 121.00",
                                            "tempo 121.50", "begin Change tempo", "tempo 122.00" }));
    document.getUndoManager().undo();
    // Undo takes back the last notch alone, as it sits in its own transaction.
    EXPECT_EQ (document.getBpm(), 121.5);

    wheelOver (Lcd::tempoCell, 0.4f); // below a notch: accumulates
    // Still 122 although the document is back at 121.5, because the fixture does not pass document
    // changes to the readout. 0.4 of a notch makes no step.
    EXPECT_EQ (lcd.getTempo(), 122.0);
    wheelOver (Lcd::tempoCell, 0.6f);
    // 0.4 and 0.6 together complete a notch.
    EXPECT_EQ (lcd.getTempo(), 122.5);
}

TEST_F (ReadoutFixture, SignatureAndKeyWheel)
{
    struct Case
    {
        int cell;
        float delta;
        bool shift;
        juce::String before, after;
    };
    // Denominators and keys wrap at both ends, while the numerator stops at 1 and 32. "4/3" and
    // "Hm" are not in their lists, so they step as if from the first entry and reach 4/2 and C#.
    const Case cases[] = {
        { Lcd::signatureCell, 1.0f, true, "4/16", "4/1" },
        { Lcd::signatureCell, -1.0f, true, "4/1", "4/16" },
        { Lcd::signatureCell, 1.0f, true, "4/3", "4/2" },
        { Lcd::signatureCell, 1.0f, false, "4/4", "5/4" },
        { Lcd::signatureCell, -1.0f, false, "1/4", "1/4" },
        { Lcd::signatureCell, 1.0f, false, "32/4", "32/4" },
        { Lcd::keyCell, 1.0f, false, "Bm", "C" },
        { Lcd::keyCell, -1.0f, false, "C", "Bm" },
        { Lcd::keyCell, 1.0f, false, "Hm", "C#" },
        { Lcd::keyCell, 1.0f, false, "B", "Cm" },
    };
    for (const auto& c : cases)
    {
        // Puts more than 500 ms between cases, so no case joins the wheel run of the one before.
        now += 1000.0;
        if (c.cell == Lcd::signatureCell)
            show (120.0, c.before.upToFirstOccurrenceOf ("/", false, false).getIntValue(),
                  c.before.fromFirstOccurrenceOf ("/", false, false).getIntValue(), "C");
        else
            show (120.0, 4, 4, c.before);
        events.clear();
        wheelOver (c.cell, c.delta, c.shift ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys());
        const auto shown = c.cell == Lcd::keyCell ? lcd.getKey()
                                                  : juce::String (lcd.getNumerator()) + "/" +
                                                        juce::String (lcd.getDenominator());
        EXPECT_EQ (shown, c.after) << c.before;
        // A step refused at a limit may not even announce an edit; otherwise an empty transaction
        // would be opened.
        EXPECT_EQ (events.isEmpty(), c.before == c.after) << c.before;
    }
    // Left by the last case, B to Cm, which crosses from the major keys to the minor ones.
    EXPECT_EQ (document.getKey(), "Cm");
}

TEST_F (ReadoutFixture, Menus)
{
    const auto signatureMenu = lcd.buildSignatureMenu();
    juce::StringArray items;
    juce::Array<int> ticked;
    for (juce::PopupMenu::MenuItemIterator it (signatureMenu); it.next();)
        if (!it.getItem().isSeparator)
        {
            items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
            if (it.getItem().isTicked)
                ticked.add (it.getItem().itemID);
        }
    juce::StringArray expected { "1 4/4", "2 3/4", "3 2/4", "4 6/8", "5 5/4", "6 7/8", "7 12/8" };
    // The ellipsis is given as UTF-8 bytes, as in the menu code, so the text does not depend on
    // the source file's encoding.
    expected.add (juce::String::fromUTF8 ("100 Custom\xe2\x80\xa6"));
    EXPECT_EQ (items, expected);
    // This constructor makes an array holding the single value 1, the id of 4/4.
    EXPECT_EQ (ticked, juce::Array<int> (1));

    lcd.handleSignatureMenuResult (1); // already shown
    // 0 is what a dismissed menu reports.
    lcd.handleSignatureMenuResult (0);
    EXPECT_TRUE (events.isEmpty());
    lcd.handleSignatureMenuResult (6);
    EXPECT_EQ (document.getTimeSignatureNumerator(), 7);
    EXPECT_EQ (document.getTimeSignatureDenominator(), 8);
    // The custom item changes nothing by itself. It opens the signature entry with the current 7/8
    // filled in.
    lcd.handleSignatureMenuResult (100);
    EXPECT_EQ (lcd.getEditMode(), 2);
    EXPECT_EQ (lcd.getEditor().getText(), "7/8");
    lcd.closeEntry();

    int keyItems = 0, headers = 0;
    const auto keyMenu = lcd.buildKeyMenu();
    for (juce::PopupMenu::MenuItemIterator it (keyMenu); it.next();)
    {
        headers += it.getItem().isSectionHeader ? 1 : 0;
        // Separators and section headers carry no positive id, so only the keys are counted here.
        if (it.getItem().itemID > 0)
        {
            EXPECT_EQ (it.getItem().text, Lcd::keyNames()[it.getItem().itemID - 1]) << keyItems;
            ++keyItems;
        }
    }
    EXPECT_EQ (keyItems, 24);
    EXPECT_EQ (headers, 2);
    lcd.handleKeyMenuResult (1); // "C" is shown
    // Choosing the key already shown adds no transaction, so the earlier signature change is still
    // the only one.
    EXPECT_EQ (undoTransactionNames (document.getUndoManager()), juce::StringArray ("Change time signature"));
    lcd.handleKeyMenuResult (22);
    // Id 22 is index 21 of keyNames, which is Am.
    EXPECT_EQ (document.getKey(), "Am");
    EXPECT_EQ (undoTransactionNames (document.getUndoManager()).joinIntoString ("|"),
               "Change time signature|Change key");
}

TEST_F (ReadoutFixture, HoverAndThemeRefresh)
{
    corvane::testing::mouseMove (lcd, centre (Lcd::keyCell));
    EXPECT_EQ (lcd.getHoverCell(), Lcd::keyCell);

    for (auto theme : corvane::testing::allThemes)
    {
        corvane::testing::ScopedTheme scoped (theme);
        // Makes the readout look its editor colours up again. Without that the editor would keep
        // those of the previous theme.
        lcd.sendLookAndFeelChange();
        EXPECT_EQ (lcd.getEditor().findColour (juce::TextEditor::backgroundColourId),
                   tokenColour ("--surface"));
        EXPECT_EQ (lcd.getEditor().findColour (juce::TextEditor::highlightColourId),
                   tokenColour ("--selected"));
    }
}
} // namespace
} // namespace mirelo

namespace mirelo::testing
{
// Declared outside the unnamed namespace, because inside it the name would have internal linkage
// and refer to a different function.
void ignoreXErrors();
}

namespace mirelo
{
namespace
{
TEST (LcdFocus, EntryCommitsWhenTheFocusMovesOn)
{
    // Inside mirelo this finds mirelo::testing, not GoogleTest's namespace, which is why the
    // fixture above writes ::testing in full.
    testing::ignoreXErrors();
    juce::Component window, other;
    Lcd lcd;
    std::vector<double> tempos;
    lcd.onTempoChanged = [&] (double bpm) { tempos.push_back (bpm); };
    window.setBounds (0, 0, 400, 80);
    lcd.setBounds (0, 0, 354, 38);
    other.setBounds (0, 40, 400, 40);
    // A plain Component does not take keyboard focus unless it asks for it, and the test needs
    // somewhere for the focus to go.
    other.setWantsKeyboardFocus (true);
    window.addAndMakeVisible (lcd);
    window.addAndMakeVisible (other);
    // Real focus needs a native window. It also makes the editor count as showing, so openEntry
    // takes the focus itself.
    window.addToDesktop (0);
    window.setVisible (true);

    // 99,5 is valid and is applied when the focus leaves. 5 lies below the minimum of 20, so its
    // entry closes with no callback.
    for (auto [typed, applied] : { std::pair { "99,5", true }, { "5", false } })
    {
        lcd.openEntry (1);
        ASSERT_TRUE (corvane::testing::giveKeyboardFocus (lcd.getEditor()));
        lcd.getEditor().setText (typed, juce::dontSendNotification);
        // This goes through onFocusLost and the real focus state, where the fixture test calls
        // entryFocusMoved directly.
        ASSERT_TRUE (corvane::testing::giveKeyboardFocus (other));
        corvane::testing::runMessages();
        EXPECT_EQ (lcd.getEditMode(), 0) << typed;
        EXPECT_FALSE (lcd.getEditor().isVisible()) << typed;
    }
    // One value for two entries: the refused text reported nothing, and the accepted one was not
    // committed twice.
    EXPECT_EQ (tempos, std::vector<double> { 99.5 });
    window.removeFromDesktop();
}
} // namespace
} // namespace mirelo

namespace mirelo
{
namespace
{
TEST (LcdScreenshots, ReadoutWithHoverAndARefusedEntry)
{
    // The output folder comes from a macro that the build has to define as a path string.
    const juce::File folder (CORVANE_VIEWS_ARTIFACTS);
    for (auto theme : corvane::testing::allThemes)
    {
        corvane::testing::ScopedTheme scoped (theme);
        Lcd lcd;
        lcd.setBounds (0, 0, 360, 38);
        lcd.sendLookAndFeelChange();
        lcd.setValues ("12.3.4", "00:01:02.345", 128.5, 6, 8, "F#m");
        // Sets the hover cell, which paint fills only while no entry is open. The picture has to
        // be taken before openEntry below.
        corvane::testing::mouseMove (lcd, lcd.getCell (Lcd::keyCell).getCentre().toFloat());
        auto image = corvane::testing::paintInTheme (lcd, theme);
        // The hover fill over the key cell, clear of its label and value.
        const auto key = lcd.getCell (Lcd::keyCell);
        // Three pixels in from the left and bottom edges is inside the fill, which is inset by 1
        // with a corner radius of 4. The same spot in the tempo cell, which is not hovered, serves
        // as the comparison.
        const auto hoverPixel = image.getPixelAt (key.getX() + 3, key.getBottom() - 3);
        const auto plainPixel =
            image.getPixelAt (lcd.getCell (Lcd::tempoCell).getX() + 3, key.getBottom() - 3);
        EXPECT_NE (hoverPixel.toString(), plainPixel.toString()) << corvane::tokens::themeId (theme);

        lcd.openEntry (2);
        lcd.getEditor().setText ("4/", juce::dontSendNotification);
        // The refused text leaves the editor open with its red outline, which is what the second
        // picture shows.
        EXPECT_FALSE (lcd.commitEntry());
        for (const auto& [name, shot] : { std::pair { "readout", image },
                                          { "readout-entry", corvane::testing::paintInTheme (lcd, theme) } })
            EXPECT_TRUE (corvane::testing::writePng (
                shot,
                folder.getChildFile (juce::String (name) + "-" + corvane::tokens::themeId (theme) + ".png")));
    }
}
} // namespace
} // namespace mirelo
