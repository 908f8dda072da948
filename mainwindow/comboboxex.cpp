#include "mainwindow/comboboxex.h"

#include "mainwindow/formwidgets.h"
#include "mainwindow/stylesheets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStylePainter>
#include <QToolTip>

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
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        // The closed selector is not changed from the keyboard. Tab still moves the focus on, and the
        // keys that open a list (Space, F4, Alt+Down) open it, where the keys choose a row.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return QComboBox::event(event);
        const bool opens = key->key() == Qt::Key_Space || key->key() == Qt::Key_F4 ||
                           key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                           (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier));
        if (opens && event->type() == QEvent::KeyPress)
            showPopup();
        return true;
    }
    return QComboBox::event(event);
}

void QComboBoxEx::changeEvent(QEvent* event)
{
    // On a font change the combo box gives the font to the popup that holds its open list, building the
    // popup with a plain list first when there is none. The selector takes its font from its style sheet
    // when the window is first shown, so that list, with every row styled and laid out in it, would hold
    // up the first frame only to be replaced by list(). Until list() has built the real one, a font
    // change is only a repaint.
    if (event->type() == QEvent::FontChange && !list_) {
        QWidget::changeEvent(event);
        return;
    }
    QComboBox::changeEvent(event);
}

QComboView* QComboBoxEx::list()
{
    if (!list_) {
        list_ = new QComboView();
        list_->setStyleSheet(QString::fromLatin1(stylesheets::kProfileList));
        list_->setItemDelegate(new ComboBoxDelegate(list_));
        list_->setSpacing(4);
        setView(list_);
        giveComboFont(this, list_);
        // The font change that QComboBox::changeEvent was spared until now: the popup takes the
        // selector's font and the list lays out its rows.
        QEvent fontChange(QEvent::FontChange);
        QComboBox::changeEvent(&fontChange);
        setMaxVisibleItems(kVisibleRows);
        list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded); // the combo box turns it off for popups
        setIconSize(QSize(20, 20));
    }
    return list_;
}

bool QComboBoxEx::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride))
        return listKey(static_cast<QKeyEvent*>(event));
    return QComboBox::eventFilter(watched, event);
}

bool QComboBoxEx::listKey(QKeyEvent* key)
{
    const QModelIndex index = list_->currentIndex();
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled))
        return false;
    const int row = index.row();
    const bool profile = row >= 2;
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->type() == QEvent::ShortcutOverride) {
        // On Return the combo box closes the list and activates the row, before the key is pressed;
        // what acts is the row, never a press made earlier somewhere else.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !activating)
            list_->click_code = row;
        return false;
    }
    switch (key->key()) {
    case Qt::Key_Space:
        if (modifiers != Qt::NoModifier)
            return false;
        activateHighlighted(row);
        return true;
    case Qt::Key_F2:
        if (profile && modifiers == Qt::NoModifier)
            activateHighlighted(row | clickcode::kGearZone);
        return true;
    case Qt::Key_Delete:
        if (profile && modifiers == Qt::NoModifier)
            activateHighlighted(row | clickcode::kBinZone);
        return true;
    case Qt::Key_Menu:
        if (profile)
            showRowMenu(row);
        return true;
    case Qt::Key_F10:
        if (modifiers != Qt::ShiftModifier)
            return false;
        if (profile)
            showRowMenu(row);
        return true;
    default:
        return false;
    }
}

void QComboBoxEx::activateHighlighted(int code)
{
    activating = true;
    list_->click_code = code;
    QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(list_, &press);
    activating = false;
}

void QComboBoxEx::showRowMenu(int row)
{
    const auto item = [](const char* text, QKeySequence key) {
        return QCoreApplication::translate("Eq", text) + QLatin1Char('\t') +
               key.toString(QKeySequence::NativeText);
    };
    QMenu menu(list_);
    QAction* apply = menu.addAction(item(QT_TRANSLATE_NOOP("Eq", "Apply"), Qt::Key_Return));
    QAction* edit = menu.addAction(item(QT_TRANSLATE_NOOP("Eq", "Edit"), Qt::Key_F2));
    menu.addAction(item(QT_TRANSLATE_NOOP("Eq", "Delete"), Qt::Key_Delete));
    const QRect rect = list_->visualRect(list_->model()->index(row, 0));
    const QAction* chosen = menu.exec(list_->viewport()->mapToGlobal(rect.bottomLeft()));
    if (!chosen || !list_->isVisible())
        return;
    const int zone = chosen == apply ? 0 : chosen == edit ? clickcode::kGearZone : clickcode::kBinZone;
    activateHighlighted(row | zone);
}

void QComboBoxEx::showPopup()
{
    list()->forgetPress();
    QComboBox::showPopup();
    // The keys of the open list reach this filter before the combo box's own, which the opening may
    // have installed again (a filter installed again goes to the front).
    list_->installEventFilter(this);
}

void QComboBoxEx::wheelEvent(QWheelEvent* event)
{
    // A notch over the closed selector is no press in the open list.
    list()->forgetPress();
    QComboBox::wheelEvent(event);
}

void QComboBoxEx::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentIcon = QIcon();
    option.iconSize = QSize();
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width());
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

int QComboView::takeClickCode()
{
    const int code = click_code;
    click_code = clickcode::kNone;
    return code;
}

void QComboView::forgetPress()
{
    click_code = clickcode::kNone;
    held = false;
}

void QComboView::mousePressEvent(QMouseEvent* event)
{
    held = true;
    pressing = true;
    QListView::mousePressEvent(event);
    pressing = false;
}

void QComboView::mouseMoveEvent(QMouseEvent* event)
{
    pressing = held && (event->buttons() & Qt::LeftButton);
    QListView::mouseMoveEvent(event);
    pressing = false;
}

void QComboView::mouseReleaseEvent(QMouseEvent* event)
{
    forgetPress();
    QListView::mouseReleaseEvent(event);
}

void QComboView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags)
{
    if (!pressing)
        return;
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
    // No wider than the picture: the list then gives every row its own width, whatever the name's
    // length, so the picture stays at the right end and the name is elided to fit.
    const QSize hint = QItemDelegate::sizeHint(option, index);
    return QSize(qMin(hint.width(), option.decorationSize.width()), hint.height() + 10);
}

bool ComboBoxDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QItemDelegate::helpEvent(event, view, option, index);
    if (elides(option, index))
        QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view);
    else
        QToolTip::hideText();
    return true;
}

void ComboBoxDelegate::layOut(const QStyleOptionViewItem& option, const QModelIndex& index, QRect* picture,
                              QRect* text) const
{
    // The same layout paint() uses: text and picture inside the row, the picture at the right.
    const QStyleOptionViewItem opt = setOptions(index, option);
    const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    QRect check;
    *picture = icon.isNull() ? QRect() : QRect(QPoint(0, 0), opt.decorationSize);
    *text = QRect(QPoint(0, 0), opt.rect.size());
    doLayout(opt, &check, picture, text, false);
}

QRect ComboBoxDelegate::pictureRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (qvariant_cast<QIcon>(index.data(Qt::DecorationRole)).isNull())
        return QRect();
    QRect picture;
    QRect text;
    layOut(option, index, &picture, &text);
    return picture;
}

bool ComboBoxDelegate::elides(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QRect picture;
    QRect text;
    layOut(option, index, &picture, &text);
    // QItemDelegate keeps a margin on both sides of the text.
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    const QFontMetrics metrics(setOptions(index, option).font);
    return metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) > text.width() - 2 * margin;
}
