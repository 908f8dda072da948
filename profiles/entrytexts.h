// The texts of every entry of the profile selector, in order: "Add profile", the empty separator,
// then the profile names. New and imported names are checked against all of them.
#pragma once

#include <QComboBox>
#include <QStringList>

inline QStringList entryTexts(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}
