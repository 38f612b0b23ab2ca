/*
 * Keeps recovery copies of drawings in a private folder, one file for each store at a time. The
 * store holds its own file open under an exclusive flock, which tells other programs that the
 * drawing is in use; when the process ends, the kernel drops the lock and the file can be listed
 * and taken over. Only keep and list open the folder, so read, adopt and remove fail until one of
 * them has done so. Those three and list reach files through openLocked, which checks name, type,
 * owner and lock.
 */
#include "platform/RecoveryStore.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include "platform/SafeFile.h"

namespace {

const char drawingPrefix[] = "drawing-";
const char temporaryPrefix[] = ".drawing-";
const char temporarySuffix[] = ".tmp";
constexpr std::size_t nameDigits = 16;
// A temporary file left by a program that died while writing it; younger
// ones may still be in the hands of a live program that has not locked them yet.
constexpr std::int64_t staleTemporaryNs = 60LL * 1000000000LL;

// Upper case is refused, since randomDigits writes lower case only.
bool isHexDigits(std::string_view text) {
    if (text.size() != nameDigits)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

bool startsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

// sizeof counts the closing null, hence the minus one. Since only hex digits may follow the
// prefix, an accepted name holds no slash and cannot lead out of the folder.
bool isDrawingName(std::string_view name) {
    return startsWith(name, drawingPrefix) && isHexDigits(name.substr(sizeof drawingPrefix - 1));
}

bool isTemporaryName(std::string_view name) {
    const std::size_t prefix = sizeof temporaryPrefix - 1, suffix = sizeof temporarySuffix - 1;
    // The length comes first because substr throws when it starts past the end: 9 for the prefix,
    // 16 digits and 4 for the suffix make 29.
    return name.size() == prefix + nameDigits + suffix && startsWith(name, temporaryPrefix) &&
           name.substr(prefix + nameDigits) == temporarySuffix &&
           isHexDigits(name.substr(prefix, nameDigits));
}

std::string randomDigits() {
    unsigned char bytes[nameDigits / 2] = {};
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // No entropy source: time and process id still make names unlikely to meet.
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const std::uint64_t mix = static_cast<std::uint64_t>(now.tv_nsec) ^
                                  (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
                                  (static_cast<std::uint64_t>(getpid()) << 44);
        // The mix is 64 bits wide and fills the 8 bytes exactly.
        std::memcpy(bytes, &mix, sizeof bytes);
    }
    static const char hex[] = "0123456789abcdef";
    std::string digits;
    for (unsigned char b : bytes) {
        // High half first, so the byte 0xa3 becomes "a3" and 8 bytes give 16 digits.
        digits.push_back(hex[b >> 4]);
        digits.push_back(hex[b & 15]);
    }
    return digits;
}

std::int64_t modifiedNs(const struct stat& info) {
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
}

std::int64_t nowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Reads by offset and leaves the descriptor's position alone. A file that ends before `size` bytes
// is a failure, though `bytes` has been overwritten by then.
bool readAll(int fd, std::size_t size, std::string& bytes) {
    bytes.assign(size, '\0');
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, bytes.data() + done, size - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// A lock another holder may keep for a moment (a program listing the
// folder holds a shared lock while it looks): a few tries.
bool lockSoon(int fd, int kind) {
    // An exclusive request pauses 2 ms after each refusal, about 40 ms over 20 tries; a shared one
    // gives up at the first.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (::flock(fd, kind | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (kind == LOCK_SH)
            return false; // held exclusively: a live program's file
        timespec pause{0, 2 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

// Relative paths are passed over in both places; the result is empty when neither gives an
// absolute one.
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    if (const passwd* entry = getpwuid(getuid()))
        if (entry->pw_dir && entry->pw_dir[0] == '/')
            return entry->pw_dir;
    return {};
}

// mkdir -p, each folder it makes private to the user.
int makeFolders(const std::string& folder) {
    // The search starts at 1 to skip the leading slash: "/a/b" makes "/a", then "/a/b", where no
    // slash is left and the loop ends.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (slash == std::string::npos)
            return 0;
    }
}

// A folder inside `parent` made if need be, opened without following a link.
int openInnerFolder(int parent, const char* name, int& error) {
    // Something other than a folder may already have this name; the open below then refuses it.
    if (::mkdirat(parent, name, 0700) != 0 && errno != EEXIST) {
        error = errno;
        return -1;
    }
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        error = errno == ELOOP ? ENOTDIR : errno;
    return fd;
}

} // namespace

std::string RecoveryStore::defaultFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    const std::string base =
        state && state[0] == '/' ? std::string(state) : homeFolder() + "/.local/state";
    return base + "/ombrel/recovery";
}

RecoveryStore::RecoveryStore(std::string folder) : path(std::move(folder)) {}

RecoveryStore::~RecoveryStore() {
    release();
    if (folderFd >= 0)
        ::close(folderFd);
}

bool RecoveryStore::openFolder(int& error) {
    if (folderFd >= 0)
        return true;
    // For "/s/ombrel/recovery" this is 2, and the base is "/s". At 0 the base would be empty, so
    // that path is made whole instead.
    const std::size_t inner = path.rfind("/ombrel/recovery");
    if (path.empty() || path[0] != '/' || inner == std::string::npos || inner == 0) {
        // A folder given some other way (tests): the whole path is made.
        if ((error = makeFolders(path)) != 0)
            return false;
        folderFd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folderFd < 0) {
            error = errno == ELOOP ? ENOTDIR : errno;
            return false;
        }
    } else {
        // The state folder itself may be a link the user made; the two
        // folders of the program's own never are.
        const std::string base = path.substr(0, inner);
        error = makeFolders(base);
        // Each step runs only if the one before gave a descriptor, so `error` keeps the first
        // failure and the later steps fall through to -1.
        const int baseFd = error ? -1 : ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (!error && baseFd < 0)
            error = errno;
        const int ombrelFd = baseFd < 0 ? -1 : openInnerFolder(baseFd, "ombrel", error);
        folderFd = ombrelFd < 0 ? -1 : openInnerFolder(ombrelFd, "recovery", error);
        for (int fd : {baseFd, ombrelFd})
            if (fd >= 0)
                ::close(fd);
        if (folderFd < 0)
            return false;
    }
    struct stat info {};
    // A folder of another user is refused, and the descriptor goes back to -1 so that the next
    // call tries afresh.
    if (::fstat(folderFd, &info) != 0 || info.st_uid != geteuid()) {
        ::close(folderFd);
        folderFd = -1;
        error = EPERM;
        return false;
    }
    // Drawings are private, whatever made the folder.
    if ((info.st_mode & 077) != 0)
        ::fchmod(folderFd, 0700);
    return true;
}

