// The channel file between the panel's engine and the audio component: its bytes, and a reader that
// takes nothing from a damaged, cut or foreign file.
#include "channel_format.h"

#include <QtTest>

#include <functional>

namespace
{

using Bytes = std::vector<uint8_t>;
using Mutation = std::function<void(Bytes&)>;

// Builds a profile as the encoder takes it; exeName comes from exe through executableFileName, so
// roundTrip's check of exeName shows the decoded name agrees with the one derived here.
ProfileEntry entry(std::string exe, bool active, Levels levels)
{
    ProfileEntry e;
    e.exe = std::move(exe);
    e.exeName = executableFileName(e.exe);
    e.active = active;
    e.levels = levels;
    return e;
}

// The message the damage rows are cut from: an empty first path, then a path with Cyrillic letters
// and a four-byte character, so the offsets kFirst and kSecond below point where their comments
// say.
ChannelMessage sample()
{
    ChannelMessage m;
    m.writerProcessId = 0x01020304;
    m.writerStartTime = 0x0102030405060708ull;
    m.profiles = {entry("", true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 24}),
                  entry("C:\\Program Files\\Плеер \U0001F3B5\\player.exe", false, kFlatLevels)};
    return m;
}

// Stores v little-endian, low byte first: 0x01020304 at at becomes 04 03 02 01. The caller keeps
// at + 4 within b.
void put32(Bytes& b, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

// A change made behind the checksum's back: the checksum is made to match again.
Mutation resealed(Mutation change)
{
    // The change runs first, then the last four bytes get the CRC-32 of everything before them, so
    // the decoder gets past the checksum and the damage must be caught by a later check.
    return [change](Bytes& b) {
        change(b);
        put32(b, b.size() - 4, channelCrc32(b.data(), b.size() - 4));
    };
}

// Offsets in sample(): the first profile's record starts after the header.
constexpr std::size_t kFirst = kChannelHeaderSize;
// An empty-path record is 14 bytes: one flag byte, 11 levels, a two-byte path length and no path.
// So kSecond + 12 is the second record's path length and kSecond + 14 its first path byte.
constexpr std::size_t kSecond = kFirst + 14; // the first profile has an empty path

} // namespace

// Registered so both types can serve as QTest data columns.
Q_DECLARE_METATYPE(ChannelError)
Q_DECLARE_METATYPE(Mutation)

