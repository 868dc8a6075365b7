/*
 * Shows the Run Info dialog for a batch node of the result tree: runInfoBatch checks the selected
 * node's trimmed text against ANALYSIS_BATCHES, and showRunInfo opens the dialog modally when it
 * names a batch.
 */
#include "export_manager/run_info.h"

#include "foundation/app_context.h"
#include "foundation/utilities.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vestra {

// All widgets are parented to the frame or dialog; the size is fixed to the size hint once the
// layout is complete.
RunInfo::RunInfo(const QString& nodeText, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RunInfo"));
    setWindowTitle(QStringLiteral("Run Info"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* frame = new QGroupBox(this);
    txtNode = new QLineEdit(frame);
    txtNode->setObjectName(QStringLiteral("txtNode"));
    txtNode->setReadOnly(true);
    txtNode->setText(nodeText);
    ExportStatus = new QLabel(frame);
    ExportStatus->setObjectName(QStringLiteral("ExportStatus"));
    // Red and hidden; nothing here shows it.
    ExportStatus->setStyleSheet(QStringLiteral("color: #FF0000;"));
    ExportStatus->setVisible(false);
    ImportResultsButton = new QPushButton(QStringLiteral("&Delete Results"), frame);
    ImportResultsButton->setObjectName(QStringLiteral("ImportResultsButton"));
    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(new QLabel(QStringLiteral("Node Selected"), frame));
    inner->addWidget(txtNode);
    inner->addWidget(ExportStatus);
    inner->addWidget(ImportResultsButton);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(frame);
    setFixedSize(sizeHint());
}

QString runInfoBatch(AppContext& ctx, const QTreeWidget& tree)
{
    const QTreeWidgetItem* selected = tree.currentItem();
    if (!selected)
        return {};
    const QString text = selected->text(0).trimmed();
    // The root's text is matched without regard to case.
    if (text.isEmpty() || text.compare(QStringLiteral("List of Batches:"), Qt::CaseInsensitive) == 0)
        return {};
    if (!ctx.hasConnection()) {
        ctx.dialogs.info(kConnectionClosedText, QStringLiteral("Load Progress Log"));
        return {};
    }
    Query q(ctx.db());
    // Any node whose text is an existing batch id qualifies; other texts find no row.
    if (!q.exec(QStringLiteral("SELECT BATCH_ID FROM ANALYSIS_BATCHES WHERE BATCH_ID=?"), {text})) {
        ctx.dialogs.info(ctx.db().lastError().text, QStringLiteral("Load Progress Log"));
        return {};
    }
    // No row returns empty without a message; only a failed read shows one.
    if (q.next())
        return text;
    if (q.failed())
        ctx.dialogs.info(ctx.db().lastError().text, QStringLiteral("Load Progress Log"));
    return {};
}

void showRunInfo(AppContext& ctx, QTreeWidget& tree)
{
    const QString batch = runInfoBatch(ctx, tree);
    if (batch.isEmpty())
        return;
    // Parented to the tree's window; exec blocks until the dialog closes.
    RunInfo info(batch, tree.window());
    CenterForm(info);
    info.exec();
}

} // namespace vestra
