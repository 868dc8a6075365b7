/*
 * Tests the per-field checks that run when a user leaves a batch-entry field: contaminant,
 * concentration, event profile, event start, batch date and Batch ID. Each check takes a
 * RecordingDialogs and the BatchEntries or text, and returns a FieldCheck. On refusal it shows one
 * message and may clear the offending field. Table rows list the entries, the field left, and the
 * expected message, title and field contents afterwards. The tests also check that entries other
 * than the one checked stay unchanged.
 */
#include "batch_manager/batch_fields.h"
#include "platform/recording_dialogs.h"

#include <QTest>

using namespace vestra;

namespace {

// These lists stand in for the valid IDs read elsewhere; the checks match entries against them.
const QStringList kContaminants = {QStringLiteral("AS"), QStringLiteral("CN"), QStringLiteral("HG")};
const QStringList kPatterns = {QStringLiteral("PAT1"), QStringLiteral("PAT2"), QStringLiteral("PAT3")};
// The duplicate message is shared by the contaminant and concentration checks.
const QString kDuplicateRow = QStringLiteral("Contaminant and Concentration combination already selected!");

// Rows written as "contaminant|concentration", top to bottom.
BatchEntries withRows(const QStringList& rows)
{
    // Splits each row at its first bar: "CN|5" gives "CN" and "5", and "|" gives two empty
    // strings. Rows beyond those given keep their default values.
    BatchEntries e;
    for (int i = 0; i < rows.size(); ++i) {
        e.contaminants[i] = rows[i].section(QLatin1Char('|'), 0, 0);
        e.concentrations[i] = rows[i].section(QLatin1Char('|'), 1);
    }
    return e;
}

} // namespace

class TestBatchFields : public QObject {
    Q_OBJECT

private slots:
    // Leaving a contaminant combo ("contaminant") or a concentration box
    // ("concentration") of the last row given.
    void contaminantRows_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("emptyList");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("rowAfter");
        // recount is the expected "returned Passed" outcome. A blank row, refusals and a bare
        // concentration box all return something other than Passed.
        QTest::addColumn<bool>("recount");

