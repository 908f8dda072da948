// The panel's work per change with many stored profiles: handing every profile to the engine, one
// whole debounce tick (which first stores the applied profile's levels), and refilling the selector.
// Runs without an engine library beside it, so update_eq is skipped and the figures are the panel's
// own share.
#include "app/eq.h"

#include <QApplication>
#include <QDir>
#include <QSlider>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

// A window over a database of n profiles, the first one applied.
struct Panel {
    explicit Panel(int n)
    {
        const QString dir = QCoreApplication::applicationDirPath();
        QDir(dir).mkpath("config");
        QFile::remove(dir + "/config/db.sqlite");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "seed");
            db.setDatabaseName(dir + "/config/db.sqlite");
            db.open();
            QSqlQuery query(db);
            query.exec("CREATE TABLE profiles(id INTEGER PRIMARY KEY NOT NULL, name TEXT, exe TEXT, type "
                       "INT, eq TEXT)");
            db.transaction();
            query.prepare("INSERT INTO profiles(name,exe,type,eq) VALUES(?,?,?,?)");
            for (int i = 0; i < n; ++i) {
                query.addBindValue(QString("Profile %1").arg(i, 5, 10, QChar('0')));
                query.addBindValue(i % 3 ? QString() : QString("player-%1").arg(i));
                query.addBindValue(i == 0 ? 1 : 0);
                query.addBindValue("12,13,14,15,16,17,18,19,20,21,22");
                query.exec();
            }
            db.commit();
        }
        QSqlDatabase::removeDatabase("seed");
        eq = std::make_unique<Eq>();
    }

    ~Panel()
    {
        eq.reset();
        QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    }

    std::unique_ptr<Eq> eq;
};

void BM_SyncEngine(benchmark::State& state)
{
    Panel panel(static_cast<int>(state.range(0)));
    for (auto _ : state)
        panel.eq->sync_engine(false);
    state.SetComplexityN(state.range(0));
}

void BM_Tick(benchmark::State& state)
{
    Panel panel(static_cast<int>(state.range(0)));
    auto* slider = panel.eq->findChild<QSlider*>("slider_main");
    int value = 0;
    for (auto _ : state) {
        slider->setValue(value++ % 25); // a real change to store
        panel.eq->on_timeout();
    }
    state.SetComplexityN(state.range(0));
}

void BM_FillProfiles(benchmark::State& state)
{
    Panel panel(static_cast<int>(state.range(0)));
    for (auto _ : state)
        panel.eq->fill_profiles(-1);
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_SyncEngine)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_Tick)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_FillProfiles)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
