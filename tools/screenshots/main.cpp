// Renders the real windows to PNG pictures for the README: the main window (closed and with the
// profile list open), the profile dialog (also for a profile that follows an output), a confirmation and the
// settings, in English and Russian.
//
//   screenshots [--scale <factor>] <output-folder> <run-folder-lang>
//
// <run-folder-lang> is the lang/ folder of the build's run folder (eq_rus.qm and eq_eng.qm); the design's
// faces are taken from fonts/ beside it. --scale draws the windows as a screen at that display scale
// shows them (2: twice as many pixels each way, pictures from their @2x variants).
// The main window is built over a demonstration database beside this tool, as the program would be.
#include "app/designfonts.h"
#include "app/displayscale.h"
#include "app/eq.h"
#include "mainwindow/windowchrome.h"
#include "prefs/settings.h"
#include "profiles/action.h"
#include "profiles/profile.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace
{

void seedDemoProfiles(const QString& dbFile)
{
    QFile::remove(dbFile);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "seed");
        db.setDatabaseName(dbFile);
        db.open();
        QSqlQuery q(db);
        q.exec(
            "CREATE TABLE profiles(id INTEGER PRIMARY KEY NOT NULL, name TEXT, exe TEXT, type INT, eq TEXT)");
        q.exec("INSERT INTO profiles(name,exe,type,eq) VALUES"
               "('Rock','',1,'14,17,15,13,11,10,11,14,16,17,17'),"
               "('Voice','',0,'12,8,9,11,14,16,17,15,12,11,10'),"
               "('Night film','vlc',0,'10,10,11,12,13,14,14,13,12,11,10'),"
               "('Game','game.x86_64',0,'12,16,15,13,12,12,13,14,15,15,14')");
        q.exec("CREATE TABLE options(lang TEXT, en INT)");
        q.exec("INSERT INTO options VALUES('eng',2)");
    }
    QSqlDatabase::removeDatabase("seed");
}

// A frameless window's picture with its rounded corners cut out, as the screen shows it (in the
// window's own units; the picture has the screen's pixels).
QImage masked(QWidget* window, int radius)
{
    QImage image = window->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(image.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setClipRegion(roundedRegion(window->size(), radius));
    painter.drawImage(0, 0, image);
    return out;
}

void save(const QImage& image, const QString& dir, const QString& name)
{
    image.save(dir + '/' + name + ".png");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The scale of a desktop: its logical resolution (the offscreen screen's own is not 96 dpi).
    QByteArray scale = "1";
    if (argc > 2 && qstrcmp(argv[1], "--scale") == 0) {
        scale = argv[2];
        argv[2] = argv[0];
        argc -= 2;
        argv += 2;
    }
    qputenv("QT_FONT_DPI", QByteArray::number(qRound(96 * scale.toDouble())));
    followDisplayScale();
    QApplication app(argc, argv);
    QApplication::setFont(designfonts::applicationFont());
    if (argc < 3) {
        qWarning("usage: screenshots [--scale <factor>] <output-folder> <run-folder-lang>");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString lang = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    QDir().mkpath(out);
    designfonts::registerFaces(lang + QStringLiteral("/.."));

    const QString appDir = QCoreApplication::applicationDirPath();
    QDir(appDir).mkpath("config");
    QDir(appDir + "/lang").removeRecursively();
    QDir(appDir).mkpath("lang");
    for (const char* file : {"eq_rus.qm", "eq_eng.qm"})
        QFile::copy(lang + '/' + file, appDir + "/lang/" + file);
    seedDemoProfiles(appDir + "/config/db.sqlite");

    Eq eq;
    eq.show();
    for (const QString& code : {QStringLiteral("eng"), QStringLiteral("rus")}) {
        eq.load_language(code);
        QApplication::processEvents();
        save(masked(&eq, 10), out, "main-" + code);

        auto* enable = eq.findChild<QCheckBox*>("check_enable");
        enable->setChecked(false);
        save(masked(&eq, 10), out, "main-off-" + code);
        enable->setChecked(true);

        auto* combo = eq.findChild<QComboBox*>("combo_profile");
        combo->showPopup();
        QApplication::processEvents();
        QImage withList = masked(&eq, 10);
        QWidget* popup = combo->view()->window();
        QPainter(&withList).drawImage(popup->geometry().topLeft() - eq.geometry().topLeft(),
                                      popup->grab().toImage());
        save(withList, out, "profiles-" + code);
        combo->hidePopup();

        Profile profile(QStringLiteral("Night film"), QStringLiteral("vlc"), &eq);
        profile.show();
        save(masked(&profile, 5), out, "profile-dialog-" + code);
        profile.hide();

        // A profile that follows an output, with the list of outputs open: two the engine knows, one
        // bound before and not there now.
        Profile device(QStringLiteral("Headphones"), QString(), &eq);
        device.offerOutputs(
            {{QStringLiteral("speakers"), QStringLiteral("Built-in Audio — Speakers"), true},
             {QStringLiteral("headphones"), QStringLiteral("Built-in Audio — Headphones"), true},
             {QStringLiteral("bluetooth"), QStringLiteral("WH-1000XM4"), false}},
            QStringLiteral("headphones"));
        device.show();
        save(masked(&device, 5), out, "profile-device-dialog-" + code);
        auto* outputs = device.findChild<QComboBox*>("combo_output");
        outputs->showPopup();
        QApplication::processEvents();
        QImage withOutputs = masked(&device, 5);
        QWidget* outputList = outputs->view()->window();
        QPainter(&withOutputs)
            .drawImage(outputList->geometry().topLeft() - device.geometry().topLeft(),
                       outputList->grab().toImage());
        save(withOutputs, out, "profile-device-list-" + code);
        outputs->hidePopup();
        device.hide();

        Action question(&eq, QCoreApplication::translate("Eq", "Confirm action!"),
                        QCoreApplication::translate("Eq", "Delete profile \"%1\"?").arg("Voice"), 1);
        question.show();
        save(masked(&question, 5), out, "confirm-dialog-" + code);
        question.hide();

        Settings* settings = eq.settings(); // built on first use
        settings->show();
        save(masked(settings, 5), out, "settings-dialog-" + code);
        settings->hide();
    }
    return 0;
}
