#pragma once

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

namespace vestra {

struct AppContext;

// Whether runs with archived results use the profile (compared in upper
// case). Empty after the error box titled "Add Event Profile".
std::optional<bool> profileUsedInArchive(AppContext& ctx, const QString& patternId);

// "Add an Event Profile": takes the profile id and opens the time-step window.
class PatternEditor : public QDialog {
    Q_OBJECT
public:
    explicit PatternEditor(AppContext& ctx, QWidget* parent = nullptr);

    QLineEdit* PatternID;
    QPushButton* AddButton;
    QPushButton* CloseButton;

    void AddButton_Click();

private:
    AppContext& m_ctx;
};

} // namespace vestra
