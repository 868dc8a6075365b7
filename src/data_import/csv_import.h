#pragma once

#include "data_import/csv_table.h"
#include "platform/dialogs.h"

#include <QSet>
#include <QString>
#include <QVariantList>
#include <functional>

namespace vestra {

struct AppContext;
class Database;
class MainMenu;

// The window an import runs from: its progress bar and Cancel button, and the
// main window whose lists an importer reloads at its normal end.
class ImportHost {
public:
    virtual ~ImportHost() = default;
    // The bar at 0 of `maximum`, shown; the Cancel button shown and enabled.
    virtual void startProgress(int maximum) = 0;
    virtual void advanceProgress() = 0;
    // Hides the bar and the Cancel button.
    virtual void endProgress() {}
    // While an import runs, the host's other import buttons are disabled.
    virtual void setImporting(bool) {}
    virtual MainMenu* mainMenu() { return nullptr; }
};

// Writes the text engine's two tuning values (ImportMixedTypes = "Text",
// MaxScanRows = "0") to the registry; every import starts with it.
bool SetImportRegistrySettings(Dialogs& dialogs);

// A run-time error inside an import: the scheme shows its text in the
// importer's box and the import ends with False.
struct ImportFailure {
    QString text;
};

// What a failed write shows: the too-large text for a "Multiple-Step" error,
// the error text itself otherwise.
QString writeRuleText(const QString& errorText);

// One run of the CSV import scheme shared by every importer: the opening, the
// empty-file check ("Input file is empty."), the progress set-up, the record
// loop with its end-of-data rule (a blank first cell ends the data), the
// record step (progress, one yield, the cancel test), the normal end and the
// exit. The importer gives the per-record checks and writes; the helpers
// below show their messages in the importer's box.
class CsvImport {
public:
    enum class Next {
        Record, // go on with the record step
        Stop,   // end with False (the reason has been shown)
        End,    // end normally, as at the end of the file
    };

    CsvImport(AppContext& ctx, ImportHost& host, QString title, int& rowCount);

    // Runs the scheme. textColumns: 1-based columns read as text whatever they
    // hold (ids and names). atNormalEnd runs at the normal end (list reloads).
    bool run(const QString& path, const QSet<int>& textColumns, const std::function<Next(CsvImport&)>& perRecord,
             const std::function<void()>& atNormalEnd = {});

    // The record step tests the cancel flag unless the importer tests it
    // itself (the batch-run import does, after each written run).
    void setCancelTestAtRecordStep(bool test) { m_cancelAtRecordStep = test; }

    // ---- the current record (columns 1-based) ---------------------------
    // The cell as read: trimmed, null as the empty text. A column the file
    // lacks is a run-time error that names the column and the file.
    QString cell(int column) const;
    // The value as the driver gives it, untrimmed.
    QString raw(int column) const;
    int columnCount() const { return m_table.columnCount(); }
    // The file line of the current record (the header is line 1).
    int line() const { return m_record + 2; }
    // Header check: the column's name, trimmed, equals `expected` without
    // regard to case; else `message` (by default "<Ordinal> column must be
    // <expected>.") and false (the importer stops). A column the file lacks
    // is a run-time error: the message, then the column and the file named.
    bool header(int column, const QString& expected, const QString& message = {});
    // Moves on while the next record satisfies `same`; false when the end of
    // the file is reached that way.
    bool moveWhile(const std::function<bool(const CsvImport&)>& same);

    // ---- boxes -----------------------------------------------------------
    void info(const QString& text);
    // Yes and No, no icon, the box title.
    bool askYesNo(const QString& text);
    const QString& title() const { return m_title; }

    // ---- database --------------------------------------------------------
    // Whether the probe finds a row; a failed probe is a run-time error.
    bool exists(const QString& sql, const QVariantList& values = {});
    // The write with the write rule, in a transaction of its own; counts one
    // row (only a changed row when countChanged). `uniqueNote` is shown after
    // an error text that is not the too-large text; `record`, when given,
    // names the record after the error text in the same box.
    bool write(const QString& sql, const QVariantList& values, bool countChanged = false,
               const QString& uniqueNote = {}, const QString& record = {});
    // The same inside a transaction the importer holds open; counts nothing.
    bool writeInTransaction(const QString& sql, const QVariantList& values);
    // Shows a failed write's box(es) and rolls back.
    void failWrite(const QString& errorText, const QString& uniqueNote = {}, const QString& record = {});

    AppContext& ctx;
    Database& db;
    int& rowCount;

private:
    QString missingColumnText(int column, const QString& name) const;

    ImportHost& m_host;
    QString m_title;
    QString m_path;
    CsvTable m_table;
    int m_record = 0;
    bool m_cancelAtRecordStep = true;
};

} // namespace vestra
