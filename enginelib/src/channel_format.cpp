/*
 * Encodes and decodes the channel file byte by byte. encodeChannel works out every profile's
 * length first, sizes the whole file once, then writes the header, the profiles and a trailing
 * CRC-32 through Writer. decodeChannel checks the magic, version, limits, exact size and checksum
 * before it parses any profile. It parses into a local message and moves that into out only after
 * every profile passed and the payload was used up exactly. get16, get32 and get64 read fields in
 * the same little-endian order Writer writes them.
 */
#include "channel_format.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{

constexpr char kMagic[8] = {'K', 'V', 'O', 'R', 'C', 'H', 'A', 'N'};
// With the 11 level bytes this is 14, which matches the 1 + 11 + 2 that kChannelMaxFile uses for
// each profile.
constexpr std::size_t kProfileFixed = 1 + kProfileLevels + 2; // flags, levels, path length
constexpr uint8_t kProfileActive = 0x01;

// Writes little-endian fields into a buffer sized beforehand.
class Writer
{
public:
    // The buffer must already hold every byte that will be written, because Writer only advances a
    // pointer into it; encodeChannel therefore computes all lengths before it sizes out.
    explicit Writer(std::vector<uint8_t>& out) : p_(out.data()) {}
    void u8(uint8_t v) { *p_++ = v; }
    void u16(uint16_t v) { uint(v, 2); }
    void u32(uint32_t v) { uint(v, 4); }
    void u64(uint64_t v) { uint(v, 8); }
    void bytes(const void* data, std::size_t n)
    {
        if (n > 0)
            std::memcpy(p_, data, n);
        p_ += n;
    }

private:
    void uint(uint64_t v, int n)
    {
        // Byte i takes bits 8i to 8i+7, lowest first, so u16(0x0102) writes 02 then 01.
        for (int i = 0; i < n; ++i)
            *p_++ = uint8_t(v >> (8 * i));
    }
    uint8_t* p_;
};

uint16_t get16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t get64(const uint8_t* p)
{
    return uint64_t(get32(p)) | uint64_t(get32(p + 4)) << 32;
}

// Whether s is well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool isUtf8(const uint8_t* s, std::size_t n)
{
    // Each multi-byte sequence is decoded to its code point and compared with the smallest value
    // that needs that length; C0 80 decodes to 0, which is below 0x80, so the overlong form fails.
    for (std::size_t i = 0; i < n;) {
        const uint8_t c = s[i];
        std::size_t len;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A lead byte whose sequence would run past n fails here, before any continuation byte is
        // read.
        if (n - i < len)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (s[i + k] & 0x3F);
        }
        static constexpr uint32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kShortest[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
            return false;
        i += len;
    }
    return true;
}

