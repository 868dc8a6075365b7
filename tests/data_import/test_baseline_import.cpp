/*
 * Drives the baseline import from end to end on each engine. BaselineFixture opens a schema
 * database through test::openForLoader, adds parameters P1–P4 and kLongId, and click scripts the
 * dialogs before calling BaselineDataImportClick. Builders make CSV files in the time-series and
 * by-parameter layouts, and the tests check the boxes shown, the BASELINE_DATA rows and the loader
 * files left in the program folder. Yield hooks let a test act while an import waits for its
 * loader, which the concurrency cases rely on. The time-text rows of one engine share one fixture,
 * kept in m_timeTexts.
 */
#include "data_import/baseline_import.h"
#include "data_import/bulk_loader_files.h"
#include "data_import/import_fixture.h"
#include "foundation/oracle_connect.h"
#include "foundation/settings.h"
#include "platform/database_lock.h"
#include "platform/event_yield.h"
#include "platform/schema.h"
#include "reference_data/add_location.h"
#include "support/lock_holder.h"
#include "support/processes.h"
#include "support/program_parts.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vestra;

namespace {

// A 31-character parameter id. longIdStagedUnderItsPosition checks that its staging column is
// named LongPara_2, after its column position, instead of by the id.
const QString kLongId = QStringLiteral("P_ABCDEFGHIJKLMNOPQRSTUVWXYZ_31");

// A database of the engine as the program would have it, with the settings
// the loader finds its account in, and the loader of this build.
struct BaselineFixture {
    // Members are built in declaration order: ctx takes dialogs and a settings file inside dir, so
    // dir and dialogs must stay above ctx.
    std::unique_ptr<QTemporaryDir> dir = test::tempDir();
    RecordingDialogs dialogs;
    AppContext ctx{dialogs, SettingsStore(dir->filePath(QStringLiteral("settings.ini")))};
    Database db;
    test::TestHost host;
    QString failure;

    bool open(Engine engine)
    {
        // openForLoader sets the shared connection, the program folder, the server name and the
        // stored account the loader reads.
        if (!test::openForLoader(engine, *dir, ctx, db, failure))
            return false;
        host.ctx = &ctx;
        // Every file in these tests refers to these ids. Each row's PARAMETER_NAME is the id
        // followed by " name".
        for (const QString& id : {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"),
                                  QStringLiteral("P4"), kLongId})
            if (!db.exec(QStringLiteral("INSERT INTO PARAMETERS (PARAMETER_ID, PARAMETER_NAME) VALUES (?, ?)"),
                         {id, id + QStringLiteral(" name")}))
                return false;
        return true;
    }

    // Connects to the database `other` is on, as a second program with its own
    // program folder would.
    bool join(const BaselineFixture& other)
    {
        // Opens the database of `other` by its name but keeps this fixture's own dir as the
        // program folder, so both fixtures write loader files in separate places. No parameters
        // are inserted because the shared database already holds them.
        if (!test::openNamed(db, other.ctx.settings.Server)) {
            failure = db.lastError().text;
            return false;
        }
        ctx.sharedConnection = &db;
        ctx.programFolder = dir->path();
        ctx.settings.Server = other.ctx.settings.Server;
        host.ctx = &ctx;
        return true;
    }

    // Overwrites the named file in dir with CRLF-ended lines; the default name is baseline.csv.
    QString file(const QStringList& lines, const QString& name = QStringLiteral("baseline.csv"))
    {
        const QString path = dir->filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (const QString& line : lines)
            f.write(line.toUtf8() + "\r\n");
        return path;
    }

    // Returns an empty path when the bytes could not be written whole. The tests check this with
    // QVERIFY before they import.
    QString bytesFile(const QByteArray& bytes, const QString& name = QStringLiteral("baseline.csv"))
    {
        const QString path = dir->filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }

    // Starts the loader on the control file in the program folder, as the
    // import would.
    void startLoader(QProcess& loader) const
    {
        // The loader learns which database to use only from VESTRA_DATABASE, added here to a copy
        // of the system environment.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VESTRA_DATABASE", ctx.settings.Server);
        loader.setProcessEnvironment(environment);
        loader.start(test::toolPath(kLoaderName), {"control=" + dir->filePath("loader.ctl")});
    }

    // Runs the button's dialogue: the layout answer, OK, and the file.
    void click(bool timeSeries, const QString& path)
    {
        // Answers are queued in the order the import asks them: Yes for time series, No for by
        // parameter, then OK to the format question, then the file path.
        dialogs.answer(timeSeries ? Answer::Yes : Answer::No);
        dialogs.answer(Answer::Ok);
        dialogs.reply(path);
        BaselineDataImportClick(ctx, host);
    }

    // The boxes after the two questions.
    QStringList boxes() const { return dialogs.messages().mid(2); }
    // Counts every row of BASELINE_DATA, which tests that share a database clear first.
    int baselineRows() { return test::scalar(db, QStringLiteral("SELECT COUNT(*) FROM BASELINE_DATA")); }
    QString logBox() const
    {
        // The box text ends with a period directly after loader.log.
        return QStringLiteral("SQL Loader log file may be viewed at: ") + dir->path() + QStringLiteral("/loader.log.");
    }
};

#define OPEN_BASELINE(x, engine) QVERIFY2((x).open(engine), qPrintable((x).failure))

// Time `minutes` after midnight on 1 March 2008. For example, stamp(795) gives "03/01/2008 01:15
// PM", or "03/01/2008 13:15" in 24-hour form.
QString stamp(int minutes, bool twelveHour = true)
{
    const QDateTime t = QDateTime(QDate(2008, 3, 1), QTime(0, 0)).addSecs(qint64(minutes) * 60);
    return t.toString(twelveHour ? QStringLiteral("MM/dd/yyyy hh:mm AP") : QStringLiteral("MM/dd/yyyy HH:mm"));
}

QStringList timeSeriesLines(int count, const QStringList& ids)
{
    // The first label has blanks around it and is in lower case, so these files also check that
    // the import trims the label and ignores its case.
    QStringList lines{QStringLiteral(" time_step ,Event_Status,") + ids.join(QLatin1Char(','))};
    for (int i = 0; i < count; ++i) {
        QStringList cells{stamp(i * 15), QStringLiteral("0")};
        for (qsizetype p = 0; p < ids.size(); ++p)
            cells << QString::number(i + p / 10.0);
        lines << cells.join(QLatin1Char(','));
    }
    return lines;
}

QStringList byParameterLines(int steps, const QStringList& ids)
{
    // One line per step for each id, so steps × ids lines in all. The value is the step index and
    // the quality is always Normal.
    QStringList lines{QStringLiteral("ID,STATUS,TIME,VALUE,QUALITY")};
    for (int i = 0; i < steps; ++i)
        for (const QString& id : ids)
            lines << QStringLiteral("%1,0,%2,%3,Normal").arg(id, stamp(i * 15)).arg(i);
    return lines;
}

QByteArray crLfLines(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

// Opens read-only. A file that cannot be opened yields empty bytes, which fail the comparisons.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A file of more than one 64 KiB block in either layout, two parameters.
QStringList deepLines(bool timeSeries)
{
    // Both layouts give 2000 data lines: 2000 time steps, or 1000 steps × 2 ids.
    return timeSeries ? timeSeriesLines(2000, {"P1", "P2"}) : byParameterLines(1000, {"P1", "P2"});
}

// The lines as CRLF-ended bytes, field `field` of the last line replaced by
// `text` (in which %1 stands for the field as it was).
QByteArray withLastField(QStringList lines, int field, const QString& text)
{
    // Fields are split on bare commas, which the lines built here never quote.
    QStringList fields = lines.last().split(QLatin1Char(','));
    // For example, "%1\v" on a stamp field leaves the stamp followed by a vertical tab.
    fields[field] = text.contains(QLatin1String("%1")) ? text.arg(fields[field]) : text;
    lines.last() = fields.join(QLatin1Char(','));
    return crLfLines(lines);
}

} // namespace

class TestBaselineImport : public QObject {
    Q_OBJECT

