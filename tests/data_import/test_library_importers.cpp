/*
 * Exercises each library importer (event profiles, contaminants, parameters, parameter types,
 * locations, location parameters, tools, tool properties, analysis variables and configurations)
 * against a fresh import fixture per test. Each test seeds tables, feeds header-plus-record lines
 * or raw file bytes to one importer, and then checks the return value, the row count written back
 * through the reference argument, the dialog messages in order, the stored rows and the reloaded
 * page widgets. Most tests run once per database engine row that test::addEngineRows supplies.
 * Dialog answers must be queued before an import that will ask a question.
 */
#include "data_import/library_importers.h"
#include "data_import/import_fixture.h"
#include "main_window/batch_manager_page.h"
#include "main_window/eds_configuration_page.h"
#include "main_window/eds_registration_page.h"
#include "main_window/launch_manager_page.h"
#include "main_window/location_manager_page.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>

using namespace vestra;

namespace {

// Also passed on its own as a file holding no records at all.
const QString kProfileHeader = QStringLiteral("EVENT_PROFILE,PERCENT_PEAK_CONCENTRATION,STEPS");

// Builds the header plus count records with percent i*10 and step i; for example, count 3 gives
// "PAT9,10,1", "PAT9,20,2" and "PAT9,30,3", so the lines list holds count+1 entries.
QStringList profileLines(int count, const QString& id = QStringLiteral("PAT9"))
{
    QStringList lines{kProfileHeader};
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("%1,%2,%3").arg(id).arg(i * 10).arg(i);
    return lines;
}

} // namespace

// Each slot builds its own test::ImportFixture, so no table rows, queued answers or dialog entries
// carry over between tests or engine rows.
class TestLibraryImporters : public QObject {
    Q_OBJECT

private slots:
    // ---- the scheme, on the event-profile importer -------------------------

