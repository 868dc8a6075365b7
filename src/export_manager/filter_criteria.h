#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace vestra {

struct AppContext;

// What the Filter Criteria dialog holds when the filter runs: the selected
// items of its four lists in list order (locations by name), the event window
// as the hidden boxes hold it ("mm/dd/yyyy hh:mm am" or empty: not chosen) and
// the two concentration bounds as typed.
struct FilterEntries {
    QStringList locations;
    QStringList contaminants;
    QStringList configurations;
    QStringList patterns;
    QString eventStart;
    QString eventEnd;
    QString concentrationStart = QStringLiteral("0");
    QString concentrationEnd = QStringLiteral("9999");
};

// Checks the entries and rebuilds the result tree with the batches of the
// chosen locations and configurations, and in them the runs of the chosen
// contaminants and event profiles, event window and concentration range.
// Wrong entries are reported and leave the tree as it was (a negative
// concentration bound leaves it empty); a database failure leaves it empty
// after its box.
void FilterTreeView2(AppContext& ctx, QTreeWidget& tree, const FilterEntries& entries);

// The "Filter Criteria" dialog. "&Apply Filter" and "&Cancel" close it for
// good (unloaded() tells the owner); "Cl&ose" ticks every node of the tree
// and only hides it, keeping the entries for the next opening.
class AnalysisReportFilterCriteria : public QDialog {
    Q_OBJECT
public:
    AnalysisReportFilterCriteria(AppContext& ctx, QTreeWidget& tree, QWidget* parent = nullptr);

    // Each fills its list; false after the box of a failed read.
    bool LoadSites();
    bool LoadContaminants();
    bool LoadConfigurations();
    bool LoadPatterns();
    void FilterTreeView2();
    bool CheckNodes();
    FilterEntries entries() const;

    void EventStartButton_Click();
    void EventEndButton_Click();
    void ApplyButton_Click();
    void RemoveFilterButton_Click();
    void CancelButton_Click();
    void CloseButton_Click();

    // Whether the dialog was unloaded (its owner deletes it) or only hidden.
    bool isUnloaded() const { return m_unloaded; }

    QListWidget* lstLocations;
    QListWidget* lstContaminants;
    QListWidget* lstConfigurations;
    QListWidget* lstPatternID;
    QLabel* lblstarttime;
    QPushButton* EventStartButton;
    QLabel* lblendtime;
    QPushButton* EventEndButton;
    QLineEdit* txtEventStart; // hidden
    QLineEdit* txtEventEnd;   // hidden
    QLineEdit* txtConcentrationStart;
    QLineEdit* txtConcentrationEnd;
    QLabel* Label8;
    QPushButton* ApplyButton;
    QPushButton* RemoveFilterButton;
    QPushButton* CloseButton;
    QPushButton* CancelButton;

private:
    void unload();

    AppContext& m_ctx;
    QTreeWidget& m_tree;
    bool m_unloaded = false;
};

} // namespace vestra
