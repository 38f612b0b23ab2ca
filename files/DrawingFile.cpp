// Opening a drawing: the file is checked before it is read, read whole into
// memory, told apart by its first bytes, and its drawing's text read out of
// the PNG or SVG that carries it.
#include "files/DrawingFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "files/DrawingText.h"
#include "files/PngDrawing.h"
#include "files/ReaderText.h"
#include "files/SvgMetadata.h"

namespace {

std::string megabytes(std::size_t bytes) {
    return std::to_string(bytes / (1024 * 1024)) + " MB";
}

std::string tooLarge() {
    // TRANSLATORS: %s is a size such as "200 MB".
    return problemSentence(_("it is too large: Ombrel opens files up to the limit of %s"),
                           megabytes(drawingLimits::maxFileBytes));
}

// A compressed drawing may unpack to far more than the file's size; it may
// unpack to this much, which keeps the memory an open takes within a small
// multiple of the file's size.
std::size_t unpackedTextLimit(std::size_t fileSize) {
    constexpr std::size_t floor = 1024 * 1024, times = 16;
    return std::min(drawingLimits::maxFileBytes, floor + times * fileSize);
}

bool isBmp(const unsigned char* bytes, std::size_t size) {
    return size >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

bool isPdf(const unsigned char* bytes, std::size_t size) {
    constexpr std::string_view start = "%PDF-";
    return size >= start.size() && std::equal(start.begin(), start.end(), bytes);
}

std::string systemProblem(int error) {
    switch (error) {
    case ENOENT:
        return problemSentence(_("there is no such file"));
    case EACCES:
    case EPERM:
        // TRANSLATORS: %s is the system's reason, such as "Permission denied".
        return problemSentence(_("you may not read it (%s)"), std::strerror(error));
    case ENOTDIR:
        return problemSentence(_("a folder on its path is not a folder"));
    default:
        // TRANSLATORS: %s is the system's reason, such as "Input/output error".
        return problemSentence(_("it could not be read (%s)"), std::strerror(error));
    }
}

// What stat tells about a file before any of it is read: its size, when it
// is an ordinary file within the limit.
ReadResult<std::size_t> openableSize(const struct stat& info) {
    if (S_ISDIR(info.st_mode))
        return refused(problemSentence(_("it is a folder, not a file")));
    if (!S_ISREG(info.st_mode))
        return refused(problemSentence(_("it is not an ordinary file")));
    if (static_cast<unsigned long long>(info.st_size) > drawingLimits::maxFileBytes)
        return refused(tooLarge());
    return static_cast<std::size_t>(info.st_size);
}

class OpenFile {
public:
    explicit OpenFile(const char* path)
        : fd(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {}
    ~OpenFile() {
        if (fd >= 0)
            ::close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd;
};

// The whole file, or the problem that stopped the read. A file that grows
// past the limit while it is read is refused all the same.
ReadResult<std::vector<unsigned char>> readWhole(int fd, std::size_t expected) {
    std::vector<unsigned char> bytes(expected + 1);
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (bytes.size() > drawingLimits::maxFileBytes)
                return refused(tooLarge());
            bytes.resize(std::min(bytes.size() * 2, drawingLimits::maxFileBytes + 1));
        }
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return refused(systemProblem(errno));
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return ReadResult<std::vector<unsigned char>>(std::move(bytes));
}

} // namespace

DrawingRead readDrawing(const unsigned char* bytes, std::size_t size) {
    if (size == 0 || !bytes)
        return refused(problemSentence(_("it is empty")));
    if (size > drawingLimits::maxFileBytes)
        return refused(tooLarge());
    if (isBmp(bytes, size))
        return refused(problemSentence(_("it holds only pixels (a BMP picture), not a drawing")));
    if (isPdf(bytes, size))
        return refused(problemSentence(_("it holds only a picture (a PDF document), not a drawing: "
                                         "save the drawing as PNG or SVG to open it again later")));
    CarriedText carried = refused({});
    wxString emptyContainer;
    if (looksLikePng(bytes, size)) {
        carried = readPngDrawingText(bytes, size, unpackedTextLimit(size));
        emptyContainer =
            _("it is a PNG picture with no Ombrel drawing inside (it holds only a picture)");
    } else if (looksLikeXml(bytes, size)) {
        carried = readSvgDrawingText(bytes, size);
        emptyContainer =
            _("it is an SVG drawing with no Ombrel drawing inside (it holds only a picture)");
    } else {
        return refused(problemSentence(_("it is neither a PNG picture nor an SVG drawing")));
    }
    if (!carried.ok())
        return carried.refusal();
    if (!carried.value())
        return refused(problemSentence(emptyContainer));
    return parseDrawingText(*carried.value());
}

DrawingRead readDrawingFile(const wxString& path) {
    const wxCharBuffer name = path.fn_str();
    if (!name.data() || name.length() == 0)
        return refused(problemSentence(_("there is no such file")));
    struct stat info;
    if (::stat(name.data(), &info) != 0)
        return refused(systemProblem(errno));
    if (const auto size = openableSize(info); !size.ok())
        return size.refusal();
    // Never blocks, as on a pipe that took the file's place since.
    OpenFile file(name.data());
    if (file.fd < 0)
        return refused(systemProblem(errno));
    if (::fstat(file.fd, &info) != 0)
        return refused(systemProblem(errno));
    const auto size = openableSize(info);
    if (!size.ok())
        return size.refusal();
    const auto bytes = readWhole(file.fd, size.value());
    if (!bytes.ok())
        return bytes.refusal();
    return readDrawing(bytes.value().data(), bytes.value().size());
}
