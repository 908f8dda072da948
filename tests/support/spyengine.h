// Reads what the spy engine library, loaded by the program under test, was handed.
#pragma once

#include "engine_api.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>
#include <QVector>

class SpyEngine
{
public:
    // The same file the program loads, so the same instance of the library.
    SpyEngine() : lib(QCoreApplication::applicationDirPath() + "/engine") { lib.load(); }

    bool loaded() const { return lib.isLoaded(); }
    void reset() { call<void (*)()>("spy_reset")(); }
    void setGetRun(int result) { call<void (*)(int)>("spy_set_get_run")(result); }
    void setAudioComponentState(int state) { call<void (*)(int)>("spy_set_audio_component_state")(state); }

    QStringList calls()
    {
        QStringList out;
        const int n = call<int (*)()>("spy_call_count")();
        for (int i = 0; i < n; ++i)
            out << QString::fromUtf8(call<const char* (*)(int)>("spy_call")(i));
        return out;
    }

    int callCount(const QString& prefix)
    {
        int n = 0;
        for (const QString& c : calls())
            n += c == prefix || c.startsWith(prefix + ' ');
        return n;
    }

    // Every list the engine received through update_eq or start_engine, in order, deep-copied.
    QVector<QVector<ProfileRecord>> lists()
    {
        QVector<QVector<ProfileRecord>> out;
        const int n = call<int (*)()>("spy_list_count")();
        for (int l = 0; l < n; ++l) {
            QVector<ProfileRecord> list;
            const int size = call<int (*)(int)>("spy_list_size")(l);
            for (int i = 0; i < size; ++i)
                list << *call<const ProfileRecord* (*)(int, int)>("spy_record")(l, i);
            out << list;
        }
        return out;
    }

    QStringList setRunArgs()
    {
        QStringList out;
        const int n = call<int (*)()>("spy_set_run_count")();
        for (int i = 0; i < n; ++i)
            out << QString::fromUtf8(call<const char* (*)(int)>("spy_set_run_arg")(i));
        return out;
    }

private:
    template <typename Fn> Fn call(const char* name) { return reinterpret_cast<Fn>(lib.resolve(name)); }

    QLibrary lib;
};
