// The registries that keep one view per group, source or folder by name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contacts/ViewRegistry.h"

namespace missivant::test {
namespace {

struct FakeView {
    std::string name;
    int index = -1;
    const std::string& GetRegisteredName() const { return name; }
    void SetRegisteredName(const std::string& n) { name = n; }
};

struct FakeIndexedView : FakeView {
    void SetRegisteredIndex(int i) { index = i; }
};

TEST(ViewRegistryTest, AddStampsTheCurrentNameAndFindIsExact) {
    std::vector<FakeView*> destroyed;
    CViewRegistry<FakeView> registry(true, [&destroyed](FakeView* v) { destroyed.push_back(v); });
    FakeView lower, upper;
    EXPECT_FALSE(registry.AddView(nullptr));
    registry.SetCurrentName("friends");
    EXPECT_TRUE(registry.AddView(&lower));
    registry.SetCurrentName("Friends");
    EXPECT_TRUE(registry.AddView(&upper));
    EXPECT_EQ(registry.GetCount(), 2);
    EXPECT_EQ(lower.name, "friends");

    // Names that differ only in letter case are two views, each found by its own name.
    EXPECT_EQ(registry.FindView("friends"), &lower);
    EXPECT_EQ(registry.GetCurrentName(), "friends");
    EXPECT_EQ(registry.FindView("Friends"), &upper);
    EXPECT_EQ(registry.FindView("FRIENDS"), nullptr);
    EXPECT_EQ(registry.GetCurrentName(), "Friends");  // unchanged by a miss

    // An empty name stands for the current one, and then clears it.
    EXPECT_EQ(registry.FindView(""), &upper);
    EXPECT_EQ(registry.GetCurrentName(), "");

    EXPECT_FALSE(registry.RemoveView("nobody"));
    EXPECT_TRUE(destroyed.empty());
    EXPECT_TRUE(registry.RemoveView("friends"));
    EXPECT_EQ(destroyed, (std::vector<FakeView*>{&lower}));
    EXPECT_EQ(registry.Peek("friends"), nullptr);
    EXPECT_EQ(registry.Peek("Friends"), &upper);
}

TEST(ViewRegistryTest, ARenamedViewIsFoundUnderItsNewName) {
    CViewRegistry<FakeView> registry(true);
    FakeView view;
    registry.SetCurrentName("Old");
    registry.AddView(&view);
    EXPECT_TRUE(registry.RenameView("Old", "New"));
    EXPECT_EQ(registry.FindView("Old"), nullptr);
    EXPECT_EQ(registry.FindView("New"), &view);
    EXPECT_EQ(view.name, "New");
    EXPECT_FALSE(registry.RenameView("Old", "Other"));
    registry.Forget(&view);
    EXPECT_EQ(registry.GetCount(), 0);
}

TEST(ViewRegistryTest, IndexedRegistryStampsTheIndexAndEmptyNameIsPlain) {
    CViewRegistry<FakeIndexedView> registry(false);
    FakeIndexedView view;
    registry.SetCurrentName("Folder");
    registry.SetCurrentIndex(3);
    registry.AddView(&view);
    EXPECT_EQ(view.index, 3);
    EXPECT_EQ(registry.FindView(""), nullptr);  // no special meaning
    EXPECT_EQ(registry.GetCurrentName(), "Folder");
}

}  // namespace
}  // namespace missivant::test
