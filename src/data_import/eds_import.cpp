/*
 * Imports four kinds of CSV file into the tool tables: applications, their properties, analysis
 * variables, and per-configuration application variables. Each importer passes CsvImport::run a
 * per-record lambda that checks the header names, reads and validates the cells, probes the
 * database and then inserts, overwrites or skips. The lambda's Next result tells run whether to go
 * on, stop with False or end. A skipped record shows an info box and returns Record. A Stop that
 * follows a question, or a duplicate analysis variable, also sets the context's cancel flag. Two
 * of the importers reload main-menu lists at their normal end.
 */
#include "data_import/csv_import.h"
#include "data_import/library_importers.h"
#include "foundation/app_context.h"
#include "main_window/eds_configuration_page.h"
#include "main_window/main_menu.h"

#include <QComboBox>

namespace vestra {

namespace {

using Next = CsvImport::Next;

// The tool probe: an unregistered tool asks whether to abort. Record when the
// tool exists, Stop (cancel flag set) after Yes, and an empty result after No
// (the record is skipped).
std::optional<Next> probeTool(CsvImport& r, const QString& toolId)
{
    // A registered tool gives an empty result, so the caller goes on with its own checks. The
    // match ignores case because toolId is already upper case and the column is upper-cased in the
    // SQL.
    if (r.exists(QStringLiteral("SELECT APPLICATION_ID FROM APPLICATIONS WHERE UPPER(APPLICATION_ID)=?"), {toolId}))
        return std::nullopt;
    // Yes ends the whole import: the cancel flag is set before Stop is returned.
    if (r.askYesNo(QStringLiteral("Application ID: %1 does not exist.  Abort?").arg(toolId))) {
        r.ctx.cancelFlag = true;
        return Next::Stop;
    }
    // No returns Record, which the caller hands straight back, so the record is skipped with no
    // write and no count.
    return Next::Record;
}

// A value cell: the empty text when it reads empty, else as the driver gives it.
QString valueCell(const CsvImport& r, int column)
{
    // A cell that trims to empty, blanks only included, becomes the null text; any other value
    // keeps its surrounding blanks. In a typed column whose every value is a number, "0.50"
    // arrives here as "0.5".
    return r.cell(column).isEmpty() ? QString() : r.raw(column);
}

// An existing row: overwritten after the first Yes of the call; No stops the
// import with the cancel flag set. The update finds the row as the probe did,
// without regard to case, and counts it only when it changed.
Next overwrite(CsvImport& r, bool& overwriteAll, const QString& question, const QString& sql,
               const QVariantList& values)
{
    // overwriteAll belongs to one import call and is captured by reference, so after the first Yes
    // every later existing row in the same file is overwritten without a question.
    if (!overwriteAll) {
        if (!r.askYesNo(question)) {
            r.ctx.cancelFlag = true;
            return Next::Stop;
        }
        overwriteAll = true;
    }
    // countChanged is true, so rowCount grows only when the update changed the row; rewriting an
    // equal value counts nothing.
    return r.write(sql, values, true) ? Next::Record : Next::Stop;
}

} // namespace

bool ImportApplications(AppContext& ctx, ImportHost& host, const QString& path, int& rowCount)
{
    CsvImport imp(ctx, host, QStringLiteral("Import Applications"), rowCount);
    const auto perRecord = [&](CsvImport& r) -> Next {
        // The header is checked on every record, not once; a mismatch stops the import before this
        // record writes anything.
        if (!r.header(1, QStringLiteral("APPLICATION_ID")))
            return Next::Stop;
        // The id is stored upper case, so " abc " is stored as "ABC"; the space test runs on the
        // trimmed text, so only inner blanks skip the record.
        const QString toolId = r.cell(1).toUpper();
        if (toolId.contains(QLatin1Char(' '))) {
            r.info(QStringLiteral("Applicatoin ID shall not contain space. Skipping record."));
            return Next::Record;
        }
        if (!r.header(2, QStringLiteral("APPLICATION_NAME")))
            return Next::Stop;
        QString name = r.cell(2);
        if (name.isEmpty()) {
            r.info(QStringLiteral("Application Name missing.  Default to Application ID."));
            // The default is the id as written, not toolId: a cell "abc" with no name gives the
            // name "abc" and the id "ABC".
            name = r.cell(1);
        }
        // An already registered tool is skipped silently: no box, no write, no count.
        if (r.exists(QStringLiteral("SELECT APPLICATION_ID FROM APPLICATIONS WHERE UPPER(APPLICATION_ID)=?"), {toolId}))
            return Next::Record;
        return r.write(QStringLiteral("INSERT INTO APPLICATIONS (APPLICATION_ID, APPLICATION_NAME) VALUES (?, ?)"),
                       {toolId, name})
                   ? Next::Record
                   : Next::Stop;
    };
    // Columns 1 and 2 are read as text, so numeric-looking ids and names keep their written form,
    // such as 007; the tool list is reloaded only at a normal end.
    return imp.run(path, {1, 2}, perRecord, [&] {
        if (MainMenu* menu = host.mainMenu())
            menu->LoadEDSTools();
    });
}

bool ImportApplicationProperties(AppContext& ctx, ImportHost& host, const QString& path, int& rowCount)
{
    CsvImport imp(ctx, host, QStringLiteral("Import Application Properties"), rowCount);
    bool overwriteAll = false;
    const auto perRecord = [&](CsvImport& r) -> Next {
        if (!r.header(1, QStringLiteral("APPLICATION_ID")))
            return Next::Stop;
        const QString toolId = r.cell(1).toUpper();
        if (!r.header(2, QStringLiteral("PROPERTY_NAME")))
            return Next::Stop;
        if (r.cell(2).isEmpty()) {
            r.info(QStringLiteral("Property Name missing.    Skipping record."));
            return Next::Record;
        }
        // The property name keeps its case when inserted but is compared upper-cased, so "Path"
        // and "PATH" match the same row.
        const QString property = r.cell(2);
        // This header is checked only once a record gets past the skip above, so a wrong third
        // header is reported at the first record that reaches this check.
        if (!r.header(3, QStringLiteral("PROPERTY_VALUE")))
            return Next::Stop;
        const QString value = valueCell(r, 3);
        // A non-empty result (Stop after Yes, Record after No) ends this record here; an empty one
        // means the tool exists.
        if (const auto next = probeTool(r, toolId))
            return *next;
        if (!r.exists(QStringLiteral("SELECT APPLICATION_ID FROM APPLICATION_PROPERTIES "
                                     "WHERE UPPER(APPLICATION_ID)=? AND UPPER(PROPERTY_NAME)=?"),
                      {toolId, property.toUpper()}))
            return r.write(QStringLiteral("INSERT INTO APPLICATION_PROPERTIES (APPLICATION_ID, PROPERTY_NAME, "
                                          "PROPERTY_VALUE) VALUES (?, ?, ?)"),
                           {toolId, property, value})
                       ? Next::Record
                       : Next::Stop;
        // The pair exists, so the value goes through the shared overwrite question and a
        // counted-if-changed update.
        return overwrite(r, overwriteAll,
                         QStringLiteral("Application Property: %1 for %2 already exists.  Overwrite value?")
                             .arg(property, toolId),
                         QStringLiteral("UPDATE APPLICATION_PROPERTIES SET PROPERTY_VALUE=? "
                                        "WHERE UPPER(APPLICATION_ID)=? AND UPPER(PROPERTY_NAME)=?"),
                         {value, toolId, property.toUpper()});
    };
    return imp.run(path, {1, 2}, perRecord);
}

bool ImportAnalysisVariables(AppContext& ctx, ImportHost& host, const QString& path, int& rowCount)
{
    CsvImport imp(ctx, host, QStringLiteral("Import Analysis Variables"), rowCount);
    const auto perRecord = [&](CsvImport& r) -> Next {
        if (!r.header(1, QStringLiteral("APPLICATION_ID")))
            return Next::Stop;
        // The untrimmed value is tested, so blanks around the id skip the record as well as inner
        // ones, unlike the trimmed test in ImportApplications.
        if (r.raw(1).contains(QLatin1Char(' '))) {
            r.info(QStringLiteral("Application ID shall not contain space.  Skipping record."));
            return Next::Record;
        }
        const QString toolId = r.cell(1).toUpper();
        if (!r.header(2, QStringLiteral("VARIABLE_NAME")))
            return Next::Stop;
        if (r.cell(2).isEmpty()) {
            r.info(QStringLiteral("Variable Name missing.    Skipping record."));
            return Next::Record;
        }
        // As with the id, blanks around the variable name also skip the record.
        if (r.raw(2).contains(QLatin1Char(' '))) {
            r.info(QStringLiteral("Variable Name shall not contain space.    Skipping record."));
            return Next::Record;
        }
        const QString variable = r.cell(2);
        if (!r.header(3, QStringLiteral("VARIABLE_DESCRIPTION")))
            return Next::Stop;
        // The description keeps its blanks as written; a cell that trims to empty falls back to
        // the variable name.
        QString description = r.raw(3);
        if (r.cell(3).isEmpty()) {
            r.info(QStringLiteral("Variable Description missing.  Default to Variable Name."));
            description = variable;
        }
        if (!r.header(4, QStringLiteral("VARIABLE_ACCEPTED_VALUE")))
            return Next::Stop;
        const QString accepted = valueCell(r, 4);
        if (!r.header(5, QStringLiteral("VARIABLE_DEFAULT_VALUE")))
            return Next::Stop;
        const QString defaultValue = valueCell(r, 5);
        if (const auto next = probeTool(r, toolId))
            return *next;
        if (r.exists(QStringLiteral("SELECT APPLICATION_ID FROM ANALYSIS_VARIABLES "
                                    "WHERE UPPER(APPLICATION_ID)=? AND UPPER(VARIABLE_NAME)=?"),
                     {toolId, variable.toUpper()})) {
            // A duplicate variable is never overwritten: the box comes straight from ctx.dialogs
            // with the importer's title, and the whole import ends with the cancel flag set.
            ctx.dialogs.message(QStringLiteral("Analysis Variable: %1 for %2 already exists. Import aborted.")
                                    .arg(variable, toolId),
                                Buttons::Ok, Icon::None, r.title());
            ctx.cancelFlag = true;
            return Next::Stop;
        }
        return r.write(QStringLiteral("INSERT INTO ANALYSIS_VARIABLES (APPLICATION_ID, VARIABLE_NAME, "
                                      "VARIABLE_DESCRIPTION, VARIABLE_ACCEPTED_VALUE, VARIABLE_DEFAULT_VALUE) "
                                      "VALUES (?, ?, ?, ?, ?)"),
                       {toolId, variable, description, accepted, defaultValue})
                   ? Next::Record
                   : Next::Stop;
    };
    // Columns 1 to 3 are text; the accepted and default values in columns 4 and 5 are typed from
    // all of their values.
    return imp.run(path, {1, 2, 3}, perRecord);
}

bool ImportApplicationVariables(AppContext& ctx, ImportHost& host, const QString& path, int& rowCount)
{
    CsvImport imp(ctx, host, QStringLiteral("Import Application Variables"), rowCount);
    bool overwriteAll = false;
    const auto perRecord = [&](CsvImport& r) -> Next {
        if (!r.header(1, QStringLiteral("CONFIGURATION_ID")))
            return Next::Stop;
        // The configuration id is stored as written and compared upper-cased; unlike the tool id,
        // it is not upper-cased before the insert.
        const QString configuration = r.cell(1);
        if (configuration.contains(QLatin1Char(' '))) {
            r.info(QStringLiteral("Configuration ID shall not contain space.  Skipping record."));
            return Next::Record;
        }
        if (!r.header(2, QStringLiteral("APPLICATION_ID")))
            return Next::Stop;
        if (r.cell(2).isEmpty()) {
            r.info(QStringLiteral("Application ID is missing.  Skipping record."));
            return Next::Record;
        }
        // The emptiness test above runs before this, so an empty application id never reaches the
        // tool probe.
        const QString toolId = r.cell(2).toUpper();
        if (!r.header(3, QStringLiteral("VARIABLE_NAME")))
            return Next::Stop;
        if (r.cell(3).isEmpty()) {
            r.info(QStringLiteral("Variable Name missing.    Skipping record."));
            return Next::Record;
        }
        const QString variable = r.cell(3);
        if (!r.header(4, QStringLiteral("VARIABLE_VALUE")))
            return Next::Stop;
        const QString value = valueCell(r, 4);
        if (const auto next = probeTool(r, toolId))
            return *next;
        // A value can be set only for a variable that the analysis table defines for this tool;
        // any other record is skipped with a box.
        if (!r.exists(QStringLiteral("SELECT APPLICATION_ID FROM ANALYSIS_VARIABLES "
                                     "WHERE UPPER(APPLICATION_ID)=? AND UPPER(VARIABLE_NAME)=?"),
                      {toolId, variable.toUpper()})) {
            r.info(QStringLiteral("Analysis Variable: %1 for Application ID: %2 does not exist.  Skipping record.")
                       .arg(variable, toolId));
            return Next::Record;
        }
        if (!r.exists(QStringLiteral("SELECT APPLICATION_ID FROM APPLICATION_VARIABLES "
                                     "WHERE UPPER(APPLICATION_ID)=? AND UPPER(CONFIGURATION_ID)=? "
                                     "AND UPPER(VARIABLE_NAME)=?"),
                      {toolId, configuration.toUpper(), variable.toUpper()}))
            return r.write(QStringLiteral("INSERT INTO APPLICATION_VARIABLES (CONFIGURATION_ID, APPLICATION_ID, "
                                          "VARIABLE_NAME, VARIABLE_VALUE) VALUES (?, ?, ?, ?)"),
                           {configuration, toolId, variable, value})
                       ? Next::Record
                       : Next::Stop;
        // The question names the variable and the configuration, not the tool.
        return overwrite(r, overwriteAll,
                         QStringLiteral("Application Variable: %1 for %2 already exists.  Overwrite values?")
                             .arg(variable, configuration),
                         QStringLiteral("UPDATE APPLICATION_VARIABLES SET VARIABLE_VALUE=? WHERE UPPER(APPLICATION_ID)=? "
                                        "AND UPPER(CONFIGURATION_ID)=? AND UPPER(VARIABLE_NAME)=?"),
                         {value, toolId, configuration.toUpper(), variable.toUpper()});
    };
    return imp.run(path, {1, 2, 3}, perRecord, [&] {
        // New configurations are chosen on the Batch Manager page right away;
        // the EDS Configuration page keeps listing its chosen tool's.
        if (MainMenu* menu = host.mainMenu()) {
            // The chosen tool is read before either reload, and a choice that trims to empty skips
            // the second load.
            const QString tool = menu->edsConfigurationPage->EDS_Tool->currentText();
            menu->LoadConfigurationIDs(QString());
            if (!tool.trimmed().isEmpty())
                menu->LoadConfigurationIDs(tool);
        }
    });
}

} // namespace vestra
