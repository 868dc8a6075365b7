#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace vestra {

// The About window; its list is filled by the opener (AboutLines).
class About : public QDialog {
    Q_OBJECT
public:
    explicit About(QWidget* parent = nullptr);

    QListWidget* lstOthers;
    QLabel* Label1; // the disclaimer
    QLabel* Image1;
    QPushButton* Command1; // "&OK"
};

// The lines of the About list: "VESTRA-WB <version>", an empty line, then the
// credits for the outside components.
QStringList AboutLines();

} // namespace vestra
