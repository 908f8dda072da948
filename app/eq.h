// The main dialog: the hub of the program. It owns the database connection, the engine library and
// its entry points, the record list last handed to the engine, the debounce timer, the translator,
// the settings dialog and the tray icon, and brings them up and down in a fixed order. The bodies
// of its slots live with the subsystem each belongs to (mainwindow/, profiles/, prefs/, engine/).
#pragma once

#include "engine_api.h"
#include "mainwindow/eqform.h"
#include "prefs/qttexts.h"

#include <QDialog>
#include <QGraphicsBlurEffect>
#include <QLibrary>
#include <QPoint>
#include <QSqlDatabase>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTranslator>
#include <QVector>

class DeviceSwitch;
class QTimer;
class Settings;
class WindowTarget;

namespace profileimport
{
struct Outcome;
}
class Tray;

class Eq : public QDialog
{
    Q_OBJECT

public:
    explicit Eq(QWidget* parent = nullptr);
    ~Eq() override;

    void update_controls(int state);
    void fill_profiles(int select_id);
    void load_language(QString code);
    void activate_profile(int index);
    void sync_engine(bool flat);
    void run_pending_tick(); // a change still waiting for its tick is stored and handed over now
    Settings* settings();    // the settings dialog, built when it is first needed

public slots:
    void on_min();
    void on_close();
    void on_restore();
    void on_add();
    void on_del();
    void on_edit(int idx);
    void on_reset();
    void on_import();
    void on_export();
    void on_info();
    void on_enable(int state);
    void on_choose_profile(int);
    void on_profile(int idx);
    void on_slider(int value);
    void icon_action(QSystemTrayIcon::ActivationReason reason);
    void on_settings();
    void on_timeout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class WindowTarget; // the command line acts through the window's own operations

    void load_options();
    void shape_window();
    void create_tray();
    void restore_selection();
    void set_enable_text(int state);
    void load_engine_once();
    void read_autostart();
    void start_engine_once();
    QString profile_files_folder() const;
    QVector<profileimport::Outcome> import_files(const QStringList& paths);
    void update_tray_tip();
    void follow_outputs();                   // where the engine reports its outputs, profiles follow them
    bool apply_profile_id(int id);           // applies a profile as a user's pick, handed over at once
    QString bound_output(int id) const;      // the output the profile follows, or empty
    QString bound_output_name(int id) const; // and the description it was bound with

    Ui::EqDialog ui;
    QPoint drag_pos;
    Tray* tray = nullptr; // the tray icon and its menu, made once the first frame is painted
    QSqlDatabase db;
    QGraphicsBlurEffect blur;
    Settings* settings_dialog = nullptr;
    QLibrary engine_lib;
    start_engine_fn start_engine = nullptr;
    stop_engine_fn stop_engine = nullptr;
    update_eq_fn update_eq = nullptr;
    get_run_fn get_run = nullptr;
    set_run_fn set_run = nullptr;
    audio_component_state_fn audio_component_state = nullptr; // optional
    DeviceSwitch* device_switch = nullptr; // null when the engine does not report its outputs
    ProfileRecord* profile_records = nullptr;
    int current_index = 0;
    int current_id = -1;
    QTimer* timer = nullptr;
    QTranslator translator;
    QtTexts qt_texts; // Qt's own texts, in the same language
    QString app_dir;
    QString profile_folder;  // where the last profile file was chosen; empty before the first
    QString start_language;  // the language code read at start-up, for the settings dialog
    int autostart_state = 0; // the engine's autostart state, read when the engine library loads
    bool engine_loaded = false;
    bool engine_started = false;
};
