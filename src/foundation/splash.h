#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace vestra {

struct AppContext;

// The program's version as recorded in the program file: major.minor.revision.
QString programVersion();

// The splash window shown for two seconds at the end of every load of the
// main window: version, logon user and computer. Closes and deletes itself.
class Splash : public QWidget {
    Q_OBJECT
public:
    explicit Splash(const AppContext& ctx, QWidget* parent = nullptr);

    QLabel* Label6;     // "VESTRA 4.4"
    QLabel* lblVersion; // "Version: 4.4.22"
    QLabel* Label5;
    QLabel* lblUser;
    QLabel* lblCPU;
    QTimer* timer;
};

} // namespace vestra