// The longest prefix of s of at most max bytes that ends on a character boundary.
std::size_t cutUtf8(const std::string& s, std::size_t max)
{
    if (s.size() <= max)
        return s.size();
    std::size_t n = max;
    // s[max] exists because size > max. Stepping back over continuation bytes leaves n at the
    // start of the character the cut would split: "abc" followed by a 3-byte character, with max
    // 4, stops at 3.
    while (n > 0 && (uint8_t(s[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

const std::array<uint32_t, 256>& crcTable()
{
    // A function-local static is initialised once, on the first call, even when several threads
    // call at once; entry i is the CRC state after shifting byte value i eight times.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

} // namespace

uint32_t channelCrc32(const uint8_t* data, std::size_t size) noexcept
{
    const auto& table = crcTable();
    uint32_t c = ~0u;
    for (std::size_t i = 0; i < size; ++i)
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}

std::vector<uint8_t> encodeChannel(const ChannelMessage& message)
{
    // Profiles past the limit are dropped here, so the count field written below matches the
    // profiles that follow it.
    const std::size_t count = std::min<std::size_t>(message.profiles.size(), kChannelMaxProfiles);
    std::vector<std::size_t> lengths(count);
    std::size_t payload = 0;
    for (std::size_t i = 0; i < count; ++i) {
        lengths[i] = cutUtf8(message.profiles[i].exe, kChannelMaxPath);
        payload += kProfileFixed + lengths[i];
    }
    // One profile with a 10-byte path gives 32 + (14 + 10) + 4 = 60 bytes.
    std::vector<uint8_t> out(kChannelHeaderSize + payload + kChannelChecksumSize);
    Writer w(out);
    w.bytes(kMagic, sizeof kMagic);
    w.u16(kChannelVersion);
    w.u16(0);
    w.u32(message.writerProcessId);
    w.u64(message.writerStartTime);
    w.u32(uint32_t(count));
    w.u32(uint32_t(payload));
    for (std::size_t i = 0; i < count; ++i) {
        const ProfileEntry& p = message.profiles[i];
        w.u8(p.active ? kProfileActive : 0);
        for (uint8_t level : p.levels)
            w.u8(level > 24 ? 24 : level);
        // lengths[i] is at most kChannelMaxPath, so it fits the 16-bit field.
        w.u16(uint16_t(lengths[i]));
        w.bytes(p.exe.data(), lengths[i]);
    }
    // The checksum covers every byte before it, the header included, and fills the last four
    // bytes.
    w.u32(channelCrc32(out.data(), out.size() - kChannelChecksumSize));
    return out;
}

ChannelError decodeChannel(const uint8_t* data, std::size_t size, ChannelMessage& out)
{
    if (size == 0)
        return ChannelError::Truncated;
    // Only as many magic bytes as the file holds are compared, so a short file that starts like
    // the magic is reported as Truncated, not Foreign.
    if (std::memcmp(data, kMagic, std::min(size, sizeof kMagic)) != 0)
        return ChannelError::Foreign;
    if (size < kChannelHeaderSize + kChannelChecksumSize)
        return ChannelError::Truncated;
    if (get16(data + 8) != kChannelVersion || get16(data + 10) != 0)
        return ChannelError::Version;
    const uint32_t count = get32(data + 24);
    const uint32_t payload = get32(data + 28);
    // payload is bounded before it is added to the fixed sizes, so expected cannot overflow.
    if (count > kChannelMaxProfiles || payload > kChannelMaxFile - kChannelHeaderSize - kChannelChecksumSize)
        return ChannelError::Limit;
    const std::size_t expected = kChannelHeaderSize + std::size_t(payload) + kChannelChecksumSize;
    if (size < expected)
        return ChannelError::Truncated;
    if (size > expected)
        return ChannelError::TooLong;
    // The checksum is verified before any profile is parsed, so a damaged payload is reported as
    // Checksum, not BadProfile.
    if (channelCrc32(data, size - kChannelChecksumSize) != get32(data + size - kChannelChecksumSize))
        return ChannelError::Checksum;

    ChannelMessage message;
    message.writerProcessId = get32(data + 12);
    message.writerStartTime = get64(data + 16);
    message.profiles.reserve(count);
    const uint8_t* p = data + kChannelHeaderSize;
    const uint8_t* end = p + payload;
    for (uint32_t i = 0; i < count; ++i) {
        // Checking that the fixed part fits first keeps the later subtraction of kProfileFixed
        // from the remaining bytes from wrapping.
        if (std::size_t(end - p) < kProfileFixed)
            return ChannelError::BadProfile;
        const uint8_t flags = p[0];
        const uint16_t length = get16(p + 1 + kProfileLevels);
        if ((flags & ~kProfileActive) != 0)
            return ChannelError::BadProfile;
        // An overlong path is reported as Limit before the check of whether its bytes fit.
        if (length > kChannelMaxPath)
            return ChannelError::Limit;
        if (std::size_t(end - p) - kProfileFixed < length)
            return ChannelError::BadProfile;
        ProfileEntry e;
        e.active = (flags & kProfileActive) != 0;
        for (int k = 0; k < kProfileLevels; ++k) {
            if (p[1 + k] > 24)
                return ChannelError::BadProfile;
            e.levels[std::size_t(k)] = p[1 + k];
        }
        const uint8_t* path = p + kProfileFixed;
        if (!isUtf8(path, length))
            return ChannelError::BadProfile;
        e.exe.assign(reinterpret_cast<const char*>(path), length);
        // exeName is not stored in the file; it is derived from the path here.
        e.exeName = executableFileName(e.exe);
        message.profiles.push_back(std::move(e));
        p = path + length;
    }
    // Bytes left after the last profile are rejected, so count and payload must agree exactly.
    if (p != end)
        return ChannelError::BadProfile;
    out = std::move(message);
    return ChannelError::None;
}

std::string channelFileName(uint32_t sessionId)
{
    // Session 3 gives "session-3.kvq".
    return "session-" + std::to_string(sessionId) + ".kvq";
}
