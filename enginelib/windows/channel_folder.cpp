/*
 * Picks the channel folder from the KVOR_CHANNEL_DIR override or from ProgramData, and joins a
 * session's file name onto it. An empty folder gives an empty path.
 */
#include "channel_folder.h"

#include "channel_format.h"

#include <windows.h>

#include <shlobj.h>

namespace
{

std::wstring widen(const std::string& s)
{
    // The folder and file names are ASCII.
    return std::wstring(s.begin(), s.end());
}

} // namespace

std::wstring channelFolder()
{
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"KVOR_CHANNEL_DIR", buffer, MAX_PATH);
    // Zero means the variable is unset or empty. MAX_PATH or more means the value did not fit, so
    // it is ignored rather than used cut short.
    if (n > 0 && n < MAX_PATH)
        return buffer;
    PWSTR programData = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &programData)))
        folder = std::wstring(programData) + L"\\" + widen(kChannelSubfolder);
    CoTaskMemFree(programData);
    return folder;
}

std::wstring channelFilePath(uint32_t sessionId)
{
    const std::wstring folder = channelFolder();
    return folder.empty() ? folder : folder + L"\\" + widen(channelFileName(sessionId));
}
