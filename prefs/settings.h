// The settings dialog: interface language, start with the desktop, the version.
#pragma once

#include <QDialog>

class Settings : public QDialog
{
    Q_OBJECT
public:
    explicit Settings(QWidget* parent = nullptr);
    ~Settings() override;

    void init_values(QString code, int autostart);
    void retranslate();

    QString lang;
    int autostart = 0;
};
