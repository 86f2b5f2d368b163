/*
 * Turns a bank folder's JSON file into a Bank, throwing at the first broken rule, so a caller gets
 * a complete value or none. readBank parses the text, checks the header fields, then fills one
 * Bank in a fixed order: id and folder, sounds, presets. The order matters, since readSound
 * resolves packs against bank.folder and searches the sounds stored so far for duplicates, and
 * readPresetLayer looks its sound up there. Bank-relative pack paths go through checkBankPath,
 * which follows links before it compares folders. A pack that is not on disk is no error; its
 * sound is marked as not installed.
 */
#include "instruments/qkeys/bank/BankReader.h"

#include "instruments/qkeys/bank/BankFields.h"
#include "instruments/qkeys/bank/BoundedText.h"

#include <filesystem>
#include <stdexcept>

namespace corvane::qkeys
{
namespace
{
using nlohmann::json;

// Being [[noreturn]], it lets a function such as parseBankFile end in this call without returning
// a value.
[[noreturn]] void fail (const std::string& message)
{
    throw std::runtime_error (message);
}

/** The path with every symbolic link on it followed, a dangling one too (weakly_canonical stops at
    the first part that does not exist, so a link to a place not made yet would pass unresolved). */
std::filesystem::path followLinks (const std::filesystem::path& path, int depth = 0)
{
    namespace fs = std::filesystem;
    fs::path current;
    for (const auto& part : path)
    {
        if (current.empty())
        {
            // The first part is taken as it stands; for an absolute path it is the root that the
            // later parts are joined to.
            current = part;
            continue;
        }
        // A trailing slash shows up as an empty last part, which names nothing new.
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
        {
            // Links in current are already followed here, so this is the parent of the link's
            // target. If a links to /x/y, then a/../b becomes /x/b and not the b beside a, which
            // is how the file system reads it.
            current = current.parent_path();
            continue;
        }

        auto next = current / part;
        std::error_code error;
        // The depth limit ends loops such as a to b and back to a. A relative target counts from
        // the folder that holds the link, which is current. The target goes through the same walk,
        // because it can contain links itself. When the link cannot be read, the part stays as
        // written.
        if (depth < 40 && fs::is_symlink (fs::symlink_status (next, error)))
            if (const auto target = fs::read_symlink (next, error); !error)
                next = followLinks (target.is_absolute() ? target : current / target, depth + 1);
        current = next;
    }
    return current;
}

std::string resolvedText (const juce::File& file)
{
    std::error_code error;
    const auto path = followLinks (std::filesystem::path (file.getFullPathName().toStdString()));
    // The canonical form covers the part of the path that exists, and the rest is only tidied as
    // text. If the file system reports an error, the whole path is tidied as text.
    auto resolved = std::filesystem::weakly_canonical (path, error);
    if (error)
        resolved = path.lexically_normal();

    auto text = resolved.string();
    for (auto& c : text)
        if (c == '\\')
            c = '/';
    // The closing slash makes a prefix test compare whole folder names: /banks/a is a prefix of
    // /banks/ab, but /banks/a/ is not a prefix of /banks/ab/.
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

bool isDriveQualified (const std::string& path)
{
    // Both C:/x and c:x match, on every platform.
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
}

json parseBankFile (const juce::File& file)
{
    std::string text;
    const auto read = readTextAtMost (file, maxBankFileBytes, text);
    // This stands outside the try block so that the size message is not wrapped in "is not valid
    // JSON"; an unreadable file does get that wording.
    if (read == TextRead::tooLarge)
        fail ("qkeys-bank.json is above the 4 MiB limit");

    try
    {
        if (read == TextRead::unreadable)
            throw std::runtime_error ("the file cannot be read");
        // The flags make the parser throw on bad syntax and treat comments as errors.
        return json::parse (text, rejectDuplicateKeys(), true, false);
    }
    catch (const std::exception& e)
    {
        fail (std::string ("qkeys-bank.json is not valid JSON: ") + e.what());
    }
}

bool isPackHash (const std::string& hash)
{
    // 71 is the 7 characters of "sha256:" plus 64 digits. Digits in either case pass.
    if (hash.size() != 71 || hash.compare (0, 7, "sha256:") != 0)
        return false;

    for (size_t i = 7; i < hash.size(); ++i)
        if (juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (hash[i])) < 0)
            return false;

    return true;
}

juce::File findFactoryPack (const std::string& name, const std::vector<juce::File>& roots)
{
    // A name must be a single folder directly below a root. One that is not gives an empty File
    // instead of an exception, so the sound loads as not installed.
    if (name.find_first_of ("/\\") != std::string::npos || name == "." || name == "..")
        return {};

    // The first root whose folder holds a pack.json wins, so the order of the roots decides
    // between packs of the same name.
    for (const auto& root : roots)
    {
        if (root.getFullPathName().isEmpty())
            continue;
        const auto folder = root.getChildFile (juce::String::fromUTF8 (name.c_str()));
        if (folder.getChildFile ("pack.json").existsAsFile())
            return folder;
    }

    return {};
}

std::string contextOf (const json& element, const char* kind)
{
    // This runs before the element has been checked, so it must cope with any JSON value. An
    // element with the id "piano.1" gives "sound piano.1"; one without a string id gives "sound
    // ?".
    if (element.is_object())
        if (const auto id = element.find ("id"); id != element.end() && id->is_string())
            return kind + id->get<std::string>();
    return std::string (kind) + "?";
}

void readPack (const json& element, const juce::File& folder, const std::vector<juce::File>& factoryRoots,
               const std::string& ctx, BankSound& sound)
{
    const auto found = element.find ("pack");
    if (found == element.end() || !found->is_object())
        fail (ctx + ": pack must be an object");

    const auto& pack = *found;
    const auto packCtx = ctx + ".pack";
    checkFields (pack, { "path", "factory", "id", "hash" }, packCtx);
    // The two answers are equal when both members are there and when neither is, so one comparison
    // refuses both cases.
    if (pack.contains ("path") == pack.contains ("factory"))
        fail (ctx + ": pack needs exactly one of path or factory");

    if (pack.contains ("hash"))
    {
        sound.packHash = readNonEmptyString (pack, "hash", packCtx);
        if (!isPackHash (sound.packHash))
            fail (ctx + ": pack hash must be sha256: and 64 hex digits");
    }

    if (pack.contains ("path"))
    {
        sound.packPath = readNonEmptyString (pack, "path", packCtx);
        // The id is required with a path but optional with a factory name, where packId stays
        // empty if it is left out.
        sound.packId = readNonEmptyString (pack, "id", packCtx);
        sound.packFolder = checkBankPath (folder, sound.packPath, packCtx);
    }
    else
    {
        sound.packFactory = readNonEmptyString (pack, "factory", packCtx);
        if (pack.contains ("id"))
            sound.packId = readNonEmptyString (pack, "id", packCtx);
        sound.packFolder = findFactoryPack (sound.packFactory, factoryRoots);
    }

    // packFolder can be set while installed is false, as with a bank-relative pack that has not
    // been put in place. The empty File is tested first because it stands for a factory pack that
    // was not found.
    sound.installed =
        sound.packFolder != juce::File() && sound.packFolder.getChildFile ("pack.json").existsAsFile();
}

void readKnobs (const json& knobs, const std::string& ctx, BankSound& sound)
{
    if (!knobs.is_array() || knobs.size() != 4)
        fail (ctx + ": knobs must be four entries");

    for (size_t i = 0; i < 4; ++i)
    {
        const auto& knob = knobs[i];
        checkFields (knob, { "id", "label", "default" }, ctx + ".knobs");
        // The id and label must be nonempty strings, but their text is not kept; just the default
        // goes into the sound, at the entry's own position.
        readNonEmptyString (knob, "id", ctx + ".knobs");
        readNonEmptyString (knob, "label", ctx + ".knobs");
        sound.knobDefaults[i] =
            static_cast<float> (readNumber (knob.at ("default"), 0.0, 1.0, ctx + ": knob default"));
    }

    sound.hasKnobs = true;
}

BankSound readSound (const json& element, const Bank& bank, const std::vector<juce::File>& factoryRoots)
{
    const auto ctx = contextOf (element, "sound ");
    checkFields (element, { "id", "slot", "category", "name", "pack", "art", "gainDb", "keyRange", "knobs" },
                 ctx);

    BankSound sound;
    sound.id = readNonEmptyString (element, "id", ctx);
    if (!isWellFormedId (sound.id))
        fail (ctx + ": the id is not well formed");
    // The sound being read is not in bank.sounds until this function has returned, so it cannot
    // match itself.
    for (const auto& earlier : bank.sounds)
        if (earlier.id == sound.id)
            fail (ctx + ": duplicate sound id");

    const auto slot = readNonEmptyString (element, "slot", ctx);
    if (slot != "A" && slot != "B")
        fail (ctx + ": slot must be \"A\" or \"B\"");
    sound.slot = slot[0];

    sound.category = readNonEmptyString (element, "category", ctx);
    sound.name = readNonEmptyString (element, "name", ctx);
    // A category in neither set gives "", which equals no slot, so an unknown category fails with
    // the same message as a misplaced one. "Grand" in slot "B" gives layer "A" and is refused.
    const auto layer = layerACategories.count (sound.category) != 0   ? "A"
                       : layerBCategories.count (sound.category) != 0 ? "B"
                                                                      : "";
    if (slot != layer)
        fail (ctx + ": category " + sound.category + " does not belong to layer " + slot);

    readPack (element, bank.folder, factoryRoots, ctx, sound);

    if (const auto gain = element.find ("gainDb"); gain != element.end())
        sound.gainDb = readNumber (*gain, -24.0, 12.0, ctx + ": gainDb");

    if (const auto range = element.find ("keyRange"); range != element.end())
    {
        // This also proves that the value is an object, which the at calls below rely on. Without
        // a keyRange both keys stay -1; equal keys are accepted and make a range of one key.
        checkFields (*range, { "low", "high" }, ctx + ".keyRange");
        sound.keyLow = static_cast<int> (readInt (range->at ("low"), 0, 127, ctx + ": keyRange.low"));
        sound.keyHigh = static_cast<int> (readInt (range->at ("high"), 0, 127, ctx + ": keyRange.high"));
        if (sound.keyHigh < sound.keyLow)
            fail (ctx + ": keyRange.low is above high");
    }

    if (const auto knobs = element.find ("knobs"); knobs != element.end())
        readKnobs (*knobs, ctx, sound);

    return sound;
}

void readPresetLayer (const json& layers, const char* letter, const Bank& bank, const std::string& ctx,
                      PresetLayer& layer)
{
    const auto found = layers.find (letter);
    // A missing letter is an error while null means an empty layer, so a preset has to state both.
    // For null the layer keeps its defaults, with present false.
    if (found == layers.end())
        fail (ctx + ": layers needs both A and B (null for an empty one)");
    if (found->is_null())
        return;

    checkFields (*found, { "sound", "gainDb", "enabled", "keyRange", "knobs" }, ctx + ".layers." + letter);
    layer.present = true;
    layer.sound = readNonEmptyString (*found, "sound", ctx);

    // Sounds must all be read before the first preset, or a valid reference would fail here. The
    // pointer is used only within this call, while bank.sounds does not change.
    const BankSound* named = nullptr;
    for (const auto& sound : bank.sounds)
        if (named == nullptr && sound.id == layer.sound)
            named = &sound;
    if (named == nullptr)
        fail (ctx + ": layer " + letter + " names an unknown sound " + layer.sound);
    if (named->slot != letter[0])
        fail (ctx + ": sound " + layer.sound + " cannot load into layer " + letter);

    if (const auto gain = found->find ("gainDb"); gain != found->end())
        layer.gainDb = readNumber (*gain, -24.0, 12.0, ctx + ": gainDb");

    if (const auto enabled = found->find ("enabled"); enabled != found->end())
    {
        if (!enabled->is_boolean())
            fail (ctx + ": enabled must be a boolean");
        layer.enabled = enabled->get<bool>();
    }

    if (const auto knobs = found->find ("knobs"); knobs != found->end())
    {
        // hasKnobs tells four written values of 0.5 from the defaults, which are the same numbers.
        layer.knobs = readFourNumbers (*knobs, ctx + ": knobs");
        layer.hasKnobs = true;
    }
}

BankPreset readPreset (const json& element, const Bank& bank)
{
    const auto ctx = contextOf (element, "preset ");
    checkFields (element, { "id", "name", "category", "mode", "splitKey", "singleLayer", "layers" }, ctx);

    BankPreset preset;
    preset.id = readNonEmptyString (element, "id", ctx);
    preset.name = readNonEmptyString (element, "name", ctx);
    preset.category = readNonEmptyString (element, "category", ctx);
    preset.mode = readNonEmptyString (element, "mode", ctx);

    if (!isWellFormedId (preset.id))
        fail (ctx + ": the id is not well formed");
    for (const auto& earlier : bank.presets)
        if (earlier.id == preset.id)
            fail (ctx + ": duplicate preset id");

    if (contentCategories.count (preset.category) == 0)
        fail (ctx + ": category " + preset.category + " is not a content category");
    if (preset.mode != "single" && preset.mode != "split" && preset.mode != "layer")
        fail (ctx + ": mode must be single, split or layer");

    // splitKey and split mode must come together: the key in another mode is refused, and so is
    // split mode without the key. Elsewhere splitKey stays -1.
    if (const auto split = element.find ("splitKey"); split != element.end())
    {
        if (preset.mode != "split")
            fail (ctx + ": splitKey is only for split mode");
        preset.splitKey = static_cast<int> (readInt (*split, 0, 127, ctx + ": splitKey"));
    }
    else if (preset.mode == "split")
        fail (ctx + ": split mode needs a splitKey");

    // singleLayer is accepted and checked in any mode, but only single mode uses it below. When
    // left out it is "A".
    if (element.contains ("singleLayer"))
    {
        preset.singleLayer = readNonEmptyString (element, "singleLayer", ctx);
        if (preset.singleLayer != "A" && preset.singleLayer != "B")
            fail (ctx + ": singleLayer must be A or B");
    }

    const auto layers = element.find ("layers");
    if (layers == element.end() || !layers->is_object())
        fail (ctx + ": layers must be an object");
    checkFields (*layers, { "A", "B" }, ctx + ".layers");
    readPresetLayer (*layers, "A", bank, ctx, preset.layerA);
    readPresetLayer (*layers, "B", bank, ctx, preset.layerB);

    // Single mode needs just the layer it names; the other may be filled or null. A layer counts
    // as present even when its enabled is false.
    if (preset.mode == "single")
    {
        if (!(preset.singleLayer == "A" ? preset.layerA : preset.layerB).present)
            fail (ctx + ": single preset names an empty layer");
    }
    else if (!preset.layerA.present || !preset.layerB.present)
        fail (ctx + ": a layer or split preset needs both layers");

    return preset;
}
} // namespace

juce::File checkBankPath (const juce::File& bankFolder, const std::string& path, const std::string& ctx)
{
    if (path.empty() || path.front() == '/' || path.find ('\\') != std::string::npos)
        fail (ctx + ": the path must be relative with forward slashes");

    // Whole parts are compared, so "a/../b" is refused while "a..b" passes. The last part has no
    // slash after it, so its end is the path's length, and the next start lies beyond that and
    // ends the loop.
    for (size_t start = 0; start <= path.size();)
    {
        const auto end = std::min (path.find ('/', start), path.size());
        if (path.compare (start, end - start, "..") == 0)
            fail (ctx + ": the path must stay inside the bank");
        start = end + 1;
    }

    // A drive-qualified path is absolute wherever the bank is read, so it always leaves it.
    if (isDriveQualified (path))
        fail (ctx + ": the path leaves the bank");

    const auto result = bankFolder.getChildFile (juce::String::fromUTF8 (path.c_str()));
    // A path without ".." can still lead outside through a link, so both sides are resolved before
    // they are compared. rfind from position 0 tests only for a prefix.
    if (resolvedText (result).rfind (resolvedText (bankFolder), 0) != 0)
        fail (ctx + ": the path leaves the bank");

    return result;
}

Bank readBank (const juce::File& folder, const std::vector<juce::File>& factoryRoots)
{
    const auto file = folder.getChildFile (bankFileName);
    if (!file.existsAsFile())
        fail ("no qkeys-bank.json in " + folder.getFullPathName().toStdString());
    // A file that is too large is refused before it is opened; parseBankFile applies the limit
    // again to what it reads, since the size can change in between.
    if (file.getSize() > maxBankFileBytes)
        fail ("qkeys-bank.json is above the 4 MiB limit");

    const auto root = parseBankFile (file);
    checkFields (root, { "format", "version", "id", "name", "sounds", "presets" }, "bank");

    if (readNonEmptyString (root, "format", "bank") != "corvane.qkeys.bank")
        fail ("format is not corvane.qkeys.bank");

    const auto version = root.find ("version");
    if (version == root.end() || !version->is_number_integer())
        fail ("version must be an integer");
    // The number is compared in the type it is stored in, so a huge unsigned value is not
    // converted first. 1.0 has already failed above, because the parser stores it as a float.
    if (version->is_number_unsigned() ? version->get<std::uint64_t>() != 1
                                      : version->get<std::int64_t>() != 1)
        fail ("unsupported version " + version->dump());

    Bank bank;
    bank.id = readNonEmptyString (root, "id", "bank");
    bank.name = readNonEmptyString (root, "name", "bank");
    // The folder must be set before the sounds are read, because their pack paths are resolved
    // against it.
    bank.folder = folder;
    if (!isWellFormedId (bank.id))
        fail ("bank id is not well formed: " + bank.id);

    const auto sounds = root.find ("sounds");
    if (sounds == root.end() || !sounds->is_array())
        fail ("sounds must be a list");
    // Each call sees the sounds stored so far, which is what the duplicate check searches. An
    // empty list is accepted.
    for (const auto& element : *sounds)
        bank.sounds.push_back (readSound (element, bank, factoryRoots));

    // Presets may be left out, which gives an empty list, but a null or any other value that is
    // not an array is an error.
    if (const auto presets = root.find ("presets"); presets != root.end())
    {
        if (!presets->is_array())
            fail ("presets must be a list");
        for (const auto& element : *presets)
            bank.presets.push_back (readPreset (element, bank));
    }

    return bank;
}
} // namespace corvane::qkeys
