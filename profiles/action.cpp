#include "profiles/action.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace
{

// How far a long message may make the dialog grow; beyond that the message scrolls.
constexpr int kMaxGrowth = 300;

} // namespace

Action::Action(QWidget* parent, QString title, QString text, int two_buttons) : ChromeDialog(parent)
{
    ui.setupUi(this);
    setHeading(ui.label_title);
    ui.label_title->setText(title);
    ui.label_text->setText(text);
    if (two_buttons == 0) {
        // The notice keeps only the "No" button, relabelled and moved to the middle; it still rejects.
        const QRect yes = ui.button_save->geometry();
        ui.button_save->hide();
        ui.button_cancel->move(yes.left() + yes.width() / 2, yes.top());
        ui.button_cancel->setText(tr("OK"));
    }
    // "No" (or "OK") is where the keys start: Return or Space alone never confirms what cannot be undone.
    ui.button_cancel->setDefault(true);
    ui.button_cancel->setFocus(Qt::OtherFocusReason);
    fitMessage();
    shape_dialog();
}

void Action::fitMessage()
{
    QLabel* label = ui.label_text;
    label->ensurePolished(); // the font of the style sheet
    const int needed = label->heightForWidth(label->width());
    if (needed <= label->height())
        return;
    const int growth = qMin(needed - label->height(), kMaxGrowth);
    resize(width(), height() + growth);
    for (QPushButton* button : {ui.button_save, ui.button_cancel})
        button->move(button->x(), button->y() + growth);
    QRect area = label->geometry();
    area.setHeight(area.height() + growth);
    if (needed <= area.height()) {
        label->setGeometry(area);
        return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scroll_text"));
    scroll->setGeometry(area);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget {background: transparent;}"));
    scroll->setWidgetResizable(true);
    scroll->setWidget(label);
    scroll->show();
}

Action::~Action() = default;

void Action::on_save()
{
    done(1);
}

void Action::on_cancel()
{
    done(0);
}
