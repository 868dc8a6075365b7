/*
 * Tests the lookups that turn a location or parameter name into its ID against a SQLite database
 * seeded with two locations and two parameters. A location lookup that misses writes its text to
 * the status label and sets the context's statusHold. A parameter lookup that misses raises an
 * information box instead. Each test gets a new fixture and label from init, and cleanup deletes
 * them.
 */
#include "batch_execution/status_line.h"
#include "data_import/name_lookups.h"
#include "support/main_window_fixture.h"

#include <QLabel>
#include <QTest>

using namespace vestra;

class TestNameLookups : public QObject {
    Q_OBJECT

    test::MainWindowFixture* f = nullptr;
    QLabel* status = nullptr;

private slots:
    void init()
    {
        f = new test::MainWindowFixture;
        // The failure message carries the database's own error text, so a failed open says why.
        QVERIFY2(f->open(Engine::SQLite), qPrintable(f->db.lastError().text));
        status = new QLabel;
        // The location lookup writes misses to the context's status line, so pointing it at this
        // label lets the tests read what was shown.
        f->ctx.systemStatus = status;
        // The doubled quote is SQL escaping, so the stored name is O'Hare Tank with one
        // apostrophe; both locations share display order 1.
        QVERIFY(f->db.exec(QStringLiteral("INSERT INTO LOCATIONS (LOCATION_ID, LOCATION_NAME, LOCATION_DISPLAY_ORDER) "
                                          "VALUES ('L1', 'Plant A', 1), ('L2', 'O''Hare Tank', 1)")));
        // As with the locations, the stored parameter name is Operator's pH with a single
        // apostrophe.
        QVERIFY(f->db.exec(QStringLiteral("INSERT INTO PARAMETERS (PARAMETER_ID, PARAMETER_NAME) "
                                          "VALUES ('P1', 'Free Chlorine'), ('P2', 'Operator''s pH')")));
    }
    void cleanup()
    {
        delete status;
        delete f;
    }

    // Each name is tried against both lookups, and an empty expected ID means a miss. No name here
    // is both a location and a parameter, so every row expects at least one lookup to miss.
    void lookups_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("locationId");
        QTest::addColumn<QString>("parameterId");
        QTest::newRow("exact names") << "Plant A" << "L1" << "";
        QTest::newRow("exact parameter") << "Free Chlorine" << "" << "P1";
        QTest::newRow("apostrophe found as stored") << "O'Hare Tank" << "L2" << "";
        QTest::newRow("apostrophe parameter") << "Operator's pH" << "" << "P2";
        // A match must be exact: a trailing blank or a different letter case is a miss.
        QTest::newRow("trailing blank not found") << "Plant A " << "" << "";
        QTest::newRow("other letter case not found") << "plant a" << "" << "";
        // An empty name misses in both lookups.
        QTest::newRow("empty name not found") << "" << "" << "";
    }

    void lookups()
    {
        QFETCH(QString, name);
        QFETCH(QString, locationId);
        QFETCH(QString, parameterId);

        QCOMPARE(GetLocationID(f->ctx, name), locationId);
        // On a hit the label stays empty; on a miss it holds the miss text.
        QCOMPARE(status->text(), locationId.isEmpty() ? QStringLiteral("Unable to locate Location ID!") : QString());
        // statusHold is set exactly when the location lookup missed.
        QCOMPARE(f->ctx.statusHold, locationId.isEmpty());

        QCOMPARE(GetParameterID(f->ctx, name), parameterId);
        const QStringList expected =
            parameterId.isEmpty() ? QStringList{QStringLiteral("Unable to locate Parameter ID!")} : QStringList{};
        // A parameter hit raises no box; a miss raises exactly one box with the miss text.
        QCOMPARE(f->dialogs.messages(), expected);
        // Every recorded box must carry this title and the information icon.
        for (const auto& entry : f->dialogs.entries()) {
            QCOMPARE(entry.title, QStringLiteral("Retrieve Parameter ID"));
            QCOMPARE(entry.icon, Icon::Information);
        }
    }

    // A location miss holds the status line. A NORMAL message does not replace it until a CLEAR
    // message is sent, and after that NORMAL text shows again.
    void notFoundLocationHoldsTheStatusLine()
    {
        GetLocationID(f->ctx, QStringLiteral("Nowhere"));
        ShowSystemMessage(f->ctx, QStringLiteral("Working"), QStringLiteral("NORMAL"));
        QCOMPARE(status->text(), QStringLiteral("Unable to locate Location ID!"));
        ShowSystemMessage(f->ctx, QString(), QStringLiteral("CLEAR"));
        ShowSystemMessage(f->ctx, QStringLiteral("Working"), QStringLiteral("NORMAL"));
        QCOMPARE(status->text(), QStringLiteral("Working"));
    }

    // Closing the database makes every lookup statement fail. The location lookup still shows the
    // plain miss text and raises no box. The parameter lookup raises one box with the same title
    // but a text other than the miss text.
    void failedQuery()
    {
        f->db.close();
        QCOMPARE(GetLocationID(f->ctx, QStringLiteral("Plant A")), QString());
        QCOMPARE(status->text(), QStringLiteral("Unable to locate Location ID!"));
        QVERIFY(f->dialogs.entries().isEmpty());

        QCOMPARE(GetParameterID(f->ctx, QStringLiteral("Free Chlorine")), QString());
        QCOMPARE(f->dialogs.entries().size(), 1);
        QCOMPARE(f->dialogs.entries().first().title, QStringLiteral("Retrieve Parameter ID"));
        QVERIFY(f->dialogs.entries().first().text != QStringLiteral("Unable to locate Parameter ID!"));
    }

    // A statement that fails is told by its own text: after the location
    // lookup's on the status line; the parameter lookup tells it apart from a
    // name that no parameter has, so that its caller can stop.
    void failedStatementNamesItsCause()
    {
        // lookUpParameterID gives an empty string inside the optional for a name it can't find,
        // and std::nullopt when the statement fails. The miss raised a box, so the recorder is
        // cleared before the next checks.
        QCOMPARE(lookUpParameterID(f->ctx, QStringLiteral("Nothing")), std::optional<QString>(QString()));
        f->dialogs.clear();
        // Renaming both tables makes the statements fail with SQLite's "no such table" error while
        // the connection stays open.
        QVERIFY(f->db.exec(QStringLiteral("ALTER TABLE LOCATIONS RENAME TO LOCATIONS_ASIDE")));
        QVERIFY(f->db.exec(QStringLiteral("ALTER TABLE PARAMETERS RENAME TO PARAMETERS_ASIDE")));

        QCOMPARE(GetLocationID(f->ctx, QStringLiteral("Plant A")), QString());
        // The status text is the miss text, two blanks, and then the driver's error.
        QVERIFY2(status->text().startsWith(QStringLiteral("Unable to locate Location ID!  no such table")),
                 qPrintable(status->text()));
        QVERIFY(f->dialogs.entries().isEmpty());

        QCOMPARE(lookUpParameterID(f->ctx, QStringLiteral("Free Chlorine")), std::nullopt);
        QCOMPARE(f->dialogs.entries().size(), 1);
        QCOMPARE(f->dialogs.entries().first().title, QStringLiteral("Retrieve Parameter ID"));
        // The box text starts with the driver's error and not with the miss text.
        QVERIFY2(f->dialogs.entries().first().text.startsWith(QStringLiteral("no such table")),
                 qPrintable(f->dialogs.entries().first().text));
    }
};

QTEST_MAIN(TestNameLookups)
#include "test_name_lookups.moc"
