// Replacing a file in one step, so that a crash, a kill or a power cut at any
// moment leaves the old file or the new one, whole, never a part: the bytes
// go to a new temporary file in the same folder, which is flushed to disk and
// renamed over the file; the folder is flushed then, so that the rename
// lasts too. Saving a picture and keeping a recovery copy both write this
// way, each with its own rules for the temporary file (its name, its mode,
// a lock, an owner).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

struct SafeReplace {
    // The folder that holds both names, as an open descriptor (O_PATH will do).
    int folder = -1;
    // The file replaced, inside the folder.
    std::string target;
    // A fresh name for the temporary file, inside the folder; asked again
    // while the name is taken.
    std::function<std::string()> temporaryName;
    // The temporary file is made new (never an existing file, never through
    // a link) with this mode.
    mode_t mode = 0600;
    // Run on the temporary file before the bytes and after them: 0, or the
    // error that stops the replacement.
    std::function<int(int fd)> beforeWriting, afterWriting;
    // The new file stays open and is handed back (a lock on it stays held);
    // otherwise it is closed before the rename, and its closing checked.
    bool keepOpen = false;
};

struct SafeReplaceResult {
    int error = 0;         // 0, or the first error met
    bool begun = false;    // the temporary file was made
    bool replaced = false; // the new file has the target's name (the folder's
                           // flush may still have failed)
    int fd = -1;           // the new file, open, when kept open and replaced
};

// Replaces the target with `bytes` as told. On any failure before the rename
// the temporary file goes and the target is as it was.
SafeReplaceResult replaceFileSafely(const SafeReplace& how, std::string_view bytes);

// Writes all of `bytes` to fd: 0, or the error.
int writeAllBytes(int fd, std::string_view bytes);

// `count` letters and digits drawn at random, for a temporary file's name.
std::string randomLetters(std::size_t count);
