/*
 * Defines the logging categories of the PLC and I/O module links.
 */
#include "ModbusLog.h"

Q_LOGGING_CATEGORY(lcPlc, "tessano.plc")
Q_LOGGING_CATEGORY(lcIo, "tessano.io")
