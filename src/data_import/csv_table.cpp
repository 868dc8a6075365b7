#include "data_import/csv_table.h"

#include "data_import/csv_tokenizer.h"
#include "foundation/text_format.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cstdio>

namespace vestra {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; the five unassigned
// codes keep their C1 value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decodeCp1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

// Numbers as a numeric column of the text driver holds them.
bool plainNumber(const QString& text)
{
    return isNumeric(text);
}

// A byte no text file holds: a control character other than tab, line feed
// and carriage return, DEL included. Bytes from 0x80 up are text in UTF-8 and
// in any single-byte code page. Bitwise, without branches, so that a loop
// over it turns into vector compares.
constexpr bool controlByte(unsigned char b)
{
    return ((b < 0x20) & (b != '\t') & (b != '\n') & (b != '\r')) | (b == 0x7F);
}

constexpr unsigned char kEndOfFileMark = 0x1A;

// Whether the block holds a control byte. Runs of 64 bytes without an early
// exit, which the compiler vectorises: the scan costs less than the read.
bool holdsControlByte(const unsigned char* bytes, size_t size)
{
    size_t i = 0;
    for (; i + 64 <= size; i += 64) {
        unsigned char any = 0;
        for (size_t j = 0; j < 64; ++j)
            any |= controlByte(bytes[i + j]);
        if (any)
            return true;
    }
    for (; i < size; ++i)
        if (controlByte(bytes[i]))
            return true;
    return false;
}

// Whether the file holds a byte no text file has, anywhere in it: a control
// byte, or an end-of-file mark (Ctrl-Z) that is not its last byte. Reads the
// whole stream a block at a time and leaves it at its start.
bool looksBinary(std::FILE* stream)
{
    unsigned char block[65536];
    bool endMarkSeen = false;
    bool binary = false;
    for (size_t size = 0; !binary && (size = std::fread(block, 1, sizeof block, stream)) > 0;) {
        if (endMarkSeen) {
            binary = true; // bytes after the end-of-file mark
            break;
        }
        if (!holdsControlByte(block, size))
            continue;
        // The old DOS end-of-file mark passes as the file's last byte only.
        const unsigned char* first = std::find_if(block, block + size, controlByte);
        endMarkSeen = *first == kEndOfFileMark && first == block + size - 1;
        binary = !endMarkSeen;
    }
    std::rewind(stream);
    return binary;
}

QString notTextError(const QString& path)
{
    return QStringLiteral("The file %1 is not a text file of the expected layout (comma-separated values under a "
                          "header line).")
        .arg(path);
}

// The file opened for reading at its start; nullptr with `error` set when it
// cannot be opened or is not text.
std::FILE* openTextFile(const QString& path, QString& error)
{
    std::FILE* stream = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!stream) {
        error = QStringLiteral("Could not open the file %1.").arg(path);
        return nullptr;
    }
    if (looksBinary(stream)) {
        std::fclose(stream);
        error = notTextError(path);
        return nullptr;
    }
    return stream;
}

} // namespace

QString decodeImportText(const QByteArray& bytes)
{
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(body);
    if (!utf8.hasError())
        return text;
    return decodeCp1252(bytes);
}

bool passesNumericTest(const QString& text)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char(',')))
        return false;
    t.remove(QLatin1Char(','));
    return isNumeric(t);
}

bool checkTextFile(const QString& path, QString& error)
{
    std::FILE* stream = openTextFile(path, error);
    if (!stream)
        return false;
    std::fclose(stream);
    return true;
}

bool readCsvHeader(const QString& path, QStringList& names, bool& hasData, QString& error)
{
    names.clear();
    hasData = false;
    std::FILE* stream = openTextFile(path, error);
    if (!stream)
        return false;
    CsvTokenizer tokenizer(stream);
    if (!tokenizer.next()) {
        std::fclose(stream);
        error = QStringLiteral("The file %1 holds no header line.").arg(path);
        return false;
    }
    for (int i = 0; i < tokenizer.fieldCount(); ++i) {
        const std::string_view f = tokenizer.field(i);
        names << decodeImportText(QByteArray(f.data(), static_cast<qsizetype>(f.size()))).trimmed();
    }
    hasData = tokenizer.next();
    std::fclose(stream);
    return true;
}

bool CsvTable::load(const QString& path, const QSet<int>& textColumns)
{
    m_names.clear();
    m_rows.clear();
    m_error.clear();
    std::FILE* stream = openTextFile(path, m_error);
    if (!stream)
        return false;
    // Records are decoded as a whole file would be: UTF-8 unless some byte of
    // the file is not, then Windows-1252 throughout.
    QVector<QVector<QByteArray>> records;
    CsvTokenizer tokenizer(stream);
    bool utf8 = true;
    QStringDecoder probe(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    int widest = 0;
    while (tokenizer.next()) {
        QVector<QByteArray> fields;
        for (int i = 0; i < tokenizer.fieldCount(); ++i) {
            const std::string_view f = tokenizer.field(i);
            QByteArray bytes(f.data(), static_cast<qsizetype>(f.size()));
            if (utf8) {
                const QString decoded = probe(bytes);
                utf8 = !probe.hasError();
            }
            fields << bytes;
        }
        widest = std::max(widest, static_cast<int>(fields.size()));
        records << fields;
    }
    std::fclose(stream);

    auto decode = [utf8](QByteArray bytes) {
        if (!utf8)
            return decodeCp1252(bytes);
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        return QString::fromUtf8(bytes);
    };
    if (records.isEmpty()) {
        m_error = QStringLiteral("The file %1 holds no header line.").arg(path);
        return false;
    }
    const QVector<QByteArray> header = records.takeFirst();
    for (int c = 0; c < widest; ++c) {
        const QString name = c < header.size() ? decode(header[c]).trimmed() : QString();
        m_names << (name.isEmpty() ? QStringLiteral("F%1").arg(c + 1) : name);
    }

    m_rows.reserve(records.size());
    for (int r = 0; r < records.size(); ++r) {
        QVector<Cell> row(widest);
        for (int c = 0; c < records[r].size(); ++c) {
            // An empty field is null, quoted or not, as the text driver reads it.
            if (records[r][c].isEmpty())
                continue;
            row[c].text = decode(records[r][c]);
            row[c].null = false;
        }
        m_rows << row;
    }

    for (int c = 0; c < widest; ++c) {
        if (textColumns.contains(c + 1))
            continue;
        bool numeric = false;
        bool mixed = false;
        for (const auto& row : std::as_const(m_rows)) {
            if (row[c].null)
                continue;
            if (!plainNumber(row[c].text)) {
                mixed = true;
                break;
            }
            numeric = true;
        }
        if (!numeric || mixed)
            continue;
        for (auto& row : m_rows) {
            if (!row[c].null)
                row[c].text = doubleText(*toNumber(row[c].text));
        }
    }
    return true;
}

QString CsvTable::raw(int record, int column) const
{
    if (record < 0 || record >= m_rows.size() || column < 1 || column > m_names.size())
        return QString();
    return m_rows[record][column - 1].text;
}

bool CsvTable::isNull(int record, int column) const
{
    if (record < 0 || record >= m_rows.size() || column < 1 || column > m_names.size())
        return true;
    return m_rows[record][column - 1].null;
}

} // namespace vestra
