// Which language the program speaks, in a table of environments: the C
// library's rule picks it (LC_ALL, then LC_MESSAGES, then LANG; LANGUAGE's
// list unless the messages locale is C or POSIX), and the window's own texts,
// the toolkit's dialogs and GTK's own dialogs all speak that one language.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <clocale>
#include <cstdlib>
#include <map>
#include <string>
#include <wx/filedlg.h>
#include <wx/stockitem.h>
#include <wx/translation.h>

#include "platform/Language.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/Processes.h"

namespace {

const wxString kCatalogs = OMBREL_CATALOG_DIR;
const char* const languageVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// One text of each kind as each language writes it: the window's own (the
// open dialog's title), the toolkit's (its Cancel button, from its catalog)
// and GTK's (the colour chooser's Cancel button).
struct Texts {
    std::string window, toolkit, gtk;
};
const std::map<std::string, Texts> textsOf = {
    {"en", {"Open a drawing", "&Cancel", "_Cancel"}},
    {"de", {"Zeichnung öffnen", "Ab&brechen", "_Abbrechen"}},
    {"fr", {"Ouvrir un dessin", "&Annuler", "A_nnuler"}},
};

// The environment a desktop starts the program with: each variable's value,
// or null when it is not set.
struct Environment {
    const char* language;
    const char* all;
    const char* messages;
    const char* lang;
    const char* speaks;
};

std::string describe(const Environment& e) {
    std::string text;
    const char* values[] = {e.language, e.all, e.messages, e.lang};
    for (size_t i = 0; i < std::size(values); ++i)
        if (values[i])
            text += std::string(languageVariables[i]) + "=" + values[i] + " ";
    return text;
}

void setEnvironment(const Environment& e) {
    const char* values[] = {e.language, e.all, e.messages, e.lang};
    for (size_t i = 0; i < std::size(values); ++i) {
        if (values[i])
            setenv(languageVariables[i], values[i], 1);
        else
            unsetenv(languageVariables[i]);
    }
}

std::string buttonLabel(GtkWidget* dialog, int response) {
    GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response);
    const char* label =
        button && GTK_IS_BUTTON(button) ? gtk_button_get_label(GTK_BUTTON(button)) : nullptr;
    return label ? label : "(none)";
}

Texts textsShown() {
    FrameDriver ui;
    Texts shown;
    shown.window = ui->opDialog->GetMessage().utf8_string();
    shown.toolkit = wxGetStockLabel(wxID_CANCEL).utf8_string();
    GtkWidget* chooser = gtk_color_chooser_dialog_new("", nullptr);
    shown.gtk = buttonLabel(chooser, GTK_RESPONSE_CANCEL);
    gtk_widget_destroy(chooser);
    return shown;
}

class LanguageChoice : public testing::Test {
protected:
    void TearDown() override { speakEnglishAgain(); }

    static void speakEnglishAgain() {
        std::setlocale(LC_ALL, "C");
        wxTranslations::Set(nullptr);
        for (const char* variable : languageVariables)
            unsetenv(variable);
        setenv("LANG", "C.UTF-8", 1);
    }
};

} // namespace

