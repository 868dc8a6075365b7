/*
 * Checks adding parameter types through the ParameterTypeEditor window. Each case seeds one PH
 * type, fills the four boxes and clicks Add, then compares the single message, the count of
 * typeAdded signals and the stored rows other than PH. The last test checks the ID box on its own,
 * without opening a database.
 */
#include "reference_data/library_fixture.h"
#include "reference_data/parameter_type_editor.h"

#include <QLineEdit>
#include <QSignalSpy>

using namespace vestra;

class TestParameterTypes : public QObject {
    Q_OBJECT

private slots:
    void adding_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<QString>("maximum");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored"); // id|name|min|max, empty when nothing is written
        // Empty bounds are written as NULL, while 0 is written as a value.
        QTest::newRow("empty bounds store null") << "TURB" << "Turbidity" << "" << "" << ""
                                                 << "TURB|Turbidity|<null>|<null>";
        QTest::newRow("zero stores 0") << "TURB" << "Turbidity" << "0" << "0" << "" << "TURB|Turbidity|0|0";
        QTest::newRow("blanks around a number") << "TURB" << "Turbidity" << " 1.5 " << "" << ""
                                                << "TURB|Turbidity|1.5|<null>";
        // The bounds are not compared with each other: a minimum of 9 over a maximum of 1 is
        // accepted.
        QTest::newRow("minimum above maximum") << "TURB" << "Turbidity" << "9" << "1" << "" << "TURB|Turbidity|9|1";
        // The id is trimmed and upper-cased, and the description is trimmed.
        QTest::newRow("id trimmed and upper-cased") << "  turb " << " Turbidity " << "" << "" << ""
                                                    << "TURB|Turbidity|<null>|<null>";
        QTest::newRow("empty id") << " " << "Turbidity" << "" << "" << "Parameter Type ID is required." << "";
        QTest::newRow("blank inside the id") << "TU RB" << "Turbidity" << "" << ""
                                             << "Parameter Type ID shall not contains space." << "";
        QTest::newRow("empty description") << "TURB" << "" << "" << "" << "Description is required." << "";
        // A comma is not taken as a decimal mark; blanks inside a number are refused, though
        // blanks around one are not.
        QTest::newRow("comma in the minimum") << "TURB" << "Turbidity" << "1,5" << ""
                                              << "Numeric value is required for the Minimum entry." << "";
        QTest::newRow("blank between digits") << "TURB" << "Turbidity" << "1 5" << ""
                                              << "Numeric value is required for the Minimum entry." << "";
        QTest::newRow("minimum of blanks only") << "TURB" << "Turbidity" << "  " << ""
                                                << "Numeric value is required for the Minimum entry." << "";
        QTest::newRow("letters in the maximum") << "TURB" << "Turbidity" << "1" << "high"
                                                << "Numeric value is required for the Maximum entry." << "";
        // A clash on either the id or the description gives the same message.
        QTest::newRow("stored id") << "PH" << "Other" << "" << "" << "Parameter Type ID or Description already exists!"
                                   << "";
        QTest::newRow("stored description") << "NEW" << "Acidity" << "" << ""
                                            << "Parameter Type ID or Description already exists!" << "";
    }

    void adding()
    {
        QFETCH(QString, id);
        QFETCH(QString, description);
        QFETCH(QString, minimum);
        QFETCH(QString, maximum);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        test::MainWindowFixture f;
        OPEN_FIXTURE(f, Engine::SQLite);
        QVERIFY(f.db.exec(QStringLiteral("INSERT INTO PARAMETER_TYPES VALUES ('PH', 'Acidity', NULL, NULL)")));
        ParameterTypeEditor window(f.ctx);
        // typeAdded must fire once on a successful add and never on a refusal.
        QSignalSpy added(&window, &ParameterTypeEditor::typeAdded);
        window.ParameterTypeID->setText(id);
        window.ParameterTypeName->setText(description);
        window.ParameterTypeMin->setText(minimum);
        window.ParameterTypeMax->setText(maximum);
        window.AddButton_Click();
        // A successful case expects the success message in place of the message column.
        QCOMPARE(f.dialogs.messages(),
                 QStringList{stored.isEmpty() ? message : QStringLiteral("Parameter Type Added.")});
        QCOMPARE(f.dialogs.entries().first().title, QStringLiteral("Add Parameter Type"));
        QCOMPARE(added.count(), stored.isEmpty() ? 0 : 1);
        // Joins the columns with '|', shows NULL bounds as <null> and leaves out the seeded PH, so
        // each case compares against one string or nothing.
        const QStringList rows = test::firstColumn(
            f.db,
            QStringLiteral("SELECT PARAMETER_TYPE_ID || '|' || PARAMETER_TYPE_NAME || '|' || "
                           "COALESCE(CAST(MINIMUM_VALUE AS TEXT), "
                           "'<null>') || '|' || COALESCE(CAST(MAXIMUM_VALUE AS TEXT), '<null>') FROM PARAMETER_TYPES "
                           "WHERE PARAMETER_TYPE_ID <> 'PH'"));
        QCOMPARE(rows, stored.isEmpty() ? QStringList{} : QStringList{stored});
    }

    void idBoxUpperCasesWhenLeft()
    {
        test::MainWindowFixture f;
        // The fixture is not opened, since the ID box's behaviour needs no database.
        ParameterTypeEditor window(f.ctx);
        window.ParameterTypeID->setText(QStringLiteral("turb"));
        // editingFinished is emitted by hand, as leaving the box would; the text is upper-cased
        // then, and the box takes at most 10 characters.
        emit window.ParameterTypeID->editingFinished();
        QCOMPARE(window.ParameterTypeID->text(), QStringLiteral("TURB"));
        QCOMPARE(window.ParameterTypeID->maxLength(), 10);
    }
};

QTEST_MAIN(TestParameterTypes)
#include "test_parameter_types.moc"
