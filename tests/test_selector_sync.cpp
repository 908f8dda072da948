// The profile selector (its rows, click zones and dispatch) and what each tick hands the engine.
#include "eqfixture.h"
#include "mainwindow/comboboxex.h"
#include "modal.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSlider>
#include <QToolTip>

// Qt Test runs each private slot as a test, calling init before it and cleanup after it; a slot
// named X_data supplies the rows, and X runs once for each row.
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
    void activationWithoutAPressAppliesItsRow_data();
    void activationWithoutAPressAppliesItsRow();
    void onlyAPressInTheListGivesACode();
    void pressReleasedOutsideLeavesNoCode();
    void listKeysActAsPresses_data();
    void listKeysActAsPresses();
    void longNamesStayInTheList();
    void longListScrolls();
    void listLooksTheSameHoweverLateItIsBuilt();

    // The last four tests check what each tick stores in the profiles table and what it hands the
    // engine, as the fixture's spy records it.
    void tickHandsOverEveryProfile();
    void tickStoresTheSliders();
    void flatWhenNothingApplies();
    void tickStoresIntoTheAppliedProfile();

private:
    // Every call goes through f, so it works only between init and cleanup.
    QComboBoxEx* combo() const { return f->combo(); }
    // Texts of all rows in order, including the Add profile row and the empty separator row.
    QStringList rowTexts() const;
    // Created fresh in init and dropped in cleanup, so no test reuses another test's fixture.
    std::unique_ptr<EqFixture> f;
};

void TestSelectorSync::init()
{
    f = std::make_unique<EqFixture>();
}

void TestSelectorSync::cleanup()
{
    // Closes any modal dialog that a failing check left up, before the fixture it belongs to is
    // dropped.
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
    // Each row is id, quoted name, quoted exe, type and eq. The names differ in case, so a
    // case-sensitive sort would put Banana first.
    EqFixture::seed(EqFixture::profilesTable(
        {"1,'cherry','',0,NULL", "2,'Banana','vlc',1,'1,2,3,4,5,6,7,8,9,10,11'", "3,'apple','',0,''"}));
    f->create();
    // Row 0 is Add profile and row 1 is the empty separator. Profiles follow from row 2: apple,
    // Banana, cherry.
    QCOMPARE(rowTexts(), QStringList({"Add profile", "", "apple", "Banana", "cherry"}));
    // The separator is marked through the accessible description role, and it cannot be chosen
    // because it is not enabled.
    QCOMPARE(combo()->itemData(1, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("separator"));
    QVERIFY(!(combo()->model()->flags(combo()->model()->index(1, 0)) & Qt::ItemIsEnabled));
    // Banana lands at row 3, and its id, exe and eq travel with the row in custom roles.
    QCOMPARE(combo()->itemData(3, ProfileIdRole).toInt(), 2);
    QCOMPARE(combo()->itemData(3, ProfileExeRole).toString(), QStringLiteral("vlc"));
    QCOMPARE(combo()->itemData(3, ProfileEqRole).toString(), QStringLiteral("1,2,3,4,5,6,7,8,9,10,11"));
    // Only the row with type 1 has an active flag of 1.
    for (int row = 2; row < 5; ++row)
        QCOMPARE(combo()->itemData(row, ProfileActiveRole).toInt(), row == 3 ? 1 : 0);
    QVERIFY(!combo()->itemIcon(0).isNull());
    QVERIFY(!combo()->itemIcon(2).isNull());
    // The tool tip follows the active profile, which has an exe, so the tip names the application.
    QCOMPARE(combo()->toolTip(), QStringLiteral("Profile for application 'vlc'"));
    // Banana's eq is applied at start: its first value, 1, sets slider_main, and its eleventh
    // value, 11, sets slider_band10.
    QCOMPARE(f->child<QSlider>("slider_main")->value(), 1);
    QCOMPARE(f->child<QSlider>("slider_band10")->value(), 11);
}

void TestSelectorSync::fillShowsTheActiveProfile_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("current");
    // With b active, the sorted rows put a at row 2 and b at row 3, so 3 is expected. With none
    // active, a sorts first and lands at row 2.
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
    // Filling also writes back: whichever row is shown becomes the one with type 1 in the table,
    // even when no row had it before.
    QCOMPARE(EqFixture::scalar("SELECT id FROM profiles WHERE type=1").toInt(), id);
    eq->fill_profiles(12345); // an id that matches nothing: the first by name
    QCOMPARE(combo()->currentIndex(), 2);
    // The first profile by name has no exe, which gives the standard tool tip.
    QCOMPARE(combo()->toolTip(), QStringLiteral("Standard profile"));
}

