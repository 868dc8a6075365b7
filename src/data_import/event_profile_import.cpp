/*
 * Imports event profiles from a CSV file into PATTERNS, one row per record, holding an upper-cased
 * profile ID, a percent peak concentration and a step count. CsvImport::run drives a per-record
 * lambda over the file. The lambda checks the headers of columns 1 to 3 as it reaches each cell,
 * and a wrong header stops the whole import. A bad value, a profile already used by archived runs,
 * a non-empty fourth cell or an existing ID-and-step pair skips only that record. The closing
 * callback has the main menu reload its pattern IDs.
 */
#include "data_import/csv_import.h"
#include "data_import/library_importers.h"
#include "foundation/app_context.h"
#include "main_window/main_menu.h"

namespace vestra {

bool ImportEventProfiles(AppContext& ctx, ImportHost& host, const QString& path, int& rowCount)
{
    using Next = CsvImport::Next;
    CsvImport imp(ctx, host, QStringLiteral("Import Event Profile Data"), rowCount);

    const auto perRecord = [&](CsvImport& r) -> Next {
        if (!r.header(1, QStringLiteral("EVENT_PROFILE")))
            return Next::Stop;
        // Upper-casing lets the archive check below, which compares against UPPER(R.PATTERN_ID),
        // match any spelling; "pulse1" is looked up and stored as "PULSE1".
        const QString profile = r.cell(1).toUpper();
        if (profile.contains(QLatin1Char(' '))) {
            r.info(QStringLiteral("Space is not allowed in the pattern ID. Skipping input record."));
            return Next::Record;
        }
        // If any archived result comes from a run with this profile, the record is skipped rather
        // than changing a profile those results depend on.
        if (r.exists(QStringLiteral("SELECT A.RUN_ID FROM ANALYSIS_RESULTS_ARCHIVE A "
                                    "INNER JOIN ANALYSIS_RUNS R ON A.RUN_ID = R.RUN_ID WHERE UPPER(R.PATTERN_ID)=?"),
                     {profile})) {
            r.info(QStringLiteral("The Profile has been used in executed batches. Skipping input record."));
            return Next::Record;
        }
        if (!r.header(2, QStringLiteral("PERCENT_PEAK_CONCENTRATION")))
            return Next::Stop;
        if (!passesNumericTest(r.cell(2))) {
            r.info(QStringLiteral("Percent Peak Concentration must be a numeric value.  Skipping Event Profile: %1.")
                       .arg(r.cell(1)));
            return Next::Record;
        }
        const QString percentage = r.cell(2).toUpper();
        // A comma is rejected on its own, even after the numeric test has passed.
        if (percentage.contains(QLatin1Char(','))) {
            r.info(QStringLiteral("Non-Numeric value detected on peak concentration value. Skipping Event Profile"));
            return Next::Record;
        }
        if (!r.header(3, QStringLiteral("STEPS")))
            return Next::Stop;
        if (!passesNumericTest(r.cell(3))) {
            r.info(QStringLiteral("Step must be a numeric value.  Skipping Event Profile: %1.").arg(r.cell(1)));
            return Next::Record;
        }
        const QString step = r.cell(3).toUpper();
        // Steps must be whole numbers: "12" is kept, while "12.5" and "1,2" skip the record.
        if (step.contains(QLatin1Char(',')) || step.contains(QLatin1Char('.'))) {
            r.info(QStringLiteral("Non-Numeric value detected on Pattern Step value. Skipping Event Profile"));
            return Next::Record;
        }
        // Unlike the other skips, this one opens a dialog box instead of sending a line through
        // r.info.
        if (r.columnCount() > 3 && !r.cell(4).isEmpty()) {
            ctx.dialogs.info(QStringLiteral("Additional comma found in the record. Skipping Event Profile."),
                             QStringLiteral("Import Event Profile"));
            return Next::Record;
        }
        // An existing pair with the same ID and steps is skipped silently, so importing the same
        // file twice adds nothing the second time.
        if (r.exists(QStringLiteral("SELECT PATTERN_ID FROM PATTERNS WHERE PATTERN_ID=? AND STEPS=?"), {profile, step}))
            return Next::Record;
        // A failed insert stops the whole import, not just the record.
        if (!r.write(QStringLiteral("INSERT INTO PATTERNS (PATTERN_ID, PERCENT_PEAK_CONCENTRATION, STEPS) "
                                    "VALUES (?, ?, ?)"),
                     {profile, percentage, step}))
            return Next::Stop;
        return Next::Record;
    };

    return imp.run(path, {1}, perRecord, [&] {
        // mainMenu() can be null, and then no reload happens.
        if (MainMenu* menu = host.mainMenu())
            menu->LoadPatternIDs();
    });
}

} // namespace vestra
