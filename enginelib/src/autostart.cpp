#include "autostart.h"

#include "desktop_entry.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

std::string autostartDir()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/autostart";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config/autostart";
}

// Creates dir and its missing parents.
bool makeDirs(const std::string& dir)
{
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const auto slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeDirs(dir.substr(0, slash)))
        return false;
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

// Writes the file through a temporary file in the same folder and a rename, so that the entry is
// either the old one or the new one, never a part.
bool replaceFile(const std::string& dir, const std::string& path, const std::string& text)
{
    if (!makeDirs(dir))
        return false;
    std::string temp = dir + "/.kvorsound.desktop.XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, 0644) == 0 && writeAll(fd, text) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

// The entry's text; none when there is no entry file.
std::optional<std::string> readEntry(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The file a program named on an Exec line is: a path as it stands, a bare name as the desktop finds
// it through PATH.
bool findProgram(const std::string& program, struct stat& st)
{
    if (program.find('/') != std::string::npos)
        return ::stat(program.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path && path[0] ? path : "/usr/local/bin:/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string file = (dir.empty() ? std::string(".") : dir) + "/" + program;
        if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

enum class Starts {
    thisCopy,       // the program file this process runs from
    anotherProgram, // an existing program file, another copy or something else
    nothing,        // no program, or one that is not there (any more)
};

Starts whatEntryStarts(const std::string& text)
{
    const auto exec = entryValue(text, "Exec");
    const auto argv = exec ? execArguments(*exec) : std::nullopt;
    struct stat program, self;
    if (!argv || !findProgram(argv->front(), program))
        return Starts::nothing;
    const bool same = ::stat("/proc/self/exe", &self) == 0 && self.st_dev == program.st_dev &&
                      self.st_ino == program.st_ino;
    return same ? Starts::thisCopy : Starts::anotherProgram;
}

} // namespace

std::string autostartEntryPath()
{
    return autostartDir() + "/kvorsound.desktop";
}

bool setAutostart(const char* commandLine)
{
    const std::string path = autostartEntryPath();
    if (!commandLine) {
        // Another program's entry under this name is left to that program.
        const auto text = readEntry(path);
        if (text && whatEntryStarts(*text) == Starts::anotherProgram)
            return true;
        return ::unlink(path.c_str()) == 0 || errno == ENOENT;
    }
    const auto argv = splitCommandLine(commandLine);
    if (!argv)
        return false;
    return replaceFile(autostartDir(), path, autostartEntryText(desktopExecValue(*argv)));
}

bool autostartEnabled()
{
    const auto text = readEntry(autostartEntryPath());
    return text && entryStartsAtLogin(*text) && whatEntryStarts(*text) == Starts::thisCopy;
}
