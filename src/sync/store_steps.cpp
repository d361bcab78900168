#include "sync/store_steps.h"

#include "files/file_values.h"
#include "link/controller_exchange.h"
#include "link/morva_driver.h"
#include "sync/ets_transfer.h"
#include "texts/text_tables.h"

namespace {

// Entries of g_TextStoreStep after the sentence of each fault.
constexpr int kQuotedStep = 9, kIdentificationStep = 10;

std::optional<FailedStep> g_firstFailedStep;

// The step as it went out: its first line, without the carriage return.
std::string FirstLine(const std::string& command) {
    return command.substr(0, command.find_first_of("\r\n"));
}

}  // namespace

void BeginStoreSteps() {
    g_firstFailedStep.reset();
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

std::optional<FailedStep> FirstFailedStep() {
    return g_firstFailedStep;
}

std::string FailedStepText(const std::string& subject, const FailedStep& step) {
    const std::string name = step.step.empty() ? std::string(g_TextStoreStep[kIdentificationStep])
                                               : EtsFormat(g_TextStoreStep[kQuotedStep], step.step.c_str());
    const char* sentence = g_TextStoreStep[static_cast<std::size_t>(step.fault)];
    return EtsFormat(sentence, subject.c_str(), name.c_str(), step.error);
}

void ReportFailedStep(const std::string& subject) {
    if (g_firstFailedStep) NoteOnStandardError(FailedStepText(subject, *g_firstFailedStep));
}