TEST_F(LanguageChoice, TheWindowTheToolkitAndGtkSpeakTheLanguageTheCLibraryPicks) {
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "no de_DE.UTF-8 locale";
    ASSERT_NE(std::setlocale(LC_ALL, "fr_FR.UTF-8"), nullptr) << "no fr_FR.UTF-8 locale";
    ASSERT_NE(std::setlocale(LC_ALL, "en_US.UTF-8"), nullptr) << "no en_US.UTF-8 locale";
    std::setlocale(LC_ALL, "C");
    const Environment table[] = {
        // LANGUAGE, LC_ALL, LC_MESSAGES, LANG: speaks
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", "de"},
        {nullptr, nullptr, nullptr, "C", "en"},
        {nullptr, nullptr, nullptr, "POSIX", "en"},
        {nullptr, nullptr, nullptr, "C.UTF-8", "en"},
        {nullptr, nullptr, nullptr, "en_US.UTF-8", "en"},
        // LC_ALL wins over the others, a C locale too.
        {nullptr, "C", nullptr, "de_DE.UTF-8", "en"},
        {nullptr, "POSIX", "de_DE.UTF-8", "de_DE.UTF-8", "en"},
        {nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", "fr"},
        {nullptr, "de_DE.UTF-8", nullptr, "C", "de"},
        {nullptr, "", nullptr, "fr_FR.UTF-8", "fr"}, // empty is unset
        // Then LC_MESSAGES.
        {nullptr, nullptr, "C", "de_DE.UTF-8", "en"},
        {nullptr, nullptr, "POSIX", "de_DE.UTF-8", "en"},
        {nullptr, nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "fr"},
        {nullptr, nullptr, "de_DE.UTF-8", "C.UTF-8", "de"},
        // LANGUAGE is a list of preferences, not read under C or POSIX.
        {"de", nullptr, nullptr, "C", "en"},
        {"de", nullptr, nullptr, "POSIX", "en"},
        {"de", "C", nullptr, "fr_FR.UTF-8", "en"},
        {"de", nullptr, "POSIX", "fr_FR.UTF-8", "en"},
        {"de", nullptr, nullptr, "C.UTF-8", "de"},
        {"de", nullptr, nullptr, "en_US.UTF-8", "de"},
        {"fr:de", nullptr, nullptr, "de_DE.UTF-8", "fr"},
        {"en_US:fr", nullptr, nullptr, "de_DE.UTF-8", "en"},
        {"C:fr", nullptr, nullptr, "de_DE.UTF-8", "en"},
        // A country's language without a catalog of its own falls back to the
        // language's; a name that is no folder name finds no catalog.
        {"de_AT:fr", nullptr, nullptr, "fr_FR.UTF-8", "de"},
        {"../de:fr", nullptr, nullptr, "de_DE.UTF-8", "fr"},
        {"/de", nullptr, nullptr, "de_DE.UTF-8", "en"},
        // A language without a catalog of the program's is passed over, and
        // GTK does not speak it either.
        {"ja:fr", nullptr, nullptr, "de_DE.UTF-8", "fr"},
        {"ja", nullptr, nullptr, "de_DE.UTF-8", "en"},
        {nullptr, nullptr, nullptr, "ja_JP.UTF-8", "en"},
        // A locale the system lacks leaves the C locale, whatever else is set.
        {"de", nullptr, nullptr, "xx_YY.UTF-8", "en"},
        {nullptr, nullptr, "xx_YY.UTF-8", "de_DE.UTF-8", "en"},
    };
    for (const Environment& environment : table) {
        SCOPED_TRACE(describe(environment));
        setEnvironment(environment);
        useLanguageOfEnvironment({kCatalogs});
        const Texts shown = textsShown();
        const Texts& expected = textsOf.at(environment.speaks);
        EXPECT_EQ(shown.window, expected.window);
        EXPECT_EQ(shown.toolkit, expected.toolkit);
        EXPECT_EQ(shown.gtk, expected.gtk);
        speakEnglishAgain();
    }
}

// The real program as a desktop starts it: its first words (the message for an
// option it does not know) are in the language the environment asks for.
TEST(LanguageChoiceAtStart, TheProgramSpeaksTheLanguageTheCLibraryPicks) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"LANG=de_DE.UTF-8"}, "unbekannte Option"},
        {{"LC_ALL=C", "LANG=de_DE.UTF-8"}, "unknown option"},
        {{"LC_MESSAGES=POSIX", "LANG=de_DE.UTF-8"}, "unknown option"},
        {{"LANGUAGE=de", "LANG=C"}, "unknown option"},
        {{"LANGUAGE=de", "LANG=C.UTF-8"}, "unbekannte Option"},
        {{"LANGUAGE=ja:fr", "LANG=de_DE.UTF-8"}, "option inconnue"},
    };
    for (const auto& [environment, says] : cases) {
        SCOPED_TRACE(environment.front());
        const RunResult run = runProgram({OMBREL_BINARY, "--nonsense"},
                                         ProcessSetup(environmentWith(environment)), 60000);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_EQ(run.output.rfind(std::string("ombrel: ") + says, 0), 0u) << run.output;
    }
}
