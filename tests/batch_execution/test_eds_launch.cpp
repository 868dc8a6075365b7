// The configuration file and the launch of an EDS tool.

#include "batch_execution/eds_launch.h"
#include "batch_execution/status_line.h"
#include "support/batch_fixture.h"
#include "support/write_limit.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

using namespace vestra;

namespace {

// A missing or unreadable file reads as "<missing>", so a file that is not there can never pass
// for an empty one.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// An executable stand-in for a tool: a script that records its working folder
// and the database it was given, then ends.
QString writeTool(const QString& folder, const QString& name)
{
    // The folder chain is created first; an empty path comes back if the script cannot be opened
    // for writing.
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // The script writes started.tmp and then renames it, so a test that polls for started.txt
    // never reads it half written.
    f.write("#!/bin/sh\nprintf '%s\\n%s\\n' \"$(pwd)\" \"$VESTRA_DATABASE\" > started.tmp\nmv started.tmp started.txt\n");
    f.close();
    // Owner execute permission lets the launch start the script; the readme file in
    // configurationRefused lacks it.
    f.setPermissions(f.permissions() | QFile::ExeOwner);
    return path;
}

// The two folders a test tool uses, both under the library's temporary folder.
struct Tool {
    QString programFolder;
    QString dataFolder;
};

Tool useTool(test::BatchLibrary& lib, const QString& programFile)
{
    // Their common parent "eds one" holds a space, so paths in the launch file must survive
    // quoting.
    const Tool t{lib.dir->filePath(QStringLiteral("eds one/bin")), lib.dir->filePath(QStringLiteral("eds one/data/new"))};
    writeTool(t.programFolder, QStringLiteral("eds1"));
    // Each test selects the tool only through these four context fields; the data folder is not
    // created here.
    lib.ctx.currentEdsId = QStringLiteral("EDS1");
    lib.ctx.currentEdsProgramFolder = t.programFolder;
    lib.ctx.currentEdsProgramFile = programFile;
    lib.ctx.currentEdsDataFolder = t.dataFolder;
    return t;
}

} // namespace

class TestEdsLaunch : public QObject {
    Q_OBJECT

private slots:
    // The file holds exactly its three fixed lines and one per variable, CR LF
    // ended, values trimmed and never quoted; the data folder is created.
    void configurationFile()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        // The value is stored with spaces around it and a comma inside, to show trimming and that
        // no quotes are added.
        QVERIFY(lib.db.exec(QStringLiteral("INSERT INTO Application_Variables VALUES ('CFG1', 'EDS1', 'NOTE', ' a, b ')")));
        // Leaving Variable_Value out stores a null value, which the file writes as an empty field.
        QVERIFY(lib.db.exec(QStringLiteral("INSERT INTO Application_Variables (Configuration_ID, Application_ID, "
                                           "Variable_Name) VALUES ('CFG1', 'EDS1', 'EMPTY')")));
        const Tool t = useTool(lib, QStringLiteral("eds1"));
        const QString path = QDir(t.dataFolder).filePath(QStringLiteral("eds_cfg_7.csv"));
        // The last argument appears as the PollingInterval value: 0 here and 15 below.
        QVERIFY(CreateScriptFile(lib.ctx, path, QStringLiteral("CFG1"), 0));
        QByteArray lines = contents(path);
        QVERIFY(lines.startsWith("DataDirectory," + t.dataFolder.toLocal8Bit() + "\r\nPollingInterval,0\r\n"
                                 "EDS-Name,EDS1\r\n"));
        // Three fixed lines plus three variables (LEVEL from the fixture's CFG1, NOTE and EMPTY)
        // make six lines; equal counts of CR LF and LF show that no line ends with a bare LF.
        QCOMPARE(lines.count("\r\n"), 3 + 3);
        QCOMPARE(lines.count("\n"), 3 + 3);
        QVERIFY(lines.contains("\r\nLEVEL,3\r\n"));
        QVERIFY(lines.contains("\r\nNOTE,a, b\r\n"));
        QVERIFY(lines.contains("\r\nEMPTY,\r\n"));
        QVERIFY(lib.dialogs.entries().isEmpty());

