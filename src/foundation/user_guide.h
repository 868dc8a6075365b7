#pragma once

#include <QString>

namespace vestra {

// The user guide: its text as rich text, and the PDF file the program ships
// it as, under the program folder.
QString userGuideHtml();
QString userGuidePath(const QString& programFolder);

// Writes the user guide PDF unless the file there already holds this
// version of the guide. Returns whether the file is in place afterwards.
bool ensureUserGuide(const QString& path);

} // namespace vestra
