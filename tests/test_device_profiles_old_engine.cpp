// The panel beside an engine that does not report its outputs: no profile can follow a device, and a
// profile bound under a newer engine keeps its binding through an edit.
#include "eqfixture.h"
#include "modal.h"

#include <QComboBox>

class TestDeviceProfilesOldEngine : public QObject
{
    Q_OBJECT

private slots:
    void noDeviceKind_data();
    void noDeviceKind();
};

void TestDeviceProfilesOldEngine::noDeviceKind_data()
{
    QTest::addColumn<int>("row"); // 0: add a profile, else edit the profile at that row
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("bound"); // the Phones profile's output afterwards
    QTest::newRow("adding") << 0 << QStringList{"type text_profile Desk", "press button_add"} << "hp";
    QTest::newRow("editing the bound profile")
        << 3 << QStringList{"type text_profile 2", "press button_add"} << "hp";
}

void TestDeviceProfilesOldEngine::noDeviceKind()
{
    QFETCH(int, row);
    QFETCH(QStringList, steps);
    QFETCH(QString, bound);
    EqFixture window;
    QVERIFY(window.spy.loaded());
    QVERIFY(!window.spy.hasOutputs());
    EqFixture::seedProfiles({"Flat||1|12,12,12,12,12,12,12,12,12,12,12", "Phones||0|NULL"});
    EqFixture::seed({QStringLiteral("ALTER TABLE profiles ADD COLUMN output TEXT"),
                     QStringLiteral("ALTER TABLE profiles ADD COLUMN output_name TEXT"),
                     QStringLiteral("UPDATE profiles SET output='hp',output_name='Headphones' WHERE id=2")});
    window.create();
    window.settle();

    QStringList kinds;
    bool listShown = true;
    modal::Script script;
    script.on(QStringLiteral("ProfileDialog"), [&](QWidget* dialog) {
        auto* types = child<QComboBox>(dialog, QStringLiteral("combo_type"));
        for (int i = 0; i < types->count(); ++i)
            kinds << types->itemText(i);
        listShown = child<QComboBox>(dialog, QStringLiteral("combo_output"))->isVisible();
        modal::run(dialog, steps);
    });
    window.pick(row, row == 0 ? 0 : clickcode::kGearZone);
    QVERIFY(script.done());
    QCOMPARE(kinds, (QStringList{"Standard", "Software"}));
    QVERIFY(!listShown);
    QCOMPARE(EqFixture::scalar(QStringLiteral("SELECT output FROM profiles WHERE id=2")).toString(), bound);
    QCOMPARE(
        EqFixture::scalar(QStringLiteral("SELECT count(*) FROM profiles WHERE output IS NOT NULL")).toInt(),
        1);
}

QTEST_MAIN(TestDeviceProfilesOldEngine)
#include "test_device_profiles_old_engine.moc"
