/*
 * Imports two CSV layouts into the location tables through CsvImport. Each importer gives run a
 * per-record lambda and a closing lambda that refreshes the main menu's lists. The per-record
 * lambda checks each column's header just before reading that column, validates the cells and
 * writes at most one row with bound values. The Next it returns drives the flow: Record goes on to
 * the next record and Stop ends the import. Database failures inside the lambda are thrown as
 * ImportFailure.
 */
#include "data_import/csv_import.h"
#include "data_import/library_importers.h"
#include "foundation/app_context.h"
#include "foundation/text_format.h"
#include "main_window/location_manager_page.h"
#include "main_window/main_menu.h"

#include <QComboBox>
#include <optional>

namespace vestra {

bool ImportLocations(AppContext& ctx, ImportHost& host, const QString& path, int& rowCount)
{
    using Next = CsvImport::Next;
    CsvImport imp(ctx, host, QStringLiteral("Import Locations"), rowCount);
    // The largest display order stored, read once before the first record.
    std::optional<int> displayOrder;

    const auto perRecord = [&](CsvImport& r) -> Next {
        // The maximum is read on the first record, inside run. A NULL from an empty table counts
        // as 0, and a stored maximum that does not fit in 16 bits fails the whole import.
        if (!displayOrder) {
            Query max(r.db);
            if (!max.exec(QStringLiteral("SELECT MAX(LOCATION_DISPLAY_ORDER) AS MAX_ORDER FROM LOCATIONS")) || !max.next())
                throw ImportFailure{max.lastError().text};
            const double stored = max.isNull(0) ? 0 : max.real(0);
            max.finish();
            if (!toInt16(stored))
                throw ImportFailure{kOverflowText};
            displayOrder = static_cast<int>(stored);
        }
        if (!r.header(1, QStringLiteral("LOCATION_ID")))
            return Next::Stop;
        const QString id = r.cell(1);
        // An id with a space skips only this record, before column 2's header is checked.
        if (id.contains(QLatin1Char(' '))) {
            r.info(QStringLiteral("Location ID shall not contain space.  Skipping record."));
            return Next::Record;
        }
        if (!r.header(2, QStringLiteral("LOCATION_NAME")))
            return Next::Stop;
        QString name = r.cell(2);
        if (name.isEmpty()) {
            r.info(QStringLiteral("Location Name missing.  Default to Location ID."));
            name = id;
        }
        // Both checks compare the upper-cased text because the row is stored upper-cased. A
        // duplicate name or id is shown in a plain box and only this record is skipped.
        if (r.exists(QStringLiteral("SELECT LOCATION_ID FROM LOCATIONS WHERE LOCATION_NAME=?"), {name.toUpper()})) {
            ctx.dialogs.plain(QStringLiteral("Location Name: %1 already exists.").arg(name));
            return Next::Record;
        }
        if (r.exists(QStringLiteral("SELECT LOCATION_ID FROM LOCATIONS WHERE LOCATION_ID=?"), {id.toUpper()})) {
            ctx.dialogs.plain(QStringLiteral("Location ID: %1 already exists.").arg(id));
            return Next::Record;
        }
        // 32767 is the largest 16-bit value, so the next order would not fit and the import stops;
        // for example, a stored maximum of 32766 admits exactly one more location, at 32767.
        if (*displayOrder >= 32767) {
            r.info(kOverflowText);
            return Next::Stop;
        }
        // New locations take consecutive orders after the stored maximum in file order; for
        // example, a maximum of 5 gives 6, then 7.
        displayOrder = *displayOrder + 1;
        if (!r.write(QStringLiteral("INSERT INTO LOCATIONS (LOCATION_ID, LOCATION_NAME, LOCATION_DISPLAY_ORDER) "
                                    "VALUES (?, ?, ?)"),
                     {id.toUpper(), name.toUpper(), *displayOrder}, false, {},
                     QStringLiteral("Line %1, Location ID: %2").arg(r.line()).arg(id)))
            return Next::Stop;
        return Next::Record;
    };
    // Columns 1 and 2 are the ones run requires, and the location list is reloaded afterwards only
    // when a main menu is present.
    return imp.run(path, {1, 2}, perRecord, [&] {
        if (MainMenu* menu = host.mainMenu())
            menu->LoadLocations();
    });
}

bool ImportLocationParameters(AppContext& ctx, ImportHost& host, const QString& path, int& rowCount)
{
    using Next = CsvImport::Next;
    CsvImport imp(ctx, host, QStringLiteral("Import Location Parameters"), rowCount);

    const auto perRecord = [&](CsvImport& r) -> Next {
        const QString locationId = r.cell(1);
        if (!r.header(1, QStringLiteral("LOCATION_ID")))
            return Next::Stop;
        // Location ids are matched here as written, not upper-cased, and an unknown location stops
        // the whole import.
        if (!r.exists(QStringLiteral("SELECT LOCATION_ID FROM LOCATIONS WHERE LOCATION_ID=?"), {locationId})) {
            r.info(QStringLiteral("Location ID: %1 is not defined.").arg(locationId));
            return Next::Stop;
        }
        const QString parameterId = r.cell(2);
        if (!r.header(2, QStringLiteral("PARAMETER_ID")))
            return Next::Stop;
        if (parameterId.isEmpty()) {
            r.info(QStringLiteral("Parameter ID is missing from import.  Skipping record."));
            return Next::Record;
        }
        // An unknown parameter stops the import and sets ctx.cancelFlag, so the caller takes the
        // false as a stopped import rather than a failure already shown.
        if (!r.exists(QStringLiteral("SELECT PARAMETER_ID FROM PARAMETERS WHERE PARAMETER_ID=?"), {parameterId})) {
            r.info(QStringLiteral("Parameter ID: %1 does not exist.  Import aborted.").arg(parameterId));
            ctx.cancelFlag = true;
            return Next::Stop;
        }
        // A pair that is already linked is skipped quietly, so importing the same file twice adds
        // nothing.
        if (r.exists(QStringLiteral("SELECT LOCATION_ID FROM LOCATION_PARAMETERS WHERE LOCATION_ID=? AND PARAMETER_ID=?"),
                     {locationId, parameterId}))
            return Next::Record;
        if (!r.write(QStringLiteral("INSERT INTO LOCATION_PARAMETERS (LOCATION_ID, PARAMETER_ID) VALUES (?, ?)"),
                     {locationId, parameterId}))
            return Next::Stop;
        return Next::Record;
    };
    return imp.run(path, {1, 2}, perRecord, [&] {
        // With no location chosen there is no list to refill, and no name to look up.
        MainMenu* menu = host.mainMenu();
        if (menu && !menu->locationManagerPage->LocationMgrLocationID->currentText().trimmed().isEmpty())
            menu->LoadLocationParameters();
    });
}

} // namespace vestra
