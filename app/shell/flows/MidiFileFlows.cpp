/*
 * Runs MIDI export and import from the first dialog to the final status text, with the host's
 * file-job flag raised along the way. Export passes from the options dialog through the file
 * chooser and the replace question to a background write. Import passes from a chooser or a drop
 * through a background read to a dialog, and only then edits the document. The steps are joined by
 * callbacks holding weak references, so a callback that arrives after this object is gone does
 * nothing. A path that ends a flow has to lower the flag, and the entry points test isIdle before
 * raising it.
 */
#include "app/shell/flows/MidiFileFlows.h"

#include "app/project/document/ProjectIds.h"
#include "app/project/imports/PreparedImports.h"

namespace mirelo
{
namespace
{
// Appends a plain "s" for any count but one: 1 gives "1 track", 0 gives "0 tracks". It suits only
// nouns with a regular plural.
juce::String counted (juce::int64 count, const juce::String& noun)
{
    return juce::String (count) + " " + noun + (count == 1 ? "" : "s");
}

juce::String labelOf (const juce::ValueTree& pattern)
{
    // The id stands in only when the name property is absent. A name that is present but empty
    // comes back empty, so callers must cope with an empty label.
    return pattern.hasProperty (ids::name) ? pattern[ids::name].toString() : pattern[ids::id].toString();
}
} // namespace

MidiFileFlows::MidiFileFlows (FlowHost& hostToUse, std::function<bool()> exportRunning)
    : host (hostToUse)
    , exporting (std::move (exportRunning))
{
}

MidiFileFlows::~MidiFileFlows() = default;

bool MidiFileFlows::isIdle() const
{
    // An unset callback counts as no export running. Testing it first matters, because calling an
    // empty std::function throws.
    return host.isIdleForFiles (exporting && exporting());
}

// Looks the selected id up in the live tree on each call, so a pattern deleted since it was
// selected gives an invalid tree. Reading a property of an invalid tree yields an empty value,
// which lets callers take the id without a check.
juce::ValueTree MidiFileFlows::selectedPattern() const
{
    const auto id = host.selectedPatternId ? host.selectedPatternId() : juce::String();
    if (id.isEmpty())
        return {};
    for (const auto& pattern : host.controller.getDocument().getTree().getChildWithName (ids::PATTERNS))
        if (pattern.hasType (ids::PATTERN) && pattern[ids::id].toString() == id)
            return pattern;
    return {};
}

void MidiFileFlows::showMidiExportOptions (bool preferPattern, bool preferSong)
{
    if (!isIdle())
        return;
    const auto pattern = selectedPattern();
    const auto patternId = pattern[ids::id].toString();
    const auto label = pattern.isValid() ? labelOf (pattern) : juce::String();
    const auto& document = host.controller.getDocument();
    // The meter at position 0 sets one bar length for the whole dialog, and the same value later
    // turns the chosen bars into ticks.
    const auto barTicks = MidiFileInterop::ticksPerBar (document.getPpq(), document.numeratorAt (0),
                                                        document.denominatorAt (0));

    FlowHost::PianoRollSelection selection;
    if (pattern.isValid() && host.pianoRollSelection)
    {
        selection = host.pianoRollSelection();
        // Note indices mean something only inside their own pattern. A selection left over from
        // another pattern is dropped, or the export would pick unrelated notes.
        if (selection.patternId != patternId)
            selection = {};
    }

    MidiExportContext context;
    context.patternName = label;
    context.barCount =
        pattern.isValid()
            ? MidiFileInterop::barCount (static_cast<juce::int64> (pattern[ids::length]), barTicks)
            : 0;
    context.selectedNoteCount = static_cast<juce::int32> (selection.notes.size());
    const bool patternFirst = preferPattern || (host.patternViewActive && host.patternViewActive()) ||
                              (host.playbackMode && host.playbackMode() == PlaybackMode::PAT);
    // Scope 0 is the song, 1 the whole pattern, 2 a bar range and 3 the selected notes. With the
    // pattern view active and five notes selected the dialog opens on 3, with none selected on 1.
    // With preferSong, or without a valid pattern, it opens on 0.
    context.initialScope =
        pattern.isValid() && !preferSong && patternFirst ? (selection.notes.empty() ? 1 : 3) : 0;

    host.setFileJob (true);
    auto weak = juce::WeakReference<MidiFileFlows> (this);
    // The callback copies the bar length, selection, id and label, so the export follows what was
    // selected when the dialog opened even if the selection changes afterwards.
    exportDialog = std::make_unique<MidiExportDialog> (
        context,
        [weak, barTicks, selection, patternId, label] (const MidiExportChoices& choices)
        {
            if (weak == nullptr)
                return;
            MidiExportOptions options;
            options.timing = choices.asPlayed ? MidiExportTiming::AsPlayed : MidiExportTiming::AsWritten;
            options.includeMutedParts = choices.includeMutedParts;
            if (choices.scope == 2)
            {
                // Bars count from 1 and the last one is included. With 3840 ticks to a bar, bars 3
                // to 4 give 7680 to 15360, and 15360 is where bar 5 begins.
                options.rangeStartTicks = barTicks * (choices.fromBar - 1);
                options.rangeEndTicks = barTicks * choices.toBar;
            }
            if (choices.scope == 3)
            {
                options.selectionChannelId = selection.channelId;
                options.selectedNoteIndices = selection.notes;
            }
            // False keeps the file-job flag up, since the chooser comes next in the same flow.
            weak->closeExportDialog (false);
            const bool song = choices.scope == 0;
            // Posted after the message that destroys the dialog, and messages run in order, so the
            // dialog is gone by the time the chooser opens.
            juce::MessageManager::callAsync (
                [weak, song, patternId, label, options]
                {
                    // A song export passes an empty pattern id and takes its suggested file name
                    // from the project title.
                    if (weak != nullptr)
                        weak->chooseMidiExportDestination (
                            song, song ? juce::String() : patternId,
                            song ? weak->host.controller.getProjectTitle() : label, options);
                });
        },
        [weak]
        {
            if (weak != nullptr)
                weak->closeExportDialog (true);
        });
}

// endFlow is true when the user cancels, which also ends the file job. It is false when another
// step follows that still needs the flag.
void MidiFileFlows::closeExportDialog (bool endFlow)
{
    // Never deleted inside its own button handler.
    juce::MessageManager::callAsync (
        [weak = juce::WeakReference<MidiFileFlows> (this), endFlow]
        {
            if (weak == nullptr)
                return;
            weak->exportDialog.reset();
            if (endFlow)
                weak->host.setFileJob (false);
        });
}

void MidiFileFlows::chooseMidiExportDestination (bool song, const juce::String& patternId,
                                                 const juce::String& suggestedName,
                                                 const MidiExportOptions& options)
{
    auto name = juce::File::createLegalFileName (suggestedName).trim();
    if (name.isEmpty())
        name = song ? "Song" : "Pattern";
    FileChooserRequest request;
    request.title = "Export MIDI";
    request.start = host.startFolder().getChildFile (name + ".mid");
    request.patterns = "*.mid";
    request.saving = true;
    host.chooseForFileJob (
        request,
        [weak = juce::WeakReference<MidiFileFlows> (this), song, patternId, options] (juce::File chosen)
        {
            if (weak == nullptr)
                return;
            // The extension is forced before the replace question, so the question concerns the
            // file that will really be written. A typed "take.wav" is checked and written as
            // "take.mid".
            const auto destination = chosen.withFileExtension (".mid");
            weak->host.confirmReplace (
                destination, "Replace MIDI file?",
                "This MIDI file already exists:\n" + destination.getFullPathName() +
                    "\n\nReplace it only after the new export completes?",
                [weak, song, patternId, destination, options]
                {
                    if (weak != nullptr)
                        weak->startMidiExport (song, patternId, destination, options);
                },
                [weak]
                {
                    // Declining to replace ends the flow here, so the flag must come down or later
                    // flows would find the host busy.
                    if (weak != nullptr)
                        weak->host.setFileJob (false);
                });
        });
}

void MidiFileFlows::startMidiExport (bool song, const juce::String& patternId, const juce::File& destination,
                                     const MidiExportOptions& options)
{
    host.status (juce::String ("Exporting ") + (song ? "song" : "pattern") + " MIDI...");
    host.controller.exportMidiAsync (
        song, patternId, destination, options,
        [weak = juce::WeakReference<MidiFileFlows> (this), destination] (MidiFileIoResult result)
        {
            if (weak == nullptr)
                return;
            // The flag is lowered before either report, so success and failure both leave the host
            // free for the next file job.
            weak->host.setFileJob (false);
            if (result.ok)
                weak->host.status ("Exported " + counted (result.noteCount, "MIDI note") + " to " +
                                   destination.getFileName() + ".");
            else
                weak->host.warn ("MIDI export failed", result.message);
        });
}

void MidiFileFlows::showMidiImportChooser (bool intoOpenPattern)
{
    if (!isIdle())
        return;
    // Kept in a member because the chooser and the background read both finish later.
    // showMidiImportDialog reads it and closeImportDialog clears it. It is set after the idle
    // test, so a refused call can't alter a flow already running.
    intoOpenPatternPreferred = intoOpenPattern;
    host.setFileJob (true);
    FileChooserRequest request;
    request.title = "Import MIDI";
    request.start = host.startFolder();
    request.patterns = "*.mid;*.midi";
    host.chooseForFileJob (request,
                           [weak = juce::WeakReference<MidiFileFlows> (this)] (juce::File chosen)
                           {
                               if (weak != nullptr)
                                   weak->startMidiImport (chosen);
                           });
}

juce::File MidiFileFlows::firstMidiFile (const juce::StringArray& paths)
{
    for (const auto& path : paths)
    {
        const juce::File file (path);
        if (file.hasFileExtension ("mid") || file.hasFileExtension ("midi"))
            return file;
    }
    return {};
}

// True means that reading has begun, not that the import worked; later errors are reported through
// the host. Files after the first match are ignored.
bool MidiFileFlows::importDroppedFiles (const juce::StringArray& paths)
{
    const auto file = firstMidiFile (paths);
    if (!isIdle() || file == juce::File())
        return false;
    host.setFileJob (true);
    startMidiImport (file);
    return true;
}

void MidiFileFlows::startMidiImport (const juce::File& source)
{
    host.status ("Reading MIDI: " + source.getFileName());
    host.controller.prepareMidiImportAsync (
        source,
        [weak = juce::WeakReference<MidiFileFlows> (this),
         name = source.getFileName()] (PreparedMidiImportBatch batch)
        {
            if (weak == nullptr)
                return;
            auto& h = weak->host;
            // A read error is reported before the generation is compared. Both exits lower the
            // flag, while the success path leaves it up for the dialog.
            if (batch.error.isNotEmpty())
            {
                h.setFileJob (false);
                h.warn ("MIDI import failed", batch.error);
            }
            else if (batch.generation != h.controller.getGeneration())
            {
                h.setFileJob (false);
                h.status ("MIDI import cancelled because the project changed.");
            }
            else
                weak->showMidiImportDialog (batch.parsed, name, batch.generation);
        });
}

// Gathers the project's meter, tempo, channels and open pattern into a context for the dialog.
// Without a selected pattern the open pattern's id and name stay empty.
void MidiFileFlows::showMidiImportDialog (const PreparedMidiImport& parsed, const juce::String& fileName,
                                          juce::int64 generation)
{
    const auto& document = host.controller.getDocument();
    const auto pattern = selectedPattern();
    MidiImportContext context;
    context.sourceName = fileName;
    context.openPatternId = pattern[ids::id].toString();
    context.openPatternName = pattern.isValid() ? labelOf (pattern) : juce::String();
    context.selectedChannelId = host.selectedChannelId ? host.selectedChannelId() : juce::String();
    context.ppq = document.getPpq();
    context.numerator = document.numeratorAt (0);
    context.denominator = document.denominatorAt (0);
    context.bpm = document.getBpm();
    for (const auto& channel : document.getTree().getChildWithName (ids::CHANNELS))
    {
        if (!channel.hasType (ids::CHANNEL))
            continue;
        const auto id = channel[ids::id].toString();
        // A channel counts as having an instrument when it holds a plugin or names an asset. A
        // channel without an INSTRUMENT child reads as an empty kind, so only its asset decides.
        const bool hasInstrument =
            channel.getChildWithName (ids::INSTRUMENT)[ids::kind].toString() == "plugin" ||
            channel[ids::asset].toString().isNotEmpty();
        context.channels.push_back (
            { id, channel.hasProperty (ids::name) ? channel[ids::name].toString() : id, hasInstrument });
    }
    // The open pattern is preferred only if there is one, whatever the caller asked for.
    context.preferOpenPattern = pattern.isValid() && (intoOpenPatternPreferred ||
                                                      (host.patternViewActive && host.patternViewActive()));

    // The dialog is handed this copy and finishMidiImport reads it again, so it has to outlive the
    // callback that delivered the parsed file.
    prepared = std::make_shared<PreparedMidiImport> (parsed);
    auto weak = juce::WeakReference<MidiFileFlows> (this);
    importDialog = std::make_unique<MidiImportDialog> (
        *prepared, context,
        [weak, generation] (const MidiImportChoices& choices)
        {
            if (weak != nullptr)
                weak->finishMidiImport (choices, generation);
        },
        [weak]
        {
            if (weak == nullptr)
                return;
            weak->host.status ("MIDI import cancelled.");
            weak->closeImportDialog();
        });
}

// Ends an import flow. The work is posted because the callers run inside the dialog's own
// callbacks, where deleting it would destroy the code still executing.
void MidiFileFlows::closeImportDialog()
{
    juce::MessageManager::callAsync (
        [weak = juce::WeakReference<MidiFileFlows> (this)]
        {
            if (weak == nullptr)
                return;
            // The dialog goes before the data it was given, and the flag comes down last, once no
            // trace of this import remains.
            weak->importDialog.reset();
            weak->prepared.reset();
            weak->intoOpenPatternPreferred = false;
            weak->host.setFileJob (false);
        });
}

// Applies the user's choices. A failure shows its message over the dialog and returns with dialog,
// data and flag kept, so the user can change the choices and try again. Success or a changed
// project closes the flow.
void MidiFileFlows::finishMidiImport (const MidiImportChoices& choices, juce::int64 generation)
{
    if (prepared == nullptr)
        return;
    // The project may have changed while the dialog was open, and the pattern and channel ids
    // chosen there would then belong to an older state.
    if (generation != host.controller.getGeneration())
    {
        host.status ("MIDI import cancelled because the project changed.");
        closeImportDialog();
        return;
    }
    auto& document = host.controller.getDocument();
    const auto meter = MidiFileInterop::importMeterMap (prepared->meterChanges, document.getPpq(),
                                                        document.numeratorAt (0), document.denominatorAt (0));
    const auto range = MidiFileInterop::clipImportRange (choices, choices.fromBar, choices.toBar, meter,
                                                         prepared->lengthTicks);
    const auto failed = [this] (const juce::String& message)
    {
        host.dialogs().showMessageBox (importDialog.get(), ProjectDialogs::Icon::warning,
                                       "MIDI import failed", message, { "OK" }, nullptr);
    };
    PreparedMidiImport batch;
    juce::String error;
    // Each attempt fills a fresh batch, so nothing from a failed try carries into the next.
    if (!MidiFileInterop::applyImportChoices (*prepared, range, batch, error))
        return failed (error);

    // Without an open pattern view the choice to import into the pattern is dropped, and the
    // destination's pattern id stays empty.
    const auto target = choices.intoOpenPattern && host.hasPatternView && host.hasPatternView()
                            ? selectedPattern()
                            : juce::ValueTree();
    // Streams without notes in the range are gone; each kept one carries its index in the file.
    juce::StringArray destinations;
    for (const auto& stream : batch.streams)
    {
        const auto index = static_cast<size_t> (stream.index);
        // If stream 1 of three has no notes in the range, the batch holds indices 0 and 2 and
        // takes choices 0 and 2, not 0 and 1. An index beyond the choices gives an empty
        // destination.
        destinations.add (index < choices.destinations.size() ? choices.destinations[index] : juce::String());
    }
    MidiImportDestination destination;
    destination.patternId = target[ids::id].toString();
    destination.channelIds = destinations;
    destination.extendPattern = choices.extendPattern;
    // Must be taken before the import, because assignImportedInstruments finds the new channels by
    // their absence from this list.
    juce::StringArray previousChannels;
    for (const auto& channel : document.getTree().getChildWithName (ids::CHANNELS))
        previousChannels.add (channel[ids::id].toString());
    const int childrenBefore = target.getNumChildren();

    const auto result = document.applyMidiImport (batch, destination, error);
    if (!result.isValid())
        return failed (error);

    // Only the first tempo of the batch is used, and only after the notes went in, so a failed
    // import leaves the tempo alone.
    if (choices.setProjectTempo && !batch.tempoChanges.empty())
        document.setBpm (batch.tempoChanges.front().bpm);
    const auto instruments =
        host.assignImportedInstruments
            ? host.assignImportedInstruments (batch.streams, destinations, previousChannels)
            : juce::String();
    if (host.hasPatternView && host.hasPatternView() && result.getNumChildren() > 0 &&
        host.showImportedPattern)
    {
        // Shows the first stream's chosen channel. Otherwise it uses the child at the old child
        // count, which is the first one appended: with 12 children before, that is index 12. The
        // jmin keeps the index valid if none were added.
        const auto channel =
            destinations.size() > 0 && destinations[0].isNotEmpty()
                ? destinations[0]
                : result.getChild (juce::jmin (childrenBefore, result.getNumChildren() - 1))[ids::channel]
                      .toString();
        host.showImportedPattern (result[ids::id].toString(), channel);
    }
    auto text = "Imported " + counted (batch.noteCount, "MIDI note") + " from " +
                counted (static_cast<juce::int64> (batch.streams.size()), "track") + " into " +
                result[ids::name].toString() + ".";
    const auto skipped = MidiFileInterop::describeSkippedEvents (batch.skipped);
    if (skipped.isNotEmpty())
        text << " Not imported: " << skipped << ".";
    if (instruments.isNotEmpty())
        text << " " << instruments;
    host.status (text);
    closeImportDialog();
}
} // namespace mirelo