bool RecoveryStore::keep(std::string_view bytes, int& error) {
    if (!openFolder(error))
        return false;
    // The name is drawn once and outlasts forget, so later calls replace the same file. release
    // clears it, and adopt puts another in its place.
    if (ownName.empty())
        ownName = drawingPrefix + randomDigits();
    SafeReplace how;
    how.folder = folderFd;
    how.target = ownName;
    how.temporaryName = [] { return temporaryPrefix + randomDigits() + temporarySuffix; };
    how.mode = 0600;
    how.beforeWriting = [](int fd) {
        // Locked before it has its name, so no other program ever sees it
        // free; private whatever the umask.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
            return errno;
        return ::fchmod(fd, 0600) == 0 ? 0 : errno;
    };
    // Closing the descriptor would give up the lock, so it comes back in the result and becomes
    // ownFd.
    how.keepOpen = true;
    const SafeReplaceResult result = replaceFileSafely(how, bytes);
    error = result.error;
    if (result.replaced) {
        // The new copy stands even when the folder could not be flushed, and
        // is this program's from now on.
        if (ownFd >= 0)
            ::close(ownFd);
        ownFd = result.fd;
    }
    // False does not mean that nothing was kept: the replacement may have happened before the
    // error.
    return error == 0;
}

// The name goes while the lock is still held, so no other program can list the file in between.
// ownName stays for the next keep.
void RecoveryStore::forget() {
    if (ownFd < 0)
        return;
    ::unlinkat(folderFd, ownName.c_str(), 0);
    ::fsync(folderFd);
    ::close(ownFd);
    ownFd = -1;
}

// Leaves the file in the folder but gives up its lock, so that any store may list or adopt it from
// now on.
void RecoveryStore::release() {
    if (ownFd >= 0)
        ::close(ownFd);
    ownFd = -1;
    ownName.clear();
}

