// How long the panel takes from the engine's report that its output changed to the engine holding the
// list with the newly applied profile: the report comes from a thread of the engine's, as it does from
// the real one, and the spy engine beside this program notes when update_eq returned.
//
//   bench_device_switch [rounds]
//
// Each round makes the other of two outputs current (each followed by a profile of its own) and
// reports it once. Prints the minimum, median, 95th percentile and maximum in milliseconds.
#include "app/eq.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void seed(const QString& file)
{
    QFile::remove(file);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        q.exec(
            "CREATE TABLE profiles(id INTEGER PRIMARY KEY NOT NULL, name TEXT, exe TEXT, type INT, eq TEXT,"
            " output TEXT, output_name TEXT)");
        q.exec("INSERT INTO profiles(name,exe,type,eq,output,output_name) VALUES"
               "('Speakers','',1,'14,17,15,13,11,10,11,14,16,17,17','speakers','Speakers'),"
               "('Headphones','',0,'12,8,9,11,14,16,17,15,12,11,10','headphones','Headphones')");
        // Profiles that follow nothing, as a user keeps them, so that each list has some length.
        for (int i = 0; i < 30; ++i)
            q.exec(QStringLiteral("INSERT INTO profiles(name,exe,type,eq) VALUES('Profile %1','%2',0,"
                                  "'12,12,12,12,12,12,12,12,12,12,12')")
                       .arg(i)
                       .arg(i % 2 ? QStringLiteral("app%1").arg(i) : QString()));
        q.exec("CREATE TABLE options(lang TEXT, en INT)");
        q.exec("INSERT INTO options VALUES('eng',2)");
    }
    QSqlDatabase::removeDatabase(QStringLiteral("seed"));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    const QString dir = QCoreApplication::applicationDirPath();
    QDir(dir).mkpath(QStringLiteral("config"));
    QFile::remove(dir + QStringLiteral("/config/window.ini"));
    seed(dir + QStringLiteral("/config/db.sqlite"));

    QLibrary spy(dir + QStringLiteral("/engine"));
    if (!spy.load()) {
        std::fprintf(stderr, "the spy engine is not beside this program\n");
        return 1;
    }
    const auto setOutputs = reinterpret_cast<void (*)(const char*)>(spy.resolve("spy_set_outputs"));
    const auto fire = reinterpret_cast<int (*)(int)>(spy.resolve("spy_fire_outputs"));
    const auto watched = reinterpret_cast<int (*)()>(spy.resolve("spy_outputs_watched"));
    const auto lastUpdate = reinterpret_cast<int64_t (*)()>(spy.resolve("spy_last_update_ns"));
    const char* outputs[] = {"speakers|Speakers|1|1\nheadphones|Headphones|0|1",
                             "speakers|Speakers|0|1\nheadphones|Headphones|1|1"};
    setOutputs(outputs[0]);

    Eq eq;
    eq.show();
    while (!watched()) // the engine starts once the window is on the screen
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (int i = 0; i < 50; ++i) { // its first look at the outputs, and the start-up tick
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }

    std::vector<double> ms;
    for (int round = 0; round < rounds; ++round) {
        setOutputs(outputs[(round + 1) % 2]);
        const int64_t before = nowNs();
        fire(1);
        while (lastUpdate() < before)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        ms.push_back((lastUpdate() - before) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf(
        "report to list handed over, %d switches: min %.3f ms, median %.3f ms, p95 %.3f ms, max %.3f ms\n",
        rounds, ms.front(), ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)], ms.back());
    return 0;
}
