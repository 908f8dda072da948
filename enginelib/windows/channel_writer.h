// Writes one channel file (channel_format.h) so that a reader sees either the previous content or the
// new one, never a part: the bytes go to a temporary file beside it, which then replaces it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ChannelWriter
{
public:
    explicit ChannelWriter(std::wstring path);

    // False when the file could not be replaced (no folder yet, no right to write, a reader holding it
    // without sharing); the file then keeps its previous content and no temporary file is left.
    bool write(const std::vector<uint8_t>& bytes);
    // Removes the file (the reader then plays the sound untouched).
    void remove();

    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
    std::wstring temp_;
};
