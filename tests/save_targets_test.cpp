// Where a save really writes, through the File > Save command: over the file a
// symbolic link (or a chain of them) leads to; never over a file the user may
// not write; in place when only the folder is locked; and not at all when the
// disk is full. Every failure is one plain message; every folder afterwards
// holds exactly what it should, byte for byte, with no temporary file.
//
// Root may write any file, so the cases about permissions need an ordinary
// user: as root they are skipped, and ./test runs this program once more as an
// ordinary user with OMBREL_ORDINARY_USER_RUN=1, which turns such a skip into
// a failure.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <optional>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/statusbr.h>

#include "files/Saving.h"
#include "tests/support/BmpReader.h"
#include "tests/support/ExpectedPixels.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/Scratch.h"

namespace {

const std::string oldBytes = "the previous picture, which must stay as it was";

// Who can meaningfully run a case.
enum class Who {
    Anyone,
    OrdinaryUser, // permissions stop only an ordinary user
    Root,         // only root may give a file to another owner
};

// The disk under the folder "disk" of a case.
enum class Disk {
    Roomy,
    Full,    // a small file system where the machine lets us mount one, else a file-size limit
    SizeCap, // a file-size limit on the process
};

// The reason a save to a full disk gives; which one depends on the way the
// disk was made full.
constexpr const char* diskFullReason = "<disk full>";

// What one folder tree holds: per path below the tree's root, the kind, the
// permissions, the owner, the inode and the bytes (or a link's destination).
struct Entry {
    char kind = '?'; // f file, d folder, l link, p pipe
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    ino_t inode = 0;
    std::string content;

    bool operator==(const Entry& o) const {
        return kind == o.kind && mode == o.mode && owner == o.owner && group == o.group &&
               inode == o.inode && content == o.content;
    }
};
using Snapshot = std::map<std::string, Entry>;

std::string readAll(const std::string& path) {
    const std::vector<unsigned char> bytes = readFileBytes(wxString::FromUTF8(path));
    return std::string(bytes.begin(), bytes.end());
}

void takeSnapshot(const std::string& root, const std::string& below, Snapshot& into) {
    DIR* listing = ::opendir((root + below).c_str());
    if (!listing)
        return;
    while (const dirent* d = ::readdir(listing)) {
        const std::string name = d->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string relative = below + "/" + name, path = root + relative;
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0)
            continue;
        Entry e;
        e.mode = info.st_mode & 07777;
        e.owner = info.st_uid;
        e.group = info.st_gid;
        e.inode = info.st_ino;
        if (S_ISREG(info.st_mode)) {
            e.kind = 'f';
            e.content = readAll(path);
        } else if (S_ISLNK(info.st_mode)) {
            e.kind = 'l';
            char link[4096];
            const ssize_t n = ::readlink(path.c_str(), link, sizeof link);
            e.content.assign(link, n > 0 ? n : 0);
        } else if (S_ISDIR(info.st_mode)) {
            e.kind = 'd';
            takeSnapshot(root, relative, into);
        } else if (S_ISFIFO(info.st_mode)) {
            e.kind = 'p';
        }
        into[relative] = e;
    }
    ::closedir(listing);
}

Snapshot snapshotOf(const std::string& root) {
    Snapshot s;
    takeSnapshot(root, "", s);
    return s;
}

std::string describe(const Snapshot& s) {
    std::string out;
    for (const auto& [path, e] : s)
        out += "  " + path + " (" + e.kind + ", " + std::to_string(e.content.size()) +
               " bytes, mode " + std::to_string(e.mode) + ")\n";
    return out;
}

// Building a case's folder tree, below its root.
struct Tree {
    std::string root;

    std::string at(const std::string& relative) const { return root + "/" + relative; }
    void file(const std::string& relative, mode_t mode = 0644) const {
        FILE* f = fopen(at(relative).c_str(), "wb");
        ASSERT_NE(f, nullptr) << relative;
        fwrite(oldBytes.data(), 1, oldBytes.size(), f);
        fclose(f);
        ASSERT_EQ(::chmod(at(relative).c_str(), mode), 0) << relative;
    }
    // A file much longer than any picture of the test, so leftovers would show.
    void longFile(const std::string& relative) const {
        file(relative);
        ASSERT_EQ(::truncate(at(relative).c_str(), 4 << 20), 0) << relative;
    }
    void folder(const std::string& relative) const {
        ASSERT_EQ(::mkdir(at(relative).c_str(), 0755), 0) << relative;
    }
    // A link whose destination is taken as written: relative to the link's own
    // folder, or absolute when it starts with "@/" (then below the root).
    void link(const std::string& relative, const std::string& destination) const {
        const std::string written =
            destination.rfind("@/", 0) == 0 ? root + destination.substr(1) : destination;
        ASSERT_EQ(::symlink(written.c_str(), at(relative).c_str()), 0) << relative;
    }
    void lock(const std::string& relative) const {
        ASSERT_EQ(::chmod(at(relative).c_str(), 0555), 0) << relative;
    }
};

