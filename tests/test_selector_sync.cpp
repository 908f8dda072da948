// The profile selector (its rows, click zones and dispatch) and what each tick hands the engine.
#include "eqfixture.h"
#include "mainwindow/comboboxex.h"
#include "modal.h"

#include <QCheckBox>
#include <QScrollBar>
#include <QSlider>

class TestSelectorSync : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowsAreSortedWithoutRegardToCase();
    void fillShowsTheActiveProfile_data();
    void fillShowsTheActiveProfile();
    void emptyDatabaseShowsAddProfile();
    void pressZonesGiveClickCodes_data();
    void pressZonesGiveClickCodes();
    void keysDoNotChangeTheClosedSelector();
    void choosingAProfileAppliesIt();
    void dispatchOpensTheRightDialog_data();
    void dispatchOpensTheRightDialog();

    void tickHandsOverEveryProfile();
    void tickStoresTheSliders();
    void flatWhenNothingApplies();

private:
    QComboBoxEx* combo() const { return f->combo(); }
    QStringList rowTexts() const;
    std::unique_ptr<EqFixture> f;
};

void TestSelectorSync::init()
{
    f = std::make_unique<EqFixture>();
}

void TestSelectorSync::cleanup()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
    f.reset();
}

QStringList TestSelectorSync::rowTexts() const
{
    QStringList texts;
    for (int i = 0; i < combo()->count(); ++i)
        texts << combo()->itemText(i);
    return texts;
}

void TestSelectorSync::rowsAreSortedWithoutRegardToCase()
{
    EqFixture::seed(EqFixture::profilesTable(
        {"1,'cherry','',0,NULL", "2,'Banana','vlc',1,'1,2,3,4,5,6,7,8,9,10,11'", "3,'apple','',0,''"}));
    f->create();
    QCOMPARE(rowTexts(), QStringList({"Add profile", "", "apple", "Banana", "cherry"}));
    QCOMPARE(combo()->itemData(1, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("separator"));
    QVERIFY(!(combo()->model()->flags(combo()->model()->index(1, 0)) & Qt::ItemIsEnabled));
    QCOMPARE(combo()->itemData(3, ProfileIdRole).toInt(), 2);
    QCOMPARE(combo()->itemData(3, ProfileExeRole).toString(), QStringLiteral("vlc"));
    QCOMPARE(combo()->itemData(3, ProfileEqRole).toString(), QStringLiteral("1,2,3,4,5,6,7,8,9,10,11"));
    for (int row = 2; row < 5; ++row)
        QCOMPARE(combo()->itemData(row, ProfileActiveRole).toInt(), row == 3 ? 1 : 0);
    QVERIFY(!combo()->itemIcon(0).isNull());
    QVERIFY(!combo()->itemIcon(2).isNull());
    QCOMPARE(combo()->toolTip(), QStringLiteral("Profile for application 'vlc'"));
    QCOMPARE(f->child<QSlider>("slider_main")->value(), 1);
    QCOMPARE(f->child<QSlider>("slider_band10")->value(), 11);
}

void TestSelectorSync::fillShowsTheActiveProfile_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("current");
    QTest::newRow("the row with type 1") << QStringList{"1,'a','',0,NULL", "2,'b','',1,NULL"} << 3;
    QTest::newRow("none active: the first by name") << QStringList{"1,'b','',0,NULL", "2,'a','',0,NULL"} << 2;
}

void TestSelectorSync::fillShowsTheActiveProfile()
{
    QFETCH(QStringList, rows);
    QFETCH(int, current);
    EqFixture::seed(EqFixture::profilesTable(rows));
    Eq* eq = f->create();
    QCOMPARE(combo()->currentIndex(), current);
    // The profile shown is the one marked in the database from now on.
    const int id = combo()->itemData(current, ProfileIdRole).toInt();
    QCOMPARE(EqFixture::scalar("SELECT id FROM profiles WHERE type=1").toInt(), id);
    eq->fill_profiles(12345); // an id that matches nothing: the first by name
    QCOMPARE(combo()->currentIndex(), 2);
    QCOMPARE(combo()->toolTip(), QStringLiteral("Standard profile"));
}

