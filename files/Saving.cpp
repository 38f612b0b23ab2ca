// Writing pictures to files: their encoding, and a file write that never
// leaves a half-written or wrongly placed file.
#include "files/Saving.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#ifdef __WXGTK3__
#include <cairo.h>
#endif

#include "files/PngDrawing.h"
#include "platform/FileNames.h"
#include "platform/SafeFile.h"
#include "platform/Translation.h"
#include "platform/WorkerPool.h"

namespace {

std::uint32_t readLE(const std::vector<unsigned char>& bytes, size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + i];
    return value;
}

// The toolkit's BMP writer leaves the bytes that pad each row to four bytes
// unset; clear them so no stray memory ends up in the file.
void zeroRowPadding(std::vector<unsigned char>& bmp) {
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M')
        return;
    const size_t offset = readLE(bmp, 10, 4);
    const auto width = static_cast<std::int32_t>(readLE(bmp, 18, 4));
    const auto height = static_cast<std::int32_t>(readLE(bmp, 22, 4));
    const size_t bitsPerPixel = readLE(bmp, 28, 2);
    if (width <= 0 || height == 0 || bitsPerPixel == 0)
        return;
    const size_t used = (static_cast<size_t>(width) * bitsPerPixel + 7) / 8;
    const size_t stride = (static_cast<size_t>(width) * bitsPerPixel + 31) / 32 * 4;
    const size_t rows =
        static_cast<size_t>(height < 0 ? -static_cast<std::int64_t>(height) : height);
    for (size_t row = 0; row < rows; ++row) {
        const size_t start = offset + row * stride;
        if (start + stride > bmp.size())
            return;
        std::fill(bmp.begin() + start + used, bmp.begin() + start + stride, 0);
    }
}

// The picture in a format of the toolkit's image writers, encoded in memory.
bool encodeImage(const wxImage& image, wxBitmapType type, std::vector<unsigned char>& bytes) {
    wxLogNull quiet; // a failure here is reported once, by the caller
    wxMemoryOutputStream encoded;
    if (!image.SaveFile(encoded, type))
        return false;
    bytes.resize(encoded.GetLength());
    encoded.CopyTo(bytes.data(), bytes.size());
    return true;
}

} // namespace

bool encodeBmp(const wxBitmap& picture, std::vector<unsigned char>& bytes) {
    if (!encodeImage(picture.ConvertToImage(), wxBITMAP_TYPE_BMP, bytes))
        return false;
    zeroRowPadding(bytes);
    return true;
}

namespace {

// Rows at least this tall are worth a piece of their own.
constexpr int fewestRowsPerPiece = 64;

int piecesFor(int height, const WorkerPool* pool) {
    if (!pool || pool->size() < 2)
        return 1;
    // Two pieces a thread, so that a thread held up elsewhere delays little.
    const int wanted = static_cast<int>(2 * pool->size());
    return std::max(1, std::min(wanted, height / fewestRowsPerPiece));
}

// The picture's pixels where the memory context painted them: an opaque
// image surface of the picture's size, read in place (on any thread, as
// plain memory). Empty when the picture is not such a surface.
class OpaqueRows {
public:
    explicit OpaqueRows(const wxBitmap& picture) {
#ifdef __WXGTK3__
        cr = picture.CairoCreate();
        cairo_surface_t* surface = cr ? cairo_get_target(cr) : nullptr;
        if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
            cairo_image_surface_get_width(surface) != picture.GetWidth() ||
            cairo_image_surface_get_height(surface) != picture.GetHeight())
            return;
        const cairo_format_t format = cairo_image_surface_get_format(surface);
        if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32)
            return;
        cairo_surface_flush(surface);
        data = cairo_image_surface_get_data(surface);
        stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
        width = picture.GetWidth();
        height = picture.GetHeight();
        // Premultiplied pixels read as they are only where every one is opaque.
        if (format == CAIRO_FORMAT_ARGB32 && !allOpaque())
            data = nullptr;
#else
        (void)picture;
#endif
    }
    ~OpaqueRows() {
#ifdef __WXGTK3__
        if (cr)
            cairo_destroy(cr);
#endif
    }
    OpaqueRows(const OpaqueRows&) = delete;
    OpaqueRows& operator=(const OpaqueRows&) = delete;

    bool ok() const {
        return data != nullptr;
    }
    int width = 0, height = 0;

    // Row y as 8-bit red, green and blue, from native-endian 0xAARRGGBB words.
    void row(int y, unsigned char* rgb) const {
        const auto* from =
            reinterpret_cast<const std::uint32_t*>(data + stride * static_cast<std::size_t>(y));
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = from[x];
            rgb[0] = static_cast<unsigned char>(pixel >> 16);
            rgb[1] = static_cast<unsigned char>(pixel >> 8);
            rgb[2] = static_cast<unsigned char>(pixel);
            rgb += 3;
        }
    }

private:
    bool allOpaque() const {
        for (int y = 0; y < height; ++y) {
            const auto* from =
                reinterpret_cast<const std::uint32_t*>(data + stride * static_cast<std::size_t>(y));
            for (int x = 0; x < width; ++x)
                if ((from[x] >> 24) != 0xff)
                    return false;
        }
        return true;
    }

#ifdef __WXGTK3__
    cairo_t* cr = nullptr;
#endif
    const unsigned char* data = nullptr;
    std::size_t stride = 0;
};

} // namespace

