/*
 * Builds the Filter Criteria dialog and the routine that rebuilds the result tree from its
 * entries. The constructor lays out the widgets and fills the four choice lists from the database.
 * The date buttons write picked times into hidden boxes, and entries() gathers those boxes, the
 * list selections and the concentration bounds into a FilterEntries. FilterTreeView2 checks those
 * entries and reads the matching batches. It then queries runs batch by batch, filters them by
 * concentration in code and hands them to ResultTreeBuilder. Apply filters and then unloads the
 * dialog, Remove Filter reloads the whole tree, and Close ticks every node and only hides the
 * dialog.
 */
#include "export_manager/filter_criteria.h"

#include "data_import/name_lookups.h"
#include "export_manager/result_tree.h"
#include "foundation/app_context.h"
#include "foundation/date_time_calendar.h"
#include "foundation/text_format.h"
#include "foundation/utilities.h"
#include "main_window/list_rows.h"
#include "platform/dialect.h"
#include "platform/mouse_pointer.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

namespace vestra {

namespace {

// Placeholder shown by the time labels and held by the hidden boxes until a time is picked.
const QString kNotChosen = QStringLiteral("mm/dd/yyyy hh:mm am");

bool chosen(const QString& eventTime)
{
    // The placeholder (any text starting "mm") and an empty box both mean no choice; any other
    // text counts as chosen, and parseMonthFirst then decides whether it is valid.
    return !eventTime.isEmpty() && !eventTime.startsWith(QLatin1String("mm"));
}

// A number as the filter accepts it: blanks around it, a sign, digits with
// commas between digit groups, a decimal point and an exponent.
bool isConcentrationNumber(const QString& text)
{
    // Compiled once. For example "1,000.5", " 12 ", "5." and ".5e3" match, while "" and "1," do
    // not.
    static const QRegularExpression re(
        QStringLiteral("^\\s*[+-]?(\\d+(,\\d+)*(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    // Group commas pass here so that FilterTreeView2 can report them with their own message
    // instead of the not-a-number one.
    return re.match(text).hasMatch();
}

// " AND <column> IN (?,?,...)" with the values appended to `values`; empty for
// no values.
QString inClause(const QString& column, const QStringList& list, QVariantList& values)
{
    // No selection adds no condition, so every value of that column passes.
    if (list.isEmpty())
        return {};
    for (const QString& v : list)
        values << v;
    QStringList marks;
    // One positional placeholder per value: {"A","B"} gives " AND B.LOCATION_ID IN (?,?)" and
    // appends A, B to values, so clauses must be built in the order their placeholders appear in
    // the SQL.
    marks.fill(QStringLiteral("?"), list.size());
    return QStringLiteral(" AND %1 IN (%2)").arg(column, marks.join(QLatin1Char(',')));
}

// Fills a list with the first column of each row, trimmed on request; the pointer is reset whether
// or not the read succeeded.
bool fillList(AppContext& ctx, QListWidget* list, const QString& sql, const QString& title, bool trimmed)
{
    SetMousePointer(MousePointer::Hourglass);
    // Cleared first so that a reload replaces the items instead of appending to them.
    list->clear();
    const bool read = forEachRow(ctx, title, sql, {}, [&](const ListRow& q) {
        list->addItem(trimmed ? q.text(0).trimmed() : q.text(0));
    });
    ResetMousePointer();
    return read;
}

// Returns the selected texts in list order.
QStringList selectedTexts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            out << list->item(i)->text();
    return out;
}

QListWidget* makeChoiceList(QWidget* parent, const QString& name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    // Each click toggles an item, so several values can be chosen without a modifier key.
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    return list;
}

} // namespace

void FilterTreeView2(AppContext& ctx, QTreeWidget& tree, const FilterEntries& e)
{
    const QString invalid = QStringLiteral("Invalid Entry");
    const PointerKeeper busy;
    const bool startChosen = chosen(e.eventStart);
    const bool endChosen = chosen(e.eventEnd);
    // Chosen text that fails to parse leaves nullopt, which the next checks report.
    const auto start = startChosen ? parseMonthFirst(e.eventStart) : std::nullopt;
    const auto end = endChosen ? parseMonthFirst(e.eventEnd) : std::nullopt;
    if (startChosen && !start)
        return ctx.dialogs.info(QStringLiteral("Invalid Start Date."), invalid);
    if (endChosen && !end)
        return ctx.dialogs.info(QStringLiteral("Invalid End Date."), invalid);
    // The comparison is strict, so equal start and end times are rejected as well.
    if (startChosen && endChosen && !(*start < *end))
        return ctx.dialogs.info(QStringLiteral("The event start time must be earlier than the end time."), invalid);
    // Both bounds must match, so an empty bound box reports "Invalid Concentration."
    if (!isConcentrationNumber(e.concentrationStart) || !isConcentrationNumber(e.concentrationEnd))
        return ctx.dialogs.info(QStringLiteral("Invalid Concentration."), invalid);
    // "1,000" passes the number check but stops here.
    if (e.concentrationStart.contains(QLatin1Char(',')) || e.concentrationEnd.contains(QLatin1Char(',')))
        return ctx.dialogs.info(QStringLiteral("Invalid concentration format."), invalid);

    // The tree is cleared only after the entry checks, so the earlier errors leave it untouched,
    // while every later return leaves it empty.
    tree.clear();
    QStringList locationIds;
    // Batches are filtered by LOCATION_ID, so the chosen names are turned into ids first.
    for (const QString& name : e.locations)
        locationIds << GetLocationID(ctx, name);
    // Text that toNumber cannot read counts as 0.
    const double lower = toNumber(e.concentrationStart).value_or(0);
    const double upper = toNumber(e.concentrationEnd).value_or(0);
    // A bound such as "-5" passes the number checks and is rejected only here, after the tree was
    // cleared.
    if (lower < 0)
        return ctx.dialogs.plain(
            QStringLiteral("The Start contaminate Concentration Value Entered must be numeric value >= 0"));
    if (upper < 0)
        return ctx.dialogs.plain(
            QStringLiteral("The End contaminate Concentration Value Entered must be numeric value >= 0"));

    const QString title = QStringLiteral("FilterTreeView2");
    if (!requireConnection(ctx, title))
        return;
    Database& db = ctx.db();
    QVariantList batchValues;
    // Selects batches that have at least one run with archived results; the location values
    // precede the configuration values in batchValues, matching the order of the two IN clauses.
    const QString batchSql =
        QStringLiteral("SELECT B.BATCH_ID FROM ANALYSIS_BATCHES B "
                       "WHERE EXISTS (SELECT 1 FROM ANALYSIS_RUNS R JOIN ANALYSIS_RESULTS_ARCHIVE A "
                       "ON A.RUN_ID = R.RUN_ID WHERE R.BATCH_ID = B.BATCH_ID)")
        + inClause(QStringLiteral("B.LOCATION_ID"), locationIds, batchValues)
        + inClause(QStringLiteral("B.CONFIGURATION_ID"), e.configurations, batchValues)
        + QStringLiteral(" ORDER BY B.BATCH_ID");
    QStringList batchIds;
    {
        Query batches(db);
        if (!batches.exec(batchSql, batchValues))
            return ctx.dialogs.info(db.lastError().text, title);
        // All batch ids are collected before any run query runs.
        while (batches.next())
            batchIds << batches.text(0);
        // Checked after the loop because next() returning false does not tell the end of the rows
        // from an error.
        if (batches.failed())
            return ctx.dialogs.info(db.lastError().text, title);
    }

    QVariantList runFilterValues;
    // Placeholder order is contaminants, start, end, patterns; the batch id goes before all of
    // them at exec because "R.BATCH_ID = ?" comes first in the SQL.
    QString runFilter = inClause(QStringLiteral("R.CONTAMINANT_ID"), e.contaminants, runFilterValues);
    if (start) {
        // Both ends of the window bound the event start time step, and both are inclusive.
        runFilter += QStringLiteral(" AND R.EVENT_START_TIME_STEP >= ?");
        runFilterValues << *start;
    }
    if (end) {
        runFilter += QStringLiteral(" AND R.EVENT_START_TIME_STEP <= ?");
        runFilterValues << *end;
    }
    runFilter += inClause(QStringLiteral("R.PATTERN_ID"), e.patterns, runFilterValues);
    // Runs are ordered by the expression leadingNumberSql builds for this engine, with RUN_ID
    // breaking ties.
    const QString runSql =
        QStringLiteral("SELECT R.RUN_DESCRIPTION, R.EVENT_START_TIME_STEP, R.CONTAMINANT_ID, "
                       "R.CONTAMINANT_CONCENTRATION, R.PATTERN_ID FROM ANALYSIS_RUNS R "
                       "WHERE R.BATCH_ID = ? "
                       "AND EXISTS (SELECT 1 FROM ANALYSIS_RESULTS_ARCHIVE A WHERE A.RUN_ID = R.RUN_ID)")
        + runFilter + QStringLiteral(" ORDER BY %1, R.RUN_ID").arg(leadingNumberSql(db.engine(), QStringLiteral("R.RUN_ID")));

    ResultTreeBuilder builder(tree);
    // The root exists only when a batch was found; addBatch needs it, and no batches leaves the
    // tree empty.
    if (!batchIds.isEmpty())
        builder.addRoot();
    // A tree that misses runs would read as the filter's whole answer.
    const auto failed = [&] {
        tree.clear();
        ctx.dialogs.info(db.lastError().text, title);
    };
    for (const QString& batchId : batchIds) {
        // A batch node is added before its runs are filtered, so it can end up with no children.
        builder.addBatch(batchId);
        Query runs(db);
        // For example batch "B1" with contaminant "X" chosen binds "B1", "X".
        if (!runs.exec(runSql, QVariantList{batchId} + runFilterValues))
            return failed();
        while (runs.next()) {
            // A run without a concentration in the range (a baseline run has
            // none) does not pass.
            const auto concentration = toNumber(runs.text(3));
            // The bounds are inclusive: with 0 to 9999, "0" and "9999" pass and "10000" is
            // skipped.
            if (!concentration || *concentration < lower || *concentration > upper)
                continue;
            const ResultTreeRun run = resultTreeRun(runs, 0);
            // Only a description containing "Baseline" with exactly that capitalisation is added
            // without detail nodes.
            builder.addRun(run, !run.runDescription.contains(QLatin1String("Baseline")),
                           QStringLiteral("Event Start Timestep: "));
        }
        if (runs.failed())
            return failed();
    }
}

AnalysisReportFilterCriteria::AnalysisReportFilterCriteria(AppContext& ctx, QTreeWidget& tree, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_tree(tree)
{
    setObjectName(QStringLiteral("AnalysisReportFilterCriteria"));
    setWindowTitle(QStringLiteral("Filter Criteria"));
    // Left only through its buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* frame = new QGroupBox(this);
    lstLocations = makeChoiceList(frame, QStringLiteral("lstLocations"));
    lstContaminants = makeChoiceList(frame, QStringLiteral("lstContaminants"));
    lstConfigurations = makeChoiceList(frame, QStringLiteral("lstConfigurations"));
    lstPatternID = makeChoiceList(frame, QStringLiteral("lstPatternID"));
    // The labels show the picked times to the user; the hidden boxes below hold the values that
    // entries() reads.
    lblstarttime = new QLabel(kNotChosen, frame);
    EventStartButton = new QPushButton(QStringLiteral("..."), frame);
    lblendtime = new QLabel(kNotChosen, frame);
    EventEndButton = new QPushButton(QStringLiteral("..."), frame);
    txtEventStart = new QLineEdit(kNotChosen, frame);
    txtEventEnd = new QLineEdit(kNotChosen, frame);
    // Hidden and disabled, so only the picker buttons change them.
    for (QLineEdit* hidden : {txtEventStart, txtEventEnd}) {
        hidden->setVisible(false);
        hidden->setEnabled(false);
    }
    txtConcentrationStart = new QLineEdit(frame);
    txtConcentrationEnd = new QLineEdit(frame);
    Label8 = new QLabel(QStringLiteral("Contaminant Concentration Range must be entered.  To select runs at any "
                                       "concentration, ensure range entered is large enough to capture all "
                                       "concentrations"),
                        frame);
    Label8->setWordWrap(true);
    ApplyButton = new QPushButton(QStringLiteral("&Apply Filter"), frame);
    RemoveFilterButton = new QPushButton(QStringLiteral("&Remove Filter"), frame);
    CloseButton = new QPushButton(QStringLiteral("Cl&ose"), frame);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), frame);

