// The confirmation dialog: a question answered "Yes" or "No", or a notice closed with "OK".
#pragma once

#include "profiles/actionform.h"
#include "profiles/chromedialog.h"

#include <QString>

class Action : public ChromeDialog
{
    Q_OBJECT
public:
    // two_buttons 1: a question with "Yes" and "No"; 0: a notice with a single "OK".
    // exec() returns 1 only for "Yes".
    Action(QWidget* parent, QString title, QString text, int two_buttons);
    ~Action() override;

public slots:
    void on_save();
    void on_cancel();

private:
    // A message taller than its place makes the dialog grow below it, up to a limit; beyond that the
    // message scrolls.
    void fitMessage();

    Ui::ActionDialog ui;
};
