#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QListWidget;

namespace vestra {

// The "EDS Registration" page: registered tools and their variable catalogue.
class EDSRegistrationPage : public QWidget {
    Q_OBJECT
public:
    explicit EDSRegistrationPage(QWidget* parent = nullptr);

    QLineEdit* Text22;            // heading "EDS Tool:"
    QComboBox* EDS_ID;            // drop-down list of tool ids
    QComboBox* EDS_IDs;           // tool ids, editable text
    QListWidget* lstEDSVariables; // EDS variable lines
};

} // namespace vestra
