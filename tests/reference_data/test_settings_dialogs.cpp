/*
 * Drives the settings dialogs and helpers through data-driven Qt Test cases. They cover the
 * analysis-settings check order, alert-window rounding, event-simulation start and end parsing,
 * the EDS response-time prompt, the defaults reset, and cancelling the analysis window. Most cases
 * use a RecordingDialogs that records every message box and input prompt instead of showing it, so
 * a test compares the recorded text, titles and kinds. Cases that need a settings file or menus
 * use test::MainWindowFixture, whose ctx ties the settings, the settings store and the dialogs
 * together. Each _data function feeds the rows of the test with the same name.
 */
#include "foundation/settings.h"
#include "main_window/main_menu.h"
#include "reference_data/analysis_report_settings.h"
#include "reference_data/edit_menu.h"
#include "reference_data/event_simulation_settings.h"
#include "reference_data/library_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

using namespace vestra;

namespace {
// This note is informational. A row whose only message is this note still counts as applied, and
// the note carries the program title rather than "Invalid Entry".
const QString kRoundingNote = QStringLiteral("The alert time window you have entered is not a whole number.  It will "
                                             "be rounded to the nearest whole number");
}

class TestSettingsDialogs : public QObject {
    Q_OBJECT

private slots:
    // Entries in the order window, ratio, increment, maximum, minimum.
    void analysisChecks_data()
    {
        // messages lists every expected dialog text in the order shown; an empty list means the
        // entries are accepted.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("all valid") << QStringList{"3", "0.5", "0.2", "2", "0"} << QStringList{};
        // Every field is wrong, yet only one message appears, so checking stops at the first
        // failure, and the window is checked first.
        QTest::newRow("everything wrong: the window first") << QStringList{"a", "", "", "", ""}
            << QStringList{"Alert Time Window size must be a numeric value."};
        // The empty ratio is reported although the window is -1, so all numeric checks run before
        // any range check.
        QTest::newRow("empty ratio before any range") << QStringList{"-1", "", "0", "0", "-1"}
                                                      << QStringList{"Required ratio must be a numeric value."};
        QTest::newRow("increment not a number") << QStringList{"1", "0.5", "x", "", ""}
                                                << QStringList{"Threshold increment must be a numeric value."};
        QTest::newRow("maximum not a number") << QStringList{"1", "0.5", "1", "x", ""}
                                              << QStringList{"Threshold maximum must be a numeric value."};
        QTest::newRow("minimum not a number") << QStringList{"1", "0.5", "1", "1", "x"}
                                              << QStringList{"Threshold minimum must be a numeric value."};
        // Once all fields are numeric, the window's range is checked before the increment's.
        QTest::newRow("negative window before zero increment") << QStringList{"-1", "0.5", "0", "1", "0"}
            << QStringList{"Alert Time Window size must be greater than or equal to zero."};
        // 2.5 passes the window's range checks but produces the rounding note, and checking
        // continues, so the zero increment adds a second message.
        QTest::newRow("note, then zero increment") << QStringList{"2.5", "0.5", "0", "1", "0"}
            << QStringList{kRoundingNote, "Threshold increment must must be greater than zero."};
        QTest::newRow("zero maximum") << QStringList{"1", "0.5", "1", "0", "0"}
                                      << QStringList{"Threshold maximum must must be greater than zero."};
        // Other rows accept a minimum of 0; only the negative value is refused here.
        QTest::newRow("minimum -1") << QStringList{"1", "0.5", "1", "1", "-1"}
                                    << QStringList{"Threshold minimum must must be greater than zero."};
        // Ratio 0 and 1.01 are refused while 1 is accepted, so the accepted range is above 0 up to
        // and including 1.
        QTest::newRow("ratio 0") << QStringList{"1", "0", "1", "1", "0"} << QStringList{
                                        "Required ratio must must be greater than 0 and less than or equal to 1."};
        QTest::newRow("ratio 1.01") << QStringList{"1", "1.01", "1", "1", "0"} << QStringList{
                                           "Required ratio must must be greater than 0 and less than or equal to 1."};
        QTest::newRow("ratio 1") << QStringList{"1", "1", "1", "1", "0"} << QStringList{};
        // 32767.5 gets only the limit message and no rounding note, so the upper-limit check runs
        // before the note is shown.
        QTest::newRow("window beyond 16 bits") << QStringList{"32767.5", "0.5", "1", "1", "0"}
            << QStringList{"Alert Time Window size must be less than or equal to 32767."};
    }