void TestSelectorSync::emptyDatabaseShowsAddProfile()
{
    f->create();
    // With no profiles, only the two fixed rows remain. Add profile is current, and the main
    // slider is disabled.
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
    // Two-digit names such as profile 07 keep name order the same as id order. Only profile 01 is
    // active.
    for (int i = 1; i <= profiles; ++i)
        rows << QString("%1,'profile %2','',%3,NULL").arg(i).arg(i, 2, 10, QChar('0')).arg(i == 1);
    EqFixture::seed(EqFixture::profilesTable(rows));
    f->create();
    combo()->showPopup();
    auto* view = combo()->list();
    QTRY_VERIFY(view->isVisible());
    // Three profiles fit without scrolling. Forty need the scroll bar, which must not cover the
    // picture checked below.
    QCOMPARE(view->verticalScrollBar()->maximum() > 0, profiles > 10); // the list scrolls

    // Row 3 holds profile 02, and scrollTo brings it into view when the list scrolls.
    const int row = 3;
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    // The option places a 44 by 22 picture at the right end and the text at the left. pictureRect
    // then returns the area of that picture within the row, which the presses below aim at.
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

    // The left part of the picture is the gear, the right part is the bin, and a press in the text
    // gives the bare row. A code combines the row with a zone flag, so row 3 in the gear is 3 |
    // kGearZone.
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
    // No release is sent, because each code is checked right after its press.
    for (const auto& press : presses) {
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, press.at);
        QCOMPARE(view->click_code, press.code);
    }
    combo()->hidePopup();
}

void TestSelectorSync::keysDoNotChangeTheClosedSelector()
{
    // a is active and sits at row 2.
    EqFixture::seed(EqFixture::profilesTable({"1,'a','',1,NULL", "2,'b','',0,NULL"}));
    f->create();
    combo()->setFocus();
    // Arrow keys, Home, End and a letter that would jump to b move a plain closed QComboBox. Here
    // all of them leave row 2.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_Home, Qt::Key_B})
        QTest::keyClick(combo(), key);
    QCOMPARE(combo()->currentIndex(), 2);
}

void TestSelectorSync::choosingAProfileAppliesIt()
{
    // b's eq ends in oops, which is not a number.
    EqFixture::seed(EqFixture::profilesTable(
        {"1,'a','',1,'0,0,0,0,0,0,0,0,0,0,0'", "2,'b','app',0,'1,1,1,1,1,1,1,1,1,1,oops'"}));
    f->create();
    // Choosing row 3 applies b: the active flag moves from row 2 to row 3, and the table marks id
    // 2.
    f->pick(3);
    QCOMPARE(combo()->currentIndex(), 3);
    QCOMPARE(combo()->itemData(2, ProfileActiveRole).toInt(), 0);
    QCOMPARE(combo()->itemData(3, ProfileActiveRole).toInt(), 1);
    QCOMPARE(EqFixture::scalar("SELECT id FROM profiles WHERE type=1").toInt(), 2);
    // b's first value, 1, goes to slider_main. The non-numeric last value comes out as 0 on
    // slider_band10.
    QCOMPARE(f->child<QSlider>("slider_main")->value(), 1);
    QCOMPARE(f->child<QSlider>("slider_band10")->value(), 0); // not a number
    QCOMPARE(combo()->toolTip(), QStringLiteral("Profile for application 'app'"));
}

