// The yardstick of the start-up benchmark: a bare Qt dialog with what the panel shows (11 sliders, a
// check box and a combo box) and nothing else: no style sheets, pictures, database or engine.
#include "app/firstframe.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QSlider>
#include <QVBoxLayout>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QDialog dialog;
    auto* column = new QVBoxLayout(&dialog);
    auto* row = new QHBoxLayout;
    for (int i = 0; i < 11; ++i) {
        auto* slider = new QSlider(Qt::Vertical);
        slider->setRange(-12, 12);
        row->addWidget(slider);
    }
    column->addLayout(row);
    column->addWidget(new QCheckBox(QStringLiteral("Enabled")));
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Default"), QStringLiteral("Rock"), QStringLiteral("Jazz")});
    column->addWidget(combo);
    markFirstFrame(&dialog);
    dialog.resize(800, 600); // the size of the panel's window
    dialog.show();
    return app.exec();
}