    void analysisChecks()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, messages);
        RecordingDialogs dialogs;
        Settings settings;
        // A non-default buffer lets a refused entry be told apart from one that wrote a default.
        settings.AlarmBuffer = 9;
        const Settings before = settings;
        const bool applied = applyAnalysisSettings(dialogs, settings,
                                                   {entries[0], entries[1], entries[2], entries[3], entries[4], true});
        QCOMPARE(dialogs.messages(), messages);
        // The result is true exactly when nothing was reported or only the rounding note was.
        QCOMPARE(applied, messages.isEmpty() || messages == QStringList{kRoundingNote});
        for (const auto& e : dialogs.entries())
            QCOMPARE(e.title, e.text == kRoundingNote ? kProgramTitle : QStringLiteral("Invalid Entry"));
        // A refusal must leave every field untouched, not just the one that failed.
        if (!applied) {
            QCOMPARE(settings.AlarmBuffer, before.AlarmBuffer);
            QCOMPARE(settings.ThresholdMultiplier, before.ThresholdMultiplier);
        } else {
            // Every accepted row expects a multiplier of 1.0, including the first row whose
            // maximum entry is 2.
            QCOMPARE(settings.ThresholdMultiplier, 1.0);
        }
    }

    void alertWindowRoundsHalfToEven_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("buffer");
        // Ties round to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
        QTest::newRow("2.5") << "2.5" << 2;
        QTest::newRow("3.5") << "3.5" << 4;
    }

    void alertWindowRoundsHalfToEven()
    {
        QFETCH(QString, window);
        QFETCH(int, buffer);
        test::MainWindowFixture f;
        AnalysisReportSettings dialog(f.dialogs, f.ctx.settings);
        dialog.txtBuffer->setText(window);
        // Only the window field is changed, so the dialog's other fields must start from values
        // that pass every check for the dialog to be accepted.
        dialog.UpdateButton_Click();
        QCOMPARE(f.dialogs.messages(), QStringList{kRoundingNote});
        QCOMPARE(int(f.ctx.settings.AlarmBuffer), buffer);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void eventSimulation_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored"); // start|end, "-" for nothing
        // An end of only blanks counts as empty, and empty entries clear both optional values.
        QTest::newRow("both empty") << "" << " " << "" << "-|-";
        QTest::newRow("fractions of a day") << "1.5" << "0" << "" << "1.5|0";
        // Start is checked before end, so only the start message appears.
        QTest::newRow("start not a number") << "x" << "y" << "Analysis Start must be a numeric value." << "";
        QTest::newRow("end not a number") << "1" << "y" << "Analysis End must be a numeric value." << "";
        // Zero is accepted as an end in the second row; only negatives are refused.
        QTest::newRow("negative start") << "-1" << "-1" << "Analysis Start must greater than zero." << "";
        QTest::newRow("negative end") << "1" << "-1" << "Analysis End must greater than zero." << "";
    }

    void eventSimulation()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        RecordingDialogs dialogs;
        Settings settings;
        QCOMPARE(applyEventSimulationSettings(dialogs, settings, start, end), message.isEmpty());
        QCOMPARE(dialogs.messages(), message.isEmpty() ? QStringList{} : QStringList{message});
        const auto text = [](const std::optional<double>& v) { return v ? QString::number(*v) : QStringLiteral("-"); };
        // An empty stored column marks a refused row, where the defaults 3 and 0 stay in place.
        QCOMPARE(text(settings.EDSStart) + QLatin1Char('|') + text(settings.EDSEnd),
                 stored.isEmpty() ? QStringLiteral("3|0") : stored);
    }

    void edsResponseTime_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("refused");
        // Surrounding blanks are trimmed before the number is read.
        QTest::newRow("whole minutes") << " 15 " << 15 << false;
        // An empty or blank reply is treated as a cancel: no message, and 1000 stays stored.
        QTest::newRow("cancelled") << "" << 1000 << false;
        QTest::newRow("blanks only") << "  " << 1000 << false;
        QTest::newRow("largest") << "32767" << 32767 << false;
        // 32767 is accepted and 32768 is refused, and so are fractions and text, each with one
        // message.
        QTest::newRow("beyond 16 bits") << "32768" << 1000 << true;
        QTest::newRow("fraction") << "12.5" << 1000 << true;
        QTest::newRow("not a number") << "soon" << 1000 << true;
    }

    void edsResponseTime()
    {
        QFETCH(QString, answer);
        QFETCH(int, stored);
        QFETCH(bool, refused);
        test::MainWindowFixture f;
        f.dialogs.reply(answer);
        askEDSResponseTime(f.ctx);
        // The prompt is always the first recorded entry; any refusal message follows it.
        const auto& prompt = f.dialogs.entries().first();
        QCOMPARE(prompt.kind, RecordingDialogs::Kind::Input);
        QCOMPARE(prompt.title, QStringLiteral("EDS Response Time"));
        QCOMPARE(prompt.text, QStringLiteral("Enter minutes EDS is required to respond to VESTRA message:"));
        QCOMPARE(int(f.ctx.settings.EDSResponse), stored);
        QCOMPARE(f.dialogs.messages().size(), refused ? 1 : 0);
    }

    // The reset writes its eight keys at once; the minimum keeps its value,
    // and the Analysis Settings window then shows the defaults.
    void resetWritesEightKeys()
    {
        test::MainWindowFixture f;
        Settings& s = f.ctx.settings;
        s.ThresholdIncrement = 0.7;
        s.ThresholdMultiplier = 1;
        s.AlarmBuffer = 9;
        s.EDSStart = std::nullopt;
        s.ThresholdMinimum = 0.25;
        EditMenu menu(f.ctx);
        // Command1_Click performs the defaults reset and confirms it with a message box that has
        // no icon.
        menu.Command1_Click();
        QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("Default value have been successfully applied")});
        QCOMPARE(f.dialogs.entries().first().icon, Icon::None);

        // Reads the settings file directly, so the check covers what was written to disk, not only
        // the in-memory values.
        QSettings ini(f.ctx.settingsStore.filePath(), QSettings::IniFormat);
        QStringList keys = ini.allKeys();
        keys.sort();
        // ThresholdMinimum is not among the eight keys, which is why its 0.25 survives below.
        QCOMPARE(keys,
                 (QStringList{"AlarmBuffer", "EDSEnd", "EDSResponse", "EDSStart", "RequiredRatio", "ThresholdIncrement",
                              "ThresholdMaximum", "ThresholdMultiplier"}));
        QCOMPARE(ini.value(QStringLiteral("ThresholdIncrement")).toString(), QStringLiteral("0.1"));
        QCOMPARE(ini.value(QStringLiteral("EDSResponse")).toString(), QStringLiteral("1000"));
        // The reset also updates the in-memory settings, restoring EDSStart from nullopt to 3.
        QCOMPARE(s.EDSStart, std::optional<double>(3));
        QCOMPARE(s.ThresholdMinimum, 0.25);

        // A freshly built window reads the reset values, showing that construction fills its
        // fields from Settings.
        AnalysisReportSettings window(f.dialogs, s);
        QCOMPARE(window.txtIncrement->text(), QStringLiteral("0.1"));
        QCOMPARE(window.txtThreshold->text(), QStringLiteral("1"));
        QCOMPARE(window.txtBuffer->text(), QStringLiteral("5"));
        QCOMPARE(window.txtRatio->text(), QStringLiteral("0.1"));
        QCOMPARE(window.txtMinimum->text(), QStringLiteral("0.25"));
        QVERIFY(!window.Check1->isChecked());
    }

    void closeLeavesSettingsAlone()
    {
        test::MainWindowFixture f;
        // The analysis window is reached through the Edit menu's launcher, which needs an open
        // SQLite library.
        OPEN_FIXTURE(f, Engine::SQLite);
        const QStringList shown =
            test::openFromLauncher(f, f.menu->mnuEdit, QStringLiteral("AnalysisVariablesButton"), [](QWidget* w) {
                auto* window = static_cast<AnalysisReportSettings*>(w);
                window->txtBuffer->setText(QStringLiteral("7"));
                window->CancelButton->click();
            });
        QCOMPARE(shown, (QStringList{QStringLiteral("EditMenu"), QStringLiteral("AnalysisReportSettings")}));
        // Cancelling after typing 7 must keep the fixture's stored buffer of 5.
        QCOMPARE(int(f.ctx.settings.AlarmBuffer), 5);
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSettingsDialogs)
#include "test_settings_dialogs.moc"
