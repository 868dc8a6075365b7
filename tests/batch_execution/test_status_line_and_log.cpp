/*
 * Tests two parts of batch execution: the status line, driven by ShowSystemMessage and
 * ShowRunFailureBox through an AppContext, and WriteLogFile, which writes or reads a log file in
 * numbered modes. Each status case builds a fresh StatusLineFixture, sends its messages, then
 * checks four things: the label's caption, its palette text colour, the context's hold flag and
 * held text, and the boxes RecordingDialogs captured. Log cases work in a temporary directory and
 * compare the raw bytes read back, so CR LF endings are checked exactly. Dialogs record boxes
 * instead of showing them, so a failure can be asserted by its title, icon and text.
 */
#include "batch_execution/log_file.h"
#include "batch_execution/status_line.h"
#include "foundation/app_context.h"
#include "platform/recording_dialogs.h"
#include "support/fixtures.h"

#include <QFile>
#include <QLabel>
#include <QTest>

using namespace vestra;

namespace {

QColor textColour(QLabel& label)
{
    // Polishing first applies any pending style to the label, so the palette read next holds the
    // colour the code under test set.
    label.ensurePolished();
    return label.palette().color(QPalette::WindowText);
}

// A file that cannot be opened yields the marker "<missing>", so it never compares equal to an
// existing empty file.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// QCOMPARE on QColor matches exact values, so the label must get these pure RGB colours, not near
// shades.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);

// A context whose status line is `label`.
struct StatusLineFixture {
    RecordingDialogs dialogs;
    std::unique_ptr<QTemporaryDir> dir = test::tempDir();
    // ctx is built from dialogs and dir, so those members must stay declared above it to be
    // constructed first.
    AppContext ctx{dialogs, SettingsStore(dir->filePath(QStringLiteral("s.ini")))};
    QLabel label{QStringLiteral("System Messages Displayed Here.")};
    // Pointing systemStatus at the label is what makes ShowSystemMessage write to it.
    StatusLineFixture() { ctx.systemStatus = &label; }
};

} // namespace