        // A wholly blank row is not Passed, yet it shows nothing.
        QTest::newRow("concentration of a blank row") << QStringList{"|"} << "concentration" << false << "" << ""
                                                      << "|" << false;
        QTest::newRow("empty contaminant with a concentration")
            << QStringList{"  |5"} << "contaminant" << false << "" << "" << "  |5" << true;
        // 0, 0.0 and an empty concentration all pass, so zero is allowed and the concentration is
        // optional at this stage.
        QTest::newRow("concentration 0") << QStringList{"CN|0"} << "concentration" << false << "" << "" << "CN|0" << true;
        QTest::newRow("concentration 0.0") << QStringList{"CN|0.0"} << "concentration" << false << "" << ""
                                           << "CN|0.0" << true;
        QTest::newRow("concentration empty") << QStringList{"CN|"} << "concentration" << false << "" << "" << "CN|"
                                             << true;
        // A negative or non-numeric concentration is refused, and only the concentration is
        // cleared.
        QTest::newRow("concentration -1") << QStringList{"CN|-1"} << "concentration" << false
                                          << "Concentration must be greater than or equal to zero!" << "Invalid Entry"
                                          << "CN|" << false;
        QTest::newRow("concentration -0.25") << QStringList{"CN|-0.25"} << "concentration" << false
                                             << "Concentration must be greater than or equal to zero!"
                                             << "Invalid Entry" << "CN|" << false;
        QTest::newRow("concentration not a number") << QStringList{"CN|abc"} << "concentration" << false
                                                    << "Concentration must be a number!" << "Invalid Entry" << "CN|"
                                                    << false;
        // "cn| 5 " repeats row 1's "CN|5" when case and blanks are ignored, even with blank rows
        // in between. The whole repeating row is cleared.
        QTest::newRow("cn 5 between blanks repeats CN 5")
            << QStringList{"CN|5", "|", "|", "cn| 5 "} << "concentration" << false << kDuplicateRow
            << "Duplicate Entry" << "|" << false;
        // The fields are compared separately, so "CN1"+"0" does not repeat "CN"+"10", though the
        // joined texts would be equal.
        QTest::newRow("CN1 0 differs from CN 10") << QStringList{"CN|10", "CN1|0"} << "concentration" << false << ""
                                                  << "" << "CN1|0" << true;
        // Concentrations are compared as text, so "5.0" is not a repeat of "5".
        QTest::newRow("5.0 differs from 5") << QStringList{"CN|5", "CN|5.0"} << "concentration" << false << "" << ""
                                            << "CN|5.0" << true;
        QTest::newRow("CN without concentration twice")
            << QStringList{"CN|", "CN|"} << "contaminant" << false << kDuplicateRow << "Duplicate Entry" << "|"
            << false;
        QTest::newRow("CN again once row 1 has a concentration")
            << QStringList{"CN|5", "CN|"} << "contaminant" << false << "" << "" << "CN|" << true;
        // The list match ignores case, but the user's case is kept in the entry.
        QTest::newRow("cn passes and keeps its case") << QStringList{"cn|1"} << "contaminant" << false << "" << ""
                                                      << "cn|1" << true;
        // A trailing blank stops the list match. Only the contaminant is cleared; the
        // concentration stays.
        QTest::newRow("CN with a trailing blank is no list item")
            << QStringList{"CN |1"} << "contaminant" << false << "Invalid Contaminant ID!" << "Invalid Entry" << "|1"
            << false;
        // The repeat check runs first and ignores the blank, so "CN |" is reported as a repeat of
        // "cn|", not as an invalid ID.
        QTest::newRow("repeat comes before the list test")
            << QStringList{"cn|", "CN |"} << "contaminant" << false << kDuplicateRow << "Duplicate Entry" << "|"
            << false;
        // With an empty list, every ID is refused.
        QTest::newRow("empty list refuses everything") << QStringList{"CN|1"} << "contaminant" << true
                                                       << "Invalid Contaminant ID!" << "Invalid Entry" << "|1" << false;
    }

    void contaminantRows()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, left);
        QFETCH(bool, emptyList);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(QString, rowAfter);
        QFETCH(bool, recount);
        RecordingDialogs dialogs;
        BatchEntries e = withRows(rows);
        const BatchEntries before = e;
        // Always checks the last row given, so the rows above it act as earlier entries.
        const int row = rows.size() - 1;
        const FieldCheck check = left == QLatin1String("contaminant")
                                     ? CheckContaminant(dialogs, e, row, emptyList ? QStringList() : kContaminants)
                                     : CheckConcentration(dialogs, e, row);
        QCOMPARE(check == FieldCheck::Passed, recount);
        QCOMPARE(dialogs.messages(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty())
            QCOMPARE(dialogs.entries().first().title, title);
        QCOMPARE(e.contaminants[row] + QLatin1Char('|') + e.concentrations[row], rowAfter);
        // A check may change only its own row.
        for (int other = 0; other < row; ++other) {
            QCOMPARE(e.contaminants[other], before.contaminants[other]);
            QCOMPARE(e.concentrations[other], before.concentrations[other]);
        }
    }

    void eventProfiles_data()
    {
        QTest::addColumn<QStringList>("profiles");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("after");
        QTest::newRow("blank") << QStringList{"PAT1", "  "} << 1 << "" << "  ";
        // A profile passes when it matches a list entry in any case, and it keeps the user's case.
        QTest::newRow("other case of a list entry") << QStringList{"PAT1", "pat2"} << 1 << "" << "pat2";
        // A repeat is found regardless of case, and the repeating profile is cleared.
        QTest::newRow("equal to profile 1") << QStringList{"PAT1", "pat1"} << 1 << "Pattern ID already selected!" << "";
        // Profile 1 is compared against profile 5 as well, so repeats are found in either
        // direction.
        QTest::newRow("equal to a later profile") << QStringList{"PAT2", "", "", "", "PAT2"} << 0
                                                  << "Pattern ID already selected!" << "";
        QTest::newRow("no list entry") << QStringList{"NOPE"} << 0 << "Invalid Pattern ID!" << "";
    }

    void eventProfiles()
    {
        QFETCH(QStringList, profiles);
        QFETCH(int, index);
        QFETCH(QString, message);
        QFETCH(QString, after);
        RecordingDialogs dialogs;
        BatchEntries e;
        for (int i = 0; i < profiles.size(); ++i)
            e.profiles[i] = profiles[i];
        const FieldCheck check = CheckEventProfile(dialogs, e, index, kPatterns);
        QCOMPARE(check == FieldCheck::Passed, message.isEmpty());
        QCOMPARE(dialogs.messages(), message.isEmpty() ? QStringList() : QStringList{message});
        // The title follows the message: the "Pattern ID already selected!" text gets "Duplicate
        // Entry", and the invalid-ID text gets "Invalid Entry".
        if (!message.isEmpty())
            QCOMPARE(dialogs.entries().first().title,
                     message.startsWith(QLatin1String("Pattern")) ? QStringLiteral("Duplicate Entry")
                                                                  : QStringLiteral("Invalid Entry"));
        QCOMPARE(e.profiles[index], after);
        for (int i = 0; i < profiles.size(); ++i)
            if (i != index)
                QCOMPARE(e.profiles[i], profiles[i]);
    }

    void eventStarts_data()
    {
        QTest::addColumn<QStringList>("starts");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("message");
        // Blanks alone pass, as an unused slot.
        QTest::newRow("blanks only") << QStringList{"   ", "03/07/2010 06:00 am", ""} << 0 << "";
        // The prompt, in any case, counts as empty, so two prompts are not repeats.
        QTest::newRow("two prompts") << QStringList{kEventStartPrompt, kEventStartPrompt, ""} << 1 << "";
        QTest::newRow("prompt in capitals") << QStringList{"MM/DD/YYYY HH:MM AM", "", ""} << 0 << "";
        // The same text in another case is a repeat.
        QTest::newRow("equal to event start 1")
            << QStringList{"03/07/2010 06:00 am", "03/07/2010 06:00 AM", ""} << 1
            << "Event Start Timestep already selected!";
        // The same moment written another way is not a repeat, so event starts are compared as
        // text rather than as times.
        QTest::newRow("same moment, other writing") << QStringList{"03/07/2010 06:00 am", "3/7/2010 6:00 am", ""} << 1
                                                    << "";
        // A date without a time is accepted.
        QTest::newRow("date without a time") << QStringList{"03/07/2010", "", ""} << 0 << "";
        QTest::newRow("not a date") << QStringList{"tomorrow", "", ""} << 0
                                    << "Event Start Timestep must be a valid date/time.";
    }

    void eventStarts()
    {
        QFETCH(QStringList, starts);
        QFETCH(int, index);
        QFETCH(QString, message);
        RecordingDialogs dialogs;
        BatchEntries e;
        for (int i = 0; i < 3; ++i)
            e.eventStarts[i] = starts[i];
        QCOMPARE(CheckEventStart(dialogs, e, index) == FieldCheck::Passed, message.isEmpty());
        QCOMPARE(dialogs.messages(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    void batchDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("passes");
        QTest::newRow("empty") << "" << false;
        // The prompt passes in any case, as a date not yet entered; an empty box does not.
        QTest::newRow("prompt") << "mm/dd/yyyy" << true;
        QTest::newRow("prompt in capitals") << "MM/DD/YYYY" << true;
        QTest::newRow("date") << "03/07/2010" << true;
        QTest::newRow("day 45") << "03/45/2010" << false;
    }

    void batchDates()
    {
        QFETCH(QString, text);
        QFETCH(bool, passes);
        RecordingDialogs dialogs;
        const QString message = QStringLiteral("Batch Start Date must be a valid date.");
        // The caller supplies the refusal text, so one check serves for different dates. The title
        // is always "Invalid Date".
        QCOMPARE(CheckBatchDate(dialogs, text, message) == FieldCheck::Passed, passes);
        QCOMPARE(dialogs.messages(), passes ? QStringList() : QStringList{message});
        if (!passes)
            QCOMPARE(dialogs.entries().first().title, QStringLiteral("Invalid Date"));
    }

    void batchIdBlanks()
    {
        RecordingDialogs dialogs;
        QString outer = QStringLiteral(" AB ");
        // Blanks only at the ends are allowed and left in place; the function returns false when
        // it did not refuse.
        QVERIFY(!RefuseBlankInBatchID(dialogs, outer));
        QCOMPARE(outer, QStringLiteral(" AB "));
        QString inner = QStringLiteral("A B");
        // An inner blank is refused, the ID is cleared, and one message is shown with no icon
        // under kProgramTitle.
        QVERIFY(RefuseBlankInBatchID(dialogs, inner));
        QCOMPARE(inner, QString());
        QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("There is space in the Batch ID, Please remove the space")});
        QCOMPARE(dialogs.entries().first().icon, Icon::None);
        QCOMPARE(dialogs.entries().first().title, kProgramTitle);
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestBatchFields)
#include "test_batch_fields.moc"
