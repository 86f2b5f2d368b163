/*
 * Derives browser labels from names: a category from a pack folder or plug-in, the instrument that
 * plays a pack, and the tempo and key in a file name. Each answer comes from fixed tables or word
 * rules with a fallback, which is "Synths" for most categories and an empty string for product
 * names. Only instrumentForPack reads a file, and what it finds there takes precedence over the
 * folder name.
 */
#include "app/library/catalogue/CatalogueNames.h"

#include "app/library/catalogue/CatalogueEntry.h"
#include "app/library/catalogue/PackFiles.h"

namespace mirelo
{
namespace
{
// containsOnly is true for an empty string, so emptiness needs its own test.
bool isDigitsOnly (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789");
}

// Case matters here, so the caller passes text already in lower case.
bool containsAny (const juce::String& text, std::initializer_list<const char*> words)
{
    for (auto* word : words)
        if (text.contains (word))
            return true;
    return false;
}

// Accepts a letter from A to G, then an optional # or b, then an optional m, with nothing left
// over. "F#m" moves next from 1 to 2 to 3, which equals its length; "Bad" stops at 1 and is
// refused. Reading one place past the last character gives the terminator, which matches none of
// the marks.
bool isKeyToken (const juce::String& token)
{
    if (token.length() < 1 || token.length() > 3 || token[0] < 'A' || token[0] > 'G')
        return false;
    int next = 1;
    if (token[next] == '#' || token[next] == 'b')
        ++next;
    if (token[next] == 'm')
        ++next;
    return next == token.length();
}
} // namespace

const juce::StringArray& catalogueCategories()
{
    static const juce::StringArray categories { "Drums",  "Bass",    "Keys",     "Synths", "Guitars",
                                                "Vocals", "Strings", "Brass",    "Winds",  "Pads",
                                                "FX",     "Loops",   "One Shots" };
    return categories;
}

bool isCatalogueCategory (const juce::String& text)
{
    return catalogueCategories().contains (text);
}

// Takes the third dot-separated part, so "corvane.factory.keys.grand" gives "keys". Any other
// prefix, or fewer than three parts, gives an empty string. The comparison is case-sensitive.
juce::String factoryFamilyOf (const juce::String& name)
{
    juce::StringArray parts;
    parts.addTokens (name, ".", {});
    if (parts.size() >= 3 && parts[0] == "corvane" && parts[1] == "factory")
        return parts[2];
    return {};
}

// A known folder family wins over the raw category. Otherwise the raw text only separates drums
// from the rest: "Pads" becomes "Synths".
juce::String categoryForFamily (const juce::String& folderName, const juce::String& rawCategory)
{
    static const std::map<juce::String, juce::String> byFamily {
        { "kit", "Drums" },    { "perk", "Drums" },  { "keys", "Keys" },
        { "choir", "Vocals" }, { "bass", "Bass" },   { "strings", "Strings" },
        { "brass", "Brass" },  { "winds", "Winds" }, { "guitar", "Guitars" },
    };
    const auto found = byFamily.find (factoryFamilyOf (folderName));
    if (found != byFamily.end())
        return found->second;
    return rawCategory.equalsIgnoreCase ("Drums") ? "Drums" : "Synths";
}

// Effects are settled before the name is looked at. For instruments the first matching word wins,
// so the order of the tests matters: "Bass Guitar" is Bass, and "Keypad" is Keys because "key" is
// tried before "pad".
juce::String categoryForPlugin (const juce::PluginDescription& description)
{
    if (!description.isInstrument)
        return "FX";
    const auto name = description.name.toLowerCase();
    if (name.contains ("bass"))
        return "Bass";
    if (containsAny (name, { "drum", "perk", "percussion" }))
        return "Drums";
    if (containsAny (name, { "choir", "vocal", "voice" }))
        return "Vocals";
    if (containsAny (name, { "key", "piano" }))
        return "Keys";
    if (name.contains ("guitar"))
        return "Guitars";
    if (name.contains ("string"))
        return "Strings";
    if (name.contains ("brass"))
        return "Brass";
    if (name.contains ("wind"))
        return "Winds";
    if (name.contains ("pad"))
        return "Pads";
    return "Synths";
}

// The id is lowercased before the lookup, so the table's keys must be in lower case. An unknown id
// gives an empty string.
juce::String productNameForId (const juce::String& productId)
{
    static const std::map<juce::String, juce::String> names {
        { "qkeys", "qKeys" },     { "dorvik", "Dorvik Keys" },
        { "qbass", "qBass" },     { "qdrums", "qDrums" },
        { "qperk", "qPerk" },     { "qchoir", "qChoir" },
        { "qguitar", "qGuitar" }, { "keltoguitar", "Kelto Guitar" },
    };
    const auto found = names.find (productId.toLowerCase());
    return found != names.end() ? found->second : juce::String();
}

juce::String instrumentForPack (const juce::File& packFolder)
{
    // A refused pack.json gives a void value, whose property is void too, so getArray returns null
    // and the folder name decides. The local keeps the array alive while ids points into it.
    const auto products = readPackJson (packFolder.getChildFile ("pack.json"))["products"];
    if (const auto* ids = products.getArray(); ids != nullptr && !ids->isEmpty())
    {
        for (const auto& id : *ids)
            if (auto name = productNameForId (id.toString()); name.isNotEmpty())
                return name;
        // A list that names only unknown products ends here, without falling back to the folder
        // family.
        return {};
    }

    static const std::map<juce::String, juce::String> byFamily {
        { "kit", "qDrums" },   { "perk", "qPerk" }, { "keys", "Dorvik Keys" },
        { "choir", "qChoir" }, { "bass", "qBass" },
    };
    const auto found = byFamily.find (factoryFamilyOf (packFolder.getFileName()));
    return found != byFamily.end() ? found->second : juce::String();
}

// Splits the name into tokens and looks for the tempo first, then the key. Both outputs are reset
// at the start, so 0 and an empty key mean not found.
void tempoAndKeyFromFileName (const juce::String& fileName, std::int32_t& tempo, juce::String& key)
{
    tempo = 0;
    key = {};
    juce::StringArray tokens;
    const int dot = fileName.lastIndexOfChar ('.');
    tokens.addTokens (dot >= 0 ? fileName.substring (0, dot) : fileName, " _-()[].", {});
    tokens.removeEmptyStrings (false);

    // Nine digits at most keep the number within an int. Anything that is not a number in the
    // range becomes 0, the same as unknown.
    const auto tempoIn = [] (const juce::String& digits, int low, int high)
    {
        const int value = isDigitsOnly (digits) && digits.length() <= 9 ? digits.getIntValue() : 0;
        return value >= low && value <= high ? value : 0;
    };

    // Handles both "120 BPM", where the number is the token before, and "120bpm", where it is in
    // the same token. An out-of-range match such as "300bpm" leaves tempo at 0, so the search goes
    // on.
    for (int i = 0; i < tokens.size() && tempo == 0; ++i)
    {
        const auto lower = tokens[i].toLowerCase();
        if (lower == "bpm" && i > 0)
            tempo = tempoIn (tokens[i - 1], 40, 240);
        else if (lower.endsWith ("bpm"))
            tempo = tempoIn (lower.dropLastCharacters (3), 40, 240);
    }
    // A number without "bpm" counts only as the last token and within a narrower range:
    // "Loop_Am_120.wav" gives 120, while "Kick_01.wav" gives none.
    if (tempo == 0 && !tokens.isEmpty())
        tempo = tempoIn (tokens[tokens.size() - 1], 60, 220);

    // The first token is skipped, so the leading "A" of "A_Loop.wav" is not taken for a key. In
    // "Bass_Am_120.wav" the second token gives "Am".
    for (int i = 1; i < tokens.size(); ++i)
    {
        if (isKeyToken (tokens[i]))
        {
            key = tokens[i];
            return;
        }
    }
}
} // namespace mirelo
