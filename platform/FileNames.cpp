/*
 * Converts file names between raw bytes and the toolkit's strings, and sorts a command line into
 * GTK's options and the program's arguments. A name to be shown is first turned back into its
 * bytes, so both display functions end in the same GLib call. The split hands GLib's parser a
 * copied pointer list and works out what it took by comparing pointers with the original argv.
 */
#include "platform/FileNames.h"

#include <algorithm>
#include <glib.h>
#include <memory>
#include <wx/strconv.h>

wxString fileNameFromBytes(const std::string& bytes) {
    return wxString(bytes.c_str(), *wxConvFileName);
}

std::string fileNameBytes(const wxString& name) {
    // A name that cannot be converted leaves a null buffer, which becomes an empty string here.
    const wxCharBuffer bytes = name.fn_str();
    return bytes.data() ? std::string(bytes.data(), bytes.length()) : std::string();
}

wxString shownFileName(const wxString& name) {
    return shownFileNameBytes(fileNameBytes(name));
}

wxString shownFileNameBytes(const std::string& bytes) {
    std::unique_ptr<gchar, decltype(&g_free)> shown(g_filename_display_name(bytes.c_str()), g_free);
    return wxString::FromUTF8(shown.get());
}

namespace {

// GTK 3's options (its own and GDK's), read by GLib's parser as GTK reads
// them; their values are bytes here, never text.
bool takeToolkitOptions(int& argc, char**& argv) {
    gchar* value = nullptr;
    gboolean flag = FALSE;
    const GOptionEntry options[] = {
        {"class", 0, 0, G_OPTION_ARG_FILENAME, &value, nullptr, nullptr},
        {"name", 0, 0, G_OPTION_ARG_FILENAME, &value, nullptr, nullptr},
        {"display", 0, 0, G_OPTION_ARG_FILENAME, &value, nullptr, nullptr},
        {"gdk-debug", 0, 0, G_OPTION_ARG_FILENAME, &value, nullptr, nullptr},
        {"gdk-no-debug", 0, 0, G_OPTION_ARG_FILENAME, &value, nullptr, nullptr},
        {"gtk-module", 0, 0, G_OPTION_ARG_FILENAME, &value, nullptr, nullptr},
        {"gtk-debug", 0, 0, G_OPTION_ARG_FILENAME, &value, nullptr, nullptr},
        {"gtk-no-debug", 0, 0, G_OPTION_ARG_FILENAME, &value, nullptr, nullptr},
        {"g-fatal-warnings", 0, 0, G_OPTION_ARG_NONE, &flag, nullptr, nullptr},
        {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr}};
    GOptionContext* context = g_option_context_new(nullptr);
    // Without this the first option of the program's own would make the whole parse fail.
    g_option_context_set_ignore_unknown_options(context, TRUE);
    // Otherwise GLib would answer --help itself and end the process.
    g_option_context_set_help_enabled(context, FALSE);
    g_option_context_add_main_entries(context, options, nullptr);
    const gboolean parsed = g_option_context_parse(context, &argc, &argv, nullptr);
    g_option_context_free(context);
    g_free(value); // each value overwrote the one before; they are GTK's
    return parsed;
}

} // namespace

// The toolkit list points into argv, which must outlive it; the program's arguments are copies.
SplitCommandLine splitCommandLine(int argc, char** argv) {
    SplitCommandLine split;
    if (argc < 1 || !argv) {
        split.toolkit.push_back(nullptr);
        return split;
    }
    // The parser takes GTK's options out of a copy of the list; the same
    // strings remain in it.
    std::vector<char*> remaining(argv, argv + argc);
    remaining.push_back(nullptr);
    int remainingCount = argc;
    char** list = remaining.data();
    // A failed parse, as when --display comes last without a value, gives every argument to the
    // program.
    if (!takeToolkitOptions(remainingCount, list)) {
        remainingCount = argc;
        list = argv;
    }
    const std::vector<char*> program(list + 1, list + remainingCount);
    split.toolkit.push_back(argv[0]);
    // Compares pointers, not text: in "ombrel --display :1 :1" the first ":1" goes to the toolkit
    // and the second to the program.
    for (int i = 1; i < argc; ++i)
        if (std::find(program.begin(), program.end(), argv[i]) == program.end())
            split.toolkit.push_back(argv[i]);
    split.toolkit.push_back(nullptr);
    for (char* arg : program)
        split.program.emplace_back(arg);
    return split;
}
