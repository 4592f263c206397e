// What the Find and Manage window hands its results to in subsystems built above the
// contacts library: the compose windows (new messages to the contacts found, opening
// an Outbox or Draft message, replies and forwards) and the export wizard. Each is
// an interface with a null default (not available: the request does nothing) in place
// until the owning subsystem installs its own; the application's main window installs
// both when it is made, before any Find and Manage window can open. UI thread.
#pragma once

#include <string>

namespace missivant {

class COutboxRow;
class IQVRXContactCollection;
class IQVRXMessageCollection;

class ISearchComposeOpeners {
public:
    virtual ~ISearchComposeOpeners() = default;
    // Whether a real opener is installed.
    virtual bool IsAvailable() const { return false; }
    // A new modeless compose window addressed to the contacts of the collection.
    virtual void NewMessageToContacts(IQVRXContactCollection* /*contacts*/, bool /*personalised*/) {}
    // An Outbox or Draft row in the personalised / the extended compose window.
    virtual void OpenMessageInPersComposeDlg(const COutboxRow& /*row*/) {}
    virtual void OpenSearchResultInExtComposeDlg(const COutboxRow& /*row*/) {}
    // A reply (mode 1) to `sender` or a forward (mode 4) of `text`.
    virtual void ReplyOrForwardMessage(int /*mode*/, const std::string& /*sender*/,
                                       const std::string& /*text*/) {}
};

class ISearchExporter {
public:
    virtual ~ISearchExporter() = default;
    virtual bool IsAvailable() const { return false; }
    // The export wizard over given contacts (type 1) / messages (type 3), modal.
    virtual void ExportContacts(IQVRXContactCollection* /*contacts*/) {}
    virtual void ExportMessages(IQVRXMessageCollection* /*messages*/) {}
};

// The installed openers and exporter (the null ones until something is installed;
// installing null puts the null one back).
ISearchComposeOpeners& SearchComposeOpeners();
void SetSearchComposeOpeners(ISearchComposeOpeners* openers);
ISearchExporter& SearchExporter();
void SetSearchExporter(ISearchExporter* exporter);

}  // namespace missivant
