/*
 * Tests `ExportSamples`, which writes `Baseline_Data` as a CSV grid: a TIME_STEP column, one
 * column per parameter, and one row per time step with an empty cell where a parameter has no
 * sample. Row labels start at the first sample's wall-clock time and advance by the interval
 * argument once per row, rather than showing each sample's own time. The first label is written
 * with "AM"/"PM" and later ones with "am"/"pm". A success shows "DONE" and puts the last label in
 * the status label. The failure rows check the message, the box title and which file is left
 * behind.
 */
#include "export_manager/sample_grid.h"
#include "export_fixture.h"
#include "support/window_statements.h"
#include "support/write_limit.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

using namespace vestra;
using namespace vestra::test;

namespace {

// 15-minute data of two locations: P_CL and P_PH (none at 12:15) of L1, P_Q of
// another location at 12:15 only.
bool seedGrid(Database& db)
{
    // The fixture's baseline rows are cleared so the grid holds only the rows below. P_Q is added
    // as a parameter so its samples get a column.
    bool ok = db.exec("DELETE FROM Baseline_Data")
        && db.exec("INSERT INTO Parameters (Parameter_ID, Parameter_Name, Parameter_Type_ID) VALUES ('P_Q', 'Q', 'CL')");
    const struct {
        int minute;
        const char* parameter;
        // Samples fall at 00:00, 00:15 and 00:30; P_PH has none at 00:15 and P_Q has one only
        // there, which gives the empty cells in the expected grid.
        const char* value;
    } rows[] = {{0, "P_CL", "1"}, {0, "P_PH", "7"}, {15, "P_CL", "2"}, {15, "P_Q", "5"}, {30, "P_PH", "7.2"},
                {30, "P_CL", "3"}};
    for (const auto& r : rows)
        ok = ok && db.exec("INSERT INTO Baseline_Data (Parameter_ID, Time_Step, Sample_Value) VALUES (?, ?, ?)",
                           {QString::fromLatin1(r.parameter), at(7, 0, r.minute), QString::fromLatin1(r.value)});
    return ok;
}

} // namespace

