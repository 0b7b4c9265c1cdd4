// The writer for POSIX systems; Windows has its own (WholeFileWindows.cpp).
#if !defined(_WIN32)
#include "toolkit/WholeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <stdexcept>
#include <utility>

#include "toolkit/Printable.h"
#include "toolkit/TemporaryNames.h"

namespace {

std::runtime_error Failure(const std::string& path, const char* what, int error)
{
    return std::runtime_error("cannot write '" + Printable(path) + "': " + what + ": " + std::strerror(error));
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Whether `name` in `folder` is still the open file `fd`.
bool StillNamed(int folder, const char* name, int fd)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(opened.st_mode) && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Whether `fd`, just created as `name` in `folder`, is locked by us and still
// under that name: a clean-up that found it before we locked it may have
// removed it.
bool Claim(int folder, const std::string& name, int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return errno != EWOULDBLOCK;  // no locks here: no clean-up either
    return StillNamed(folder, name.c_str(), fd);
}

#if !defined(__EMSCRIPTEN__)  // whose flock() locks nothing, so no file could be told abandoned
// A write holds the lock on its temporary file until the file is renamed or
// removed, and the lock goes with its process, however that ends. So a
// temporary file that nobody holds was left by a process killed while
// writing: the first write into a folder removes those.
void RemoveAbandoned(int folder)
{
    const int listing = ::dup(folder);
    DIR* entries = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!entries) {
        if (listing >= 0) ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        if (!IsTemporaryName(entry->d_name)) continue;
        const int fd = ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(folder, entry->d_name, fd))
            ::unlinkat(folder, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(entries);
}
#endif

// The target's folder, open for the whole write, and the target's name in it.
struct Place {
    int folder = -1;
    std::string name;
    ~Place()
    {
        if (folder >= 0) ::close(folder);
    }
};

}  // namespace

void WriteWholeFile(const std::string& path, std::string_view bytes)
{
    if (path.find('\0') != std::string::npos)
        throw std::runtime_error("cannot write '" + Printable(path) + "': its name holds a NUL");
    const size_t slash = path.rfind('/');
    const std::string folderPath = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    Place place;
    place.name = slash == std::string::npos ? path : path.substr(slash + 1);
    place.folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (place.folder < 0) throw Failure(path, "cannot open its folder", errno);

#if !defined(__EMSCRIPTEN__)
    // Once per folder and run, as a folder of frames grows with every write.
    static std::set<std::pair<dev_t, ino_t>> cleaned;
    struct stat folder {};
    if (::fstat(place.folder, &folder) == 0 && cleaned.insert({folder.st_dev, folder.st_ino}).second)
        RemoveAbandoned(place.folder);
#endif

    // In the target's folder, so the rename stays within one file system;
    // O_EXCL keeps us off any file that is not our own.
    static unsigned serial = 0;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = std::string(kTemporaryStart) + std::to_string(::getpid()) + "-" + std::to_string(++serial) +
                    std::string(kTemporaryEnd);
        fd = ::openat(place.folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
        if (fd >= 0 && !Claim(place.folder, temporary, fd)) {
            ::close(fd);
            fd = -1;
            errno = EEXIST;
        }
    }
    if (fd < 0) throw Failure(path, "cannot create a file beside it", errno);

    // Past this point a failure removes the new file, so no half-written
    // file is ever left behind and the old one, if any, stays as it was.
    auto discard = [&](const char* what, int error) {
        ::unlinkat(place.folder, temporary.c_str(), 0);
        ::close(fd);
        throw Failure(path, what, error);
    };
    if (!WriteAll(fd, bytes)) discard("write failed", errno);
    // On the disk before it takes the name: after a power cut the name holds
    // the old file or the whole new one, never an empty or partial one.
    if (::fsync(fd) != 0) discard("sync failed", errno);
    if (::renameat(place.folder, temporary.c_str(), place.folder, place.name.c_str()) != 0)
        discard("rename failed", errno);
    // Synced, so closing has nothing left to report; the lock goes with it.
    ::close(fd);
    // The rename is on the disk once the folder is. A folder that cannot be
    // synced (EINVAL) is one whose changes need no syncing.
    if (::fsync(place.folder) != 0 && errno != EINVAL)
        throw Failure(path, "the new file is in place, but syncing its folder failed", errno);
}
#endif