    auto* grid = new QGridLayout(frame);
    grid->addWidget(new QLabel(QStringLiteral("Locations"), frame), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Contaminants"), frame), 0, 1);
    grid->addWidget(lstLocations, 1, 0);
    grid->addWidget(lstContaminants, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Configurations"), frame), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Event Profile"), frame), 2, 1);
    grid->addWidget(lstConfigurations, 3, 0);
    grid->addWidget(lstPatternID, 3, 1);
    auto* times = new QHBoxLayout;
    times->addWidget(new QLabel(QStringLiteral("Event Start Time:"), frame));
    times->addWidget(lblstarttime);
    times->addWidget(EventStartButton);
    times->addWidget(new QLabel(QStringLiteral("to"), frame));
    times->addWidget(lblendtime);
    times->addWidget(EventEndButton);
    grid->addLayout(times, 4, 0, 1, 2);
    auto* bounds = new QHBoxLayout;
    bounds->addWidget(new QLabel(QStringLiteral("Contaminant Concentration:"), frame));
    bounds->addWidget(txtConcentrationStart);
    bounds->addWidget(new QLabel(QStringLiteral("to"), frame));
    bounds->addWidget(txtConcentrationEnd);
    grid->addLayout(bounds, 5, 0, 1, 2);
    grid->addWidget(Label8, 6, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ApplyButton, RemoveFilterButton, CloseButton, CancelButton})
        buttons->addWidget(b);
    grid->addLayout(buttons, 7, 0, 1, 2);
    auto* outer = new QGridLayout(this);
    outer->addWidget(frame, 0, 0);

    connect(EventStartButton, &QPushButton::clicked, this, &AnalysisReportFilterCriteria::EventStartButton_Click);
    connect(EventEndButton, &QPushButton::clicked, this, &AnalysisReportFilterCriteria::EventEndButton_Click);
    connect(ApplyButton, &QPushButton::clicked, this, &AnalysisReportFilterCriteria::ApplyButton_Click);
    connect(RemoveFilterButton, &QPushButton::clicked, this, &AnalysisReportFilterCriteria::RemoveFilterButton_Click);
    connect(CloseButton, &QPushButton::clicked, this, &AnalysisReportFilterCriteria::CloseButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &AnalysisReportFilterCriteria::CancelButton_Click);

    // Loading. The first list that cannot be read ends it with its box: the
    // later ones would meet the same failure.
    if (LoadSites() && LoadContaminants() && LoadConfigurations())
        LoadPatterns();
    // Set after loading; these match the defaults of FilterEntries.
    txtConcentrationStart->setText(QStringLiteral("0"));
    txtConcentrationEnd->setText(QStringLiteral("9999"));
    CenterForm(*this);
}

