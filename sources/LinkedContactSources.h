// CLinkedContactSources: the open profile's linked contact folders (COutlookLink)
// and external sources (CXDBManager), as the contact store reaches them
// (ILinkedContactSources). The profile session owns one, opens it with the profile
// and closes it (cancelling and joining a background load) before the contact
// store closes. UI thread only.
#pragma once

#include <string>

#include "contacts/LinkedSources.h"
#include "sources/ContactFolders.h"
#include "sources/ExternalSourceManager.h"

namespace missivant {

class CLinkedContactSources final : public ILinkedContactSources {
public:
    CLinkedContactSources();

    // Points both at the profile's data folder; the contact folders come from the
    // vCard tree named by the setting, when there is one.
    void Open(const std::string& dataFolder);
    // Cancels a background load, unloads the external sources and unlinks the folders.
    void Close();

    COutlookLink& Link() { return link_; }
    CXDBManager& Manager() { return manager_; }

    int GetFolderCount() override;
    bool IsFolderLoaded(int folder) override;
    bool FindInFolder(int folder, std::uint32_t contactId, CContactEntry& out) override;
    bool GetFolderReference(const std::string& entryId, COutlookFolderReference& out) override;
    IQVRXContactCollection* GetFolderContacts(int folder) override;
    bool GetFolderInfo(int folder, COutlookFolderReference& out) override;
    int GetFolderFilter(int folder, std::string& text) override;

    int GetSourceCount() override;
    std::string GetSourceName(int source) override;
    int FindIndexByName(const std::string& name) override;
    bool IsSplit(int source) override;
    int GetSubGroupCount(int source) override;
    bool IsSubGroupLoaded(int source, int subGroup) override;
    bool LoadSubGroup(int source, int subGroup) override;
    IQVRXContactCollection* GetSourceContacts(int source) override;
    IQVRXContactCollection* GetSubGroupContacts(int source, int subGroup) override;
    CContactPropertyMap GetSourceFieldMap(int source) override;
    bool FindInSource(int source, std::uint32_t contactId, CContactEntry& out) override;
    bool FindInSubGroup(int source, int subGroup, std::uint32_t contactId, CContactEntry& out) override;
    bool FindSubGroupReference(const std::string& name, CXDBSubGroupReference& out) override;
    std::vector<CXDBSubGroupReference> GetSubGroupReferences() override;
    int GetMaxGroupSize(int source) override;
    std::string GetSourceError(int source) override;
    bool ReadSourceContacts(int source, const std::function<void(CContactEntry&)>& each,
                            std::string& error) override;

private:
    CXDBDataSource* Source(int source);
    CXDBSubGroup* SubGroup(int source, int subGroup);

    COutlookLink link_;
    CXDBManager manager_;
};

}  // namespace missivant
