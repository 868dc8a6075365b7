/*
 * Read-only list dialogs over the library tables. A Layout gives each list its object name,
 * caption, heading words, query, minimum column widths and date-time columns. The LibraryList
 * constructor builds a fixed-pitch heading label, a table view and Close, then calls
 * InitializeSpread. That runs the query into a LibraryRows model, shows it, and has fitColumns
 * size the columns and the heading label together. Each subclass only supplies its Layout.
 */
#include "reference_data/library_list.h"

#include "foundation/app_context.h"
#include "foundation/text_format.h"
#include "main_window/page_widgets.h"
#include "platform/dialect.h"
#include "platform/mouse_pointer.h"
#include "reference_data/dialog_frame.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vestra {

// The rows as the grid shows them, read once: numbers in their shortest form,
// time steps in the program's 12-hour text form, every cell read-only.
class LibraryRows : public QAbstractTableModel {
public:
    // dateTimeColumns are zero-based column indexes whose values are shown as date and time.
    LibraryRows(QList<int> dateTimeColumns, QObject* parent)
        : QAbstractTableModel(parent), m_dateTimeColumns(std::move(dateTimeColumns))
    {}

    // Takes every row of an executed query; false when the rows could not all
    // be read (the grid then holds none, and q.lastError() says why).
    bool read(Query& q)
    {
        // Rows are first gathered locally, so the model is reset once and holds either every row
        // or none.
        QList<QStringList> rows;
        while (q.next()) {
            QStringList row;
            for (int c = 0; c < q.columnCount(); ++c)
                row << cellText(c, q.value(c));
            rows << row;
        }
        beginResetModel();
        // After a read failure the model keeps no columns or rows, even those read before the
        // error.
        m_columns = q.failed() ? 0 : q.columnCount();
        m_rows = q.failed() ? QList<QStringList>() : rows;
        endResetModel();
        return !q.failed();
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_columns; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // QList::value gives an empty value outside the range, so an index past the rows or
        // columns shows as blank.
        return m_rows.value(index.row()).value(index.column());
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

private:
    // A null value is blank. The date-time columns are checked before the value's type. Double and
    // float values go through doubleText, and everything else through toString. Example: a numeric
    // 12.5 in a date-time column is formatted as a date, not as a number.
    QString cellText(int column, const QVariant& value) const
    {
        if (value.isNull())
            return {};
        if (m_dateTimeColumns.contains(column))
            return formatDate(dateTimeFromStored(value), DateMask::DateTimeAmPm);
        switch (value.metaType().id()) {
        case QMetaType::Double:
        case QMetaType::Float: return doubleText(value.toDouble());
        default: return value.toString();
        }
    }

    QList<int> m_dateTimeColumns;
    QList<QStringList> m_rows;
    int m_columns = 0;
};

namespace {

// The heading words, each at the start of its column (widths in characters),
// a blank at least between two.
QString headingLine(const QStringList& words, const QList<int>& widths)
{
    // Every word but the last is padded to the larger of its width and its length plus one. The
    // last word is added bare. A missing width counts as 0. Example: "Parameter ID" with width 25
    // fills 25 characters, and "Parameter Name" follows.
    QString line;
    for (int i = 0; i < words.size(); ++i)
        line += i + 1 < words.size() ? words[i].leftJustified(std::max<qsizetype>(widths.value(i), words[i].size() + 1))
                                     : words[i];
    return line;
}

} // namespace

LibraryList::LibraryList(AppContext& ctx, const Layout& layout, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_layout(layout)
{
    setObjectName(layout.objectName);
    setWindowTitle(layout.caption);
    // This first heading uses the layout's widths; fitColumns rewrites it with the final widths
    // once the rows are known.
    Label20 = new QLabel(headingLine(layout.heading, layout.widths), this);
    Label20->setObjectName(QStringLiteral("Label20"));
    Label20->setFont(fixedPitchFont());
    fpSpread = new QTableView(this);
    fpSpread->setObjectName(QStringLiteral("fpSpread"));
    // The model is given to the view only after a successful read in InitializeSpread.
    m_model = new LibraryRows(layout.dateTimeColumns, this);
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
    // Called from the constructor, so the rows are loaded and any message is shown before the
    // caller's exec.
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
    // The grid's background takes the button colour.
    QPalette palette = fpSpread->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    fpSpread->setPalette(palette);

    const QString title = QStringLiteral("Initialize Spread");
    if (!requireConnection(m_ctx, title))
        return;
    Query query(m_ctx.db());
    // A failed exec and a failed row read end the same way, with query.lastError() in the message
    // and no model on the view.
    if (!query.exec(m_layout.query) || !m_model->read(query)) {
        m_ctx.dialogs.info(query.lastError().text, title);
        return;
    }
    fpSpread->setModel(m_model);
    fitColumns();
    // An empty result still shows the grid, sized to the headings, before the message.
    if (m_model->rowCount() == 0)
        m_ctx.dialogs.info(QStringLiteral("No data returned."), QStringLiteral("No Data"));
}

// The layout's widths are minimums: a column widens to its heading word and to
// its longest cell, in whole characters so that the heading line stays over the
// columns; the window widens with the grid, as far as the screen allows.
void LibraryList::fitColumns()
{
    const QFontMetricsF metrics(fpSpread->font());
    // The advance of '0' in the fixed-pitch font is the width of every character.
    const qreal charWidth = metrics.horizontalAdvance(QLatin1Char('0'));
    // A cell's text keeps the delegate's margin on both sides and the grid line.
    const qreal cellExtra = 2 * (itemTextOffset(fpSpread) - fpSpread->frameWidth()) + 1;
    const int columns = m_model->columnCount();
    QList<int> widths;
    for (int c = 0; c < columns; ++c) {
        const int given = m_layout.widths.value(c);
        // A width of 0 or a missing width falls back to the header's default section size in whole
        // characters, rounded up. ParameterTypes uses 0 for its Minimum and Maximum columns.
        int chars = given > 0 ? given : int(std::ceil(fpSpread->horizontalHeader()->defaultSectionSize() / charWidth));
        // The last heading word is not padded by headingLine, so it does not widen its column here
        // either.
        if (c + 1 < m_layout.heading.size())
            chars = std::max(chars, int(m_layout.heading[c].size()) + 1);
        qreal widest = 0;
        for (int r = 0; r < m_model->rowCount(); ++r)
            widest = std::max(widest, metrics.horizontalAdvance(m_model->index(r, c).data().toString()));
        // Example: a widest cell of 150 px with cellExtra 9 and charWidth 8 needs ceil(159 / 8) =
        // 20 characters.
        chars = std::max(chars, int(std::ceil((widest + cellExtra) / charWidth)));
        widths << chars;
    }
    // Each column ends where its characters end, so rounding does not add up.
    int start = 0;
    // Example: with charWidth 7.5 and two columns of one character, rounding each column alone
    // gives 8 + 8 = 16 px. Running ends give 8 and then qRound(15) = 15, so the widths are 8 and
    // 7.
    int used = 0;
    for (int c = 0; c < columns; ++c) {
        used += widths[c];
        const int end = qRound(used * charWidth);
        fpSpread->setColumnWidth(c, end - start);
        start = end;
    }
    // The heading is rebuilt from the final widths and indented by the cell text offset, so each
    // word starts above its column's text.
    Label20->setText(headingLine(m_layout.heading, widths));
    Label20->setContentsMargins(itemTextOffset(fpSpread), 0, 0, 0);

    // Room for a vertical scroll bar is always kept, whether or not one is shown.
    const int gridWidth = start + 2 * fpSpread->frameWidth() + fpSpread->verticalScrollBar()->sizeHint().width();
    const QMargins margins = layout()->contentsMargins();
    int wanted = std::max(width(), gridWidth + margins.left() + margins.right());
    // The window never narrows here, and it is capped at the width of its screen's available area.
    if (const QScreen* screen = this->screen())
        wanted = std::min(wanted, screen->availableGeometry().width());
    resize(wanted, height());
}

// Rows are sorted by PATTERN_ID and then by STEPS passed through toNumberSql, not by STEPS as
// stored.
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

// Columns 1 and 2, the first and last TIME_STEP of each parameter, are shown in date-time form.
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
