/*
 * Builds the JSON description of a channel's sound from plug-in defaults and whatever the saved
 * state adds. factoryProductForSound looks up defaults by uid, decodes the state and hands a found
 * element to playbackEntryFromXml, which reads the sounds before it settles the General MIDI
 * choice, since a sound's pack can decide it. When no element is found, the product, sounds and gm
 * keys are filled from the defaults. Each new object goes straight into a var, which holds the
 * reference that keeps it alive.
 */
#include "app/project/json/PlaybackEntries.h"

#include "app/project/json/JsonNumbers.h"
#include "app/project/json/PlaybackState.h"
#include "app/project/json/PlaybackTables.h"

namespace mirelo
{
namespace
{
bool isAllDigits (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789");
}

bool isWholeNumberText (const juce::String& text)
{
    return text.isNotEmpty() && text != "-" && text.containsOnly ("-0123456789");
}

juce::var synthAttributesToJson (const juce::XmlElement& synth)
{
    auto object = new juce::DynamicObject();
    juce::var result (object);
    for (int i = 0; i < synth.getNumAttributes(); ++i)
    {
        const auto text = synth.getAttributeValue (i);
        // Gives "12" as the integer 12 and "0.5" as the double 0.5; text with no number becomes
        // 0.0.
        object->setProperty (synth.getAttributeName (i), isWholeNumberText (text)
                                                             ? juce::var (leadingWholeNumber (text))
                                                             : juce::var (text.getDoubleValue()));
    }
    return result;
}
} // namespace

juce::var gmProgramObject (int program, bool percussion)
{
    auto object = new juce::DynamicObject();
    juce::var result (object);
    if (percussion)
        object->setProperty ("percussion", true);
    else
        object->setProperty ("program", program);
    return result;
}

juce::var soundAttributesToJson (const juce::XmlElement& sound)
{
    auto object = new juce::DynamicObject();
    juce::var result (object);
    for (int i = 0; i < sound.getNumAttributes(); ++i)
    {
        const auto& name = sound.getAttributeName (i);
        const auto text = sound.getAttributeValue (i);
        // Attributes not listed below stay text, as does a slot such as "3a"; a slot of "3"
        // becomes the integer 3.
        juce::var value (text);
        if (name == "gainDb")
            value = text.getDoubleValue();
        else if (name == "keyLow" || name == "keyHigh")
            value = text.getIntValue();
        else if (name == "slot" && isAllDigits (text))
            value = text.getIntValue();
        object->setProperty (name, value);
    }
    return result;
}

juce::var playbackEntryFromXml (const juce::XmlElement& playback, const juce::String& defaultProduct,
                                int defaultProgram, bool defaultPercussion)
{
    auto entry = new juce::DynamicObject();
    juce::var result (entry);
    entry->setProperty ("product", playback.hasAttribute ("product") ? playback.getStringAttribute ("product")
                                                                     : defaultProduct);

    juce::String pack, slot;
    juce::Array<juce::var> sounds;
    for (const auto* sound : playback.getChildIterator())
    {
        if (sound->getTagName() != "sound")
            continue;
        // The first sound with a non-empty pack supplies both pack and slot, so the pair comes
        // from one element; later sounds are still added to the list.
        if (pack.isEmpty())
        {
            pack = sound->getStringAttribute ("pack");
            slot = sound->getStringAttribute ("slot");
        }
        sounds.add (soundAttributesToJson (*sound));
    }
    entry->setProperty ("sounds", sounds);

    int program = defaultProgram;
    bool percussion = defaultPercussion;
    // Strongest source first: the percussion flag, then an explicit gm number, then the pack, and
    // otherwise the defaults set above.
    if (playback.getStringAttribute ("percussion") == "1")
    {
        percussion = true;
    }
    else if (playback.hasAttribute ("gm"))
    {
        // Clamped as 64-bit before narrowing, so "200" gives 127 and "4294967296" also gives 127
        // instead of wrapping to 0. Text without digits gives program 0.
        program = static_cast<int> (
            juce::jlimit<juce::int64> (0, 127, leadingWholeNumber (playback.getStringAttribute ("gm"))));
        // An explicit program must clear a percussion default, or gmProgramObject would drop the
        // number.
        percussion = false;
    }
    else if (pack.isNotEmpty())
    {
        lookUpPackProgram (pack, slot, program, percussion);
    }
    entry->setProperty ("gm", gmProgramObject (program, percussion));

    if (const auto* synth = firstChildNamed (playback, "synth"))
        entry->setProperty ("synth", synthAttributesToJson (*synth));
    return result;
}

juce::var factoryProductForSound (const juce::String& channelName, const juce::String& instrumentUid,
                                  const juce::String& instrumentState)
{
    const auto defaults = pluginDefaults (pluginKeyFromUid (instrumentUid));

    std::unique_ptr<juce::XmlElement> playback;
    juce::MemoryBlock block;
    if (instrumentState.isNotEmpty() && decodeStateBase64 (instrumentState, block))
        playback = readPlaybackElement (block);

    juce::var body;
    if (playback != nullptr)
    {
        body = playbackEntryFromXml (*playback, defaults.product, defaults.program, defaults.percussion);
    }
    else
    {
        auto object = new juce::DynamicObject();
        body = juce::var (object);
        object->setProperty ("product", defaults.product);
        object->setProperty ("sounds", juce::Array<juce::var>());
        object->setProperty ("gm", gmProgramObject (defaults.program, defaults.percussion));
    }

    auto entry = new juce::DynamicObject();
    juce::var result (entry);
    entry->setProperty ("name", channelName);
    // Both branches put an object in body, so the pointer is not null. Copying after "name" keeps
    // that key first.
    for (const auto& member : body.getDynamicObject()->getProperties())
        entry->setProperty (member.name, member.value);
    return result;
}
} // namespace mirelo
