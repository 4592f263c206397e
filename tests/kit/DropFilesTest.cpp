/*
 * Drops paths on a CDropFilesBase and compares what it keeps with what its accept flags and
 * extension filter allow once links are followed. SetUp builds a folder of plain files, folders,
 * symbolic links and desktop entries for a table of cases to draw on. Turning file URLs into paths
 * is checked separately, without that folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/DropFiles.h"
#include "support/TestSupport.h"

namespace missivant {
namespace {

namespace fs = std::filesystem;

class DropFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("contacts.csv", "a,b\n");
        dir.Write("CONTACTS2.CSV", "a,b\n");
        dir.Write("notes.txt", "x");
        fs::create_directory(dir / "Exports");
        fs::create_directory(dir / "my folder");
        fs::create_symlink(dir / "contacts.csv", dir / "link-to-csv");
        fs::create_symlink(dir / "Exports", dir / "link-to-folder");
        // A symbolic link may be made to a target that does not exist; missing.csv is never
        // created.
        fs::create_symlink(dir / "missing.csv", dir / "dangling");
        dir.Write("Exports.desktop", "[Desktop Entry]\nType=Link\nName=Exports\nURL=file://" +
                                         (dir / "Exports").string() + "\n");
        // The %20 has to be decoded for the link to reach "my folder".
        dir.Write("spaced.desktop",
                  "[Desktop Entry]\nType=Link\nURL=file://" + dir.path().string() + "/my%20folder\n");
        // Has a folder URL as well, so it is the Type that keeps it from being taken as a link.
        dir.Write("app.desktop", "[Desktop Entry]\nType=Application\nExec=true\nURL=file://" +
                                     (dir / "Exports").string() + "\n");
        // Does not lead to a local path, so the entry itself is kept as a file.
        dir.Write("web.desktop", "[Desktop Entry]\nType=Link\nURL=https://example.org/\n");
    }
    std::string P(const std::string& name) const { return (dir / name).string(); }

    test::TempDir dir;
};

TEST_F(DropFilesTest, KeepsAcceptedKindsAfterResolvingLinks) {
    struct Case {
        const char* name;
        std::uint32_t flags;
        const char* filter;
        std::vector<std::string> dropped;
        std::vector<std::string> kept;
    };
    const std::uint32_t files = CDropFilesBase::kAcceptFiles, folders = CDropFilesBase::kAcceptFolders,
                        filter = CDropFilesBase::kFilterByExtension;
    // What counts is the target, not the link: Exports.desktop is itself a file, yet a files-only
    // control drops it because it leads to a folder. The extension filter applies to files, so
    // Exports passes a .csv filter when folders are accepted.
    const Case cases[] = {
        {"files only (the default)",
         files,
         "",
         {"contacts.csv", "Exports", "notes.txt"},
         {"contacts.csv", "notes.txt"}},
        {"folders only", folders, "", {"contacts.csv", "Exports"}, {"Exports"}},
        {"files and folders", files | folders, "", {"Exports", "notes.txt"}, {"Exports", "notes.txt"}},
        {"extension filter, any case",
         files | filter,
         ".csv",
         {"contacts.csv", "CONTACTS2.CSV", "notes.txt"},
         {"contacts.csv", "CONTACTS2.CSV"}},
        {"the filter leaves folders to the folders flag",
         files | folders | filter,
         ".csv",
         {"Exports", "notes.txt"},
         {"Exports"}},
        {"a missing path", files | folders, "", {"gone.csv"}, {}},
        {"a symbolic link to a file", files, "", {"link-to-csv"}, {"contacts.csv"}},
        {"a symbolic link to a folder", folders, "", {"link-to-folder"}, {"Exports"}},
        {"a dangling link", files | folders, "", {"dangling"}, {}},
        {"a desktop link to a folder", folders, "", {"Exports.desktop"}, {"Exports"}},
        {"a desktop link to a folder, on a files-only control", files, "", {"Exports.desktop"}, {}},
        {"a percent-encoded desktop link", folders, "", {"spaced.desktop"}, {"my folder"}},
        {"an application entry is a file, not a link", files | folders, "", {"app.desktop"}, {"app.desktop"}},
        {"a web link is a file, not a link", files, "", {"web.desktop"}, {"web.desktop"}},
    };
    for (const Case& c : cases) {
        CDropFilesBase collector;
        collector.SetAcceptFlags(c.flags);
        collector.SetExtensionFilter(c.filter);
        std::vector<std::string> dropped, kept;
        for (const auto& name : c.dropped) dropped.push_back(P(name));
        // Needs a path that exists, as each kept name does. It also resolves links in the
        // temporary folder's own path, which puts both sides in the same form.
        for (const auto& name : c.kept) kept.push_back(fs::canonical(dir / name).string());
        collector.CollectDroppedFiles(dropped);
        std::vector<std::string> got;
        // weakly_canonical accepts missing paths, so one kept by mistake shows as a mismatch and
        // not as an exception.
        for (const auto& path : collector.GetDroppedPaths())
            got.push_back(fs::weakly_canonical(path).string());
        EXPECT_EQ(got, kept) << c.name;
        EXPECT_EQ(collector.GetDroppedCount(), static_cast<int>(kept.size())) << c.name;
    }
}

TEST_F(DropFilesTest, ANewDropEmptiesTheListFirst) {
    CDropFilesBase collector;
    EXPECT_EQ(collector.GetAcceptFlags(), CDropFilesBase::kAcceptFiles);
    collector.CollectDroppedFiles({P("contacts.csv"), P("notes.txt")});
    EXPECT_EQ(collector.GetDroppedCount(), 2);
    // The default flags refuse a folder, so the count falls from 2 to 0: the list is emptied even
    // when nothing new is kept.
    collector.CollectDroppedFiles({P("Exports")});
    EXPECT_EQ(collector.GetDroppedCount(), 0);
}

TEST(DropFilesUrl, OnlyLocalFileUrlsGiveAPath) {
    struct Case {
        const char* url;
        const char* path;
    };
    // An empty path means the URL was refused: another host or scheme, no path, or an escape that
    // is cut short (%2), not hexadecimal (%zz) or a NUL (%00), which would end a C path early. The
    // scheme matches in any case, localhost counts as local, and %C3%A9 gives the two UTF-8 bytes
    // of é.
    const Case cases[] = {
        {"file:///home/anna/Exports", "/home/anna/Exports"},
        {"FILE:///home/anna/a%20b.csv", "/home/anna/a b.csv"},
        {"file://localhost/tmp/x", "/tmp/x"},
        {"file://otherhost/tmp/x", ""},
        {"https://example.org/", ""},
        {"file://", ""},
        {"file:///tmp/bad%2", ""},
        {"file:///tmp/bad%zz", ""},
        {"file:///tmp/nul%00x", ""},
        {"file:///tmp/caf%C3%A9", "/tmp/café"},
    };
    for (const Case& c : cases) EXPECT_EQ(CDropFilesBase::LocalPathOfFileUrl(c.url), c.path) << c.url;
}

}  // namespace
}  // namespace missivant
