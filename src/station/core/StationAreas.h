#pragma once
// Every area of the production logic, built once from the one set of services and wired
// to the form's input, the device notifications, the commands and the form's timers. A new
// area is a member here, built with the services, the view and its few real extras, and
// wired in Wire().
#include "AdminConfiguration.h"
#include "ArticleLists.h"
#include "BarcodeIntake.h"
#include "BatchNumbers.h"
#include "DatabaseConnection.h"
#include "EventSerializer.h"
#include "FormInput.h"
#include "InkjetDispatch.h"
#include "IntakeQueue.h"
#include "LabelPrinting.h"
#include "LinxMessages.h"
#include "M600Control.h"
#include "PlcJobIntake.h"
#include "PalletChange.h"
#include "PalletForwarder.h"
#include "PrintDelayList.h"
#include "PrintJob.h"
#include "PrintListCorrection.h"
#include "QueueCommands.h"
#include "QueueRestore.h"
#include "SupplementLibrary.h"

#include <QObject>

struct StationContext;
class StationRoutes;
class StationView;
struct StationServices;

class StationAreas {
public:
    StationAreas(const StationServices& services, StationView& view, const StationContext& context);
    StationAreas(const StationAreas&) = delete;
    StationAreas& operator=(const StationAreas&) = delete;

    // Enters the areas' commands and timers and connects the form and the devices to them.
    void Wire(StationRoutes& routes);

    PrintDelayList delays;     // "Verzögerung"
    ArticleLists articles;     // the local lists of emergency mode
    SupplementLibrary supplement;  // loaded with the form
    LabelPrinting labels;          // a label per package on a station without inkjet
    IntakeQueue intakeQueue;
    BatchNumbers batches;
    BarcodeIntake barcodes;
    PlcJobIntake plc;          // direct packing fed by the PLC
    QueueCommands queueCommands;
    PalletChange pallet;
    PrintListCorrection correction;
    PrintJob printJob;
    PalletForwarder forwarder;
    M600Control m600;
    LinxMessages linx;  // read once, with an inkjet present
    InkjetDispatch inkjet;
    DatabaseConnection database;
    QueueRestore restore;
    AdminConfiguration configuration;
    FormInput input;

private:
    void WireCommands(StationRoutes& routes);
    void WireAboutBoxes(StationRoutes& routes);
    void WireTimers(StationRoutes& routes);
    void ConnectForm();
    void ConnectDevices();
    void ConnectPlc();
    // A PLC report or the PLC's test key: after any open question, in order.
    void RunPlcEvent(std::function<void()> event);
    // The misread limit is reached: production stops and the operator types the code.
    void OnMaxMisreads();

    const StationServices& s;
    StationView& view;
    // The PLC's notifications one at a time, also while a question of one of them is open.
    EventSerializer plcEvents;
    // Receiver of the connections: they end with the areas.
    QObject receiver;
};
