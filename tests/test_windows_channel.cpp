// The Windows engine's side of the channel: start_engine/update_eq reach the session's channel file,
// which a reader only ever sees whole; a burst ends on its last list; a folder made late is written as
// soon as it is there; stop_engine removes the file. The channel folder is the test's own
// (KVOR_CHANNEL_DIR).
#include "channel_folder.h"
#include "channel_format.h"
#include "test_engine_exports.h"
#include "test_engine_records.h"

#include <QtTest>

#include <windows.h>

#include <atomic>
#include <optional>
#include <thread>

namespace
{

std::vector<uint8_t> readWhole(const std::wstring& path, bool& present)
{
    // Shared in every way, as the audio component opens it.
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    present = file != INVALID_HANDLE_VALUE;
    std::vector<uint8_t> bytes;
    if (!present)
        return bytes;
    uint8_t buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    CloseHandle(file);
    return bytes;
}

// The message in the file, or nothing when there is no file or it does not decode.
std::optional<ChannelMessage> readChannel()
{
    bool present = false;
    const auto bytes = readWhole(channelFilePath([] {
                                     DWORD id = 0;
                                     ProcessIdToSessionId(GetCurrentProcessId(), &id);
                                     return uint32_t(id);
                                 }()),
                                 present);
    ChannelMessage m;
    if (!present || decodeChannel(bytes.data(), bytes.size(), m) != ChannelError::None)
        return std::nullopt;
    return m;
}

// The gain level of the profile marked active in the file; -1 without file or mark.
int activeGain()
{
    const auto m = readChannel();
    if (m)
        for (const auto& p : m->profiles)
            if (p.active)
                return p.levels[0];
    return -1;
}

QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

class TestWindowsChannel : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    QString folder_;

private slots:
    void init()
    {
        folder_ = dir_.path() + "/channel-" + QTest::currentTestFunction();
        SetEnvironmentVariableW(L"KVOR_CHANNEL_DIR",
                                reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(folder_).utf16()));
    }
    void cleanup() { stop_engine(); }

    // Each list reaches the file, with the writer's process and the applied profile marked (Wine lists
    // no audio sessions, so a program's own profile never takes over); stopping removes it.
    void listsReachTheFile()
    {
        QVERIFY(QDir().mkpath(folder_));
        ProfileRecord* first = makeList({{u"", true, levelsOf({3})}});
        start_engine(first);
        QTRY_COMPARE(activeGain(), 24 - 3);
        const auto m = readChannel();
        QCOMPARE(m->writerProcessId, uint32_t(GetCurrentProcessId()));
        QVERIFY(m->writerStartTime != 0);

        ProfileRecord* second =
            makeList({{u"C:\\Games\\game.exe", false, levelsOf({9})}, {u"", true, levelsOf({5})}});
        update_eq(second);
        freeList(first);
        QTRY_COMPARE(activeGain(), 24 - 5);
        QCOMPARE(readChannel()->profiles.size(), std::size_t(2));
        QCOMPARE(readChannel()->profiles[0].exeName, std::string("game.exe"));

        stop_engine();
        freeList(second);
        QVERIFY(folderEntries(folder_).isEmpty()); // the file gone, and no temporary file left behind
    }

    // 200 updates as fast as they come: a reader looking all the while never sees a part of a file, and
    // the file ends on the last list.
    void burstEndsOnTheLast()
    {
        QVERIFY(QDir().mkpath(folder_));
        start_engine(nullptr);
        std::atomic<bool> done{false};
        std::atomic<int> reads{0};
        std::atomic<int> damaged{0};
        std::thread reader([&] {
            while (!done) {
                bool present = false;
                DWORD id = 0;
                ProcessIdToSessionId(GetCurrentProcessId(), &id);
                const auto bytes = readWhole(channelFilePath(id), present);
                ChannelMessage m;
                if (present) {
                    ++reads;
                    if (decodeChannel(bytes.data(), bytes.size(), m) != ChannelError::None)
                        ++damaged;
                }
            }
        });
        ProfileRecord* previous = nullptr;
        for (int i = 0; i < 200; ++i) {
            // Many profiles, so that each file takes a while to write.
            std::vector<RecordSpec> specs(50, RecordSpec{std::u16string(300, u'p'), false, levelsOf({})});
            specs.push_back({u"", true, levelsOf({i % 25})});
            ProfileRecord* list = makeList(specs);
            update_eq(list);
            freeList(previous);
            previous = list;
        }
        QTRY_COMPARE(activeGain(), 24 - 199 % 25);
        done = true;
        reader.join();
        freeList(previous);
        QVERIFY(reads > 0);
        QCOMPARE(damaged.load(), 0);
    }

    // The audio setup makes the folder; a panel started before it writes as soon as it is there, also
    // when a file stood in its place. Its uninstaller removes the folder and a new installation makes it
    // again: the file comes back.
    void folderMadeLate_data()
    {
        QTest::addColumn<bool>("fileInItsPlace");
        QTest::newRow("no folder") << false;
        QTest::newRow("a file in its place") << true;
    }
    void folderMadeLate()
    {
        QFETCH(bool, fileInItsPlace);
        folder_ += QTest::currentDataTag();
        SetEnvironmentVariableW(L"KVOR_CHANNEL_DIR",
                                reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(folder_).utf16()));
        if (fileInItsPlace) {
            QFile file(folder_);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        ProfileRecord* list = makeList({{u"", true, levelsOf({7})}});
        start_engine(list);
        freeList(list);
        update_eq(nullptr); // the next list, also written nowhere
        QTest::qWait(300);
        QVERIFY(!QDir(folder_).exists());
        QFile::remove(folder_);
        ProfileRecord* again = makeList({{u"", true, levelsOf({7})}});
        update_eq(again);
        freeList(again);
        QVERIFY(QDir().mkpath(folder_));
        QTRY_COMPARE(activeGain(), 24 - 7);

        QVERIFY(QDir(folder_).removeRecursively());
        QVERIFY(QDir().mkpath(folder_));
        QTRY_COMPARE(activeGain(), 24 - 7);
    }
};

QTEST_GUILESS_MAIN(TestWindowsChannel)
#include "test_windows_channel.moc"
