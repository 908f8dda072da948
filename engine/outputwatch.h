// The playback devices ("outputs") the engine knows and the one it plays on, for an engine library
// that has the optional exports list_outputs and watch_outputs. The engine reports a change from a
// thread of its own; here it becomes the signal changed() on the thread that owns the watch.
#pragma once

#include "engine_api.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>

class QLibrary;

struct Output {
    QString id;
    QString description;
    bool current = false;
    bool available = false;
};

class OutputWatch : public QObject
{
    Q_OBJECT
public:
    // Null when the library lacks either export: then no profile can follow the outputs.
    static OutputWatch* create(QLibrary& library, QObject* parent);
    OutputWatch(list_outputs_fn list, watch_outputs_fn watch, QObject* parent);
    // Stops being told before it goes, so that the engine never calls into a watch that is gone.
    ~OutputWatch() override;

    // The outputs known now; known is false while the engine does not know them yet.
    QVector<Output> outputs(bool* known = nullptr) const;

    // Asks to be told of changes; until then, and after stop(), changed() is not emitted.
    void start();
    void stop();

signals:
    // The outputs or the current one changed. A burst of reports that arrive before the first of them
    // is delivered gives one signal.
    void changed();

private:
    static void ENGINE_CALL report(void* context);
    void deliver();

    list_outputs_fn list_ = nullptr;
    watch_outputs_fn watch_ = nullptr;
    bool watching_ = false;
    std::atomic<bool> pending_{false};
};