struct TargetCase {
    const char* name;
    Who who;
    Disk disk;
    void (*build)(const Tree&);
    const char* chosen;  // the path chosen in the save dialog, below the root
    const char* written; // the file that gets the picture, below the root; null when none
    const char* reason;  // why the save fails; null when it succeeds
    bool inPlace;        // the written file keeps its inode
};

void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << c.name;
}

// A small file system mounted over a folder while it lives, where the process
// may mount one (as root, on a machine that allows it).
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& folder) : folder(folder) {
        if (::geteuid() == 0)
            mounted = ::mount("ombrel-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                              "size=64k,mode=0755") == 0;
    }
    ~SmallFileSystem() {
        if (mounted)
            ::umount2(folder.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted = false;

private:
    std::string folder;
};

const char* whySkip(Who who) {
    const bool root = ::geteuid() == 0;
    if (who == Who::OrdinaryUser && root)
        return "root may write any file; ./test runs this case again as an ordinary user "
               "(runuser -u ombrel-tester)";
    if (who == Who::Root && !root)
        return "only root may give a file to another owner; the run as root covers this case";
    return nullptr;
}

bool mustNotSkip() {
    const char* run = std::getenv("OMBREL_ORDINARY_USER_RUN");
    return run && *run == '1';
}

class SaveTarget : public testing::TestWithParam<TargetCase> {};

TEST_P(SaveTarget, WritesWhereTheChosenPathLeadsOrNothingAtAll) {
    const TargetCase& c = GetParam();
    if (const char* why = whySkip(c.who)) {
        if (mustNotSkip() && c.who == Who::OrdinaryUser)
            FAIL() << "the ordinary user's run runs as root";
        GTEST_SKIP() << why;
    }
    ScratchDir scratch, elsewhere;
    ASSERT_FALSE(scratch.path.empty());
    const Tree tree{scratch.path.utf8_string()};
    const mode_t mask = ::umask(022);

    // The disk, then the files on it.
    std::optional<SmallFileSystem> smallDisk;
    if (c.disk != Disk::Roomy) {
        tree.folder("disk");
        if (c.disk == Disk::Full)
            smallDisk.emplace(tree.at("disk"));
    }
    c.build(tree);
    ASSERT_FALSE(HasFatalFailure());
    const bool limited = c.disk == Disk::SizeCap || (c.disk == Disk::Full && !smallDisk->mounted);
    std::string reason = c.reason ? c.reason : "";
    if (reason == diskFullReason)
        reason = limited ? "File too large" : "No space left on device";
    if (c.disk == Disk::Full)
        std::cout << "full disk made by " << (limited ? "a file-size limit" : "a small tmpfs")
                  << "\n";

    FrameDriver ui;
    ModalAnswers dialogs;
    ui->SetClientSize(301, 200); // the picture needs about 180 kB
    FrameDriver::pump();
    ui.drag({{10, 10}, {11, 10}, {250, 150}});
    const wxString chosen = wxString::FromUTF8(tree.at(c.chosen));
    dialogs.chooseFile(chosen.BeforeLast('/'), chosen.AfterLast('/'));
    ui.command(ID_MNU_LINE_1016); // a status text the save must replace

    const Snapshot before = snapshotOf(tree.root);
    {
        LogCapture log;
        std::optional<FileSizeLimit> sizeCap;
        if (limited)
            sizeCap.emplace(4096);
        ui.command(ID_MNU_SAVE_1007);
        sizeCap.reset();
        FrameDriver::pump();
        if (c.reason) {
            ASSERT_EQ(log.reports.size(), 1u) << log.text();
            EXPECT_EQ(log.reports[0].level, wxLOG_Error);
            EXPECT_EQ(log.reports[0].message.utf8_string(),
                      "Could not save the picture to \"" + chosen.utf8_string() + "\": " + reason);
        } else {
            EXPECT_TRUE(log.reports.empty()) << log.text();
        }
    }
    EXPECT_EQ(dialogs.fileDialogsShown, 1);
    EXPECT_EQ(dialogs.otherDialogsShown, 0);
    const wxString status = ui->SB->GetStatusText(0);
    const Snapshot after = snapshotOf(tree.root);
    ::umask(mask);

    if (c.reason) {
        EXPECT_EQ(status, "Saving...");
        EXPECT_TRUE(after == before) << "before:\n"
                                     << describe(before) << "after:\n"
                                     << describe(after);
        return;
    }
    EXPECT_EQ(status, "Saved to: " + chosen);

    // The picture exactly as the same save writes it to a plain new file.
    wxBitmap picture(ui->GetClientSize());
    ui->renderDrawing(picture, 0);
    ASSERT_TRUE(writeBmpFile(picture, elsewhere.file("plain.bmp")));
    const std::string pictureBytes = readAll(elsewhere.file("plain.bmp").utf8_string());
    const std::string written = std::string("/") + c.written;
    ASSERT_EQ(after.count(written), 1u) << describe(after);
    const Entry& file = after.at(written);
    EXPECT_EQ(file.kind, 'f');
    EXPECT_TRUE(file.content == pictureBytes)
        << "the file holds " << file.content.size() << " bytes, not the picture's "
        << pictureBytes.size();
    const BmpFile bmp = readBmpFile(wxString::FromUTF8(tree.at(c.written)));
    ASSERT_TRUE(bmp.ok) << bmp.error;
    EXPECT_TRUE(samePixels(bmp.pixels, ui.shown()));

    // Everything else as it was; the written file keeps its permissions and
    // owner, or is new with the usual ones.
    Snapshot expected = before;
    Entry wanted = before.count(written) ? before.at(written)
                                         : Entry{'f', 0644, ::geteuid(), ::getegid(), 0, ""};
    wanted.content = pictureBytes;
    if (!c.inPlace)
        wanted.inode = file.inode;
    expected[written] = wanted;
    EXPECT_TRUE(after == expected) << "expected:\n"
                                   << describe(expected) << "after:\n"
                                   << describe(after);
    if (!(after == expected))
        for (const auto& [path, e] : after)
            if (!expected.count(path) || !(expected.at(path) == e))
                ADD_FAILURE() << path << " differs";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Links, SaveTarget,
    testing::Values(
        TargetCase{"LinkToAFile", Who::Anyone, Disk::Roomy,
                   [](const Tree& t) { t.file("real.bmp", 0640); t.link("picture.bmp", "real.bmp"); },
                   "picture.bmp", "real.bmp", nullptr, false},
        // Relative, absolute and relative again, through three folders.
        TargetCase{"LinkChainAcrossFolders", Who::Anyone, Disk::Roomy,
                   [](const Tree& t) {
                       t.folder("a"); t.folder("b"); t.folder("c");
                       t.file("c/real.bmp");
                       t.link("picture.bmp", "a/first.bmp");
                       t.link("a/first.bmp", "@/b/second.bmp");
                       t.link("b/second.bmp", "../c/real.bmp");
                   },
                   "picture.bmp", "c/real.bmp", nullptr, false},
        // A link to a file that is not there yet makes that file; the link stays.
        TargetCase{"DanglingLink", Who::Anyone, Disk::Roomy,
                   [](const Tree& t) { t.link("picture.bmp", "made.bmp"); },
                   "picture.bmp", "made.bmp", nullptr, false},
        TargetCase{"DanglingLinkIntoAMissingFolder", Who::Anyone, Disk::Roomy,
                   [](const Tree& t) { t.link("picture.bmp", "missing/made.bmp"); },
                   "picture.bmp", nullptr, "No such file or directory", false},
        TargetCase{"LinkLoop", Who::Anyone, Disk::Roomy,
                   [](const Tree& t) { t.link("picture.bmp", "other.bmp"); t.link("other.bmp", "picture.bmp"); },
                   "picture.bmp", nullptr, "Too many levels of symbolic links", false},
        TargetCase{"LinkToAFolder", Who::Anyone, Disk::Roomy,
                   [](const Tree& t) { t.folder("sub"); t.link("picture.bmp", "sub"); },
                   "picture.bmp", nullptr, "Is a directory", false}),
    [](const testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Kinds, SaveTarget,
    testing::Values(
        TargetCase{"NameTakenByAFolder", Who::Anyone, Disk::Roomy,
                   [](const Tree& t) { t.folder("picture.bmp"); },
                   "picture.bmp", nullptr, "Is a directory", false},
        // A pipe would be fed or replaced; neither is saving a picture.
        TargetCase{"NameTakenByAPipe", Who::Anyone, Disk::Roomy,
                   [](const Tree& t) { ASSERT_EQ(::mkfifo(t.at("picture.bmp").c_str(), 0644), 0); },
                   "picture.bmp", nullptr, "Operation not supported", false},
        // Root may give the file back to its owner and group.
        TargetCase{"ReplacedFileKeepsOwnerGroupAndPermissions", Who::Root, Disk::Roomy,
                   [](const Tree& t) {
                       t.file("picture.bmp", 0604);
                       ASSERT_EQ(::chown(t.at("picture.bmp").c_str(), 4242, 4343), 0);
                   },
                   "picture.bmp", "picture.bmp", nullptr, false}),
    [](const testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Permissions, SaveTarget,
    testing::Values(
        TargetCase{"ReadOnlyFile", Who::OrdinaryUser, Disk::Roomy,
                   [](const Tree& t) { t.file("picture.bmp", 0444); },
                   "picture.bmp", nullptr, "Permission denied", false},
        TargetCase{"LinkToAReadOnlyFile", Who::OrdinaryUser, Disk::Roomy,
                   [](const Tree& t) { t.file("real.bmp", 0444); t.link("picture.bmp", "real.bmp"); },
                   "picture.bmp", nullptr, "Permission denied", false},
        TargetCase{"WritableFileInALockedFolder", Who::OrdinaryUser, Disk::Roomy,
                   [](const Tree& t) { t.folder("locked"); t.file("locked/picture.bmp", 0640); t.lock("locked"); },
                   "locked/picture.bmp", "locked/picture.bmp", nullptr, true},
        TargetCase{"LongerWritableFileInALockedFolder", Who::OrdinaryUser, Disk::Roomy,
                   [](const Tree& t) { t.folder("locked"); t.longFile("locked/picture.bmp"); t.lock("locked"); },
                   "locked/picture.bmp", "locked/picture.bmp", nullptr, true},
        TargetCase{"LinkToAWritableFileInALockedFolder", Who::OrdinaryUser, Disk::Roomy,
                   [](const Tree& t) {
                       t.folder("locked"); t.file("locked/real.bmp"); t.lock("locked");
                       t.link("picture.bmp", "locked/real.bmp");
                   },
                   "picture.bmp", "locked/real.bmp", nullptr, true},
        TargetCase{"ReadOnlyFileInALockedFolder", Who::OrdinaryUser, Disk::Roomy,
                   [](const Tree& t) { t.folder("locked"); t.file("locked/picture.bmp", 0444); t.lock("locked"); },
                   "locked/picture.bmp", nullptr, "Permission denied", false},
        TargetCase{"NewFileInALockedFolder", Who::OrdinaryUser, Disk::Roomy,
                   [](const Tree& t) { t.folder("locked"); t.lock("locked"); },
                   "locked/picture.bmp", nullptr, "Permission denied", false},
        // In place, a picture that cannot fit is not even begun.
        TargetCase{"WritableFileInALockedFolderTooLargeToWrite", Who::OrdinaryUser, Disk::SizeCap,
                   [](const Tree& t) { t.file("disk/picture.bmp"); t.lock("disk"); },
                   "disk/picture.bmp", nullptr, "File too large", false}),
    [](const testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    FullDisk, SaveTarget,
    testing::Values(
        TargetCase{"ExistingFile", Who::Anyone, Disk::Full,
                   [](const Tree& t) { t.file("disk/picture.bmp"); },
                   "disk/picture.bmp", nullptr, diskFullReason, false},
        TargetCase{"ExistingFileThroughALink", Who::Anyone, Disk::Full,
                   [](const Tree& t) { t.file("disk/picture.bmp"); t.link("picture.bmp", "disk/picture.bmp"); },
                   "picture.bmp", nullptr, diskFullReason, false},
        TargetCase{"NewFile", Who::Anyone, Disk::Full,
                   [](const Tree&) {},
                   "disk/picture.bmp", nullptr, diskFullReason, false}),
    [](const testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });
// clang-format on

} // namespace
