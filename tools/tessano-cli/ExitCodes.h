#pragma once
// tessano-cli's exit codes, which scripts rely on (see its manual page).
namespace cli {
enum ExitCode {
    ExitOk = 0,          // done; for "check": the file is valid
    ExitFailure = 1,     // the command ran and failed, or "check" found a fault
    ExitUsage = 2,       // unknown command, option or value: nothing was done
    ExitUnavailable = 3, // something the command needs is not on this system (the journal)
};
}
