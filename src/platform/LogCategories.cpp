/*
 * Defines the ten categories declared in the header. Each sets info as its lowest enabled level,
 * so debug messages stay off until a logging rule turns them on.
 */
#include "LogCategories.h"

Q_LOGGING_CATEGORY(lcApp, "tessano.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcConfig, "tessano.config", QtInfoMsg)
Q_LOGGING_CATEGORY(lcIntake, "tessano.intake", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPallet, "tessano.pallet", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMachine, "tessano.machine", QtInfoMsg)
Q_LOGGING_CATEGORY(lcInkjet, "tessano.inkjet", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlc, "tessano.plc", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDevice, "tessano.device", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDb, "tessano.db", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPrint, "tessano.print", QtInfoMsg)
