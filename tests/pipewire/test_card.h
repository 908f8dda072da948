// The test's own sound card (route_device.cpp, run as a program of its own beside the private
// daemon): a device with speakers, headphones and a microphone route and a sink tied to it. It is
// told what to do one line at a time on its input ("available 1 yes", "route 1", …) and ends at the
// end of its input.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <memory>

class TestCard
{
public:
    ~TestCard() { end(3000); }

    // Starts the card under the given node name and description; true once it says it is ready.
    bool start(const QString& program, const QString& name, const QString& description);
    void command(const QByteArray& line);
    // Ends it (its device and sink go); false when it had to be killed, not ending within the given time.
    bool end(int milliseconds);

private:
    std::unique_ptr<QProcess> process_;
};
