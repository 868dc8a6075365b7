/*
 * A modal dialog for adding an EDS configuration: the constructor builds a combo of EDS tools and
 * a box for the new configuration ID, then fills the combo from the Applications table. Update
 * hands the chosen tool and the typed ID to addEdsConfiguration() and closes the dialog with
 * accept only when that call succeeds; otherwise the dialog stays open for another try. Cancel
 * closes it with reject.
 */
#include "reference_data/add_eds_configuration.h"

#include "main_window/list_rows.h"
#include "main_window/main_menu.h"
#include "main_window/page_widgets.h"
#include "platform/mouse_pointer.h"
#include "reference_data/eds_configurations.h"

#include <QFormLayout>
#include <QHBoxLayout>

namespace vestra {

AddEDSConfiguration::AddEDSConfiguration(MainMenu& menu, AppContext& ctx) : QDialog(&menu), m_menu(menu), m_ctx(ctx)
{
    setObjectName(QStringLiteral("AddEDSConfiguration"));
    setWindowTitle(QStringLiteral("Add New Configuration"));
    setModal(true);

    EDS_Tool = makeCombo(false, this, QStringLiteral("EDS_Tool"));
    NewConfigurationID = makeTextBox(this, QStringLiteral("NewConfigurationID"));
    NewConfigurationID->setMaxLength(50);
    UpdateButton = makeButton(QStringLiteral("&Update"), this, QStringLiteral("UpdateButton"));
    // Neither button becomes the dialog's default when it takes focus.
    UpdateButton->setAutoDefault(false);
    CancelButton = makeButton(QStringLiteral("&Cancel"), this, QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("EDS:"), EDS_Tool);
    form->addRow(QStringLiteral("Configuration ID:"), NewConfigurationID);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(UpdateButton);
    buttons->addWidget(CancelButton);
    form->addRow(buttons);

    connect(UpdateButton, &QPushButton::clicked, this, &AddEDSConfiguration::UpdateButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    NewConfigurationID->clear();
    LoadEDSTools();
}

void AddEDSConfiguration::LoadEDSTools()
{
    PointerKeeper busy;
    EDS_Tool->clear();
    // Lists every application except the one named VESTRA, the program's own built-in row, by ID
    // with surrounding blanks trimmed.
    forEachRow(m_ctx, QStringLiteral("LoadEDSTools()"),
               QStringLiteral("SELECT Application_ID FROM Applications WHERE Application_Name<>? "
                              "Order By Application_ID"),
               {QStringLiteral("VESTRA")}, [&](const ListRow& q) { EDS_Tool->addItem(q.text(0).trimmed()); });
    // The list opens with no tool chosen.
    EDS_Tool->setCurrentIndex(-1);
}

void AddEDSConfiguration::UpdateButton_Click()
{
    // With no tool chosen the current text is empty and is passed on as it is; on failure the
    // dialog stays open with what was entered.
    if (addEdsConfiguration(m_menu, m_ctx, EDS_Tool->currentText(), NewConfigurationID->text()))
        accept();
}

} // namespace vestra
