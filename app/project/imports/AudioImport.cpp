/*
 * Imports a set of staged WAV files as audio clips that all start at the same tick. importAudio
 * first runs through its checks, and the tree is written only after the last possible refusal,
 * under one undo transaction. The files are sorted; the first goes on the target track if there is
 * one, and the others each get a new track. Assets are matched by digest, so equal content is
 * stored and counted once. TimelineBudget carries the decoded size from the existing clips through
 * the new files to the result.
 */
#include "app/project/document/ArrangementNodes.h"
#include "app/project/document/ProjectDocument.h"
#include "app/project/media/StagedWavAsset.h"

#include <algorithm>
#include <limits>
#include <set>

namespace mirelo
{
namespace
{
constexpr int maxStrips = 64;
constexpr juce::int64 maxNewMediaBytes = 3221225472;  // the archive's content limit
constexpr juce::int64 maxTimelineBytes = 1073741824;  // decoded audio of the whole timeline
constexpr juce::int64 memoryWarningBytes = 805306368; // three quarters of that
constexpr juce::int64 bytesPerSample = 4;             // decoded as 32-bit floats

/** channels x frames x 4, or -1 when that passes the int64 range or the values make no sense. */
juce::int64 decodedBytes (juce::int64 channels, juce::int64 frames)
{
    if (channels < 1 || frames < 1 ||
        frames > std::numeric_limits<juce::int64>::max() / (channels * bytesPerSample))
        return -1;
    return channels * frames * bytesPerSample;
}

/** Running decoded-memory total that saturates just above the limit, so an oversized timeline
    leaves no room instead of wrapping. */
class TimelineBudget
{
public:
    // Expects a size of zero or more, which the caller checks. Both the addend and the sum are
    // capped at one byte past the limit, so no number of clips can overflow the total.
    void addExisting (juce::int64 bytes)
    {
        total = std::min (maxTimelineBytes + 1, total + std::min (bytes, maxTimelineBytes + 1));
    }

    bool tryAdd (juce::int64 bytes)
    {
        // A total at the limit or one past it leaves room 0, not a negative number. A size that
        // fills the room exactly is accepted, and the -1 from decodedBytes is refused.
        const auto room = total >= maxTimelineBytes ? 0 : maxTimelineBytes - total;
        if (bytes < 0 || bytes > room)
            return false;
        total += bytes;
        return true;
    }

