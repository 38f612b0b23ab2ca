#include "platform/SafeFile.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace {

// The temporary file, made new under a fresh name; -1 with errno when not.
int makeTemporary(const SafeReplace& how, std::string& name) {
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        name = how.temporaryName();
        const int fd = ::openat(how.folder, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, how.mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// A rename is only durable once the folder that holds it is on disk too. A
// folder the process may not read cannot be flushed; the rename stands.
int flushFolder(int folder) {
    if (::fsync(folder) == 0 || errno == EINVAL)
        return 0;
    if (errno != EBADF)
        return errno;
    // Opened only as a path: opened again to be read.
    const int readable = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readable < 0)
        return 0;
    const int error = ::fsync(readable) == 0 || errno == EINVAL ? 0 : errno;
    ::close(readable);
    return error;
}

} // namespace

std::string randomLetters(std::size_t count) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name(count, 'x');
    std::string noise(count, '\0');
    if (getrandom(noise.data(), count, 0) != static_cast<ssize_t>(count)) {
        // No entropy source: the clock still makes names unlikely to meet.
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        for (std::size_t i = 0; i < count; ++i)
            noise[i] = static_cast<char>((now.tv_nsec >> (i % 4 * 7)) + static_cast<long>(i) * 31);
    }
    for (std::size_t i = 0; i < count; ++i)
        name[i] = letters[static_cast<unsigned char>(noise[i]) % (sizeof letters - 1)];
    return name;
}

int writeAllBytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : EIO;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

SafeReplaceResult replaceFileSafely(const SafeReplace& how, std::string_view bytes) {
    SafeReplaceResult result;
    std::string temporary;
    int fd = makeTemporary(how, temporary);
    if (fd < 0) {
        result.error = errno;
        return result;
    }
    result.begun = true;
    int error = how.beforeWriting ? how.beforeWriting(fd) : 0;
    if (!error)
        error = writeAllBytes(fd, bytes);
    if (!error && how.afterWriting)
        error = how.afterWriting(fd);
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (!how.keepOpen) {
        if (::close(fd) != 0 && !error)
            error = errno;
        fd = -1;
    }
    if (!error && ::renameat(how.folder, temporary.c_str(), how.folder, how.target.c_str()) != 0)
        error = errno;
    if (error) {
        ::unlinkat(how.folder, temporary.c_str(), 0);
        if (fd >= 0)
            ::close(fd);
        result.error = error;
        return result;
    }
    result.replaced = true;
    result.fd = fd;
    result.error = flushFolder(how.folder);
    return result;
}