void TestSelectorSync::dispatchOpensTheRightDialog_data()
{
    // A code is a row combined with a zone flag. Add profile is row 0, a is row 2 and b is row 3.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("add profile row") << 0 << "ProfileDialog";
    // On the Add profile row, even the bin zone opens the profile dialog.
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
    // The callback notes the object name of the modal dialog it is given and rejects that dialog.
    modal::onNext([&](QWidget* modalDialog) {
        opened = modalDialog->objectName();
        static_cast<QDialog*>(modalDialog)->reject();
    });
    // The code is split back into its row, the kRowMask bits, and its zone bits, which pick takes
    // separately.
    f->pick(code & clickcode::kRowMask, code & ~clickcode::kRowMask);
    QCOMPARE(opened, dialog);
    // Whatever was pressed, the selector rests on the applied profile afterwards.
    QCOMPARE(combo()->currentIndex(), 2);
    // A rejected dialog leaves the profile rows unchanged.
    QCOMPARE(rowTexts(), QStringList({"Add profile", "", "a", "b"}));
}

void TestSelectorSync::activationWithoutAPressAppliesItsRow_data()
{
    QTest::addColumn<int>("pressed"); // a press used earlier: its row and zone, -1 for none
    QTest::addColumn<QString>("how"); // "wheel" steps over the closed selector, "keys" in the open list
    QTest::addColumn<int>("steps");   // rows down (negative: up)
    QTest::addColumn<int>("applied"); // the row applied afterwards

    // Each case may press first, which leaves a click code behind, and then moves by wheel or
    // keys. The move must apply the row it lands on, and no dialog may come up.
    QTest::newRow("wheel onto a row whose bin was pressed") << (3 | clickcode::kBinZone) << "wheel" << 1 << 3;
    QTest::newRow("wheel onto a row whose gear was pressed")
        << (3 | clickcode::kGearZone) << "wheel" << 1 << 3;
    // One step up from row 2 heads past the separator toward Add profile. Afterwards a is still
    // applied and no dialog opens.
    QTest::newRow("wheel onto Add profile") << -1 << "wheel" << -1 << 2;
    QTest::newRow("wheel onto Add profile after pressing it") << 0 << "wheel" << -1 << 2;
    QTest::newRow("keys onto a row whose bin was pressed") << (3 | clickcode::kBinZone) << "keys" << 1 << 3;
}