    // The rows of the time texts of one engine share a database: each imports
    // one line into a table emptied first.
    std::unique_ptr<BaselineFixture> m_timeTexts;
    // Engine of the database held in m_timeTexts.
    Engine m_timeTextsEngine = Engine::SQLite;
    // Why the last open failed, for QVERIFY2 in the test.
    QString m_timeTextsFailure;

    // Reuses the fixture while the engine is unchanged. Otherwise it drops the old fixture before
    // opening a new one, so at most one shared database is open. It returns null with
    // m_timeTextsFailure set when the open fails.
    BaselineFixture* timeTextsFixture(Engine engine)
    {
        if (m_timeTexts && m_timeTextsEngine == engine)
            return m_timeTexts.get();
        m_timeTexts.reset();
        auto x = std::make_unique<BaselineFixture>();
        if (!x->open(engine)) {
            m_timeTextsFailure = x->failure;
            return nullptr;
        }
        m_timeTextsEngine = engine;
        m_timeTexts = std::move(x);
        return m_timeTexts.get();
    }

private slots:
    // Writes the loader's control and batch files directly and checks their exact bytes.
    void loaderFiles()
    {
        auto dir = test::tempDir();
        RecordingDialogs dialogs;
        QVERIFY(CreateSQLLoaderFile(dialogs, dir->path(), "loader.ctl", "/data/O'Brien/base.csv",
                                    "VESTRA.BASELINE_DATA_TEMP",
                                    "(PARAMETER_ID, EVENT_STATUS, TIME_STEP, SAMPLE_VALUE, SAMPLE_QUALITY)", 1));
        // The path is quoted with single quotes, so the apostrophe in O'Brien is doubled.
        QCOMPARE(readAll(dir->filePath("loader.ctl")),
                 QByteArray("options (SKIP=1, SILENT=(HEADER, FEEDBACK))\r\n"
                            "load data\r\n"
                            " infile '/data/O''Brien/base.csv'\r\n"
                            " into table VESTRA.BASELINE_DATA_TEMP\r\n"
                            " fields terminated by ','\r\n"
                            " optionally enclosed by '\"'\r\n"
                            " trailing nullcols\r\n"
                            " (PARAMETER_ID, EVENT_STATUS, TIME_STEP, SAMPLE_VALUE, SAMPLE_QUALITY)\r\n"));
        // A second, shorter file leaves nothing of the first behind.
        QVERIFY(CreateSQLLoaderFile(dialogs, dir->path(), "loader.ctl", "/d/b.csv", "VESTRA.BASELINE_DATA_TSTEMP",
                                    "(TIME_STEP,EVENT_STATUS,P1,P2)", 1));
        QVERIFY(readAll(dir->filePath("loader.ctl")).endsWith("\r\n trailing nullcols\r\n (TIME_STEP,EVENT_STATUS,P1,P2)\r\n"));

        // The batch file changes into the folder and names the control file without a folder.
        QVERIFY(CreateBatchLoadFile(dialogs, dir->path(), "loader.ctl", dir->filePath("loader.bat")));
        QCOMPARE(readAll(dir->filePath("loader.bat")),
                 ("cd \"" + dir->path() + "\"\r\nvestra_loader control=loader.ctl\r\n").toUtf8());
        // A folder that does not exist makes the write fail. The function then returns false after
        // a box with the title checked below.
        QVERIFY(!CreateSQLLoaderFile(dialogs, "/nonexistent/folder", "loader.ctl", "x", "T", "(A)", 1));
        QCOMPARE(dialogs.entries().last().title, QStringLiteral("Error creating SQL Loader file!"));
    }

    void timeSeriesFile_data() { test::addEngineRows(); }
    void timeSeriesFile()
    {
        QFETCH(Engine, engine);
        BaselineFixture x;
        OPEN_BASELINE(x, engine);
        // A known password is set so the checks below can show it never reaches the loader files.
        x.ctx.settings.Password = QStringLiteral("s3cret-pass");
        x.click(true, x.file(timeSeriesLines(96, {"P1", "P2", "P3", "P4"})));
        // The count counts lines: 96 time steps. The table holds 96 × 4 parameters = 384 rows.
        QCOMPARE(x.boxes(), (QStringList{x.logBox(), "96 rows imported."}));
        QCOMPARE(x.dialogs.entries().last().title, QStringLiteral("Baseline Import"));
        QCOMPARE(x.baselineRows(), 384);
        QCOMPARE(test::firstColumn(x.db, "SELECT SAMPLE_VALUE || '|' || SAMPLE_QUALITY || '|' || EVENT_STATUS FROM "
                                         "BASELINE_DATA WHERE PARAMETER_ID = 'P2' AND TIME_STEP = ?",
                                   {QDateTime(QDate(2008, 3, 1), QTime(13, 15))}),
                 QStringList{"53.1|Normal|0"});
        QVERIFY(!readAll(x.dir->filePath("loader.bat")).contains("s3cret"));
        QVERIFY(!readAll(x.dir->filePath("loader.ctl")).contains("s3cret"));
        QVERIFY(readAll(x.dir->filePath("loader.ctl")).endsWith(" (TIME_STEP,EVENT_STATUS,P1,P2,P3,P4)\r\n"));
    }

