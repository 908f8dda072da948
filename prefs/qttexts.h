// Qt's own texts (the file choosers and their questions, the names of keys) in the interface language.
#pragma once

#include <QString>
#include <QTranslator>

class QtTexts
{
public:
    // Installs Qt's translation for a language code of the interface ("rus"; English needs none) in
    // place of the one installed before. It is looked for in langDir, beside the program's own
    // translations, then where Qt keeps its translations. False when the language has one and it was
    // not found.
    bool load(const QString& code, const QString& langDir);

private:
    QTranslator translator;
};