void TestSelectorSync::activationWithoutAPressAppliesItsRow()
{
    QFETCH(int, pressed);
    QFETCH(QString, how);
    QFETCH(int, steps);
    QFETCH(int, applied);
    EqFixture::seed(EqFixture::profilesTable({"1,'a','',1,NULL", "2,'b','',0,NULL", "3,'c','',0,NULL"}));
    f->create();
    modal::Script script; // rejects every dialog, noting it
    if (pressed >= 0) {
        // The press goes through pick, and the script rejects and records the dialog it opens.
        // Clearing the record leaves only what the move itself brings up.
        f->pick(pressed & clickcode::kRowMask, pressed & ~clickcode::kRowMask);
        QCOMPARE(script.unexpected.size(), 1); // the press itself opened its dialog
        script.unexpected.clear();
    }
    QCOMPARE(combo()->currentIndex(), 2);

    if (how == QLatin1String("wheel")) {
        // Negative y is a turn toward the user, one row down per 120 units: steps of 1 gives -120,
        // and -1 gives +120.
        const QPoint at = combo()->rect().center();
        QWheelEvent wheel(at, combo()->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo(), &wheel);
    } else {
        // In the open list, Down or Up moves the highlight, and Return activates it without any
        // mouse press.
        combo()->showPopup();
        QTRY_VERIFY(combo()->view()->isVisible());
        for (int i = 0; i < qAbs(steps); ++i)
            QTest::keyClick(combo()->view(), steps > 0 ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(combo()->view(), Qt::Key_Return);
    }
    QCOMPARE(script.unexpected, QStringList());
    QCOMPARE(combo()->currentIndex(), applied);
    QCOMPARE(f->markedRow(), applied);
    // After the activation, the list holds no click code.
    QCOMPARE(combo()->list()->click_code, clickcode::kNone);
    QCOMPARE(rowTexts(), QStringList({"Add profile", "", "a", "b", "c"}));
}

void TestSelectorSync::onlyAPressInTheListGivesACode()
{
    // A button held since a press on the closed selector, moved over a gear, is no press in the list;
    // a press in the list followed by a move with the button held is, at the row it moves to.
    EqFixture::seed(EqFixture::profilesTable({"1,'a','',1,NULL", "2,'b','',0,NULL"}));
    f->create();
    combo()->showPopup();
    auto* view = combo()->list();
    QTRY_VERIFY(view->isVisible());
    // edgeOf aims 3 pixels inside a row's right edge, which the checks below show is the bin zone.
    const auto edgeOf = [view](int row) {
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        return QPoint(rect.right() - 3, rect.center().y());
    };
    // Sends a move with the left button held but with no press delivered to the viewport, as when
    // the button went down on the closed selector.
    const auto moveHeld = [view](const QPoint& at) {
        QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
    };
    moveHeld(edgeOf(3));
    QCOMPARE(view->click_code, clickcode::kNone);
    // x = 20 lies in row 2's text, so the code is the bare row.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(20, edgeOf(2).y()));
    QCOMPARE(view->click_code, 2);
    moveHeld(edgeOf(3));
    // With the button held, the code follows the pointer: it becomes row 3 with the bin zone.
    QCOMPARE(view->click_code, 3 | clickcode::kBinZone);
    combo()->hidePopup();
    combo()->showPopup(); // a new opening starts without a press
    QCOMPARE(view->click_code, clickcode::kNone);
    combo()->hidePopup();
}

// Pressing a row's bin, dragging off the list and letting go there chooses nothing and leaves the list
// open; Return then applies the highlighted row rather than asking to delete the profile pressed.
void TestSelectorSync::pressReleasedOutsideLeavesNoCode()
{
    EqFixture::seed(EqFixture::profilesTable({"1,'a','',1,NULL", "2,'b','',0,NULL", "3,'c','',0,NULL"}));
    f->create();
    modal::Script script; // rejects every dialog, noting it
    combo()->showPopup();
    auto* view = combo()->list();
    QTRY_VERIFY(view->isVisible());
    const QRect row3 = view->visualRect(view->model()->index(3, 0));
    const QPoint bin(row3.right() - 3, row3.center().y());
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, bin);
    QCOMPARE(view->click_code, 3 | clickcode::kBinZone);
    // This point is 40 pixels to the right of and above the viewport, off the list altogether.
    const QPoint outside(view->viewport()->width() + 40, -40);
    // The held move carries the press off the list before the release.
    QMouseEvent move(QEvent::MouseMove, outside, view->viewport()->mapToGlobal(outside), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, outside);
    // The release outside neither closes the list nor moves the highlight off row 3.
    QVERIFY(view->isVisible());
    QCOMPARE(view->currentIndex().row(), 3);

    // Return acts on row 3 as a plain activation: c is applied, and no delete confirmation comes
    // up.
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(script.unexpected, QStringList());
    QCOMPARE(combo()->currentIndex(), 3);
    QCOMPARE(f->markedRow(), 3);
    QCOMPARE(rowTexts(), QStringList({"Add profile", "", "a", "b", "c"}));
}

void TestSelectorSync::listKeysActAsPresses_data()
{
    QTest::addColumn<int>("row");        // the highlighted row
    QTest::addColumn<QString>("keys");   // a key, or "menu <entry>" / "shift+F10 <entry>"
    QTest::addColumn<QString>("dialog"); // the dialog that came up, with its heading
    QTest::addColumn<int>("applied");    // the row applied afterwards

    // Where a dialog opens and is rejected, a at row 2 stays applied. Otherwise the highlighted
    // profile is applied, or, for Add profile, row 2 stays.
    QTest::newRow("Return on Add profile") << 0 << "Return"
                                           << "ProfileDialog Create profile" << 2;
    QTest::newRow("Space on Add profile") << 0 << "Space"
                                          << "ProfileDialog Create profile" << 2;
    QTest::newRow("Space on a profile") << 3 << "Space"
                                        << "" << 3;
    QTest::newRow("F2 on a profile") << 3 << "F2"
                                     << "ProfileDialog Edit profile" << 2;
    QTest::newRow("Delete on a profile") << 3 << "Delete"
                                         << "ActionDialog Confirm action!" << 2;
    QTest::newRow("Delete on Add profile") << 0 << "Delete"
                                           << "" << 2;
    QTest::newRow("F2 on Add profile") << 0 << "F2"
                                       << "" << 2;
    // Row 3 is b and row 4 is c.
    QTest::newRow("menu key, Edit") << 3 << "menu Edit"
                                    << "ProfileDialog Edit profile" << 2;
    QTest::newRow("menu key, Delete") << 4 << "menu Delete"
                                      << "ActionDialog Confirm action!" << 2;
    QTest::newRow("Shift+F10, Apply") << 4 << "shift+F10 Apply"
                                      << "" << 4;
}

