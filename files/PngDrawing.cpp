// libpng reports errors by a long jump back to the function that set it up
// with setjmp. So the functions that call into libpng below are plain: no
// object with a destructor lives in a frame a jump can leave, and what they
// fill (the output, messages) belongs to their callers. libpng prints
// nothing: its errors and warnings are kept for the message to the user.
#include "files/PngDrawing.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <png.h>
#include <zlib.h>

#include "files/DrawingFile.h"
#include "files/ReaderText.h"

namespace {

// What libpng told, and where the bytes come from or go to.
struct PngState {
    const unsigned char* input = nullptr;
    std::size_t inputSize = 0;
    std::size_t inputAt = 0;
    std::vector<unsigned char>* output = nullptr;
    char error[200] = "";
    char warning[200] = "";
};

void keep(char (&into)[200], const char* message) {
    std::strncpy(into, message ? message : "", sizeof into - 1);
    into[sizeof into - 1] = '\0';
}

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    keep(static_cast<PngState*>(png_get_error_ptr(png))->error, message);
    png_longjmp(png, 1);
}

// The first warning is kept: a chunk libpng skipped says so here.
void onWarning(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    if (state->warning[0] == '\0')
        keep(state->warning, message);
}

void writeToMemory(png_structp png, png_bytep data, std::size_t length) {
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    bool grown = true;
    try {
        state->output->insert(state->output->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    if (!grown)
        png_error(png, "out of memory");
}

void flushNothing(png_structp) {}

void readFromMemory(png_structp png, png_bytep data, std::size_t length) {
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    if (length > state->inputSize - state->inputAt)
        png_error(png, "the file ends too soon");
    std::memcpy(data, state->input + state->inputAt, length);
    state->inputAt += length;
}

// --- Writing -------------------------------------------------------------

// The image data: one zlib stream made of independently deflated pieces.
struct Deflated {
    std::vector<std::vector<unsigned char>> pieces;
    std::vector<uLong> adlers;  // of each piece's filtered rows
    std::vector<uLong> lengths; // of each piece's filtered rows
};

bool writeImage(png_structp png, png_infop info, const Deflated& data, int width, int height,
                png_textp text) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (text)
        png_set_text(png, info, text, 1); // written with the header, before the image data
    png_write_info(png, info);
    // The zlib header (deflate, a 32 KiB window, a middling level), the
    // pieces as they are, each in an IDAT chunk of its own, and the
    // checksum of all the filtered rows.
    const unsigned char header[2] = {0x78, 0x5e};
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), header, sizeof header);
    uLong adler = adler32(0, nullptr, 0);
    for (std::size_t i = 0; i < data.pieces.size(); ++i) {
        const std::vector<unsigned char>& piece = data.pieces[i];
        constexpr std::size_t mostPerChunk = 1 << 20;
        for (std::size_t at = 0; at < piece.size(); at += mostPerChunk)
            png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), piece.data() + at,
                            std::min(mostPerChunk, piece.size() - at));
        adler = adler32_combine(adler, data.adlers[i], static_cast<z_off_t>(data.lengths[i]));
    }
    const unsigned char checksum[4] = {
        static_cast<unsigned char>(adler >> 24), static_cast<unsigned char>(adler >> 16),
        static_cast<unsigned char>(adler >> 8), static_cast<unsigned char>(adler)};
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), checksum, sizeof checksum);
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    return true;
}

// --- Reading -------------------------------------------------------------

// The header and every chunk up to the image data. The number of passes over
// the rows (7 for an interlaced picture) goes to `passes`.
bool readHeader(png_structp png, png_infop info, int* passes) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    *passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

// Every row, each into the same scratch row, then the chunks after them.
bool readRowsAndEnd(png_structp png, png_infop info, png_bytep row, int passes,
                    png_uint_32 height) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, row, nullptr);
    png_read_end(png, info);
    return true;
}

// The read structures, freed on every path.
struct ReadStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadStructs() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

struct WriteStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteStructs() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

std::string textOf(const png_text& chunk) {
    const bool international = chunk.compression == PNG_ITXT_COMPRESSION_NONE ||
                               chunk.compression == PNG_ITXT_COMPRESSION_zTXt;
    const std::size_t length = international ? chunk.itxt_length : chunk.text_length;
    return chunk.text ? std::string(chunk.text, length) : std::string();
}

