#pragma once

#include <Qt>
#include <optional>

namespace vestra {

enum class MousePointer { Default, Hourglass };

// Sets the pointer over all of the program's windows. Does not nest.
void SetMousePointer(MousePointer kind);
// Always brings back the default pointer, whatever was shown before.
void ResetMousePointer();

// Remembers the pointer shown now and puts it back when it goes out of scope,
// showing the hourglass in between.
class PointerKeeper {
public:
    PointerKeeper();
    ~PointerKeeper();
    PointerKeeper(const PointerKeeper&) = delete;
    PointerKeeper& operator=(const PointerKeeper&) = delete;

private:
    std::optional<Qt::CursorShape> m_previous;
};

// The pointer the program shows now (Default when no override is set).
MousePointer currentMousePointer();

} // namespace vestra
