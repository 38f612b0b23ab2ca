// libFuzzer target: the drawing reader on any bytes. Besides not crashing,
// leaking or misbehaving (AddressSanitizer, UndefinedBehaviorSanitizer), a
// drawing it accepts must write back to a text that reads again to the same
// text: what is read is exactly what the writer holds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/DrawingFile.h"
#include "files/DrawingText.h"

namespace {

std::string textOf(const Drawing& drawing) {
    std::vector<Object*> shapes;
    for (const auto& shape : drawing.shapes)
        shapes.push_back(shape.get());
    return drawingText(shapes.data(), static_cast<int>(shapes.size()), drawing.canvas);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const DrawingRead read = readDrawing(data, size);
    if (!read.ok()) {
        if (read.problem().empty() || !read.value().shapes.empty())
            std::abort(); // a refusal says why and gives no half drawing
        return 0;
    }
    const std::string written = textOf(read.value());
    const DrawingRead again = parseDrawingText(written);
    if (!again.ok() || textOf(again.value()) != written) {
        std::fprintf(stderr, "read drawing does not read back: %s\n", again.problem().c_str());
        std::abort();
    }
    return 0;
}