// Every press in the open list has its keys: Return and Space act as a press on the row, F2 as on its
// gear, Delete as on its bin, and the menu key offers the three.
void TestSelectorSync::listKeysActAsPresses()
{
    QFETCH(int, row);
    QFETCH(QString, keys);
    EqFixture::seed(EqFixture::profilesTable({"1,'a','',1,NULL", "2,'b','',0,NULL", "3,'c','',0,NULL"}));
    f->create();
    QString opened;
    QFETCH(QString, dialog);
    // With nothing queued, the script rejects any dialog that comes up and records its name in
    // unexpected.
    modal::Script script;
    if (!dialog.isEmpty())
        script.on(dialog.section(' ', 0, 0), [&opened](QWidget* up) {
            opened = up->objectName() + ' ' + child<QLabel>(up, "label_title")->text();
            QMetaObject::invokeMethod(up, "reject");
        });
    combo()->showPopup();
    auto* view = combo()->list();
    QTRY_VERIFY(view->isVisible());
    // Highlights the row without activating it.
    view->setCurrentIndex(view->model()->index(row, 0));

    // section(' ', 1) takes everything after the first word, so a bare key gives an empty entry
    // and no menu handling.
    const QString entry = keys.section(' ', 1);
    if (!entry.isEmpty()) {
        // Chooses the entry in the menu that comes up.
        QTimer::singleShot(0, [entry] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            // startsWith lets an entry be named by its first word. If several entries match, the
            // last one becomes active before Return picks it.
            for (QAction* action : menu->actions())
                if (action->text().startsWith(entry))
                    menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
        });
    }
    // The first word is either a key name or one of the two ways of calling up the menu.
    const QString key = keys.section(' ', 0, 0);
    if (key == QLatin1String("menu"))
        QTest::keyClick(view, Qt::Key_Menu);
    else if (key == QLatin1String("shift+F10"))
        QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
    else
        QTest::keyClick(view, Qt::Key(QKeySequence::fromString(key)[0]));

    QCOMPARE(opened, dialog);
    QCOMPARE(script.unexpected, QStringList());
    // QTEST compares against the applied column of the current data row.
    QTEST(combo()->currentIndex(), "applied");
    QTEST(f->markedRow(), "applied");
    QCOMPARE(rowTexts(), QStringList({"Add profile", "", "a", "b", "c"}));
    combo()->hidePopup();
}

