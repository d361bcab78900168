#include "sync/store_steps.h"

#include <utility>
#include <vector>

#include "files/file_values.h"
#include "link/controller_exchange.h"
#include "link/morva_driver.h"
#include "sync/ets_transfer.h"
#include "texts/text_tables.h"

namespace {

// Entries of g_TextStoreStep after the sentence of each fault.
constexpr int kQuotedStep = 9, kIdentificationStep = 10;

std::optional<FailedStep> g_firstFailedStep;
// A step the controller did not take, named only when no other step was noted.
std::optional<FailedStep> g_refusedStep;
// The settings that could not be put back, with the values to restore.
std::vector<std::pair<PutBackSetting, std::string>> g_notPutBack;
// The rows held back for their units: "<name>: <why>".
std::vector<std::string> g_heldBackRows;

// The step as it went out: its first line, without the carriage return.
std::string FirstLine(const std::string& command) {
    return command.substr(0, command.find_first_of("\r\n"));
}

}  // namespace

void BeginStoreSteps() {
    g_firstFailedStep.reset();
    g_refusedStep.reset();
    g_notPutBack.clear();
    g_heldBackRows.clear();
}

void NoteFailedStep(const std::string& command, StepFault fault, int error) {
    if (g_firstFailedStep) return;
    g_firstFailedStep = FailedStep{FirstLine(command), fault, error};
}

void NoteFailedExchange(const std::string& command, int result) {
    if (result == 0) return;
    if (result > 0 && (result < MORVA_ERR_DRIVER || result > MORVA_ERR_UNSUPPORTED))
        return NoteFailedStep(command, StepFault::Refused, result);
    switch (result) {
        case MORVA_ERR_TIMEOUT:
            return NoteFailedStep(command, StepFault::NoAnswer);
        case MORVA_ERR_ABORTED:
            return NoteFailedStep(command, StepFault::Stopped);
        case MORVA_ERR_COMM:
            return NoteFailedStep(command, DriverLinkLost() ? StepFault::LinkLost : StepFault::NotAnAnswer);
        case MORVA_ERR_SEND:
        case MORVA_ERR_NOT_CONNECTED:
            return NoteFailedStep(command, StepFault::LinkLost);
        default:
            return NoteFailedStep(command, StepFault::NotSent);
    }
}

void NoteFailedStepOf(const ReadFailure& failure, const std::optional<std::string>& step) {
    StepFault fault = StepFault::NotAnAnswer;
    switch (failure.kind) {
        case ReadFailure::Kind::NoAnswer:
            fault = StepFault::NoAnswer;
            break;
        case ReadFailure::Kind::LinkLost:
            fault = StepFault::LinkLost;
            break;
        case ReadFailure::Kind::Stopped:
            fault = StepFault::Stopped;
            break;
        case ReadFailure::Kind::Unasked:
            fault = StepFault::Unasked;
            break;
        case ReadFailure::Kind::Refused:
        case ReadFailure::Kind::NoMemory:
            fault = StepFault::BadAnswer;
            break;
        default:
            break;
    }
    NoteFailedStep(step.value_or(failure.question), fault);
}

std::optional<FailedStep> FirstFailedStep() {
    return g_firstFailedStep ? g_firstFailedStep : g_refusedStep;
}

void NoteRefusedStep(const std::string& command, StepFault fault, int error) {
    if (!g_refusedStep) g_refusedStep = FailedStep{FirstLine(command), fault, error};
}

bool StoreStepFailed() {
    return g_firstFailedStep.has_value();
}

void NoteNotPutBack(PutBackSetting setting, const std::string& values) {
    for (const auto& noted : g_notPutBack) {
        if (noted.first == setting) return;
    }
    g_notPutBack.emplace_back(setting, values);
}

void NoteHeldBackRow(const std::string& name, const std::string& why) {
    g_heldBackRows.push_back(name + ": " + why);
}

void ReportHeldBackRows(const std::string& subject) {
    for (const std::string& row : g_heldBackRows) NoteOnStandardError(subject + ": " + row);
    g_heldBackRows.clear();
}

std::string FailedStepText(const std::string& subject, const FailedStep& step) {
    const std::string name = step.step.empty() ? std::string(g_TextStoreStep[kIdentificationStep])
                                               : EtsFormat(g_TextStoreStep[kQuotedStep], step.step.c_str());
    const char* sentence = g_TextStoreStep[static_cast<std::size_t>(step.fault)];
    return EtsFormat(sentence, subject.c_str(), name.c_str(), step.error);
}

void ReportFailedStep(const std::string& subject) {
    const std::optional<FailedStep> step = FirstFailedStep();
    if (!step && g_notPutBack.empty()) return;
    std::string line = step ? FailedStepText(subject, *step) : subject + ":";
    for (const auto& [setting, values] : g_notPutBack)
        line += " " + EtsFormat(g_TextPutBack[static_cast<std::size_t>(setting)], values.c_str());
    NoteOnStandardError(line);
}
