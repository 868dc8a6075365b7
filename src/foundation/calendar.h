#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QString>

class QCalendarWidget;
class QLineEdit;

namespace vestra {

// The names DateColumn takes for the four date boxes a calendar can write.
inline const QString kAddBatchStartDate = QStringLiteral("AddBatchStartDate");
inline const QString kAddBatchEndDate = QStringLiteral("AddBatchEndDate");
inline const QString kBatchMgrStartDate = QStringLiteral("BatchMgrStartDate");
inline const QString kBatchMgrEndDate = QStringLiteral("BatchMgrEndDate");

// The date picker: a month calendar that writes the clicked day, month-first
// ("MM/dd/yyyy"), into the text box DateColumn names, then closes. Closing it
// without a day picked writes nothing.
class Calendar : public QDialog {
    Q_OBJECT
public:
    explicit Calendar(QWidget* parent = nullptr);

    // Which box to write; compared exactly with the registered names.
    QString DateColumn;
    QCalendarWidget* Calendar1;

    // The window that opens the calendar registers the boxes it owns.
    void setTarget(const QString& dateColumn, QLineEdit* box);
    // The box DateColumn names, or null.
    QLineEdit* target() const;

    // Presets the calendar with a month-first date text; a text that is not a
    // date leaves it on today.
    void setValue(const QString& dateText);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void pick();

    QHash<QString, QPointer<QLineEdit>> m_targets;
};

} // namespace vestra
