#pragma once
// The correction data of the current stage-memory slot between the controller and a
// .cor file, one command-language exchange per value: the export, the three import
// passes (1D tables, 2D table, temperature compensation), the store-and-wait exchange,
// and the temperature compensation between the controller and the ETS image. None of
// this shows anything; the correction page and the batch mode report the results.
#include <array>
#include <string>
#include <vector>

#include "files/file_values.h"

// What an export wrote, for the summary and the page's state texts.
struct CorrExportReport {
    bool wrote1D = false;
    bool wrote2D = false;
    bool wroteTemp = false;
    std::array<int, 4> points{};  // N per axis (the highest point index), 0 when left out
    int areaX = 0;                // AcCountX and AcCountY of the 2D table
    int areaY = 0;
    bool areaZ = false;  // a cell held a Z value
    // A query of the export failed or its reply did not parse: nothing was written.
    bool readFailed = false;
    // With readFailed: the first value the controller gave that the file would not take.
    FileRefusal refusal;
    // The data was read whole but the file not written: why, as an errno value
    // (platform/safe_write.h).
    int saveError = 0;
};

// Exports slot's correction data into the file at path (written as a whole, so a
// failed export keeps the previous file): 1 on success, 0 on failure or a slot
// outside 0 to 3.
int CorrExportFile(const std::string& path, int slot, CorrExportReport* report);

// "X Axis:  %3d <what>" with n + 1 when n is above 0, else "X Axis:  No <what>" (the
// axis letter of axis 0 to 3).
std::string CorrAxisCountText(int axis, int n, const char* what);

// The export summary the message box shows.
std::string CorrExportSummary(int slot, const CorrExportReport& report);

// What made correction data fail to reach the stage memory.
enum class CorrFailure {
    None,
    File,      // the file cannot be read
    BadValue,  // the reader refused the file (CorReading: cut, a value beyond its field); nothing was sent
    Table,     // a table of the file ends before its last point (the reader refuses such a file)
    Refused,   // the controller refused a value
    Count,     // the controller's number of points differs from the file's
    Save,      // the controller did not store the data
    Link,      // the link to the controller was lost
    Reply,     // a reply of the controller was no answer to its question
};

// How a pass ended, for the texts that say what failed.
struct CorrPassReport {
    CorrFailure failure = CorrFailure::None;
    FileRefusal refusal;  // with BadValue: the value; with File: why the file could not be read
};

// One import pass over the file (1 1D tables, 2 the 2D table, 3 the temperature
// compensation into slot's records), as the correction page's import runs it; result
// is the pass's int[4]. The reader takes the whole file first (ReadCorText): a file it
// refuses fails the pass before anything is sent. 1 when the pass met a section of its own and nothing
// failed, or when it is skipped for this controller; 0 otherwise. failed, when given,
// tells a pass that failed (a refused file or value, a count check, a table cut
// short, a file that cannot be read) from one that found nothing of its own in the file;
// report, when given, what failed. Passes 1 and 2 send their tables into the controller's
// working data and leave their stores in the stage memory to CorrStoreImport; pass 1
// begins an import.
int CorrImportPass(const std::string& path, int slot, int* result, int pass, bool* failed = nullptr,
                   CorrPassReport* report = nullptr);

// The end of an import whose passes all succeeded: with temp, the temperature
// compensation records of the slot are sent (on a controller that keeps them); when every
// value was taken, the tables the passes sent are stored in the stage memory, then the
// temperature compensation. Nothing is stored after a value was refused, so that an import
// that fails leaves the stage memory as it was; an import that fails before its end is
// simply not stored. CorrFailure::None when everything was stored.
CorrFailure CorrStoreImport(int slot, bool temp);

// Sends a store or erase command and waits up to seconds for its error number: 1 when
// accepted (0 or less, 27, 29, 94), 0 when refused or when no answer came.
int CorrSendAndWaitError(const std::string& command, int seconds);

// The slot's four temperature-compensation records and flags to the defaults, then,
// with readController and a controller that keeps them, read from it, each value as the
// correction file's key takes it. True when a query failed or its reply was refused (a
// value beyond its key's range is not taken); refusal, when given, names the first value
// refused.
bool CorrReadTempComp(int slot, bool readController, FileRefusal* refusal = nullptr);
// Sends slot's temperature-compensation records and, when the controller took every one,
// stores them in the stage memory. True when a command failed (nothing is sent without the
// capability); failure, when given, says what failed (Refused, Reply, Save or Link; None
// without a failure).
bool CorrWriteTempComp(int slot, CorrFailure* failure = nullptr);

// The commands that send slot's temperature-compensation records from the ETS image, without
// their error queries.
std::vector<std::string> CorrTempCompCommands(int slot);

// The failure as a link lost when the driver found the link gone.
CorrFailure CorrFailureSeen(CorrFailure failure);