        // A second execution rewrites the same file.
        QVERIFY(CreateScriptFile(lib.ctx, path, QStringLiteral("CFG1"), 15));
        QVERIFY(contents(path).contains("\r\nPollingInterval,15\r\n"));
        // Six lines again shows that the rewrite replaces the file rather than appending to it.
        QCOMPARE(contents(path).count("\r\n"), 6);
    }

    // Refusals in the order of the file's lines: what the file holds then and
    // the box shown.
    void configurationRefused_data()
    {
        // lines counts the CR LF-ended lines the file holds after the refusal: one for a
        // configuration without variables, three when the program check fails after the fixed
        // lines.
        QTest::addColumn<QString>("configuration");
        QTest::addColumn<QString>("programFile");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("box");
        QTest::newRow("no variables") << "NOCFG" << "eds1" << 1 << "Error reading EDS Configuration Data.";
        QTest::newRow("program not defined") << "CFG1" << "" << 3 << "EDS application directory or filename not defined.";
        QTest::newRow("no such program") << "CFG1" << "eds2" << 3 << "EDS application directory or executable does not exist.";
        // Text with shell syntax, a path leaving the program folder and a file without execute
        // permission are all refused with the same text as a missing program.
        QTest::newRow("shell text as program")
            << "CFG1" << "x; rm -rf ~" << 3 << "EDS application directory or executable does not exist.";
        QTest::newRow("program outside its folder")
            << "CFG1" << "../bin/eds1" << 3 << "EDS application directory or executable does not exist.";
        QTest::newRow("program not executable")
            << "CFG1" << "readme" << 3 << "EDS application directory or executable does not exist.";
    }

    void configurationRefused()
    {
        QFETCH(QString, configuration);
        QFETCH(QString, programFile);
        QFETCH(int, lines);
        QFETCH(QString, box);
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        const Tool t = useTool(lib, programFile);
        // An empty readme without execute permission lets the last row name a file that exists but
        // cannot run.
        QFile readme(QDir(t.programFolder).filePath(QStringLiteral("readme")));
        QVERIFY(readme.open(QIODevice::WriteOnly));
        readme.close();
        const QString path = QDir(t.dataFolder).filePath(QStringLiteral("eds_cfg_1.csv"));
        QVERIFY(!CreateScriptFile(lib.ctx, path, configuration, 2));
        QCOMPARE(contents(path).count("\r\n"), lines);
        QCOMPARE(lib.dialogs.messages(), QStringList{box});
        // Every refusal uses the title "Data Read Error!" and the Information icon.
        QCOMPARE(lib.dialogs.entries().at(0).title, QStringLiteral("Data Read Error!"));
        QCOMPARE(lib.dialogs.entries().at(0).icon, Icon::Information);
    }

    void unwritableConfigurationFile()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QLabel status;
        lib.ctx.systemStatus = &status;
        const Tool t = useTool(lib, QStringLiteral("eds1"));
        // A folder sits where the file should be, so opening it for writing fails.
        QVERIFY(QDir().mkpath(QDir(t.dataFolder).filePath(QStringLiteral("taken.csv"))));
        QVERIFY(!CreateScriptFile(lib.ctx, QDir(t.dataFolder).filePath(QStringLiteral("taken.csv")),
                                  QStringLiteral("CFG1"), 2));
        // Such a failure is reported on the status line, with text ending in the function name,
        // and raises no box.
        QVERIFY(status.text().endsWith(QLatin1String(" - CreateScriptFile")));
        QVERIFY(lib.dialogs.entries().isEmpty());
    }

    // The launch file is a record in shell form; the tool itself starts from
    // its program folder with the database in its environment.
    void launch()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        // The tilde and the apostrophe must reach the tool unchanged, as the check on started.txt
        // shows.
        lib.ctx.settings.Server = QStringLiteral("~/vestra's.db");
        const Tool t = useTool(lib, QStringLiteral("eds1"));
        QVERIFY(QDir().mkpath(t.dataFolder));
        const QString path = LaunchFilePath(t.dataFolder, QStringLiteral("EDS1"));
        QCOMPARE(path, t.dataFolder + QStringLiteral("/Launch_EDS1.sh"));
        QVERIFY(CreateLaunchFile(lib.ctx, path));
        // Both the folder and the program are single-quoted, and the program runs as ./eds1 from
        // that folder.
        QCOMPARE(contents(path), "cd '" + t.programFolder.toLocal8Bit() + "'\n'./eds1'\n");
        QVERIFY(CreateLaunchFile(lib.ctx, path));
        // Creating the file a second time rewrites it, so it still holds two lines.
        QCOMPARE(contents(path).count('\n'), 2);

        QVERIFY(LaunchBatchFile(lib.ctx, path));
        const QString started = QDir(t.programFolder).filePath(QStringLiteral("started.txt"));
        // The tool starts without being waited for, so the test polls for up to 60 seconds for its
        // record.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started), 60000);
        // The first line proves the tool ran in its program folder; the second shows the database
        // setting arrived in VESTRA_DATABASE with no tilde expansion or quote handling.
        QCOMPARE(contents(started), t.programFolder.toLocal8Bit() + "\n~/vestra's.db\n");
        QVERIFY(lib.dialogs.entries().isEmpty());
    }

    // A disk that fills up under the launch file: the box names the file and
    // gives the system's text; the launch file from before stays as it was and
    // no part of the new one is left.
    void launchFileOnAFullDisk()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        const Tool t = useTool(lib, QStringLiteral("eds1"));
        QVERIFY(QDir().mkpath(t.dataFolder));
        const QString path = LaunchFilePath(t.dataFolder, QStringLiteral("EDS1"));
        // The earlier launch file is written before any limit applies.
        const QByteArray older = "cd '/older/bin'\n'./eds0'\n";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(older) == older.size());
        file.close();
        bool written = true;
        {
            // The limit lives only inside this block, so the checks below run without it.
            const test::WriteLimit limit(16);
            QVERIFY(limit.isSet());
            written = CreateLaunchFile(lib.ctx, path);
        }
        QVERIFY(!written);
        // The box gives the path and the system's text for the failed write.
        QCOMPARE(lib.dialogs.messages(), QStringList{"Could not write " + path + ": File too large"});
        QCOMPARE(lib.dialogs.entries().at(0).title, QStringLiteral("Error creating batch file!"));
        QCOMPARE(contents(path), older);
        // Hidden files are listed too, so a left-over temporary file of any name would show up
        // here.
        QCOMPARE(QDir(t.dataFolder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Launch_EDS1.sh")});
    }

    void launchRefused_data()
    {
        QTest::addColumn<QString>("programFile");
        QTest::addColumn<bool>("launchFile");
        // The first row has no launch file at all; the others write one that names a program the
        // launch must refuse.
        QTest::newRow("no launch file") << "eds1" << false;
        QTest::newRow("shell text as program") << "eds1; touch started.txt" << true;
        QTest::newRow("program outside its folder") << "../bin/eds1" << true;
        // A working tool is written in sub below, so this row shows that a program in a subfolder
        // is refused even though it exists and can run.
        QTest::newRow("program in a subfolder") << "sub/eds1" << true;
    }

    void launchRefused()
    {
        QFETCH(QString, programFile);
        QFETCH(bool, launchFile);
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QLabel status;
        lib.ctx.systemStatus = &status;
        const Tool t = useTool(lib, programFile);
        writeTool(QDir(t.programFolder).filePath(QStringLiteral("sub")), QStringLiteral("eds1"));
        QVERIFY(QDir().mkpath(t.dataFolder));
        const QString path = LaunchFilePath(t.dataFolder, QStringLiteral("EDS1"));
        if (launchFile)
            QVERIFY(CreateLaunchFile(lib.ctx, path));
        QVERIFY(!LaunchBatchFile(lib.ctx, path));
        // Every refusal leaves the same text on the status line.
        QCOMPARE(status.text(), QStringLiteral("EDS application does not exist."));
        // The pause gives a wrongly started tool time to write started.txt before its absence is
        // checked.
        QTest::qWait(300);
        QVERIFY(!QFile::exists(QDir(t.programFolder).filePath(QStringLiteral("started.txt"))));
        QVERIFY(!QFile::exists(QDir(t.programFolder).filePath(QStringLiteral("sub/started.txt"))));
    }
};

QTEST_MAIN(TestEdsLaunch)
#include "test_eds_launch.moc"
