#pragma once

#include <QString>

namespace vestra {

// The folder where the program keeps its event log, batch logs, loader files
// and the user guide: $VESTRA_HOME when set, else the per-user data folder.
// Created when missing.
QString programFolder();

// Where the per-user settings live: $VESTRA_SETTINGS when set, else
// VESTRA/VESTRA.ini in the per-user configuration folder.
QString settingsFilePath();

} // namespace vestra