    void emptyFile_data() { test::addEngineRows(); }
    // A file with only the header line fails with one message under the event-profile title.
    void emptyFile()
    {
        QFETCH(Engine, engine);
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, engine);
        // Starting at -1 shows that the importer writes 0 back even when it fails.
        int rows = -1;
        QVERIFY(!x.import(ImportEventProfiles, {kProfileHeader}, rows));
        QCOMPARE(x.messages(), QStringList{"Input file is empty."});
        QCOMPARE(x.f.dialogs.entries().first().title, QStringLiteral("Import Event Profile Data"));
        QCOMPARE(rows, 0);
        // The host's maximum is expected to still read -1 here, while a file with records sets it
        // to the record count, as the next test shows.
        QCOMPARE(x.host.maximum, -1);
    }

    void blankFirstCellEndsTheData_data() { test::addEngineRows(); }
    // Replacing index 5 blanks the first cell of the fifth record, since index 0 is the header.
    void blankFirstCellEndsTheData()
    {
        QFETCH(Engine, engine);
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, engine);
        QStringList lines = profileLines(10);
        lines[5] = QStringLiteral(",50,5");
        int rows = 0;
        QVERIFY(x.import(ImportEventProfiles, lines, rows));
        // Records 1 to 4 are stored, while the progress range still covers all 10 records; only 4
        // steps are taken, and the import counts as a success with no message.
        QCOMPARE(rows, 4);
        QCOMPARE(x.host.maximum, 10);
        QCOMPARE(x.host.steps, 4);
        QCOMPARE(x.messages(), QStringList{});
        // The Batch Manager's profile lists were reloaded at the normal end.
        QVERIFY(test::comboEntries(x.f.menu->batchManagerPage->BatchMgrPatternID[0]).contains("PAT9"));
    }

    void wrongHeaderAfterSkips_data() { test::addEngineRows(); }
    // The first header cell has surrounding blanks and lower case and still passes, but the second
    // cell is wrong.
    void wrongHeaderAfterSkips()
    {
        QFETCH(Engine, engine);
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, engine);
        int rows = 0;
        QVERIFY(!x.import(ImportEventProfiles,
                          {" event_profile ,PERCENT,STEPS", "P 1,10,1", "P 2,20,2", "P3,30,3", "P4,40,4"}, rows));
        // The message order shows the two space-in-id records reported before the header's second
        // column is rejected, and P3 and P4 are never stored.
        QCOMPARE(x.messages(), (QStringList{"Space is not allowed in the pattern ID. Skipping input record.",
                                            "Space is not allowed in the pattern ID. Skipping input record.",
                                            "Second column must be PERCENT_PEAK_CONCENTRATION."}));
        QCOMPARE(test::scalar(x.f.db, "SELECT COUNT(*) FROM PATTERNS"), 0);
    }

    void tooLongValueStops_data() { test::addEngineRows(); }
    // The third record's id is 51 characters long, which the expected message marks as too large.
    void tooLongValueStops()
    {
        QFETCH(Engine, engine);
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, engine);
        int rows = 0;
        QVERIFY(!x.import(ImportEventProfiles,
                          {kProfileHeader, "PA,10,1", "PB,20,1", QString(51, 'L') + ",30,1", "PC,40,1"}, rows));
        QCOMPARE(x.messages(), QStringList{kValueTooLargeText});
        // PA and PB, stored before the long id, are kept; PC after it is never reached.
        QCOMPARE(rows, 2);
        QCOMPARE(x.rows("SELECT PATTERN_ID FROM PATTERNS ORDER BY PATTERN_ID"), (QStringList{"PA", "PB"}));
    }

    void cancelKeepsRows_data() { test::addEngineRows(); }
    void cancelKeepsRows()
    {
        QFETCH(Engine, engine);
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, engine);
        // The test host cancels when the third progress step is reached.
        x.host.cancelAtStep = 3;
        int rows = 0;
        QVERIFY(!x.import(ImportEventProfiles, profileLines(8), rows));
        QVERIFY(x.f.ctx.cancelFlag);
        // The cancelled import returns false and sets the context's cancel flag, yet the 3
        // profiles stored before it remain in the table.
        QCOMPARE(rows, 3);
        QCOMPARE(test::scalar(x.f.db, "SELECT COUNT(*) FROM PATTERNS"), 3);
    }

    void profileChecks_data() { test::addEngineRows(); }
    // A run in an archived batch uses profile USED, so both "used" and "USED" are rejected, which
    // shows the lookup ignores case.
    void profileChecks()
    {
        QFETCH(Engine, engine);
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, engine);
        QVERIFY(x.f.db.exec("INSERT INTO ANALYSIS_BATCHES (BATCH_ID) VALUES ('B1')"));
        QVERIFY(x.f.db.exec("INSERT INTO ANALYSIS_RUNS (BATCH_ID, RUN_ID, PATTERN_ID) VALUES ('B1', '1', 'USED')"));
        QVERIFY(x.f.db.exec("INSERT INTO ANALYSIS_RESULTS_ARCHIVE (BATCH_ID, RUN_ID) VALUES ('B1', '1')"));
        int rows = 0;
        // The extra fifth header column is tolerated; each bad record yields one message and is
        // skipped.
        QVERIFY(x.import(ImportEventProfiles,
                         {kProfileHeader + ",EXTRA", "used,10,1", "USED,20,2", "p1,0.25,1", "P1,30,2.5", "P1,x,3",
                          "P1,\"1,5\",4", "P1,40,5,more", "P1,50,6,", "p1,60,1"},
                         rows));
        // The messages belong, in order, to "used", "USED", step 2.5 (not whole), percent x, the
        // quoted "1,5" percent and the record with a fourth value "more".
        QCOMPARE(x.messages(),
                 (QStringList{"The Profile has been used in executed batches. Skipping input record.",
                              "The Profile has been used in executed batches. Skipping input record.",
                              "Non-Numeric value detected on Pattern Step value. Skipping Event Profile",
                              "Percent Peak Concentration must be a numeric value.  Skipping Event Profile: P1.",
                              "Non-Numeric value detected on peak concentration value. Skipping Event Profile",
                              "Additional comma found in the record. Skipping Event Profile."}));
        // Only "p1,0.25,1" (id stored upper case) and "P1,50,6," (an empty trailing field is
        // accepted) are stored; the final "p1,60,1" adds no row and no message.
        QCOMPARE(rows, 2);
        QCOMPARE(x.rows("SELECT PATTERN_ID || ':' || STEPS || ':' || PERCENT_PEAK_CONCENTRATION FROM PATTERNS "
                        "ORDER BY STEPS"),
                 (QStringList{"P1:1:0.25", "P1:6:50"}));
    }

    // ---- contaminants ------------------------------------------------------

    void contaminantRejectedKeepsOlderRows_data() { test::addEngineRows(); }
    // Records are judged per contaminant id, ignoring case: one record with an unknown type
    // rejects every record of that id.
    void contaminantRejectedKeepsOlderRows()
    {
        QFETCH(Engine, engine);
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, engine);
        QVERIFY(x.f.db.exec("INSERT INTO PARAMETER_TYPES (PARAMETER_TYPE_ID, PARAMETER_TYPE_NAME) VALUES "
                            "('A', 'Type A'), ('B', 'Type B'), ('D', 'Type D')"));
        QVERIFY(x.f.db.exec("INSERT INTO CONTAMINANTS VALUES ('CN', 'D', '0.5')"));
        int rows = 0;
        // cn, CN, Cn and CN form one group, and Cn's type C is missing, so none of the four is
        // stored; HG is rejected the same way despite its valid first record.
        QVERIFY(x.import(ImportContaminants,
                         {"CONTAMINANT_ID,PARAMETER_TYPE_ID,REACTION_FACTOR", "cn,a,1", "CN,B,2*X", "Cn,C,3", "CN,A,4",
                          "AS,A,0.5", "AS,B,", "AS,D,1", "HG,A,1", "HG,C,2"},
                         rows));
        QCOMPARE(x.messages(),
                 (QStringList{"Parameter Type: C does not exist for Contaminant: Cn. Contaminant will not be imported.",
                              "Invalid react factor.",
                              "Parameter Type: C does not exist for Contaminant: HG. Contaminant will not be imported."}));
        // Only AS:A and AS:D are stored: AS with a blank factor is skipped with "Invalid react
        // factor.", and the older CN:D row is left untouched.
        QCOMPARE(rows, 2);
        QCOMPARE(x.rows("SELECT CONTAMINANT_ID || ':' || PARAMETER_TYPE_ID || ':' || REACTION_FACTOR FROM CONTAMINANTS "
                        "ORDER BY CONTAMINANT_ID, PARAMETER_TYPE_ID"),
                 (QStringList{"AS:A:0.5", "AS:D:1", "CN:D:0.5"}));
    }

    void emptyTypeKeepsTheContaminantsRows_data() { test::addEngineRows(); }
    // Unlike an unknown type, a blank type id does not reject the whole contaminant: two CN rows
    // are stored and kept.
    void emptyTypeKeepsTheContaminantsRows()
    {
        QFETCH(Engine, engine);
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, engine);
        QVERIFY(x.f.db.exec("INSERT INTO PARAMETER_TYPES (PARAMETER_TYPE_ID, PARAMETER_TYPE_NAME) VALUES "
                            "('A', 'Type A'), ('B', 'Type B')"));
        int rows = 0;
        QVERIFY(x.import(ImportContaminants,
                         {"CONTAMINANT_ID,PARAMETER_TYPE_ID,REACTION_FACTOR", "CN,A,1", "CN,B,2", "CN,,3", "CN,A,4"},
                         rows));
        QCOMPARE(x.messages(),
                 QStringList{"Parameter Type ID is missing from import.  Contaminant will not be imported."});
        QCOMPARE(rows, 2);
        QCOMPARE(test::scalar(x.f.db, "SELECT COUNT(*) FROM CONTAMINANTS"), 2);
    }

    // Each row pairs one bad record with the message and dialog title it must produce.
    void reactionFactorTexts_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        // Without quotes, "2,5" splits into a fourth field, which gets its own message and title.
        QTest::newRow("unquoted comma") << "C1,A,2,5" << "Reaction factor contains comma. Skipping record."
                                        << "VESTRA 4.4";
        // Quoting keeps "2,5" in one field, which then fails the factor check instead.
        QTest::newRow("quoted comma") << "C1,A,\"2,5\"" << "Invalid react factor." << "verify react factor";
        QTest::newRow("blank before X") << "C1,A,2 *X" << "Reaction factor 2 *X shall not contain space. Skipping record."
                                        << "VESTRA 4.4";
        QTest::newRow("blank in the id") << "C 1,A,2" << "Contaminant ID shall not contain space. Skipping record."
                                         << "Import Contaminant Data";
    }
    // The bad record is followed by "C2,A,1", so exactly one row must be stored and exactly one
    // message shown.
    void reactionFactorTexts()
    {
        QFETCH(QString, line);
        QFETCH(QString, message);
        QFETCH(QString, title);
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, Engine::SQLite);
        QVERIFY(x.f.db.exec("INSERT INTO PARAMETER_TYPES (PARAMETER_TYPE_ID, PARAMETER_TYPE_NAME) VALUES ('A', 'A')"));
        int rows = 0;
        QVERIFY(x.import(ImportContaminants, {"CONTAMINANT_ID,PARAMETER_TYPE_ID,REACTION_FACTOR", line, "C2,A,1"}, rows));
        QCOMPARE(x.messages(), QStringList{message});
        QCOMPARE(x.f.dialogs.entries().first().title, title);
        QCOMPARE(rows, 1);
    }

    void contaminantValuesAreBound_data() { test::addEngineRows(); }
    // The quote characters in ids must reach the database as data, both when a group is rejected
    // and when a row is stored.
    void contaminantValuesAreBound()
    {
        QFETCH(Engine, engine);
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, engine);
        QVERIFY(x.f.db.exec("INSERT INTO PARAMETER_TYPES (PARAMETER_TYPE_ID, PARAMETER_TYPE_NAME) VALUES ('A', 'A'), "
                            "('C', 'C')"));
        QVERIFY(x.f.db.exec("INSERT INTO CONTAMINANTS VALUES ('OLD', 'A', '1')"));
        int rows = 0;
        // A rejected contaminant whose id would empty the table if pasted into SQL.
        QVERIFY(x.import(ImportContaminants,
                         {"CONTAMINANT_ID,PARAMETER_TYPE_ID,REACTION_FACTOR", "X'OR'1'='1,A,1", "X'OR'1'='1,Q,1",
                          "O'NEIL,C,2"},
                         rows));
        // The X'OR'1'='1 group is rejected by its type Q, and OLD is kept, so rejecting it removed
        // no other contaminant; O'NEIL is stored with its apostrophe.
        QCOMPARE(rows, 1);
        QCOMPARE(x.rows("SELECT CONTAMINANT_ID FROM CONTAMINANTS ORDER BY CONTAMINANT_ID"),
                 (QStringList{"O'NEIL", "OLD"}));
    }

    // ---- parameters and types ----------------------------------------------

    void parameterImport_data() { test::addEngineRows(); }
    // Ids keep leading zeros, type ids are upper-cased and unknown types are created with their id
    // as name.
    void parameterImport()
    {
        QFETCH(Engine, engine);
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, engine);
        QVERIFY(x.f.db.exec("INSERT INTO PARAMETERS (PARAMETER_ID, PARAMETER_NAME) VALUES ('OLD', 'Old one')"));
        const QString header = QStringLiteral("PARAMETER_ID,PARAMETER_NAME,PARAMETER_TYPE_ID,SETPOINT_LO,SETPOINT_HI");
        // "007" tests leading zeros, OLD a duplicate, the 49- and 50-character names the length
        // limit, and P3 an apostrophe.
        const QStringList lines{header,
                                "007,Zero Seven,cl,0.5,2.0",
                                "OLD,Again,NEWTYPE,,",
                                "P49," + QString(49, 'n') + ",cl,,",
                                "P50," + QString(50, 'm') + ",cl,,",
                                "P3,Operator's pH,PH,,"};
        int rows = 0;
        QVERIFY(x.import(ImportParameters, lines, rows));
        // The duplicate OLD keeps its old name and no type, yet its type NEWTYPE is still created.
        QCOMPARE(x.messages(),
                 (QStringList{"Parameter ID: OLD, or the Parameter Name assigned to it, already exists.",
                              "Parameter Name must be less than 50 characters.  Skipping record."}));
        // 007, P49 and P3 are stored; a name of 50 characters is rejected while 49 passes.
        QCOMPARE(rows, 3);
        QCOMPARE(x.rows("SELECT PARAMETER_ID || ':' || PARAMETER_NAME || ':' || COALESCE(PARAMETER_TYPE_ID, '') "
                        "FROM PARAMETERS ORDER BY PARAMETER_ID"),
                 (QStringList{"007:Zero Seven:CL", "OLD:Old one:", "P3:Operator's pH:PH",
                              "P49:" + QString(49, 'n') + ":CL"}));
        // Each created type reads CL:CL:0, so its name is its id and its minimum value is 0 after
        // the casts.
        QCOMPARE(x.rows("SELECT PARAMETER_TYPE_ID || ':' || PARAMETER_TYPE_NAME || ':' || "
                        "CAST(CAST(MINIMUM_VALUE AS INTEGER) AS VARCHAR(10)) FROM PARAMETER_TYPES "
                        "ORDER BY PARAMETER_TYPE_ID"),
                 (QStringList{"CL:CL:0", "NEWTYPE:NEWTYPE:0", "PH:PH:0"}));
        // The Location Manager's parameter list is reloaded and holds at least the four stored
        // parameters.
        QVERIFY(test::listTexts(x.f.menu->locationManagerPage->lstParameters).size() >= 4);

        // The same file again: every parameter is now a duplicate.
        x.f.dialogs.clear();
        // Four "already exists" messages (007, OLD, P49, P3) are expected; P50 again fails on
        // length, and rows is reset to 0.
        QVERIFY(x.import(ImportParameters, lines, rows));
        QCOMPARE(rows, 0);
        QCOMPARE(x.messages().filter("already exists").size(), 4);
    }

    // A file the importer cannot read as its layout is named in the box, with
    // what is wrong with it.
    void unreadableFileNamed_data()
    {
        QTest::addColumn<QString>("importer");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message"); // %1: the file's path
        // A four-column header fails on the fifth column, and the message names the file and its
        // column count.
        QTest::newRow("parameters without the last column")
            << "parameters"
            << QByteArray("PARAMETER_ID,PARAMETER_NAME,PARAMETER_TYPE_ID,SETPOINT_LO\r\nP1,One,CL,0.5\r\n")
            << "Fifth column must be SETPOINT_HI.  Column 5 (SETPOINT_HI) is missing from the file \"%1\", which "
               "has 4 column(s).";
        // The explicit length of 20 keeps the embedded zero bytes, which a plain C-string
        // constructor would cut off.
        QTest::newRow("contaminants from a binary file")
            << "contaminants" << QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0", 20)
            << "The file %1 is not a text file of the expected layout (comma-separated values under a header line).";
        // A single NUL byte inside otherwise valid text rejects the whole file.
        QTest::newRow("contaminants from a text file with NUL bytes")
            << "contaminants"
            << QByteArray("CONTAMINANT_ID,PARAMETER_TYPE_ID,REACTION_FACTOR\r\nC1") + '\0' + QByteArray(",CL,1\r\n")
            << "The file %1 is not a text file of the expected layout (comma-separated values under a header line).";
        // Records are appended until the file passes 100000 bytes, so the DEL byte lies beyond
        // that point and must still be found.
        QByteArray deep("CONTAMINANT_ID,PARAMETER_TYPE_ID,REACTION_FACTOR\r\n");
        for (int i = 0; deep.size() < 100000; ++i)
            deep += "C" + QByteArray::number(i) + ",CL,1\r\n";
        QTest::newRow("contaminants with a DEL deep in the file")
            << "contaminants" << deep + "C\x7F" "9,CL,1\r\n"
            << "The file %1 is not a text file of the expected layout (comma-separated values under a header line).";
    }
    // The importer is given the raw file path, so the bytes reach it unchanged; it must fail with
    // the layout message and store nothing in either table.
    void unreadableFileNamed()
    {
        QFETCH(QString, importer);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, Engine::SQLite);
        const QString path = x.file(content);
        QVERIFY(!path.isEmpty());
        int rows = 0;
        // Picks the importer function by the row's name and calls it directly with the fixture's
        // context and host.
        QVERIFY(!(importer == "parameters" ? ImportParameters : ImportContaminants)(x.f.ctx, x.host, path, rows));
        QCOMPARE(x.messages(), QStringList{message.arg(path)});
        QCOMPARE(test::scalar(x.f.db, "SELECT COUNT(*) FROM PARAMETERS"), 0);
        QCOMPARE(test::scalar(x.f.db, "SELECT COUNT(*) FROM CONTAMINANTS"), 0);
    }

    // Text in a single-byte code page (its C1 bytes are letters there) or in
    // UTF-8 is read, and an end-of-file mark as the last byte ends the data.
    void textFilesRead_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("end");
        QTest::addColumn<QString>("name");
        // The single-byte line must decode to the same characters as the UTF-8 line in the next
        // row.
        QTest::newRow("Windows-1252") << QByteArray("COND,Leitf\xE4higkeit \xB5S/cm \x96 \x80,CL,,") << QByteArray()
                                      << QStringLiteral("Leitf\u00E4higkeit \u00B5S/cm \u2013 \u20AC");
        QTest::newRow("UTF-8") << QStringLiteral("COND,Leitf\u00E4higkeit \u00B5S/cm \u2013 \u20AC,CL,,").toUtf8()
                               << QByteArray() << QStringLiteral("Leitf\u00E4higkeit \u00B5S/cm \u2013 \u20AC");
        // A 0x1A byte after the last line must end the data without a message or an extra record.
        QTest::newRow("end-of-file mark as the last byte") << QByteArray("COND,Conductivity,CL,,") << QByteArray("\x1A")
                                                           << QStringLiteral("Conductivity");
    }
    // Each row writes one parameter record; the stored name must match the expected decoded text
    // exactly.
    void textFilesRead()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, end);
        QFETCH(QString, name);
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, Engine::SQLite);
        const QString path =
            x.file("PARAMETER_ID,PARAMETER_NAME,PARAMETER_TYPE_ID,SETPOINT_LO,SETPOINT_HI\r\n" + line + "\r\n" + end);
        QVERIFY(!path.isEmpty());
        int rows = 0;
        QVERIFY(ImportParameters(x.f.ctx, x.host, path, rows));
        QCOMPARE(x.messages(), QStringList());
        QCOMPARE(rows, 1);
        QCOMPARE(x.rows("SELECT PARAMETER_ID || ':' || PARAMETER_NAME FROM PARAMETERS"), QStringList{"COND:" + name});
    }

    void parameterTypeImport_data() { test::addEngineRows(); }
    // PH already exists, so "ph" must be reported as a duplicate regardless of case.
    void parameterTypeImport()
    {
        QFETCH(Engine, engine);
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, engine);
        QVERIFY(x.f.db.exec("INSERT INTO PARAMETER_TYPES (PARAMETER_TYPE_ID, PARAMETER_TYPE_NAME) VALUES ('PH', 'pH')"));
        int rows = 0;
        // "cl,,0,5" gets its name from its original id text, giving CL:cl; "low" and "high" fail
        // the numeric checks and "A B" the space check.
        QVERIFY(x.import(ImportParameterTypes,
                         {"PARAMETER_TYPE_ID,PARAMETER_TYPE_DESCRIPTION,MINIMUM_VALUE,MAXIMUM_VALUE", "cl,,0,5",
                          "ph,Other,,", "TURB,Turbidity's,low,", "COND,Conductivity,,high", "A B,x,,",
                          "TEMP,Temperature,-5,40.5"},
                         rows));
        QCOMPARE(x.messages(),
                 (QStringList{"Parameter Type Name missing.  Default to Parameter Type ID.",
                              "Parameter Type ID or Description already exists!",
                              "Numeric value is required for the Minimum entry. Skip record.",
                              "Numeric value is required for the Maximum entry. Skip record.",
                              "Parameter Type ID shall not contains space. Skipping record"}));
        // CL and TEMP are stored; TEMP keeps its fractional maximum of 40.5.
        QCOMPARE(rows, 2);
        QCOMPARE(x.rows("SELECT PARAMETER_TYPE_ID || ':' || PARAMETER_TYPE_NAME FROM PARAMETER_TYPES "
                        "ORDER BY PARAMETER_TYPE_ID"),
                 (QStringList{"CL:cl", "PH:pH", "TEMP:Temperature"}));
        QCOMPARE(test::scalar(x.f.db, "SELECT COUNT(*) FROM PARAMETER_TYPES WHERE MAXIMUM_VALUE = 40.5"), 1);
    }

    // ---- locations ---------------------------------------------------------

    void locationImport_data() { test::addEngineRows(); }
    // L7 already holds display order 7, so new locations continue from 8.
    void locationImport()
    {
        QFETCH(Engine, engine);
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, engine);
        QVERIFY(x.f.db.exec("INSERT INTO LOCATIONS VALUES ('L7', 'SEVENTH', 7)"));
        int rows = 0;
        // l7 is a duplicate id and "seventh" a duplicate name, both matched ignoring case; B2 gets
        // its id as name and "C 3" is skipped.
        QVERIFY(x.import(ImportLocations,
                         {"LOCATION_ID,LOCATION_NAME", "a1,North", "l7,Other", "x2,seventh", "B2,", "C 3,Bad",
                          "C3,South"},
                         rows));
        QCOMPARE(x.messages(),
                 (QStringList{"Location ID: l7 already exists.", "Location Name: seventh already exists.",
                              "Location Name missing.  Default to Location ID.",
                              "Location ID shall not contain space.  Skipping record."}));
        // A1, B2 and C3 are stored with upper-cased ids and names and display orders 8, 9 and 10.
        QCOMPARE(rows, 3);
        QCOMPARE(x.rows("SELECT LOCATION_ID || ':' || LOCATION_NAME || ':' || "
                        "CAST(LOCATION_DISPLAY_ORDER AS VARCHAR(10)) FROM LOCATIONS ORDER BY LOCATION_DISPLAY_ORDER"),
                 (QStringList{"L7:SEVENTH:7", "A1:NORTH:8", "B2:B2:9", "C3:SOUTH:10"}));
        // The Batch Manager's location list is reloaded and shows names.
        QVERIFY(test::comboEntries(x.f.menu->batchManagerPage->BatchMgrLocationID).contains("SOUTH"));
    }

    // A location id too long for its column stops the import with a box
    // that names the record; the locations before it stay.
    void tooLongLocationIdNamed_data() { test::addEngineRows(); }
    // 51 characters is one over the length the earlier profile test also rejects.
    void tooLongLocationIdNamed()
    {
        QFETCH(Engine, engine);
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, engine);
        const QString longId = QString(50, 'L') + "X";
        int rows = 0;
        QVERIFY(!x.import(ImportLocations, {"LOCATION_ID,LOCATION_NAME", "A1,North", longId + ",Long", "C3,South"},
                          rows));
        QCOMPARE(x.messages(), QStringList{kValueTooLargeText + "  Line 3, Location ID: " + longId});
        // A1 stays, and C3 after the long id is never reached.
        QCOMPARE(rows, 1);
        QCOMPARE(x.rows("SELECT LOCATION_ID FROM LOCATIONS"), QStringList{"A1"});
    }

    void locationParameterImport_data() { test::addEngineRows(); }
    // P2 is already assigned to L1, so its record adds no row and no message.
    void locationParameterImport()
    {
        QFETCH(Engine, engine);
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, engine);
        QVERIFY(x.f.db.exec("INSERT INTO LOCATIONS VALUES ('L1', 'ONE', 1)"));
        QVERIFY(x.f.db.exec("INSERT INTO PARAMETERS (PARAMETER_ID, PARAMETER_NAME) VALUES ('P1', 'p one'), "
                            "('P2', 'p two')"));
        QVERIFY(x.f.db.exec("INSERT INTO LOCATION_PARAMETERS VALUES ('L1', 'P2')"));
        const QString header = QStringLiteral("LOCATION_ID,PARAMETER_ID");
        int rows = 0;
        // The blank parameter id is skipped, but the unknown PX aborts the import, sets the cancel
        // flag and leaves the final L1,P1 unread.
        QVERIFY(!x.import(ImportLocationParameters, {header, "L1,P1", "L1,P2", "L1,", "L1,PX", "L1,P1"}, rows));
        QCOMPARE(x.messages(), (QStringList{"Parameter ID is missing from import.  Skipping record.",
                                            "Parameter ID: PX does not exist.  Import aborted."}));
        QVERIFY(x.f.ctx.cancelFlag);
        // Only the first L1,P1 was stored.
        QCOMPARE(rows, 1);

        x.f.dialogs.clear();
        QVERIFY(!x.import(ImportLocationParameters, {header, "l1,P1"}, rows));
        // The lower-case l1 does not match L1 here, so this lookup does not ignore case.
        QCOMPARE(x.messages(), QStringList{"Location ID: l1 is not defined."});
        // An undefined location fails the import without setting the cancel flag, and the flag set
        // by the first run reads false again.
        QVERIFY(!x.f.ctx.cancelFlag);
    }

    // A successful import with no location chosen on the Location Manager
    // page looks no location up: the status line stays clear. With one
    // chosen, its list shows the new assignment.
    void locationParametersReloadedForTheChosenLocation_data() { test::addEngineRows(); }
    // The status label's text is captured before any import so that later checks can compare
    // against it.
    void locationParametersReloadedForTheChosenLocation()
    {
        QFETCH(Engine, engine);
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, engine);
        const QLabel& status = *x.f.menu->launchManagerPage->SystemStatus;
        const QString idle = status.text();
        QVERIFY(x.f.db.exec("INSERT INTO LOCATIONS VALUES ('L1', 'ONE', 1)"));
        QVERIFY(x.f.db.exec("INSERT INTO PARAMETERS (PARAMETER_ID, PARAMETER_NAME) VALUES ('P1', 'p one'), "
                            "('P2', 'p two')"));
        // Fills the location lists so that ONE can be chosen below.
        x.f.menu->LoadLocations();
        const QString header = QStringLiteral("LOCATION_ID,PARAMETER_ID");
        int rows = 0;
        QVERIFY(x.import(ImportLocationParameters, {header, "L1,P1"}, rows));
        QCOMPARE(status.text(), idle);
        QCOMPARE(x.messages(), QStringList{});

        QComboBox* location = x.f.menu->locationManagerPage->LocationMgrLocationID;
        location->setCurrentIndex(location->findText("ONE"));
        // With ONE chosen, the list is reloaded to show both assigned parameters by name,
        // including P1 from the first import.
        QVERIFY(x.import(ImportLocationParameters, {header, "L1,P2"}, rows));
        QStringList assigned;
        for (int i = 0; i < x.f.menu->locationManagerPage->lstLocationParameters->count(); ++i)
            assigned << x.f.menu->locationManagerPage->lstLocationParameters->item(i)->text();
        QCOMPARE(assigned, (QStringList{"p one", "p two"}));
        QCOMPARE(status.text(), idle);
    }

    // ---- EDS tools, properties, variables, configurations ------------------

    void propertiesOverwrittenAfterOneQuestion_data() { test::addEngineRows(); }
    // A single Yes answer is queued, and the overwrite question is asked only once for the whole
    // file.
    void propertiesOverwrittenAfterOneQuestion()
    {
        QFETCH(Engine, engine);
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, engine);
        QVERIFY(x.f.db.exec("INSERT INTO APPLICATIONS VALUES ('EDS1', 'Tool')"));
        QVERIFY(x.f.db.exec("INSERT INTO APPLICATION_PROPERTIES VALUES ('EDS1', 'AppDirectory', '/old'), "
                            "('EDS1', 'DataDirectory', '/old/data')"));
        x.f.dialogs.answer(Answer::Yes);
        int rows = 0;
        // "eds1" matches EDS1, and DATADIRECTORY matches the stored DataDirectory, ignoring case.
        QVERIFY(x.import(ImportApplicationProperties,
                         {"APPLICATION_ID,PROPERTY_NAME,PROPERTY_VALUE", "eds1,AppDirectory,/new",
                          "EDS1,DATADIRECTORY,/new/data", "EDS1,AppFileName,  run.sh  ", "EDS1,Blank,   "},
                         rows));
        QCOMPARE(x.messages(), QStringList{"Application Property: AppDirectory for EDS1 already exists.  Overwrite value?"});
        QCOMPARE(rows, 4);
        // Overwritten rows keep the stored name spellings, the value padded with spaces is kept as
        // is, and the value made only of spaces is stored empty.
        QCOMPARE(x.rows("SELECT PROPERTY_NAME || '=' || COALESCE(PROPERTY_VALUE, '') FROM APPLICATION_PROPERTIES "
                        "ORDER BY PROPERTY_NAME"),
                 (QStringList{"AppDirectory=/new", "AppFileName=  run.sh  ", "Blank=", "DataDirectory=/new/data"}));
    }

    void unknownToolAbortKeepsRows_data() { test::addEngineRows(); }
    // Answers are used in order: No to the first unknown tool skips that record, and Yes to the
    // second aborts.
    void unknownToolAbortKeepsRows()
    {
        QFETCH(Engine, engine);
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, engine);
        QVERIFY(x.f.db.exec("INSERT INTO APPLICATIONS VALUES ('EDS1', 'Tool')"));
        x.f.dialogs.answer(Answer::No);
        x.f.dialogs.answer(Answer::Yes);
        int rows = 0;
        QVERIFY(!x.import(ImportApplicationProperties,
                          {"APPLICATION_ID,PROPERTY_NAME,PROPERTY_VALUE", "EDS1,A,1", "NONE,B,2", "EDS1,C,3",
                           "OTHER,D,4", "EDS1,E,5"},
                          rows));
        QCOMPARE(x.messages(), (QStringList{"Application ID: NONE does not exist.  Abort?",
                                            "Application ID: OTHER does not exist.  Abort?"}));
        QVERIFY(x.f.ctx.cancelFlag);
        // A and C are stored; E after the abort is never reached.
        QCOMPARE(rows, 2);
        QCOMPARE(x.rows("SELECT PROPERTY_NAME FROM APPLICATION_PROPERTIES ORDER BY PROPERTY_NAME"),
                 (QStringList{"A", "C"}));
    }

    void toolImport_data() { test::addEngineRows(); }
    // "eds1" already exists, so its blank name triggers only the default message and leaves
    // EDS1:Tool unchanged.
    void toolImport()
    {
        QFETCH(Engine, engine);
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, engine);
        QVERIFY(x.f.db.exec("INSERT INTO APPLICATIONS VALUES ('EDS1', 'Tool')"));
        int rows = 0;
        QVERIFY(x.import(ImportApplications,
                         {"APPLICATION_ID,APPLICATION_NAME", "eds1,", "two words,x", "newtool,", "EDS3,Third"}, rows));
        QCOMPARE(x.messages(), (QStringList{"Application Name missing.  Default to Application ID.",
                                            "Applicatoin ID shall not contain space. Skipping record.",
                                            "Application Name missing.  Default to Application ID."}));
        // NEWTOOL and EDS3 are stored; the new tool's name defaults to the id text as written,
        // "newtool".
        QCOMPARE(rows, 2);
        // The query leaves out the VESTRA application so that only the tools under test are
        // compared.
        QCOMPARE(x.rows("SELECT APPLICATION_ID || ':' || APPLICATION_NAME FROM APPLICATIONS "
                        "WHERE APPLICATION_ID <> 'VESTRA' ORDER BY APPLICATION_ID"),
                 (QStringList{"EDS1:Tool", "EDS3:Third", "NEWTOOL:newtool"}));
        // The tool lists of both EDS pages hold the new tools at once.
        for (QComboBox* list : {x.f.menu->edsConfigurationPage->EDS_Tool, x.f.menu->edsRegistrationPage->EDS_ID,
                                x.f.menu->edsRegistrationPage->EDS_IDs})
            QCOMPARE(test::comboEntries(list), (QStringList{"EDS1", "EDS3", "NEWTOOL"}));
    }

    void variableFileTwice_data() { test::addEngineRows(); }
    // The same two records are imported twice to compare a clean run with a duplicate run.
    void variableFileTwice()
    {
        QFETCH(Engine, engine);
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, engine);
        QVERIFY(x.f.db.exec("INSERT INTO APPLICATIONS VALUES ('EDS1', 'Tool')"));
        const QStringList lines{
            "APPLICATION_ID,VARIABLE_NAME,VARIABLE_DESCRIPTION,VARIABLE_ACCEPTED_VALUE,VARIABLE_DEFAULT_VALUE",
            "eds1,Window,Operator's window,1-100,10", "EDS1,Level,,,0.50"};
        int rows = 0;
        QVERIFY(x.import(ImportAnalysisVariables, lines, rows));
        QCOMPARE(rows, 2);
        QCOMPARE(x.messages(), QStringList{"Variable Description missing.  Default to Variable Name."});
        // The blank description defaults to the name, the apostrophe is stored, and "0.50" reads
        // back as 0.5.
        QCOMPARE(x.rows("SELECT VARIABLE_NAME || ':' || VARIABLE_DESCRIPTION || ':' || "
                        "COALESCE(VARIABLE_DEFAULT_VALUE, '') FROM ANALYSIS_VARIABLES ORDER BY VARIABLE_NAME"),
                 (QStringList{"Level:Level:0.5", "Window:Operator's window:10"}));

        x.f.dialogs.clear();
        // On the second run the first record is already a duplicate, so the import aborts at once
        // with the cancel flag set and rows 0.
        QVERIFY(!x.import(ImportAnalysisVariables, lines, rows));
        QCOMPARE(x.messages(), QStringList{"Analysis Variable: Window for EDS1 already exists. Import aborted."});
        QVERIFY(x.f.ctx.cancelFlag);
        QCOMPARE(rows, 0);
    }

    void configurationImport_data() { test::addEngineRows(); }
    // Cfg1 already holds Window=5 and Level=1, and one Yes is queued for the overwrite question.
    void configurationImport()
    {
        QFETCH(Engine, engine);
        test::ImportFixture x;
        OPEN_IMPORT_FIXTURE(x, engine);
        QVERIFY(x.f.db.exec("INSERT INTO APPLICATIONS VALUES ('EDS1', 'Tool')"));
        QVERIFY(x.f.db.exec("INSERT INTO ANALYSIS_VARIABLES (APPLICATION_ID, VARIABLE_NAME) VALUES ('EDS1', 'Window'), "
                            "('EDS1', 'Level')"));
        QVERIFY(x.f.db.exec("INSERT INTO APPLICATION_VARIABLES VALUES ('Cfg1', 'EDS1', 'Window', '5'), "
                            "('Cfg1', 'EDS1', 'Level', '1')"));
        x.f.dialogs.answer(Answer::Yes);
        int rows = 0;
        QVERIFY(x.import(ImportApplicationVariables,
                         {"CONFIGURATION_ID,APPLICATION_ID,VARIABLE_NAME,VARIABLE_VALUE", "cfg1,eds1,WINDOW,7",
                          "CFG1,EDS1,Level,2", "Cfg 2,EDS1,Level,3", "Cfg2,EDS1,Missing,3", "Cfg2,EDS1,Level,4"},
                         rows));
        // Only the first overwrite asks; CFG1's Level is then replaced without asking, "Cfg 2" is
        // skipped and the Missing variable is rejected.
        QCOMPARE(x.messages(),
                 (QStringList{"Application Variable: WINDOW for cfg1 already exists.  Overwrite values?",
                              "Configuration ID shall not contain space.  Skipping record.",
                              "Analysis Variable: Missing for Application ID: EDS1 does not exist.  Skipping record."}));
        // Cfg1's two overwrites and Cfg2:Level=4 count as 3 rows; the stored names keep their
        // existing spelling.
        QCOMPARE(rows, 3);
        QCOMPARE(x.rows("SELECT CONFIGURATION_ID || ':' || VARIABLE_NAME || '=' || VARIABLE_VALUE "
                        "FROM APPLICATION_VARIABLES ORDER BY CONFIGURATION_ID, VARIABLE_NAME"),
                 (QStringList{"Cfg1:Level=2", "Cfg1:Window=7", "Cfg2:Level=4"}));
        // A new configuration can be chosen for a batch at once; the EDS
        // Configuration page lists it too, or its chosen tool's configurations.
        QCOMPARE(test::comboEntries(x.f.menu->batchManagerPage->BatchMgrConfigurationID),
                 (QStringList{"Setpoint Algorithm", "Setpoint Sensitivity Analysis", "Cfg1", "Cfg2"}));
        QCOMPARE(test::comboEntries(x.f.menu->edsConfigurationPage->EDSCfgConfigurationID),
                 (QStringList{"Cfg1", "Cfg2"}));

        QVERIFY(x.f.db.exec("INSERT INTO APPLICATIONS VALUES ('EDS2', 'Other')"));
        QVERIFY(x.f.db.exec("INSERT INTO ANALYSIS_VARIABLES (APPLICATION_ID, VARIABLE_NAME) VALUES ('EDS2', 'Level')"));
        // Reloads the tools so EDS2 exists, and EDS1 is then chosen on the EDS Configuration page.
        x.f.menu->LoadEDSTools();
        x.f.menu->edsConfigurationPage->EDS_Tool->setCurrentText("EDS1");
        QVERIFY(x.import(ImportApplicationVariables,
                         {"CONFIGURATION_ID,APPLICATION_ID,VARIABLE_NAME,VARIABLE_VALUE", "Cfg3,EDS2,Level,1"}, rows));
        // Cfg3 for EDS2 reaches the Batch Manager list, but the EDS Configuration list still shows
        // only the chosen EDS1's configurations.
        QCOMPARE(test::comboEntries(x.f.menu->batchManagerPage->BatchMgrConfigurationID).last(), QStringLiteral("Cfg3"));
        QCOMPARE(test::comboEntries(x.f.menu->edsConfigurationPage->EDSCfgConfigurationID),
                 (QStringList{"Cfg1", "Cfg2"}));
    }
};

// QTEST_MAIN supplies main(), and the moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestLibraryImporters)
#include "test_library_importers.moc"
