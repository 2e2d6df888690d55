/*
 * Opens the user's INI settings under fixed names, so that every caller reaches the same file.
 */
#include "toolkit/SharedSettings.h"

namespace quillmoor::toolkit {

std::unique_ptr<QSettings> sharedSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillmoor"),
                                       QStringLiteral("Save State Editors"));
}

}  // namespace quillmoor::toolkit
