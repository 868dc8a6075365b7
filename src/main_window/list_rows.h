#pragma once

#include "foundation/app_context.h"
#include "platform/database.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

namespace vestra {

// A row of a list loader's read, as Query::text gives its values.
class ListRow {
public:
    explicit ListRow(QStringList texts) : m_texts(std::move(texts)) {}
    QString text(int column) const { return m_texts.value(column); }

private:
    QStringList m_texts;
};

// Every row of a list loader's query on the shared connection; empty after a
// box titled `title` with the error text when the statement fails or its rows
// cannot all be read.
std::optional<std::vector<ListRow>> readListRows(AppContext& ctx, const QString& title, const QString& sql,
                                                 const QVariantList& values);

// Runs a list loader's query and, once all of its rows are read, hands each
// to `row`. A failure (also one that ends the rows early) shows its box as
// readListRows() does, hands over no row and returns false: a list is filled
// whole or not at all.
template <typename RowFn>
bool forEachRow(AppContext& ctx, const QString& title, const QString& sql, const QVariantList& values, RowFn row)
{
    const auto rows = readListRows(ctx, title, sql, values);
    if (!rows)
        return false;
    for (const ListRow& r : *rows)
        row(r);
    return true;
}

} // namespace vestra
