// Every window in Russian and in English, drawn to renders/<window>_<language>.png beside the test for a
// look by eye, and checked for texts that do not fit their widgets: the widgets have fixed sizes, so a
// translation has to fit them, and so does every text at the desktop's display scale. ctest runs the
// test once for each scale, with the screen's logical resolution a desktop at that scale reports
// (QT_FONT_DPI 96, 120, 144, 192 for 100, 125, 150, 200 %); the test starts as the program does.
#include "app/designfonts.h"
#include "app/displayscale.h"
#include "eqfixture.h"
#include "prefs/settings.h"
#include "profiles/action.h"
#include "profiles/profile.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QtTest>

namespace
{

// The widgets whose text does not fit, as "name: text (needs x wide, has y)".
QStringList misfits(QWidget* window)
{
    QStringList out;
    auto report = [&out](QWidget* w, const QString& text, const QSize& need) {
        if (need.width() > w->width() || need.height() > w->height())
            out << QStringLiteral("%1: \"%2\" needs %3x%4, has %5x%6")
                       .arg(w->objectName(), text)
                       .arg(need.width())
                       .arg(need.height())
                       .arg(w->width())
                       .arg(w->height());
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty())
                continue;
            const QSize need = label->wordWrap()
                                   ? QSize(label->width(), label->heightForWidth(label->width()))
                                   : label->sizeHint();
            report(label, label->text(), need);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (!button->text().isEmpty())
                report(button, button->text(), button->sizeHint());
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            report(combo, combo->currentText(), combo->sizeHint());
        }
    }
    return out;
}

} // namespace

class TestPrefsRender : public QObject
{
    Q_OBJECT

    std::unique_ptr<EqFixture> f;
    Eq* eq = nullptr;
    QString renders; // renders/<scale in percent>/

private slots:
    void initTestCase()
    {
        f = std::make_unique<EqFixture>(
            QStringList{QStringLiteral("eq_rus.qm"), QStringLiteral("eq_eng.qm")});
        // Two profiles, the second one bound to an application and applied.
        EqFixture::seedProfiles({QStringLiteral("Рок||0|14,16,15,13,12,11,12,13,15,16,17"),
                                 QStringLiteral("Кино|vlc.exe|1|12,14,13,12,12,12,12,12,13,14,12")});
        eq = f->create();
        QVERIFY(QTest::qWaitForWindowExposed(eq));
        renders =
            EqFixture::appDir() + QStringLiteral("/renders/%1/").arg(qRound(eq->devicePixelRatioF() * 100));
        QVERIFY(QDir().mkpath(renders));
    }
    void cleanupTestCase() { f.reset(); }

    // Every open list has its combo box's font, the design's face at the combo box's size, also where
    // the platform gives lists a font of their own (as Windows does).
    void lists_data()
    {
        QTest::addColumn<QString>("combo");
        QTest::newRow("profile selector") << "combo_profile";
        QTest::newRow("profile kind") << "combo_type";
        QTest::newRow("language") << "combo_language";
    }
    void lists()
    {
        QFETCH(QString, combo);
        QApplication::setFont(QFont(QStringLiteral("DejaVu Serif"), 7), "QAbstractItemView");
        Profile profile(eq);
        QComboBox* box = nullptr;
        QAbstractItemView* list = nullptr;
        if (auto* selector = eq->findChild<QComboBoxEx*>(combo)) {
            box = selector;
            list = selector->list();
        } else {
            box = combo == "combo_type" ? profile.findChild<QComboBox*>(combo)
                                        : eq->settings()->findChild<QComboBox*>(combo);
            QVERIFY(box);
            list = box->view();
        }
        QApplication::setFont(designfonts::applicationFont(), "QAbstractItemView");
        QCOMPARE(list->font().family(), QStringLiteral("Noto Sans"));
        QCOMPARE(list->font().pixelSize(), 14);
        QCOMPARE(QFontInfo(list->font()).family(), QStringLiteral("Noto Sans"));
    }

    void fits_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("window");
        for (const char* language : {"rus", "eng"}) {
            for (const char* name :
                 {"main", "main_off", "settings", "settings_not_installed", "settings_device_lost",
                  "profile_new", "profile_edit", "question", "notice"})
                QTest::addRow("%s_%s", name, language) << language << name;
        }
    }
    void fits()
    {
        QFETCH(QString, language);
        QFETCH(QString, window);
        eq->load_language(language);
        auto tr = [](const char* context, const char* text) {
            return QCoreApplication::translate(context, text);
        };
        std::unique_ptr<QWidget> own;
        QWidget* shown = nullptr;
        if (window.startsWith("main")) {
            shown = eq;
            eq->findChild<QCheckBox*>(QStringLiteral("check_enable"))->setChecked(window == "main");
        } else if (window.startsWith("settings")) {
            // With the audio component's notice and its button (any file there stands for the setup).
            const int audio = window == "settings_not_installed" ? kAudioComponentNotInstalled
                              : window == "settings_device_lost" ? kAudioComponentDeviceMissing
                                                                 : kAudioComponentNotApplicable;
            eq->settings()->show_audio_component(audio, QCoreApplication::applicationFilePath());
            shown = eq->settings();
        } else if (window == "profile_new") {
            own = std::make_unique<Profile>(eq);
        } else if (window == "profile_edit") {
            own = std::make_unique<Profile>(QStringLiteral("Кино"), QStringLiteral("vlc.exe"), eq);
        } else if (window == "question") {
            own = std::make_unique<Action>(eq, tr("Eq", "Confirm action!"),
                                           tr("Eq", "Delete profile \"%1\"?").arg(QStringLiteral("Кино")), 1);
        } else {
            own = std::make_unique<Action>(eq, tr("Eq", "Ignore edit operation"),
                                           tr("Eq", "Profile name exists!"), 0);
        }
        if (own)
            shown = own.get();
        QVERIFY(shown);
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown));

        QVERIFY(shown->grab().save(renders + window + QLatin1Char('_') + language + QStringLiteral(".png")));
        const QStringList wrong = misfits(shown);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
        if (shown != eq)
            shown->hide();
    }
};

int main(int argc, char* argv[])
{
    followDisplayScale();
    QApplication app(argc, argv);
    QApplication::setFont(designfonts::applicationFont());
    const QString run = qEnvironmentVariable("KVOR_BUILD_DIR") + QStringLiteral("/run");
    if (designfonts::registerFaces(run) != designfonts::files().size())
        qWarning("the design's faces are not in %s/fonts", qPrintable(run));
    TestPrefsRender test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_prefs_render.moc"
