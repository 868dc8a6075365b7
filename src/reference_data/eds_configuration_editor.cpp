/*
 * Edits one variable's value in the configuration shown on the EDS Configuration page. The
 * constructor fills the disabled name box and the value box from the first selected line of
 * EDSVariables. UpdateButton_Click reads the configuration id from the page's list at the moment
 * of the click and passes it, with both boxes, to updateConfigurationValue.
 */
#include "reference_data/eds_configuration_editor.h"

#include "main_window/eds_configuration_page.h"
#include "main_window/list_lines.h"
#include "main_window/main_menu.h"
#include "main_window/page_widgets.h"
#include "reference_data/eds_configurations.h"

#include <QFormLayout>
#include <QHBoxLayout>

namespace vestra {

EDSConfigurationEditor::EDSConfigurationEditor(MainMenu& menu, AppContext& ctx)
    : QDialog(&menu), m_menu(menu), m_ctx(ctx)
{
    setObjectName(QStringLiteral("EDSConfigurationEditor"));
    setWindowTitle(QStringLiteral("EDS Configuration Variable Editor"));
    setModal(true);

    txtVariable = makeTextBox(this, QStringLiteral("txtVariable"));
    // The box is disabled so that the name, which picks the row to update, cannot be changed here.
    txtVariable->setEnabled(false);
    txtValue = makeTextBox(this, QStringLiteral("txtValue"));
    txtValue->setMaxLength(1000);
    UpdateButton = makeButton(QStringLiteral("&Update"), this, QStringLiteral("UpdateButton"));
    UpdateButton->setAutoDefault(false);
    CancelButton = makeButton(QStringLiteral("&Close"), this, QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Variable:"), txtVariable);
    form->addRow(QStringLiteral("Value:"), txtValue);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(UpdateButton);
    buttons->addWidget(CancelButton);
    form->addRow(buttons);
    resize(560, sizeHint().height());

    connect(UpdateButton, &QPushButton::clicked, this, &EDSConfigurationEditor::UpdateButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // The variable's whole name comes from the line's key, also past its column.
    const QList<QListWidgetItem*> selected = menu.edsConfigurationPage->EDSVariables->selectedItems();
    // With nothing selected, both boxes stay empty.
    if (!selected.isEmpty()) {
        txtVariable->setText(lineKey(selected.first(), kConfigurationNameWidth));
        txtValue->setText(configurationLineValue(selected.first()));
    }
}

void EDSConfigurationEditor::UpdateButton_Click()
{
    // The id is trimmed so it matches the id that EditVariableButton_Click checked for archived
    // results.
    const QString configurationId = m_menu.edsConfigurationPage->EDSCfgConfigurationID->currentText().trimmed();
    // The dialog closes only when a row changed; after any refusal it stays open with the typed
    // value.
    if (updateConfigurationValue(m_menu, m_ctx, configurationId, txtVariable->text(), txtValue->text()))
        accept();
}

} // namespace vestra
