// Built with the program's own flags, for the package check: hardening-check
// sees _FORTIFY_SOURCE only in a call the compiler could not prove safe, and
// checks at run time instead. The program has no such call; this has one
// (the length is known only at run time), so it shows whether the flags
// fortify calls at all.
#include <cstdio>

int main(int argc, char**) {
    char line[64];
    const int length = argc * 16;
    if (std::fgets(line, length, stdin))
        std::fputs(line, stdout);
    return 0;
}
