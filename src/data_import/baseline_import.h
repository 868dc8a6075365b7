#pragma once

#include <QString>

namespace vestra {

struct AppContext;
class ImportHost;

// The baseline data import, the only writer of BASELINE_DATA. The program
// checks what it can (the header of a time-series file and its parameter
// ids), hands the file to the bulk loader (tools/vestra_loader), which stages
// its lines in a table of text columns, waits for the loader's end, and moves
// the staged rows into BASELINE_DATA in one transaction: all of a file, or
// nothing. The host is the Import Manager page (ProgressBar1, CancelButton).

// The click of "Impor&t Utility Data": the questions, the file, the import and
// the closing box titled "Baseline Import".
void BaselineDataImportClick(AppContext& ctx, ImportHost& page);

// Imports the file in the time-series layout (TIME_STEP, EVENT_STATUS, one
// column per PARAMETER_ID) or the by-parameter layout (PARAMETER_ID,
// EVENT_STATUS, TIME_STEP, SAMPLE_VALUE, SAMPLE_QUALITY). rowCount: the lines
// staged (time steps, or parameter and time-step lines).
bool ImportBaselineData(AppContext& ctx, ImportHost& page, const QString& path, bool timeSeries, int& rowCount);
bool ImportBaselineTimeSeries(AppContext& ctx, ImportHost& page, const QString& path, int& rowCount);
bool ImportBaselineByParameter(AppContext& ctx, const QString& path, int& rowCount);

// How long the import waits for the loader before stopping it.
inline constexpr int kLoaderTimeoutSeconds = 3600;

} // namespace vestra
