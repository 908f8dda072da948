// Every window in Russian, drawn to renders/<window>.png beside the test for a look by eye, and
// checked for texts that do not fit their widgets: the widgets have fixed sizes, so a translation
// has to fit them.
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

private slots:
    void initTestCase()
    {
        f = std::make_unique<EqFixture>(QStringList{QStringLiteral("eq_rus.qm")});
        // Two profiles, the second one bound to an application and applied.
        EqFixture::seedProfiles({QStringLiteral("Рок||0|14,16,15,13,12,11,12,13,15,16,17"),
                                 QStringLiteral("Кино|vlc.exe|1|12,14,13,12,12,12,12,12,13,14,12")});
        eq = f->create();
        QVERIFY(QTest::qWaitForWindowExposed(eq));
        QDir(EqFixture::appDir()).mkpath(QStringLiteral("renders"));
    }
    void cleanupTestCase() { f.reset(); }

    void fits_data()
    {
        QTest::addColumn<QString>("window");
        for (const char* name : {"main", "main_off", "settings", "settings_not_installed",
                                 "settings_device_lost", "profile_new", "profile_edit", "question", "notice"})
            QTest::newRow(name) << name;
    }
    void fits()
    {
        QFETCH(QString, window);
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

        QVERIFY(shown->grab().save(EqFixture::appDir() + QStringLiteral("/renders/") + window +
                                   QStringLiteral(".png")));
        const QStringList wrong = misfits(shown);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
        if (shown != eq)
            shown->hide();
    }
};

QTEST_MAIN(TestPrefsRender)
#include "test_prefs_render.moc"
