// The folder where every running Ombrel keeps a copy of its drawing, so that
// a closed, replaced or crashed drawing can be brought back. Each program
// holds a lock on its own file while it runs (the lock dies with the process,
// even after kill -9), so the files of live programs are never listed, taken
// or removed by another. The store deals in bytes; what they mean is the
// caller's business.
//
// Every file in the folder is treated as hostile: symbolic links are never
// followed, only regular files of this user with the store's own names are
// read, and reads are bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// A kept drawing no live program holds.
struct KeptFile {
    std::string name; // inside the folder
    std::int64_t modifiedNs = 0;
    std::uint64_t size = 0;
    ino_t inode = 0;
};

class RecoveryStore {
public:
    // $XDG_STATE_HOME/ombrel/recovery, or ~/.local/state/ombrel/recovery when
    // the variable is unset or not an absolute path.
    static std::string defaultFolder();

    explicit RecoveryStore(std::string folder);
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    const std::string& folder() const { return path; }

    // Replaces this program's copy with `bytes`, atomically: a crash at any
    // moment leaves the old copy or the new one. False with the system's
    // error number when it could not; the caller words it, on its own thread.
    bool keep(std::string_view bytes, int& error);
    // This program's copy goes (its drawing is empty, or saved elsewhere).
    void forget();
    // This program lets its copy go: other programs list it from now on, and
    // the next keep starts a new file.
    void release();
    // Whether this program holds a copy on disk.
    bool holdsCopy() const { return ownFd >= 0; }

    // The kept files no live program holds (this one's included), in no order.
    std::vector<KeptFile> list();
    // Reads a listed file, at most maxBytes; false when it is gone, held by a
    // live program, not the same file any more, or larger.
    bool read(const KeptFile& file, std::size_t maxBytes, std::string& bytes);
    // Makes a listed file this program's copy, reading it (at most maxBytes):
    // from now on no other program lists it. False, changing nothing, when
    // it is gone, held, or larger.
    bool adopt(const KeptFile& file, std::size_t maxBytes, std::string& bytes);
    // Removes a listed file if no live program holds it and it is still the
    // same file.
    void remove(const KeptFile& file);

private:
    // Opens (making it if need be, 0700) the folder; false with the error.
    bool openFolder(int& error);
    // A regular file of this user in the folder, opened without following a
    // link and locked as asked without waiting; -1 when not so.
    int openLocked(const KeptFile& file, int flags, int lockKind);
    void removeStaleTemporaries();

    std::string path;
    int folderFd = -1;
    // This program's copy: its name and the open, exclusively locked file.
    std::string ownName;
    int ownFd = -1;
};
