/*
 * Tests event profiles, kept as PATTERNS rows of profile id, step and percentage of peak
 * concentration. AddPatternStep proposes the next step when built and adds steps through
 * addPatternStep. PatternEditor checks a profile id before opening that step window modally. Each
 * test opens its own MainWindowFixture through OPEN_FIXTURE, so nothing is shared between tests,
 * and the step tests run on both SQLite and PostgreSQL.
 */
#include "reference_data/add_pattern_step.h"
#include "reference_data/library_fixture.h"
#include "reference_data/pattern_editor.h"

#include <QApplication>
#include <QLineEdit>

using namespace vestra;

class TestEventProfiles : public QObject {
    Q_OBJECT

private slots:
    // The proposal is the highest stored step plus one, compared as numbers, so 9 and 10 give 11.
    // An empty profile gives 1; after 32767 the box stays empty and an Overflow message is shown.
    void proposedStep_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("proposed");
        for (const auto& [tag, engine] :
             {std::pair{"sqlite", Engine::SQLite}, std::pair{"postgresql", Engine::PostgreSQL}}) {
            QTest::addRow("%s: new profile", tag) << engine << QStringList{} << "1";
            QTest::addRow("%s: steps 1 to 4", tag) << engine << QStringList{"1", "2", "3", "4"} << "5";
            QTest::addRow("%s: only step 7", tag) << engine << QStringList{"7"} << "8";
            QTest::addRow("%s: steps compared as numbers", tag) << engine << QStringList{"9", "10"} << "11";
            QTest::addRow("%s: after 32767", tag) << engine << QStringList{"32767"} << "";
        }
    }

    void proposedStep()
    {
        QFETCH(Engine, engine);
        QFETCH(QStringList, steps);
        QFETCH(QString, proposed);
        test::MainWindowFixture f;
        OPEN_FIXTURE(f, engine);
        for (const QString& step : steps)
            QVERIFY(f.db.exec(QStringLiteral("INSERT INTO PATTERNS VALUES ('P1', ?, '50')"), {step}));
        // The proposal is made in the constructor, before the window is ever shown.
        AddPatternStep window(f.ctx, QStringLiteral("P1"));
        QCOMPARE(window.PatternStep->text(), proposed);
        QCOMPARE(f.dialogs.messages(), proposed.isEmpty() ? QStringList{QStringLiteral("Overflow")} : QStringList{});
    }

    // Steps are compared as integers, so 03 and +3 both clash with the stored 3. Blank, fractional
    // and lettered steps are refused, and a comma is not taken as a decimal point.
    void addingSteps_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("message");
        for (const auto& [tag, engine] :
             {std::pair{"sqlite", Engine::SQLite}, std::pair{"postgresql", Engine::PostgreSQL}}) {
            QTest::addRow("%s: new step", tag) << engine << "4" << "25" << "Event Step Added.";
            QTest::addRow("%s: stored step again", tag) << engine << "3" << "25" << "Event Profile Already Exists!";
            QTest::addRow("%s: 03 after 3", tag) << engine << "03" << "25" << "Event Profile Already Exists!";
            QTest::addRow("%s: +3 after 3", tag) << engine << "+3" << "25" << "Event Profile Already Exists!";
            QTest::addRow("%s: empty step", tag) << engine << " " << "25" << "Step is required.";
            QTest::addRow("%s: fractional step", tag) << engine << "2.5" << "25" << "Step must be a integer value.";
            QTest::addRow("%s: step of letters", tag) << engine << "two" << "25" << "Step must be a integer value.";
            QTest::addRow("%s: empty percentage", tag) << engine << "4" << ""
                                                       << "Percent Peak Concentration is required.";
            QTest::addRow("%s: comma in the percentage", tag) << engine << "4" << "12,5"
                                                              << "Percent Peak Concentration must be a numeric value.";
        }
    }

    void addingSteps()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, step);
        QFETCH(QString, percent);
        QFETCH(QString, message);
        test::MainWindowFixture f;
        OPEN_FIXTURE(f, engine);
        QVERIFY(f.db.exec(QStringLiteral("INSERT INTO PATTERNS VALUES ('P1', '3', '50')")));
        // Only a successful add shows no message and raises the row count from 1 to 2.
        const bool added = message == QLatin1String("Event Step Added.");
        QCOMPARE(addPatternStep(f.ctx, QStringLiteral("P1"), step, percent), added);
        QCOMPARE(f.dialogs.messages(), added ? QStringList{} : QStringList{message});
        QCOMPARE(test::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM PATTERNS")), added ? 2 : 1);
    }

    void windowProposesTheNextStepAndReportsOnDone()
    {
        test::MainWindowFixture f;
        OPEN_FIXTURE(f, Engine::SQLite);
        {
            // Closing a window in which nothing was added reports nothing.
            AddPatternStep window(f.ctx, QStringLiteral("NEW"));
            window.CloseButton_Click();
            QCOMPARE(f.dialogs.messages(), QStringList{});
        }
        AddPatternStep window(f.ctx, QStringLiteral("NEW"));
        window.show();
        // The window must be active for the focus check below to mean anything.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.PctPeakConcentration->setText(QStringLiteral("10"));
        window.AddButton->setFocus();
        // Adding step 1 for the new profile proposes 2 and empties the percentage box.
        window.AddButton_Click();
        QCOMPARE(window.PatternStep->text(), QStringLiteral("2"));
        QCOMPARE(window.PctPeakConcentration->text(), QString());
        // The next value typed goes to the value box.
        QCOMPARE(QApplication::focusWidget(), window.PctPeakConcentration);
        // Close reports the added profile after the per-step message.
        window.CloseButton_Click();
        QCOMPARE(f.dialogs.messages(), (QStringList{"Event Step Added.", "Event profile added."}));
        QCOMPARE(f.dialogs.entries().last().title, QStringLiteral("Event Profile"));
        QCOMPARE(
            test::firstColumn(f.db,
                              QStringLiteral("SELECT PATTERN_ID || '|' || STEPS || '|' || PERCENT_PEAK_CONCENTRATION "
                                             "FROM PATTERNS")),
            QStringList{QStringLiteral("NEW|1|10")});
    }

    // These id checks come before any step window: a blank id, a space inside, and an id whose
    // runs have archived results, matched without regard to letter case.
    void profileWindowChecks_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty id") << "  " << "Event Profile ID is required.";
        QTest::newRow("blank inside") << "P 2" << "Space is not allowed in the pattern ID. Abort editing.";
        QTest::newRow("used by archived runs, other case") << "spike"
            << "The Profile has been used in executed batches. Abort editing.";
    }

    void profileWindowChecks()
    {
        QFETCH(QString, id);
        QFETCH(QString, message);
        test::MainWindowFixture f;
        OPEN_FIXTURE(f, Engine::SQLite);
        // Batch, run and archived result together make Spike count as used in executed batches.
        QVERIFY(f.db.exec(QStringLiteral("INSERT INTO ANALYSIS_BATCHES (BATCH_ID) VALUES ('B1')")));
        QVERIFY(f.db.exec(
            QStringLiteral("INSERT INTO ANALYSIS_RUNS (BATCH_ID, RUN_ID, PATTERN_ID) VALUES ('B1', '2', 'Spike')")));
        QVERIFY(
            f.db.exec(QStringLiteral("INSERT INTO ANALYSIS_RESULTS_ARCHIVE (BATCH_ID, RUN_ID) VALUES ('B1', '2')")));
        PatternEditor window(f.ctx, *f.menu);
        window.PatternID->setText(id);
        QStringList shown;
        // Records the modal windows that open; an empty list means the step window never opened.
        test::onNextModal(f, shown);
        window.AddButton_Click();
        QCOMPARE(f.dialogs.messages(), QStringList{message});
        QVERIFY(shown.isEmpty());
        QApplication::processEvents();
    }

    // Runs that use the profile but have no archived results do not stop the edit.
    void profileWithoutArchivedRunsOpensTheStepWindow()
    {
        test::MainWindowFixture f;
        OPEN_FIXTURE(f, Engine::SQLite);
        QVERIFY(f.db.exec(QStringLiteral("INSERT INTO ANALYSIS_BATCHES (BATCH_ID) VALUES ('B1')")));
        QVERIFY(f.db.exec(
            QStringLiteral("INSERT INTO ANALYSIS_RUNS (BATCH_ID, RUN_ID, PATTERN_ID) VALUES ('B1', '2', 'SPIKE')")));
        QVERIFY(f.db.exec(QStringLiteral("INSERT INTO PATTERNS VALUES ('SPIKE', '7', '50')")));
        PatternEditor window(f.ctx, *f.menu);
        // The padded lower-case id is trimmed and matched to SPIKE, so the step window opens on
        // its stored step 7 and proposes 8.
        window.PatternID->setText(QStringLiteral(" spike "));
        QStringList shown;
        QString proposed;
        test::onNextModal(f, shown,
                          [&](QWidget* w) { proposed = static_cast<AddPatternStep*>(w)->PatternStep->text(); });
        window.AddButton_Click();
        QCOMPARE(shown, QStringList{QStringLiteral("AddPatternStep")});
        QCOMPARE(proposed, QStringLiteral("8"));
    }
};

QTEST_MAIN(TestEventProfiles)
#include "test_event_profiles.moc"
