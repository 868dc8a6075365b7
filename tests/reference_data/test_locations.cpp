/*
 * Checks adding locations, both through addLocation and through the AddLocation window. Each test
 * opens a fresh SQLite fixture, seeds LOCATIONS with SQL, runs the add, and then reads back the
 * stored row, the row count and the messages the fixture's dialog recorder holds.
 */
#include "foundation/text_format.h"
#include "main_window/location_manager_page.h"
#include "main_window/main_menu.h"
#include "reference_data/add_location.h"
#include "reference_data/library_fixture.h"

#include <QComboBox>
#include <QLineEdit>

using namespace vestra;

class TestLocations : public QObject {
    Q_OBJECT

private slots:
    void displayOrderFollowsTheLargest_data()
    {
        QTest::addColumn<QList<int>>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty table") << QList<int>{} << 1;
        QTest::newRow("orders 1, 2 and 7") << QList<int>{1, 2, 7} << 8;
        // A table whose only row has a NULL order counts as holding no order.
        QTest::newRow("no row holds an order") << QList<int>{0} << 1;
    }

    void displayOrderFollowsTheLargest()
    {
        QFETCH(QList<int>, stored);
        QFETCH(int, expected);
        test::MainWindowFixture f;
        OPEN_FIXTURE(f, Engine::SQLite);
        for (int i = 0; i < stored.size(); ++i) {
            // 0 stands for a row without an order.
            const QVariant order = stored[i] ? QVariant(stored[i]) : QVariant(QMetaType(QMetaType::Int));
            QVERIFY(f.db.exec(QStringLiteral("INSERT INTO LOCATIONS VALUES (?, ?, ?)"),
                              {QStringLiteral("L%1").arg(i), QStringLiteral("NAME %1").arg(i), order}));
        }
        // The id and the name are typed in lower case; the probes below expect both stored
        // upper-cased.
        QVERIFY(addLocation(f.ctx, QStringLiteral("new1"), QStringLiteral("New place")));
        // The new order is the largest stored order plus one: 1, 2 and 7 give 8, and no stored
        // order gives 1.
        QCOMPARE(
            test::scalar(f.db, QStringLiteral("SELECT LOCATION_DISPLAY_ORDER FROM LOCATIONS WHERE LOCATION_ID='NEW1'")),
            expected);
        QCOMPARE(
            test::firstColumn(f.db, QStringLiteral("SELECT LOCATION_NAME FROM LOCATIONS WHERE LOCATION_ID='NEW1'")),
            QStringList{QStringLiteral("NEW PLACE")});
        QVERIFY(f.dialogs.messages().isEmpty());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("id of blanks only") << "   " << "X" << "Location ID is required.";
        QTest::newRow("empty name") << "A1" << "  " << "Location Name is required.";
        QTest::newRow("blank inside the id") << "A 1" << "X" << "Location ID shall not contain space.";
        // A trailing blank is refused too, so the id is not trimmed before the blank check.
        QTest::newRow("trailing blank in the id") << "A1 " << "X" << "Location ID shall not contain space.";
        QTest::newRow("name stored in upper case") << "NEWID" << "river gate"
            << "Location cannot be added because the location name already exists!.";
        // Both the name and the id exist, yet the name message is the one shown, so the name is
        // probed before the id.
        QTest::newRow("name and id both exist") << "RG" << "RIVER GATE"
            << "Location cannot be added because the location name already exists!.";
        // rg matches the stored RG, so ids are compared upper-cased.
        QTest::newRow("id typed in lower case exists") << "rg" << "Other" << "Location already exists!.";
    }

    void refusals()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, message);
        test::MainWindowFixture f;
        OPEN_FIXTURE(f, Engine::SQLite);
        QVERIFY(f.db.exec(QStringLiteral("INSERT INTO LOCATIONS VALUES ('RG', 'RIVER GATE', 1)")));
        QVERIFY(!addLocation(f.ctx, id, name));
        QCOMPARE(f.dialogs.messages(), QStringList{message});
        QCOMPARE(f.dialogs.entries().first().title, QStringLiteral("Add Location"));
        // Each refusal leaves only the seeded row.
        QCOMPARE(test::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM LOCATIONS")), 1);
    }

    void largestOrderOverflowsAndWritesNothing()
    {
        test::MainWindowFixture f;
        OPEN_FIXTURE(f, Engine::SQLite);
        QVERIFY(f.db.exec(QStringLiteral("INSERT INTO LOCATIONS VALUES ('TOP', 'TOP', 32767)")));
        // The largest order is 32767, so the next one would be 32768; the add is refused with the
        // overflow text and nothing is written.
        QVERIFY(!addLocation(f.ctx, QStringLiteral("NEXT"), QStringLiteral("NEXT")));
        QCOMPARE(f.dialogs.messages(), QStringList{kOverflowText});
        QCOMPARE(test::scalar(f.db, QStringLiteral("SELECT COUNT(*) FROM LOCATIONS")), 1);
    }

    // The stored name keeps blanks typed around it; the name probe trims, so a
    // second add of the same entries is refused by the id probe.
    void windowAddsReloadsListsAndRefusesTheSecondAdd()
    {
        test::MainWindowFixture f;
        OPEN_FIXTURE(f, Engine::SQLite);
        MainMenu* menu = f.menu.get();
        AddLocation window(f.ctx, *menu);
        window.LocationID->setText(QStringLiteral("up1"));
        window.LocationName->setText(QStringLiteral(" upstream "));
        window.AddLocationButton_Click();
        QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("Location has been added.")});
        QCOMPARE(menu->locationManagerPage->LocationMgrLocationID->count(), 1);
        // The location combo was reloaded and shows the new name upper-cased, with its blanks
        // kept.
        QCOMPARE(menu->locationManagerPage->LocationMgrLocationID->itemText(0), QStringLiteral(" UPSTREAM "));
        // The ID box is left as typed after a successful add.
        QCOMPARE(window.LocationID->text(), QStringLiteral("up1"));

        f.dialogs.clear();
        window.AddLocationButton_Click();
        QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("Location already exists!.")});
    }
};

QTEST_MAIN(TestLocations)
#include "test_locations.moc"
