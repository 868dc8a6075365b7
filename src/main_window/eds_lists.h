#pragma once

#include "platform/database.h"

#include <QString>
#include <optional>

namespace vestra {

// Whether ANALYSIS_RESULTS_ARCHIVE holds results of a batch that uses this
// configuration; such a configuration is no longer changed. Empty when the
// query fails (db.lastError() says why).
std::optional<bool> configurationHasArchivedResults(Database& db, const QString& configurationId);

} // namespace vestra
