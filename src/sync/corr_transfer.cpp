#include "sync/corr_transfer.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "core/ets_image.h"
#include "files/cor_file.h"
#include "files/ini_format.h"
#include "link/controller_exchange.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "link/morva_thread.h"
#include "link/read_failure.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/ui/held_work.h"
#include "sync/controller_queries.h"
#include "sync/error_protocol.h"
#include "sync/ets_transfer.h"
#include "sync/ets_write.h"
#include "sync/read_checks.h"
#include "sync/reply_patterns.h"
#include "sync/store_steps.h"

namespace {

constexpr int kStoreSeconds = 10;
constexpr int kMaskCorr1D = 0x08;
constexpr int kMaskCorr2D = 0x220;
constexpr int kMaskTempComp = 3904;
constexpr double kFwCorrSlotQueries = 1.72899;
constexpr double kFwCorrSave = 1.7299;
constexpr double kFw2D = 1.725;

bool SlotValid(int slot) {
    return slot >= 0 && slot <= 3;
}

// A store of correction data in a stage memory, and the question by which the controller
// reports it done: the answer that question gives then (nothing to ask: an empty question);
// the table it stores (axis 0 to 3 the 1D table, -1 the 2D table, kNoTable for none), and what
// the import sent of that table.
constexpr int kNoTable = -2;
struct CorrStore {
    std::string command;
    std::string question;
    std::vector<int> reported;
    int table = kNoTable;
    std::optional<CorTable> sent1D = std::nullopt;
    std::optional<CorArea> sentArea = std::nullopt;
};

// The stores in the stage memory that the tables of an import's passes left for its end.
std::vector<CorrStore> g_pendingStores;

void Flush() {
    if (DriverReady()) g_Driver->TVQ_FlushBuffer(0);
}

// The transfers read replies with empty commands: a task of the worker still under way
// would take them for its own, so it ends first.
void QuietWorker() {
    PauseWorker();
    Flush();
}

char Upper(int axis) {
    return "XYZA"[axis & 3];
}

// A number of a reply as an int, held at the ends of the int range.
int ReplyInt(long value) {
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// Exactly n integers (of up to five), or nothing (also when the exchange failed); an
// integer beyond the range of int is none, as the reply patterns read it.
std::optional<std::vector<long>> AskInts(const std::string& command, int n, int size = 512) {
    const auto reply = AskEts(command, size, 250);
    if (!reply) return std::nullopt;
    int values[5] = {};
    if (IntList(*reply, values, 5) != n) return std::nullopt;
    return std::vector<long>(values, values + n);
}
std::optional<std::vector<double>> AskNumbers(const std::string& command, int n) {
    const auto reply = AskEts(command, 512, 250);
    if (!reply) return std::nullopt;
    double values[5] = {};
    if (NumberList(*reply, values, 5) != n) return std::nullopt;
    return std::vector<double>(values, values + n);
}

// A text reply with leading blanks removed; empty when blank, nothing when the query failed
// or its two replies did not agree.
std::optional<std::string> AskText(const std::string& command) {
    const auto reply = AskAgreedText(command, 128, 300);
    if (!reply) return std::nullopt;
    const auto start = reply->find_first_not_of(' ');
    return start == std::string::npos ? std::string() : reply->substr(start);
}

// An error number a correction value or store leaves no refusal of it: none, or a condition
// the controller reports while it lasts (the amplifiers off, the STOP input active).
bool AcceptedError(long error) {
    return error <= 0 || LastingCondition(static_cast<int>(error));
}

// ---- export ----

class CorrExport {
  public:
    CorrExport(int slot, CorrExportReport& report) : slot_(slot), report_(report) {}

    // A line that came unasked after a reply was taken means that the reply (a text takes
    // any) may have been no answer: the export fails.
    bool Run() {
        QuietWorker();
        const ExchangeWatch watch;
        Write1D();
        Flush();
        Write2D();
        WriteTemp();
        return !failed_ && watch.Whole();
    }
    const IniOut& Out() const { return out_; }

    // One table as the export reads it, whatever the slot's content flags say: axis 0 to 3
    // its 1D table, -1 the 2D table. With sent, its points or cells are not asked: the export
    // writes them as the import sent them (its header and counts it asks all the same). False
    // when a query failed.
    bool Table(int axis, const CorTable* sent1D = nullptr, const CorArea* sentArea = nullptr) {
        if (axis < 0) {
            WriteArea(sentArea);
            return !failed_;
        }
        const auto count = AskInts(EtsFormat("?corrcount %c\r", EtsAxisLetter(axis)), 1);
        if (!count) {
            Fail();
            return false;
        }
        const int n = ReplyInt((*count)[0]);
        if (n > 0) WriteAxis(axis, n, sent1D);
        return !failed_;
    }

  private:
    void Header(const std::string& section) {
        out_.line(section);
        out_.keyValue("EtsNumber", IniNumberText(slot_, 1));
        out_.keyValue("EtsStageSN", g_EtsImage.Header[slot_].StageSN.str());
    }

    // A text of the export: a query that fails fails the export, since the file would
    // hold an empty text the controller never had.
    std::string Text(const std::string& command) {
        const auto text = AskText(command);
        if (!text) Fail();
        return text.value_or("");
    }
    std::string Reply(const std::string& command) {
        const auto reply = AskAgreedText(command, 128, 300);
        if (!reply) Fail();
        return reply.value_or("");
    }

    std::optional<double> Number(const std::string& command) {
        const auto values = AskNumbers(command, 1);
        if (!values) Fail();
        return values ? std::optional<double>((*values)[0]) : std::nullopt;
    }

    void Write1D() {
        bool any = false;
        for (int axis = 0; axis < 4 && !failed_; ++axis) {
            if (g_EtsImage.Header[slot_].CorrFlags[axis] == 0) continue;
            const char c = EtsAxisLetter(axis);
            const auto count = AskInts(EtsFormat("?corrcount %c\r", c), 1);
            if (!count) {
                Fail();
                break;
            }
            const int n = ReplyInt((*count)[0]);
            if (n <= 0) continue;
            WriteAxis(axis, n);
            report_.points[static_cast<std::size_t>(axis)] = n;
            any = true;
        }
        report_.wrote1D = !failed_ && any;
    }

    void WriteAxis(int axis, int n, const CorTable* sent = nullptr) {
        const char c = EtsAxisLetter(axis);
        out_.line("");
        Header(EtsFormat("[CorrHeader\\%c]", Upper(axis)));
        const bool perAxis = g_FirmwareVersion > kFwCorrSlotQueries && !EtsSpecialType();
        const std::string sn = Reply(perAxis ? EtsFormat("?corrsn %c\r", c) : "?corrsn\r");
        out_.keyValue("CorrSN", sn.find_first_not_of(' ') == std::string::npos ? std::string() : sn);
        out_.keyValue("CorrName", Text(EtsFormat("?corrname %c\r", c)));
        out_.keyValue("CorrDate", Text(EtsFormat("?corrdate %c\r", c)));
        WriteIniDouble(&out_, "CorrScal", Number(EtsFormat("?corrscal %c\r", c)).value_or(0.0), 0);
        WriteIniDouble(&out_, "CorrDist", Number(EtsFormat("?corrdist %c\r", c)).value_or(0.0), 0);
        out_.keyValue("CorrCount", IniNumberText(failed_ ? 0 : n, 1));
        out_.line("");
        out_.line(EtsFormat("[CorrData\\%c]", Upper(axis)));
        for (int i = 0; i <= n && !failed_; ++i) {
            if (sent != nullptr) {
                if (static_cast<std::size_t>(i) >= sent->points.size()) failed_ = true;
                out_.line(CorValuesText({failed_ ? 0 : sent->points[static_cast<std::size_t>(i)]}));
                continue;
            }
            const auto value = AskInts(EtsFormat("?corrdata %c %d\r", c, i), 1);
            if (!value) Fail();
            out_.line(CorValuesText({value ? (*value)[0] : 0}));
        }
    }

    bool Export2D() const {
        return g_EtsImage.Header[slot_].ParStructFlags[1] != 0 && g_FirmwareVersion >= kFw2D && !failed_ &&
               !EtsSpecialType();
    }

    void Write2D() {
        if (Export2D()) WriteArea();
    }

    void WriteArea(const CorArea* sent = nullptr) {
        const auto counts = AskInts("?account\r", 2);
        if (!counts) {
            Fail();
            return;
        }
        const int x = ReplyInt((*counts)[0]);
        const int y = ReplyInt((*counts)[1]);
        if (x <= 0 || y < 0) return;
        if (report_.wrote1D) out_.line("\n");
        Header("[AcHeader]");
        if (g_FirmwareVersion > kFwCorrSlotQueries) out_.keyValue("AcSN", Text("?acsn\r"));
        out_.keyValue("AcName", Text("?acname\r"));
        out_.keyValue("AcDate", Text("?acdate\r"));
        out_.keyValue("AcInfo", Reply("?acinfo\r"));
        WritePair("?acstart\r", "AcStartX", "AcStartY");
        const auto scal = Number("?acscal\r");
        if (scal) WriteIniDouble(&out_, "AcScal", *scal, 0);
        if (!WritePair("?acdist\r", "AcDistX", "AcDistY")) return;
        out_.keyValue("AcCountX", IniNumberText(x, 1));
        out_.keyValue("AcCountY", IniNumberText(y, 1));
        WriteRows(x, y, sent);
        if (!failed_) {
            report_.wrote2D = true;
            report_.areaX = x;
            report_.areaY = y;
        }
    }

    bool WritePair(const char* command, const char* keyX, const char* keyY) {
        const auto values = AskNumbers(command, 2);
        if (!values) {
            Fail();
            return false;
        }
        WriteIniDouble(&out_, keyX, (*values)[0], 0);
        WriteIniDouble(&out_, keyY, (*values)[1], 0);
        return !failed_;
    }

    // The cells of rows 0 to y, columns 0 to x; with sent, as the import sent them: with a Z
    // value in every cell where one cell had it (the controller answers so).
    void WriteRows(int x, int y, const CorArea* sent) {
        bool sentZ = false;
        if (sent != nullptr) {
            for (const auto& [row, cells] : sent->cells) {
                for (const std::vector<long>& cell : cells) sentZ = sentZ || cell.size() == 3;
            }
        }
        for (int r = 0; r <= y && !failed_; ++r) {
            out_.line("");
            out_.line(EtsFormat("[AcData\\%d]", r));
            for (int c = 0; c <= x && !failed_; ++c) {
                int values[4] = {};
                int n = 0;
                if (sent != nullptr) {
                    const auto row = sent->cells.find(r);
                    if (row == sent->cells.end() || static_cast<std::size_t>(c) >= row->second.size()) {
                        failed_ = true;
                        break;
                    }
                    const std::vector<long>& cell = row->second[static_cast<std::size_t>(c)];
                    for (std::size_t i = 0; i < cell.size() && i < 3; ++i)
                        values[i] = static_cast<int>(cell[i]);
                    n = sentZ ? 3 : 2;
                } else {
                    const auto reply = AskEts(EtsFormat("?acdata %d %d\r", c, r), 512, 250);
                    n = reply ? IntList(*reply, values, 4) : 0;
                }
                if (n != 2 && n != 3) {
                    Fail();
                    break;
                }
                if (n == 3) report_.areaZ = true;
                out_.line(CorValuesText(std::vector<long>(values, values + n)));
            }
        }
    }

    void WriteTemp() {
        // Values it could not read would go into the file as the reset left them.
        if (CorrReadTempComp(slot_, true, &report_.refusal)) Fail();
        if (report_.wrote1D || report_.wrote2D) out_.line("\n");
        Header("[TempCompHeader]");
        for (int axis = 0; axis < 4; ++axis) {
            const EtsTempCompAxis& t = g_EtsImage.TempComp[slot_][axis];
            out_.line("");
            for (const CorKey& key : CorKeys()) {
                if (key.section == CorSection::Temp && key.perAxis)
                    out_.keyValue(CorAxisKey(key.name.c_str(), axis), CorKeyText(key, key.get(t)));
            }
            if (t.EtsTempMode != 0) report_.wroteTemp = true;
        }
    }

    // A query that failed fails the export; the read notes what it got.
    void Fail() {
        NoteReadFailure();
        failed_ = true;
    }

    int slot_;
    CorrExportReport& report_;
    IniOut out_;
    bool failed_ = false;
};

// ---- import ----

// Sends what the reader took of a file, pass by pass: it took the whole file first, so
// nothing is sent of a file it refused.
class CorrImport {
  public:
    CorrImport(int slot, int* result) : slot_(slot), result_(result) {}

    // False when the pass failed (Failure says why).
    bool Tables(const std::vector<CorTable>& tables) {
        for (const CorTable& table : tables) {
            if (!Table(table)) return false;
        }
        return true;
    }

    bool Area(const CorArea& area) {
        static const std::pair<const char*, const char*> texts[] = {{"AcSN", "!acsn %s\r"},
                                                                    {"AcName", "!acname %s\r"},
                                                                    {"AcDate", "!acdate %s\r"},
                                                                    {"AcInfo", "!acinfo %s\r"}};
        static const std::pair<const char*, const char*> numbers[] = {{"AcStartX", "!acstart x %s\r"},
                                                                      {"AcStartY", "!acstart y %s\r"},
                                                                      {"AcScal", "!acscal %s\r"},
                                                                      {"AcDistX", "!acdist x %s\r"},
                                                                      {"AcDistY", "!acdist y %s\r"}};
        for (const CorLine& line : area.header) {
            if (line.key == "AcSN" && g_FirmwareVersion <= kFwCorrSlotQueries) continue;
            for (const auto& [name, format] : texts) {
                if (line.key == name) Send(EtsFormat(format, CorCleanText(line.value).c_str()));
            }
            for (const auto& [name, format] : numbers) {
                if (line.key == name) Send(EtsFormat(format, line.value.c_str()));
            }
        }
        if (area.columns <= 0) return true;
        for (long row = 0; row <= area.rows; ++row) {
            const std::vector<std::vector<long>>& cells = area.cells.at(row);
            for (long column = 0; column <= area.columns; ++column) {
                const std::vector<long>& v = cells[static_cast<std::size_t>(column)];
                const std::string command =
                    v.size() == 3
                        ? EtsFormat("!acdata %ld %ld %ld %ld %ld\r?err\r", column, row, v[0], v[1], v[2])
                        : EtsFormat("!acdata %ld %ld %ld %ld\r?err\r", column, row, v[0], v[1]);
                if (v.size() == 3) ++result_[2];
                if (!Judged(command)) return false;
            }
        }
        if (!Finish2D(area.columns, area.rows)) return false;
        g_pendingStores.back().sentArea = area;
        return true;
    }

    // The section's values into the slot's records (sent later, with WriteTempCompToEts).
    void Temp(const CorTempSection& temp) {
        for (int axis = 0; axis < 4; ++axis) {
            result_[axis] = temp.keys[axis];
            if (temp.keys[axis] != 0) g_EtsImage.TempComp[slot_][axis] = temp.axes[axis];
        }
    }

    CorrFailure Failure() const { return failure_; }

  private:
    bool Send(const std::string& command) { return SendCommand(command.c_str(), 50) == 0; }

    // False for a step that fails the pass, noting what failed.
    bool Fail(CorrFailure failure) {
        failure_ = failure;
        return false;
    }
    // An exchange whose error number the pass judges; a reply without one is no answer.
    bool Judged(const std::string& command) {
        bool answered = true;
        const auto error = AskStep(command, 128, 250, OneInt, &answered);
        if (!error) return Fail(answered ? CorrFailure::Refused : CorrFailure::Reply);
        if (AcceptedError(*error)) return true;
        NoteFailedStep(command, StepFault::Refused, *error);
        return Fail(CorrFailure::Refused);
    }
    // The controller's point count of a table: n integers, or the pass fails.
    std::optional<std::array<int, 2>> Counts(const std::string& command, int n) {
        const auto parse = [n](const std::string& reply) -> std::optional<std::array<int, 2>> {
            if (n == 1) {
                const auto one = OneInt(reply);
                return one ? std::optional<std::array<int, 2>>({*one, 0}) : std::nullopt;
            }
            return TwoInts(reply);
        };
        bool answered = true;
        const auto counts = AskStep(command, 128, 250, parse, &answered);
        if (!counts) Fail(answered ? CorrFailure::Count : CorrFailure::Reply);
        return counts;
    }
    // A count that differs from the file's fails the pass at its question.
    bool CountDiffers(const std::string& command) {
        NoteFailedStep(command, StepFault::BadAnswer);
        return Fail(CorrFailure::Count);
    }

    bool Table(const CorTable& table) {
        const char c = EtsAxisLetter(table.axis);
        for (const CorLine& line : table.header) {
            const std::string text = CorCleanText(line.value);
            if (line.key == "CorrSN") {
                Send(EtsFormat("!corrsn %s\r", text.c_str()));
            } else if (line.key == "CorrName" || line.key == "CorrDate") {
                Send(EtsFormat("!%s %c %s\r", line.key == "CorrName" ? "corrname" : "corrdate", c,
                               text.c_str()));
            } else {
                Send(EtsFormat("!%s %c %s\r", line.key == "CorrScal" ? "corrscal" : "corrdist", c,
                               line.value.c_str()));
            }
        }
        result_[table.axis] = 0;
        if (table.count <= 0) return true;
        for (long index = 0; index <= table.count; ++index) {
            if (!Judged(EtsFormat("!corrdata %c %ld %ld\r?err\r", c, index,
                                  table.points[static_cast<std::size_t>(index)])))
                return false;
        }
        if (!FinishAxis(table.axis, table.count)) return false;
        g_pendingStores.back().sent1D = table;
        return true;
    }

    // The table's store waits for the end of the import (CorrStoreImport).
    bool FinishAxis(int axis, long n) {
        const char c = EtsAxisLetter(axis);
        result_[axis] = static_cast<int>(n);
        const std::string question = EtsFormat("?corrcount %c\r", c);
        const auto count = Counts(question, 1);
        if (!count) return false;
        if ((*count)[0] < n) return CountDiffers(question);
        if ((*count)[0] > n) {
            const std::string correction = EtsFormat("!corrcount %c %ld\r?corrcount %c\r", c, n, c);
            const auto corrected = Counts(correction, 1);
            if (!corrected) return false;
            if ((*corrected)[0] != n) return CountDiffers(correction);
        }
        // The controller names the slot that holds an axis's table.
        g_pendingStores.push_back(
            g_FirmwareVersion > kFwCorrSave
                ? CorrStore{EtsFormat("!corrsave %c 2 %d\r", c, slot_),
                            EtsFormat("?corrsave %c\r", c),
                            {slot_},
                            axis}
                : CorrStore{
                      EtsFormat("!etssave %d %d\r", slot_, (0x100 << axis) | kMaskCorr1D), "", {}, axis});
        return true;
    }

    bool CorrectCount(long controller, long file, char which) {
        if (controller < file) return CountDiffers("?account");
        if (controller == file) return true;
        return Judged(EtsFormat("!account %c %ld\r?err\r", which, file));
    }

    bool Finish2D(long columns, long rows) {
        result_[0] = static_cast<int>(columns);
        result_[1] = static_cast<int>(rows);
        const auto counts = Counts("?account\r", 2);
        if (!counts) return false;
        if (!CorrectCount((*counts)[0], columns, 'x') || !CorrectCount((*counts)[1], rows, 'y')) return false;
        g_pendingStores.push_back(
            g_FirmwareVersion > kFwCorrSave
                ? CorrStore{EtsFormat("!acsave 0 %d\r", slot_), "?acsave\r", {slot_}, -1}
                : CorrStore{EtsFormat("!etssave %d %d\r", slot_, kMaskCorr2D), "", {}, -1});
        return true;
    }

    int slot_;
    int* result_;
    CorrFailure failure_ = CorrFailure::None;
};

}  // namespace

std::string CorrAxisCountText(int axis, int n, const char* what) {
    return n > 0 ? EtsFormat("%c Axis:  %3d %s", Upper(axis), n + 1, what)
                 : EtsFormat("%c Axis:  No %s", Upper(axis), what);
}

int CorrExportFile(const std::string& path, int slot, CorrExportReport* report) {
    CorrExportReport local;
    CorrExportReport& r = report != nullptr ? *report : local;
    r = CorrExportReport{};
    if (!SlotValid(slot)) return 0;
    CorrExport exporter(slot, r);
    if (!exporter.Run()) {
        r.readFailed = true;
        return 0;
    }
    // The file is read back as a store reads it: a value the controller gave that the
    // reader refuses fails the export, which never writes a file the program refuses.
    r.refusal = ReadCorText(exporter.Out().text()).refusal;
    if (r.refusal) {
        NoteReadFailure(ReadFailure::Refusal(r.refusal));
        r.readFailed = true;
        return 0;
    }
    r.saveError = exporter.Out().save(path);
    return r.saveError == 0 ? 1 : 0;
}

std::string CorrExportSummary(int slot, const CorrExportReport& r) {
    std::string text;
    if (r.wrote1D) {
        text = EtsFormat("1D Axis Correction Data successfully saved from ETS[%d]:\n", slot);
        const int axes = (g_ControllerType & 0x100) != 0 ? 4 : 3;
        for (int axis = 0; axis < axes; ++axis)
            text += "\n" + CorrAxisCountText(axis, r.points[static_cast<std::size_t>(axis)], "Data Points");
    }
    if (r.wrote2D) {
        if (r.wrote1D) text += "\n\n";
        text += EtsFormat("2D Area Correction Data successfully saved from ETS[%d]:\n\n", slot);
        text += EtsFormat("2D Area: %d x %d Data Points", r.areaX + 1, r.areaY + 1);
        if (r.areaZ) text += ", including Z Data";
    }
    if (r.wroteTemp) {
        if (r.wrote1D || r.wrote2D) text += "\n\n";
        text += EtsFormat("Temperature Compensation Data successfully saved from ETS[%d]", slot);
    }
    if (!r.wrote1D && !r.wrote2D && !r.wroteTemp) text = "[It was no correction data available]";
    return text;
}

int CorrImportPass(const std::string& path, int slot, int* result, int pass, bool* failed,
                   CorrPassReport* report) {
    bool localFailed = false;
    bool& fail = failed != nullptr ? *failed : localFailed;
    CorrPassReport localReport;
    CorrPassReport& r = report != nullptr ? *report : localReport;
    r = CorrPassReport{};
    fail = false;
    if (pass == 2 && g_FirmwareVersion < kFw2D) return 1;
    if (pass == 3 && g_CapEtsTempComp == 0) return 1;
    fail = true;
    r.failure = CorrFailure::File;
    if (!SlotValid(slot) || result == nullptr || pass < 1 || pass > 3) return 0;
    std::string bytes;
    r.refusal = ReadCorBytes(path, bytes);
    if (r.refusal) return 0;
    // The whole file is read before its first line goes out: a file the reader refuses (cut
    // short, a value that is no number of its field) would fail half-way, after the values
    // before it were sent and stored.
    const CorReading reading = ReadCorText(bytes);
    if (reading.refusal) {
        r.failure = CorrFailure::BadValue;
        r.refusal = reading.refusal;
        return 0;
    }
    QuietWorker();
    if (pass == 1) g_pendingStores.clear();
    CorrImport import(slot, result);
    bool found = false;
    bool sent = true;
    if (pass == 1) {
        found = !reading.tables.empty();
        sent = import.Tables(reading.tables);
    } else if (pass == 2) {
        // The first 2D table of a file is the one programmed.
        found = !reading.areas.empty();
        if (found) sent = import.Area(reading.areas.front());
    } else if (reading.temp) {
        found = true;
        import.Temp(*reading.temp);
    }
    if (!sent) {
        r.failure = CorrFailureSeen(import.Failure());
        return 0;
    }
    fail = false;
    r.failure = CorrFailure::None;
    return found ? 1 : 0;
}

CorrFailure CorrFailureSeen(CorrFailure failure) {
    return failure != CorrFailure::None && DriverLinkLost() ? CorrFailure::Link : failure;
}

namespace {

// What the answer to a store's error query, and the question that reports the store, say
// of it. The error number refuses a store it does not accept. The question decides whether
// it was done, also where the error number was lost or something else came in its place: a
// store it reports not done was lost on its way and goes out once more (Again). Without a
// question, an accepted error number says the store was done; a reply that is no error
// number, or none, says nothing, and the store counts as not done. The step is noted where
// the store ends.
enum class StoreVerdict { Done, NotDone, Again };
StoreVerdict JudgeCorrStore(const CorrStore& store, const std::string& reply, bool (*accepted)(long)) {
    const std::optional<int> error = reply.empty() ? std::nullopt : OneInt(reply);
    if (error && !accepted(*error)) {
        NoteFailedStep(store.command, StepFault::Refused, *error);
        return StoreVerdict::NotDone;
    }
    // An answer still on its way behind what came reaches no one.
    if (!reply.empty() && !error) ReplyNotAnAnswer();
    if (!store.question.empty()) {
        const auto reported = AskAnswer(store.question, 128, 250, [](const std::string& answer) {
            int values[4] = {};
            const int n = IntList(answer, values, 4);
            return n > 0 ? std::optional<std::vector<int>>(std::vector<int>(values, values + n))
                         : std::nullopt;
        });
        if (reported) return *reported == store.reported ? StoreVerdict::Done : StoreVerdict::Again;
    }
    if (error) return StoreVerdict::Done;
    NoteFailedStep(store.command, reply.empty() ? StepFault::NoAnswer : StepFault::NotAnAnswer);
    return StoreVerdict::NotDone;
}

// What the question of a store answers before it: whether it already reports what it reports
// once the store is done (the slot of the table named before); nothing without an answer.
std::optional<bool> ReportedBefore(const CorrStore& store) {
    const auto reported = AskAnswer(store.question, 128, 250, [](const std::string& answer) {
        int values[4] = {};
        const int n = IntList(answer, values, 4);
        return n > 0 ? std::optional<std::vector<int>>(std::vector<int>(values, values + n)) : std::nullopt;
    });
    if (!reported) return std::nullopt;
    return *reported == store.reported;
}

// What became of a store: done, or done by all the controller says but not confirmed by it.
enum class CorrStored { Done, Unconfirmed, NotDone };

// The store wait: the command with its error query, the error number awaited up to seconds.
// A store of a table whose question named its slot before it (or did not answer), or that has
// no question, cannot be told from one lost on its way: done by all the controller says, it is
// Unconfirmed.
CorrStored RunCorrStore(const CorrStore& store, int seconds) {
    const bool askError = (g_ControllerType & 0x2) != 0;
    const bool tells = store.table == kNoTable ||
                       (!store.question.empty() && ReportedBefore(store) == std::optional<bool>(false));
    for (int attempt = 0; attempt < 2; ++attempt) {
        PauseWorker();
        const std::string command = askError ? store.command : store.command + "err\r";
        if (const int sent = SendCommand(command.c_str(), 50); sent != 0) {
            NoteFailedExchange(store.command, sent);
            return CorrStored::NotDone;
        }
        NoteStepSent(store.command);
        if (askError) ui::pauseHeld(std::chrono::milliseconds(500));
        steady::sleepMs(10);
        const steady::Deadline deadline(seconds * 1000LL);
        std::string reply;
        do {
            reply = AskEts(askError ? "?err\r" : "", 128, askError ? 500 : 250).value_or("");
        } while (reply.empty() && !deadline.expired() && !ui::heldWorkAborted());
        reply = ErrorAnswer(reply).value_or("");
        Flush();
        const StoreVerdict verdict = JudgeCorrStore(store, reply, AcceptedError);
        if (verdict == StoreVerdict::Again) continue;
        if (verdict == StoreVerdict::NotDone) return CorrStored::NotDone;
        if (!tells) return CorrStored::Unconfirmed;
        NoteStepDone(store.command);
        return CorrStored::Done;
    }
    NoteFailedStep(store.command, StepFault::NotDone);
    return CorrStored::NotDone;
}

}  // namespace

int CorrSendAndWaitError(const std::string& command, int seconds) {
    return RunCorrStore(CorrStore{command, "", {}, kNoTable}, seconds) == CorrStored::Done ? 1 : 0;
}

bool CorrReadTempComp(int slot, bool readController, FileRefusal* refusal) {
    if (refusal != nullptr) *refusal = {};
    if (!SlotValid(slot)) return true;
    for (int axis = 0; axis < 4; ++axis) {
        g_EtsImage.Header[slot].TempCompFlags[axis] = 0;
        ResetTempComp(slot, axis);
    }
    if (!readController || g_CapEtsTempComp == 0) return false;
    QuietWorker();
    bool error = false;
    const auto present = AskInts(EtsFormat("?etstempcomp %d\r", slot), 4, 256);
    if (!present) {
        NoteReadFailure();
        error = true;
    }
    unsigned used = 0;
    for (int a = 0; a < 4; ++a) {
        if (present && (*present)[static_cast<std::size_t>(a)] != 0) used |= 1u << a;
        g_EtsImage.Header[slot].TempCompFlags[a] = (used & (1u << a)) != 0 ? 1 : 0;
    }
    // Each key of an axis has its query, the key's name in lower case, whose four values
    // the file's key takes; a mode counts only where the axis has compensation.
    FileRefusal first;
    for (const CorKey& key : CorKeys()) {
        if (key.section != CorSection::Temp || !key.perAxis) continue;
        std::string keyword = key.name;
        for (char& c : keyword) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto reply = AskEts(EtsFormat("?%s %d\r", keyword.c_str(), slot), 256, 250);
        FileRefusal refused;
        const auto values =
            reply ? TakeTempCompWords(key, *reply, 0, 4, refused, key.name == "EtsTempMode" ? used : 0xFu)
                  : std::nullopt;
        if (!values) {
            NoteReadFailure(refused ? ReadFailure::Refusal(refused) : LastExchangeFailure());
            error = true;
            if (!first) first = std::move(refused);
            continue;
        }
        for (int a = 0; a < 4; ++a)
            key.set(g_EtsImage.TempComp[slot][a], (*values)[static_cast<std::size_t>(a)]);
    }
    if (refusal != nullptr) *refusal = std::move(first);
    return error;
}

std::vector<std::string> CorrTempCompCommands(int slot) {
    const EtsTempCompAxis* t = g_EtsImage.TempComp[slot];
    return {
        EtsFormat("!etstempmode %d %d %d %d %d\r", slot, t[0].EtsTempMode, t[1].EtsTempMode, t[2].EtsTempMode,
                  t[3].EtsTempMode),
        EtsFormat("!etstempref %d %.2lf %.2lf %.2lf %.2lf\r", slot, t[0].EtsTempRef, t[1].EtsTempRef,
                  t[2].EtsTempRef, t[3].EtsTempRef),
        EtsFormat("!etstempco %d %.2lf %.2lf %.2lf %.2lf\r", slot, t[0].EtsTempCo, t[1].EtsTempCo,
                  t[2].EtsTempCo, t[3].EtsTempCo),
        EtsFormat("!etstemppos %d %.4lf %.4lf %.4lf %.4lf\r", slot, t[0].EtsTempPos, t[1].EtsTempPos,
                  t[2].EtsTempPos, t[3].EtsTempPos),
        EtsFormat("!etstempadr %d %02X %02X %02X %02X\r", slot, t[0].EtsTempAdr, t[1].EtsTempAdr,
                  t[2].EtsTempAdr, t[3].EtsTempAdr),
        EtsFormat("!etstempfract %d %d %d %d %d\r", slot, t[0].EtsTempFract, t[1].EtsTempFract,
                  t[2].EtsTempFract, t[3].EtsTempFract),
    };
}

namespace {

// The slot's temperature-compensation records into the controller, each command judged by
// its error number: None when every one was taken.
CorrFailure SendTempComp(int slot) {
    QuietWorker();
    CorrFailure what = CorrFailure::None;
    for (std::string command : CorrTempCompCommands(slot)) {
        command += "?err\r";
        bool answered = true;
        const auto error = AskStep(command, 256, 250, OneInt, &answered);
        const bool refused = !error || (*error != 0 && !LastingCondition(*error));
        if (error && refused) NoteFailedStep(command, StepFault::Refused, *error);
        if (what != CorrFailure::None) continue;
        if (!answered) {
            what = CorrFailure::Reply;
        } else if (refused) {
            what = CorrFailure::Refused;
        }
    }
    return what;
}

// A save of the temperature compensation is refused by every error number but a condition
// the controller reports while it lasts.
bool SaveErrorAccepted(long error) {
    return error == 0 || LastingCondition(static_cast<int>(error));
}

// Stores the records the controller took in the stage memory; the controller reports every
// axis's compensation stored. Where it reported all four stored before the store, it cannot
// tell the store from one lost on its way: done by all it says, unconfirmed is set.
CorrFailure SaveTempComp(int slot, bool& unconfirmed) {
    const CorrStore store{EtsFormat("!etssave %d %d\r", slot, kMaskTempComp),
                          EtsFormat("?etstempcomp %d\r", slot),
                          {1, 1, 1, 1}};
    const bool tells = ReportedBefore(store) == std::optional<bool>(false);
    unconfirmed = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string reply;
        const int sent = AskController(store.command + "?err\r", reply, 256, 2500);
        if (sent != 0 && sent != MORVA_ERR_TIMEOUT) {
            NoteFailedExchange(store.command, sent);
            return CorrFailure::Save;
        }
        NoteStepSent(store.command);
        const StoreVerdict verdict = JudgeCorrStore(
            store, sent == 0 ? ErrorAnswer(reply, 256).value_or("") : std::string(), SaveErrorAccepted);
        if (verdict == StoreVerdict::Again) continue;
        if (verdict == StoreVerdict::NotDone) return CorrFailure::Save;
        unconfirmed = !tells;
        if (tells) NoteStepDone(store.command);
        return CorrFailure::None;
    }
    NoteFailedStep(store.command, StepFault::NotDone);
    return CorrFailure::Save;
}

// What the controller's working tables hold of one table (axis 0 to 3 the 1D table, -1 the 2D
// table), as the export reads it; with the store's table sent, its points or cells as the import
// sent them and the rest as the working table holds it. Nothing when it could not be read whole.
std::optional<std::vector<std::string>> CorrTableHeld(int slot, const CorrStore& store, bool sent) {
    const ReadFailureScope failures;
    const ExchangeWatch watch;
    CorrExportReport report;
    CorrExport reading(slot, report);
    const bool read = sent ? reading.Table(store.table, store.sent1D ? &*store.sent1D : nullptr,
                                           store.sentArea ? &*store.sentArea : nullptr)
                           : reading.Table(store.table);
    if (!read || !watch.Whole()) return std::nullopt;
    return std::vector<std::string>{reading.Out().text()};
}

// A store of a table that nothing the controller reports confirmed: read back through the
// export's questions. What it stored is what the import sent, with the table's header as the
// working table holds it now (read here, a few questions); one the memory does not hold is
// imported once more and stored again.
UnconfirmedSave UnconfirmedTable(int slot, const CorrStore& store) {
    UnconfirmedSave save;
    save.command = store.command;
    save.held = [slot, store] { return CorrTableHeld(slot, store, false); };
    if (store.sent1D || store.sentArea) save.sent = CorrTableHeld(slot, store, true);
    save.again = [slot, store](const std::vector<std::string>&) {
        std::vector<CorrStore> pending;
        pending.swap(g_pendingStores);
        int result[4] = {};
        CorrImport import(slot, result);
        const bool sent =
            store.sent1D ? import.Tables({*store.sent1D}) : store.sentArea && import.Area(*store.sentArea);
        g_pendingStores.swap(pending);
        return sent && RunCorrStore(store, kStoreSeconds) != CorrStored::NotDone;
    };
    return save;
}

// The temperature compensation's store that nothing the controller reports confirmed: read
// back through the stage-memory read; what it stored is what the records of the ETS image gave
// the controller, and one the memory does not hold is sent once more and stored again.
UnconfirmedSave UnconfirmedTempComp(int slot) {
    UnconfirmedSave save = UnconfirmedEtsSave(slot, kMaskTempComp, true);
    save.again = [slot](const std::vector<std::string>&) {
        bool unconfirmed = false;
        return SendTempComp(slot) == CorrFailure::None &&
               SaveTempComp(slot, unconfirmed) == CorrFailure::None;
    };
    return save;
}

}  // namespace

