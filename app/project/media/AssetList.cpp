/*
 * Turns the ASSETS part of a project tree into JSON and back, and checks asset records and the
 * references to them. Reading is all or nothing: an invalid tree from the source reader makes the
 * asset reader and then the list reader return one too. Reading looks at shape and not at values,
 * so the record rules are a separate step. New trees are filled without an undo manager, so
 * building them adds no undo steps.
 */
#include "app/project/media/AssetList.h"

#include "app/project/document/ProjectIds.h"

#include <set>

namespace mirelo
{
namespace
{
// Drives both the test for audio information and the reading of it. assetToJson writes these
// properties by name, so a property added here must be added there too or it is lost on writing.
const juce::Identifier audioInfoIds[] = { ids::sampleRate, ids::channels, ids::frames, ids::durationSec,
                                          ids::codec };

bool hasAnyAudioInfo (const juce::ValueTree& asset)
{
    for (const auto& property : audioInfoIds)
        if (asset.hasProperty (property))
            return true;
    return false;
}

juce::var sourceToJson (const juce::ValueTree& source)
{
    // The object is reference-counted and the returned var takes hold of it, so there is no
    // matching delete.
    auto* object = new juce::DynamicObject();
    if (source.hasProperty (ids::rel))
        object->setProperty (ids::rel, source[ids::rel]);
    if (source.hasProperty (ids::uri))
        object->setProperty (ids::uri, source[ids::uri]);
    if (source.hasProperty (ids::embedded))
        object->setProperty (ids::embedded, static_cast<bool> (source[ids::embedded]));
    return object;
}

juce::var assetToJson (const juce::ValueTree& asset)
{
    auto* object = new juce::DynamicObject();
    object->setProperty (ids::kind, asset.hasProperty (ids::kind) ? asset[ids::kind] : juce::var ("other"));

    juce::Array<juce::var> sources;
    for (const auto& source : asset)
        if (source.hasType (ids::SOURCE))
            sources.add (sourceToJson (source));
    object->setProperty ("sources", sources);

    // The value decides whether a hash is written: an algorithm alone is left out, and a value
    // without an algorithm is written as "sha256".
    if (asset.hasProperty (ids::hashValue))
    {
        auto* hash = new juce::DynamicObject();
        hash->setProperty ("algo",
                           asset.hasProperty (ids::hashAlgo) ? asset[ids::hashAlgo] : juce::var ("sha256"));
        hash->setProperty (ids::value, asset[ids::hashValue]);
        object->setProperty ("hash", hash);
    }

    // One audio property is enough to write the whole group, and missing numbers become 0. An
    // asset with just a codec is written with sample rate 0, which hasValidAudioInfo refuses after
    // reading.
    if (assetKind (asset) == "audio" && hasAnyAudioInfo (asset))
    {
        auto* audio = new juce::DynamicObject();
        audio->setProperty (ids::sampleRate, static_cast<int> (asset[ids::sampleRate]));
        audio->setProperty (ids::channels, static_cast<int> (asset[ids::channels]));
        audio->setProperty (ids::frames, static_cast<juce::int64> (asset[ids::frames]));
        audio->setProperty (ids::durationSec, static_cast<double> (asset[ids::durationSec]));
        if (asset.hasProperty (ids::codec))
            audio->setProperty (ids::codec, asset[ids::codec]);
        object->setProperty ("audio", audio);
    }
    return object;
}

juce::ValueTree sourceFromJson (const juce::var& json)
{
    auto* object = json.getDynamicObject();
    if (object == nullptr || json.isArray())
        return {};

    juce::ValueTree source (ids::SOURCE);
    for (const auto& property : { ids::rel, ids::uri })
        if (object->hasProperty (property))
            source.setProperty (property, object->getProperty (property), nullptr);
    // A source needs a place to be found at. The invalid tree returned here rejects the whole
    // asset, and with it the whole list.
    if (!source.hasProperty (ids::rel) && !source.hasProperty (ids::uri))
        return {};
    if (object->hasProperty (ids::embedded))
        source.setProperty (ids::embedded, static_cast<bool> (object->getProperty (ids::embedded)), nullptr);
    return source;
}

juce::ValueTree assetFromJson (const juce::Identifier& id, const juce::var& json)
{
    auto* object = json.getDynamicObject();
    if (object == nullptr || json.isArray())
        return {};

    juce::ValueTree asset (ids::ASSET);
    asset.setProperty (ids::id, id.toString(), nullptr);
    if (object->hasProperty (ids::kind))
        asset.setProperty (ids::kind, object->getProperty (ids::kind), nullptr);

    const auto* sources = object->getProperty ("sources").getArray();
    // A missing "sources" gives a void value, whose getArray is null, so it ends here just as a
    // value of another type does.
    if (sources == nullptr || sources->isEmpty())
        return {};
    for (const auto& element : *sources)
    {
        auto source = sourceFromJson (element);
        if (!source.isValid())
            return {};
        asset.appendChild (source, nullptr);
    }

    const auto hash = object->getProperty ("hash");
    // The hash and audio members are optional: a value that is not an object is passed over,
    // whereas a bad source rejects the asset. The properties are copied as they are, without
    // conversion.
    if (auto* hashObject = hash.getDynamicObject(); hashObject != nullptr && !hash.isArray())
    {
        if (hashObject->hasProperty ("algo"))
            asset.setProperty (ids::hashAlgo, hashObject->getProperty ("algo"), nullptr);
        if (hashObject->hasProperty (ids::value))
            asset.setProperty (ids::hashValue, hashObject->getProperty (ids::value), nullptr);
    }

    const auto audio = object->getProperty ("audio");
    if (auto* audioObject = audio.getDynamicObject(); audioObject != nullptr && !audio.isArray())
        for (const auto& property : audioInfoIds)
            if (audioObject->hasProperty (property))
                asset.setProperty (property, audioObject->getProperty (property), nullptr);

    return asset;
}

// Length of the digest in hexadecimal digits, two for each byte: the 32 bytes of SHA-256 give 64.
// An unknown algorithm gives -1, which no string length equals, so the caller needs no separate
// test for it.
int digestLength (const juce::String& algo)
{
    if (algo == "sha256")
        return 64;
    if (algo == "sha1")
        return 40;
    if (algo == "md5")
        return 32;
    return -1;
}
} // namespace

juce::String assetKind (const juce::ValueTree& asset)
{
    // The default covers an absent property. A kind that is present but empty stays empty, and
    // isValidAssetRecord refuses it.
    return asset.hasProperty (ids::kind) ? asset[ids::kind].toString() : juce::String ("other");
}

juce::var assetsToJson (const juce::ValueTree& project)
{
    auto* object = new juce::DynamicObject();
    // A project without ASSETS yields an invalid child, which iterates as empty, so the result is
    // an empty object and not a void value.
    for (const auto& asset : project.getChildWithName (ids::ASSETS))
    {
        const auto id = asset[ids::id].toString();
        // The id becomes the member name, so of two assets with the same id the later replaces the
        // earlier.
        if (asset.hasType (ids::ASSET) && id.isNotEmpty())
            object->setProperty (id, assetToJson (asset));
    }
    return object;
}

juce::ValueTree assetsFromJson (const juce::var& json)
{
    auto* object = json.getDynamicObject();
    if (object == nullptr || json.isArray())
        return {};

    // Created before the loop, so an empty JSON object gives a valid tree without children, which
    // callers can tell from the invalid tree of a failure.
    juce::ValueTree assets (ids::ASSETS);
    for (const auto& property : object->getProperties())
    {
        auto asset = assetFromJson (property.name, property.value);
        if (!asset.isValid())
            return {};
        assets.appendChild (asset, nullptr);
    }
    return assets;
}

juce::int64 readInt64OrDefault (const juce::var& value, juce::int64 fallback)
{
    // A plain conversion would turn a missing value into 0. With the fallback -1, missing frames
    // are refused while a recorded 0 is accepted.
    return value.isVoid() ? fallback : static_cast<juce::int64> (value);
}

bool hasValidAudioInfo (const juce::ValueTree& asset)
{
    if (assetKind (asset) != "audio" || !hasAnyAudioInfo (asset))
        return true;
    if (!asset.hasProperty (ids::sampleRate) || static_cast<int> (asset[ids::sampleRate]) <= 0)
        return false;
    if (!asset.hasProperty (ids::channels) || static_cast<int> (asset[ids::channels]) <= 0)
        return false;
    if (readInt64OrDefault (asset[ids::frames], -1) < 0)
        return false;
    const auto duration =
        asset.hasProperty (ids::durationSec) ? static_cast<double> (asset[ids::durationSec]) : -1.0;
    // Written as >= so that a duration that is not a number fails as well, along with the -1.0
    // that stands for a missing one.
    return duration >= 0.0;
}

bool isValidAssetRecord (const juce::ValueTree& asset)
{
    const auto kind = assetKind (asset);
    if (kind != "audio" && kind != "midi" && kind != "image" && kind != "other")
        return false;
    if (!hasValidAudioInfo (asset))
        return false;

    const auto algo = asset[ids::hashAlgo].toString();
    const auto value = asset[ids::hashValue].toString();
    if (algo.isEmpty() && value.isEmpty())
        return true;
    // Half a digest is refused here, as is a wrong length: "md5" needs 32 digits, so 31 or 33 fail
    // before the characters are looked at.
    if (algo.isEmpty() || value.isEmpty() || value.length() != digestLength (algo))
        return false;
    return value.containsOnly ("0123456789abcdefABCDEF");
}

bool assetReferencesResolve (const juce::ValueTree& project)
{
    // Collected once up front, so each reference below costs one lookup instead of a walk over the
    // assets.
    std::set<juce::String> assetIds;
    for (const auto& asset : project.getChildWithName (ids::ASSETS))
        if (asset.hasType (ids::ASSET))
            assetIds.insert (asset[ids::id].toString());
    const auto exists = [&assetIds] (const juce::var& id) { return assetIds.count (id.toString()) > 0; };

    for (const auto& channel : project.getChildWithName (ids::CHANNELS))
    {
        const auto instrument = channel.getChildWithName (ids::INSTRUMENT);
        // A channel without an instrument gives an invalid tree, whose properties read as empty
        // text, so it passes. A sampler with no asset named passes too.
        const auto assetId = instrument[ids::asset].toString();
        if (channel.hasType (ids::CHANNEL) && instrument[ids::kind].toString() == "sampler" &&
            assetId.isNotEmpty() && !exists (assetId))
            return false;
    }

    for (const auto& track : project.getChildWithName (ids::ARRANGEMENT))
        for (const auto& item : track)
            if (item.hasType (ids::ITEM) && item[ids::itemType].toString() == "audio" &&
                (item[ids::ref].toString().isEmpty() || !exists (item[ids::ref])))
                return false;
    return true;
}
} // namespace mirelo