class TestStatusLineAndLog : public QObject {
    Q_OBJECT

private slots:
    // Each step is "text|kind"; the caption, colour and hold after the last step.
    void statusLine_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("held");
        // The rows trace the hold rule. A BAD kind, in any letter case, shows its text in red and
        // holds it, so a later NORMAL message is dropped. A later BAD replaces it. Only a Clear
        // kind, also in any case, releases the hold; it blanks the caption but keeps red until the
        // next normal message turns it green. An empty or unknown kind acts as NORMAL.
        QTest::newRow("normal shows green") << QStringList{"Working...|NORMAL"} << "Working..." << kGreen << false;
        QTest::newRow("bad stands until clear")
            << QStringList{"Failed!|BAD", "Working...|NORMAL"} << "Failed!" << kRed << true;
        QTest::newRow("lower-case bad counts")
            << QStringList{"Failed!|bad", "Working...|NORMAL"} << "Failed!" << kRed << true;
        QTest::newRow("bad replaces bad") << QStringList{"One|BAD", "Two|BAD"} << "Two" << kRed << true;
        QTest::newRow("clear after red keeps the colour")
            << QStringList{"Failed!|BAD", "|Clear"} << "" << kRed << false;
        QTest::newRow("normal after clear is green again")
            << QStringList{"Failed!|BAD", "|clear", "Next|NORMAL"} << "Next" << kGreen << false;
        QTest::newRow("an empty kind is normal") << QStringList{"Failed!|BAD", "Dropped|"} << "Failed!" << kRed
                                                 << true;
        QTest::newRow("other kinds are normal") << QStringList{"Shown|INFO"} << "Shown" << kGreen << false;
    }

    void statusLine()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, caption);
        QFETCH(QColor, colour);
        QFETCH(bool, held);
        StatusLineFixture f;
        for (const QString& step : steps)
            ShowSystemMessage(f.ctx, step.section(QLatin1Char('|'), 0, 0), step.section(QLatin1Char('|'), 1));
        QCOMPARE(f.label.text(), caption);
        QCOMPARE(textColour(f.label), colour);
        QCOMPARE(f.ctx.statusHold, held);
        // Status messages never raise a box, whatever their kind.
        QVERIFY(f.dialogs.entries().isEmpty());
    }

    // The status line holds one line: a text of several (a server's error
    // with its detail) shows its first there, and the held text is the whole.
    void severalLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::newRow("red") << "relation missing\nDETAIL: none" << "BAD" << "relation missing";
        // The caption cuts at the first line break for LF and for CR LF alike, so no trailing CR
        // is left in it.
        QTest::newRow("red, CR LF") << "relation missing\r\nDETAIL: none" << "BAD" << "relation missing";
        QTest::newRow("green") << "Working...\nstep 2" << "NORMAL" << "Working...";
    }

    void severalLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        StatusLineFixture f;
        ShowSystemMessage(f.ctx, text, kind);
        QCOMPARE(f.label.text(), caption);
        // The full multi-line text is kept in statusHeldText only when the message set the hold,
        // as in the BAD rows; the NORMAL row leaves it empty.
        QCOMPARE(f.ctx.statusHeldText, f.ctx.statusHold ? text : QString());
    }

    // A box that ends a run goes red as well only while a batch executes, and
    // then not over a red text that the step under way showed already.
    void runFailureBox_data()
    {
        QTest::addColumn<bool>("executing");
        QTest::addColumn<QString>("earlier"); // a red text of the step before the box
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QString>("caption");
        // Outside an execution the box only shows, and the green "Ready" stays unheld. During one,
        // the caption becomes the status text when one is given, or else the box's text, red and
        // held. A red text the current step already showed stays in place.
        QTest::newRow("outside an execution") << false << "" << "" << "Ready";
        QTest::newRow("outside an execution, with a status text") << false << "" << "Disk full" << "Ready";
        QTest::newRow("during an execution") << true << "" << "" << "Could not write x: disk full";
        QTest::newRow("during an execution, with a status text") << true << "" << "Disk full" << "Disk full";
        QTest::newRow("after the step's own red text") << true << "Tool failed" << "" << "Tool failed";
    }

    void runFailureBox()
    {
        QFETCH(bool, executing);
        QFETCH(QString, earlier);
        QFETCH(QString, statusText);
        QFETCH(QString, caption);
        StatusLineFixture f;
        // A green, unheld "Ready" gives a baseline that shows whether the box changed the line.
        ShowSystemMessage(f.ctx, QStringLiteral("Ready"), QStringLiteral("NORMAL"));
        f.ctx.batchExecuting = executing;
        // Marks the start of the step: an earlier red text is shown after this snapshot, so it
        // counts as the step's own.
        f.ctx.statusBadTextsAtStep = f.ctx.statusBadTexts;
        if (!earlier.isEmpty())
            ShowSystemMessage(f.ctx, earlier, QStringLiteral("BAD"));
        ShowRunFailureBox(f.ctx, QStringLiteral("Could not write x: disk full"),
                          QStringLiteral("Error creating batch file!"), statusText, Icon::Exclamation);
        // The box is recorded exactly once, with its own text, title and icon, whether or not the
        // status line changes.
        QCOMPARE(f.dialogs.entries().size(), 1);
        QCOMPARE(f.dialogs.entries()[0].text, QStringLiteral("Could not write x: disk full"));
        QCOMPARE(f.dialogs.entries()[0].title, QStringLiteral("Error creating batch file!"));
        QCOMPARE(f.dialogs.entries()[0].icon, Icon::Exclamation);
        QCOMPARE(f.label.text(), caption);
        QCOMPARE(textColour(f.label), caption == QLatin1String("Ready") ? kGreen : kRed);
        QCOMPARE(f.ctx.statusHold, caption != QLatin1String("Ready"));
    }

    void logFileModes()
    {
        RecordingDialogs dialogs;
        auto dir = test::tempDir();
        const QString path = dir->filePath(QStringLiteral("Batch-B1.txt"));

        // Mode 1 creates or empties the file and ignores its text, mode 3 appends the text plus CR
        // LF, and a successful write returns the path.
        QCOMPARE(WriteLogFile(dialogs, QStringLiteral("ignored"), 1, path), path);
        QCOMPARE(contents(path), QByteArray());
        QCOMPARE(WriteLogFile(dialogs, QStringLiteral("a"), 3, path), path);
        QCOMPARE(WriteLogFile(dialogs, QStringLiteral("b"), 3, path), path);
        QCOMPARE(contents(path), QByteArray("a\r\nb\r\n"));
        // Mode 2 writes nothing and returns the first line, "a", without its CR LF.
        QCOMPARE(WriteLogFile(dialogs, QString(), 2, path), QStringLiteral("a"));
        // Mode 4 appends too; with an empty text it adds a bare CR LF.
        QCOMPARE(WriteLogFile(dialogs, QString(), 4, path), path);
        QCOMPARE(contents(path), QByteArray("a\r\nb\r\n\r\n"));
        // Modes outside 1 to 4 return an empty string, leave the file unchanged and show no box,
        // as the check on entries below confirms.
        QCOMPARE(WriteLogFile(dialogs, QStringLiteral("x"), 5, path), QString());
        QCOMPARE(WriteLogFile(dialogs, QStringLiteral("x"), 0, path), QString());
        QCOMPARE(contents(path), QByteArray("a\r\nb\r\n\r\n"));
        // Mode 1 on a file with content leaves it empty.
        QCOMPARE(WriteLogFile(dialogs, QString(), 1, path), path);
        QCOMPARE(contents(path), QByteArray());
        QVERIFY(dialogs.entries().isEmpty());

        // Mode 3 on a missing file creates it holding one line.
        const QString fresh = dir->filePath(QStringLiteral("EventLog201303030905.txt"));
        // Unlike mode 4, mode 3 creates a missing file before appending.
        QCOMPARE(WriteLogFile(dialogs, QStringLiteral("No System Information"), 3, fresh), fresh);
        QCOMPARE(contents(fresh), QByteArray("No System Information\r\n"));
    }

    // A text of several lines (a server's error with its detail lines) goes
    // in as those lines, each ended by CR LF.
    void logFileEntries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("one line") << "Run ID: 9" << QByteArray("Run ID: 9\r\n");
        // An empty text still writes one bare CR LF; each inner LF becomes CR LF, and an existing
        // CR LF is not doubled.
        QTest::newRow("empty") << "" << QByteArray("\r\n");
        QTest::newRow("lines") << "Error: relation missing\nDETAIL: none\nHINT: ask"
                               << QByteArray("Error: relation missing\r\nDETAIL: none\r\nHINT: ask\r\n");
        QTest::newRow("lines ended by CR LF") << "Error: one\r\ntwo" << QByteArray("Error: one\r\ntwo\r\n");
    }

    void logFileEntries()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        RecordingDialogs dialogs;
        auto dir = test::tempDir();
        const QString path = dir->filePath(QStringLiteral("Batch-B1.txt"));
        // Writing a first line means each row checks that its entry is appended after existing
        // content, not written over it.
        QCOMPARE(WriteLogFile(dialogs, QStringLiteral("Submitted"), 3, path), path);
        QCOMPARE(WriteLogFile(dialogs, text, 3, path), path);
        QCOMPARE(contents(path), QByteArray("Submitted\r\n") + written);
    }

    void logFileFailures_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");
        // Modes 1 and 3 create files, so they fail only when the folder is missing. Modes 2 and 4
        // fail on a missing file, because they need one to read or append to.
        QTest::newRow("append into a missing folder") << 3 << "no-such-folder/Batch-B1.txt";
        QTest::newRow("create in a missing folder") << 1 << "no-such-folder/Batch-B1.txt";
        QTest::newRow("append to a missing file") << 4 << "missing.txt";
        QTest::newRow("first line of a missing file") << 2 << "missing.txt";
    }

    void logFileFailures()
    {
        QFETCH(int, mode);
        QFETCH(QString, name);
        RecordingDialogs dialogs;
        auto dir = test::tempDir();
        const QString path = dir->filePath(name);
        QCOMPARE(WriteLogFile(dialogs, QStringLiteral("line"), qint16(mode), path), QString());
        // Each failure returns an empty string and raises exactly one Information box titled
        // "Write Log File", with some text.
        QCOMPARE(dialogs.entries().size(), 1);
        QCOMPARE(dialogs.entries()[0].title, QStringLiteral("Write Log File"));
        QCOMPARE(dialogs.entries()[0].icon, Icon::Information);
        QVERIFY(!dialogs.entries()[0].text.isEmpty());
        // A failure creates nothing, neither the file nor the missing folder.
        QVERIFY(!QFile::exists(path));
        QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("no-such-folder"))));
    }
};

QTEST_MAIN(TestStatusLineAndLog)
#include "test_status_line_and_log.moc"
