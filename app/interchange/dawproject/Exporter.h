#pragma once

#include "app/interchange/DawProjectInterop.h"
#include "app/project/timebase/MeterMap.h"
#include "app/project/timebase/TempoMap.h"

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace mirelo::dawproject
{
/** Orders ids by their UTF-8 bytes, so the written order does not depend on the locale. */
struct ByteOrder
{
    bool operator() (const juce::String& a, const juce::String& b) const noexcept
    {
        return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) < 0;
    }
};

/** Children gathered before they join their parent: the framework appends by walking the whole
    child list, which turns half a million notes quadratic, while prepending is immediate. */
class PendingChildren
{
public:
    juce::XmlElement& add (const juce::Identifier& tag)
    {
        elements.push_back (std::make_unique<juce::XmlElement> (tag));
        return *elements.back();
    }

    /** Makes them the children of a parent that has none yet, in the order added. */
    void moveInto (juce::XmlElement& parent)
    {
        jassert (parent.getNumChildElements() == 0);
        for (auto it = elements.rbegin(); it != elements.rend(); ++it)
            parent.prependChildElement (it->release());
        elements.clear();
    }

private:
    std::vector<std::unique_ptr<juce::XmlElement>> elements;
};

/** The state of one export: builds project.xml and metadata.xml from a read-only project tree,
    copies the verified media into spool files and writes the archive beside the destination
    before moving it into place. Every phase returns false with the sentence in the result's
    message; the first failure ends the export. One worker thread, one call. */
class Exporter
{
public:
    struct TrackEntry
    {
        juce::ValueTree arrangeTrack;
        juce::ValueTree strip;
        juce::String trackId;
        juce::String channelId;
        bool hasPatternItems = false;
        bool hasAudioItems = false;
    };

    struct BusEntry
    {
        juce::ValueTree strip;
        juce::String trackId;
        juce::String channelId;
    };

    struct MediaEntry
    {
        juce::ValueTree asset;
        juce::String memberName; ///< "audio/<base>.wav"
        juce::File spoolFile;    ///< empty until spooled
    };

    Exporter (DawProjectExportResult& result, const juce::ValueTree& project, const juce::File& projectFile,
              const juce::String& applicationVersion);

    /** Runs every phase and, when all pass, replaces the destination. */
    bool writeArchive (const juce::File& destination);

    bool assignIds();
    bool buildDocuments();
    bool spoolMedia();

    void writeTransport (juce::XmlElement& project);
    void writeStructure (juce::XmlElement& structure);
    /** parentPath: the name the import gives the enclosing bus track; empty at the top level. */
    void writeTrack (juce::XmlElement& parent, size_t entryIndex, const juce::String& parentPath);
    void writeBusTrack (juce::XmlElement& parent, const juce::String& stripId,
                        const juce::String& parentPath);
    void writeChannel (juce::XmlElement& track, const juce::ValueTree& strip, const juce::String& channelId,
                       const juce::String& role, bool forcedMute);
    bool writeArrangement (juce::XmlElement& project);
    bool writeNoteClip (juce::XmlElement& clips, const juce::ValueTree& item);
    bool writeAudioClip (juce::XmlElement& clips, const juce::ValueTree& item);
    MediaEntry* mediaEntryFor (const juce::String& assetId);
    void writeAutomationLanes (juce::XmlElement& lanes);
    void writeTimelineAutomation (juce::XmlElement& arrangement);

private:
    bool fail (const juce::String& sentence);
    juce::String beats (juce::int64 ticks) const;
    juce::String beats (double ticks) const;
    juce::String sendToOf (const juce::ValueTree& strip) const;
    void countInstruments();

    juce::ValueTree project;
    int ppq = 960;
    TempoMap tempoMap;
    MeterMap meterMap;
    juce::File projectFile;
    juce::String applicationVersion;
    DawProjectExportResult& result;
    std::unique_ptr<juce::XmlElement> projectDocument;
    std::unique_ptr<juce::XmlElement> metadataDocument;
    std::vector<TrackEntry> trackEntries;
    std::map<juce::String, BusEntry, ByteOrder> busMap;
    std::map<juce::String, juce::String> channelMap;
    std::map<juce::String, juce::String> volumeParameterMap;
    std::map<juce::String, juce::String> panParameterMap;
    std::set<juce::String> parameterBaseSet;
    std::map<juce::String, MediaEntry, ByteOrder> mediaMap;
    std::set<juce::String> memberNameSet;
    std::vector<std::unique_ptr<juce::TemporaryFile>> spoolFiles; ///< deleted with the exporter
    std::set<juce::String> swingPatternSet;
    juce::String masterStripId;
    const juce::String masterChannelId { "channel-master" };
    std::set<juce::String> writtenBuses;
    std::vector<bool> writtenTracks;
};
} // namespace mirelo::dawproject
