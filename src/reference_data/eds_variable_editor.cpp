/*
 * The dialog that adds or edits one catalogue variable. The caller builds it, sets UpdateButton's
 * caption (and, for an edit, the four boxes), then runs exec. Each time it is shown, Form_Activate
 * reads the caption to lock or free the name box. A click on UpdateButton turns the caption into a
 * mode and hands the boxes to saveEdsVariable. The dialog closes only on Written and records a
 * database failure for the caller to read after exec.
 */
#include "reference_data/eds_variable_editor.h"

#include "main_window/main_menu.h"
#include "main_window/page_widgets.h"
#include "reference_data/eds_variable_catalogue.h"

#include <QFormLayout>
#include <QHBoxLayout>

namespace vestra {

EDSVariableEditor::EDSVariableEditor(MainMenu& menu, AppContext& ctx) : QDialog(&menu), m_ctx(ctx)
{
    setObjectName(QStringLiteral("EDSVariableEditor"));
    setWindowTitle(QStringLiteral("EDS Variable Editor"));
    setModal(true);

    txtVariable = makeTextBox(this, QStringLiteral("txtVariable"));
    txtAcceptedValue = makeTextBox(this, QStringLiteral("txtAcceptedValue"));
    txtDefaultValue = makeTextBox(this, QStringLiteral("txtDefaultValue"));
    txtDescription = makeTextBox(this, QStringLiteral("txtDescription"));
    // Each box accepts at most 100 characters.
    for (QLineEdit* box : {txtVariable, txtAcceptedValue, txtDefaultValue, txtDescription})
        box->setMaxLength(100);
    UpdateButton = makeButton(QStringLiteral("Update"), this, QStringLiteral("UpdateButton"));
    // With autoDefault off on both buttons, pressing Enter in a box does not press Update or
    // Close.
    UpdateButton->setAutoDefault(false);
    CloseButton = makeButton(QStringLiteral("&Close"), this, QStringLiteral("CloseButton"));
    CloseButton->setAutoDefault(false);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Variable ID:"), txtVariable);
    form->addRow(QStringLiteral("Accepted Value:"), txtAcceptedValue);
    form->addRow(QStringLiteral("Default Value:"), txtDefaultValue);
    form->addRow(QStringLiteral("Description:"), txtDescription);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(UpdateButton);
    buttons->addWidget(CloseButton);
    form->addRow(buttons);
    resize(520, sizeHint().height());

    connect(UpdateButton, &QPushButton::clicked, this, &EDSVariableEditor::UpdateButton_Click);
    // Close rejects without touching m_failed, so the caller still sees the result of the last
    // save attempt.
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Form_Activate runs after the base show event, on every show, so it sees a caption set after
// construction.
void EDSVariableEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

// A caption other than "Update" or "Add" leaves the name box as it is.
void EDSVariableEditor::Form_Activate()
{
    // An existing variable keeps its name: it is the variable's key.
    if (UpdateButton->text() == QLatin1String("Update")) {
        txtVariable->setEnabled(false);
        txtVariable->setReadOnly(true);
    } else if (UpdateButton->text() == QLatin1String("Add")) {
        txtVariable->setEnabled(true);
        txtVariable->setReadOnly(false);
        txtVariable->setFocus();
    }
}

// The button text is the only mode flag; any other caption makes the click do nothing.
void EDSVariableEditor::UpdateButton_Click()
{
    const QString caption = UpdateButton->text();
    EdsVariableMode mode;
    if (caption == QLatin1String("Add"))
        mode = EdsVariableMode::Add;
    else if (caption == QLatin1String("Update"))
        mode = EdsVariableMode::Update;
    else
        return;
    const EdsVariableSave saved = saveEdsVariable(
        m_ctx, mode, {txtVariable->text(), txtAcceptedValue->text(), txtDefaultValue->text(), txtDescription->text()});
    // Overwritten on every click, so a later Refused save clears an earlier failure.
    m_failed = saved == EdsVariableSave::Failed;
    // Refused or Failed keeps the dialog open with the entries, so they can be corrected.
    if (saved == EdsVariableSave::Written)
        accept();
}

} // namespace vestra