bool AnalysisReportFilterCriteria::LoadSites()
{
    // Names are kept untrimmed and only locations with a positive display order are listed.
    return fillList(m_ctx, lstLocations,
                    QStringLiteral("SELECT Location_Name FROM Locations WHERE Location_Display_Order > 0 "
                                   "ORDER BY Location_Name"),
                    QStringLiteral("LoadSites()"), false);
}

bool AnalysisReportFilterCriteria::LoadContaminants()
{
    return fillList(m_ctx, lstContaminants,
                    QStringLiteral("SELECT DISTINCT Contaminant_ID FROM Contaminants ORDER BY Contaminant_ID"),
                    QStringLiteral("LoadContaminants()"), true);
}

bool AnalysisReportFilterCriteria::LoadConfigurations()
{
    // Configurations of application 'VESTRA' are left out.
    const bool read = fillList(m_ctx, lstConfigurations,
                               QStringLiteral("SELECT DISTINCT Configuration_ID FROM Application_Variables "
                                              "WHERE Application_ID<>'VESTRA' ORDER BY Configuration_ID"),
                               QStringLiteral("LoadConfigurations()"), true);
    // Appended even when the read failed, so these two entries always follow the database ones.
    lstConfigurations->addItems({QStringLiteral("Setpoint Algorithm"), QStringLiteral("Setpoint Sensitivity Analysis")});
    return read;
}

