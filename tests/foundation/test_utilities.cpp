/*
 * Tests the general utilities: splitting and joining paths, making ids usable as file names,
 * checking a folder for visible files, creating nested directories, the file and folder dialogs, a
 * restartable tokenizer, substring counting, running programs with a timeout, pausing while
 * yielding to events, and centring a window. Dialogs go through RecordingDialogs, which answers
 * with what reply() set and lists what was shown in entries(), so tests read titles, texts, icons
 * and buttons from it. Filesystem tests work in a fresh folder from test::tempDir or a temporary
 * folder under /tmp. Yields are counted by replacing the yield hook for the life of a
 * YieldCounter.
 */
#include "foundation/utilities.h"
#include "platform/event_yield.h"
#include "platform/recording_dialogs.h"
#include "support/fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScreen>
#include <QTest>
#include <QUuid>
#include <QWidget>

using namespace vestra;

namespace {

// Creates the file if it is missing and reports whether it could be opened for writing. The file
// closes when f goes out of scope.
bool touch(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

// Counts the yields of the code under test; restores the default hook when done.
struct YieldCounter {
    int count = 0;
    // The hook captures this, so the counter must stay alive and in place for as long as the hook
    // is installed.
    YieldCounter()
    {
        setYieldHook([this] { ++count; });
    }
    // An empty function puts the default hook back. Two counters alive at once would replace each
    // other's hook, and the first to end would clear both.
    ~YieldCounter() { setYieldHook({}); }
};

} // namespace

class TestUtilities : public QObject {
    Q_OBJECT

private slots:
    // The name is what follows the last slash and the folder is what precedes it. A slash in the
    // first place gives an empty folder, not a root, and a trailing slash gives an empty name.
    void pathParts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("folder");
        QTest::newRow("folder and file") << "C:/data/file.csv" << "file.csv" << "C:/data";
        QTest::newRow("drive and file") << "C:/file.csv" << "file.csv" << "C:";
        QTest::newRow("absolute path") << "/home/analyst/a.csv" << "a.csv" << "/home/analyst";
        QTest::newRow("no separator") << "file.csv" << "file.csv" << "";
        QTest::newRow("separator only in first place") << "/file.csv" << "file.csv" << "";
        QTest::newRow("ending in a separator") << "C:/data/" << "" << "C:/data";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("one character") << "x" << "x" << "";
    }

    void pathParts()
    {
        QFETCH(QString, path);
        QFETCH(QString, fileName);
        QFETCH(QString, folder);
        QCOMPARE(FileNamePart(path), fileName);
        QCOMPARE(FolderPart(path), folder);
    }

