// A pointer device of our own for the Wayland end-to-end test: it speaks the
// virtual-pointer protocol of wlroots compositors (sway), so the program under
// test gets real pointer events through the compositor's seat.
//
// Usage: virtual_pointer WIDTH HEIGHT (the output layout's size in pixels).
// Reads commands from standard input, one a line, and answers each with "ok"
// once the compositor has received it (or "error ..." when it is malformed):
//   move X Y         the pointer to (X, Y) of the layout
//   press B          button B down (1 left, 2 middle, 3 right)
//   release B        button B up
//   scroll           one notch of the wheel, downwards
//   sync             nothing; answers when everything before has arrived
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <linux/input-event-codes.h>
#include <sstream>
#include <string>
#include <wayland-client.h>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

struct Globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
};

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat)
        globals->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        globals->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

void onGlobalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener = {onGlobal, onGlobalRemoved};

uint32_t nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

bool buttonCode(int button, uint32_t& code) {
    switch (button) {
    case 1:
        code = BTN_LEFT;
        return true;
    case 2:
        code = BTN_MIDDLE;
        return true;
    case 3:
        code = BTN_RIGHT;
        return true;
    default:
        return false;
    }
}

// Carries out one command; false when it is not understood.
bool perform(zwlr_virtual_pointer_v1* pointer, const std::string& line, uint32_t width,
             uint32_t height) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb == "move") {
        long x = -1, y = -1;
        words >> x >> y;
        if (!words || x < 0 || y < 0 || x >= long(width) || y >= long(height))
            return false;
        zwlr_virtual_pointer_v1_motion_absolute(pointer, nowMs(), uint32_t(x), uint32_t(y), width,
                                                height);
    } else if (verb == "press" || verb == "release") {
        int button = 0;
        uint32_t code = 0;
        words >> button;
        if (!words || !buttonCode(button, code))
            return false;
        zwlr_virtual_pointer_v1_button(pointer, nowMs(), code,
                                       verb == "press" ? WL_POINTER_BUTTON_STATE_PRESSED
                                                       : WL_POINTER_BUTTON_STATE_RELEASED);
    } else if (verb == "scroll") {
        const uint32_t time = nowMs();
        zwlr_virtual_pointer_v1_axis_source(pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
        zwlr_virtual_pointer_v1_axis_discrete(pointer, time, WL_POINTER_AXIS_VERTICAL_SCROLL,
                                              wl_fixed_from_int(15), 1);
    } else if (verb != "sync") {
        return false;
    }
    if (verb != "sync")
        zwlr_virtual_pointer_v1_frame(pointer);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const uint32_t width = uint32_t(std::strtoul(argv[1], nullptr, 10));
    const uint32_t height = uint32_t(std::strtoul(argv[2], nullptr, 10));
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot connect to the Wayland compositor\n");
        return 1;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &globals);
    wl_display_roundtrip(display);
    if (!globals.pointers) {
        std::fprintf(stderr, "the compositor offers no virtual pointers\n");
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.pointers, globals.seat);
    wl_display_roundtrip(display);
    std::cout << "ready" << std::endl;

    for (std::string line; std::getline(std::cin, line);) {
        if (line.empty())
            continue;
        if (!perform(pointer, line, width, height)) {
            std::cout << "error: " << line << std::endl;
            continue;
        }
        if (wl_display_roundtrip(display) < 0) {
            std::cout << "error: connection lost" << std::endl;
            return 1;
        }
        std::cout << "ok" << std::endl;
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(globals.pointers);
    if (globals.seat)
        wl_seat_destroy(globals.seat);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