void TestSelectorSync::emptyDatabaseShowsAddProfile()
{
    f->create();
    QCOMPARE(rowTexts(), QStringList({"Add profile", ""}));
    QCOMPARE(combo()->currentIndex(), 0);
    QVERIFY(!f->child<QSlider>("slider_main")->isEnabled());
}

void TestSelectorSync::pressZonesGiveClickCodes_data()
{
    QTest::addColumn<int>("profiles");
    QTest::newRow("short list") << 3;
    QTest::newRow("list with a scroll bar") << 40;
}

void TestSelectorSync::pressZonesGiveClickCodes()
{
    QFETCH(int, profiles);
    QStringList rows;
    for (int i = 1; i <= profiles; ++i)
        rows << QString("%1,'profile %2','',%3,NULL").arg(i).arg(i, 2, 10, QChar('0')).arg(i == 1);
    EqFixture::seed(EqFixture::profilesTable(rows));
    f->create();
    combo()->showPopup();
    auto* view = static_cast<QComboView*>(combo()->view());
    QTRY_VERIFY(view->isVisible());
    QCOMPARE(view->verticalScrollBar()->maximum() > 0, profiles > 10); // the list scrolls

    const int row = 3;
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(index);
    option.decorationPosition = QStyleOptionViewItem::Right;
    option.decorationAlignment = Qt::AlignRight | Qt::AlignVCenter;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.decorationSize = QSize(44, 22);
    const QRect picture = static_cast<ComboBoxDelegate*>(view->itemDelegate())->pictureRect(option, index);
    QVERIFY(!picture.isEmpty());
    QVERIFY2(view->viewport()->rect().contains(picture), "the picture is visible, not under the scroll bar");

    const struct {
        QPoint at;
        int code;
    } presses[] = {
        {QPoint(picture.left() + 5, picture.center().y()), row | clickcode::kGearZone},
        {QPoint(picture.left() + 11, picture.center().y()), row | clickcode::kGearZone},
        {QPoint(picture.right() - 11, picture.center().y()), row | clickcode::kBinZone},
        {QPoint(picture.right() - 2, picture.center().y()), row | clickcode::kBinZone},
        {QPoint(option.rect.left() + 20, picture.center().y()), row},
    };
    for (const auto& press : presses) {
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, press.at);
        QCOMPARE(view->click_code, press.code);
    }
    combo()->hidePopup();
}

void TestSelectorSync::keysDoNotChangeTheClosedSelector()
{
    EqFixture::seed(EqFixture::profilesTable({"1,'a','',1,NULL", "2,'b','',0,NULL"}));
    f->create();
    combo()->setFocus();
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_Home, Qt::Key_B})
        QTest::keyClick(combo(), key);
    QCOMPARE(combo()->currentIndex(), 2);
}

void TestSelectorSync::choosingAProfileAppliesIt()
{
    EqFixture::seed(EqFixture::profilesTable(
        {"1,'a','',1,'0,0,0,0,0,0,0,0,0,0,0'", "2,'b','app',0,'1,1,1,1,1,1,1,1,1,1,oops'"}));
    f->create();
    f->pick(3);
    QCOMPARE(combo()->currentIndex(), 3);
    QCOMPARE(combo()->itemData(2, ProfileActiveRole).toInt(), 0);
    QCOMPARE(combo()->itemData(3, ProfileActiveRole).toInt(), 1);
    QCOMPARE(EqFixture::scalar("SELECT id FROM profiles WHERE type=1").toInt(), 2);
    QCOMPARE(f->child<QSlider>("slider_main")->value(), 1);
    QCOMPARE(f->child<QSlider>("slider_band10")->value(), 0); // not a number
    QCOMPARE(combo()->toolTip(), QStringLiteral("Profile for application 'app'"));
}

void TestSelectorSync::dispatchOpensTheRightDialog_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("add profile row") << 0 << "ProfileDialog";
    QTest::newRow("add profile row, bin zone") << (0 | clickcode::kBinZone) << "ProfileDialog";
    QTest::newRow("gear zone edits") << (3 | clickcode::kGearZone) << "ProfileDialog";
    QTest::newRow("bin zone deletes") << (3 | clickcode::kBinZone) << "ActionDialog";
}

