#include "profiles/deviceswitch.h"

#include <algorithm>

DeviceSwitch::DeviceSwitch(OutputWatch* watch, Window window, QObject* parent)
    : QObject(parent), watch_(watch), window_(std::move(window))
{
    watch_->setParent(this);
    connect(watch_, &OutputWatch::changed, this, &DeviceSwitch::refresh);
    watch_->start();
}

QVector<DeviceSwitch::Choice> DeviceSwitch::choices() const
{
    QVector<Choice> result;
    for (const Output& output : outputs_)
        result.append(
            {output.id, output.description.isEmpty() ? output.id : output.description, output.available});
    for (const store::OutputBinding& binding : store::outputBindings()) {
        const bool listed = std::any_of(result.cbegin(), result.cend(), [&binding](const Choice& choice) {
            return choice.id == binding.output;
        });
        if (!listed)
            result.append(
                {binding.output, binding.outputName.isEmpty() ? binding.output : binding.outputName, false});
    }
    return result;
}

int DeviceSwitch::boundTo(const QVector<store::OutputBinding>& bindings, const QString& output)
{
    for (const store::OutputBinding& binding : bindings)
        if (binding.output == output)
            return binding.id;
    return -1;
}

void DeviceSwitch::refresh()
{
    bool known = false;
    QVector<Output> outputs = watch_->outputs(&known);
    if (!known)
        return; // the engine has not reached the sound system yet; it reports when it has
    outputs_ = std::move(outputs);
    QString now;
    for (const Output& output : outputs_)
        if (output.current)
            now = output.id;
    if (now.isEmpty())
        return; // nothing plays: the profile stays as it is

    if (!started_) {
        // The first look after the start: compared with the output in use when the program last ran.
        started_ = true;
        current_ = store::readOutputState().lastOutput;
    }
    const QString previous = current_;
    if (now == previous)
        return;
    current_ = now;
    if (store::writesHeld())
        return; // nothing is changed that cannot be stored

    const QVector<store::OutputBinding> bindings = store::outputBindings();
    store::OutputState state = store::readOutputState();
    // Leaving an output that no profile follows: what was applied there is what comes back.
    if (boundTo(bindings, previous) < 0)
        state.fallback = window_.applied();
    int target = boundTo(bindings, now);
    if (target < 0)
        target = state.fallback;
    state.lastOutput = now;
    store::storeOutputState(state);
    if (target >= 0 && target != window_.applied())
        window_.apply(target);
}