std::vector<KeptFile> RecoveryStore::list() {
    std::vector<KeptFile> kept;
    int error = 0;
    if (!openFolder(error))
        return kept;
    removeStaleTemporaries();
    // Opened anew because closedir closes the descriptor it was given, and folderFd must stay
    // open.
    const int listingFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = listingFd < 0 ? nullptr : ::fdopendir(listingFd);
    if (!listing) {
        if (listingFd >= 0)
            ::close(listingFd);
        return kept;
    }
    while (const dirent* entry = ::readdir(listing)) {
        if (!isDrawingName(entry->d_name) || entry->d_name == ownName)
            continue;
        KeptFile file;
        file.name = entry->d_name;
        // A file that a running program holds exclusively refuses the shared lock and is left out
        // of the list.
        const int fd = openLocked(file, O_RDONLY, LOCK_SH);
        if (fd < 0)
            continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0) {
            file.modifiedNs = modifiedNs(info);
            file.size = static_cast<std::uint64_t>(info.st_size);
            file.inode = info.st_ino;
            kept.push_back(file);
        }
        ::close(fd);
    }
    ::closedir(listing);
    // The order is the one the folder gave; nothing is sorted.
    return kept;
}

// The caller owns the returned descriptor, and closing it drops the lock. The store's own file is
// refused. O_NONBLOCK keeps a pipe of that name from stalling the open before the type check turns
// it away. A nonzero inode must still match, so a file replaced since it was listed is not taken
// for the old one.
int RecoveryStore::openLocked(const KeptFile& file, int flags, int lockKind) {
    if (folderFd < 0 || !isDrawingName(file.name) || file.name == ownName)
        return -1;
    const int fd = ::openat(folderFd, file.name.c_str(),
                            flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
        (file.inode != 0 && info.st_ino != file.inode) || !lockSoon(fd, lockKind)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool RecoveryStore::read(const KeptFile& file, std::size_t maxBytes, std::string& bytes) {
    const int fd = openLocked(file, O_RDONLY, LOCK_SH);
    if (fd < 0)
        return false;
    struct stat info {};
    // The size is read under the lock and checked against the limit before any memory is set aside
    // for it.
    const bool ok = ::fstat(fd, &info) == 0 &&
                    static_cast<std::uint64_t>(info.st_size) <= maxBytes &&
                    readAll(fd, static_cast<std::size_t>(info.st_size), bytes);
    ::close(fd);
    return ok;
}

// The exclusive lock taken here stays with the store, and the next keep replaces the adopted file
// under its own name.
bool RecoveryStore::adopt(const KeptFile& file, std::size_t maxBytes, std::string& bytes) {
    const int fd = openLocked(file, O_RDONLY, LOCK_EX);
    if (fd < 0)
        return false;
    struct stat info {
    }, named{};
    // Still the file of that name (locked, nobody can replace it any more).
    const bool ok = ::fstat(fd, &info) == 0 &&
                    ::fstatat(folderFd, file.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                    named.st_ino == info.st_ino &&
                    static_cast<std::uint64_t>(info.st_size) <= maxBytes &&
                    readAll(fd, static_cast<std::size_t>(info.st_size), bytes);
    if (!ok) {
        ::close(fd);
        return false;
    }
    // Only now that the read has succeeded is the store's former file let go; a failed adopt
    // leaves it as it was. release must come first, since it clears ownName.
    release();
    ownName = file.name;
    ownFd = fd;
    return true;
}

void RecoveryStore::remove(const KeptFile& file) {
    const int fd = openLocked(file, O_RDONLY, LOCK_EX);
    if (fd < 0)
        return;
    struct stat info {
    }, named{};
    // unlinkat goes by name, so the name must still lead to the locked file; otherwise a newer
    // copy put in its place would be deleted.
    if (::fstat(fd, &info) == 0 &&
        ::fstatat(folderFd, file.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_ino == info.st_ino)
        ::unlinkat(folderFd, file.name.c_str(), 0);
    ::close(fd);
}

// A program killed while writing leaves its temporary file behind; once no
// program holds it and it is old enough, it goes.
void RecoveryStore::removeStaleTemporaries() {
    const int listingFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = listingFd < 0 ? nullptr : ::fdopendir(listingFd);
    if (!listing) {
        if (listingFd >= 0)
            ::close(listingFd);
        return;
    }
    const std::int64_t now = nowNs();
    while (const dirent* entry = ::readdir(listing)) {
        if (!isTemporaryName(entry->d_name))
            continue;
        const int fd = ::openat(folderFd, entry->d_name,
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {
        }, named{};
        // The lock is tried only on files old enough: one written 90 seconds ago qualifies, one
        // written 10 seconds ago stays. The name is compared after locking, as it may have come to
        // mean another file meanwhile.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
            now - modifiedNs(info) > staleTemporaryNs && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_ino == info.st_ino)
            ::unlinkat(folderFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(listing);
}
