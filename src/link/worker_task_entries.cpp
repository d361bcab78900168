// Worker tasks whose work belongs to the pages and jobs of other subsystems: the
// dispatcher reaches them here, and until their pages exist they leave everything as it is.
#include "link/morva_thread.h"

// Supplies CMorvaThread with the entry points for longer jobs such as calibration, firmware update
// and scope acquisition. Each body ignores its arguments and returns at once, with 0, with false
// or with nothing, and touches no driver call, window or shared state. A caller therefore gets
// control back without waiting, and the steps it runs around the call still take place.
int CMorvaThread::ReadControllerInfo(std::int32_t, std::int32_t) {
    return 0;
}
int CMorvaThread::RunMeander() {
    return 0;
}
int CMorvaThread::RunPositionList() {
    return 0;
}
int CMorvaThread::RunCalibration(std::int32_t, std::int32_t) {
    return 0;
}
int CMorvaThread::RunRangeMeasure(std::int32_t, std::int32_t) {
    return 0;
}
int CMorvaThread::RunCalLearnJob() {
    return 0;
}
int CMorvaThread::ReadEncoderInfo(std::int32_t, std::int32_t) {
    return 0;
}
int CMorvaThread::ReadEncoderNoise(std::int32_t, std::int32_t) {
    return 0;
}
int CMorvaThread::ReadAnalogHdiInfo(std::int32_t, std::int32_t) {
    return 0;
}
int CMorvaThread::ReadDigitalHdiInfo(std::int32_t, std::int32_t) {
    return 0;
}
void CMorvaThread::ServicePrint(std::int32_t) {}
// False is what ReadTerminalReplies takes for no line within the time-out. A read that gives this
// answer at the first call ends the reading there, without entering the loop of pairs.
bool CMorvaThread::ReadTerminalReply(std::int32_t, std::int32_t) {
    return false;
}
int CMorvaThread::RunFirmwareUpdate(std::int32_t, std::int32_t) {
    return 0;
}
int CMorvaThread::RunMultiFirmwareUpdate(std::int32_t, std::int32_t) {
    return 0;
}
int CMorvaThread::RunScopeAcquisition(std::int32_t, std::int32_t) {
    return 0;
}
int CMorvaThread::ReadOvraStatus(std::int32_t, std::int32_t) {
    return 0;
}
int CMorvaThread::ReadOvraPositions(std::int32_t, std::int32_t) {
    return 0;
}
int CMorvaThread::RunPitchComp(std::int32_t) {
    return 0;
}
int CMorvaThread::RunCorrCalibrate(std::int32_t, std::int32_t) {
    return 0;
}
int CMorvaThread::RunCorrStep(std::int32_t, std::int32_t) {
    return 0;
}
int CMorvaThread::RunCorrSetPoint(std::int32_t, std::int32_t) {
    return 0;
}