class TestEngineChannel : public QObject
{
    Q_OBJECT
private slots:
    // The bytes of a small message, as the layout defines them; a change here breaks every panel and
    // component of another version.
    void layout()
    {
        ChannelMessage m;
        m.writerProcessId = 0x11223344;
        m.writerStartTime = 0x0102030405060708ull;
        m.profiles = {entry("a/ü", true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 24})};
        // clang-format off
        const Bytes expected = {
            // magic, version, flags, writer's process id
            'K', 'V', 'O', 'R', 'C', 'H', 'A', 'N', 1, 0, 0, 0, 0x44, 0x33, 0x22, 0x11,
            // writer's creation time, profile count, payload size
            8, 7, 6, 5, 4, 3, 2, 1, 1, 0, 0, 0, 18, 0, 0, 0,
            // the profile: flags, 11 levels, path length, path
            1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 24, 4, 0, 'a', '/', 0xC3, 0xBC,
        };
        // clang-format on
        Bytes got = encodeChannel(m);
        // The encoder appends a four-byte CRC-32 over all earlier bytes; the payload size 18 is
        // the 14 record bytes plus the four UTF-8 bytes of "a/ü".
        QCOMPARE(got.size(), expected.size() + 4);
        QVERIFY(std::equal(expected.begin(), expected.end(), got.begin()));
        const uint32_t crc = channelCrc32(expected.data(), expected.size());
        QCOMPARE(Bytes(got.end() - 4, got.end()),
                 Bytes({uint8_t(crc), uint8_t(crc >> 8), uint8_t(crc >> 16), uint8_t(crc >> 24)}));
        // The CRC-32 of zip and PNG.
        const char* check = "123456789";
        QCOMPARE(channelCrc32(reinterpret_cast<const uint8_t*>(check), 9), 0xCBF43926u);
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("profiles");
        QTest::newRow("none") << 0;
        QTest::newRow("two") << 2;
        QTest::newRow("many") << 3000;
    }

    void roundTrip()
    {
        QFETCH(int, profiles);
        ChannelMessage m = sample();
        // Cuts the sample down or pads it to the count. Padded profiles differ in path, only the
        // eighth is active, and the first level is n % 25, which stays within 0 to 24.
        m.profiles.resize(std::min<std::size_t>(m.profiles.size(), std::size_t(profiles)));
        while (m.profiles.size() < std::size_t(profiles)) {
            const auto n = m.profiles.size();
            m.profiles.push_back(entry("/usr/bin/p" + std::to_string(n), n == 7, {uint8_t(n % 25)}));
        }
        const Bytes bytes = encodeChannel(m);
        ChannelMessage out;
        QCOMPARE(decodeChannel(bytes.data(), bytes.size(), out), ChannelError::None);
        QCOMPARE(out.writerProcessId, m.writerProcessId);
        QCOMPARE(out.writerStartTime, m.writerStartTime);
        QCOMPARE(out.profiles.size(), m.profiles.size());
        for (std::size_t i = 0; i < m.profiles.size(); ++i) {
            QCOMPARE(out.profiles[i].exe, m.profiles[i].exe);
            QCOMPARE(out.profiles[i].exeName, m.profiles[i].exeName);
            QCOMPARE(out.profiles[i].levels, m.profiles[i].levels);
            QCOMPARE(out.profiles[i].active, m.profiles[i].active);
        }
    }

    // What the writer cannot express is brought within the layout: long paths are cut between
    // characters, levels beyond the scale become its bottom.
    void encoderLimits()
    {
        ChannelMessage m;
        // The first two-byte character takes the last allowed byte and one more, so the encoder
        // drops the whole character and keeps kChannelMaxPath - 1 bytes, not a broken half.
        std::string path(kChannelMaxPath - 1, 'x');
        path += "\u00e9\u00e9"; // the first two-byte character straddles the limit
        m.profiles = {entry(path, true, {30, 255})};
        const Bytes bytes = encodeChannel(m);
        ChannelMessage out;
        QCOMPARE(decodeChannel(bytes.data(), bytes.size(), out), ChannelError::None);
        QCOMPARE(out.profiles[0].exe, std::string(kChannelMaxPath - 1, 'x'));
        QCOMPARE(out.profiles[0].levels[0], uint8_t(24));
        QCOMPARE(out.profiles[0].levels[1], uint8_t(24));
    }

    void damaged_data()
    {
        QTest::addColumn<Mutation>("damage");
        QTest::addColumn<ChannelError>("error");
        // cutTo truncates, flip toggles bit 4 of one byte, and set overwrites bytes from an offset
        // on.
        const auto cutTo = [](std::size_t n) { return [n](Bytes& b) { b.resize(n); }; };
        const auto flip = [](std::size_t at) { return [at](Bytes& b) { b[at] ^= 0x10; }; };
        const auto set = [](std::size_t at, Bytes v) {
            return [at, v](Bytes& b) { std::copy(v.begin(), v.end(), b.begin() + std::ptrdiff_t(at)); };
        };
        using E = ChannelError;
        QTest::newRow("empty") << Mutation(cutTo(0)) << E::Truncated;
        QTest::newRow("part of the magic") << Mutation(cutTo(5)) << E::Truncated;
        QTest::newRow("header alone") << Mutation(cutTo(kChannelHeaderSize)) << E::Truncated;
        // kSecond + 20 falls inside the second path, so the payload ends early.
        QTest::newRow("mid payload") << Mutation(cutTo(kSecond + 20)) << E::Truncated;
        QTest::newRow("checksum cut") << Mutation([](Bytes& b) { b.pop_back(); }) << E::Truncated;
        // One surplus byte is an error of its own, not ignored.
        QTest::newRow("byte added") << Mutation([](Bytes& b) { b.push_back(0); }) << E::TooLong;
        QTest::newRow("file written twice")
            << Mutation([](Bytes& b) { b.insert(b.end(), b.begin(), b.end()); }) << E::TooLong;
        QTest::newRow("other file") << Mutation([](Bytes& b) {
            b.assign({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W'});
        }) << E::Foreign;
        // An all-zero file fails at the magic and is reported as Foreign, not as a checksum error.
        QTest::newRow("zeros") << Mutation([](Bytes& b) { std::fill(b.begin(), b.end(), 0); }) << E::Foreign;
        QTest::newRow("version 2") << Mutation(set(8, {2})) << E::Version;
        QTest::newRow("header flag") << Mutation(set(10, {1})) << E::Version;
        // Without resealing, a flipped bit anywhere is reported as Checksum, whatever field it
        // lands in.
        QTest::newRow("level bit") << Mutation(flip(kFirst + 3)) << E::Checksum;
        QTest::newRow("process id bit") << Mutation(flip(12)) << E::Checksum;
        QTest::newRow("path bit") << Mutation(flip(kSecond + 20)) << E::Checksum;
        QTest::newRow("checksum bit") << Mutation([](Bytes& b) { b.back() ^= 1; }) << E::Checksum;
        // kFirst + 1 is the first level; 25 is one past the scale's bottom of 24.
        QTest::newRow("level 25") << resealed(set(kFirst + 1, {25})) << E::BadProfile;
        QTest::newRow("profile flag") << resealed(set(kFirst, {3})) << E::BadProfile;
        // The sample holds two profiles, so a count of 3 or 1 disagrees with the records in the
        // payload.
        QTest::newRow("count too high") << resealed(set(24, {3})) << E::BadProfile;
        QTest::newRow("count too low") << resealed(set(24, {1})) << E::BadProfile;
        // Sets the second path's length to 0x0FFF, far more bytes than the payload has left.
        QTest::newRow("path past payload") << resealed(set(kSecond + 12, {0xFF, 0x0F})) << E::BadProfile;
        // C0 AF is an overlong form of '/', and ED A0 80 below encodes a UTF-16 surrogate; both
        // are invalid UTF-8.
        QTest::newRow("overlong UTF-8") << resealed(set(kSecond + 14, {0xC0, 0xAF})) << E::BadProfile;
        QTest::newRow("surrogate in UTF-8")
            << resealed(set(kSecond + 14, {0xED, 0xA0, 0x80})) << E::BadProfile;
        // The last path byte sits just before the four checksum bytes; E2 starts a three-byte
        // sequence that then has nothing after it.
        QTest::newRow("UTF-8 cut") << resealed([](Bytes& b) { b[b.size() - 5] = 0xE2; }) << E::BadProfile;
        // Unlike the count of 3 above, this count gives Limit, not BadProfile, so the limit is
        // checked before the records are matched to the count.
        QTest::newRow("count limit") << resealed(set(24, {0xA1, 0x86, 0x01, 0})) << E::Limit; // 100001
        QTest::newRow("payload limit") << resealed(set(28, {0xF0, 0xFF, 0xFF, 0xFF})) << E::Limit;
        QTest::newRow("path limit") << resealed(set(kSecond + 12, {0x01, 0x10})) << E::Limit; // 4097
    }

    // Each damage is reported as what it is, and what was read before stays.
    void damaged()
    {
        QFETCH(Mutation, damage);
        QFETCH(ChannelError, error);
        Bytes bytes = encodeChannel(sample());
        damage(bytes);
        ChannelMessage kept;
        kept.writerProcessId = 77;
        kept.profiles = {entry("kept.exe", true, {1})};
        QCOMPARE(decodeChannel(bytes.data(), bytes.size(), kept), error);
        // The target already holds values; after any failure they must be unchanged, so nothing is
        // written into it unless the whole input passes.
        QCOMPARE(kept.writerProcessId, 77u);
        QCOMPARE(kept.profiles.size(), std::size_t(1));
        QCOMPARE(kept.profiles[0].exe, std::string("kept.exe"));
    }

    void fileName()
    {
        // The name is "session-", the number in decimal without padding, and ".kvq", over the
        // whole 32-bit range.
        QCOMPARE(channelFileName(0), std::string("session-0.kvq"));
        QCOMPARE(channelFileName(4294967295u), std::string("session-4294967295.kvq"));
    }
};

QTEST_GUILESS_MAIN(TestEngineChannel)
#include "test_engine_channel.moc"
