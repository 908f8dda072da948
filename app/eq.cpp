#include "app/eq.h"

#include "app/appdir.h"
#include "engine/enginelibrary.h"
#include "engine/recordlist.h"
#include "mainwindow/comboboxex.h"
#include "mainwindow/windowchrome.h"
#include "prefs/settings.h"
#include "store/profilestore.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>

#include <cstdlib>

Eq::Eq(QWidget* parent)
    : QDialog(parent), db(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"))), timer(new QTimer(this))
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    app_dir = appDirOf(QCoreApplication::applicationFilePath());

    ui.setupUi(this);
    equipProfileList(ui.combo_profile);
    qApp->installEventFilter(this);

    db.setDatabaseName(store::databaseFile(app_dir));
    if (!db.open()) {
        qInfo("db init failed");
        std::exit(-1); // nothing can work without the database
    }

    records::keepHeapForLists();
    if (enginelib::load(engine_lib, app_dir)) {
        start_engine = enginelib::entryPoint<start_engine_fn>(engine_lib, "start_engine");
        stop_engine = enginelib::entryPoint<stop_engine_fn>(engine_lib, "stop_engine");
        update_eq = enginelib::entryPoint<update_eq_fn>(engine_lib, "update_eq");
        get_run = enginelib::entryPoint<get_run_fn>(engine_lib, "get_run");
        set_run = enginelib::entryPoint<set_run_fn>(engine_lib, "set_run");
    }

    load_options();
    shape_window();
    create_tray();
    fill_profiles(-1);

    connect(timer, &QTimer::timeout, this, &Eq::on_timeout);
    timer->setSingleShot(true);
    timer->setInterval(250); // restarts a timer started while loading, so it fires once, 250 ms from now

    if (start_engine)
        start_engine(profile_records);
}

Eq::~Eq()
{
    // A change still waiting for its tick is stored and handed over before the engine stops.
    run_pending_tick();
    delete settings_dialog;
    settings_dialog = nullptr;
    if (stop_engine)
        stop_engine();
    records::free(profile_records);
    profile_records = nullptr;
    engine_lib.unload();
}

void Eq::load_options()
{
    settings_dialog = new Settings(this);
    const store::Options options = store::readOptions();
    load_language(options.lang);
    const int autostart = get_run ? get_run() : 0;
    settings_dialog->init_values(options.lang, autostart);
    ui.check_enable->setCheckState(options.en != 0 ? Qt::Checked : Qt::Unchecked);
}

void Eq::shape_window()
{
    setMask(roundedRegion(size(), 10));
    blur.setBlurRadius(0);
    setGraphicsEffect(&blur);
}
