/*
 * Builds the Batch Manager page: it creates each named field through the page_widgets helpers,
 * places them in four inner grids inside one outer grid, and chains the Tab order. The widget
 * pointers are kept in public members, and the page connects no signals itself.
 */
#include "main_window/batch_manager_page.h"

#include "main_window/page_widgets.h"

#include <QGridLayout>
#include <QGroupBox>

namespace vestra {

BatchManagerPage::BatchManagerPage(QWidget* parent) : QWidget(parent)
{
    Text3 = makeHeadingBox(QStringLiteral("Batch Properties"), this);
    Text3->setObjectName(QStringLiteral("Text3"));
    BatchMgrBatchID = makeTextBox(this, QStringLiteral("BatchMgrBatchID"));
    BatchMgrLocationID = makeCombo(true, this, QStringLiteral("BatchMgrLocationID"));
    BatchMgrConfigurationID = makeCombo(true, this, QStringLiteral("BatchMgrConfigurationID"));
    BatchMgrStartDate = makeTextBox(this, QStringLiteral("BatchMgrStartDate"), QStringLiteral("mm/dd/yyyy"));
    BatchMgrEndDate = makeTextBox(this, QStringLiteral("BatchMgrEndDate"), QStringLiteral("mm/dd/yyyy"));
    StartDateButton = makeButton(QStringLiteral("..."), this, QStringLiteral("StartDateButton"));
    EndDateButton = makeButton(QStringLiteral("..."), this, QStringLiteral("EndDateButton"));
    BatchMgrPollingInterval = makeTextBox(this, QStringLiteral("BatchMgrPollingInterval"), QStringLiteral("2"));
    BatchMgrPollingInterval->setAlignment(Qt::AlignRight);
    NumberOfRuns = makeTextBox(this, QStringLiteral("NumberOfRuns"), QStringLiteral("0"));
    // Read-only, so no run count can be typed in, yet the box still takes focus and stays in the
    // Tab order.
    NumberOfRuns->setReadOnly(true);
    CreateBatchRunsButton = makeButton(QStringLiteral("Create Batch/Run&s"), this,
                                       QStringLiteral("CreateBatchRunsButton"));

    // Three columns: caption, field, and an optional "..." button.
    auto* props = new QGridLayout;
    int row = 0;
    // A caption's access key moves the focus to the field it names.
    const auto caption = [this](const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text, this);
        label->setBuddy(buddy);
        return label;
    };
    // Each call fills one row and moves on to the next. For example, the third call puts the
    // "S&tart Date:" caption in column 0, BatchMgrStartDate in column 1 and StartDateButton in
    // column 2 of row 2.
    const auto addRow = [&](const QString& label, QWidget* field, QWidget* extra = nullptr) {
        props->addWidget(caption(label, field), row, 0);
        props->addWidget(field, row, 1);
        if (extra)
            props->addWidget(extra, row, 2);
        ++row;
    };
    addRow(QStringLiteral("Batch ID:"), BatchMgrBatchID);
    addRow(QStringLiteral("&Location:"), BatchMgrLocationID);
    addRow(QStringLiteral("S&tart Date:"), BatchMgrStartDate, StartDateButton);
    addRow(QStringLiteral("En&d Date:"), BatchMgrEndDate, EndDateButton);
    addRow(QStringLiteral("Polling Interval:"), BatchMgrPollingInterval);
    addRow(QStringLiteral("Confi&guration ID:"), BatchMgrConfigurationID);

    auto* starts = new QGridLayout;
    // The boxes take rows 1 to 3. Row 0 is left for the caption, which is added after the loop
    // because its buddy, the first box, must exist first.
    for (int i = 0; i < 3; ++i) {
        BatchMgrEventStart[i] = makeTextBox(this, QStringLiteral("BatchMgrEventStart%1").arg(i + 1),
                                            QStringLiteral("mm/dd/yyyy hh:mm am"));
        EventStartButton[i] = makeButton(QStringLiteral("..."), this, QStringLiteral("EventStartButton%1").arg(i + 1));
        starts->addWidget(BatchMgrEventStart[i], i + 1, 0);
        starts->addWidget(EventStartButton[i], i + 1, 1);
    }
    starts->addWidget(caption(QStringLiteral("Event Start Timeste&ps"), BatchMgrEventStart[0]), 0, 0, 1, 2);