bool CorrWriteTempComp(int slot, CorrFailure* failure) {
    CorrFailure local = CorrFailure::None;
    CorrFailure& what = failure != nullptr ? *failure : local;
    what = CorrFailure::None;
    if (g_CapEtsTempComp == 0) return false;
    what = CorrFailure::Refused;
    if (!SlotValid(slot)) return true;
    what = SendTempComp(slot);
    // Values the controller did not take are not stored; a store nothing confirmed is read back.
    if (what == CorrFailure::None) {
        bool unconfirmed = false;
        what = SaveTempComp(slot, unconfirmed);
        if (what == CorrFailure::None && unconfirmed &&
            MemoryHoldsSaves(slot, {UnconfirmedTempComp(slot)}) == 0)
            what = CorrFailure::Save;
    }
    what = CorrFailureSeen(what);
    return what != CorrFailure::None;
}

CorrFailure CorrStoreImport(int slot, bool temp) {
    std::vector<CorrStore> stores;
    stores.swap(g_pendingStores);
    if (!SlotValid(slot)) return CorrFailure::Refused;
    const bool withTemp = temp && g_CapEtsTempComp != 0;
    if (withTemp) {
        if (const CorrFailure sent = SendTempComp(slot); sent != CorrFailure::None)
            return CorrFailureSeen(sent);
    }
    std::vector<UnconfirmedSave> unconfirmed;
    for (const CorrStore& store : stores) {
        const CorrStored stored = RunCorrStore(store, kStoreSeconds);
        if (stored == CorrStored::NotDone) return CorrFailureSeen(CorrFailure::Save);
        if (stored == CorrStored::Unconfirmed) unconfirmed.push_back(UnconfirmedTable(slot, store));
    }
    if (withTemp) {
        bool tempUnconfirmed = false;
        if (const CorrFailure saved = SaveTempComp(slot, tempUnconfirmed); saved != CorrFailure::None)
            return CorrFailureSeen(saved);
        if (tempUnconfirmed) unconfirmed.push_back(UnconfirmedTempComp(slot));
    }
    // The stores nothing confirmed are read back once all are done.
    if (MemoryHoldsSaves(slot, unconfirmed) == 0) return CorrFailureSeen(CorrFailure::Save);
    return CorrFailure::None;
}
