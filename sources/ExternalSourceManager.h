// CXDBManager: the external sources of the open profile. It reads the link files of
// the data folder and builds every source's index, in the foreground or on a worker.
//
// The background load reads the definitions on the UI thread, then builds the
// indexes of a private copy on its worker (WorkerThread). The worker only computes:
// progress, the huge-list notice, the pane rebuild and the completion notice reach
// the UI thread through PostToUi, and the built collection takes the place of the
// live one there, so the UI thread never sees a collection being built. Unload (at
// profile close) cancels the load and joins the worker first; a result posted
// before that is dropped. Used from the UI thread only (the worker excepted).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/WorkerThread.h"
#include "sources/ExternalSources.h"

namespace missivant {

// What the manager asks of the main window; every call has a default that does nothing.
class IXDBManagerHost {
public:
    virtual ~IXDBManagerHost() = default;
    virtual void ShowStaticMessage(const std::string& /*text*/) {}
    virtual void CloseStaticMessage() {}
    // Adds the top-level item "External Contacts (loading...)" when the pane has none.
    virtual void ShowLoadingItem() {}
    // Rebuilds the pane's external branch from the collection.
    virtual void RebuildExternalContacts(bool /*expand*/) {}
    // The load is over (the main window's completion handler).
    virtual void LoadDone(bool /*result*/) {}
};

class CXDBManager {
public:
    CXDBManager();
    ~CXDBManager();
    CXDBManager(const CXDBManager&) = delete;
    CXDBManager& operator=(const CXDBManager&) = delete;

    void SetHost(IXDBManagerHost* host);
    void SetFolder(const std::string& folder) { folder_ = folder; }
    const std::string& GetFolder() const { return folder_; }

    // Loads the definitions and builds the indexes. Background: true when the worker
    // was started; foreground: the result of the builds.
    bool LoadAll(bool background);
    bool LoadDefinitions();
    // Builds every source of `sources` (the live collection when null).
    bool BuildIndexes(CXDBDataSources* sources = nullptr, const XDBBuildContext& context = {});
    bool FindContact(const std::string& sourceName, std::uint32_t contactId, CContactEntry& out);
    // Cancels and joins a background load, empties the collection, rebuilds the pane.
    bool Unload();
    // Asks a running background load to stop and waits for its worker.
    void CancelLoad();
    bool IsLoading() const { return worker_.IsRunning() || pending_; }

    CXDBDataSources& Sources() { return sources_; }
    bool IsLoaded() const { return loaded_; }
    void SetAutoload(bool v) { autoload_ = v; }
    bool IsAutoload() const { return autoload_; }

private:
    void Finish(bool result, bool expand);

    IXDBManagerHost* host_;
    std::string folder_;
    CXDBDataSources sources_;
    bool loaded_ = false;
    bool autoload_ = false;
    bool pending_ = false;  // a worker's result has not been taken yet
    std::uint64_t generation_ = 0;
    std::shared_ptr<std::atomic<bool>> cancel_;
    std::shared_ptr<CXDBManager*> alive_;
    WorkerThread worker_;
};

}  // namespace missivant
