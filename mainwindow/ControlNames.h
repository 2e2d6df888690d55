#pragma once

#include <QString>

#include <string_view>

namespace quillmoor::mainwindow {

// The name of one element of a control array: "txtHP_3", "chkTech_105".
inline QString indexedName(const QString& arrayName, int index)
{
    return arrayName + QLatin1Char('_') + QString::number(index);
}

// A control array's name from the prefix of its kind and the field's name as
// the window labels it: ("txt", "Max HP") gives "txtMaxHP".
inline QString arrayName(std::string_view prefix, std::string_view fieldName)
{
    QString name = QString::fromLatin1(prefix.data(), static_cast<qsizetype>(prefix.size()));
    for (const char c : fieldName) {
        if (c != ' ') name += QLatin1Char(c);
    }
    return name;
}

}  // namespace quillmoor::mainwindow