    void joinPath_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("joined");
        QTest::newRow("separator added") << "C:/out" << "a.csv" << "C:/out/a.csv";
        QTest::newRow("folder ends in separator") << "C:/out/" << "a.csv" << "C:/out/a.csv";
        // A bare drive ending in a colon gets no separator, so the name follows the colon
        // directly. An empty folder yields the name alone.
        QTest::newRow("drive") << "C:" << "a.csv" << "C:a.csv";
        QTest::newRow("empty folder") << "" << "a.csv" << "a.csv";
        QTest::newRow("root") << "/" << "a.csv" << "/a.csv";
    }

    void joinPath()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, joined);
        QCOMPARE(JoinPath(folder, name), joined);
    }

    // Ids that need no change keep their names; the others are told apart by a
    // mark of the id itself (the SHA-1 of its UTF-8 form, the same everywhere).
    void fileNameSafe_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("safe");
        QTest::newRow("digits") << "37" << "37";
        QTest::newRow("kept characters") << "Run 1-2_3.x" << "Run 1-2_3.x";
        QTest::newRow("letters beyond ASCII") << "Größe" << "Größe";
        QTest::newRow("underscore as typed") << "1_2" << "1_2";
        // Each unsafe character becomes an underscore, and a mark of the whole id follows a tilde.
        // So ids with a slash, a semicolon or a backslash in the middle all start with 1_2 yet
        // differ, and none collides with an id typed as 1_2.
        QTest::newRow("slash") << "1/2" << "1_2~ee2caa07";
        QTest::newRow("semicolon") << "1;2" << "1_2~76b2a6ed";
        QTest::newRow("backslash") << "1\\2" << "1_2~4101677d";
        // Dots are kept, but with every slash, backslash, colon and asterisk replaced, the result
        // names no folder to climb into.
        QTest::newRow("climbing out") << "../x/y\\z:*" << ".._x_y_z__~77b1f47c";
    }

    void fileNameSafe()
    {
        QFETCH(QString, id);
        QFETCH(QString, safe);
        QCOMPARE(FileNameSafe(id), safe);
    }

    void folderHasFilesCountsVisibleFilesOnly()
    {
        auto dir = test::tempDir();
        const QString folder = dir->path();
        // A fresh empty folder has no files, and a missing folder reports none either.
        QVERIFY(!FolderHasFiles(folder));
        QVERIFY(QDir(folder).mkdir(QStringLiteral("sub")));
        QVERIFY(touch(folder + QStringLiteral("/sub/inner.csv")));
        QVERIFY2(!FolderHasFiles(folder), "subfolders do not count");
        QVERIFY(touch(folder + QStringLiteral("/.hidden")));
        QVERIFY2(!FolderHasFiles(folder), "hidden files do not count");
        QVERIFY(touch(folder + QStringLiteral("/noextension")));
        QVERIFY2(FolderHasFiles(folder), "a file without a dot counts");
        QVERIFY(!FolderHasFiles(folder + QStringLiteral("/missing")));
    }

    void makeDirectoryCreatesEveryLevel()
    {
        auto dir = test::tempDir();
        RecordingDialogs dialogs;
        const QString path = dir->path() + QStringLiteral("/x/y/z");
        // Every missing level is made. A second call on an existing path succeeds, dot and
        // double-dot segments are resolved so that x/./y/../q makes x/q, and a success shows no
        // dialog.
        QVERIFY(MakeDirectory(dialogs, path));
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY2(MakeDirectory(dialogs, path), "all levels present");
        QVERIFY(MakeDirectory(dialogs, dir->path() + QStringLiteral("/x/./y/../q/")));
        QVERIFY(QFileInfo(dir->path() + QStringLiteral("/x/q")).isDir());
        QVERIFY(dialogs.entries().isEmpty());
    }

    void makeDirectoryStopsAtAFileInTheWay()
    {
        auto dir = test::tempDir();
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("x")));
        QVERIFY(touch(dir->path() + QStringLiteral("/x/y")));
        RecordingDialogs dialogs;
        // A plain file where a folder must go stops the creation. One exclamation box titled
        // MakeDirectory with an Ok button reports it, and its text holds a reason before the fixed
        // closing sentence.
        QVERIFY(!MakeDirectory(dialogs, dir->path() + QStringLiteral("/x/y/z")));
        QCOMPARE(dialogs.entries().size(), 1);
        const auto& box = dialogs.entries().first();
        QCOMPARE(box.title, QStringLiteral("MakeDirectory"));
        QVERIFY2(box.text.endsWith(QStringLiteral(". Error creating directory.")), qPrintable(box.text));
        QVERIFY(box.text.size() > QStringLiteral(". Error creating directory.").size());
        QCOMPARE(box.icon, Icon::Exclamation);
        QCOMPARE(box.buttons, Buttons::Ok);
    }

    void makeDirectoryKeepsServerAndShare()
    {
        // "//server/share/..." : here the server is /tmp and the share a folder in it.
        QTemporaryDir share(QStringLiteral("/tmp/vestra-share-XXXXXX"));
        QVERIFY(share.isValid());
        RecordingDialogs dialogs;
        const QString shareName = QFileInfo(share.path()).fileName();
        // A path opening with two slashes treats its first two parts as server and share, which
        // must already exist. Only the levels below the share are created.
        QVERIFY(MakeDirectory(dialogs, QStringLiteral("//tmp/") + shareName + QStringLiteral("/out/run")));
        QVERIFY(QFileInfo(share.path() + QStringLiteral("/out/run")).isDir());

        // A missing share is not created, with or without levels below it.
        const QString missing = QStringLiteral("vestra-missing-") + QUuid::createUuid().toString(QUuid::Id128);
        // A missing share alone fails without a dialog. With a level below it, the call shows one
        // dialog. In neither case is the share created.
        QVERIFY(!MakeDirectory(dialogs, QStringLiteral("//tmp/") + missing));
        QVERIFY(dialogs.entries().isEmpty());
        QVERIFY(!MakeDirectory(dialogs, QStringLiteral("//tmp/") + missing + QStringLiteral("/out")));
        QCOMPARE(dialogs.entries().size(), 1);
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/") + missing));
    }

    // Each call uses the reply set just before it. With no reply set, the dialog acts as cancelled
    // and the call returns an empty text.
    void fileDialogs()
    {
        RecordingDialogs dialogs;
        dialogs.reply(QStringLiteral("/data/in.csv"));
        QCOMPARE(OpenFileDialog(dialogs, QStringLiteral("CSV File (*.csv)|*.csv"), QStringLiteral("Select CSV File"),
                                QStringLiteral("csv")),
                 QStringLiteral("/data/in.csv"));
        QCOMPARE(dialogs.entries().last().title, QStringLiteral("Select CSV File"));
        QCOMPARE(dialogs.entries().last().filter, QStringLiteral("CSV File (*.csv)|*.csv"));
        dialogs.reply(QStringLiteral("/data/"));
        // A reply ending in a slash has no file name part and counts as no choice.
        QVERIFY2(OpenFileDialog(dialogs, {}, {}, {}).isEmpty(), "a name without a file part");
        QVERIFY2(OpenFileDialog(dialogs, {}, {}, {}).isEmpty(), "cancelled");

        dialogs.reply(QStringLiteral("/data/runs"));
        QCOMPARE(FolderFromFileDialog(dialogs, QStringLiteral("Select Output Folder")), QStringLiteral("/data/runs"));
        QCOMPARE(dialogs.entries().last().title, QStringLiteral("Select Output Folder"));
        QVERIFY(FolderFromFileDialog(dialogs, QStringLiteral("Select Output Folder")).isEmpty());

        dialogs.reply(QStringLiteral("/data"));
        QCOMPARE(BrowseForFolder(dialogs), QStringLiteral("/data"));
        // BrowseForFolder supplies its own title for the folder dialog.
        QCOMPARE(dialogs.entries().last().title, QStringLiteral("Select a folder."));
    }

    // Each row lists what successive next() calls return after start(). Tokens lose surrounding
    // blanks, empty fields are skipped, an empty result marks the end, and the call after that
    // starts over from the beginning of the same text. The default set splits at least on blanks,
    // parentheses, hyphens, apostrophes and double quotes.
    void strTok_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("delimiters");
        QTest::addColumn<QStringList>("calls"); // the results of the plain calls, in order
        QTest::newRow("empty fields vanish, then it starts over")
            << "  a,,b " << "," << QStringList{"a", "b", "", "a"};
        QTest::newRow("empty source") << "" << "," << QStringList{""};
        QTest::newRow("default delimiters")
            << "The (quick) brown-fox's \"tail\"" << StrTok::defaultDelimiters()
            << QStringList{"The", "quick", "brown", "fox", "s", "tail", ""};
        QTest::newRow("leading and doubled delimiters") << ",,x,,y,," << "," << QStringList{"x", "y", ""};
    }

    void strTok()
    {
        QFETCH(QString, source);
        QFETCH(QString, delimiters);
        QFETCH(QStringList, calls);
        StrTok tok;
        // start() only sets the text and delimiters and returns an empty text; the tokens come
        // from next().
        QCOMPARE(tok.start(source, delimiters), QString());
        for (const QString& expected : calls)
            QCOMPARE(tok.next(), expected);
    }

    void strTokNullAndRestart()
    {
        StrTok tok;
        tok.start(QStringLiteral("a-b c"), QStringLiteral(" "));
        QCOMPARE(tok.next(), QStringLiteral("a-b"));
        QCOMPARE(tok.start(QString()), QString());
        QCOMPARE(tok.next(), QStringLiteral("c")); // a Null source leaves the text and position alone

        // restart goes back to the beginning of the kept text. b and c still come apart here, so
        // the blank still splits tokens after restarting with a hyphen.
        tok.restart(QStringLiteral("-"));
        QCOMPARE(tok.next(), QStringLiteral("a"));
        QCOMPARE(tok.next(), QStringLiteral("b"));
        QCOMPARE(tok.next(), QStringLiteral("c"));
        QCOMPARE(tok.next(), QString());
    }

    void countOccurrences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("searched");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<int>("count");
        // Counting resumes after each match, so aa in aaa counts once. An empty search text counts
        // zero rather than matching at every position.
        QTest::newRow("parentheses") << "((a)+(b))" << "(" << false << 3;
        QTest::newRow("matches do not overlap") << "aaa" << "aa" << false << 1;
        QTest::newRow("without regard to case") << "AbAB" << "ab" << true << 2;
        QTest::newRow("exact case") << "AbAB" << "ab" << false << 0;
        QTest::newRow("empty text") << "" << "a" << false << 0;
        QTest::newRow("empty searched") << "abc" << "" << false << 0;
    }

    void countOccurrences()
    {
        QFETCH(QString, text);
        QFETCH(QString, searched);
        QFETCH(bool, ignoreCase);
        QFETCH(int, count);
        QCOMPARE(CountOccurrences(text, searched, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive), count);
    }

    // ShellAndWait takes a program with an argument list, or a single command line that it splits.
    // The last number is the timeout in seconds. finished() holds only when the program exited,
    // whatever its exit code.
    void shellAndWaitOutcomes()
    {
        const ProcessResult done = ShellAndWait(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}, 30);
        QVERIFY(done.finished());
        QCOMPARE(done.exitCode, 3);

        const ProcessResult line = ShellAndWait(QStringLiteral("/bin/sh -c \"exit 0\""), 30);
        QVERIFY(line.finished());
        QCOMPARE(line.exitCode, 0);

        const ProcessResult slow = ShellAndWait(QStringLiteral("/bin/sleep"), {QStringLiteral("5")}, 1);
        QCOMPARE(slow.outcome, ProcessOutcome::TimedOut);
        QVERIFY(!slow.finished());

        // A negative timeout does not mean waiting forever: the program is given up on as timed
        // out.
        const ProcessResult negative = ShellAndWait(QStringLiteral("/bin/sleep"), {QStringLiteral("5")}, -1);
        QCOMPARE(negative.outcome, ProcessOutcome::TimedOut);

        const ProcessResult missing = ShellAndWait(QStringLiteral("/nonexistent/vestra-tool"), {}, 5);
        QCOMPARE(missing.outcome, ProcessOutcome::FailedToStart);
        QVERIFY(!missing.finished());
        // A blank command line names no program, so the call does not finish.
        QVERIFY(!ShellAndWait(QStringLiteral("   "), 5).finished());
    }

    // Pause(1) must wait at least a second while yielding to events. Fewer than 500 yields in that
    // time shows it sleeps between yields.
    void pauseWaitsAndYields()
    {
        YieldCounter yields;
        QElapsedTimer clock;
        clock.start();
        Pause(1);
        QVERIFY2(clock.elapsed() >= 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(yields.count > 0);
        QVERIFY2(yields.count < 500, "sleeps between yields instead of spinning");

        yields.count = 0;
        clock.restart();
        // Zero and negative seconds return at once without a single yield.
        Pause(0);
        Pause(-3);
        QCOMPARE(yields.count, 0);
        QVERIFY(clock.elapsed() < 500);
    }

    // A normal window is centred in the screen's available area by its frame size. One wider than
    // the area goes to the area's top-left corner on both axes, and a maximized window is left
    // where it is.
    void centerForm()
    {
        QWidget form;
        const QRect area = form.screen()->availableGeometry();
        form.resize(area.width() / 2, area.height() / 4);
        CenterForm(form);
        const QSize size = form.frameGeometry().size();
        QCOMPARE(form.pos(), area.topLeft() + QPoint((area.width() - size.width()) / 2,
                                                     (area.height() - size.height()) / 2));

        form.resize(area.width() + 10, 10);
        CenterForm(form);
        QCOMPARE(form.pos(), area.topLeft());

        form.resize(10, 10);
        form.move(area.topLeft() + QPoint(7, 9));
        form.setWindowState(Qt::WindowMaximized);
        CenterForm(form);
        QCOMPARE(form.pos(), area.topLeft() + QPoint(7, 9));
    }
};

// QTEST_MAIN creates the application that the QWidget and screen tests need and runs each private
// slot in turn.
QTEST_MAIN(TestUtilities)
#include "test_utilities.moc"
