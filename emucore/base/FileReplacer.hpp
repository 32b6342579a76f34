#ifndef FILEREPLACER_HPP
#define FILEREPLACER_HPP

#include "bspf.hpp"

#include <cstdio>

// Safe replacement of a file: the bytes go to a new temporary file beside the target,
// which is renamed over it only when every write, the flush to disk and the close
// succeeded; the directory is then synced so the rename survives a crash. A failed or
// abandoned save leaves the previous file whole.
//
// The temporary file is created exclusively under a fresh random name (never through a
// symlink or an existing file someone planted) with the mode 0666 less the umask. Its
// name is short and hidden: ".#" + at most the first 200 bytes of the target's name +
// "." + 8 random characters, so a target with a 255-byte name can still be saved. The
// writer holds a lock on it; after a successful save, temporary files of that pattern
// left beside the target by a save that was killed (unlocked) are removed.
class FileReplacer
{
  public:
    FileReplacer() = default;
    ~FileReplacer() { abandon(); }
    FileReplacer(const FileReplacer&) = delete;
    FileReplacer& operator=(const FileReplacer&) = delete;

    // Creates the temporary file for target; false (nothing created) on failure.
    bool open(const string& target);
    bool isOpen() const { return myFd >= 0; }
    // Appends bytes; false once any write failed.
    bool write(const void* data, std::size_t size);
    // A stdio stream on the temporary file (for libraries that write to FILE*); owned
    // here, closed by commit or abandon.
    std::FILE* stream();
    // Syncs, closes and renames over the target; false (temporary removed, target kept)
    // on any failure.
    bool commit();
    // Closes and removes the temporary file; the target is not touched.
    void abandon();

    const string& tempName() const { return myTemp; }

    // The whole file in one call.
    static bool writeFile(const string& target, const string& bytes);
    // Whether `name` (a file name without directory) is a temporary name of ours for a
    // target named `targetName`.
    static bool isTempNameFor(const string& name, const string& targetName);

  private:
    void removeStaleTemps() const;

    string myTarget;
    string myTemp;
    int myFd = -1;
    std::FILE* myStream = nullptr;
    bool myFailed = false;
};

#endif
