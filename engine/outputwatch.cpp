#include "engine/outputwatch.h"

#include "engine/enginelibrary.h"

#include <QLibrary>

#include <cstring>

namespace
{

// A field the engine filled: UTF-8 up to its first zero byte, or the whole field when it has none.
QString fieldText(const char* field, int size)
{
    const void* end = std::memchr(field, 0, size);
    const int length = end ? static_cast<int>(static_cast<const char*>(end) - field) : size;
    return QString::fromUtf8(field, length);
}

} // namespace

OutputWatch* OutputWatch::create(QLibrary& library, QObject* parent)
{
    const auto list = enginelib::entryPoint<list_outputs_fn>(library, "list_outputs");
    const auto watch = enginelib::entryPoint<watch_outputs_fn>(library, "watch_outputs");
    if (!list || !watch)
        return nullptr;
    return new OutputWatch(list, watch, parent);
}

OutputWatch::OutputWatch(list_outputs_fn list, watch_outputs_fn watch, QObject* parent)
    : QObject(parent), list_(list), watch_(watch)
{
}

OutputWatch::~OutputWatch()
{
    stop();
}

QVector<Output> OutputWatch::outputs(bool* known) const
{
    QVector<Output> result;
    QVector<OutputRecord> records;
    int count = list_(nullptr, 0);
    // The list may grow between the two calls: ask again with room for all.
    for (int attempt = 0; count > records.size() && attempt < 4; ++attempt) {
        records.resize(count);
        count = list_(records.data(), records.size());
    }
    if (known)
        *known = count >= 0;
    if (count < 0)
        return result;
    records.resize(qMin(count, records.size()));
    for (const OutputRecord& record : records) {
        Output output{fieldText(record.id, kOutputIdBytes),
                      fieldText(record.description, kOutputDescriptionBytes), record.current != 0,
                      record.available != 0};
        if (!output.id.isEmpty())
            result.append(output);
    }
    return result;
}

void OutputWatch::start()
{
    if (watching_)
        return;
    watching_ = true;
    watch_(&OutputWatch::report, this);
}

void OutputWatch::stop()
{
    if (!watching_)
        return;
    watching_ = false;
    watch_(nullptr, nullptr); // once this returns, report() is not called any more
}

void ENGINE_CALL OutputWatch::report(void* context)
{
    // On the engine's thread: only a flag and a queued call, which Qt drops if the watch is gone.
    auto* self = static_cast<OutputWatch*>(context);
    if (!self->pending_.exchange(true))
        QMetaObject::invokeMethod(self, &OutputWatch::deliver, Qt::QueuedConnection);
}

void OutputWatch::deliver()
{
    pending_ = false; // a report from now on asks for another look
    if (watching_)
        emit changed();
}
