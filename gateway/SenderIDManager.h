// CSenderIDManager: the account's list of sender ids (the texts a recipient may
// see as the sender). It fetches the list from the service on a worker thread of
// its own (the XML-RPC call "userApi.listSenderIds"), keeps a copy in the
// profile's "userdata_fs2.dat", tells registered windows when a fetch has
// finished, and fills the sender combo boxes. A member of the application object;
// its thread is joined before the next one starts and in the destructor.
//
// Three locks, each guarding only its own members and never held while another is
// taken: the state lock (flags, result, retrieval time), the window lock (the
// registry) and the list lock (list, cursor, file name and the file). A finished
// fetch sends its notices on the UI thread without holding the window lock; a
// window unregistered meanwhile gets none.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "gateway/SenderIDs.h"
#include "gateway/ThreadManager.h"

namespace missivant {

// A window that wants to know when a fetch has finished (the compose dialogs).
class ISenderIdWindow {
public:
    virtual ~ISenderIdWindow() = default;
    // Runs on the UI thread with the message id the window registered with.
    virtual void OnSenderIdNotice(int messageId) = 0;
};

// A sender combo box of the compose dialogs and settings pages (the wx layer wraps a wxComboBox).
class ISenderCombo {
public:
    virtual ~ISenderCombo() = default;
    virtual int GetCount() const = 0;
    virtual std::string GetText() const = 0;  // the current text
    virtual void ResetContent() = 0;
    virtual int AddString(const std::string& text) = 0;  // its index
    virtual void SetCurSel(int index) = 0;
};

// The first entry of every sender combo.
inline constexpr char kReplyableNumberEntry[] = "<reply-able number>";

class CSenderIDManager final : public CThreadManager {
public:
    static constexpr char kFileName[] = "userdata_fs2.dat";
    // Exit code of a retrieval started without a manager.
    static constexpr int kInvalidParameter = 87;

    CSenderIDManager() = default;
    ~CSenderIDManager();

    // The folder of the list file (the profile's data folder).
    void SetDataFolder(const std::string& folder) { SetFolder(folder); }

    // Reads the list from the file (a given name becomes the file name); false when
    // no name is known or the file is missing or unreadable (the list is then empty).
    // The loaded flag is set in every case that had a name.
    bool LoadFromFile(const char* name);
    // Writes the list (scrambled) to the file, replacing it; false when no name is known
    // or the file cannot be written.
    bool SaveToFile(const char* name);

    // Starts a fetch; false (nothing changed) while one runs. With `reportFailures` a
    // failed fetch becomes an event.
    bool StartRetrieval(bool reportFailures);

    bool IsRetrieved() const;
    bool IsLoaded() const { return loaded_.load(); }
    int GetResultCode() const;
    std::string GetResultText() const;
    std::int64_t GetLastRetrievalTime() const;

    // The id at the cursor (0, or one on); false past the end (the cursor stays advanced).
    bool GetFirstSenderId(std::string& id);
    bool GetNextSenderId(std::string& id);
    std::vector<std::string> GetSenderIds() const;

    // Remembers `window` with the message id to send it (a second registration
    // replaces the id); call on the UI thread.
    void RegisterWindow(ISenderIdWindow* window, int messageId);
    void UnregisterWindow(ISenderIdWindow* window);

    // Fills a sender combo: "<reply-able number>" first, then every non-empty id;
    // selects `wanted` (an empty one: the reply-able entry), else the combo's current
    // text when it held more than one entry, else the setting "default_senderid"; no
    // selection when that text is not in the list. Always true.
    bool FillSenderCombo(ISenderCombo& combo, const std::string* wanted);

    // Forgets the list and the flags (last retrieval 2000-01-01 00:00:01 local time);
    // with `deleteFile` removes "userdata_fs2.dat" from the data folder.
    void Reset(bool deleteFile);

    // The fetch; the thread's entry calls it. Always ends with the finish step (the
    // retrieved flag, the time, the save and the notices), whatever happened before.
    void RunRetrieval();

private:
    std::string FolderOrSettings() const;
    void Finish();

    mutable std::mutex stateMutex_;
    mutable std::mutex windowMutex_;
    mutable std::mutex listMutex_;
    CSenderIDs list_;
    std::map<ISenderIdWindow*, int> windows_;
    int cursor_ = 0;
    std::string fileName_;
    bool retrieved_ = false;
    int resultCode_ = 0;
    std::string resultText_;
    bool reportFailures_ = false;
    std::int64_t lastRetrieval_ = 0;
    std::atomic<bool> loaded_{false};
};

// Worker-thread entry of a fetch: 0, or 87 for a null manager.
int SenderIDRetrievalThreadProc(CSenderIDManager* manager);

}  // namespace missivant
