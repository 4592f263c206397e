/*
 * Loads the external sources and swaps a finished background build into the live collection.
 * LoadAll reads the definitions, then runs BuildAll either directly or on a worker that owns a
 * copy. The worker posts its result to the UI thread, where it is accepted only if the manager
 * still exists and no cancel or newer load has changed generation_. pending_ covers the gap
 * between the worker's end and that moment.
 */
#include "sources/ExternalSourceManager.h"

#include "platform/Dispatcher.h"
#include "platform/UiServices.h"
#include "storage/SettingsFile.h"

namespace missivant {

namespace {

IXDBManagerHost& NullHost() {
    static IXDBManagerHost host;
    return host;
}

}  // namespace

CXDBManager::CXDBManager()
    : host_(&NullHost()),
      cancel_(std::make_shared<std::atomic<bool>>(false)),
      alive_(std::make_shared<CXDBManager*>(this)) {}

CXDBManager::~CXDBManager() {
    // The worker is joined before the pointer behind alive_ is cleared, so a result still waiting
    // in the UI queue finds no owner and is dropped.
    CancelLoad();
    *alive_ = nullptr;
}

void CXDBManager::SetHost(IXDBManagerHost* host) {
    host_ = host ? host : &NullHost();
}

bool CXDBManager::LoadDefinitions() {
    return sources_.LoadFolder(folder_);
}

namespace {

bool BuildAll(CXDBDataSources& all, const std::string& folder, const XDBBuildContext& context) {
    // Each source adds its references with its position in the list, failed ones included, so old
    // entries must go first. One failure makes the result false but does not stop the other
    // sources.
    all.references.clear();
    bool result = true;
    for (std::size_t i = 0; i < all.sources.size(); ++i) {
        CXDBDataSource& source = all.sources[i];
        if (context.IsCancelled()) return false;
        if (source.failed && source.uniqueName.empty()) {
            result = false;  // its link file could not be read
        } else if (!source.BuildIndex(folder, context)) {
            result = false;
        }
        all.AddSubGroupReferences(source, static_cast<int>(i));
    }
    return result;
}

}  // namespace

bool CXDBManager::BuildIndexes(CXDBDataSources* sources, const XDBBuildContext& context) {
    return BuildAll(sources ? *sources : sources_, folder_, context);
}

bool CXDBManager::LoadAll(bool background) {
    if (folder_.empty()) folder_ = GetSettingsFile().GetDataFolder();
    if (!background) {
        if (!loaded_) loaded_ = LoadDefinitions();
        const bool result = loaded_ ? BuildIndexes() : false;
        host_->RebuildExternalContacts(!autoload_);
        return result;
    }
    if (worker_.IsRunning() || pending_) return false;
    worker_.Join();
    host_->ShowStaticMessage("Please wait a few moments while Contacts are loaded...");
    host_->ShowLoadingItem();
    if (!loaded_) {
        loaded_ = LoadDefinitions();
        if (!loaded_) {
            host_->CloseStaticMessage();
            host_->RebuildExternalContacts(!autoload_);
            return false;
        }
    }
    // The worker builds a copy; the live collection stays as it is until the result
    // is taken on the UI thread.
    auto work = std::make_shared<CXDBDataSources>();
    // Copying a source leaves its index out, so the worker starts from bare definitions.
    work->sources = sources_.sources;
    cancel_->store(false);
    const std::uint64_t generation = ++generation_;
    pending_ = true;
    std::weak_ptr<CXDBManager*> alive = alive_;
    auto cancel = cancel_;
    worker_.Start([work, cancel, generation, alive, folder = folder_] {
        XDBBuildContext context;
        // The raw pointer stays valid because the lambda holds its own share of the flag.
        context.cancel = cancel.get();
        const bool result = BuildAll(*work, folder, context);
        if (cancel->load()) return;
        PostToUi([work, generation, alive, result] {
            auto owner = alive.lock();
            if (!owner || !*owner) return;
            CXDBManager& self = **owner;
            // The generation differs when the load was cancelled after this task was posted.
            if (self.generation_ != generation || !self.pending_) return;
            self.worker_.Join();
            self.sources_ = std::move(*work);
            self.Finish(result, !self.autoload_);
        });
    });
    return true;
}

void CXDBManager::Finish(bool result, bool expand) {
    // Cleared before the host is called, so IsLoading is already false inside its callbacks.
    pending_ = false;
    host_->CloseStaticMessage();
    host_->RebuildExternalContacts(expand);
    host_->LoadDone(result);
}

void CXDBManager::CancelLoad() {
    cancel_->store(true);
    worker_.Join();
    // A cancelled worker posts nothing, so the waiting state and the message are ended here.
    if (pending_) {
        pending_ = false;
        ++generation_;
        host_->CloseStaticMessage();
    }
}

bool CXDBManager::FindContact(const std::string& sourceName, std::uint32_t contactId, CContactEntry& out) {
    if (!loaded_) return false;
    const int i = sources_.FindIndexByName(sourceName);
    if (i < 0) return false;
    // A huge list finds nothing here, as its build fills only sub-groups.
    return sources_.sources[static_cast<std::size_t>(i)].index.contacts.Lookup(contactId, out);
}

bool CXDBManager::Unload() {
    CancelLoad();
    sources_.sources.clear();
    host_->RebuildExternalContacts(false);
    loaded_ = false;
    return true;
}

}  // namespace missivant