    void byParameterFile_data() { test::addEngineRows(); }
    void byParameterFile()
    {
        QFETCH(Engine, engine);
        BaselineFixture x;
        OPEN_BASELINE(x, engine);
        // An apostrophe in the path goes doubled into the control file and back.
        x.click(false, x.file(byParameterLines(96, {"P1", "P2", "P3", "P4"}), QStringLiteral("O'Brien.csv")));
        // In this layout each line is one row, so 96 × 4 = 384 lines give "384 rows imported." No
        // log box comes before the count here.
        QCOMPARE(x.boxes(), QStringList{"384 rows imported."});
        QVERIFY(readAll(x.dir->filePath("loader.ctl")).contains("O''Brien.csv'"));
        QCOMPARE(x.baselineRows(), 384);
        // The staging table is gone once the transfer is over.
        QVERIFY(!tableExists(x.db, "BASELINE_DATA_TEMP"));
    }

    void refusedFiles_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("message");
        for (const Engine engine : test::engines()) {
            const char* e = engine == Engine::SQLite ? "sqlite" : "postgresql";
            // A parameter id differing from a stored one only in case is refused.
            QTest::addRow("%s: parameter in another case", e)
                << engine << timeSeriesLines(3, {"P1", "p1"})
                << "Parameter ID: p1 does not exist (case-sensitive).  Add or Import the Parameter and try again.";
            // A file with only the header line is reported as empty.
            QTest::addRow("%s: header only", e) << engine << timeSeriesLines(0, {"P1"})
                                                << "Input file is empty.  Import aborted.";
            QTest::addRow("%s: wrong first name", e)
                << engine << QStringList{"TIME,EVENT_STATUS,P1", "03/01/2008 01:00 AM,0,1"}
                << "'Time_Step' label expected in FIRST column of first header record!";
        }
    }
    void refusedFiles()
    {
        QFETCH(Engine, engine);
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        BaselineFixture x;
        OPEN_BASELINE(x, engine);
        x.click(true, x.file(lines));
        // No loader ran: no box points at a loader's log.
        QCOMPARE(x.boxes(), (QStringList{message}));
        QCOMPARE(x.baselineRows(), 0);
    }

    void longIdStagedUnderItsPosition_data() { test::addEngineRows(); }
    void longIdStagedUnderItsPosition()
    {
        QFETCH(Engine, engine);
        BaselineFixture x;
        OPEN_BASELINE(x, engine);
        // The long id is the first parameter, so its column is the third in the line.
        x.click(true, x.file(timeSeriesLines(4, {kLongId, "P1"})));
        QCOMPARE(x.boxes(), (QStringList{x.logBox(), "4 rows imported."}));
        QVERIFY(readAll(x.dir->filePath("loader.ctl")).endsWith(" (TIME_STEP,EVENT_STATUS,LongPara_2,P1)\r\n"));
        QCOMPARE(test::scalar(x.db, "SELECT COUNT(*) FROM BASELINE_DATA WHERE PARAMETER_ID = ?", {kLongId}), 4);
    }

    void maskFromOnePmStep_data() { test::addEngineRows(); }
    void maskFromOnePmStep()
    {
        QFETCH(Engine, engine);
        BaselineFixture x;
        OPEN_BASELINE(x, engine);
        // The 24-hour "11:00" is followed by "01:00 PM" and "13:00". The file ends with an error
        // in data transfer and nothing is stored.
        x.click(true, x.file({"TIME_STEP,EVENT_STATUS,P1", "03/01/2008 11:00,0,1", "03/01/2008 01:00 PM,0,2",
                              "03/01/2008 13:00,0,3"}));
        QCOMPARE(x.boxes().size(), 2);
        QVERIFY2(x.boxes().first().endsWith(" Error in data transfer."), qPrintable(x.boxes().first()));
        QCOMPARE(x.baselineRows(), 0);
    }

