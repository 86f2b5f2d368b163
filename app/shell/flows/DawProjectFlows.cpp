/*
 * Drives export and import as chains of callbacks: a chooser, a question to the user, a background
 * job and a report. The host's file-job flag is raised before a chooser opens and lowered when the
 * job ends or the user backs out, so it spans the gaps between callbacks. Callbacks hold a weak
 * reference and do nothing once this object is gone. An import replaces the project only after its
 * batch is ready, the generation still matches and the discard question has been passed.
 */
#include "app/shell/flows/DawProjectFlows.h"

namespace mirelo
{
DawProjectFlows::DawProjectFlows (FlowHost& hostToUse, std::function<bool()> exportRunning)
    : host (hostToUse)
    , exporting (std::move (exportRunning))
{
}

bool DawProjectFlows::isIdle() const
{
    // An unset exporting callback counts as no export running.
    return host.isIdleForFiles (exporting && exporting());
}

void DawProjectFlows::showDawProjectExportChooser()
{
    if (!isIdle())
        return;
    // The chooser answers later, so the flag has to be up before it opens; otherwise a second flow
    // could pass isIdle in the meantime. An empty answer lowers it again in chooseForFileJob.
    host.setFileJob (true);
    auto name = juce::File::createLegalFileName (host.controller.getProjectTitle()).trim();
    // A title can be left with nothing once illegal characters and outer spaces are gone, and the
    // proposal would then be a bare extension.
    if (name.isEmpty())
        name = "Untitled";
    FileChooserRequest request;
    request.title = "Export DAWproject";
    request.start = host.startFolder().getChildFile (name + ".dawproject");
    request.patterns = "*.dawproject";
    request.saving = true;
    host.chooseForFileJob (request,
                           [weak = juce::WeakReference<DawProjectFlows> (this)] (juce::File chosen)
                           {
                               if (weak == nullptr)
                                   return;
                               // The extension is settled before the replace question, so the file
                               // asked about is the file written: "Song" and "Song.wav" both
                               // become "Song.dawproject".
                               const auto destination = chosen.withFileExtension (".dawproject");
                               weak->host.confirmReplace (
                                   destination, "Replace DAWproject?",
                                   "This DAWproject already exists:\n" + destination.getFullPathName() +
                                       "\n\nReplace it only after the new export completes?",
                                   [weak, destination]
                                   {
                                       if (weak != nullptr)
                                           weak->startDawProjectExport (destination);
                                   },
                                   [weak]
                                   {
                                       // Cancel ends the flow here, so the flag must drop or
                                       // isIdle would go on refusing new flows.
                                       if (weak != nullptr)
                                           weak->host.setFileJob (false);
                                   });
                           });
}

// Neither checks for idleness nor asks about replacing; a caller that skips the chooser has to
// settle both beforehand.
void DawProjectFlows::startDawProjectExport (const juce::File& destination)
{
    host.status ("Exporting DAWproject...");
    host.controller.exportDawProjectAsync (
        destination,
        [weak = juce::WeakReference<DawProjectFlows> (this), destination] (DawProjectExportResult result)
        {
            if (weak == nullptr)
                return;
            auto& h = weak->host;
            // Lowered before the result is examined, so failure and success both release it.
            h.setFileJob (false);
            if (!result.ok)
            {
                h.warn ("DAWproject export failed", result.message);
                return;
            }
            const auto summary = result.report.describe();
            const auto omitted = result.report.describeNotRepresented();
            h.status (summary + " Saved " + destination.getFileName() + "." +
                      (omitted.isNotEmpty() ? " " + omitted : juce::String()));
            // Omissions get a dialog as well as their place in the status text, so the user has to
            // acknowledge them.
            if (omitted.isNotEmpty())
                h.dialogs().showMessageBox (h.parent.getComponent(), ProjectDialogs::Icon::information,
                                            "DAWproject exported with omissions", summary + "\n\n" + omitted,
                                            { "OK" }, nullptr);
        });
}

void DawProjectFlows::showDawProjectImportChooser()
{
    if (!isIdle())
        return;
    host.setFileJob (true);
    FileChooserRequest request;
    request.title = "Import DAWproject";
    request.start = host.startFolder();
    request.patterns = "*.dawproject";
    host.chooseForFileJob (request,
                           [weak = juce::WeakReference<DawProjectFlows> (this)] (juce::File chosen)
                           {
                               if (weak != nullptr)
                                   weak->prepareImport (chosen);
                           });
}

// Expects the file-job flag to be up already. The first callback only reports progress; the second
// receives the batch and either ends the flow or passes it on to the discard question.
void DawProjectFlows::prepareImport (const juce::File& source)
{
    host.status ("Reading DAWproject: " + source.getFileName());
    auto weak = juce::WeakReference<DawProjectFlows> (this);
    host.controller.prepareDawProjectImportAsync (
        source,
        [weak] (int done, int total, const juce::String& name)
        {
            if (weak != nullptr)
                weak->host.status ("Reading DAWproject audio " + juce::String (done) + " of " +
                                   juce::String (total) + ": " + name);
        },
        [weak] (PreparedDawProjectImportBatch prepared)
        {
            if (weak == nullptr)
                return;
            auto& h = weak->host;
            if (prepared.error.isNotEmpty())
            {
                h.setFileJob (false);
                h.warn ("DAWproject import failed", prepared.error);
                return;
            }
            // The user can edit or switch projects while the archive is being read. A batch
            // carrying generation 7 is dropped if the controller has reached 8.
            if (prepared.generation != h.controller.getGeneration())
            {
                h.setFileJob (false);
                h.status ("DAWproject import cancelled because the project changed.");
                return;
            }
            // The callback must be copyable to fit a std::function, so its copies share one batch
            // through the pointer.
            auto batch = std::make_shared<PreparedDawProjectImportBatch> (std::move (prepared));
            // The flag stays up while the question is open. Going ahead lowers it in
            // installImport, and declining lowers it in the second callback.
            h.controller.maybeDiscardThen (
                h.parent.getComponent(),
                [weak, batch]
                {
                    if (weak != nullptr)
                        weak->installImport (batch);
                },
                [weak]
                {
                    if (weak == nullptr)
                        return;
                    weak->host.setFileJob (false);
                    weak->host.status ("DAWproject import cancelled.");
                });
        });
}

void DawProjectFlows::installImport (const std::shared_ptr<PreparedDawProjectImportBatch>& batch)
{
    // Both texts must be taken before the batch is moved into the controller, as its report may
    // not be read afterwards.
    const auto summary = batch->report.describe();
    const auto omitted = batch->report.describeNotRepresented();
    juce::String error;
    const bool ok = host.controller.applyDawProjectImport (std::move (*batch), error);
    host.setFileJob (false);
    if (!ok)
    {
        host.warn ("DAWproject import failed", error);
        return;
    }
    // Runs only after a successful import and before the status is posted, so the import's summary
    // is not overwritten by a status the callback sets.
    if (onImported)
        onImported();
    host.status (summary + (omitted.isNotEmpty() ? " " + omitted : juce::String()));
    if (omitted.isNotEmpty())
        host.dialogs().showMessageBox (host.parent.getComponent(), ProjectDialogs::Icon::information,
                                       "DAWproject imported with omissions", summary + "\n\n" + omitted,
                                       { "OK" }, nullptr);
}
} // namespace mirelo
