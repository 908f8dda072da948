#include "channel_writer.h"

#include <windows.h>

ChannelWriter::ChannelWriter(std::wstring path)
    : path_(std::move(path)), temp_(path_ + L".tmp" + std::to_wstring(GetCurrentProcessId()))
{
}

bool ChannelWriter::write(const std::vector<uint8_t>& bytes)
{
    HANDLE file =
        CreateFileW(temp_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool whole =
        WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    // A reader holds up the replace for as long as it reads (on Windows only one that does not share
    // the file's deletion; under Wine any): tries for about a tenth of a second, then the caller tries
    // again later.
    bool replaced = false;
    for (int attempt = 0; whole && !replaced && attempt < 100; ++attempt) {
        replaced = MoveFileExW(temp_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
        if (!replaced) {
            const DWORD error = GetLastError();
            if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)
                break;
            Sleep(1);
        }
    }
    if (!replaced)
        DeleteFileW(temp_.c_str());
    return replaced;
}

void ChannelWriter::remove()
{
    DeleteFileW(path_.c_str());
}
