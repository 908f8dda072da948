// Profiles that follow the output the engine plays on: when the output changes, the profile bound to
// the new one is applied as if the user had picked it; on an output no profile follows, the profile
// applied the last time such an output was in use comes back. What the user picks meanwhile stands
// until the output changes again.
#pragma once

#include "engine/outputwatch.h"
#include "store/profilestore.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

class DeviceSwitch : public QObject
{
    Q_OBJECT
public:
    // What the switch needs from the window.
    struct Window {
        std::function<int()> applied;      // the id of the profile applied now, -1 for none
        std::function<bool(int id)> apply; // applies it like a user's pick; false when there is none
    };

    // An output a profile can be bound to: one the engine knows now, or one bound before.
    struct Choice {
        QString id;
        QString description;
        bool present = false; // the engine knows it and it can play now
    };

    // Takes the watch over and starts listening to it.
    DeviceSwitch(OutputWatch* watch, Window window, QObject* parent);

    // The outputs the engine knows now, then those bound before that it does not know now.
    QVector<Choice> choices() const;
    // The id of the output in use, empty while it is not known.
    QString current() const { return current_; }

    // Looks at the outputs again and follows a change of the current one.
    void refresh();

private:
    // The profile bound to output, or -1.
    static int boundTo(const QVector<store::OutputBinding>& bindings, const QString& output);

    OutputWatch* watch_;
    Window window_;
    QVector<Output> outputs_;
    QString current_;
    bool started_ = false;
};
