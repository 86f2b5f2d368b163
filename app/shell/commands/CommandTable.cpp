#include "app/shell/commands/CommandTable.h"

namespace mirelo
{
namespace
{
constexpr auto ctrl = juce::ModifierKeys::commandModifier;
constexpr auto shift = juce::ModifierKeys::shiftModifier;

juce::KeyPress key (int code, int modifiers = 0)
{
    return juce::KeyPress (code, juce::ModifierKeys (modifiers), 0);
}

std::vector<CommandEntry> buildTable() {

    std::vector<CommandEntry> table {
        { 0x2000,
          "Play / Pause",
          "Start or pause playback",
          "Transport",
          { key (juce::KeyPress::spaceKey) } },
        { 0x2001, "Stop", "Stop and return to the start", "Transport", {} },
        { 0x2002,
          "Rewind",
          "Move the playhead to the start",
          "Transport",
          { key (juce::KeyPress::homeKey) } },
        { 0x2003, "Record Score", "Arm score recording", "Transport", {} },
        { 0x2004, "Loop", "Toggle the loop region", "Transport", {} },
        { 0x2005, "Metronome", "Toggle the metronome click", "Transport", {} },
        { 0x2006, "Arrange", "Show the arrange view", "View", { key ('1') } },
        { 0x2007, "Patterns", "Show the pattern creator", "View", { key ('2') } },
        { 0x2008, "Mix", "Show the mixer", "View", { key ('3') } },
        { 0x2009, "Float / Dock Active View", "Toggle the active view window", "View", { key ('F') } },
        { 0x200A, "Float Patterns", "Toggle the Patterns window", "View", { key ('2', ctrl | shift) } },
        { 0x200B, "Float Mix", "Toggle the Mix window", "View", { key ('3', ctrl | shift) } },
        { 0x200C, "New", "Start a new project", "File", { key ('N', ctrl) } },
        { 0x200D, "Open\u2026", "Open a project", "File", { key ('O', ctrl) } },
        { 0x200E, "Save", "Save the project", "File", { key ('S', ctrl) } },
        { 0x200F, "Save As\u2026", "Save the project under a new name", "File", { key ('S', ctrl | shift) } },
        { 0x2010, "Import DAWproject\u2026", "Open a DAWproject 1.0 exchange session", "File", {} },
        { 0x2024,
          "Export DAWproject\u2026",
          "Export the whole song as a DAWproject 1.0 exchange session",
          "File",
          {} },
        { 0x2011, "Import MIDI\u2026", "Import a Standard MIDI File as a new pattern", "File", {} },
        { 0x2012,
          "Export MIDI\u2026",
          "Export the song, a pattern, some bars or selected notes as MIDI",
          "File",
          {} },
        { 0x2013,
          "Open in Notation View",
          "Save the project and show it as notation in Corvane Notation",
          "File",
          {} },
        { 0x2014,
          "Export Audio\u2026",
          "Render the full song to an audio file",
          "File",
          { key ('E', ctrl) } },
        { 0x2015, "Settings\u2026", "Configure audio and MIDI devices", "Application", { key (',', ctrl) } },
        { 0x2016, "Undo", "Undo the last change", "Edit", { key ('Z', ctrl) } },
        { 0x2017, "Redo", "Redo the last undone change", "Edit", { key ('Z', ctrl | shift) } },
        { 0x2019,
          "Duplicate as New Pattern",
          "Duplicate the selected clip with an independent pattern",
          "Edit",
          { key ('D', ctrl) } },
        { 0x2018, "Delete", "Delete the selected item", "Edit", { key (juce::KeyPress::deleteKey) } },
        { 0x201A,
          "Toggle PAT / SONG",
          "Switch the transport playback context",
          "Transport",
          { key ('P'), key ('L') } },
        { 0x201B, "Piano Roll", "Show the open piano-roll editor", "View", { key ('4') } },
        { 0x201C, "Float Piano Roll", "Toggle the Piano Roll window", "View", { key ('4', ctrl | shift) } },
        { 0x201D,
          "Nudge Notes",
          "Move selected notes by one snap step",
          "Edit",
          { key (juce::KeyPress::leftKey) } },
        { 0x201E,
          "Nudge Notes",
          "Move selected notes by one snap step",
          "Edit",
          { key (juce::KeyPress::rightKey) } },
        { 0x201F,
          "Transpose Notes",
          "Transpose selected notes by one semitone",
          "Edit",
          { key (juce::KeyPress::upKey) } },
        { 0x2020,
          "Transpose Notes",
          "Transpose selected notes by one semitone",
          "Edit",
          { key (juce::KeyPress::downKey) } },
        { 0x2021,
          "Transpose Notes",
          "Transpose selected notes by one octave",
          "Edit",
          { key (juce::KeyPress::upKey, shift) } },
        { 0x2022,
          "Transpose Notes",
          "Transpose selected notes by one octave",
          "Edit",
          { key (juce::KeyPress::downKey, shift) } },
        { 0x2023,
          "Quantize Notes",
          "Move note starts toward the global snap grid",
          "Edit",
#if JUCE_MAC
          { key ('Q') } },
#else
          { key ('Q'), key ('Q', ctrl) } },
#endif
    };
return table;
} // namespace
} // namespace mirelo

const std::vector<CommandEntry>& commandTable()
{
    static const auto table = buildTable();
    return table;
}

const CommandEntry* findCommand (int id)
{
    for (const auto& entry : commandTable())
        if (entry.id == id)
            return &entry;
    return nullptr;
}
} // namespace mirelo