// What libpng said last, and what it warned of first, which tells more
// when it gives up on a chunk it found wrong.
std::string damaged(const PngState& state) {
    std::string detail = state.error;
    if (state.warning[0] != '\0')
        detail += std::string(": ") + state.warning;
    // TRANSLATORS: %s is what the PNG reader found wrong, in its own words (English).
    return problemSentence(_("the PNG picture is damaged (%s)"), detail);
}

std::uint32_t bigEndian(const unsigned char* at) {
    return (static_cast<std::uint32_t>(at[0]) << 24) | (static_cast<std::uint32_t>(at[1]) << 16) |
           (static_cast<std::uint32_t>(at[2]) << 8) | at[3];
}

// Checks every chunk up to the end chunk: it lies within the bytes and its
// checksum is right. libpng allocates what a chunk's length claims before it
// reads the chunk (past a limit it only warns), so lengths are checked first;
// and with every checksum checked here, the image data need not be decoded
// to know that the file is whole. Empty when sound, else what is wrong.
std::string chunkProblem(const unsigned char* bytes, std::size_t size) {
    std::size_t at = 8; // after the signature
    while (size - at >= 12) {
        const std::size_t length = bigEndian(bytes + at);
        if (length > size - at - 12)
            break;
        const unsigned char* type = bytes + at + 4;
        const auto crc = crc32(crc32(0, nullptr, 0), type, static_cast<uInt>(length + 4));
        if (crc != bigEndian(type + 4 + length))
            return std::string(reinterpret_cast<const char*>(type), 4) + ": CRC error";
        at += 12 + length;
        if (std::memcmp(type, "IEND", 4) == 0)
            return {};
    }
    // TRANSLATORS: read inside "the PNG picture is damaged (%s)": "it" is the picture.
    return problemSentence(_("it is cut short, or a chunk's length is wrong"));
}

bool holdsDrawing(png_structp png, png_infop info) {
    png_textp texts = nullptr;
    const int count = png_get_text(png, info, &texts, nullptr);
    for (int i = 0; i < count; ++i)
        if (texts[i].key && std::strcmp(texts[i].key, pngDrawingKeyword) == 0)
            return true;
    return false;
}

} // namespace

bool looksLikePng(const unsigned char* bytes, std::size_t size) {
    return size >= 8 && png_sig_cmp(bytes, 0, 8) == 0;
}

