#pragma once

#include "batch_manager/batch_entries.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace vestra {

struct AppContext;
class Database;

// The earliest baseline time step of any parameter of the location between
// the two moments (both included), through `first` (empty when there is none).
// False on a database failure, with db.lastError() set.
bool firstBaselineTimeStep(Database& db, const QString& locationId, const QDateTime& from, const QDateTime& to,
                           std::optional<QDateTime>& first);

// Checks the page's entries before a batch is created, in a fixed order, and
// stops at the first failure with its text in `message`. Every event start is
// then held against the polling grid and every chosen event profile; a start
// the user agrees to move onto the grid is written back into `entries`, also
// when a later check fails. False with `message` left as passed when the user
// declines such a move. Nothing is written to the database.
bool ValidateBatchEntries(AppContext& ctx, BatchEntries& entries, qint16 pollingInterval, QString& message);

// Holds one event start against the batch's polling grid (startBound + k x
// pollingInterval minutes up to endBound) and against the length of one event
// profile. A start off the grid is moved to the next grid step when the user
// agrees. False with "Number of Steps in Pattern Exceeds End Date." when fewer
// grid steps follow the start than the profile needs; false with `message`
// unchanged when the user declines the move.
bool ValidateEventStart(AppContext& ctx, QString& eventStart, const QString& startBound, const QString& endBound,
                        qint16 pollingInterval, const QString& patternId, const QString& peakExtension,
                        QString& message);

} // namespace vestra
