#include "profiles/action.h"

#include <QLabel>
#include <QPushButton>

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
    shape_dialog();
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
