// Builds profile lists the way the panel does: each record allocated and zero-filled on its own.
#pragma once

#include "engine_api.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

struct RecordSpec {
    std::u16string exe;
    bool active;
    std::array<uint8_t, kProfileLevels> levels;
};

inline std::array<uint8_t, kProfileLevels> levelsOf(std::initializer_list<int> positions)
{
    // Slider positions (gain first); the record holds 24 minus each, missing ones neutral.
    std::array<uint8_t, kProfileLevels> out;
    out.fill(12);
    int i = 0;
    for (int p : positions)
        out[i++] = uint8_t(24 - p);
    return out;
}

inline ProfileRecord* makeList(const std::vector<RecordSpec>& specs)
{
    ProfileRecord* head = nullptr;
    ProfileRecord** link = &head;
    for (const auto& s : specs) {
        auto* r = new ProfileRecord;
        std::memset(r, 0, sizeof *r);
        r->active = s.active ? 1 : 0;
        std::memcpy(r->exe_path, s.exe.data(), std::min<std::size_t>(s.exe.size(), kExePathUnits - 1) * 2);
        std::memcpy(r->levels, s.levels.data(), kProfileLevels);
        *link = r;
        link = &r->next;
    }
    return head;
}

// Frees a list after scribbling over it, so that a reader of freed memory sees garbage.
inline void freeList(ProfileRecord* head)
{
    while (head) {
        ProfileRecord* next = head->next;
        std::memset(head, 0xA5, sizeof *head);
        delete head;
        head = next;
    }
}
