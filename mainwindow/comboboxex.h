// The profile selector: a combo box whose open list has an "Add profile" row, a separator and one row
// per profile with a gear (edit) and a bin (delete) at its right end.
#pragma once

#include <QComboBox>
#include <QItemDelegate>
#include <QListView>

// Item data roles of a profile row.
enum ProfileRole {
    ProfileIdRole = Qt::UserRole,
    ProfileExeRole = Qt::UserRole + 1,
    ProfileEqRole = Qt::UserRole + 2,
    ProfileActiveRole = Qt::UserRole + 1000,
};

// What the last press in the open list hit: the row in the low bits, plus one of the zone bits.
namespace clickcode
{
constexpr int kRowMask = 0x7fff;
constexpr int kBinZone = 0x8000;
constexpr int kGearZone = 0x10000;
// No press in the open list since it last opened, or the press was used already.
constexpr int kNone = -1;
} // namespace clickcode

class QComboView;

// The closed selector: it ignores the keyboard (but lets the focus move on and opens the list) and
// shows the current row's text, elided to fit left of the arrow, without its picture. In the open
// list the keys do what a press does: Return or Space on a row applies it or, on "Add profile", adds
// a profile; on a profile row F2 edits it, Delete deletes it, and the menu key (or Shift+F10) offers
// all three.
class QComboBoxEx : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    ~QComboBoxEx() override;

    // The open list: its view, style sheet and delegate, 4 px spacing, at most kVisibleRows rows high.
    // Built when first needed, so that the window's first frame does not wait for it.
    QComboView* list();

    // Opens the list with no press recorded yet.
    void showPopup() override;

    // Rows the open list shows at most; more scroll.
    static constexpr int kVisibleRows = 15;

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The keys of the open list that act on its highlighted row as a press in the row would.
    bool listKey(QKeyEvent* key);
    // Activates the highlighted row as a press with this code would: the list closes and the row's
    // action runs.
    void activateHighlighted(int code);
    // The menu of what can be done with a profile row, under the row; acts on the choice.
    void showRowMenu(int row);

    QComboView* list_ = nullptr;
    bool activating = false; // while activateHighlighted() hands the list its Return key
};

// The open list: it records where a press landed instead of selecting anything.
class QComboView : public QListView
{
    Q_OBJECT
public:
    using QListView::QListView;
    ~QComboView() override;

    int click_code = clickcode::kNone;

    // The code of the press that led to this activation, used once: afterwards there is none.
    int takeClickCode();
    // Forgets any press: the list opens, or the wheel turns over the closed selector.
    void forgetPress();

    // The click code of a press at a point of the viewport: the row, and the bin or gear zone when
    // the point lies on that half of the row's picture or right of it.
    int clickCodeAt(const QPoint& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
    QStyleOptionViewItem viewOptions() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // A release that reaches the list did not choose a row (a release that chooses one closes the list
    // first): the press it ends is over, so the keys that follow act on the highlighted row.
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // True while the list view handles a press in it, or a move with the button of that press held:
    // only then is a selection a press. The keys select too, from the place of the last press, and so
    // does a move with the button held since a press on the closed selector.
    bool pressing = false;
    bool held = false;
};

// Paints the rows: a faint shading on the applied profile, a glowing line for the separator. Every row
// is as wide as the list: a long name is elided and shows in full as the row's tool tip.
class ComboBoxDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    using QItemDelegate::QItemDelegate;
    ~ComboBoxDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Where paint() puts the row's picture.
    QRect pictureRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // Whether paint() cuts the row's text short.
    bool elides(const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
    // Where paint() puts the picture and the text.
    void layOut(const QStyleOptionViewItem& option, const QModelIndex& index, QRect* picture,
                QRect* text) const;
};
