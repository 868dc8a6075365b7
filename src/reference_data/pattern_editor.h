#pragma once

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

namespace vestra {

struct AppContext;
class MainMenu;

// Whether runs with archived results use the profile (compared in upper
// case). Empty after the error box titled "Add Event Profile".
std::optional<bool> profileUsedInArchive(AppContext& ctx, const QString& patternId);

// "Add an Event Profile": takes the profile id and opens the time-step window;
// a profile that got steps is offered on the Batch Manager page at once.
class PatternEditor : public QDialog {
    Q_OBJECT
public:
    PatternEditor(AppContext& ctx, MainMenu& menu, QWidget* parent = nullptr);

    QLineEdit* PatternID;
    QPushButton* AddButton;
    QPushButton* CloseButton;

    void AddButton_Click();

private:
    AppContext& m_ctx;
    MainMenu& m_menu;
};

} // namespace vestra