void TestSelectorSync::longNamesStayInTheList()
{
    // The name is 255 copies of W, far wider than the selector.
    const QString longName = QString(255, QChar('W'));
    // The long profile is the one shown, as the currentText check below confirms.
    EqFixture::seedProfiles({longName + "||1|", "Rock||0|"});
    Eq* eq = f->create();

    // Closed: the name stops short of the arrow, which looks as it does for a short name.
    const QRect arrow = [this] {
        QStyleOptionComboBox option;
        option.initFrom(combo());
        return combo()->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow,
                                                combo());
    }();
    QVERIFY(!arrow.isEmpty());
    const QImage withLong = combo()->grab().toImage().copy(arrow);
    const int shown = combo()->currentIndex();
    QCOMPARE(combo()->currentText(), longName);
    // The same area is grabbed with a one-letter name, and the pixels are compared: equal images
    // show the long name draws nothing over the arrow. The long name is set back right away.
    combo()->setItemText(shown, QStringLiteral("W"));
    const QImage withShort = combo()->grab().toImage().copy(arrow);
    combo()->setItemText(shown, longName);
    QCOMPARE(withLong, withShort);

    // Open: no wider than the window, every row as wide as the list with its picture at the right end.
    combo()->showPopup();
    auto* view = combo()->list();
    QTRY_VERIFY(view->isVisible());
    QVERIFY(view->window()->width() <= eq->width());
    const auto* delegate = static_cast<ComboBoxDelegate*>(view->itemDelegate());
    // Sorting without regard to case puts Rock at row 2 and the long name at row 3.
    for (int row : {2, 3}) {
        const QModelIndex index = view->model()->index(row, 0);
        // Same layout as in pressZonesGiveClickCodes, plus the view's font, so text widths match
        // the list.
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.font = view->font();
        option.rect = view->visualRect(index);
        option.decorationPosition = QStyleOptionViewItem::Right;
        option.decorationAlignment = Qt::AlignRight | Qt::AlignVCenter;
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        option.decorationSize = QSize(44, 22);
        // Every row ends inside the viewport, so no row is wider than the list.
        QVERIFY(option.rect.right() < view->viewport()->width());
        const QRect picture = delegate->pictureRect(option, index);
        QVERIFY2(view->viewport()->rect().contains(picture), qPrintable(QString::number(row)));
        // The picture ends within 30 pixels of the viewport's right edge, at the end of the row
        // rather than after the text.
        QVERIFY(picture.right() > view->viewport()->width() - 30);
        const bool isLong = combo()->itemText(row) == longName;
        QCOMPARE(delegate->elides(option, index), isLong);

        const int y = picture.center().y();
        // Pressing 8 pixels inside either end of the picture lands in the gear and in the bin.
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(picture.left() + 8, y));
        QCOMPARE(view->click_code, row | clickcode::kGearZone);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(picture.right() - 8, y));
        QCOMPARE(view->click_code, row | clickcode::kBinZone);

        // The tool tip names a cut name in full.
        const QPoint inText(option.rect.left() + 30, y);
        // A tool tip event over the text shows the full name for the cut row and nothing for Rock.
        // Hiding the tip keeps each row's check separate.
        QHelpEvent help(QEvent::ToolTip, inText, view->viewport()->mapToGlobal(inText));
        QApplication::sendEvent(view->viewport(), &help);
        QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), isLong ? longName : QString());
        QToolTip::hideText();
    }
    combo()->hidePopup();
}

void TestSelectorSync::longListScrolls()
{
    // The open list shows at most 15 rows and scrolls the rest, however many profiles there are.
    QStringList rows;
    // 300 profiles named p001 to p300, with only the first active.
    for (int i = 1; i <= 300; ++i)
        rows << QString("%1,'p%2','',%3,NULL").arg(i).arg(i, 3, 10, QChar('0')).arg(i == 1);
    EqFixture::seed(EqFixture::profilesTable(rows));
    f->create();
    QStyleOptionComboBox option;
    option.initFrom(combo());
    // Under a style that returns true here, a QComboBox popup can ignore its maximum of visible
    // rows, which this check rules out.
    QVERIFY2(!combo()->style()->styleHint(QStyle::SH_ComboBox_Popup, &option, combo()),
             "a list that keeps to its maximum of rows");
    combo()->showPopup();
    auto* view = combo()->list();
    QTRY_VERIFY(view->isVisible());
    // Row 2, the first profile row, gives the height of one row. The viewport may hold at most 16
    // such heights.
    const int rowHeight = view->visualRect(view->model()->index(2, 0)).height();
    QVERIFY(view->viewport()->height() <= 16 * rowHeight);
    // With 300 profiles, the scroll bar is shown and has a range.
    QVERIFY(view->verticalScrollBar()->isVisible());
    QVERIFY(view->verticalScrollBar()->maximum() > 0);
    combo()->hidePopup();
}

