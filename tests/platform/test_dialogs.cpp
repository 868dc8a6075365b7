/*
 * Tests the two dialog implementations and the translation of filter strings. RecordingDialogs
 * logs each box and each input, file and folder dialog as an entry, with its title, text, buttons,
 * icon and kind. It answers from queues filled by answer() and reply(), and falls back to the
 * first button or a cancel when those queues are empty. QtDialogs shows the real dialogs, and
 * test::answerNextFileDialog answers the next one with a path and a reply to any box it raises.
 * qtFileFilter turns "description|pattern" pairs into the filter syntax of Qt file dialogs.
 */
#include "platform/recording_dialogs.h"
#include "support/fixtures.h"
#include "support/real_file_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace vestra;

class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void recordsEveryBox()
    {
        RecordingDialogs dialogs;
        // message takes explicit buttons and icon. info, warn and askYesNo each fix their own: Ok
        // with Information, Exclamation, and YesNo with Question.
        dialogs.message(QStringLiteral("Saved."), Buttons::Ok, Icon::None);
        dialogs.info(QStringLiteral("Unable to locate Parameter ID!"), QStringLiteral("Retrieve Parameter ID"));
        dialogs.warn(QStringLiteral("x. Error creating directory."), QStringLiteral("MakeDirectory"));
        dialogs.askYesNo(QStringLiteral("Delete?"), QStringLiteral("Delete"));

        const auto& e = dialogs.entries();
        QCOMPARE(e.size(), 4);
        // A message given no title is recorded with the default title. The other calls keep the
        // title passed to them.
        QCOMPARE(e[0].title, QStringLiteral("VESTRA 4.4"));
        QCOMPARE(e[0].text, QStringLiteral("Saved."));
        QCOMPARE(e[0].icon, Icon::None);
        QCOMPARE(e[1].title, QStringLiteral("Retrieve Parameter ID"));
        QCOMPARE(e[1].icon, Icon::Information);
        QCOMPARE(e[1].buttons, Buttons::Ok);
        QCOMPARE(e[2].icon, Icon::Exclamation);
        QCOMPARE(e[3].buttons, Buttons::YesNo);
        QCOMPARE(e[3].icon, Icon::Question);
        // messages() lists only the box texts, in the order the calls were made.
        QCOMPARE(dialogs.messages(),
                 (QStringList{"Saved.", "Unable to locate Parameter ID!", "x. Error creating directory.", "Delete?"}));
    }

    void answersFromTheScript()
    {
        RecordingDialogs dialogs;
        // With nothing scripted, askYesNo takes Yes, the first button, and returns true.
        QVERIFY2(dialogs.askYesNo(QStringLiteral("Go on?")), "unscripted questions take the first button");
        dialogs.answer(Answer::No);
        dialogs.answer(Answer::Cancel);
        QVERIFY(!dialogs.askYesNo(QStringLiteral("Go on?")));
        // Scripted answers are used up in order: No answers the question, then Cancel answers this
        // box. The next box finds the queue empty and gets Ok, the first button of OkCancel.
        QCOMPARE(dialogs.message(QStringLiteral("Save?"), Buttons::YesNoCancel, Icon::Question), Answer::Cancel);
        QCOMPARE(dialogs.message(QStringLiteral("Next"), Buttons::OkCancel, Icon::None), Answer::Ok);

        QVERIFY2(dialogs.openFile(QStringLiteral("CSV File (*.csv)|*.csv"), QStringLiteral("Select CSV File"),
                                  QStringLiteral("csv"))
                     .isEmpty(),
                 "unscripted file dialogs are cancelled");
        // Replies are also used up in order, whatever the dialog kind: the input gets BATCH1 and
        // the folder dialog gets /runs.
        dialogs.reply(QStringLiteral("BATCH1"));
        dialogs.reply(QStringLiteral("/runs"));
        QCOMPARE(dialogs.input(QStringLiteral("Batch ID:"), QStringLiteral("Add Batch")), QStringLiteral("BATCH1"));
        QCOMPARE(dialogs.chooseFolder(QStringLiteral("Select Output Folder")), QStringLiteral("/runs"));
        // The folder dialog is logged with its own kind and its caption as the title.
        QCOMPARE(dialogs.entries().last().kind, RecordingDialogs::Kind::Folder);
        QCOMPARE(dialogs.entries().last().title, QStringLiteral("Select Output Folder"));
    }

    // The real dialogs: a file to write may be new and replaces an existing
    // one only after a Yes; a file to read must exist.
    void fileDialogs_data()
    {
        // Each row gives the dialog kind, whether the file exists beforehand, the reply to a
        // raised box, whether the path is returned, and a line the raised box must contain.
        QTest::addColumn<bool>("write");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("replace"); // the answer to a box the dialog raises
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("box"); // a line of the box raised; empty: none
        QTest::newRow("write: a new name") << true << false << false << true << "";
        QTest::newRow("write: an existing file, replaced") << true << true << true << true << "Do you want to replace it?";
        QTest::newRow("write: an existing file, kept") << true << true << false << false << "Do you want to replace it?";
        QTest::newRow("read: an existing file") << false << true << false << true << "";
        QTest::newRow("read: a missing file") << false << false << false << false << "File not found.";
    }
    void fileDialogs()
    {
        QFETCH(bool, write);
        QFETCH(bool, exists);
        QFETCH(bool, replace);
        QFETCH(bool, taken);
        QFETCH(QString, box);
        const auto dir = test::tempDir();
        const QString path = dir->filePath(QStringLiteral("out.csv"));
        // Opening the file for writing and closing it at the end of scope leaves an empty file
        // that makes the path exist.
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QtDialogs dialogs;
        test::FileDialogAnswer answer;
        // Arranges for the next file dialog to be answered with path, replying replace to any box
        // it raises. answer records what happened.
        test::answerNextFileDialog(this, path, replace, answer);
        const QString filter = QStringLiteral("CSV File (*.csv)|*.csv");
        const QString chosen = write ? dialogs.saveFile(filter, QStringLiteral("Enter/Select CSV File"), QStringLiteral("csv"))
                                     : dialogs.openFile(filter, QStringLiteral("Select CSV File"), QStringLiteral("csv"));
        QVERIFY(answer.seen);
        // An accepted choice returns the path. A refusal, whether a kept file or a missing one,
        // returns an empty string and sets answer.refused.
        QCOMPARE(chosen, taken ? path : QString());
        QCOMPARE(answer.refused, !taken);
        // Exactly one box for the rows that name one and none otherwise. The joined box texts are
        // shown when the check fails.
        QVERIFY2(answer.boxes.size() == (box.isEmpty() ? 0 : 1), qPrintable(answer.boxes.join("//")));
        if (!box.isEmpty())
            QVERIFY2(answer.boxes.first().contains(box), qPrintable(answer.boxes.join("//")));
        QCOMPARE(QFile::exists(path), exists); // the dialog itself writes nothing
    }

    // Every file and folder dialog opens in the folder of the last choice; a
    // suggested bare name lies there.
    void dialogsOpenInTheFolderLastUsed()
    {
        const auto dir = test::tempDir();
        QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("first")));
        const QString first = QDir(dir->path()).filePath(QStringLiteral("first"));
        // in.csv is created inside the "first" folder, so the first open dialog's choice lies
        // there.
        const QString read = QDir(first).filePath(QStringLiteral("in.csv"));
        QFile file(read);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString filter = QStringLiteral("CSV File (*.csv)|*.csv");
        QtDialogs dialogs;
        test::FileDialogAnswer opened;
        test::answerNextFileDialog(this, read, false, opened);
        QCOMPARE(dialogs.openFile(filter, QStringLiteral("Select CSV File"), QStringLiteral("csv")), read);

        test::FileDialogAnswer saved;
        const QString written = QDir(dir->path()).filePath(QStringLiteral("out.csv"));
        test::answerNextFileDialog(this, written, false, saved);
        // The save dialog is given only the bare name report.csv. It opens in "first", the folder
        // of the previous choice, even though the file chosen there lies elsewhere.
        QCOMPARE(dialogs.saveFile(filter, QStringLiteral("Enter/Select CSV File"), QStringLiteral("csv"),
                                  QStringLiteral("report.csv")),
                 written);
        QCOMPARE(saved.openedIn, first);

        test::FileDialogAnswer again;
        test::answerNextFileDialog(this, read, false, again);
        dialogs.openFile(filter, QStringLiteral("Select CSV File"), QStringLiteral("csv"));
        // After the save chose a file in the temporary folder, the next open starts there. The
        // expected folder is compared in its absolute form.
        QCOMPARE(again.openedIn, QFileInfo(dir->path()).absoluteFilePath());
    }

    void qtFileFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("qt");
        // A description already showing its patterns is kept as it is. Otherwise the patterns are
        // added in parentheses, and semicolons between patterns become spaces.
        QTest::newRow("description shows its pattern") << "CSV File (*.csv)|*.csv" << "CSV File (*.csv)";
        QTest::newRow("description without pattern") << "CSV Files|*.csv" << "CSV Files (*.csv)";
        QTest::newRow("several patterns") << "Text (*.txt;*.csv)|*.txt;*.csv" << "Text (*.txt *.csv)";
        // *.* becomes *. Several description and pattern pairs are joined with ";;".
        QTest::newRow("every file") << "All Files (*.*)|*.*" << "All Files (*)";
        QTest::newRow("two pairs") << "CSV File (*.csv)|*.csv|All Files (*.*)|*.*" << "CSV File (*.csv);;All Files (*)";
        // Parentheses without a pattern inside do not count as showing the pattern, so "(*.csv)"
        // is still added. An empty filter gives an empty result.
        QTest::newRow("other words in parentheses")
            << "Data (comma separated)|*.csv" << "Data (comma separated) (*.csv)";
        QTest::newRow("empty") << "" << "";
    }

    void qtFileFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, qt);
        QCOMPARE(vestra::qtFileFilter(filter), qt);
    }
};

// QTEST_MAIN supplies main() for this test class, and the moc include provides its meta-object
// code.
QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
