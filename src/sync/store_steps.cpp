#include "sync/store_steps.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "core/format_text.h"
#include "core/program_folders.h"
#include "files/file_values.h"
#include "link/controller_exchange.h"
#include "link/morva_driver.h"
#include "link/read_failure.h"
#include "sync/ets_transfer.h"
#include "texts/text_tables.h"

namespace {

// Entries of g_TextStoreStep after the sentence of each fault.
constexpr int kQuotedStep = 9, kIdentificationStep = 10;
// Entries of g_TextStoreOutcome.
constexpr int kNotConfirmed = 0, kCarriedOut = 1, kPerhapsCarriedOut = 2, kPerhapsAlsoCarriedOut = 3,
              kPerhapsItself = 4;

std::optional<FailedStep> g_firstFailedStep;
// The commands of the store that wrote into the controller and went out, and those the
// controller reported done, in their order.
std::vector<std::string> g_stepsSent;
std::vector<std::string> g_stepsDone;
// A step the controller did not take, named only when no other step was noted.
std::optional<FailedStep> g_refusedStep;
// The settings that could not be put back, with the values to restore.
std::vector<std::pair<PutBackSetting, std::string>> g_notPutBack;
// The rows the controller did not take: "<name>: <why>".
std::vector<std::string> g_rowsNotTaken;
// Entries of g_TextRowNotTaken.
constexpr int kRowRefused = 0, kRowOtherValue = 1, kRowNotSent = 2;

// The step as it went out: its first line, without the carriage return.
std::string FirstLine(const std::string& command) {
    return command.substr(0, command.find_first_of("\r\n"));
}

bool Holds(const std::vector<std::string>& steps, const std::string& step) {
    return std::find(steps.begin(), steps.end(), step) != steps.end();
}

void Add(std::vector<std::string>& steps, const std::string& command) {
    const std::string step = FirstLine(command);
    if (!Holds(steps, step)) steps.push_back(step);
}

std::string Quoted(const std::string& step) {
    return EtsFormat(g_TextStoreStep[kQuotedStep], ShownText(step).c_str());
}

std::string QuotedList(const std::vector<std::string>& steps) {
    std::string list;
    for (const std::string& step : steps) list += (list.empty() ? "" : ", ") + Quoted(step);
    return list;
}

// Whether what became of a step leaves open that the controller carried it out: it went out,
// and no answer, or none that tells, came back.
bool LeavesOpen(StepFault fault) {
    switch (fault) {
        case StepFault::NoAnswer:
        case StepFault::NotAnAnswer:
        case StepFault::LinkLost:
        case StepFault::Stopped:
        case StepFault::Unasked:
        case StepFault::NotConfirmed:
            return true;
        default:
            return false;
    }
}

// A store that ended without a step noted: the last exchange, after which the link may have
// been lost.
FailedStep LastExchangeStep() {
    const ReadFailure last = LastExchangeFailure();
    FailedStep step{last.question, StepFault::NotAnAnswer, 0};
    switch (last.kind) {
        case ReadFailure::Kind::NoAnswer:
            step.fault = StepFault::NoAnswer;
            break;
        case ReadFailure::Kind::LinkLost:
            step.fault = StepFault::LinkLost;
            break;
        case ReadFailure::Kind::Stopped:
            step.fault = StepFault::Stopped;
            break;
        case ReadFailure::Kind::Unasked:
            step.fault = StepFault::Unasked;
            break;
        default:
            break;
    }
    if (DriverLinkLost()) step.fault = StepFault::LinkLost;
    return step;
}

// Entries of g_TextErased.
constexpr int kErased = 0, kPerhapsErased = 1, kEverything = 2, kGroupOfAxis = 14;

// What an erase of the stage memory ("!etsclear" with the slot alone, or with an axis letter or
// a blank, the slot and the mask of its data groups) takes from it, in words; empty for a step
// that is no erase.
std::string ErasedWords(const std::string& step) {
    constexpr std::string_view kErase = "!etsclear";
    if (step.rfind(kErase, 0) != 0) return {};
    std::vector<std::string> words;
    std::istringstream in(step.substr(kErase.size()));
    for (std::string word; in >> word;) words.push_back(word);
    if (words.size() == 1) return g_TextErased[kEverything];
    if (words.size() != 2 && words.size() != 3) return {};
    const char axis =
        words.size() == 3 ? static_cast<char>(std::toupper(static_cast<unsigned char>(words[0][0]))) : ' ';
    const long mask = std::strtol(words.back().c_str(), nullptr, 10);
    // Mask bit, entry, and whether the group is one of each axis.
    static constexpr struct {
        long bit;
        int entry;
        bool perAxis;
    } kGroups[] = {{0x01, 3, false}, {0x02, 4, true},  {0x04, 5, false},  {0x08, 6, true},    {0x10, 7, true},
                   {0x20, 8, false}, {0x40, 11, true}, {0x80, 12, false}, {0x1000, 13, false}};
    std::string text;
    for (const auto& group : kGroups) {
        if ((mask & group.bit) == 0) continue;
        int entry = group.entry;
        // 0x20 names the 2D table with the axis Y and the slide-loader data with X.
        if (group.bit == 0x20 && axis == 'Y') entry = 9;
        if (group.bit == 0x20 && axis == 'X') entry = 10;
        std::string name = g_TextErased[static_cast<std::size_t>(entry)];
        if (group.perAxis && axis != ' ') name = EtsFormat(g_TextErased[kGroupOfAxis], name.c_str(), axis);
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

// The sentence that says what the erases among the steps took from the memory; empty without one.
std::string ErasedSentence(int entry, const std::vector<std::string>& steps) {
    std::string groups;
    for (const std::string& step : steps) {
        const std::string words = ErasedWords(step);
        if (!words.empty()) groups += (groups.empty() ? "" : ", ") + words;
    }
    return groups.empty() ? std::string()
                          : " " + EtsFormat(g_TextErased[static_cast<std::size_t>(entry)], groups.c_str());
}

}  // namespace

void BeginStoreSteps() {
    g_firstFailedStep.reset();
    g_stepsSent.clear();
    g_stepsDone.clear();
    g_refusedStep.reset();
    g_notPutBack.clear();
    g_rowsNotTaken.clear();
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

int NoteStepResult(const std::string& step, int result) {
    if (ExchangeBroken(result)) NoteFailedExchange(step, result);
    return NoteExchangeResult(result);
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
    if (g_BatchAction != 0) g_rowsNotTaken.push_back(name + ": " + why);
}

void NoteRowNotTaken(const std::string& name, const std::string& step, StepFault fault, int error) {
    NoteRefusedStep(step, fault, error);
    const int entry = fault == StepFault::Refused ? kRowRefused
                      : fault == StepFault::NotDone ? kRowOtherValue
                                                    : kRowNotSent;
    NoteHeldBackRow(name, EtsFormat(g_TextRowNotTaken[entry], error));
}

void ReportRowsNotTaken(const std::string& subject) {
    for (const std::string& row : g_rowsNotTaken) NoteOnStandardError(subject + ": " + row);
    g_rowsNotTaken.clear();
}

void RestoreFailedStep(const std::optional<FailedStep>& step) {
    g_firstFailedStep = step;
}

void NoteStepSent(const std::string& command) {
    Add(g_stepsSent, command);
}

void NoteStepDone(const std::string& command) {
    Add(g_stepsDone, command);
}

std::string FailedStepText(const std::string& subject, const FailedStep& step) {
    const std::string name =
        step.step.empty() ? std::string(g_TextStoreStep[kIdentificationStep]) : Quoted(step.step);
    const char* sentence = step.fault == StepFault::NotConfirmed
                               ? g_TextStoreOutcome[kNotConfirmed]
                               : g_TextStoreStep[static_cast<std::size_t>(step.fault)];
    std::string text = EtsFormat(sentence, subject.c_str(), name.c_str(), step.error);
    // The step it ended at may have been carried out itself; a step refused, or reported not
    // done, was not.
    const bool itself = Holds(g_stepsSent, step.step) && !Holds(g_stepsDone, step.step);
    if (itself && LeavesOpen(step.fault)) text += " " + std::string(g_TextStoreOutcome[kPerhapsItself]);
    std::vector<std::string> perhaps;
    for (const std::string& sent : g_stepsSent) {
        if (sent != step.step && !Holds(g_stepsDone, sent)) perhaps.push_back(sent);
    }
    if (!g_stepsDone.empty())
        text += " " + EtsFormat(g_TextStoreOutcome[kCarriedOut], QuotedList(g_stepsDone).c_str());
    if (!perhaps.empty()) {
        const int entry = g_stepsDone.empty() ? kPerhapsCarriedOut : kPerhapsAlsoCarriedOut;
        text += " " + EtsFormat(g_TextStoreOutcome[entry], QuotedList(perhaps).c_str());
    }
    // What those erases took from the stage memory, in words.
    if (itself && LeavesOpen(step.fault)) perhaps.insert(perhaps.begin(), step.step);
    text += ErasedSentence(kErased, g_stepsDone) + ErasedSentence(kPerhapsErased, perhaps);
    return text;
}

void ReportFailedStep(const std::string& subject) {
    const std::optional<FailedStep> step = FirstFailedStep();
    std::string line = FailedStepText(subject, step ? *step : LastExchangeStep());
    for (const auto& [setting, values] : g_notPutBack)
        line += " " + EtsFormat(g_TextPutBack[static_cast<std::size_t>(setting)], values.c_str());
    NoteOnStandardError(line);
}
