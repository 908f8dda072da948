/*
 * Runs route_device as a child process. start waits for its "ready" line, command feeds it one
 * line, and end closes its input and kills it if it is slow to exit.
 */
#include "test_card.h"

#include "private_pipewire.h"

bool TestCard::start(const QString& program, const QString& name, const QString& description)
{
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(program, {name, description});
    if (!process_->waitForStarted(5000))
        return false;
    return PrivatePipeWire::waitFor(
        [&] {
            // Each poll pulls pending output without blocking and discards any line that is not
            // "ready".
            process_->waitForReadyRead(0);
            return process_->canReadLine() && process_->readLine().trimmed() == "ready";
        },
        10000);
}

void TestCard::command(const QByteArray& line)
{
    process_->write(line + '\n');
    process_->waitForBytesWritten(1000);
}

bool TestCard::end(int milliseconds)
{
    if (!process_)
        return true;
    // Closing input is the end of input on which the card quits.
    process_->closeWriteChannel();
    const bool ended = process_->waitForFinished(milliseconds);
    if (!ended) {
        process_->kill();
        process_->waitForFinished(1000);
    }
    process_.reset();
    return ended;
}
