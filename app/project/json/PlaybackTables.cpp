/*
 * Two lookups work out what a hosted instrument plays. One cuts a plug-in list identifier down to
 * a name key with pluginKeyFromUid, then scans a small constant table through pluginDefaults. The
 * other matches a sound pack and slot against rows that are built once, on first use, and not
 * changed afterwards. The two paths share no data, and both compare text exactly, so the spelling
 * and case of the table entries matter.
 */
#include "app/project/json/PlaybackTables.h"

#include <initializer_list>
#include <vector>

namespace mirelo
{
namespace
{
struct PluginRow
{
    const char* key;
    const char* product;
    int program;
    bool percussion;
};

// Keys must be written as pluginKeyFromUid produces them, in lower case without spaces, or the row
// is not found. The product may differ from the key, as in the first row. Percussion rows carry
// program 0.
constexpr PluginRow pluginRows[] = {
    { "dorvikkeys", "dorvik", 0, false },  { "qkeys", "qkeys", 0, false },
    { "qbass", "qbass", 33, false },       { "qdrums", "qdrums", 0, true },
    { "qperk", "qperk", 0, true },         { "qchoir", "qchoir", 52, false },
    { "qstrings", "qstrings", 48, false }, { "qbrass", "qbrass", 61, false },
    { "qwinds", "qwinds", 73, false },     { "qsynth", "qsynth", 81, false },
    { "qguitar", "qguitar", 26, false },   { "keltoguitar", "keltoguitar", 27, false },
};

struct PackRow
{
    juce::String pack;
    juce::String slot; // empty: every slot of the pack
    int program;
    bool percussion;
};

// Marks a percussion pack in the calls below and lies outside the program range. Only anySlot
// translates it, to program 0 with the flag set; perSlot stores its programs as given.
constexpr int percussion = -1;

struct SlotProgram
{
    const char* slot;
    int program;
};

// Rows in table order; a group names packs that share one any-slot program, or one pack with
// its programs per slot.
std::vector<PackRow> makePackRows()
{
    std::vector<PackRow> rows;
    // The empty braces leave the slot empty, which is what lookUpPackProgram recognises as an
    // any-slot row.
    const auto anySlot = [&rows] (std::initializer_list<const char*> packs, int program)
    {
        for (auto* pack : packs)
            rows.push_back ({ pack, {}, program == percussion ? 0 : program, program == percussion });
    };
    const auto perSlot = [&rows] (const char* pack, std::initializer_list<SlotProgram> slots)
    {
        for (const auto& s : slots)
            rows.push_back ({ pack, s.slot, s.program, false });
    };

    // Slots are listed by digit and by name, and both spellings have to agree: "2" and "Slap" both
    // give 36. There is no any-slot row for this pack, so an unlisted slot such as "9" finds
    // nothing.
    perSlot ("corvane.factory.bass.finger", { { "0", 33 },
                                              { "1", 34 },
                                              { "2", 36 },
                                              { "3", 38 },
                                              { "4", 38 },
                                              { "Electric", 33 },
                                              { "Picked", 34 },
                                              { "Slap", 36 },
                                              { "Sub", 38 },
                                              { "Synth", 38 } });
    perSlot ("corvane.factory.brass", { { "0", 56 },
                                        { "1", 57 },
                                        { "2", 60 },
                                        { "3", 58 },
                                        { "French Horn", 60 },
                                        { "Trombone", 57 },
                                        { "Trumpet", 56 },
                                        { "Tuba", 58 } });
    anySlot ({ "corvane.factory.choir.ah", "corvane.factory.choir.ee", "corvane.factory.choir.eh" }, 52);
    anySlot ({ "corvane.factory.choir.mm", "corvane.factory.choir.oh", "corvane.factory.choir.oo" }, 53);
    anySlot ({ "corvane.factory.choir.pad" }, 54);
    anySlot ({ "corvane.factory.guitar.kelto" }, 27);
    perSlot ("corvane.factory.guitar.qguitar", { { "0", 26 },
                                                 { "1", 27 },
                                                 { "2", 25 },
                                                 { "Hollow Single-Coil", 26 },
                                                 { "Humbucker", 27 },
                                                 { "Steel Acoustic", 25 } });
    anySlot ({ "corvane.factory.keys.balafon-dusk" }, 12);
    anySlot ({ "corvane.factory.keys.brass" }, 61);
    anySlot ({ "corvane.factory.keys.choir" }, 52);
    anySlot ({ "corvane.factory.keys.ep" }, 4);
    anySlot ({ "corvane.factory.keys.glass-air" }, 88);
    anySlot ({ "corvane.factory.keys.grand" }, 0);
    anySlot ({ "corvane.factory.keys.hits" }, percussion);
    anySlot ({ "corvane.factory.keys.hybrid" }, 2);
    anySlot ({ "corvane.factory.keys.mbira-rhodes" }, 108);
    anySlot ({ "corvane.factory.keys.pad" }, 88);
    anySlot ({ "corvane.factory.keys.strings" }, 48);
    anySlot ({ "corvane.factory.keys.upright" }, 1);
    anySlot ({ "corvane.factory.kit.acoustic", "corvane.factory.kit.analog", "corvane.factory.kit.boom",
               "corvane.factory.kit.ember", "corvane.factory.kit.pulse", "corvane.factory.kit.rusty",
               "corvane.factory.kit.swirly", "corvane.factory.kit.unruly" },
             percussion);
    anySlot ({ "corvane.factory.perk.cinematic", "corvane.factory.perk.electronic",
               "corvane.factory.perk.hands", "corvane.factory.perk.seed", "corvane.factory.perk.world" },
             percussion);
    anySlot ({ "corvane.factory.strings.legato", "corvane.factory.strings.marcato",
               "corvane.factory.strings.spiccato", "corvane.factory.strings.staccato",
               "corvane.factory.strings.sustain", "corvane.factory.strings.swell" },
             48);
    anySlot ({ "corvane.factory.strings.pizzicato" }, 45);
    anySlot ({ "corvane.factory.strings.tremolo" }, 44);
    perSlot ("corvane.factory.winds", { { "0", 73 },
                                        { "1", 71 },
                                        { "2", 68 },
                                        { "3", 70 },
                                        { "4", 65 },
                                        { "Bassoon", 70 },
                                        { "Clarinet", 71 },
                                        { "Flute", 73 },
                                        { "Oboe", 68 },
                                        { "Saxophone", 65 } });
    return rows;
}

// The function-local static is built on the first call, and C++ guarantees a single initialisation
// even when threads race to it. The rows stay in place afterwards, so pointers to them remain
// valid.
const std::vector<PackRow>& packRows()
{
    static const auto rows = makePackRows();
    return rows;
}
} // namespace

juce::String pluginKeyFromUid (const juce::String& uid)
{
    const int firstDash = uid.indexOfChar ('-');
    auto key = firstDash < 0 ? juce::String() : uid.substring (firstDash + 1);
    // Drops the two trailing fields from the right, so dashes inside the name survive: "VST3-Q
    // Keys-ab-12" becomes "Q Keys-ab-12", then "Q Keys-ab", then "Q Keys", and finally "qkeys".
    // Text without a dash gives an empty key, which pluginDefaults answers with "unknown".
    for (int cut = 0; cut < 2; ++cut)
        if (const int lastDash = key.lastIndexOfChar ('-'); lastDash >= 0)
            key = key.substring (0, lastDash);
    return key.toLowerCase().removeCharacters (" ");
}

// The comparison is case-sensitive, so callers need a key already normalised by pluginKeyFromUid.
GmFallback pluginDefaults (const juce::String& pluginKey)
{
    for (const auto& row : pluginRows)
        if (pluginKey == row.key)
            return { row.product, row.program, row.percussion };
    return { "unknown", 0, false };
}

bool lookUpPackProgram (const juce::String& pack, const juce::String& slot, int& program, bool& isPercussion)
{
    const PackRow* anySlotRow = nullptr;
    for (const auto& row : packRows())
    {
        if (row.pack != pack)
            continue;
        if (row.slot.isEmpty())
        {
            // Only remembered, not returned, because an exact slot row further down still has to
            // win. For pack "corvane.factory.keys.ep" and slot "0" no exact row exists, so the
            // loop ends and this row gives program 4.
            anySlotRow = &row;
        }
        else if (slot.isNotEmpty() && row.slot == slot)
        {
            program = row.program;
            isPercussion = row.percussion;
            return true;
        }
    }
    // Reached for an unknown pack, and also for a known per-slot pack whose slot is empty or
    // unlisted.
    if (anySlotRow == nullptr)
        return false;
    program = anySlotRow->program;
    isPercussion = anySlotRow->percussion;
    return true;
}
} // namespace mirelo
