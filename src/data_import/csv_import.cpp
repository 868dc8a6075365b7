/*
 * Runs a line-by-line import of a CSV table for the per-type importers. run loads the file, then
 * calls perRecord for each line. The helpers perRecord uses (cell, header, exists, write) read the
 * current line and throw ImportFailure for missing columns and query errors, which run catches and
 * shows under the import's title. The current line index is shared: moveWhile advances it from
 * inside perRecord, and run's loop continues from there. Next::Record goes on, Next::End ends as
 * normal, and Next::Stop ends without the normal-end step and returns false.
 */
#include "data_import/csv_import.h"

#include "foundation/app_context.h"
#include "foundation/settings.h"
#include "platform/event_yield.h"
#include "platform/mouse_pointer.h"
#include "platform/registry.h"

#include <QDir>

namespace vestra {

namespace {

// Columns 1 to 5 get a word; any other column gets its number, so 7 gives "7".
QString ordinalWord(int column)
{
    static const QStringList words = {QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third"),
                                      QStringLiteral("Fourth"), QStringLiteral("Fifth")};
    return words.value(column - 1, QString::number(column));
}

} // namespace

// Writes two values under the text engine key in the local-machine hive and always returns true.
bool SetImportRegistrySettings(Dialogs& dialogs)
{
    Q_UNUSED(dialogs);
    Registry registry;
    const QString key = QStringLiteral("SOFTWARE\\MICROSOFT\\JET\\4.0\\ENGINES\\TEXT");
    WriteRegistryString(registry, RegistryRoot::LocalMachine, key, QStringLiteral("ImportMixedTypes"),
                        QStringLiteral("Text"));
    WriteRegistryString(registry, RegistryRoot::LocalMachine, key, QStringLiteral("MaxScanRows"),
                        QStringLiteral("0"));
    return true;
}

// Errors containing Multiple-Step, in any case, are shown as kValueTooLargeText; other errors pass
// unchanged.
QString writeRuleText(const QString& errorText)
{
    if (errorText.contains(QLatin1String("Multiple-Step"), Qt::CaseInsensitive))
        return kValueTooLargeText;
    return errorText;
}

CsvImport::CsvImport(AppContext& ctx, ImportHost& host, QString title, int& rowCount)
    : ctx(ctx), db(ctx.db()), rowCount(rowCount), m_host(host), m_title(std::move(title))
{
}

bool CsvImport::run(const QString& path, const QSet<int>& textColumns,
                    const std::function<Next(CsvImport&)>& perRecord, const std::function<void()>& atNormalEnd)
{
    SetMousePointer(MousePointer::Hourglass);
    m_path = path;
    bool result = false;
    try {
        SetImportRegistrySettings(ctx.dialogs);
        if (!m_table.load(path, textColumns))
            throw ImportFailure{m_table.error()};
        // An empty file shows a message and returns false without calling atNormalEnd.
        if (m_table.recordCount() == 0) {
            info(QStringLiteral("Input file is empty."));
            ResetMousePointer();
            return false;
        }
        m_host.startProgress(m_table.recordCount());
        bool normalEnd = true;
        for (m_record = 0; m_record < m_table.recordCount(); ++m_record) {
            // An empty first cell ends the loop as a normal end, so trailing blank lines are not
            // processed.
            if (m_table.read(m_record, 1).isEmpty())
                break;
            const Next next = perRecord(*this);
            if (next == Next::Stop) {
                normalEnd = false;
                break;
            }
            if (next == Next::End)
                break;
            m_host.advanceProgress();
            yieldEvents();
            // Cancel is tested after each line's progress step, unless setCancelTestAtRecordStep
            // turned this off.
            if (m_cancelAtRecordStep && ctx.cancelFlag) {
                normalEnd = false;
                break;
            }
        }
        if (normalEnd) {
            if (atNormalEnd)
                atNormalEnd();
            result = true;
        }
    } catch (const ImportFailure& failure) {
        info(writeRuleText(failure.text));
        result = false;
    }
    ResetMousePointer();
    return result;
}

QString CsvImport::missingColumnText(int column, const QString& name) const
{
    // For example: Column 4 (REACTION_FACTOR) is missing from the file "x.csv", which has 3
    // column(s).
    return QStringLiteral("Column %1%2 is missing from the file \"%3\", which has %4 column(s).")
        .arg(QString::number(column), name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(name),
             QDir::toNativeSeparators(m_path), QString::number(m_table.columnCount()));
}

QString CsvImport::cell(int column) const
{
    if (column < 1 || column > m_table.columnCount())
        throw ImportFailure{missingColumnText(column, {})};
    return m_table.read(m_record, column);
}

QString CsvImport::raw(int column) const
{
    if (column < 1 || column > m_table.columnCount())
        throw ImportFailure{missingColumnText(column, {})};
    return m_table.raw(m_record, column);
}

// Matches the trimmed column name case-insensitively. A mismatch inside the file shows the message
// and returns false; a column past the last one throws with both texts.
bool CsvImport::header(int column, const QString& expected, const QString& message)
{
    if (column >= 1 && column <= m_table.columnCount()
        && m_table.columnName(column).trimmed().compare(expected, Qt::CaseInsensitive) == 0)
        return true;
    const QString mismatch =
        message.isEmpty() ? QStringLiteral("%1 column must be %2.").arg(ordinalWord(column), expected) : message;
    if (column > m_table.columnCount())
        throw ImportFailure{mismatch + QStringLiteral("  ") + missingColumnText(column, expected)};
    info(mismatch);
    return false;
}

bool CsvImport::moveWhile(const std::function<bool(const CsvImport&)>& same)
{
    // Stops one line before the first line that differs, so run's increment reaches it; returns
    // false when the last line was consumed.
    while (m_record + 1 < m_table.recordCount()) {
        ++m_record;
        if (!same(*this)) {
            --m_record;
            return true;
        }
    }
    return false;
}

void CsvImport::info(const QString& text)
{
    ctx.dialogs.info(text, m_title);
}

bool CsvImport::askYesNo(const QString& text)
{
    return ctx.dialogs.message(text, Buttons::YesNo, Icon::None, m_title) == Answer::Yes;
}

bool CsvImport::exists(const QString& sql, const QVariantList& values)
{
    Query probe(db);
    if (!probe.exec(sql, values))
        throw ImportFailure{probe.lastError().text};
    const bool found = probe.next();
    if (probe.failed())
        throw ImportFailure{probe.lastError().text};
    probe.finish();
    return found;
}

// The changed-row count is read before the commit; with countChanged set, an update that touches
// no row succeeds without raising rowCount.
bool CsvImport::write(const QString& sql, const QVariantList& values, bool countChanged, const QString& uniqueNote,
                      const QString& record)
{
    Transaction transaction(db);
    if (!transaction.isOpen() || !db.exec(sql, values)) {
        failWrite(db.lastError().text, uniqueNote, record);
        return false;
    }
    const int changed = db.rowsAffected();
    if (!transaction.commit()) {
        failWrite(db.lastError().text, uniqueNote, record);
        return false;
    }
    if (!countChanged || changed > 0)
        ++rowCount;
    return true;
}

// Runs inside the caller's open transaction; it neither commits nor counts.
bool CsvImport::writeInTransaction(const QString& sql, const QVariantList& values)
{
    if (db.exec(sql, values))
        return true;
    failWrite(db.lastError().text);
    return false;
}

void CsvImport::failWrite(const QString& errorText, const QString& uniqueNote, const QString& record)
{
    const QString text = writeRuleText(errorText);
    info(record.isEmpty() ? text : text + QStringLiteral("  ") + record);
    if (!uniqueNote.isEmpty() && text != kValueTooLargeText)
        info(uniqueNote);
    // Rolls back any open or aborted transaction so that the next write starts without it.
    if (db.inTransaction() || db.transactionAborted())
        db.rollback();
}

} // namespace vestra
