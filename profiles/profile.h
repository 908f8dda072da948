// The profile dialog: the user names a profile and chooses whether it is a standard profile, one
// bound to an application's executable, or (where the caller offers outputs) one that follows an
// output device. It looks at nothing else; the caller reads name, exe and output after an accepted
// exec().
#pragma once

#include "profiles/chromedialog.h"
#include "profiles/deviceswitch.h"
#include "profiles/profileform.h"

#include <QString>

#include <functional>

class Profile : public ChromeDialog
{
    Q_OBJECT
public:
    // Creating a profile.
    explicit Profile(QWidget* parent);
    // Editing a profile: the form starts with its name, and with its exe when it has one.
    Profile(QString name, QString exe, QWidget* parent);
    ~Profile() override;

    // Set by Save: the name as typed without blanks around it, and the application's file name (empty
    // for a standard profile).
    QString name;
    QString exe;

    // Set by Save when the kind is "Device": the output the profile follows and its description;
    // both empty for the other kinds.
    QString output;
    QString outputName;

    // Asked on Save with the name as it would be set: true refuses the name (after telling the user
    // why), and the dialog stays open with what was typed.
    std::function<bool(const QString& name)> refuseName;
    // Asked on Save with the chosen output, for the kind "Device", the same way.
    std::function<bool(const QString& output)> refuseOutput;

    // Offers the third kind, "Device", with these outputs; with bound not empty (editing a profile
    // that follows an output), the dialog opens on that kind and output. Without this call there are
    // two kinds.
    void offerOutputs(const QVector<DeviceSwitch::Choice>& choices, const QString& bound = QString());

public slots:
    void on_type(int idx);
    void on_exe();
    void on_add();
    void on_cancel();
    void on_return();
    void on_name_change(QString name);

private:
    // What both constructors do first: the form, and dragging by its heading.
    void build();
    // The styled popup list of the kind selector, which then takes the keyboard focus.
    void equipTypeList();

    Ui::ProfileDialog ui;
};