bool AnalysisReportFilterCriteria::LoadPatterns()
{
    return fillList(m_ctx, lstPatternID, QStringLiteral("SELECT DISTINCT Pattern_ID FROM Patterns ORDER BY Pattern_ID"),
                    QStringLiteral("LoadPatterns()"), true);
}

FilterEntries AnalysisReportFilterCriteria::entries() const
{
    FilterEntries e;
    e.locations = selectedTexts(lstLocations);
    e.contaminants = selectedTexts(lstContaminants);
    e.configurations = selectedTexts(lstConfigurations);
    e.patterns = selectedTexts(lstPatternID);
    // The hidden boxes are read, not the labels.
    e.eventStart = txtEventStart->text();
    e.eventEnd = txtEventEnd->text();
    e.concentrationStart = txtConcentrationStart->text();
    e.concentrationEnd = txtConcentrationEnd->text();
    return e;
}

// Runs the filter with this dialog's current entries on its tree.
void AnalysisReportFilterCriteria::FilterTreeView2()
{
    vestra::FilterTreeView2(m_ctx, m_tree, entries());
}

bool AnalysisReportFilterCriteria::CheckNodes()
{
    // setTicked blocks the tree's signals, so ticking here emits no item-changed signals; this
    // always returns true.
    for (QTreeWidgetItem* node : treeNodes(m_tree))
        setTicked(node, true);
    return true;
}

