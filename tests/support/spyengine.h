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

    // The outputs the engine reports from now on, one "id|description|current|available" per entry
    // (available 1 when left out); unknown() makes it answer that it does not know them yet.
    void setOutputs(const QStringList& outputs)
    {
        call<void (*)(const char*)>("spy_set_outputs")(outputs.join('\n').toUtf8().constData());
    }
    void setOutputsUnknown() { call<void (*)(const char*)>("spy_set_outputs")(nullptr); }
    // Reports a change to the program, times times in a row, from a thread of the engine's; false
    // when the program is not listening.
    bool fireOutputs(int times = 1) { return call<int (*)(int)>("spy_fire_outputs")(times) != 0; }
    // How often the program has asked for the outputs.
    int listOutputsCalls() { return call<int (*)()>("spy_list_outputs_calls")(); }
    bool outputsWatched() { return call<int (*)()>("spy_outputs_watched")() != 0; }
    // The steady clock, in nanoseconds, when update_eq last returned.
    qint64 lastUpdateNs() { return call<qint64 (*)()>("spy_last_update_ns")(); }
    bool hasOutputs() { return lib.resolve("list_outputs") != nullptr; }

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