void TestSelectorSync::listLooksTheSameHoweverLateItIsBuilt()
{
    // The open list is built when it first opens, after the window has taken its looks from the style
    // sheets; it must come out as it does when built with the window.
    EqFixture::seed(EqFixture::profilesTable(
        {"1,'first','',1,NULL", "2,'a program''s own profile with a long name','/usr/bin/player',0,NULL"}));
    // Opens the list, lets pending events run through qWait(0), grabs the list's window and closes
    // the list again.
    const auto openList = [](QComboBoxEx* combo) {
        combo->showPopup();
        QWidget* list = combo->list()->window();
        QTest::qWait(0);
        QImage picture = list->grab().toImage();
        combo->hidePopup();
        return picture;
    };
    QImage early;
    {
        Eq eq;
        auto* combo = eq.findChild<QComboBoxEx*>(QStringLiteral("combo_profile"));
        combo->list();
        eq.show();
        early = openList(combo);
    }
    // eq went away with its scope, so the default connection is no longer in use when it is
    // removed before create.
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    f->create();
    // The picture from the fixture's window must match the early one pixel for pixel.
    const QImage late = openList(combo());
    QVERIFY(!early.isNull());
    QCOMPARE(late, early);
    // The popup around the list has the selector's font size, as the combo box gives it on a font change.
    QCOMPARE(combo()->list()->parentWidget()->font().pixelSize(), combo()->font().pixelSize());
}

void TestSelectorSync::tickHandsOverEveryProfile()
{
    // Profile 5 comes first in the table and has only two values. Profile 2 is active, with ten
    // 12s and a 0.
    EqFixture::seed(EqFixture::profilesTable(
        {"5,'zz','player-a',0,'24,0'", "2,'yy','',1,'12,12,12,12,12,12,12,12,12,12,0'"}));
    f->create();
    // Waits up to 2000 ms for the first tick's update_eq call.
    QTRY_COMPARE_WITH_TIMEOUT(f->spy.callCount("update_eq"), 1, 2000);
    const auto list = f->spy.lists().last();
    QCOMPARE(list.size(), 2);
    // Ascending id: profile 2 first.
    QCOMPARE(list[0].active, 1);
    QCOMPARE(QString::fromUtf16(list[0].exe_path), QString());
    // In these cases each level is 24 minus the stored value at the same place. Profile 2's final
    // 0 gives levels[10] = 24. Profile 5's "24,0" gives 0, then 24, then 12 where no value was
    // stored.
    QCOMPARE(list[0].levels[10], uint8_t(24));
    QCOMPARE(list[1].active, 0);
    QCOMPARE(QString::fromUtf16(list[1].exe_path), QStringLiteral("player-a"));
    QCOMPARE(list[1].levels[0], uint8_t(0));
    QCOMPARE(list[1].levels[1], uint8_t(24));
    QCOMPARE(list[1].levels[2], uint8_t(12));
    // The spy also recorded a start_engine call with null.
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
    // slider_main at 24 and slider_band1 at 0 over otherwise 12s. The tick writes this string to
    // the table and to row 2's eq role.
    const QString stored = "24,0,12,12,12,12,12,12,12,12,12";
    QCOMPARE(EqFixture::scalar("SELECT eq FROM profiles").toString(), stored);
    QCOMPARE(combo()->itemData(2, ProfileEqRole).toString(), stored);
    const auto record = f->spy.lists().last().value(0);
    // The engine gets 24 minus each value: 0, 24, 12.
    QCOMPARE(record.levels[0], uint8_t(0));
    QCOMPARE(record.levels[1], uint8_t(24));
    QCOMPARE(record.levels[2], uint8_t(12));
}

