#include "mainwindow/comboboxex.h"

#include "mainwindow/stylesheets.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QStylePainter>

namespace
{

bool isSeparator(const QModelIndex& index)
{
    return index.data(Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

} // namespace

QComboBoxEx::~QComboBoxEx() = default;

bool QComboBoxEx::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        return true; // the closed selector is not changed from the keyboard
    return QComboBox::event(event);
}

void QComboBoxEx::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentIcon = QIcon();
    option.iconSize = QSize();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

QComboView::~QComboView() = default;

void QComboView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
}

int QComboView::clickCodeAt(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    int code = index.row() & clickcode::kRowMask;
    const auto* delegate = qobject_cast<const ComboBoxDelegate*>(itemDelegate());
    if (!index.isValid() || !delegate)
        return code;
    QStyleOptionViewItem option = viewOptions();
    option.rect = visualRect(index);
    const QRect picture = delegate->pictureRect(option, index);
    if (picture.isEmpty())
        return code;
    // The picture is a gear on its left half and a bin on its right half.
    const int middle = picture.left() + picture.width() / 2;
    if (point.x() >= middle)
        code |= clickcode::kBinZone;
    else if (point.x() >= picture.left() - 4)
        code |= clickcode::kGearZone;
    return code;
}

void QComboView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags)
{
    // Nothing is selected here: the combo box's popup moves the highlight by itself.
    click_code = clickCodeAt(rect.topLeft());
}

QStyleOptionViewItem QComboView::viewOptions() const
{
    QStyleOptionViewItem option = QListView::viewOptions();
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.decorationAlignment = Qt::AlignRight | Qt::AlignVCenter;
    option.decorationPosition = QStyleOptionViewItem::Right;
    option.decorationSize = QSize(44, 22);
    return option;
}

ComboBoxDelegate::~ComboBoxDelegate() = default;

void ComboBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    const QRectF rect = option.rect;
    if (index.data(ProfileActiveRole).toInt() == 1) {
        // The shading goes over the row, so it still shows when the row is highlighted, as the
        // applied profile's row is whenever the list opens.
        QItemDelegate::paint(painter, option, index);
        QLinearGradient shade(rect.topLeft(), rect.bottomRight());
        shade.setColorAt(0, QColor(0x50, 0x50, 0x50, 0));
        shade.setColorAt(0.1, QColor(0x50, 0x50, 0x50, 40));
        shade.setColorAt(1, QColor(0x50, 0x50, 0x50, 0));
        painter->fillRect(rect, shade);
    } else if (isSeparator(index)) {
        QLinearGradient glow(rect.topLeft(), rect.bottomRight());
        glow.setColorAt(0, QColor(0xce, 0xf7, 0xf3));
        glow.setColorAt(0.5, QColor(0x00, 0xff, 0xf0, 80));
        glow.setColorAt(1, QColor(0xce, 0xf7, 0xf3));
        painter->fillRect(rect, glow);
    } else {
        QItemDelegate::paint(painter, option, index);
    }
}

QSize ComboBoxDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (isSeparator(index))
        return QSize(0, 3);
    return QItemDelegate::sizeHint(option, index) + QSize(0, 10);
}

QRect ComboBoxDelegate::pictureRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    if (icon.isNull())
        return QRect();
    // The same layout paint() uses: text and picture inside the row, the picture at the right.
    QStyleOptionViewItem opt = setOptions(index, option);
    QRect check;
    QRect picture(QPoint(0, 0), opt.decorationSize);
    QRect text(QPoint(0, 0), opt.rect.size());
    doLayout(opt, &check, &picture, &text, false);
    return picture;
}

void equipProfileList(QComboBoxEx* combo)
{
    auto* view = new QComboView();
    view->setStyleSheet(QString::fromLatin1(stylesheets::kProfileList));
    view->setItemDelegate(new ComboBoxDelegate(view));
    view->setSpacing(4);
    combo->setView(view);
}
