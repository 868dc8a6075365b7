#include "reference_data/library_list.h"

#include "foundation/app_context.h"
#include "foundation/text_format.h"
#include "main_window/page_widgets.h"
#include "platform/dialect.h"
#include "platform/mouse_pointer.h"
#include "reference_data/dialog_frame.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

namespace vestra {

namespace {

// The rows as the grid shows them: numbers in their shortest form, time
// steps in the program's 12-hour text form, every cell read-only.
class LibraryModel : public QSqlQueryModel {
public:
    LibraryModel(QList<int> dateTimeColumns, QObject* parent)
        : QSqlQueryModel(parent), m_dateTimeColumns(std::move(dateTimeColumns))
    {}

    QVariant data(const QModelIndex& index, int role) const override
    {
        const QVariant value = QSqlQueryModel::data(index, role);
        if (role != Qt::DisplayRole || value.isNull())
            return value;
        if (m_dateTimeColumns.contains(index.column()))
            return formatDate(dateTimeFromStored(value), DateMask::DateTimeAmPm);
        switch (value.metaType().id()) {
        case QMetaType::Double:
        case QMetaType::Float: return doubleText(value.toDouble());
        default: return value;
        }
    }

private:
    QList<int> m_dateTimeColumns;
};

QString headingLine(const QStringList& words, const QList<int>& widths)
{
    QString line;
    for (int i = 0; i < words.size(); ++i) {
        const int width = i < widths.size() && widths[i] > 0 ? widths[i] : 16;
        line += i + 1 < words.size() ? words[i].leftJustified(width) : words[i];
    }
    return line;
}

} // namespace

LibraryList::LibraryList(AppContext& ctx, const Layout& layout, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_layout(layout)
{
    setObjectName(layout.objectName);
    setWindowTitle(layout.caption);
    Label20 = new QLabel(headingLine(layout.heading, layout.widths), this);
    Label20->setObjectName(QStringLiteral("Label20"));
    Label20->setFont(fixedPitchFont());
    fpSpread = new QTableView(this);
    fpSpread->setObjectName(QStringLiteral("fpSpread"));
    m_model = new LibraryModel(layout.dateTimeColumns, this);
    CloseButton = makeButton(QStringLiteral("&Close"), this, QStringLiteral("CloseButton"));
    CloseButton->setAutoDefault(false);

    auto* column = new QVBoxLayout(this);
    column->addWidget(Label20);
    column->addWidget(fpSpread, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(CloseButton);
    column->addLayout(row);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 420);
    centreOnScreen(this);
    InitializeSpread();
}

void LibraryList::InitializeSpread()
{
    PointerKeeper pointer;
    // The heading line names the columns: no row numbers, no header row.
    fpSpread->verticalHeader()->hide();
    fpSpread->horizontalHeader()->hide();
    fpSpread->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fpSpread->setFont(fixedPitchFont());
    QPalette palette = fpSpread->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    fpSpread->setPalette(palette);

    const QString title = QStringLiteral("Initialize Spread");
    if (!requireConnection(m_ctx, title))
        return;
    QSqlQuery query(m_ctx.db().handle());
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!query.exec(m_layout.query)) {
        const QSqlError e = query.lastError();
        m_ctx.dialogs.info(e.databaseText().isEmpty() ? e.text() : e.databaseText(), title);
        return;
    }
    m_model->setQuery(std::move(query));
    while (m_model->canFetchMore())
        m_model->fetchMore();
    fpSpread->setModel(m_model);
    const int charWidth = fpSpread->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int i = 0; i < m_layout.widths.size() && i < m_model->columnCount(); ++i)
        if (m_layout.widths[i] > 0)
            fpSpread->setColumnWidth(i, m_layout.widths[i] * charWidth);
    if (m_model->rowCount() == 0)
        m_ctx.dialogs.info(QStringLiteral("No data returned."), QStringLiteral("No Data"));
}

PatternLibrary::PatternLibrary(AppContext& ctx, QWidget* parent)
    : LibraryList(
        ctx,
        {QStringLiteral("PatternLibrary"),
         QStringLiteral("Event Profile Library"),
         {QStringLiteral("Event Profile"), QStringLiteral("Percent Peak Concentration"), QStringLiteral("Step")},
         QStringLiteral("SELECT PATTERN_ID, PERCENT_PEAK_CONCENTRATION, STEPS FROM PATTERNS ORDER BY PATTERN_ID, %1")
             .arg(toNumberSql(QStringLiteral("STEPS"))),
         {40, 40, 20},
         {}},
        parent)
{}

ParameterTypes::ParameterTypes(AppContext& ctx, QWidget* parent)
    : LibraryList(ctx,
                  {QStringLiteral("ParameterTypes"),
                   QStringLiteral("Parameter Types"),
                   {QStringLiteral("Parameter Type ID"), QStringLiteral("Description"), QStringLiteral("Minimum"),
                    QStringLiteral("Maximum")},
                   QStringLiteral("SELECT PARAMETER_TYPE_ID, PARAMETER_TYPE_NAME, MINIMUM_VALUE, MAXIMUM_VALUE "
                                  "FROM PARAMETER_TYPES ORDER BY PARAMETER_TYPE_ID"),
                   {35, 50, 0, 0},
                   {}},
                  parent)
{}

Parameters::Parameters(AppContext& ctx, QWidget* parent)
    : LibraryList(ctx,
                  {QStringLiteral("Parameters"),
                   QStringLiteral("Parameters"),
                   {QStringLiteral("Parameter ID"), QStringLiteral("Parameter Name"), QStringLiteral("Type"),
                    QStringLiteral("Setpoint LO"), QStringLiteral("Setpoint HI")},
                   QStringLiteral("SELECT PARAMETER_ID, PARAMETER_NAME, PARAMETER_TYPE_ID, SETPOINT_LO, SETPOINT_HI "
                                  "FROM PARAMETERS ORDER BY PARAMETER_ID"),
                   {25, 40, 16, 10, 10},
                   {}},
                  parent)
{}

BaselineData::BaselineData(AppContext& ctx, QWidget* parent)
    : LibraryList(ctx,
                  {QStringLiteral("BaselineData"),
                   QStringLiteral("Imported Data"),
                   {QStringLiteral("Parameter ID"), QStringLiteral("First Timestep Imported"),
                    QStringLiteral("Last Timestep Imported")},
                   QStringLiteral("SELECT PARAMETER_ID, MIN(TIME_STEP) AS MIN_TIMESTEP, MAX(TIME_STEP) AS MAX_TIMESTEP "
                                  "FROM BASELINE_DATA GROUP BY PARAMETER_ID ORDER BY PARAMETER_ID"),
                   {50, 20, 20},
                   {1, 2}},
                  parent)
{}

ContaminantLibrary::ContaminantLibrary(AppContext& ctx, QWidget* parent)
    : LibraryList(
        ctx,
        {QStringLiteral("ContaminantLibrary"),
         QStringLiteral("Contaminant Library"),
         {QStringLiteral("Contaminant ID"), QStringLiteral("Parameter Type ID"), QStringLiteral("Reaction Factor")},
         QStringLiteral("SELECT CONTAMINANT_ID, PARAMETER_TYPE_ID, REACTION_FACTOR FROM CONTAMINANTS "
                        "ORDER BY CONTAMINANT_ID"),
         {40, 35, 20},
         {}},
        parent)
{}

} // namespace vestra
