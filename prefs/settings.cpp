#include "prefs/settings.h"

Settings::Settings(QWidget* parent) : QDialog(parent) {}
Settings::~Settings() = default;

void Settings::init_values(QString, int) {}
void Settings::retranslate() {}
