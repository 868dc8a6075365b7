/*
 * Imports parameter types and parameters from CSV through CsvImport, one per-record lambda each.
 * Each lambda checks a column's header just before reading it, validates the cells, and writes one
 * row with bound values. A bad record is skipped with Next::Record, while a bad header or a failed
 * write ends the import with Next::Stop. Bounds and setpoints pass through numberValue, so the
 * database gets a number wherever the text reads as one. ImportParameters can create a missing
 * parameter type on its own, before the parameter itself is checked for duplicates.
 */
#include "data_import/csv_import.h"
#include "data_import/library_importers.h"
#include "foundation/app_context.h"
#include "foundation/text_format.h"
#include "main_window/main_menu.h"

namespace vestra {

namespace {

// A bound of a type or a setpoint as the database gets it: the number it
// reads as, else the text, which the database refuses as a failed write.
QVariant numberValue(const QString& text)
{
    // For example, "12.5" is bound as the number 12.5, while "abc" stays text.
    if (const auto number = toNumber(text))
        return *number;
    return text;
}

} // namespace

bool ImportParameterTypes(AppContext& ctx, ImportHost& host, const QString& path, int& rowCount)
{
    using Next = CsvImport::Next;
    CsvImport imp(ctx, host, QStringLiteral("Import Parameter Types"), rowCount);

    const auto perRecord = [&](CsvImport& r) -> Next {
        if (!r.header(1, QStringLiteral("PARAMETER_TYPE_ID")))
            return Next::Stop;
        // The id is upper-cased before both the space check and the store.
        const QString typeId = r.cell(1).toUpper();
        if (typeId.contains(QLatin1Char(' '))) {
            r.info(QStringLiteral("Parameter Type ID shall not contains space. Skipping record"));
            return Next::Record;
        }
        if (!r.header(2, QStringLiteral("PARAMETER_TYPE_DESCRIPTION")))
            return Next::Stop;
        QString description = r.cell(2);
        if (description.isEmpty()) {
            r.info(QStringLiteral("Parameter Type Name missing.  Default to Parameter Type ID."));
            // The default is the id as read, before upper-casing: an id of "ph" gives the
            // description "ph", while the id is stored as "PH".
            description = r.cell(1);
        }
        if (!r.header(3, QStringLiteral("MINIMUM_VALUE")))
            return Next::Stop;
        // An empty bound is allowed and is stored as NULL; a bound with text in it must pass the
        // numeric test on the raw cell.
        const bool hasMinimum = !r.cell(3).isEmpty();
        if (hasMinimum && !passesNumericTest(r.raw(3))) {
            r.info(QStringLiteral("Numeric value is required for the Minimum entry. Skip record."));
            return Next::Record;
        }
        if (!r.header(4, QStringLiteral("MAXIMUM_VALUE")))
            return Next::Stop;
        const bool hasMaximum = !r.cell(4).isEmpty();
        if (hasMaximum && !passesNumericTest(r.raw(4))) {
            r.info(QStringLiteral("Numeric value is required for the Maximum entry. Skip record."));
            return Next::Record;
        }
        // Any text in a fifth column skips the record, and the columnCount test keeps a missing
        // column from being read.
        if (r.columnCount() > 4 && !r.cell(5).isEmpty()) {
            r.info(QStringLiteral("Numeric value is required for the Minimum or Maximum entry. Skip record."));
            return Next::Record;
        }
        // One query refuses a clash on either the id or the description.
        if (r.exists(QStringLiteral("SELECT PARAMETER_TYPE_ID FROM PARAMETER_TYPES "
                                    "WHERE PARAMETER_TYPE_ID=? OR PARAMETER_TYPE_NAME=?"),
                     {typeId, description})) {
            r.info(QStringLiteral("Parameter Type ID or Description already exists!"));
            return Next::Record;
        }
        // Empty bounds become a null QVariant, which is bound as NULL.
        const QVariant minimum = hasMinimum ? numberValue(r.raw(3)) : QVariant();
        const QVariant maximum = hasMaximum ? numberValue(r.raw(4)) : QVariant();
        if (!r.write(QStringLiteral("INSERT INTO PARAMETER_TYPES (PARAMETER_TYPE_ID, PARAMETER_TYPE_NAME, "
                                    "MINIMUM_VALUE, MAXIMUM_VALUE) VALUES (?, ?, ?, ?)"),
                     {typeId, description, minimum, maximum}, false,
                     QStringLiteral("Parameter Type Name must be unique.")))
            return Next::Stop;
        return Next::Record;
    };
    return imp.run(path, {1, 2}, perRecord);
}

bool ImportParameters(AppContext& ctx, ImportHost& host, const QString& path, int& rowCount)
{
    using Next = CsvImport::Next;
    CsvImport imp(ctx, host, QStringLiteral("Import Parameter Data"), rowCount);

    const auto perRecord = [&](CsvImport& r) -> Next {
        if (!r.header(1, QStringLiteral("PARAMETER_ID"), QStringLiteral("First column must be Parameter_ID.")))
            return Next::Stop;
        // The space test runs on the raw cell, while the id that is kept comes from cell(1).
        if (r.raw(1).contains(QLatin1Char(' '))) {
            r.info(QStringLiteral("Parameter ID shall not have space.  Skipping record."));
            return Next::Record;
        }
        const QString parameterId = r.cell(1);
        if (!r.header(2, QStringLiteral("PARAMETER_NAME")))
            return Next::Stop;
        QString name = r.cell(2);
        if (name.isEmpty()) {
            r.info(QStringLiteral("Parameter Name missing.  Default to Parameter ID."));
            name = parameterId;
        }
        // Names of 50 characters or more are refused: a 49-character name passes, while a
        // 50-character name skips the record.
        if (name.size() >= 50) {
            r.info(QStringLiteral("Parameter Name must be less than 50 characters.  Skipping record."));
            return Next::Record;
        }
        if (!r.header(3, QStringLiteral("PARAMETER_TYPE_ID")))
            return Next::Stop;
        const QString typeId = r.cell(3).toUpper();
        // A missing type is created at once and stays, whatever becomes of
        // the parameter.
        if (!r.exists(QStringLiteral("SELECT PARAMETER_TYPE_ID FROM PARAMETER_TYPES WHERE PARAMETER_TYPE_ID=?"),
                      {typeId})) {
            // The new type uses its id as its name and 0 as its minimum, and it is committed in
            // its own transaction at once. It therefore stays even if this record is later skipped
            // or the import stops, and a failed insert or commit throws ImportFailure.
            Transaction transaction(r.db);
            if (!r.db.exec(QStringLiteral("INSERT INTO PARAMETER_TYPES (PARAMETER_TYPE_ID, PARAMETER_TYPE_NAME, "
                                          "MINIMUM_VALUE) VALUES (?, ?, 0)"),
                           {typeId, typeId})
                || !transaction.commit())
                throw ImportFailure{r.db.lastError().text};
        }
        if (!r.header(4, QStringLiteral("SETPOINT_LO")))
            return Next::Stop;
        const QString low = r.cell(4);
        if (!r.header(5, QStringLiteral("SETPOINT_HI")))
            return Next::Stop;
        const QString high = r.cell(5);
        // This check comes after the type is created, so a duplicate parameter can still leave a
        // new type behind.
        if (r.exists(QStringLiteral("SELECT PARAMETER_ID FROM PARAMETERS WHERE PARAMETER_ID=? OR PARAMETER_NAME=?"),
                     {parameterId, name})) {
            r.info(QStringLiteral("Parameter ID: %1, or the Parameter Name assigned to it, already exists.")
                       .arg(parameterId));
            return Next::Record;
        }
        // Empty setpoints are stored as NULL, and the others go through numberValue.
        if (!r.write(QStringLiteral("INSERT INTO PARAMETERS (PARAMETER_ID, PARAMETER_NAME, PARAMETER_TYPE_ID, "
                                    "SETPOINT_LO, SETPOINT_HI) VALUES (?, ?, ?, ?, ?)"),
                     {parameterId, name, typeId, low.isEmpty() ? QVariant() : numberValue(low),
                      high.isEmpty() ? QVariant() : numberValue(high)},
                     false, QStringLiteral("Parameter Name must be unique.")))
            return Next::Stop;
        return Next::Record;
    };
    // Columns 1 to 3 are the ones run requires, and the parameter list is reloaded afterwards when
    // a main menu is present.
    return imp.run(path, {1, 2, 3}, perRecord, [&] {
        if (MainMenu* menu = host.mainMenu())
            menu->LoadParameters();
    });
}

} // namespace vestra
