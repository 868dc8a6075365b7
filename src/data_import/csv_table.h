#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

namespace vestra {

// A CSV import file read as one table: the first line gives the column names;
// the table has as many columns as its widest line (columns beyond the header
// are named F<n>, counted from 1, and are null in shorter lines); an empty
// field is null; the number of records is known once the file is read.
// Text is UTF-8, or Windows-1252 when the file is not valid UTF-8.
//
// Every column not named as a text column gets one type from all its values:
// a column whose every non-null value is a plain number is numeric, and its
// values read in their shortest form (2.0 reads 2, 0.50 reads 0.5); any other
// column is text and reads as written. Identifiers and names are read as
// text columns, so that an id 007 stays 007.
class CsvTable {
public:
    // Reads the file; false with error() set when it cannot be read.
    // textColumns: 1-based positions that are never typed.
    bool load(const QString& path, const QSet<int>& textColumns = {});
    QString error() const { return m_error; }

    int columnCount() const { return m_names.size(); }
    int recordCount() const { return m_rows.size(); }
    // 1-based column.
    QString columnName(int column) const { return m_names.value(column - 1); }

    // The value as the driver gives it (record 0-based, column 1-based): the
    // typed text, untrimmed; the empty text for null.
    QString raw(int record, int column) const;
    bool isNull(int record, int column) const;
    // The cell as the importers read it: the value joined with one blank and
    // trimmed, so that null reads as the empty text.
    QString read(int record, int column) const { return (raw(record, column) + QLatin1Char(' ')).trimmed(); }

private:
    struct Cell {
        QString text;
        bool null = true;
    };
    QStringList m_names;
    QVector<QVector<Cell>> m_rows;
    QString m_error;
};

// Whether the file can be read as a text file: false with `error` set when it
// cannot be opened, or when it holds a byte no text file has, anywhere in it
// (a control character other than tab and line breaks, DEL, or an end-of-file
// mark Ctrl-Z other than as its last byte: a binary file, UTF-16 text), with
// the same refusal as the readers above, which run the same check. Bytes from
// 0x80 up pass: the file may be UTF-8 or in a single-byte code page.
bool checkTextFile(const QString& path, QString& error);

// The column names of a CSV file's first line (trimmed) and whether a second
// line follows, read without reading further; false with `error` set when the
// file cannot be read or is empty.
bool readCsvHeader(const QString& path, QStringList& names, bool& hasData, QString& error);

// The bytes of a file as text: UTF-8 (a byte-order mark dropped) when they are
// valid UTF-8, else Windows-1252.
QString decodeImportText(const QByteArray& bytes);

// The platform's numeric test on a cell: a number, blanks around it allowed,
// commas taken as thousands separators ("2,5" passes, as it does for the
// text driver's users).
bool passesNumericTest(const QString& text);

} // namespace vestra