class TestSampleGrid : public QObject {
    Q_OBJECT

private slots:
    void grid_data() { addEngineRows(); }
    void grid()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY(seedGrid(lib.db));
        QLabel status;
        lib.ctx.systemStatus = &status;
        const QString path = lib.dir->filePath("grid.csv");
        // The interval is text, and "5" minutes is deliberately not the 15-minute spacing of the
        // data.
        QVERIFY(ExportSamples(lib.ctx, path, "5"));
        QCOMPARE(lib.dialogs.messages(), QStringList{"DONE"});
        // Worked trace: the three steps 00:00, 00:15 and 00:30 with interval 5 are labelled 12:00
        // AM, 12:05 am and 12:10 am, not by their stored times.
        QCOMPARE(fileBytes(path), crlfLines({"TIME_STEP,P_CL,P_PH,P_Q", "03/07/2010 12:00 AM,1,7,",
                                             "03/07/2010 12:05 am,2,,5", "03/07/2010 12:10 am,3,7.2,"}));
        // The status label ends on the last row's label.
        QCOMPARE(status.text(), QStringLiteral("03/07/2010 12:10 am"));
    }

    void labelsAcrossClockChange_data() { addEngineRows(); }

    // The labels count polling steps on the wall clock, also through the hour
    // that New York (03/09/2008) and London (03/30/2008) skip in spring.
    void labelsAcrossClockChange()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY(lib.db.exec("DELETE FROM Baseline_Data"));
        // Minutes 75, 105 and 135 give wall-clock samples at 01:15, 01:45 and 02:15 on each of the
        // two days, six steps in all.
        for (const QDate day : {QDate(2008, 3, 9), QDate(2008, 3, 30)})
            for (int minute = 75; minute <= 135; minute += 30)
                QVERIFY(lib.db.exec("INSERT INTO Baseline_Data (Parameter_ID, Time_Step, Sample_Value) VALUES ('P_CL', ?, '1')",
                                    {wallClockTime(day, QTime(0, 0).addSecs(minute * 60))}));
        const QString path = lib.dir->filePath("grid.csv");
        QVERIFY(ExportSamples(lib.ctx, path, "30"));
        // With interval 30 the six steps are labelled from 01:15 AM to 03:45 am, all dated from
        // the first sample. This includes 02:15 and 02:45 on the New York change day.
        QCOMPARE(fileBytes(path), crlfLines({"TIME_STEP,P_CL", "03/09/2008 01:15 AM,1", "03/09/2008 01:45 am,1",
                                             "03/09/2008 02:15 am,1", "03/09/2008 02:45 am,1", "03/09/2008 03:15 am,1",
                                             "03/09/2008 03:45 am,1"}));
    }

    // A failure leaves the grid of that name from before as it was, and no
    // part of the new one; without samples the grid is its header alone.
    void failures_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<int>("sizeLimit"); // 0: none
        QTest::addColumn<bool>("older");    // a grid of that name from before
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("lines"); // none: no new file is left
        // With no samples the export still fails, but a header-only grid is expected, replacing
        // any older grid.
        QTest::newRow("no data") << true << "5" << 0 << false << "No Sample Data!" << QStringList{"TIME_STEP"};
        QTest::newRow("no data, older grid") << true << "5" << 0 << true << "No Sample Data!" << QStringList{"TIME_STEP"};
        QTest::newRow("interval not a number") << false << "five" << 0 << false
                                               << "The interval must be a whole number of minutes: \"five\"."
                                               << QStringList();
        QTest::newRow("interval not a number, older grid")
            << false << "five" << 0 << true << "The interval must be a whole number of minutes: \"five\"."
            << QStringList();
        // A 40-byte cap breaks the write partway through; `%1` is filled in with the file's path
        // when the message is compared.
        QTest::newRow("full disk") << false << "5" << 40 << false << "Could not write %1: File too large" << QStringList();
        QTest::newRow("full disk, older grid")
            << false << "5" << 40 << true << "Could not write %1: File too large" << QStringList();
    }
    void failures()
    {
        QFETCH(bool, empty);
        QFETCH(QString, interval);
        QFETCH(int, sizeLimit);
        QFETCH(bool, older);
        QFETCH(QString, message);
        QFETCH(QStringList, lines);
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QVERIFY(seedGrid(lib.db));
        if (empty)
            QVERIFY(lib.db.exec("DELETE FROM Baseline_Data"));
        const QString path = lib.dir->filePath("grid.csv");
        const QByteArray olderGrid = crlfLines({"TIME_STEP,P_OLD", "01/01/2009 12:00 AM,9", "01/01/2009 12:05 am,8"});
        if (older) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(olderGrid) == olderGrid.size());
        }
        bool written = true;
        {
            // Optional, so that a limit exists only for the rows that set one. It is scoped to end
            // before the file checks.
            std::optional<WriteLimit> limit;
            if (sizeLimit > 0)
                QVERIFY(limit.emplace(sizeLimit).isSet());
            written = ExportSamples(lib.ctx, path, interval);
        }
        QVERIFY(!written);
        QCOMPARE(lib.dialogs.messages(), QStringList{message.contains("%1") ? message.arg(path) : message});
        QCOMPARE(lib.dialogs.entries().first().title, QStringLiteral("ExportSamples"));
        // The expected bytes are the header-only grid, otherwise the older grid, otherwise the
        // text `fileBytes` gives for a missing file.
        QCOMPARE(fileBytes(path),
                 !lines.isEmpty() ? crlfLines(lines) : older ? olderGrid : QByteArray("<missing>"));
        // The pattern with hidden files catches any partial or temporary grid file left next to
        // grid.csv.
        QCOMPARE(QDir(lib.dir->path()).entryList({"grid*"}, QDir::Files | QDir::Hidden),
                 lines.isEmpty() && !older ? QStringList() : QStringList{"grid.csv"});
    }

    void windowStatementsAtEveryYield_data() { addEngineRows(); }
    // The grid lets window events run after every row and line: what a window
    // reads and writes meanwhile leaves the file as a lone export writes it.
    void windowStatementsAtEveryYield()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY(seedGrid(lib.db));
        const QString path = lib.dir->filePath("grid.csv");
        QVERIFY(ExportSamples(lib.ctx, path, "5"));
        // A first export with no window running gives the reference bytes.
        const QByteArray alone = fileBytes(path);
        {
            WindowStatements window(lib.db);
            QVERIFY(ExportSamples(lib.ctx, path, "5"));
            // A lower bound on the yields, so the window's statements really ran during the
            // export.
            QVERIFY(window.yields >= 6);
        }
        QCOMPARE(lib.dialogs.messages(), QStringList({"DONE", "DONE"}));
        QCOMPARE(fileBytes(path), alone);
    }
};

QTEST_MAIN(TestSampleGrid)
#include "test_sample_grid.moc"
