/*
 * Exercises the CSV reader by writing byte strings to a temporary file, loading them into
 * CsvTable, and comparing the column names and every cell, flattened by dump, with expected text.
 * The data rows cover line endings, quoting, nulls, extra columns, number rewriting, text
 * encodings and the end-of-file mark. The text-file check runs both through checkTextFile and
 * through load, and the two must agree. A small table pins down which strings passesNumericTest
 * accepts.
 */
#include "data_import/csv_table.h"
#include "support/fixtures.h"

#include <QFile>
#include <QTest>

using namespace vestra;

namespace {

// Writes to the same name, table.csv, each time and truncates it, so a second call in one
// directory replaces the first file. The results of open and write are not checked.
QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("table.csv"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
}

// Every cell of the table as read, records joined by "|" and cells by ";",
// null cells as "~".
QString dump(const CsvTable& table)
{
    // Records are 0-based and columns 1-based, as in every CsvTable call in this file. A table
    // with no records dumps as the empty string, which is what the "header only" row expects.
    QStringList records;
    for (int r = 0; r < table.recordCount(); ++r) {
        QStringList cells;
        for (int c = 1; c <= table.columnCount(); ++c)
            cells << (table.isNull(r, c) ? QStringLiteral("~") : table.raw(r, c));
        records << cells.join(QLatin1Char(';'));
    }
    return records.join(QLatin1Char('|'));
}

} // namespace

class TestCsvTable : public QObject {
    Q_OBJECT

private slots:
    void reading_data()
    {
        // Each row gives the file bytes, the expected column names and the expected cells in
        // dump's form.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("cells");
        QTest::newRow("LF lines") << QByteArray("A,B\nx,y\nz,w\n") << QStringList{"A", "B"} << "x;y|z;w";
        QTest::newRow("CRLF lines, no final break") << QByteArray("A,B\r\nx,y\r\nz,w") << QStringList{"A", "B"}
                                                    << "x;y|z;w";
        QTest::newRow("quoted comma, doubled quote, line break inside")
            << QByteArray("A,B\n\"2,5\",\"say \"\"hi\"\"\"\n\"two\nlines\",q\n") << QStringList{"A", "B"}
            << "2,5;say \"hi\"|two\nlines;q";
        QTest::newRow("empty field is null, quoted empty too") << QByteArray("A,B,C\n,\"\",x\n")
                                                               << QStringList{"A", "B", "C"} << "~;~;x";
        // A record longer than the header adds a column named after its 1-based position, F3.
        // Shorter records then read null in that column.
        QTest::newRow("over-long line adds a column") << QByteArray("A,B\nx,y,z\nu,v\n") << QStringList{"A", "B", "F3"}
                                                      << "x;y;z|u;v;~";
        // Every non-null cell here parses as a number, so the column is rewritten in shortest
        // form: 2.0 becomes 2, 0.50 becomes 0.5 and 1e3 becomes 1000. The empty cell stays null.
        QTest::newRow("number column in shortest form") << QByteArray("ID,V\na,2.0\nb,0.50\nc,\nd,1e3\n")
                                                        << QStringList{"ID", "V"} << "a;2|b;0.5|c;~|d;1000";
        // One non-numeric cell, x, keeps the whole column as written, so 2.0 is not shortened.
        QTest::newRow("mixed column stays as written") << QByteArray("ID,V\na,2.0\nb,x\n") << QStringList{"ID", "V"}
                                                       << "a;2.0|b;x";
        QTest::newRow("dates stay text") << QByteArray("T,V\n3/1/2008 6:00 AM,1\n") << QStringList{"T", "V"}
                                         << "3/1/2008 6:00 AM;1";
        // Both cells hold 007. Column 1, the one listed in the {1} passed to load in reading,
        // keeps it; column 2 is shortened to 7.
        QTest::newRow("text column keeps 007") << QByteArray("ID,V\n007,007\n") << QStringList{"ID", "V"} << "007;7";
        QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBFID,N\nx,Caf\xC3\xA9\n")
                                                    << QStringList{"ID", "N"} << QStringLiteral("x;Caf\u00e9");
        // Bytes that do not decode as UTF-8 are read as Windows-1252, as the expected é and €
        // show.
        QTest::newRow("Windows-1252 when not UTF-8") << QByteArray("ID,N\nx,Caf\xE9 \x80\n") << QStringList{"ID", "N"}
                                                     << QStringLiteral("x;Caf\u00e9 \u20ac");
        QTest::newRow("header only") << QByteArray("ID,N\r\n") << QStringList{"ID", "N"} << "";
        // A blank line is not skipped; it becomes a record whose cells are all null.
        QTest::newRow("blank line is a record of nulls") << QByteArray("ID,N\nx,y\n\nz,w\n") << QStringList{"ID", "N"}
                                                         << "x;y|~;~|z;w";
        // A trailing 0x1A is dropped whether it follows the last line break or takes its place.
        QTest::newRow("end-of-file mark after the last line") << QByteArray("ID,N\r\nx,y\r\n\x1A")
                                                              << QStringList{"ID", "N"} << "x;y";
        QTest::newRow("end-of-file mark ending the last line") << QByteArray("ID,N\nx,y\x1A") << QStringList{"ID", "N"}
                                                               << "x;y";
    }

