/*
 * Writes a file whole through QSaveFile: open() starts it, write() gathers bytes in a buffer and
 * sends them out once it reaches 64 KiB, and commit() sends the rest and gives the file its name.
 * The first failure's system text is kept in m_error and stops every later step, and errorString()
 * joins it with the path.
 */
#include "foundation/whole_file.h"

#include <QDir>

namespace vestra {

namespace {

constexpr qsizetype kBufferSize = 64 * 1024;

} // namespace

QString writeFailureText(const QString& path, const QString& systemText)
{
    return QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(path), systemText);
}

QString writeWholeFile(const QString& path, const QByteArray& bytes)
{
    WholeFile file;
    if (file.open(path) && file.write(bytes) && file.commit())
        return {};
    return file.errorString();
}

bool WholeFile::open(const QString& path)
{
    m_file.setFileName(path);
    m_buffer.clear();
    m_error.clear();
    // Unbuffered: the writes below see what the system took, which a buffered
    // device only learns while closing, where QSaveFile does not look.
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return true;
    m_error = m_file.errorString();
    return false;
}

bool WholeFile::write(const QByteArray& bytes)
{
    if (!m_error.isEmpty())
        return false;
    m_buffer += bytes;
    // Two writes of 40 KiB: the first stays in the buffer (40960 < 65536), and the second makes
    // 81920 and flushes both at once.
    return m_buffer.size() < kBufferSize || flush();
}

bool WholeFile::flush()
{
    if (!writeWhole(m_file, m_buffer)) {
        m_error = m_file.errorString();
        return false;
    }
    m_buffer.clear();
    return true;
}

bool WholeFile::commit()
{
    if (!m_error.isEmpty() || !m_file.isOpen())
        return false;
    if (!flush())
        return false;
    if (m_file.commit())
        return true;
    m_error = m_file.errorString();
    return false;
}

QString WholeFile::errorString() const
{
    return writeFailureText(m_file.fileName(), m_error);
}

} // namespace vestra