// Plain 8-bit red, green and blue, as the picture has no transparency.
bool encodePng(const wxBitmap& picture, const std::string& drawingText,
               std::vector<unsigned char>& bytes, WorkerPool* pool) {
    const OpaqueRows rows(picture);
    if (rows.ok()) {
        PngPieceRunner run;
        if (pool)
            run = [pool](int count, const std::function<void(int)>& task) {
                pool->run(count, task);
            };
        return encodePngRows([&rows](int y, unsigned char* rgb) { rows.row(y, rgb); }, rows.width,
                             rows.height, drawingText, run, piecesFor(rows.height, pool), bytes);
    }
    const wxImage image = picture.ConvertToImage();
    if (!image.IsOk())
        return false;
    return encodePngPicture(image.GetData(), image.GetWidth(), image.GetHeight(), drawingText,
                            bytes);
}

namespace {

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows symbolic links, also a chain of them, to the path they end at; that
// file need not exist yet. 0, or the error that stopped the search.
int followLinks(std::string& path) {
    constexpr int maxLinks = 40; // as many as the system follows in one path
    for (int followed = 0; followed <= maxLinks; ++followed) {
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return 0;
        char link[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), link, sizeof link);
        if (length < 0)
            return errno;
        if (static_cast<size_t>(length) == sizeof link)
            return ENAMETOOLONG;
        const std::string destination(link, length);
        // A relative link is relative to the folder the link is in.
        const bool absolute = !destination.empty() && destination[0] == '/';
        path = absolute ? destination : folderOf(path) + "/" + destination;
    }
    return ELOOP;
}

// The file a save writes: where the chosen path leads, and what is there now.
struct Target {
    std::string path;
    bool exists = false;
    struct stat info {};
};

// Finds the file to write, and refuses what must not be written over: a
// folder, anything but a plain file, and a file the process may not write.
int findTarget(const std::string& chosen, Target& target) {
    target.path = chosen;
    if (const int error = followLinks(target.path))
        return error;
    if (::lstat(target.path.c_str(), &target.info) != 0)
        return errno == ENOENT ? 0 : errno;
    target.exists = true;
    if (S_ISDIR(target.info.st_mode))
        return EISDIR;
    if (!S_ISREG(target.info.st_mode))
        return ENOTSUP; // a device or pipe would be replaced or fed, not saved
    if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    return 0;
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The written file takes the permissions of the file it replaces, and its owner
// and group where the process may set them, else what a new file gets.
int takeProperties(int fd, const Target& target) {
    if (!target.exists)
        return ::fchmod(fd, newFileMode()) == 0 ? 0 : errno;
    // Ownership first: changing it may clear the set-id bits. Only root may
    // give a file away; failing that, perhaps the group can stay. When neither
    // is allowed the file becomes this user's, which is no reason to fail.
    if (::fchown(fd, target.info.st_uid, target.info.st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), target.info.st_gid) != 0) {
    }
    return ::fchmod(fd, target.info.st_mode & 07777) == 0 ? 0 : errno;
}

std::string_view viewOf(const std::vector<unsigned char>& bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Writes a complete file under a temporary name beside the target and
// renames it over the target, which is never seen half-written (the shared
// safe writer). False in `begun` when not even the temporary file could be
// made.
int replaceThroughTempFile(const Target& target, const std::vector<unsigned char>& bytes,
                           bool& begun) {
    begun = false;
    const int folder = ::open(folderOf(target.path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return errno;
    SafeReplace how;
    how.folder = folder;
    const size_t slash = target.path.rfind('/');
    how.target = slash == std::string::npos ? target.path : target.path.substr(slash + 1);
    how.temporaryName = [] { return ".ombrel-" + randomLetters(6); };
    how.mode = 0600;
    how.afterWriting = [&target](int fd) { return takeProperties(fd, target); };
    const SafeReplaceResult result = replaceFileSafely(how, viewOf(bytes));
    ::close(folder);
    begun = result.begun;
    return result.error;
}

// Writes over the existing file itself, for a folder that takes no new files.
// Everything that can be checked beforehand is, so the file is only touched
// when the disk should take the whole picture.
int writeInPlace(const Target& target, const std::vector<unsigned char>& bytes) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        bytes.size() > limit.rlim_cur)
        return EFBIG;
    const int fd = ::open(target.path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    // Claims the space first; a file system that cannot do that writes anyway.
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        error = errno;
    if (!error)
        error = writeAllBytes(fd, viewOf(bytes));
    if (!error && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
        error = errno;
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    return error;
}

int writeTarget(const Target& target, const std::vector<unsigned char>& bytes) {
    bool begun = false;
    const int error = replaceThroughTempFile(target, bytes, begun);
    const bool folderRefuses = error == EACCES || error == EPERM;
    return !begun && target.exists && folderRefuses ? writeInPlace(target, bytes) : error;
}

} // namespace

// The file the chosen path leads to (through symbolic links) is replaced in
// one step where its folder allows a temporary file beside it, else written
// in place; a file the process may not write is left alone. Success is only
// reported once the file is on disk. A picture that could not be encoded is
// reported the same way.
bool writeEncodedPicture(bool encoded, const std::vector<unsigned char>& bytes,
                         const wxString& path) {
    Target target;
    int error = encoded ? 0 : ENOMEM;
    if (!error)
        error = findTarget(fileNameBytes(path), target);
    if (!error)
        error = writeTarget(target, bytes);
    if (error) {
        wxLogError("%s", wxString::Format(_("Could not save the picture to \"%s\": %s"),
                                          shownFileName(path), wxSysErrorMsgStr(error)));
        return false;
    }
    return true;
}

bool writeBmpFile(const wxBitmap& picture, const wxString& path) {
    std::vector<unsigned char> bytes;
    const bool encoded = encodeBmp(picture, bytes);
    return writeEncodedPicture(encoded, bytes, path);
}
