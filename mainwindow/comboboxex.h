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
} // namespace clickcode

// The closed selector: it ignores the keyboard and shows the current row's text without its picture.
class QComboBoxEx : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    ~QComboBoxEx() override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// The open list: it records where a press landed instead of selecting anything.
class QComboView : public QListView
{
    Q_OBJECT
public:
    using QListView::QListView;
    ~QComboView() override;

    int click_code = 0;

    // The click code of a press at a point of the viewport: the row, and the bin or gear zone when
    // the point lies on that half of the row's picture or right of it.
    int clickCodeAt(const QPoint& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
    QStyleOptionViewItem viewOptions() const override;
};

// Paints the rows: a faint shading on the applied profile, a glowing line for the separator.
class ComboBoxDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    using QItemDelegate::QItemDelegate;
    ~ComboBoxDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where paint() puts the row's picture.
    QRect pictureRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

// Builds the selector's open list: the view, its style sheet and delegate, 4 px spacing.
void equipProfileList(QComboBoxEx* combo);
