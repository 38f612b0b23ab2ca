/*
 * Decodes a BMP held in memory into pixels plus facts about its layout. The header fields are
 * checked first, and a check that fails sets error and returns with ok still false. Once they
 * pass, rows are copied top row first and their padding bytes counted. readBmpFile feeds the
 * decoder from disk.
 */
#include "tests/support/BmpReader.h"

#include <cstdint>
#include <fstream>
#include <iterator>

namespace {

// Works down from the highest byte, so 01 02 reads as 0x0201; callers must keep at + size inside
// bytes.
std::uint32_t littleEndian(const std::vector<unsigned char>& bytes, size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + i];
    return value;
}

} // namespace

BmpFile decodeBmp(const std::vector<unsigned char>& bytes) {
    BmpFile bmp;
    // The two headers take 14 + 40 bytes, so this size check keeps the fixed offsets read below in
    // bounds.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
        bmp.error = "not a BMP file";
        return bmp;
    }
    if (littleEndian(bytes, 2, 4) != bytes.size()) {
        bmp.error = "file size field does not match the file";
        return bmp;
    }
    const size_t offset = littleEndian(bytes, 10, 4);
    const std::uint32_t infoSize = littleEndian(bytes, 14, 4);
    const auto width = static_cast<std::int32_t>(littleEndian(bytes, 18, 4));
    const auto height = static_cast<std::int32_t>(littleEndian(bytes, 22, 4));
    const std::uint32_t planes = littleEndian(bytes, 26, 2);
    const std::uint32_t bits = littleEndian(bytes, 28, 2);
    const std::uint32_t compression = littleEndian(bytes, 30, 4);
    if (infoSize != 40 || planes != 1 || compression != 0 || (bits != 24 && bits != 32)) {
        bmp.error = "unexpected info header (size " + std::to_string(infoSize) + ", planes " +
                    std::to_string(planes) + ", bits " + std::to_string(bits) + ", compression " +
                    std::to_string(compression) + ")";
        return bmp;
    }
    if (width <= 0 || height == 0 || offset < 54) {
        bmp.error = "bad dimensions or pixel offset";
        return bmp;
    }
    bmp.width = width;
    bmp.height = height > 0 ? height : -height;
    bmp.bitsPerPixel = static_cast<int>(bits);
    bmp.bottomUp = height > 0;
    const size_t bytesPerPixel = bits / 8;
    const size_t used = static_cast<size_t>(bmp.width) * bytesPerPixel;
    // Rows are padded to a multiple of four: three 24-bit pixels use 9 bytes, so stride is 12 with
    // 3 padding bytes.
    const size_t stride = (used + 3) / 4 * 4;
    // Counts the last row's padding too, so a file cut short there is refused.
    if (offset + stride * bmp.height > bytes.size()) {
        bmp.error = "pixel rows run past the end of the file";
        return bmp;
    }
    bmp.pixels.Create(bmp.width, bmp.height, false);
    for (int row = 0; row < bmp.height; ++row) {
        const size_t start = offset + stride * row;
        const int y = bmp.bottomUp ? bmp.height - 1 - row : row;
        for (int x = 0; x < bmp.width; ++x) {
            const size_t at = start + x * bytesPerPixel;
            // Pixels are stored blue, green, red; in 32-bit files the fourth byte is skipped.
            bmp.pixels.SetRGB(x, y, bytes[at + 2], bytes[at + 1], bytes[at]);
        }
        for (size_t pad = start + used; pad < start + stride; ++pad) {
            ++bmp.paddingBytes;
            if (bytes[pad] != 0)
                ++bmp.nonZeroPadding;
        }
    }
    bmp.ok = true;
    return bmp;
}

// A file that cannot be opened yields an empty vector, which decodeBmp refuses as too short.
std::vector<unsigned char> readFileBytes(const wxString& path) {
    std::ifstream in(path.utf8_string(), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>());
}

BmpFile readBmpFile(const wxString& path) {
    return decodeBmp(readFileBytes(path));
}
