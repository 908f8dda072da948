#include "app/console.h"

#include <windows.h>

namespace
{

// A program of the windows subsystem has no console of its own: a redirected output is a file or a
// pipe handed over by the caller; otherwise the text goes to the console of the program that
// started it, if any.
HANDLE outputHandle(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
        return handle;
    static const HANDLE parentConsole = [] {
        if (!AttachConsole(ATTACH_PARENT_PROCESS))
            return HANDLE(nullptr);
        const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, 0, nullptr);
        return console == INVALID_HANDLE_VALUE ? HANDLE(nullptr) : console;
    }();
    return parentConsole;
}

void write(DWORD which, const QString& text)
{
    HANDLE handle = outputHandle(which);
    if (!handle)
        return;
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(handle, &mode)) {
        WriteConsoleW(handle, reinterpret_cast<const wchar_t*>(text.utf16()), DWORD(text.size()), &written,
                      nullptr);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    WriteFile(handle, bytes.constData(), DWORD(bytes.size()), &written, nullptr);
}

} // namespace

void writeOut(const QString& text)
{
    write(STD_OUTPUT_HANDLE, text);
}

void writeErr(const QString& text)
{
    write(STD_ERROR_HANDLE, text);
}