    void reading()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, names);
        QFETCH(QString, cells);
        auto dir = test::tempDir();
        CsvTable table;
        // Every row loads with the same second argument, {1}, so differences between columns come
        // only from their data.
        QVERIFY(table.load(writeFile(*dir, bytes), {1}));
        QStringList read;
        for (int c = 1; c <= table.columnCount(); ++c)
            read << table.columnName(c);
        QCOMPARE(read, names);
        QCOMPARE(dump(table), cells);
    }

    void cellReadingTrimsAndNullReadsEmpty()
    {
        auto dir = test::tempDir();
        CsvTable table;
        // Row 0 holds a padded cell in column 1 and an empty field in column 2.
        QVERIFY(table.load(writeFile(*dir, "A,B\n  padded  ,\n"), {1, 2}));
        // raw returns the cell with its spaces, while read trims them.
        QCOMPARE(table.raw(0, 1), QStringLiteral("  padded  "));
        QCOMPARE(table.read(0, 1), QStringLiteral("padded"));
        // An empty field reads as a null QString, and isNull confirms that it is stored as null
        // rather than as an empty string.
        QCOMPARE(table.read(0, 2), QString());
        QVERIFY(table.isNull(0, 2));
    }

    void missingFileIsAnError()
    {
        CsvTable table;
        // A path that cannot be opened fails the load and must leave a non-empty error text.
        QVERIFY(!table.load(QStringLiteral("/nonexistent/none.csv")));
        QVERIFY(!table.error().isEmpty());
    }

    // The text check reads the whole file: a byte no text file holds is found
    // wherever it stands, past the first block read too.
    void textCheck_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("text");
        // The filler grows past 100000 bytes, so a byte planted after it lies beyond a 65535-byte
        // first block.
        QByteArray lines("ID,N\r\n");
        while (lines.size() < 100000)
            lines += "PARAM_01,12.5\r\n";
        // Places the byte inside a field after the filler, followed by one more complete line.
        const auto deep = [&lines](char byte) { return lines + "PARAM_0" + byte + "2,12.5\r\nPARAM_03,1\r\n"; };
        // Covers each ASCII control byte except tab, LF and CR, plus 0x7F. Every one of them must
        // fail the check.
        for (int b = 0; b < 0x80; ++b) {
            if (b == '\t' || b == '\n' || b == '\r' || (b >= 0x20 && b < 0x7F))
                continue;
            QTest::addRow("byte 0x%02X deep in a field", b) << deep(char(b)) << false;
        }
        // Tab, LF and CR are accepted even when they stand bare or in reversed order.
        QTest::newRow("tab, line feed and carriage return") << deep('\t') + "A\n\rB" << true;
        QByteArray high;
        for (int b = 0x80; b < 0x100; ++b)
            high += char(b);
        // Every byte from 0x80 to 0xFF is accepted as text.
        QTest::newRow("every byte from 0x80 up") << deep('\xB5') + "X," + high + "\r\n" << true;
        // An empty file passes the check, but load still fails on it, as the comparison in
        // textCheck expects.
        QTest::newRow("empty file") << QByteArray() << true;
        QTest::newRow("end-of-file mark as the last byte") << lines + "\x1A" << true;
        QTest::newRow("end-of-file mark after a line without its break") << QByteArray("ID,N\r\nP,1\x1A") << true;
        // 0x1A is accepted only as the final byte of the file. Followed by CRLF, or doubled, it
        // fails.
        QTest::newRow("end-of-file mark before the last line break") << QByteArray("ID,N\r\nP,1\x1A\r\n") << false;
        QTest::newRow("two end-of-file marks") << lines + "\x1A\x1A" << false;
        // The block plus the mark is 65536 bytes. The mark passes as the last byte of the file but
        // fails when text follows it, so the block boundary does not end the check.
        QByteArray block = lines.left(65535);
        QTest::newRow("end-of-file mark as the last byte of a full block") << block + "\x1A" << true;
        QTest::newRow("end-of-file mark ending a block, text after it") << block + "\x1A" + "PARAM_03,1\r\n" << false;
    }

    void textCheck()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, text);
        auto dir = test::tempDir();
        const QString path = writeFile(*dir, bytes);
        QString error;
        QCOMPARE(checkTextFile(path, error), text);
        // A pass leaves error as a null QString. A failure sets one fixed message that names the
        // path.
        QCOMPARE(error, text ? QString()
                             : QStringLiteral("The file %1 is not a text file of the expected layout "
                                              "(comma-separated values under a header line).")
                                   .arg(path));
        // The readers run the same check.
        CsvTable table;
        // load applies the same check and additionally rejects an empty file.
        QCOMPARE(table.load(path), text && !bytes.isEmpty());
    }

    void numericTest_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("plain") << "0.25" << true;
        // Surrounding blanks are ignored, so " 5 " passes.
        QTest::newRow("blanks around") << " 5 " << true;
        // An inner comma passes, as a thousands separator, but a comma at the start does not, as
        // the leading-comma row shows.
        QTest::newRow("thousands comma") << "2,5" << true;
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("leading comma") << ",5" << false;
    }

    void numericTest()
    {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QCOMPARE(passesNumericTest(text), numeric);
    }
};

QTEST_GUILESS_MAIN(TestCsvTable)
#include "test_csv_table.moc"
