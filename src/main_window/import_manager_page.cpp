/*
 * Builds the Import Manager page: a text heading, four tall import buttons with tool tips, and a
 * progress bar and Cancel button that start hidden, stacked top to bottom. The keyboard navigation
 * names DataAnalysisImportButton as this page's last Tab stop, so Tab there shows the next page,
 * and it sets no first stop, so Shift+Tab never leaves the page from the top.
 */
#include "main_window/import_manager_page.h"

#include "main_window/page_widgets.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace vestra {

ImportManagerPage::ImportManagerPage(QWidget* parent) : QWidget(parent)
{
    Text20 = makeHeadingBox(QStringLiteral("Information can be added to the VESTRA database by importing data files.  "
                                           "Refer to the User\u2019s Guide for required file formats.\n"),
                            this);
    // Each import button is made the same way: caption with its access letter, tool tip and a
    // 48-pixel minimum height.
    const auto bigButton = [this](const QString& caption, const QString& toolTip, const QString& name) {
        QPushButton* button = makeButton(caption, this, name);
        button->setToolTip(toolTip);
        button->setMinimumHeight(48);
        return button;
    };
    BaselineDataImportButton = bigButton(QStringLiteral("Impor&t Utility Data"),
                                         QStringLiteral("Imports baseline data for analysis."),
                                         QStringLiteral("BaselineDataImportButton"));
    MonitoringSystemImportButton = bigButton(QStringLiteral("Import &Parameter and Location Properties"),
                                             QStringLiteral("Imports all plant-related information."),
                                             QStringLiteral("MonitoringSystemImportButton"));
    EDSImportButton = bigButton(QStringLiteral("Import Event &Detection System Properties"),
                                QStringLiteral("Imports all EDS-related information."),
                                QStringLiteral("EDSImportButton"));
    DataAnalysisImportButton = bigButton(
        QStringLiteral("Import E&vent Simulation Properties"),
        QStringLiteral("Imports information for creating and submitting a batch for analysis."),
        QStringLiteral("DataAnalysisImportButton"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setVisible(false);
    // Its letter C is also in the keyboard table, but that shortcut acts only once the button is
    // shown.
    CancelButton = makeButton(QStringLiteral("&Cancel"), this, QStringLiteral("CancelButton"));
    CancelButton->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text20);
    for (QWidget* w : {static_cast<QWidget*>(BaselineDataImportButton), static_cast<QWidget*>(MonitoringSystemImportButton),
                       static_cast<QWidget*>(EDSImportButton), static_cast<QWidget*>(DataAnalysisImportButton),
                       static_cast<QWidget*>(ProgressBar1)})
        layout->addWidget(w);
    layout->addWidget(CancelButton, 0, Qt::AlignHCenter);
    // The stretch takes spare height below the controls, keeping the stack at the top of the page.
    layout->addStretch(1);
}

} // namespace vestra
