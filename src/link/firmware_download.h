#pragma once
// The worker's side of a firmware update: the controller into its boot loader, the
// prepared records (link/firmware_update_page.h) sent one by one, the new firmware
// found again, then the optional INI and virtual ETS file and one report. The page is
// reached only through calls handed to the user-interface thread.
#include <atomic>
#include <cstdint>
#include <string>

class CMorvaThread;

// The length in milliseconds of one second of the job's long waits for the controller:
// the boot loader and the restarted firmware (at least 10 s each), the erase (15 s), a
// record's reply (10 s) and the pauses counted in seconds. Tests shorten it; the short
// pauses and the driver's time-outs keep their lengths.
extern std::atomic<int> g_FirmwareWaitSecondMs;

// Results of SendFirmwareRecord.
enum FirmwareRecordResult : int {
    kRecordAccepted = 1,
    kRecordDone = 0,
    kRecordFatal = -1,
    kRecordRepeat = -2,
};

// The worker tasks of WM_TASK_FIRMWARE_UPDATE and WM_TASK_MULTI_FIRMWARE_UPDATE:
// wParam the INI mode (0 none, 1 the selected file, 2 from the firmware folder),
// lParam the reset-user-data flag.
void FirmwareUpdateWork(CMorvaThread& worker, std::int32_t iniMode, std::int32_t reset);
void MultiFirmwareUpdateWork(CMorvaThread& worker, std::int32_t iniMode, std::int32_t reset);

// A firmware job under way when the program closes ends first, as a second click on
// Update! ends it: the boot loader is told to stop receiving, and the failure is reported
// (the update must be repeated). Waits on the user-interface thread, serving the job's
// calls, until the job has ended (at most a few seconds). True when a job was under way:
// its link may talk to a boot loader, which is told nothing else.
bool EndFirmwareJob();

// A second click on Update! and the program's close abort a firmware job alike: the job
// sees the abort between its steps, and the driver call under way (a read that waits for
// the controller, up to seconds) ends at once. The job's link is its own: no one else's
// call is ended.
void AbortFirmwareJob(CMorvaThread& worker);

// What became of an INI file assigned to an update (DownloadState::iniStore); above 0 the
// number of parameters the controller refused.
enum IniStoreResult : int {
    kIniProgrammed = 0,  // also when none was assigned
    kIniNotStored = -1,
    kIniNotRead = -2,
    kIniNotRun = -3,    // the update ended before the INI file's step
    kIniCutShort = -4,  // an abort (STOP, Close, a signal) ended the store under way
};

// How far a job got: what its end can say of the controller.
struct DownloadState {
    // The controller was told to leave its application for its boot loader, or ran its
    // boot loader when the job began: without the new firmware it waits there.
    bool leftApplication = false;
    // The boot loader reported "done": the new firmware is complete, and the controller
    // restarts with it.
    bool written = false;
    // The wait for the restarted controller was aborted before it answered.
    bool waitAborted = false;
    // The restarted controller answered with its new firmware.
    bool answered = false;
    // The update reached its end: the new firmware answered, was identified, and the steps
    // of its INI file and virtual ETS file ran to their end when it had them. Only such an
    // update is completed.
    bool finished = false;
    // After the new firmware answered: it gave no version, and what became of the INI file.
    bool versionMissing = false;
    int iniStore = kIniProgrammed;
    // A virtual ETS file was found for the update, and an abort came before its step ran or
    // ended it under way.
    bool etsLeft = false;
    // The virtual ETS file's step ran to its end without writing the file: it could not be
    // read, or the controller did not take the write whole.
    bool etsNotWritten = false;
};

// How far an update got whose firmware was written but that did not reach its end, or whose
// virtual ETS file was not written, in the language shown ("firmware written; no answer after
// its restart; INI File not programmed", "firmware written; INI File store aborted; virtual ETS
// not written", "firmware written; virtual ETS not written"); empty for an update that reached
// its end with its virtual ETS file written or wrote nothing.
std::string UnfinishedUpdateText(const DownloadState& state);

// The job for one controller; 0 success, 1 download failed, 2 INI not read, 3 INI not
// stored, 4 INI parameters refused, 5 no version reply. multi: part of a
// multi-controller update (no report box, no connect request). state tells how far the
// download got.
int RunFirmwareUpdate(CMorvaThread& worker, int iniMode, int reset, bool multi, DownloadState& state);
// 1 when the loader reported "done" and the new firmware was reconnected.
int DownloadFirmware(CMorvaThread& worker, int reset, DownloadState& state);
int SendFirmwareRecord(CMorvaThread& worker, const std::string& record, DownloadState& state);
// Loader flag 1 waits for the boot loader, 0 for the application firmware; seconds are
// limited to 10..60. 1 when found.
int WaitForBootLoader(CMorvaThread& worker, int loaderFlag, int seconds);

// What the boot time reply gives: the boot time in seconds, 0 when it reads as anything
// but one number between 0 and 60.
double ParseBootTime(const std::string& reply);
// Reconnect attempts and the wait for the new firmware for a boot time.
int RestartAttempts(double bootTime);
int RestartWaitSeconds(double bootTime);
// True when a "?err" poll was answered by the application firmware.
bool IsErrorNumberReply(const std::string& reply);
