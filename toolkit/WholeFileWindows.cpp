// The writer for Windows (POSIX systems have WholeFile.cpp): the same steps
// with Windows' own calls, on the names in UTF-16.
#if defined(_WIN32)
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <set>
#include <stdexcept>
#include <utility>

#include "toolkit/Printable.h"
#include "toolkit/TemporaryNames.h"
#include "toolkit/WholeFile.h"
#include "toolkit/WindowsText.h"

namespace {

// The reason worded as the POSIX build words it where Windows' error has a
// counterpart there, so that both builds report alike; Windows' own text
// otherwise.
std::string Reason(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return std::strerror(EACCES);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return std::strerror(EEXIST);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return std::strerror(ENOSPC);
    case ERROR_DIRECTORY:
        return std::strerror(ENOTDIR);
    default:
        break;
    }
    wchar_t* text = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide(text ? text : L"", length);
    ::LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.')) wide.pop_back();
    return wide.empty() ? "Windows error " + std::to_string(error) : Utf8FromWide(wide);
}

std::runtime_error Failure(const std::string& path, const char* what, DWORD error)
{
    return std::runtime_error("cannot write '" + Printable(path) + "': " + what + ": " + Reason(error));
}

// A write holds its temporary file open, shared with nobody, until it is
// closed to be renamed, and Windows closes it with its process, however that
// ends. So a temporary file that can be deleted is one that nobody holds:
// left by a process killed while writing, or (for the instant between the
// close and the rename) one whose rename then fails, leaving the old file.
void RemoveAbandoned(const std::wstring& folder)
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((folder + L".verdigris-*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsTemporaryName(Utf8FromWide(found.cFileName)))
            ::DeleteFileW((folder + found.cFileName).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

// The target's folder, open for the whole write (so it stays the same
// folder), and its identity, as the volume and the file index name it.
struct Place {
    HANDLE folder = INVALID_HANDLE_VALUE;
    std::pair<DWORD, uint64_t> identity{};
    ~Place()
    {
        if (folder != INVALID_HANDLE_VALUE) ::CloseHandle(folder);
    }
};

bool WriteAll(HANDLE file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace

void WriteWholeFile(const std::string& path, std::string_view bytes)
{
    if (path.find('\0') != std::string::npos)
        throw std::runtime_error("cannot write '" + Printable(path) + "': its name holds a NUL");
    const std::optional<std::wstring> widePath = WideFromUtf8(path);
    if (!widePath) throw std::runtime_error("cannot write '" + Printable(path) + "': its name is not UTF-8");
    const size_t slash = widePath->find_last_of(L"/\\");
    const std::wstring folderPath = slash == std::wstring::npos ? L".\\" : widePath->substr(0, slash + 1);

    Place place;
    place.folder =
        ::CreateFileW(folderPath.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION folder{};
    if (place.folder == INVALID_HANDLE_VALUE) throw Failure(path, "cannot open its folder", ::GetLastError());
    if (!::GetFileInformationByHandle(place.folder, &folder))
        throw Failure(path, "cannot open its folder", ::GetLastError());
    if (!(folder.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        throw Failure(path, "cannot open its folder", ERROR_DIRECTORY);

    // Once per folder and run, as a folder of frames grows with every write.
    static std::set<std::pair<DWORD, uint64_t>> cleaned;
    const uint64_t index = (static_cast<uint64_t>(folder.nFileIndexHigh) << 32) | folder.nFileIndexLow;
    if (cleaned.insert({folder.dwVolumeSerialNumber, index}).second) RemoveAbandoned(folderPath);

    // In the target's folder, so the rename stays within one volume;
    // CREATE_NEW keeps us off any file that is not our own.
    static unsigned serial = 0;
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; file == INVALID_HANDLE_VALUE && error == ERROR_FILE_EXISTS && attempt < 100; ++attempt) {
        temporary = folderPath + *WideFromUtf8(std::string(kTemporaryStart) + std::to_string(::GetCurrentProcessId()) +
                                               "-" + std::to_string(++serial) + std::string(kTemporaryEnd));
        file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) error = ::GetLastError();
    }
    if (file == INVALID_HANDLE_VALUE) throw Failure(path, "cannot create a file beside it", error);

    // Past this point a failure removes the new file, so no half-written
    // file is ever left behind and the old one, if any, stays as it was.
    auto discard = [&](const char* what, DWORD failure) {
        if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
        ::DeleteFileW(temporary.c_str());
        throw Failure(path, what, failure);
    };
    if (!WriteAll(file, bytes)) discard("write failed", ::GetLastError());
    // On the disk before it takes the name: after a power cut the name holds
    // the old file or the whole new one, never an empty or partial one.
    if (!::FlushFileBuffers(file)) discard("sync failed", ::GetLastError());
    const bool closed = ::CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    if (!closed) discard("sync failed", ::GetLastError());
    // Replaces the old file, and returns once the new name is on the disk.
    if (!::MoveFileExW(temporary.c_str(), widePath->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        discard("rename failed", ::GetLastError());
}
#endif
