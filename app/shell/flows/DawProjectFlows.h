#pragma once

#include "app/shell/flows/FlowHost.h"

namespace mirelo
{
/** Whole projects to and from DAWproject archives as the user drives it: the choosers, the
    replace question, the background jobs with their progress, the unsaved-changes question
    before an import replaces the project, and the reports of what the format cannot carry.
    Message thread. */
class DawProjectFlows
{
public:
    /** exporting tells whether an audio export runs, which keeps these flows closed. */
    DawProjectFlows (FlowHost& host, std::function<bool()> exporting);

    void showDawProjectExportChooser();
    void startDawProjectExport (const juce::File& destination);
    void showDawProjectImportChooser();

    /** After an import was installed. */
    std::function<void()> onImported;

private:
    bool isIdle() const;
    void prepareImport (const juce::File& source);
    void installImport (const std::shared_ptr<PreparedDawProjectImportBatch>& batch);

    FlowHost& host;
    std::function<bool()> exporting;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DawProjectFlows)
};
} // namespace mirelo
