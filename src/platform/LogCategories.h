#pragma once
// The station's logging categories, one per area, so an administrator can switch an area's
// debug output on (QT_LOGGING_RULES="tessano.plc.debug=true") and filter the journal by
// area (CATEGORY=tessano.plc). Each category logs info and above unless a rule says more.
//
//   tessano.app      start, stop, settings file
//   tessano.config   settings dump at start and the keys a save changed (never a password)
//   tessano.intake   packages taken, refused, misread; hand entry
//   tessano.pallet   pallets started, full, changed, handed over
//   tessano.machine  machine start, stop, halt
//   tessano.inkjet   inkjet records sent, inkjet errors
//   tessano.plc      the PLC link
//   tessano.device   device components bound, connected, lost
//   tessano.db       database sessions, pallets handed to the database
//   tessano.print    tickets printed or failed
//
// Structured events with fields (job, pallet, package code ...) go through JournalEvent.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcConfig)
Q_DECLARE_LOGGING_CATEGORY(lcIntake)
Q_DECLARE_LOGGING_CATEGORY(lcPallet)
Q_DECLARE_LOGGING_CATEGORY(lcMachine)
Q_DECLARE_LOGGING_CATEGORY(lcInkjet)
Q_DECLARE_LOGGING_CATEGORY(lcPlc)
Q_DECLARE_LOGGING_CATEGORY(lcDevice)
Q_DECLARE_LOGGING_CATEGORY(lcDb)
Q_DECLARE_LOGGING_CATEGORY(lcPrint)
