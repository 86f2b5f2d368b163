#pragma once

#include "app/interchange/dawproject/tests/DawProjectTestSupport.h"
#include "app/project/document/ProjectDocument.h"

#include <memory>

namespace mirelo::testing
{
/** One export into a folder of its own, with both XML members read back through the
    framework's zip reader. */
struct ExportRun
{
    DawProjectExportResult result;
    juce::File file;
    juce::String projectText;
    juce::String metadataText;
    std::unique_ptr<juce::XmlElement> root;

    /** The first element with that tag and id attribute, searched depth first. */
    const juce::XmlElement* byId (const juce::String& id) const
    {
        return root == nullptr ? nullptr : findById (*root, id);
    }

    static const juce::XmlElement* findById (const juce::XmlElement& element, const juce::String& id)
    {
        if (element.getStringAttribute ("id") == id)
            return &element;
        for (const auto* child : element.getChildIterator())
            if (const auto* found = findById (*child, id))
                return found;
        return nullptr;
    }

    /** Every element with that tag, depth first. */
    juce::Array<const juce::XmlElement*> all (const juce::String& tag) const
    {
        juce::Array<const juce::XmlElement*> found;
        if (root != nullptr)
            collect (*root, tag, found);
        return found;
    }

    static void collect (const juce::XmlElement& element, const juce::String& tag,
                         juce::Array<const juce::XmlElement*>& found)
    {
        if (element.hasTagName (tag))
            found.add (&element);
        for (const auto* child : element.getChildIterator())
            collect (*child, tag, found);
    }
};

inline juce::String memberText (const juce::File& archive, const juce::String& name)
{
    juce::ZipFile zip (archive);
    const auto index = zip.getIndexOfFileName (name);
    if (index < 0)
        return {};
    std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (index));
    return stream == nullptr ? juce::String() : stream->readEntireStreamAsString();
}

inline ExportRun exportProject (const juce::ValueTree& project, const juce::File& projectFile = {},
                                juce::File destination = {})
{
    ExportRun run;
    if (destination == juce::File())
        destination = scratchFolder ("export").getChildFile ("song.dawproject");
    run.file = destination;
    dawproject::exportToFile (run.result, project, projectFile, destination, "0.3.0");
    if (run.result.ok)
    {
        run.projectText = memberText (destination, "project.xml");
        run.metadataText = memberText (destination, "metadata.xml");
        run.root = juce::parseXML (run.projectText);
    }
    return run;
}

/** xmllint's verdict on the text against one of the published schemas beside the tests. */
inline bool validatesAgainst (const juce::String& text, const juce::String& schema)
{
    const auto file = scratchFolder ("schema-check").getChildFile ("document.xml");
    file.replaceWithText (text);
    const auto xsd =
        juce::File (CORVANE_DAWPROJECT_TEST_TOOLS).getChildFile ("schemas").getChildFile (schema);
    return runTool ({ "xmllint", "--noout", "--schema", xsd.getFullPathName(), file.getFullPathName() });
}

inline void expectSchemaValid (const ExportRun& run)
{
    EXPECT_TRUE (validatesAgainst (run.projectText, "Project.xsd"));
    EXPECT_TRUE (validatesAgainst (run.metadataText, "MetaData.xsd"));
}

/** A track of its own strip, routed as the document routes it. */
inline juce::ValueTree stripOf (ProjectDocument& document, const juce::ValueTree& arrangeTrack)
{
    return document.getTree()
        .getChildWithName (ids::MIXER)
        .getChildWithProperty (ids::id, arrangeTrack[ids::mixer]);
}

/** A pattern of the given length holding one part for a new channel. */
inline juce::ValueTree addPatternWithPart (ProjectDocument& document, const juce::String& id,
                                           juce::int64 length, juce::ValueTree& part)
{
    auto pattern = document.addPattern (id, id, length, {});
    part = document.findOrAddPart (pattern, "ch-" + id);
    return pattern;
}
} // namespace mirelo::testing