    // A text the mask cannot read is named in the program's own words on
    // both engines; year 0000 is such a text (no engine may read it as 1 BC).
    void stepNotFittingTheMask_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("timeSeries");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("message");
        // Mask named for steps written with AM or PM.
        const QString twelve = QStringLiteral("does not fit the mask 'mm/dd/yyyy hh:mi am'.");
        // Mask named for 24-hour steps.
        const QString day = QStringLiteral("does not fit the mask 'mm/dd/yyyy hh24:mi'.");
        for (const Engine engine : test::engines()) {
            const char* e = engine == Engine::SQLite ? "sqlite" : "postgresql";
            // Only the time-series layout adds " Error in data transfer." to the mask refusal.
            QTest::addRow("%s: year 0000, time series", e)
                << engine << true << "01/01/0000 12:00 AM"
                << "Time step 01/01/0000 12:00 AM " + twelve + " Error in data transfer.";
            QTest::addRow("%s: year 0000, by parameter", e)
                << engine << false << "01/01/0000 12:00 AM" << "Time step 01/01/0000 12:00 AM " + twelve;
            QTest::addRow("%s: year 0000, 24-hour", e)
                << engine << false << "01/01/0000 13:00" << "Time step 01/01/0000 13:00 " + day;
            QTest::addRow("%s: a word for the time", e)
                << engine << false << "01/01/2008 noon" << "Time step 01/01/2008 noon " + day;
        }
    }
    void stepNotFittingTheMask()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, timeSeries);
        QFETCH(QString, step);
        QFETCH(QString, message);
        BaselineFixture x;
        OPEN_BASELINE(x, engine);
        // A good step in the same mask before it.
        const QString good = step.endsWith("M") ? "03/01/2008 01:00 AM" : "03/01/2008 01:00";
        x.click(timeSeries, x.file(timeSeries ? QStringList{"TIME_STEP,EVENT_STATUS,P1", good + ",0,1", step + ",0,2"}
                                              : QStringList{"ID,STATUS,TIME,VALUE,QUALITY", "P1,0," + good + ",1,Normal",
                                                            "P1,0," + step + ",2,Normal"}));
        // value(0) gives an empty text when no box was shown, so the comparison fails instead of
        // crashing.
        QCOMPARE(x.boxes().value(0), message);
        QCOMPARE(x.baselineRows(), 0);
        // The log, whose load counts the staged rows, ends with the refusal.
        const QByteArray log = readAll(x.dir->filePath("loader.log"));
        const QByteArray staging = timeSeries ? "BASELINE_DATA_TSTEMP" : "BASELINE_DATA_TEMP";
        QVERIFY2(log.endsWith("\nTransfer from " + staging + " into BASELINE_DATA refused: no row was imported.\n"
                              "  Line 3: " + message.toUtf8() + "\n"),
                 log.constData());
    }

    // Both engines store the same time for a text or refuse it with the same
    // words: no impossible date becomes another, no line break around the text
    // is taken as a blank. (A control character never gets this far: the file
    // is refused as not text, binaryFileRefused.)
    void timeTextsAlikeOnBothEngines_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("timeSeries");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("stored"); // empty: refused
        // Every case is run on both engines. An empty `stored` means the step must be refused;
        // timeSeries defaults to the by-parameter layout.
        const struct {
            const char* name;
            const char* step;
            const char* stored;
            bool timeSeries = false;
        } cases[] = {
            {"month 00", "00/02/2025 10:00", ""},
            {"day 00", "06/00/2025 10:00", ""},
            {"month 00, time series", "00/02/2025 10:00 AM", "", true},
            {"leading line break", "\n06/02/2025 10:00", ""},
            {"trailing line break", "06/02/2025 10:00\n", ""},
            {"trailing line break, time series", "06/02/2025 10:00\r\n", "", true},
            {"leading carriage return", "\r06/02/2025 10:00", ""},
            {"month 13", "13/02/2025 10:00", ""},
            {"13:00 PM", "06/02/2025 13:00 PM", ""},
            {"00:30 AM", "06/02/2025 00:30 AM", ""},
            {"30 February", "02/30/2025 10:00", ""},
            {"30 February, time series", "02/30/2024 10:00 AM", "", true},
            {"29 February of 2023", "02/29/2023 10:00", ""},
            {"29 February of 1900", "2/29/1900 10:00", ""},
            {"31 April", "04/31/2025 10:00 PM", ""},
            {"24:00", "06/02/2025 24:00", ""},
            {"minute of one digit", "06/02/2025 9:5", ""},
            {"year 0000", "01/01/0000 13:00", ""},
            {"missing", "", ""},
            {"29 February of 2024", "02/29/2024 10:00", "2024-02-29 10:00:00"},
            {"29 February of 2000, time series", "2/29/2000 9:05 pm", "2000-02-29 21:05:00", true},
            {"24-hour midnight", "6/2/2025 0:00", "2025-06-02 00:00:00"},
            {"24-hour last minute", "06/02/2025 23:59", "2025-06-02 23:59:00"},
            {"24-hour with leading zeros", "06/02/2025 07:05", "2025-06-02 07:05:00"},
            {"12:00 AM", "06/02/2025 12:00 AM", "2025-06-02 00:00:00"},
            {"12:30 pm", "06/02/2025 12:30 pm", "2025-06-02 12:30:00"},
            {"blanks and tabs", " \t6/2/2025\t 9:05pm\t ", "2025-06-02 21:05:00"},
            {"year 0001", "01/01/0001 12:00 AM", "0001-01-01 00:00:00"},
        };
        // The engine loop is outermost, so one engine's rows run together and timeTextsFixture
        // opens one database per engine.
        for (const Engine engine : test::engines())
            for (const auto& c : cases)
                QTest::addRow("%s: %s", qPrintable(test::engineName(engine)), c.name)
                    << engine << c.timeSeries << QString::fromLatin1(c.step) << QString::fromLatin1(c.stored);
    }
    void timeTextsAlikeOnBothEngines()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, timeSeries);
        QFETCH(QString, step);
        QFETCH(QString, stored);
        BaselineFixture* shared = timeTextsFixture(engine);
        QVERIFY2(shared, qPrintable(m_timeTextsFailure));
        BaselineFixture& x = *shared;
        // The fixture is shared, so the boxes and the table left by the previous row are cleared
        // first.
        x.dialogs.clear();
        QVERIFY2(x.db.exec("DELETE FROM BASELINE_DATA"), qPrintable(x.db.lastError().text));
        // Double quotes keep line breaks, blanks and tabs inside the one field.
        const QString cell = '"' + step + '"';
        x.click(timeSeries, x.file(timeSeries ? QStringList{"TIME_STEP,EVENT_STATUS,P1", cell + ",0,2"}
                                              : QStringList{"ID,STATUS,TIME,VALUE,QUALITY", "P1,0," + cell + ",2,Normal"}));
        // The expected mask follows AM or PM in the text. "06/02/2025 13:00 PM" is therefore
        // refused under the 12-hour mask.
        const bool twelveHour = step.toUpper().contains("AM") || step.toUpper().contains("PM");
        if (stored.isEmpty()) {
            // An empty step has its own message and names no mask.
            QString refusal = step.isEmpty() ? QStringLiteral("A time step is missing.")
                                             : "Time step " + step + " does not fit the mask "
                    + (twelveHour ? "'mm/dd/yyyy hh:mi am'." : "'mm/dd/yyyy hh24:mi'.");
            if (timeSeries)
                refusal += " Error in data transfer.";
            QCOMPARE(x.boxes().value(0), refusal);
            QCOMPARE(x.baselineRows(), 0);
        } else {
            // The count is the last box, since the time-series layout shows a log box before it.
            QCOMPARE(x.boxes().value(x.boxes().size() - 1), QStringLiteral("1 rows imported."));
            Query q(x.db);
            QVERIFY(q.exec("SELECT TIME_STEP FROM BASELINE_DATA") && q.next());
            QCOMPARE(q.dateTime(0).toString("yyyy-MM-dd HH:mm:ss"), stored);
            QVERIFY(!q.next());
        }
    }

    void sameFileTwice_data() { test::addEngineRows(); }
    void sameFileTwice()
    {
        QFETCH(Engine, engine);
        BaselineFixture x;
        OPEN_BASELINE(x, engine);
        const QStringList ts = timeSeriesLines(8, {"P1", "P2"});
        x.click(true, x.file(ts));
        // 8 steps × 2 parameters = 16 rows.
        QCOMPARE(x.baselineRows(), 16);
        for (const bool timeSeries : {true, false}) {
            x.dialogs.clear();
            // The same data again, in either layout, must be refused as a duplicate, and the count
            // must stay at 16.
            x.click(timeSeries, x.file(timeSeries ? ts : byParameterLines(8, {"P1"})));
            QCOMPARE(x.boxes(), (QStringList{"Error during import.  Duplicate parameter/timestep data could not be "
                                             "imported.",
                                             x.logBox()}));
            QCOMPARE(x.baselineRows(), 16);
        }
    }

    void tooWideValueRejected_data() { test::addEngineRows(); }
    void tooWideValueRejected()
    {
        QFETCH(Engine, engine);
        BaselineFixture x;
        OPEN_BASELINE(x, engine);
        QStringList lines = timeSeriesLines(5, {"P1"});
        lines[3] = stamp(30) + ",0," + QString(201, '9');
        x.click(true, x.file(lines));
        QCOMPARE(x.boxes(), (QStringList{"No Baseline Data Imported!", x.logBox()}));
        QCOMPARE(x.baselineRows(), 0);
        // The bad file holds the refused line ending in a bare LF, although the input line ended
        // in CRLF.
        QCOMPARE(readAll(x.dir->filePath("loader.bad")), (lines[3] + "\n").toUtf8());
        QVERIFY(readAll(x.dir->filePath("loader.log")).contains("Rejected"));
    }

    void windowsDuringAnImport_data() { test::addEngineRows(); }

    // The connection dialog's Connect, pressed while the import waits for the
    // loader, is refused with a box naming the import and changes nothing; a
    // window's write made then is stored and kept. The import stores and
    // reports what a lone import does.
    void windowsDuringAnImport()
    {
        QFETCH(Engine, engine);
        BaselineFixture x;
        OPEN_BASELINE(x, engine);
        const QString file = x.file(timeSeriesLines(8, {"P1", "P2"}));
        const QString server = x.ctx.settings.Server;
        OracleConnect dialog(x.ctx);
        // The dialog points at another database file, so a Connect that went through would change
        // the shared connection and the server.
        dialog.txtServer->setText(x.dir->filePath(QStringLiteral("other.db")));
        bool tried = false;
        // Clears the hook even when a failed check leaves the test early.
        const auto restore = qScopeGuard([] { setYieldHook({}); });
        // Runs once, at the first yield after loader.bat exists while no transaction is open:
        // during the wait for the loader, before the transfer.
        setYieldHook([&] {
            if (tried || !QFile::exists(x.dir->filePath("loader.bat")) || x.db.inTransaction())
                return;
            tried = true;
            dialog.cbOK->click();
            // A window's own write made during the wait must succeed and stay.
            QVERIFY(addLocation(x.ctx, QStringLiteral("L9"), QStringLiteral("DURING THE IMPORT")));
        });
        x.click(true, file);
        // Cleared here as well, so the checks below run without the hook.
        setYieldHook({});
        QVERIFY(tried);
        QCOMPARE(x.boxes(), (QStringList{"A baseline import is running.  Wait until it has finished before connecting "
                                         "to a database.",
                                         x.logBox(), "8 rows imported."}));
        QCOMPARE(x.baselineRows(), 16);
        // After the refused Connect, the shared connection, its open state and the server name are
        // unchanged. No job is left recorded on the connection.
        QCOMPARE(x.ctx.sharedConnection, &x.db);
        QVERIFY(x.db.isOpen());
        QCOMPARE(x.ctx.settings.Server, server);
        QCOMPARE(test::scalar(x.db, "SELECT COUNT(*) FROM LOCATIONS WHERE LOCATION_ID = 'L9'"), 1);
        QCOMPARE(x.db.runningJob(), QString());
    }

    void twoImportsAtOnce_data() { test::addEngineRows(); }

    // Other sessions' imports, run in full after this import's loader has
    // staged its rows and before their transfer, are refused and write
    // nothing: one on the same database (its staging tables), one on another
    // database from the same program folder (its loader files). This import
    // stores all its rows and reports its own count; afterwards both others run.
    void twoImportsAtOnce()
    {
        QFETCH(Engine, engine);
        BaselineFixture x, sameDatabase, sameFolder;
        OPEN_BASELINE(x, engine);
        QVERIFY2(sameDatabase.join(x), qPrintable(sameDatabase.failure));
        OPEN_BASELINE(sameFolder, engine);
        // sameFolder has its own database, but its program folder is now x's, so its loader files
        // would clash with x's.
        sameFolder.ctx.programFolder = x.dir->path();
        const QString first = x.file(timeSeriesLines(8, {"P1", "P2"}));
        const QString second = sameDatabase.file(timeSeriesLines(5, {"P3", "P4"}));
        const QString third = sameFolder.file(timeSeriesLines(5, {"P3"}));
        // A second connection that reads the staging table outside x's work.
        Database watcher;
        QVERIFY(test::openNamed(watcher, x.ctx.settings.Server));

        // The yields after the loader files are written: the files' own, then
        // those of the wait for the loader, where the others wait for its rows.
        int yieldsSinceFiles = 0;
        bool othersRan = false;
        const auto restore = qScopeGuard([] { setYieldHook({}); });
        setYieldHook([&] {
            // Skips the first yield after the files exist, which comes from writing the files. The
            // hook then acts inside the wait for the loader.
            if (othersRan || !QFile::exists(x.dir->filePath("loader.bat")) || ++yieldsSinceFiles < 2)
                return;
            othersRan = true;
            // Polls for up to 30 s until the loader has staged rows, so the others start while x
            // holds its staging table.
            const QDeadlineTimer deadline(30000);
            while (test::scalar(watcher, "SELECT COUNT(*) FROM BASELINE_DATA_TSTEMP") <= 0 && !deadline.hasExpired())
                QThread::msleep(20);
            // Both other imports run in full inside x's yield, before x's transfer.
            sameDatabase.click(true, second);
            sameFolder.click(true, third);
        });
        x.click(true, first);
        setYieldHook({});
        QVERIFY(othersRan);
        QCOMPARE(x.boxes(), (QStringList{x.logBox(), "8 rows imported."}));
        QCOMPARE(test::firstColumn(x.db, "SELECT PARAMETER_ID || ' ' || COUNT(*) FROM BASELINE_DATA "
                                         "GROUP BY PARAMETER_ID ORDER BY PARAMETER_ID"),
                 (QStringList{"P1 8", "P2 8"}));
        // Each of the others shows just one box, the refusal.
        QCOMPARE(sameDatabase.boxes().size(), 1);
        QVERIFY2(sameDatabase.boxes().at(0).startsWith(kImportRunningText), qPrintable(sameDatabase.boxes().at(0)));
        QCOMPARE(sameFolder.boxes().size(), 1);
        QVERIFY2(sameFolder.boxes().at(0).startsWith(kLoaderFilesBusyText), qPrintable(sameFolder.boxes().at(0)));
        QCOMPARE(sameFolder.baselineRows(), 0);

        for (BaselineFixture* other : {&sameDatabase, &sameFolder})
            other->dialogs.clear();
        sameDatabase.click(true, second);
        QCOMPARE(sameDatabase.boxes(), (QStringList{sameDatabase.logBox(), "5 rows imported."}));
        // 16 rows of x plus 5 steps × 2 parameters from sameDatabase give 26 in the shared table.
        QCOMPARE(x.baselineRows(), 26);
        sameFolder.click(true, third);
        QCOMPARE(sameFolder.boxes().last(), QStringLiteral("5 rows imported."));
        // sameFolder writes only to its own database: 5 steps × 1 parameter.
        QCOMPARE(sameFolder.baselineRows(), 5);
    }

    void killedImportHolder_data() { test::addEngineRows(); }

    // An import held by another program is refused and writes nothing; once
    // that program is killed, the import runs.
    void killedImportHolder()
    {
        QFETCH(Engine, engine);
        BaselineFixture x;
        OPEN_BASELINE(x, engine);
        // Another process takes the "import" lock on this database and reports "held".
        test::LockHolder holder = test::holdLock(x.ctx.settings.Server, QStringLiteral("import"));
        QCOMPARE(holder.line, QStringLiteral("held"));
        const QString path = x.file(byParameterLines(4, {"P1"}));
        x.click(false, path);
        QCOMPARE(x.boxes().size(), 1);
        // The refusal names the holder's process id.
        QVERIFY2(x.boxes().at(0).contains(QStringLiteral("(process %1)").arg(holder.pid())), qPrintable(x.boxes().at(0)));
        QCOMPARE(x.baselineRows(), 0);
        QVERIFY(holder.kill());
        // The server ends the killed program's session a moment after it died.
        QTRY_VERIFY_WITH_TIMEOUT(DatabaseLock(x.db, DatabaseLockKind::BaselineImport).isHeld(), 60000);
        x.dialogs.clear();
        x.click(false, path);
        QCOMPARE(x.boxes(), QStringList{"4 rows imported."});
        QCOMPARE(x.baselineRows(), 4);
    }

    void killedImportsLoader_data() { test::addEngineRows(); }

    // Another program is killed while its loader runs: the loader dies with it.
    void killedImportsLoader()
    {
        QFETCH(Engine, engine);
        BaselineFixture x;
        OPEN_BASELINE(x, engine);
        const QString loader = x.dir->filePath("slow_loader");
        QVERIFY(test::writeScript(loader, "#!/bin/sh\necho $$ > loader.pid\nexec sleep 60\n"));
        QVERIFY(QDir(x.dir->path()).mkdir("other"));
        QProcess other;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VESTRA_DB_PASSWORD", test::postgresPassword());
        env.insert("VESTRA_LOADER", loader);
        other.setProcessEnvironment(env);
        // The other program imports with its program folder set to "other". Its batch file changes
        // into that folder, so the pid file appears there.
        other.start(test::toolPath("session_import"), {x.ctx.settings.Server, test::postgresUser(),
                                                       x.file(byParameterLines(4, {"P1"})), x.dir->filePath("other")});
        QVERIFY2(other.waitForStarted(30000), qPrintable(other.errorString()));
        const QString pidFile = x.dir->filePath("other/loader.pid");
        // Waits until the loader's pid is written or the other program has ended. The next check
        // shows the program's output if it ended.
        QTRY_VERIFY_WITH_TIMEOUT(test::pidInFile(pidFile) > 0 || other.state() == QProcess::NotRunning, 30000);
        QVERIFY2(other.state() == QProcess::Running, other.readAllStandardOutput().constData());
        const qint64 started = test::pidInFile(pidFile);
        QVERIFY(test::running(started));
        other.kill();
        QVERIFY(other.waitForFinished(30000));
        // After the other program is killed, its loader process must be gone within 60 s.
        QTRY_VERIFY_WITH_TIMEOUT(!test::running(started), 60000);
    }

    // A text that is not UTF-8 is refused by the loader, which names the line.
    void invalidUtf8Named_data() { test::addEngineRows(); }
    void invalidUtf8Named()
    {
        QFETCH(Engine, engine);
        BaselineFixture x;
        OPEN_BASELINE(x, engine);
        QByteArray bytes = crLfLines(timeSeriesLines(5, {"P1"}));
        bytes.replace(QByteArray(",0,2\r\n"), QByteArray(",0,2\xE9\r\n")); // a Latin-1 e acute on line 4
        const QString path = x.bytesFile(bytes, "latin.csv");
        QVERIFY(!path.isEmpty());
        x.click(true, path);
        QCOMPARE(x.boxes(), (QStringList{"No Baseline Data Imported!", x.logBox()}));
        QCOMPARE(x.baselineRows(), 0);
        QVERIFY2(readAll(x.dir->filePath("loader.log")).contains("(line 4): Rejected - column P1: the text is not valid UTF-8."),
                 readAll(x.dir->filePath("loader.log")).constData());
    }

    void binaryFileRefused_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("timeSeries");
        QTest::addColumn<QByteArray>("bytes");
        // A fixed seed gives the same noise bytes in every run.
        QRandomGenerator random(44);
        QByteArray noise(4096, Qt::Uninitialized);
        for (char& b : noise)
            b = char(random.bounded(256));
        for (const Engine engine : test::engines())
            for (const bool timeSeries : {false, true}) {
                const QString text = QString::fromUtf8(
                    crLfLines(timeSeries ? timeSeriesLines(4, {"P1", "P2"}) : byParameterLines(4, {"P1", "P2"})));
                QByteArray nul = text.toUtf8();
                // The lengths are given because the NUL would otherwise end the literal. The
                // second replace hits the time-series P2 value 2.1.
                nul.replace(QByteArray(",Normal\r\n"), QByteArray(",Nor\0mal\r\n", 11));
                nul.replace(QByteArray(",2.1\r\n"), QByteArray(",2\0.1\r\n", 8));
                // A FF FE byte order mark followed by the text's UTF-16 code units.
                const QByteArray utf16 = QByteArray("\xFF\xFE")
                                         + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
                const QString layout = timeSeries ? QStringLiteral("time-series") : QStringLiteral("by parameter");
                const auto row = [&](const char* kind, const QByteArray& bytes) {
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2: %3").arg(test::engineName(engine), layout, kind)))
                        << engine << timeSeries << bytes;
                };
                QByteArray control = text.toUtf8();
                // Puts \x01 before the step: at the start of the line in the time-series layout,
                // and after a comma in the by-parameter layout.
                control.replace(QByteArray("\r\n03/01/2008"), QByteArray("\r\n\x01" "03/01/2008"));
                control.replace(QByteArray(",03/01/2008"), QByteArray(",\x01" "03/01/2008"));
                // Checks that the replacements found their targets, so the rows test what their
                // names say.
                QVERIFY(nul.contains('\0') && control.contains('\x01'));
                row("a NUL in a field", nul);
                row("a control character in a field", control);
                row("UTF-16 text", utf16);
                row("random bytes", noise);

                // One control character in the last line of a file longer than
                // the first block any reader takes.
                const QStringList deep = deepLines(timeSeries);
                // Field positions: the step is field 0 in the time-series layout and field 2 by
                // parameter. The value is P1's field 2 in the time-series layout and field 3 by
                // parameter.
                const int step = timeSeries ? 0 : 2;
                const int value = timeSeries ? 2 : 3;
                if (timeSeries)
                    row("DEL inside a value, deep", withLastField(deep, value, "1\x7F" "5"));
                else
                    row("DEL inside a parameter id, deep", withLastField(deep, 0, "P\x7F" "2"));
                row("vertical tab after a time step, deep", withLastField(deep, step, "%1\v"));
                row("form feed before a time step, deep", withLastField(deep, step, "\f%1"));
                row("end-of-file mark before a time step, deep", withLastField(deep, step, "\x1A%1"));
                row("ESC inside a value, deep", withLastField(deep, value, "1\x1B" "5"));
                row("NUL inside a value, deep", withLastField(deep, value, QStringLiteral("1") + QChar(0) + "5"));
                // The mark comes just before the final CRLF, not as the last byte, so the file is
                // refused. textFilesImported shows the last-byte case is accepted.
                row("end-of-file mark before the last line break", crLfLines(deep).chopped(2) + "\x1A\r\n");
            }
    }

    // A file that is not text, wherever the byte that makes it so stands, is
    // refused with the importers' text before anything is staged: no loader
    // files are written and no loader runs, no staging table is made, nothing
    // is stored, and no box points at a log.
    void binaryFileRefused()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, timeSeries);
        QFETCH(QByteArray, bytes);
        BaselineFixture x;
        OPEN_BASELINE(x, engine);
        const QString path = x.bytesFile(bytes);
        QVERIFY(!path.isEmpty());
        x.click(timeSeries, path);
        // The one box names the file and is the same text for every kind of bad byte and for both
        // layouts.
        QCOMPARE(x.boxes(), QStringList{QStringLiteral("The file %1 is not a text file of the expected layout "
                                                       "(comma-separated values under a header line).")
                                            .arg(path)});
        QCOMPARE(x.dialogs.entries().last().title, QStringLiteral("Import Baseline Data"));
        // Only the lock file is made. No control file, batch file, log or bad file exists, so no
        // loader ran.
        QCOMPARE(QDir(x.dir->path()).entryList({"loader.*"}, QDir::Files), QStringList{"loader.lock"});
        QVERIFY(!tableExists(x.db, "BASELINE_DATA_TEMP") && !tableExists(x.db, "BASELINE_DATA_TSTEMP"));
        QCOMPARE(x.baselineRows(), 0);
    }

    // Text beyond ASCII and the old end-of-file mark as the last byte pass the
    // text check and are imported whole.
    void textFilesImported_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("timeSeries");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("value"); // a SAMPLE_VALUE stored as written; empty: none
        // Degree, micro, en dash and euro signs, each of which takes more than one byte in UTF-8.
        const QString units = QStringLiteral("18.3 \u00B0C \u00B5S/cm \u2013 \u20AC");
        for (const Engine engine : test::engines())
            for (const bool timeSeries : {false, true}) {
                const QStringList deep = deepLines(timeSeries);
                const auto row = [&](const char* kind, const QByteArray& bytes, const QString& value) {
                    QTest::addRow("%s, %s: %s", qPrintable(test::engineName(engine)),
                                  timeSeries ? "time-series" : "by parameter", kind)
                        << engine << timeSeries << bytes << value;
                };
                // Replaces the value in the last line with the units text, which must be stored
                // exactly as written.
                row("UTF-8 beyond ASCII, deep", withLastField(deep, timeSeries ? 2 : 3, units), units);
                row("end-of-file mark as the last byte", crLfLines(deep) + "\x1A", QString());
            }
    }
    void textFilesImported()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, timeSeries);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, value);
        BaselineFixture x;
        OPEN_BASELINE(x, engine);
        x.click(timeSeries, x.bytesFile(bytes));
        // Both layouts report 2000, the number of lines.
        QCOMPARE(x.boxes().value(x.boxes().size() - 1), QStringLiteral("2000 rows imported."));
        // The time-series file stores 2000 lines × 2 parameters = 4000 rows; the by-parameter file
        // stores 2000.
        QCOMPARE(x.baselineRows(), timeSeries ? 4000 : 2000);
        if (!value.isEmpty())
            QCOMPARE(test::firstColumn(x.db, "SELECT SAMPLE_VALUE FROM BASELINE_DATA WHERE SAMPLE_VALUE LIKE ?",
                                       {QStringLiteral("%\u00B0C%")}),
                     QStringList{value});
    }

    void loaderRefusesNul_data() { test::addEngineRows(); }

    // The loader's own guard, for a file that changed after the text check: a
    // NUL (which SQLite would store and PostgreSQL refuses) is rejected alike
    // on both engines with its line named, and nothing is staged.
    void loaderRefusesNul()
    {
        QFETCH(Engine, engine);
        BaselineFixture x;
        OPEN_BASELINE(x, engine);
        // The loader is run directly on a table of the test's own, not through the import.
        QVERIFY(x.db.exec("CREATE TABLE LOAD_TEST (A VARCHAR(10), B VARCHAR(10))"));
        const QString data = x.bytesFile(QByteArray("A,B\nx,y\nz,N") + '\0' + QByteArray("L\nw,v\n"), "data.csv");
        QVERIFY(!data.isEmpty());
        QVERIFY(CreateSQLLoaderFile(x.dialogs, x.dir->path(), "loader.ctl", data, "LOAD_TEST", "(A, B)", 1));
        QProcess loader;
        x.startLoader(loader);
        QVERIFY(loader.waitForFinished(30000));
        QCOMPARE(loader.exitCode(), 3);
        const QByteArray log = readAll(x.dir->filePath("loader.log"));
        QVERIFY2(log.contains("(line 3): Rejected - column B: the text holds a NUL byte."), log.constData());
        QCOMPARE(test::scalar(x.db, "SELECT COUNT(*) FROM LOAD_TEST"), 0);
    }

    // The loader writes its log as it goes: one stopped while it waits for
    // its data has already said what it was loading.
    void stoppedLoaderLeavesItsLog()
    {
        BaselineFixture x;
        OPEN_BASELINE(x, Engine::SQLite);
        QVERIFY(x.db.exec("CREATE TABLE LOAD_TEST (A VARCHAR(10))"));
        const QString data = x.dir->filePath("data.csv");
        // A FIFO as the data file blocks the loader until something writes to it. The skip count
        // is 0 since there is no header.
        QCOMPARE(mkfifo(QFile::encodeName(data).constData(), 0600), 0);
        QVERIFY(CreateSQLLoaderFile(x.dialogs, x.dir->path(), "loader.ctl", data, "LOAD_TEST", "(A)", 0));
        QProcess loader;
        x.startLoader(loader);
        // The loader opens the data for reading once it has read its control file and the table.
        int writer = -1;
        // Opening a FIFO for writing without blocking fails until a reader has it open, so this
        // polls until the loader is reading.
        QVERIFY(QTest::qWaitFor([&] { return (writer = ::open(QFile::encodeName(data).constData(), O_WRONLY | O_NONBLOCK)) >= 0; },
                                60000));
        QVERIFY(::write(writer, "one\n", 4) == 4);
        loader.kill();
        QVERIFY(loader.waitForFinished(60000));
        ::close(writer);
        const QByteArray log = readAll(x.dir->filePath("loader.log"));
        // The log already holds the data file and the column lines, even though the loader was
        // killed mid-read.
        QVERIFY2(log.contains("Data File:      " + QFile::encodeName(data) + "\n") && log.contains("Columns:        A\n"),
                 log.constData());
    }

    // A disk that fills up under the control or the batch file: each box names
    // the file and gives the system's text; the files of those names from
    // before stay as they were, and no part of the new ones is left.
    void loaderFilesUnderAFileSizeLimit_data()
    {
        QTest::addColumn<bool>("older");
        QTest::newRow("no older files") << false;
        QTest::newRow("older files") << true;
    }
    void loaderFilesUnderAFileSizeLimit()
    {
        QFETCH(bool, older);
        auto dir = test::tempDir();
        RecordingDialogs dialogs;
        // A folder name of 120 characters makes the batch file's cd line longer than the 64-byte
        // limit.
        const QString longFolder = dir->filePath(QString(120, 'f'));
        QVERIFY(QDir().mkdir(longFolder));
        const QString controlPath = dir->filePath("loader.ctl");
        const QString batchPath = dir->filePath("loader.bat");
        const QByteArray olderControl = "load data\r\n infile '/d/older.csv'\r\n";
        const QByteArray olderBatch = "vestra_loader control=older.ctl\r\n";
        // The older files are written before the limit applies.
        if (older) {
            for (const auto& [path, bytes] : {std::pair{controlPath, olderControl}, std::pair{batchPath, olderBatch}}) {
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
            }
        }
        bool control = true;
        bool batch = true;
        {
            // Files of this process may not grow past 64 bytes while this scope lasts.
            struct rlimit previous {};
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
            // With SIGXFSZ ignored, a write past the limit fails with "File too large" instead of
            // ending the test process.
            const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
            // Only the soft limit is lowered, so the guard can raise it back.
            const struct rlimit small{64, previous.rlim_max};
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
            // Restores the limit and the signal when the scope ends, before the checks below.
            const auto restore = qScopeGuard([&] {
                setrlimit(RLIMIT_FSIZE, &previous);
                std::signal(SIGXFSZ, previousSignal);
            });
            control = CreateSQLLoaderFile(dialogs, dir->path(), "loader.ctl", "/d/b.csv", "VESTRA.BASELINE_DATA_TEMP",
                                          "(PARAMETER_ID, EVENT_STATUS, TIME_STEP, SAMPLE_VALUE, SAMPLE_QUALITY)", 1);
            batch = CreateBatchLoadFile(dialogs, longFolder, "loader.ctl", batchPath);
        }
        QVERIFY(!control);
        QVERIFY(!batch);
        const QList<RecordingDialogs::Entry> boxes = dialogs.entries();
        // One box for each failed file, in the order they were written.
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0].title, QStringLiteral("Error creating SQL Loader file!"));
        QCOMPARE(boxes[0].text, "Could not write " + controlPath + ": File too large");
        QCOMPARE(boxes[1].title, QStringLiteral("Error creating batch file!"));
        QCOMPARE(boxes[1].text, "Could not write " + batchPath + ": File too large");
        // Neither a cut file nor a temporary one is left.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden),
                 older ? QStringList({"loader.bat", "loader.ctl"}) : QStringList());
        if (older) {
            QCOMPARE(readAll(controlPath), olderControl);
            QCOMPARE(readAll(batchPath), olderBatch);
        }
    }

    // A loader that cannot write its log or its bad file whole (here: a
    // file-size limit) removes the part, stages nothing and says why; the
    // import's box gives the reason, in the words of every writer, and points
    // at the log only when that is whole.
    void loaderOwnFilesUnderAFileSizeLimit_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("file");
        for (Engine engine : test::engines()) {
            QTest::addRow("log %s", qPrintable(test::engineName(engine))) << engine << "loader.log";
            QTest::addRow("bad file %s", qPrintable(test::engineName(engine))) << engine << "loader.bad";
        }
    }
    void loaderOwnFilesUnderAFileSizeLimit()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, file);
        BaselineFixture x;
        OPEN_BASELINE(x, engine);
        const QString wrapper = x.dir->filePath("limited_loader");
        {
            QFile script(wrapper);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // The wrapper ignores the file-size signal and limits the size of the files it writes
            // before starting the real loader with the same arguments.
            script.write("#!/bin/sh\ntrap '' XFSZ\nulimit -f 2\nexec \"" + QFile::encodeName(test::toolPath(kLoaderName))
                         + "\" \"$@\"\n");
            script.close();
            QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
        }
        const QByteArray previous = qgetenv("VESTRA_LOADER");
        qputenv("VESTRA_LOADER", QFile::encodeName(wrapper));
        // Puts the old loader path back however the test ends.
        const auto restore = qScopeGuard([&] { qputenv("VESTRA_LOADER", previous); });
        QStringList lines{"ID,STATUS,TIME,VALUE,QUALITY"};
        if (file == "loader.log") {
            // Every line has a field too many: each one's rejection lengthens the log.
            for (int i = 0; i < 40; ++i)
                lines << QStringLiteral("P1,0,%1,%2,Normal,extra").arg(stamp(i * 15)).arg(i);
        } else {
            // One rejected line, longer than the limit: the log stays short.
            lines << QStringLiteral("P1,0,%1,1,Normal,%2").arg(stamp(0), QString(3000, 'x'));
        }
        x.click(false, x.file(lines));
        // The box gives the file that could not be written, with the system's text.
        QStringList boxes{"No Baseline Data Imported!  Could not write " + x.dir->filePath(file) + ": File too large"};
        if (file == "loader.bad")
            boxes << x.logBox(); // the log itself is whole
        QCOMPARE(x.boxes(), boxes);
        QCOMPARE(x.baselineRows(), 0);
        const QStringList left = QDir(x.dir->path()).entryList({"loader.*"}, QDir::Files | QDir::Hidden);
        // The cut file is removed. Only the whole log stays behind.
        QCOMPARE(left, file == "loader.log" ? QStringList({"loader.bat", "loader.ctl", "loader.lock"})
                                            : QStringList({"loader.bat", "loader.ctl", "loader.lock", "loader.log"}));
    }

    void noLoader()
    {
        BaselineFixture x;
        OPEN_BASELINE(x, Engine::SQLite);
        // A loader path where no file exists makes the batch file fail.
        qputenv("VESTRA_LOADER", x.dir->filePath("missing_loader").toLocal8Bit());
        x.click(false, x.file(byParameterLines(2, {"P1"})));
        // The only box is the error; no log box and no count follow.
        QCOMPARE(x.boxes(), (QStringList{"Error executing loader batch file!"}));
    }

    void cancelledDialogue()
    {
        BaselineFixture x;
        OPEN_BASELINE(x, Engine::SQLite);
        // First run: Cancel at the layout question. Second run: Yes, then Cancel at the format
        // question.
        x.dialogs.answer(Answer::Cancel);
        BaselineDataImportClick(x.ctx, x.host);
        x.dialogs.answer(Answer::Yes);
        x.dialogs.answer(Answer::Cancel);
        BaselineDataImportClick(x.ctx, x.host);
        // Three questions in all: the layout question twice, then the format question at index 2.
        QCOMPARE(x.dialogs.messages().size(), 3);
        QCOMPARE(x.dialogs.entries().at(2).text,
                 QStringLiteral("The user must validate that baseline data is in correct format (/TIME_STEP, "
                                "EVENT_STATUS, (PARAMETER_ID), (PARAMETER_ID, etc.).  Continue?"));
    }
};

VESTRA_TEST_MAIN_IN_PARTS(TestBaselineImport)
#include "test_baseline_import.moc"
