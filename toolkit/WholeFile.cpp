#include "toolkit/WholeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

std::runtime_error Failure(const std::string& path, const char* what, int error)
{
    return std::runtime_error("cannot write '" + path + "': " + what + ": " + std::strerror(error));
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

}  // namespace

void WriteWholeFile(const std::string& path, std::string_view bytes)
{
    // Beside the target, so the rename stays within one file system; O_EXCL
    // keeps us off any file that is not our own.
    static unsigned serial = 0;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) throw Failure(path, "cannot create a file beside it", errno);

    // Past this point a failure removes the new file, so no half-written
    // file is ever left behind and the old one, if any, stays as it was.
    auto discard = [&](const char* what, int error) {
        ::unlink(temporary.c_str());
        throw Failure(path, what, error);
    };
    if (!WriteAll(fd, bytes)) {
        const int error = errno;
        ::close(fd);
        discard("write failed", error);
    }
    if (::close(fd) != 0) discard("write failed", errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0) discard("rename failed", errno);
}
