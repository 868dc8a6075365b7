#pragma once

// Streaming tokenizer for comma-separated values (RFC 4180): fields separated
// by commas, optionally enclosed in double quotes (a doubled quote inside is
// one quote, commas and line breaks inside are data), records ended by CRLF or
// LF; an end-of-file mark (Ctrl-Z) as the last byte ends the input, as it did
// for DOS programs. Works on bytes, so that it serves the CSV import reader
// and the bulk loader alike; the caller decodes the text. Header-only: the
// loader carries no more of the program than this.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vestra {

class CsvTokenizer {
public:
    explicit CsvTokenizer(std::FILE* file) : m_file(file), m_buffer(1 << 20) {}

    // Reads the next record; false at the end of the input. A line break
    // after the last record makes no further record.
    bool next()
    {
        m_data.clear();
        m_raw.clear();
        m_fields.clear();
        m_unterminated = false;
        m_recordLine = m_line + 1;
        int c = get();
        if (c == EOF)
            return false;
        std::size_t start = 0;
        bool quoted = false;
        enum class State { FieldStart, Unquoted, Quoted, AfterQuote } state = State::FieldStart;
        for (;; c = get()) {
            if (c == EOF) {
                if (state == State::Quoted)
                    m_unterminated = true;
                break;
            }
            const char ch = static_cast<char>(c);
            m_raw.push_back(ch);
            if (state == State::Quoted) {
                if (ch == '"') {
                    if (peek() == '"') {
                        m_raw.push_back(static_cast<char>(get()));
                        m_data.push_back('"');
                    } else {
                        state = State::AfterQuote;
                    }
                } else {
                    if (ch == '\n')
                        ++m_line;
                    m_data.push_back(ch);
                }
                continue;
            }
            if (ch == ',') {
                m_fields.push_back({start, m_data.size() - start, quoted});
                start = m_data.size();
                quoted = false;
                state = State::FieldStart;
                continue;
            }
            if (ch == '\n') {
                ++m_line;
                m_raw.pop_back();
                break;
            }
            if (ch == '\r' && peek() == '\n') {
                m_raw.pop_back();
                continue;
            }
            if (state == State::FieldStart && ch == '"') {
                quoted = true;
                state = State::Quoted;
                continue;
            }
            state = state == State::FieldStart ? State::Unquoted : state;
            m_data.push_back(ch);
        }
        m_fields.push_back({start, m_data.size() - start, quoted});
        return true;
    }

    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    std::string_view field(int i) const
    {
        const Field& f = m_fields[static_cast<std::size_t>(i)];
        return std::string_view(m_data).substr(f.offset, f.length);
    }
    bool quoted(int i) const { return m_fields[static_cast<std::size_t>(i)].quoted; }
    // The record ran to the end of the input inside an open quote.
    bool unterminatedQuote() const { return m_unterminated; }
    // The record as it stands in the input, without its line break.
    std::string_view rawRecord() const { return m_raw; }
    // The 1-based line on which the record begins.
    long long recordLine() const { return m_recordLine; }
    // A record that is one empty line.
    bool blankLine() const { return m_fields.size() == 1 && m_raw.empty(); }

private:
    static constexpr int kEndOfFileMark = 0x1A;

    struct Field {
        std::size_t offset;
        std::size_t length;
        bool quoted;
    };

    int get()
    {
        if (m_pos == m_end && !fill())
            return EOF;
        const int c = static_cast<unsigned char>(m_buffer[m_pos++]);
        return c == kEndOfFileMark && peek() == EOF ? EOF : c;
    }
    int peek()
    {
        if (m_pos == m_end && !fill())
            return EOF;
        return static_cast<unsigned char>(m_buffer[m_pos]);
    }
    bool fill()
    {
        m_pos = 0;
        m_end = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
        return m_end > 0;
    }

    std::FILE* m_file;
    std::vector<char> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    std::string m_data;
    std::string m_raw;
    std::vector<Field> m_fields;
    bool m_unterminated = false;
    long long m_line = 0;
    long long m_recordLine = 0;
};

} // namespace vestra
