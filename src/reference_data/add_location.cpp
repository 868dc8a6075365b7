/*
 * Adds one row to LOCATIONS from the Add a Location window. addLocation does the work: it checks
 * the two entries, refuses a name or an id already present, reads the highest display order and
 * inserts the new row one past it, returning false on any refusal or failure. The dialog only
 * gathers the two boxes and calls addLocation. On success it has the main menu reload its
 * locations before confirming.
 */
#include "reference_data/add_location.h"

#include "foundation/app_context.h"
#include "foundation/text_format.h"
#include "main_window/main_menu.h"
#include "main_window/page_widgets.h"
#include "platform/mouse_pointer.h"
#include "reference_data/dialog_frame.h"
#include "reference_data/library_sql.h"

namespace vestra {

namespace {
const QString kTitle = QStringLiteral("Add Location");
}

bool addLocation(AppContext& ctx, const QString& locationId, const QString& locationName)
{
    if (locationId.trimmed().isEmpty()) {
        ctx.dialogs.info(QStringLiteral("Location ID is required."), kTitle);
        return false;
    }
    if (locationName.trimmed().isEmpty()) {
        ctx.dialogs.info(QStringLiteral("Location Name is required."), kTitle);
        return false;
    }
    // Tested after the emptiness checks, so an id made only of spaces gets the required message,
    // not this one.
    if (locationId.contains(QLatin1Char(' '))) {
        ctx.dialogs.info(QStringLiteral("Location ID shall not contain space."), kTitle);
        return false;
    }

    // Kept until the function returns, so it spans both probes, the maximum query and the insert.
    PointerKeeper pointer;
    const QString id = locationId.toUpper();
    // The name probe runs first; when it refuses, the id probe never runs, so a clash on both
    // shows only the name message.
    if (!keyIsFree(ctx, kTitle,
                   QStringLiteral("SELECT LOCATION_ID, LOCATION_NAME FROM LOCATIONS "
                                  "WHERE LOCATION_NAME=? ORDER BY LOCATION_ID"),
                   {locationName.trimmed().toUpper()},
                   QStringLiteral("Location cannot be added because the location name already exists!.")))
        return false;
    if (!keyIsFree(ctx, kTitle,
                   QStringLiteral("SELECT LOCATION_ID, LOCATION_NAME, LOCATION_DISPLAY_ORDER "
                                  "FROM LOCATIONS WHERE LOCATION_ID=? ORDER BY LOCATION_ID"),
                   {id}, QStringLiteral("Location already exists!.")))
        return false;

    auto q =
        selectRows(ctx, kTitle, QStringLiteral("SELECT MAX(LOCATION_DISPLAY_ORDER) AS DISPLAY_ORDER FROM LOCATIONS"));
    if (!q)
        return false;
    const bool found = q->next();
    if (readFailed(ctx, kTitle, *q))
        return false;
    // Starts at 1 for an empty table, where MAX yields a null. Otherwise the order is one past the
    // highest: a highest order of 7 gives 8. A highest of 32767 has no 16-bit successor and ends
    // in the overflow box.
    qint16 order = 1;
    if (found && !q->isNull(0)) {
        const auto next = toInt16(q->real(0) + 1);
        if (!next) {
            ctx.dialogs.info(kOverflowText, kTitle);
            return false;
        }
        order = *next;
    }
    return writeRow(ctx, kTitle,
                    QStringLiteral("INSERT INTO LOCATIONS (LOCATION_ID, LOCATION_NAME, LOCATION_DISPLAY_ORDER) "
                                   "VALUES (?, ?, ?)"),
                    {id, locationName.toUpper(), int(order)});
}

AddLocation::AddLocation(AppContext& ctx, MainMenu& menu, QWidget* parent) : QDialog(parent), m_ctx(ctx), m_menu(menu)
{
    setObjectName(QStringLiteral("AddLocation"));
    setWindowTitle(QStringLiteral("Add a Location"));
    LocationID = entryBox(this, QStringLiteral("LocationID"), 10);
    LocationName = entryBox(this, QStringLiteral("LocationName"), 100);
    AddLocationButton = makeButton(QStringLiteral("&Add"), this, QStringLiteral("AddLocationButton"));
    CloseButton = makeButton(QStringLiteral("&Cancel"), this, QStringLiteral("CloseButton"));
    layOutEntries(this, {{QStringLiteral("Location ID:"), LocationID}, {QStringLiteral("Display Name:"), LocationName}},
                  {AddLocationButton, CloseButton});
    connect(AddLocationButton, &QPushButton::clicked, this, &AddLocation::AddLocationButton_Click);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

void AddLocation::AddLocationButton_Click()
{
    if (!addLocation(m_ctx, LocationID->text(), LocationName->text()))
        return;
    {
        // The reload sits in its own block so this keeper ends before the confirmation box
        // appears.
        PointerKeeper pointer;
        m_menu.LoadLocations();
    }
    m_ctx.dialogs.info(QStringLiteral("Location has been added."), kTitle);
}

} // namespace vestra
