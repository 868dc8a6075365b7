#pragma once

#include <QString>

namespace vestra {

// The logon user's account name and the computer's name, from the operating
// system, falling back to the environment. Empty when neither can tell.
QString systemUserName();
QString systemComputerName();

} // namespace vestra