namespace {

// A drawing's rows are mostly runs of one colour, which deflate packs well
// as they are: unfiltered at level 3, the file is about as small as with
// libpng's choice of filters at its default level 6 (a tenth larger), and
// made six times as fast.
constexpr int deflateLevel = 3;

// Rows y0 .. y1 - 1, unfiltered, deflated raw; the last piece ends the
// stream, the others end on a byte with a sync flush so that the next
// piece, deflated apart, follows on. False when zlib failed.
bool deflatePiece(const PngRowSource& row, int width, int y0, int y1, bool last,
                  std::vector<unsigned char>& out, uLong& adler, uLong& length) {
    const std::size_t rowBytes = 1 + static_cast<std::size_t>(width) * 3;
    const std::size_t size = rowBytes * static_cast<std::size_t>(y1 - y0);
    if (size > std::numeric_limits<uInt>::max() / 2)
        return false; // more than zlib takes in one call
    std::vector<unsigned char> rows(size);
    for (int y = y0; y < y1; ++y) {
        unsigned char* at = rows.data() + rowBytes * static_cast<std::size_t>(y - y0);
        at[0] = PNG_FILTER_VALUE_NONE;
        row(y, at + 1);
    }
    length = static_cast<uLong>(rows.size());
    adler = adler32(adler32(0, nullptr, 0), rows.data(), static_cast<uInt>(rows.size()));
    z_stream z{};
    if (deflateInit2(&z, deflateLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    out.resize(deflateBound(&z, static_cast<uLong>(rows.size())) + 16);
    z.next_in = rows.data();
    z.avail_in = static_cast<uInt>(rows.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    const bool done = last ? result == Z_STREAM_END : result == Z_OK && z.avail_in == 0;
    out.resize(z.total_out);
    deflateEnd(&z);
    return done;
}

} // namespace

bool encodePngRows(const PngRowSource& row, int width, int height, const std::string& drawingText,
                   const PngPieceRunner& run, int pieces, std::vector<unsigned char>& bytes) {
    bytes.clear();
    if (width <= 0 || height <= 0)
        return false;
    pieces = std::max(1, std::min(pieces, height));
    Deflated data;
    data.pieces.resize(static_cast<std::size_t>(pieces));
    data.adlers.resize(data.pieces.size());
    data.lengths.resize(data.pieces.size());
    std::vector<char> deflated(data.pieces.size(), 0);
    auto firstRow = [&](int piece) {
        return static_cast<int>(static_cast<long long>(height) * piece / pieces);
    };
    const std::function<void(int)> task = [&](int i) {
        const auto at = static_cast<std::size_t>(i);
        deflated[at] = deflatePiece(row, width, firstRow(i), firstRow(i + 1), i == pieces - 1,
                                    data.pieces[at], data.adlers[at], data.lengths[at]);
    };
    if (run)
        run(pieces, task);
    else
        for (int i = 0; i < pieces; ++i)
            task(i);
    if (std::find(deflated.begin(), deflated.end(), 0) != deflated.end())
        return false;

    PngState state;
    state.output = &bytes;
    WriteStructs s;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    if (!s.png)
        return false;
    s.info = png_create_info_struct(s.png);
    if (!s.info)
        return false;
    png_set_write_fn(s.png, &state, writeToMemory, flushNothing);
    png_text text{};
    text.compression = PNG_ITXT_COMPRESSION_zTXt;
    text.key = const_cast<char*>(pngDrawingKeyword);
    text.text = const_cast<char*>(drawingText.c_str());
    return writeImage(s.png, s.info, data, width, height, drawingText.empty() ? nullptr : &text);
}

bool encodePngPicture(const unsigned char* rgb, int width, int height,
                      const std::string& drawingText, std::vector<unsigned char>& bytes) {
    if (width <= 0 || height <= 0 || !rgb)
        return false;
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    const PngRowSource row = [&](int y, unsigned char* out) {
        std::memcpy(out, rgb + stride * static_cast<std::size_t>(y), stride);
    };
    return encodePngRows(row, width, height, drawingText, nullptr, 1, bytes);
}

CarriedText readPngDrawingText(const unsigned char* bytes, std::size_t size,
                               std::size_t textLimit) {
    if (!looksLikePng(bytes, size)) {
        return refused(problemSentence(_("it is not a PNG picture")));
    }
    const std::string chunks = chunkProblem(bytes, size);
    if (!chunks.empty()) {
        return refused(problemSentence(_("the PNG picture is damaged (%s)"), chunks));
    }
    PngState state;
    state.input = bytes;
    state.inputSize = size;
    ReadStructs s;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    if (s.png)
        s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info) {
        return refused(problemSentence(_("there was not enough memory to read it")));
    }
    png_set_read_fn(s.png, &state, readFromMemory);
    png_set_user_limits(s.png, drawingLimits::maxCanvasSide, drawingLimits::maxCanvasSide);
    png_set_chunk_cache_max(s.png, 1000);
    png_set_chunk_malloc_max(s.png, textLimit);
    // A damaged chunk of any kind is damage, not a chunk to skip.
    png_set_crc_action(s.png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);

    int passes = 1;
    if (!readHeader(s.png, s.info, &passes)) {
        return refused(damaged(state));
    }
    // Ombrel writes the drawing before the image data; another writer may
    // have put it after, where only decoding the rows reaches.
    if (!holdsDrawing(s.png, s.info)) {
        const png_uint_32 height = png_get_image_height(s.png, s.info);
        std::vector<unsigned char> row(png_get_rowbytes(s.png, s.info));
        if (!readRowsAndEnd(s.png, s.info, row.data(), passes, height)) {
            return refused(damaged(state));
        }
    }

    png_textp texts = nullptr;
    const int count = png_get_text(s.png, s.info, &texts, nullptr);
    int found = 0;
    std::string text;
    for (int i = 0; i < count; ++i)
        if (texts[i].key && std::strcmp(texts[i].key, pngDrawingKeyword) == 0) {
            text = textOf(texts[i]);
            ++found;
        }
    if (found > 1) {
        return refused(problemSentence(_("it holds more than one drawing")));
    }
    if (found == 1)
        return CarriedText(std::move(text));
    // A text chunk libpng had to skip may have been the drawing.
    if (state.warning[0] != '\0' &&
        (std::strstr(state.warning, "TXt") || std::strstr(state.warning, "memory"))) {
        // TRANSLATORS: the PNG reader's warning (in English), then a number of bytes.
        return refused(problemSentence(_("a text in it could not be read (%s): its drawing may be "
                                         "too large to open, past the limit of %s bytes"),
                                       state.warning, std::to_string(textLimit)));
    }
    return CarriedText(std::nullopt);
}