    auto* contaminants = new QGridLayout;
    contaminants->addWidget(new QLabel(QStringLiteral("Contaminant ID"), this), 1, 0);
    contaminants->addWidget(new QLabel(QStringLiteral("Concentration"), this), 1, 1);
    // The contaminant rows are 2 to 11, below the column labels in row 1 and the caption in row 0.
    for (int i = 0; i < 10; ++i) {
        BatchMgrContaminantID[i] = makeCombo(true, this, QStringLiteral("BatchMgrContaminantID%1").arg(i + 1));
        BatchMgrConcentration[i] = makeTextBox(this, QStringLiteral("BatchMgrConcentration%1").arg(i + 1));
        contaminants->addWidget(BatchMgrContaminantID[i], i + 2, 0);
        contaminants->addWidget(BatchMgrConcentration[i], i + 2, 1);
    }
    // "&&" shows one ampersand, and "&m" sets the access key.
    contaminants->addWidget(caption(QStringLiteral("Conta&minants && Concentrations"), BatchMgrContaminantID[0]), 0,
                            0, 1, 2);

    auto* patterns = new QGridLayout;
    // Rows are counted as in the contaminants grid: the caption goes in row 1 beside the column
    // labels, and the profiles go in rows 2 to 6 beside the first five contaminants.
    patterns->addWidget(new QLabel(this), 0, 0); // level with the contaminants' heading
    for (int i = 0; i < 5; ++i) {
        BatchMgrPatternID[i] = makeCombo(true, this, QStringLiteral("BatchMgrPatternID%1").arg(i + 1));
        patterns->addWidget(BatchMgrPatternID[i], i + 2, 0);
    }
    patterns->addWidget(caption(QStringLiteral("E&vent Profile"), BatchMgrPatternID[0]), 1, 0);

    // Column 0 holds the heading, properties and event starts. The contaminants and profiles span
    // rows 1 and 2 of columns 1 and 2, and the run count row spans all three columns.
    auto* grid = new QGridLayout(this);
    grid->addWidget(Text3, 0, 0);
    grid->addLayout(props, 1, 0);
    grid->addLayout(starts, 2, 0, Qt::AlignTop);
    grid->addLayout(contaminants, 1, 1, 2, 1, Qt::AlignTop);
    grid->addLayout(patterns, 1, 2, 2, 1, Qt::AlignTop);
    auto* runs = new QGridLayout;
    runs->addWidget(new QLabel(QStringLiteral("Number of Runs:"), this), 0, 0);
    runs->addWidget(NumberOfRuns, 0, 1);
    runs->addWidget(CreateBatchRunsButton, 0, 2);
    grid->addLayout(runs, 3, 0, 1, 3);
    // The empty row 4 takes the spare height, so the rows above stay at the top.
    grid->setRowStretch(4, 1);

    // Tab order: the batch's properties, the event starts with their buttons,
    // each contaminant before its concentration, the profiles, the command,
    // and last the run count, where Tab goes on to the Launch Manager.
    QList<QWidget*> order = {Text3,           BatchMgrBatchID, BatchMgrLocationID,      BatchMgrStartDate,
                             StartDateButton, BatchMgrEndDate, EndDateButton,           BatchMgrPollingInterval,
                             BatchMgrConfigurationID};
    for (int i = 0; i < 3; ++i)
        order << BatchMgrEventStart[i] << EventStartButton[i];
    for (int i = 0; i < 10; ++i)
        order << BatchMgrContaminantID[i] << BatchMgrConcentration[i];
    for (QComboBox* pattern : BatchMgrPatternID)
        order << pattern;
    // The run count comes after the command button, so it is the last stop on the page.
    order << CreateBatchRunsButton << NumberOfRuns;
    // Each call puts order[i] right after order[i - 1]. With n widgets there are n - 1 calls, the
    // first placing BatchMgrBatchID after Text3.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

} // namespace vestra
