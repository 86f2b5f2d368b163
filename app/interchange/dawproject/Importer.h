#pragma once

#include "app/interchange/dawproject/ImportValues.h"
#include "app/interchange/dawproject/TimeBase.h"
#include "app/project/archive/ArchiveZipOpening.h"
#include "app/project/document/ProjectDocument.h"
#include "app/project/imports/FileJobResults.h"

#include <map>
#include <vector>

namespace mirelo::dawproject
{
/** Exact member name to entry index, directories left out. */
using MemberMap = std::map<juce::String, int>;

/** One Structure track, or a top-level mixer Channel that is not the master. */
struct ImportedTrack
{
    juce::String id;
    juce::String parentId;
    juce::String displayPath; ///< "Drums / Kick" when nested
    juce::String colour;
    juce::String contentType; ///< lower-cased
    bool isMaster = false;
    bool loaded = true;
    bool muted = false;
    bool isFolder = false;
    double gain = 0.0; ///< dB
    double pan = 0.0;  ///< -1 to 1
    juce::String groupBusId;
    juce::ValueTree arrangeTrack;
    juce::ValueTree audioArrangeTrack; ///< the second track of a hybrid notes and audio track
    juce::String channelId;
    int noteClipCount = 0;
};

enum class MixerParameterKind
{
    volume,
    pan
};

struct MixerParameterRef
{
    juce::String trackId;
    MixerParameterKind kind = MixerParameterKind::volume;
    bool isMaster = false;
};

/** An embedded WAV copied into the staging folder and registered as an asset. */
struct StagedAsset
{
    juce::String assetId;
    juce::File stagedFile;
    double sampleRate = 0.0;
    int channels = 0;
    juce::int64 frames = 0;
};

/** The state of one import: builds a fresh project in a private document while it walks the
    project XML. Every reading step returns false with the sentence in error; the first failure
    ends the import. One worker thread. */
class Importer
{
public:
    Importer (CheckedZipFile& archive, MemberMap members, juce::File stagingFolder, const juce::String& title,
              int progressTotal, FileJobProgress progress);

    bool importProject (const juce::XmlElement& root, PreparedDawProjectImportBatch& batch,
                        juce::String& error);

    double ticksToSeconds (double ticks) const { return timeBase.ticksToSeconds (ticks); }
    double secondsToTicks (double seconds) const { return timeBase.secondsToTicks (seconds); }
    double timeToTicks (const TimelineScope& scope, TimeUnit unit, double value) const
    {
        return timeBase.timeToTicks (scope, unit, value);
    }
    double durationToTicks (TimeUnit unit, double start, double duration) const
    {
        return timeBase.durationToTicks (unit, start, duration);
    }

    bool readTransport (const juce::XmlElement& project, juce::String& error);
    bool readTimelineAutomation (const juce::XmlElement& project, juce::String& error);
    bool readStructure (const juce::XmlElement& project, juce::String& error);
    bool readTrack (const juce::XmlElement& track, const juce::String& parentPath,
                    const juce::String& parentId, juce::String& error);
    bool readTimeline (const juce::XmlElement& element, TimelineScope scope, juce::String& error);
    bool readClip (const juce::XmlElement& clip, const TimelineScope& parent, juce::String& error);
    bool readWarps (const juce::XmlElement& warps, const TimelineScope& parent, juce::String& error);
    bool readNotes (const juce::XmlElement& notes, const TimelineScope& scope, juce::String& error);
    bool readAudio (const juce::XmlElement& audio, const TimelineScope& scope, juce::String& error);
    bool readPoints (const juce::XmlElement& points, const TimelineScope& scope, juce::String& error);
    bool stageEmbeddedAudio (const juce::String& path, StagedAsset& asset, juce::String& error);
    void reportAudioProgress (const juce::String& path);

    void applyStripSettings (const ImportedTrack& track, juce::ValueTree strip);
    juce::ValueTree createArrangeTrack (ImportedTrack& track, const juce::String& name, juce::ValueTree& slot,
                                        juce::String& error);
    juce::ValueTree ensureArrangeTrack (ImportedTrack& track, juce::String& error);
    juce::String ensureGroupBus (ImportedTrack& track, juce::String& error);
    juce::String sendTargetFor (ImportedTrack& track, juce::String& error);
    ImportedTrack* findTrack (const juce::String& id, juce::String& error);

    struct ImportedNote
    {
        double startTick = 0.0;
        double endTick = 0.0;
        int key = 0;
        int velocity = 1;
        int channel = 0;
    };

private:
    friend bool readChannel (Importer&, const juce::XmlElement*, ImportedTrack&, juce::String&);

    void registerTrack (ImportedTrack track);
    int stripCount() const;
    bool stripLimitReached (juce::String& error) const;
    bool readTempoAutomation (const juce::XmlElement& automation, juce::String& error);
    bool readTimeSignatureAutomation (const juce::XmlElement& automation, juce::String& error);
    juce::ValueTree audioTargetFor (ImportedTrack& track, juce::String& error);

    CheckedZipFile& archive;
    MemberMap members;
    juce::File stagingFolder;
    ProjectDocument document;
    ImportReport report;
    std::map<juce::String, ImportedTrack> tracks;
    std::map<juce::String, MixerParameterRef> parameters;
    juce::StringArray trackOrder;
    std::map<juce::String, StagedAsset> pathCache;
    std::map<juce::String, StagedAsset> contentMap;
    int progressTotal = 0;
    int progressDone = 0;
    FileJobProgress progress;
    juce::int64 decodedAudioBytes = 0;
    TimeBase timeBase;
    int numerator = 4;
    int denominator = 4;
    int clipsSeen = 0;
    int groupBusCounter = 0;
    int channelCounter = 0;
    int patternCounter = 0;
    int stagingCounter = 0;
    int assetCounter = 0;
};

/** The Channel's master flag, gain, pan, mute and devices into the record; registers its
    Volume and Pan ids for automation. No element: nothing to do. */
bool readChannel (Importer& importer, const juce::XmlElement* channel, ImportedTrack& track,
                  juce::String& error);

/** Gain in dB from a Volume element, -60 to +12; stays put without an element or value. */
bool readVolume (const juce::XmlElement* volume, double& gainDb, juce::String& error);

/** Pan from -1 to 1 from a Pan element; stays put without an element or value. */
bool readPan (const juce::XmlElement* pan, double& value, juce::String& error);
} // namespace mirelo::dawproject