void TestSelectorSync::dispatchOpensTheRightDialog()
{
    QFETCH(int, code);
    QFETCH(QString, dialog);
    EqFixture::seed(EqFixture::profilesTable({"1,'a','',1,NULL", "2,'b','',0,NULL"}));
    f->create();
    QString opened;
    modal::onNext([&](QWidget* modalDialog) {
        opened = modalDialog->objectName();
        static_cast<QDialog*>(modalDialog)->reject();
    });
    f->pick(code & clickcode::kRowMask, code & ~clickcode::kRowMask);
    QCOMPARE(opened, dialog);
    // Whatever was pressed, the selector rests on the applied profile afterwards.
    QCOMPARE(combo()->currentIndex(), 2);
    QCOMPARE(rowTexts(), QStringList({"Add profile", "", "a", "b"}));
}

void TestSelectorSync::tickHandsOverEveryProfile()
{
    EqFixture::seed(EqFixture::profilesTable(
        {"5,'zz','player-a',0,'24,0'", "2,'yy','',1,'12,12,12,12,12,12,12,12,12,12,0'"}));
    f->create();
    QTRY_COMPARE_WITH_TIMEOUT(f->spy.callCount("update_eq"), 1, 2000);
    const auto list = f->spy.lists().last();
    QCOMPARE(list.size(), 2);
    // Ascending id: profile 2 first.
    QCOMPARE(list[0].active, 1);
    QCOMPARE(QString::fromUtf16(list[0].exe_path), QString());
    QCOMPARE(list[0].levels[10], uint8_t(24));
    QCOMPARE(list[1].active, 0);
    QCOMPARE(QString::fromUtf16(list[1].exe_path), QStringLiteral("player-a"));
    QCOMPARE(list[1].levels[0], uint8_t(0));
    QCOMPARE(list[1].levels[1], uint8_t(24));
    QCOMPARE(list[1].levels[2], uint8_t(12));
    QVERIFY(f->spy.calls().contains("start_engine null"));
}

void TestSelectorSync::tickStoresTheSliders()
{
    EqFixture::seed(EqFixture::profilesTable({"1,'a','',1,NULL"}));
    f->create();
    f->settle();
    f->child<QSlider>("slider_main")->setValue(24);
    f->child<QSlider>("slider_band1")->setValue(0);
    QTRY_COMPARE_WITH_TIMEOUT(f->spy.callCount("update_eq"), 1, 1000);
    const QString stored = "24,0,12,12,12,12,12,12,12,12,12";
    QCOMPARE(EqFixture::scalar("SELECT eq FROM profiles").toString(), stored);
    QCOMPARE(combo()->itemData(2, ProfileEqRole).toString(), stored);
    const auto record = f->spy.lists().last().value(0);
    QCOMPARE(record.levels[0], uint8_t(0));
    QCOMPARE(record.levels[1], uint8_t(24));
    QCOMPARE(record.levels[2], uint8_t(12));
}

void TestSelectorSync::flatWhenNothingApplies()
{
    // No profile: one flat record. Switched off: one flat record, and the levels are not stored.
    f->create();
    auto* check = f->child<QCheckBox>("check_enable");
    check->setChecked(false);
    check->setChecked(true);
    QTRY_COMPARE_WITH_TIMEOUT(f->spy.callCount("update_eq"), 1, 1000);
    QCOMPARE(f->spy.calls().filter("update_eq").last(),
             QStringLiteral("update_eq 1 [1||12,12,12,12,12,12,12,12,12,12,12]"));
    f->destroy();

    EqFixture::seed(EqFixture::profilesTable({"1,'a','',1,'12,12,12,12,12,12,12,12,12,12,12'"}));
    f->create();
    f->settle();
    f->child<QCheckBox>("check_enable")->setChecked(false);
    f->child<QSlider>("slider_band2")->setValue(3); // moved while off (disabled for the user)
    QTRY_COMPARE_WITH_TIMEOUT(f->spy.callCount("update_eq"), 1, 1000);
    QCOMPARE(f->spy.calls().filter("update_eq").last(),
             QStringLiteral("update_eq 1 [1||12,12,12,12,12,12,12,12,12,12,12]"));
    QCOMPARE(EqFixture::scalar("SELECT eq FROM profiles").toString(),
             QStringLiteral("12,12,12,12,12,12,12,12,12,12,12"));
}

QTEST_MAIN(TestSelectorSync)
#include "test_selector_sync.moc"
