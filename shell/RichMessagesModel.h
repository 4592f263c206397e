// What the Lumi-card list decides without a window: the store seam it works over
// (the published Lumi-cards of subsystem 6; the default is loaded and empty and
// offers no changes), the selection id rule, and its questions and messages.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace missivant {

class CLumicardStore;
class ILumicardListRows;

inline constexpr char kLumicardRenameFailedText[] =
    "Message not renamed.\n\nThere is already a message with this name, or invalid naming characters were "
    "used\n\n\\ / : * ? \" < > |.";
inline constexpr char kLumicardDeleteOneText[] = "The selected Lumi-card is about to be deleted. Continue?";
inline constexpr char kLumicardDeleteManyText[] = "You have selected %d Lumi-cards for deletion. Continue?";
inline constexpr int kRichMessagesMenu = 28003;

// The question before deleting `count` Lumi-cards; empty for none.
std::string LumicardDeleteQuestion(int count);

class ILumicardStoreSeam {
public:
    virtual ~ILumicardStoreSeam() = default;
    // Whether renames and deletions are possible (false: the list offers neither).
    virtual bool CanChange() { return false; }
    virtual bool IsLoaded() { return true; }
    virtual bool Load() { return true; }
    virtual std::vector<std::pair<std::uint32_t, std::string>> Entries() { return {}; }
    virtual std::uint32_t GetIDByName(const std::string& /*name*/) { return 0; }
    virtual bool Rename(const std::string& /*oldName*/, const std::string& /*newName*/,
                        std::uint32_t /*id*/) {
        return false;
    }
    // Deletes the Lumi-card (the store removes its row through the list rows).
    virtual bool Delete(std::uint32_t /*id*/, const std::string& /*name*/) { return false; }
    virtual std::string GetRichMessagesFolder() { return {}; }
    virtual std::string GetCommonDataFolder() { return {}; }
    // The list view that mirrors the store's changes (null: none).
    virtual void SetListRows(ILumicardListRows* /*rows*/) {}

    static ILumicardStoreSeam& Null();
};

// The seam over the rich-page engine's store. It may outlive the store: detached
// (null) it answers as the null seam does, and the list view it was given is
// handed to the next store attached.
class CLumicardStoreSeam final : public ILumicardStoreSeam {
public:
    explicit CLumicardStoreSeam(CLumicardStore* store = nullptr) { Attach(store); }
    void Attach(CLumicardStore* store);
    bool CanChange() override { return store_ != nullptr; }
    bool IsLoaded() override;
    bool Load() override;
    std::vector<std::pair<std::uint32_t, std::string>> Entries() override;
    std::uint32_t GetIDByName(const std::string& name) override;
    bool Rename(const std::string& oldName, const std::string& newName, std::uint32_t id) override;
    bool Delete(std::uint32_t id, const std::string& name) override;
    std::string GetRichMessagesFolder() override;
    std::string GetCommonDataFolder() override;
    void SetListRows(ILumicardListRows* rows) override;

private:
    CLumicardStore* store_ = nullptr;
    ILumicardListRows* rows_ = nullptr;
};

// The rich-message id of the selection: the store's id of the selected name, 0
// when no non-empty name is selected (never an id remembered from before).
std::uint32_t SelectedLumicardId(ILumicardStoreSeam& store, const std::string& selectedName);

}  // namespace missivant
