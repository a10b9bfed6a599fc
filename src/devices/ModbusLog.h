#pragma once
// Logging categories of the Modbus links.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlc)
Q_DECLARE_LOGGING_CATEGORY(lcIo)
