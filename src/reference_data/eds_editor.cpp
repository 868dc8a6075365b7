/*
 * Registers EDS tools from an id and three paths, one tool per press of Add. Leaving the id box
 * upper-cases it, so the box shows the id as registerEdsTool will store it. AddButton_Click passes
 * the raw text of all four boxes to registerEdsTool, which does all the checking, reporting and
 * writing.
 */
#include "reference_data/eds_editor.h"

#include "main_window/main_menu.h"
#include "main_window/page_widgets.h"
#include "reference_data/eds_registration.h"

#include <QFormLayout>
#include <QHBoxLayout>

namespace vestra {

EDSEditor::EDSEditor(MainMenu& menu, AppContext& ctx) : QDialog(&menu), m_menu(menu), m_ctx(ctx)
{
    setObjectName(QStringLiteral("EDSEditor"));
    setWindowTitle(QStringLiteral("Add an EDS"));
    setModal(true);

    EDS_ID = makeTextBox(this, QStringLiteral("EDS_ID"));
    // Ids longer than 50 characters cannot be typed; the three paths allow 1000 characters each.
    EDS_ID->setMaxLength(50);
    AppDirectory = makeTextBox(this, QStringLiteral("AppDirectory"));
    AppFilename = makeTextBox(this, QStringLiteral("AppFilename"));
    DataDirectory = makeTextBox(this, QStringLiteral("DataDirectory"));
    for (QLineEdit* box : {AppDirectory, AppFilename, DataDirectory})
        box->setMaxLength(1000);
    AddButton = makeButton(QStringLiteral("&Add"), this, QStringLiteral("AddButton"));
    // Auto-default is off on both buttons, so Return in a box triggers neither Add nor Close.
    AddButton->setAutoDefault(false);
    CloseButton = makeButton(QStringLiteral("&Close"), this, QStringLiteral("CloseButton"));
    CloseButton->setAutoDefault(false);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("EDS:"), EDS_ID);
    form->addRow(QStringLiteral("App Directory:"), AppDirectory);
    form->addRow(QStringLiteral("App Filename:"), AppFilename);
    form->addRow(QStringLiteral("Data Directory:"), DataDirectory);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton);
    buttons->addWidget(CloseButton);
    form->addRow(buttons);
    // The width is fixed at 520, and the height is what the form needs.
    resize(520, sizeHint().height());

    connect(EDS_ID, &QLineEdit::editingFinished, this, &EDSEditor::EDS_ID_Validate);
    connect(AddButton, &QPushButton::clicked, this, &EDSEditor::AddButton_Click);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

void EDSEditor::EDS_ID_Validate()
{
    EDS_ID->setText(EDS_ID->text().toUpper());
}

void EDSEditor::AddButton_Click()
{
    // The dialog stays open either way, so that several tools can be added.
    registerEdsTool(m_menu, m_ctx, EDS_ID->text(),
                    {AppDirectory->text(), AppFilename->text(), DataDirectory->text()});
}

} // namespace vestra
