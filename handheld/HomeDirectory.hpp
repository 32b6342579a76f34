#ifndef HOMEDIRECTORY_HPP
#define HOMEDIRECTORY_HPP

#include <initializer_list>
#include <string>

// Where the program runs. The program works in its home directory (the working
// directory). Started from a checkout, scripts/run lays the home out and starts the
// program inside it. An installed program finds its data beside it
// (<prefix>/share/vcsplay next to <prefix>/bin/vcsplay); it makes its home
// (VCSPLAY_HOME, else ~/.vcsplay), fills it from that data and goes there.
class HomeDirectory
{
  public:
    // The installed data beside an executable: "<dir>/../share/vcsplay" when it holds
    // help.txt, "" otherwise (a program in a build tree).
    static std::string installedData(const std::string& executable);

    // Lays out `home` from `data`: the directories for per-game files, saves, pictures
    // and ROMs, and every file of `data` (sub-folders too) copied where the home lacks it
    // or holds an older one. Files only the user has (saves, settings, ROMs) are never
    // touched; a copy replaces a file only once complete. False with the reason.
    static bool fill(const std::string& home, const std::string& data, std::string& error);

    // For an installed program: makes and fills the home and changes into it; the
    // relative `paths` (the ROM, movies named on the command line) are made absolute
    // first, so they name the files they named where the program was started. Nothing
    // for one in a build tree (the working directory is the home). False, with a line on
    // the standard error stream, when the home cannot be made.
    static bool enter(std::initializer_list<std::string*> paths);

    // The directories a home holds besides the program's files.
    static const char* const kFolders[];
};

#endif
