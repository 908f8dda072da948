#include "app/eq.h"

#include "app/appdir.h"
#include "app/storenotices.h"
#include "engine/enginelibrary.h"
#include "engine/recordlist.h"
#include "mainwindow/comboboxex.h"
#include "mainwindow/rawpicture.h"
#include "mainwindow/windowchrome.h"
#include "mainwindow/windowplace.h"
#include "prefs/settings.h"
#include "profiles/deviceswitch.h"
#include "store/profilestore.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QPushButton>
#include <QSqlError>
#include <QTimer>

#include <cstdlib>
#include <functional>

namespace
{

// Runs a function once the window's first frame has been painted and handed to the display, or once
// the window went to the tray or the task bar without one.
class AfterFirstFrame : public QObject
{
public:
    AfterFirstFrame(QWidget* window, std::function<void()> fn) : QObject(window), fn_(std::move(fn))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Paint || type == QEvent::Hide ||
            (type == QEvent::WindowStateChange && static_cast<QWidget*>(watched)->isMinimized())) {
            watched->removeEventFilter(this);
            // The painting and the flush that follows it finish before the next turn of the loop.
            QTimer::singleShot(0, watched, std::move(fn_));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> fn_;
};

} // namespace

Eq::Eq(QWidget* parent) : QDialog(parent), timer(new QTimer(this))
{
    // Before the style sheets ask for the background: its pixels are in the program, ready to paint.
    cacheRawPicture(QStringLiteral(":/bg/img/bg.png"), QStringLiteral(":/bg/img/bg.rgb32"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    app_dir = appDirOf(QCoreApplication::applicationFilePath());

    ui.setupUi(this);
    qApp->installEventFilter(this);

    // Made after the form, which gives the warm-up thread time to load the driver plugin.
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    const store::Location where = store::databaseLocation(app_dir);
    if (!store::open(db, where.file, where.access != store::Access::Writable)) {
        qInfo("db init failed");
        const QSqlError error = db.lastError();
        tellDatabaseFailure(where.file, error.databaseText().isEmpty() ? error.text() : error.databaseText());
        std::exit(-1); // nothing can work without the database
    }
    // Another program holds the database, it cannot be written or it is damaged: start without writing
    // over it, tell the user, and read it again once it is free.
    new DatabaseWatch(
        this, where, {ui.check_enable, ui.combo_profile, ui.button_import, ui.button_settings},
        [this] { load_options(); }, [this] { on_close(); });

    records::keepHeapForLists();

    load_options();
    shape_window();
    move(windowplace::initial(QFileInfo(db.databaseName()).absolutePath(), size()));
    setWindowIcon(QIcon(QStringLiteral(":bg/img/logo.png")));
    fill_profiles(-1);

    connect(timer, &QTimer::timeout, this, &Eq::on_timeout);
    timer->setSingleShot(true);
    timer->setInterval(250); // restarts a timer started while loading, so it fires once, 250 ms from now

    // The tray icon, loading the engine library and connecting to the sound system wait until the
    // window is on the screen; a change handed over before then, the settings dialog and the end of
    // the program load (and start) the engine first.
    new AfterFirstFrame(this, [this] {
        create_tray();
        start_engine_once();
    });
}

Eq::~Eq()
{
    windowplace::store(QFileInfo(db.databaseName()).absolutePath(), pos());
    // A change still waiting for its tick is stored and handed over before the engine stops.
    run_pending_tick();
    start_engine_once(); // a window closed before its first frame: the engine's stop still follows a start
    delete settings_dialog;
    settings_dialog = nullptr;
    // The engine stops reporting before it stops and goes.
    delete device_switch;
    device_switch = nullptr;
    if (stop_engine)
        stop_engine();
    records::free(profile_records);
    profile_records = nullptr;
    engine_lib.unload();
}

void Eq::load_engine_once()
{
    if (engine_loaded)
        return;
    engine_loaded = true;
    if (enginelib::load(engine_lib, engineFolderOf(app_dir))) {
        start_engine = enginelib::entryPoint<start_engine_fn>(engine_lib, "start_engine");
        stop_engine = enginelib::entryPoint<stop_engine_fn>(engine_lib, "stop_engine");
        update_eq = enginelib::entryPoint<update_eq_fn>(engine_lib, "update_eq");
        get_run = enginelib::entryPoint<get_run_fn>(engine_lib, "get_run");
        set_run = enginelib::entryPoint<set_run_fn>(engine_lib, "set_run");
        audio_component_state =
            enginelib::entryPoint<audio_component_state_fn>(engine_lib, "audio_component_state");
    }
    read_autostart();
}

void Eq::read_autostart()
{
    autostart_state = get_run ? get_run() : 0;
    if (settings_dialog)
        settings_dialog->init_values(start_language, autostart_state);
}

void Eq::start_engine_once()
{
    if (engine_started)
        return;
    engine_started = true;
    load_engine_once();
    if (start_engine)
        start_engine(profile_records);
    follow_outputs();
}

void Eq::load_options()
{
    const store::Options options = store::readOptions();
    load_language(options.lang);
    start_language = options.lang;
    if (engine_loaded) // else the engine's load reads it
        read_autostart();
    ui.check_enable->setCheckState(options.en != 0 ? Qt::Checked : Qt::Unchecked);
}

void Eq::shape_window()
{
    setMask(roundedRegion(size(), 10));
    blur.setBlurRadius(0);
    setGraphicsEffect(&blur);
}
