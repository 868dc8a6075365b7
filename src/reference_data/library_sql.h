#pragma once

#include "platform/database.h"

#include <QString>
#include <QVariantList>
#include <optional>

namespace vestra {

struct AppContext;

// The steps the library dialogs take on the shared connection. Each shows a
// failure's text in an information box titled `title` and reports it as a
// value.

// The shared connection; null (after the box) when it is not open.
Database* libraryConnection(AppContext& ctx, const QString& title);

// Runs a read; empty after the box. A loop over its rows (or the read of its
// one row) asks readFailed() once next() has returned false.
std::optional<Query> selectRows(AppContext& ctx, const QString& title, const QString& sql,
                                const QVariantList& values = {});

// Whether the rows of a read could not all be read; true after the box.
bool readFailed(AppContext& ctx, const QString& title, const Query& q);

// Whether the statement returns at least one row; empty after the box.
std::optional<bool> rowExists(AppContext& ctx, const QString& title, const QString& sql,
                              const QVariantList& values = {});

// The key probe before an insert: true when the statement returns no row;
// false after the error box, or after the box `takenText` (titled
// `takenTitle`, else `title`) when it does.
bool keyIsFree(AppContext& ctx, const QString& title, const QString& sql, const QVariantList& values,
               const QString& takenText, const QString& takenTitle = {});

// Runs one data-changing statement, committed at once; false after the box.
bool writeRow(AppContext& ctx, const QString& title, const QString& sql, const QVariantList& values);

// A number for a nullable numeric column: Null for nothing.
QVariant numberOrNull(const std::optional<double>& value);

} // namespace vestra