void AnalysisReportFilterCriteria::EventStartButton_Click()
{
    DateTimeCalendar picker(this);
    // Opens at the current date and time; an empty result means no pick, and nothing changes.
    const QString picked = ShowDateTimePicker(picker, true, QDateTime::currentDateTime());
    if (picked.isEmpty())
        return;
    txtEventStart->setText(picked);
    // The hidden end box takes the same time while lblendtime keeps its text; unless an end is
    // then picked, the equal times fail the strict start-before-end check.
    txtEventEnd->setText(picked);
    lblstarttime->setText(picked);
}

void AnalysisReportFilterCriteria::EventEndButton_Click()
{
    DateTimeCalendar picker(this);
    // Opens at the start box text, which may still be the placeholder.
    const QString picked = ShowDateTimePicker(picker, true, txtEventStart->text());
    if (picked.isEmpty())
        return;
    txtEventEnd->setText(picked);
    lblendtime->setText(picked);
}

void AnalysisReportFilterCriteria::ApplyButton_Click()
{
    // The dialog is unloaded whatever the filter's outcome, including after an entry error box.
    FilterTreeView2();
    unload();
}

void AnalysisReportFilterCriteria::RemoveFilterButton_Click()
{
    // Restores the full tree; the dialog stays open.
    LoadTreeView2(m_ctx, m_tree);
}

void AnalysisReportFilterCriteria::CancelButton_Click()
{
    unload();
}

void AnalysisReportFilterCriteria::CloseButton_Click()
{
    // Every node is ticked, and m_unloaded stays false, so the owner keeps the dialog and its
    // entries.
    CheckNodes();
    hide();
    done(QDialog::Accepted);
}

void AnalysisReportFilterCriteria::unload()
{
    // Set before done() so the owner sees it as soon as the dialog returns.
    m_unloaded = true;
    done(QDialog::Rejected);
}

} // namespace vestra
