/*
 * Gives each application command a fixed integer id, running without gaps from 0x2000 to 0x2024,
 * with two aliases marking the ends of the range.
 */
#pragma once

namespace mirelo
{
/** The application's commands, as the command manager, the menus and the key map know them. */
namespace commands
{
// Unscoped and based on int, so the values convert by themselves to juce::CommandID.
enum : int
{
    playPause = 0x2000,
    stop = 0x2001,
    rewind = 0x2002,
    record = 0x2003,
    loop = 0x2004,
    metronome = 0x2005,
    showArrange = 0x2006,
    showPatterns = 0x2007,
    showMix = 0x2008,
    floatActiveView = 0x2009,
    floatPatterns = 0x200A,
    floatMix = 0x200B,
    newProject = 0x200C,
    openProject = 0x200D,
    saveProject = 0x200E,
    saveProjectAs = 0x200F,
    importDawProject = 0x2010,
    importMidi = 0x2011,
    exportMidi = 0x2012,
    openInNotation = 0x2013,
    exportAudio = 0x2014,
    settings = 0x2015,
    undo = 0x2016,
    redo = 0x2017,
    deleteSelection = 0x2018,
    duplicate = 0x2019,
    togglePlaybackMode = 0x201A,
    showPianoRoll = 0x201B,
    floatPianoRoll = 0x201C,
    nudgeLeft = 0x201D,
    nudgeRight = 0x201E,
    transposeUp = 0x201F,
    transposeDown = 0x2020,
    octaveUp = 0x2021,
    octaveDown = 0x2022,
    quantize = 0x2023,
    exportDawProject = 0x2024,
    // A command added at the end takes the next free value, 0x2025, and last must then move to it,
    // or a walk from first to last would miss it.
    first = playPause,
    last = exportDawProject,
};
} // namespace commands
} // namespace mirelo
