#pragma once

// What the batch command tells the script that ran it.
enum class ExitStatus {
    Done = 0,              // every bank read, every file written
    BankFailed = 1,        // some bank or entry could not be done; the others were
    WrongCommandLine = 2,  // nothing was written
};