void TestSelectorSync::flatWhenNothingApplies()
{
    // No profile: one flat record. Switched off: one flat record, while the levels are still stored.
    f->create();
    // Toggling off and on with no profile makes a tick, and the record handed over is the flat
    // one.
    auto* check = f->child<QCheckBox>("check_enable");
    check->setChecked(false);
    check->setChecked(true);
    QTRY_COMPARE_WITH_TIMEOUT(f->spy.callCount("update_eq"), 1, 1000);
    QCOMPARE(f->spy.calls().filter("update_eq").last(),
             QStringLiteral("update_eq 1 [1||12,12,12,12,12,12,12,12,12,12,12]"));
    // Drops this window before the table is seeded again.
    f->destroy();

    // A move followed at once by switching off is still stored; the engine gets the flat record.
    EqFixture::seed(EqFixture::profilesTable({"1,'a','',1,'12,12,12,12,12,12,12,12,12,12,12'"}));
    f->create();
    f->settle();
    // Setting band 2 to 3 changes the third stored value, as the stored string shows.
    f->child<QSlider>("slider_band2")->setValue(3);
    f->child<QCheckBox>("check_enable")->setChecked(false);
    QTRY_COMPARE_WITH_TIMEOUT(f->spy.callCount("update_eq"), 1, 1000);
    QCOMPARE(f->spy.calls().filter("update_eq").last(),
             QStringLiteral("update_eq 1 [1||12,12,12,12,12,12,12,12,12,12,12]"));
    QCOMPARE(EqFixture::scalar("SELECT eq FROM profiles").toString(),
             QStringLiteral("12,12,3,12,12,12,12,12,12,12,12"));
    // Moved while off (disabled for the user, but another profile may have been chosen): stored too.
    f->child<QSlider>("slider_band3")->setValue(4);
    // A second update_eq call shows that the move while off produced its own tick.
    QTRY_COMPARE_WITH_TIMEOUT(f->spy.callCount("update_eq"), 2, 1000);
    QCOMPARE(EqFixture::scalar("SELECT eq FROM profiles").toString(),
             QStringLiteral("12,12,3,4,12,12,12,12,12,12,12"));
    QCOMPARE(f->spy.calls().filter("update_eq").last(),
             QStringLiteral("update_eq 1 [1||12,12,12,12,12,12,12,12,12,12,12]"));
}

void TestSelectorSync::tickStoresIntoTheAppliedProfile()
{
    // A move made just before another profile is chosen stays with the profile it was made on.
    EqFixture::seed(EqFixture::profilesTable(
        {"1,'a','',1,'12,12,12,12,12,12,12,12,12,12,12'", "2,'b','',0,'5,5,5,5,5,5,5,5,5,5,5'"}));
    f->create();
    f->settle();
    // The move is made on a, and then b is chosen at once.
    f->child<QSlider>("slider_main")->setValue(20);
    f->pick(3);
    // b's first value, 5, is on slider_main right after the pick.
    QCOMPARE(f->positions().first(), 5);
    // After two ticks, the move is stored in id 1 and b keeps its own values.
    QTRY_COMPARE_WITH_TIMEOUT(f->spy.callCount("update_eq"), 2, 1000);
    QCOMPARE(EqFixture::scalar("SELECT eq FROM profiles WHERE id=1").toString(),
             QStringLiteral("20,12,12,12,12,12,12,12,12,12,12"));
    QCOMPARE(EqFixture::scalar("SELECT eq FROM profiles WHERE id=2").toString(),
             QStringLiteral("5,5,5,5,5,5,5,5,5,5,5"));
    QCOMPARE(combo()->itemData(2, ProfileEqRole).toString(),
             QStringLiteral("20,12,12,12,12,12,12,12,12,12,12"));

    // A tick finds the applied profile by its id, whatever row the selector rests on meanwhile.
    f->child<QSlider>("slider_main")->setValue(7);
    {
        // With signals blocked, row 2 shows a without applying it, so b stays the applied profile.
        const QSignalBlocker blocker(combo());
        combo()->setCurrentIndex(2);
    }
    // Running the tick directly stores slider_main's 7 into id 2, found by its id, and leaves id 1
    // as it was.
    f->eq->on_timeout();
    QCOMPARE(EqFixture::scalar("SELECT eq FROM profiles WHERE id=2").toString(),
             QStringLiteral("7,5,5,5,5,5,5,5,5,5,5"));
    QCOMPARE(EqFixture::scalar("SELECT eq FROM profiles WHERE id=1").toString(),
             QStringLiteral("20,12,12,12,12,12,12,12,12,12,12"));
}

// QTEST_MAIN creates the application object and runs every test slot. The moc include supplies the
// Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(TestSelectorSync)
#include "test_selector_sync.moc"
