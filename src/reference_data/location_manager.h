#pragma once

#include <QObject>
#include <QStringList>
#include <optional>

namespace vestra {

struct AppContext;
class MainMenu;
class LocationManagerPage;

// Whether archived results exist for the location (its parameters are then
// locked). Empty after the error box titled `title`.
std::optional<bool> locationLocked(AppContext& ctx, const QString& locationId, const QString& title);

// Rewrites the location's rows of LOCATION_PARAMETERS from the parameter
// names, in one transaction. Refuses, writing nothing, when the location name
// is blank or names no location, or a name has no parameter; true when the
// rows were written.
bool UpdateParameters(AppContext& ctx, const QString& locationName, const QStringList& parameterNames);

// The behaviour of the Location Manager page: choosing a location, moving
// parameters between the available and the selected list, the name filter,
// and opening the parameter windows.
class LocationManager : public QObject {
    Q_OBJECT
public:
    LocationManager(MainMenu& menu, AppContext& ctx);

    void LocationMgrLocationID_Click();
    void AddParameterButton_Click(); // ">", also a double-click in the available list
    void RemoveParameterButton_Click(); // "<", also a double-click in the selected list
    void FilterCriteriaButton2_Click();
    void RemoveFilterButton_Click();
    void AddParametersButton_Click();
    void EditParameterButton_Click();

private:
    LocationManagerPage& page() const;
    // The locked check: false when the moves may go on.
    bool refusedAsLocked(const QString& failureTitle);

    MainMenu& m_menu;
    AppContext& m_ctx;
};

} // namespace vestra