    juce::int64 bytes() const noexcept { return total; }

private:
    juce::int64 total = 0;
};

// ValueTree's == compares the underlying node, so a track in another document or one already
// removed fails even if its content is equal.
bool isImportTarget (const juce::ValueTree& project, const juce::ValueTree& track)
{
    return track.hasType (ids::ARRTRACK) && track.getRoot() == project &&
           track.getParent().hasType (ids::ARRANGEMENT);
}

bool isStripWithRole (const juce::ValueTree& strip, std::initializer_list<const char*> roles)
{
    if (!strip.isValid())
        return false;
    const auto role = strip[ids::role].toString();
    return std::any_of (roles.begin(), roles.end(), [&role] (const char* r) { return role == r; });
}

juce::String invalidFileMessage (const StagedWavFile& file)
{
    if (file.displayName.trim().isNotEmpty())
        return file.displayName + ": the prepared WAV import is invalid.";
    return "A prepared WAV import is invalid.";
}

// Sorts by display name without regard to case, then by path. This order decides which file gets
// the target track and how the new tracks follow each other.
void sortForImport (std::vector<StagedWavFile>& files)
{
    std::stable_sort (files.begin(), files.end(),
                      [] (const StagedWavFile& a, const StagedWavFile& b)
                      {
                          if (const int byName = a.displayName.compareIgnoreCase (b.displayName); byName != 0)
                              return byName < 0;
                          return a.file.getFullPathName().compareIgnoreCase (b.file.getFullPathName()) < 0;
                      });
}

/** Decoded bytes of the clips already on the timeline, each asset once; false when an asset a
    clip plays cannot be measured. */
bool countExistingTimeline (const juce::ValueTree& project, TimelineBudget& budget,
                            std::set<juce::String>& counted)
{
    const auto assets = project.getChildWithName (ids::ASSETS);
    for (const auto& track : project.getChildWithName (ids::ARRANGEMENT))
    {
        for (const auto& item : track)
        {
            const auto ref = item[ids::ref].toString();
            // The insert has to come last: the earlier tests cut the condition short, so only ids
            // that audio clips play enter the set. A second clip of the same asset is skipped
            // here.
            if (!item.hasType (ids::ITEM) || item[ids::itemType].toString() != "audio" || ref.isEmpty() ||
                !counted.insert (ref).second)
                continue;
            const auto asset = childWithId (assets, ids::ASSET, ref);
            const auto frames = asset.getProperty (ids::frames);
            const auto channels = asset.getProperty (ids::channels);
            // An unknown size makes the whole count fail, as a total without it would be too low.
            if (!asset.isValid() || frames.isVoid() || channels.isVoid())
                return false;
            const auto channelCount = static_cast<juce::int64> (channels);
            if (channelCount != 1 && channelCount != 2)
                return false;
            const auto bytes = decodedBytes (channelCount, static_cast<juce::int64> (frames));
            if (bytes < 0)
                return false;
            budget.addExisting (bytes);
        }
    }
    return true;
}
} // namespace

void ProjectDocument::importAudio (AudioImportResult& result, std::vector<StagedWavFile>& files,
                                   juce::ValueTree targetTrack, juce::int64 startTick,
                                   const juce::String& transactionName)
{
    result = {};
    // Takes the files over before any check, so the caller's vector is empty afterwards even when
    // the import is refused.
    auto staged = std::move (files);
    files.clear();

    auto refuse = [&result] (const juce::String& sentence) { result.error = sentence; };

    if (staged.empty())
        return refuse ("The audio import contains no WAV files.");
    if (startTick < 0)
        return refuse ("Audio clips cannot start before the song.");
    const bool hasTarget = targetTrack.isValid();
    if (hasTarget && !isImportTarget (tree, targetTrack))
        return refuse ("The target Arrange track is no longer part of this project.");
    for (const auto& file : staged)
        if (!isValidStagedWav (file))
            return refuse (invalidFileMessage (file));

    const int existingStrips = tree.getChildWithName (ids::MIXER).getNumChildren();
    // A target track already has its strip, so one file fewer needs a new one.
    const auto newStrips = static_cast<int> (staged.size()) - (hasTarget ? 1 : 0);
    // With 60 strips, four more fit: five files with a target pass, five without one don't. The
    // min keeps the room at 0 for a mixer already past 64, where a single file on a target still
    // passes.
    if (newStrips > maxStrips - std::min (existingStrips, maxStrips))
        return refuse ("Audio import would exceed the 64-strip mixer limit.");

    sortForImport (staged);

    auto outputId = findMasterStripId (tree);
    if (hasTarget)
    {
        // New tracks send to the same output as the target's strip. That takes a valid chain: the
        // track's strip must have the role "track" and send to a master or bus.
        const auto strip = findMixTrack (tree, targetTrack[ids::mixer].toString());
        const auto output = isStripWithRole (strip, { "track" })
                                ? findMixTrack (tree, strip[ids::sendTo].toString())
                                : juce::ValueTree();
        if (!isStripWithRole (output, { "master", "bus" }))
            return refuse ("The target Arrange track has no valid mixer route.");
        outputId = output[ids::id].toString();
    }
    // Without a target this is the one check of the master strip found above.
    if (!isStripWithRole (findMixTrack (tree, outputId), { "master", "bus" }))
        return refuse ("Audio tracks have no valid mixer output.");

    TimelineBudget budget;
    std::set<juce::String> countedAssets;
    // Runs before the new files are counted and fills countedAssets, so a file whose asset is
    // already on the timeline isn't charged again below.
    if (!countExistingTimeline (tree, budget, countedAssets))
        return refuse ("The existing audio timeline memory use cannot be estimated safely.");

    const auto assets = tree.getChildWithName (ids::ASSETS);
    std::set<juce::String> seenDigests;
    juce::int64 newMediaBytes = 0;
    for (const auto& file : staged)
    {
        // Two files with the same digest become one asset, so the second adds neither media nor
        // decoded bytes.
        const auto digest = file.sha256.toLowerCase();
        if (!seenDigests.insert (digest).second)
            continue;
        const auto bytes = decodedBytes (file.channels, file.frames);
        if (const auto existing = findAudioAssetBySha256 (assets, digest); existing.isValid())
        {
            // An asset that exists but isn't played by a clip yet still adds decoded memory. It
            // adds no media, as its file is already part of the project.
            if (!countedAssets.insert (existing[ids::id].toString()).second)
                continue;
        }
        else
        {
            newMediaBytes += file.file.getSize();
            if (newMediaBytes > maxNewMediaBytes)
                return refuse ("The WAV set exceeds the 3 GiB KRV container limit.");
        }
        if (!budget.tryAdd (bytes))
            return refuse ("Import would exceed the 1 GiB decoded audio timeline limit.");
    }

    // No refusal follows from here on, so a failed import doesn't leave a half-filled transaction.
    undoManager->beginNewTransaction (transactionName.trim().isNotEmpty() ? transactionName : "Import audio");
    auto arrangement = getOrCreateChild (tree, ids::ARRANGEMENT);
    auto assetList = getOrCreateChild (tree, ids::ASSETS);
    // New tracks go directly below the target: with the target at child 2 they take 3, 4 and so
    // on. -1 means there is no target and each is appended at the end.
    int nextTrackIndex = hasTarget ? arrangement.indexOf (targetTrack) + 1 : -1;
    for (size_t i = 0; i < staged.size(); ++i)
    {
        const auto& file = staged[i];
        const auto digest = file.sha256.toLowerCase();
        // Searches the live list for every file, so a repeated digest finds the asset added a
        // moment ago and gets a second clip on it.
        auto asset = findAudioAssetBySha256 (assetList, digest);
        if (!asset.isValid())
        {
            asset = makeAssetFromStagedWav (makeUniqueAssetId (assetList, digest), file);
            assetList.appendChild (asset, undo());
            ++result.assetsAdded;
        }

        auto track = targetTrack;
        if (i > 0 || !hasTarget)
        {
            auto name = file.displayName.trim();
            // With three children in the arrangement, an unnamed file's track becomes "Audio 4".
            if (name.isEmpty())
                name = "Audio " + juce::String (arrangement.getNumChildren() + 1);
            const int index = nextTrackIndex >= 0 ? nextTrackIndex++ : arrangement.getNumChildren();
            track = insertArrangeTrack (name, outputId, index);
            ++result.tracksAdded;
        }
        // createdClips follows the sorted order, not the order the caller passed in.
        result.createdClips.push_back (
            addAudioClip (track, asset[ids::id].toString(), startTick, 0, file.frames, 0.0));
    }

    result.applied = true;
    // Covers the clips that were there before as well as the new ones, so the warning can be set
    // by a small import into a large timeline.
    result.timelineBytes = budget.bytes();
    result.memoryWarning = result.timelineBytes >= memoryWarningBytes;
}
} // namespace mirelo
