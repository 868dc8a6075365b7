/*
 * Holds helpers that every export shares: quoting a CSV field, driving the page's progress bar and
 * Cancel Export button, and the closing message box.
 */
#include "export_manager/export_file.h"

#include "foundation/app_context.h"

#include <QProgressBar>
#include <QPushButton>

namespace vestra {

QString csvField(const QString& value, bool quoted)
{
    // Fields holding any of these characters get quoted; with quoted set, a"b becomes "a""b".
    static const QString special = QStringLiteral(",\"\r\n");
    if (!quoted && std::none_of(value.begin(), value.end(), [](QChar c) { return special.contains(c); }))
        return value;
    QString inner = value;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// The QPointer members become null if a widget is deleted, which is why each method checks them
// first.
ExportProgress::ExportProgress(QProgressBar* bar, QPushButton* cancel) : m_bar(bar), m_cancel(cancel) {}

void ExportProgress::start(int maximum)
{
    if (!m_bar)
        return;
    m_bar->setMinimum(0);
    m_bar->setMaximum(maximum);
    m_bar->setValue(0);
    m_bar->setVisible(true);
}

void ExportProgress::step()
{
    if (m_bar)
        m_bar->setValue(m_bar->value() + 1);
}

void ExportProgress::showCancel()
{
    if (!m_cancel)
        return;
    m_cancel->setVisible(true);
    m_cancel->setEnabled(true);
}

void ExportProgress::hide()
{
    if (m_bar)
        m_bar->setVisible(false);
    if (m_cancel)
        m_cancel->setVisible(false);
}

void reportExportOutcome(AppContext& ctx, bool exported, const QString& title, const QString& done,
                         const QString& cancelled, const QString& failed)
{
    // A true result wins even when the cancel flag is set.
    ctx.dialogs.info(exported ? done : ctx.cancelFlag ? cancelled : failed, title);
}

} // namespace vestra
