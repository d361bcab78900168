// The batch road in-process against a controller whose moves end while the program asks: an
// end-of-move status line in front of the reply of every line, from the connect's first line
// on. Every read writes the file a read at rest writes, and every store ends as one at rest,
// with the same data stored: such a line is no answer to any question. And the texts of a
// stage-memory and a correction read with a line of the controller's own, or another reply,
// in front of their replies: each read writes the clean file or fails without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "batch_in_process.h"
#include "files/ini_writer.h"
#include "pages/tools/terminal_page.h"

namespace {

using batch_in_process::BatchStore;
using batch_in_process::StoreRun;

enum class StatusLineRead { Ini, Ets, Cor, Mac };

const std::vector<std::string> kMacroThree = {"mstart 3", "?pos", "!vel x 5", "?vel x", "mend"};

class StatusLineBatch : public batch_in_process::InProcessBatch {
  protected:
    // The file a batch READ writes on a fresh controller, the fault applying from the
    // connect's first line; "" when it writes none. The lines the controller received come
    // into lines.
    std::string ReadInto(StatusLineRead kind, const std::string& fault,
                         std::vector<std::string>* lines = nullptr) {
        const std::string path = Path("read");
        std::remove(path.c_str());
        bool written = false;
        switch (kind) {
            case StatusLineRead::Ini:
                ConnectFresh(kBatchReadIni, {}, fault);
                written = g_DialogConnect.SetupTransferResult() == 1 && WriteIniFile(path, 0) != 0;
                break;
            case StatusLineRead::Ets:
                ConnectFresh(kBatchReadEts, batch_in_process::kDistinctStage, fault);
                written = g_DialogLoadSave.ReadEtsWhole(0) == 1 && WriteEtsFile(path, 0);
                break;
            case StatusLineRead::Cor:
                ConnectFresh(kBatchReadCor, batch_in_process::kDistinctCorrection, fault);
                written = g_DialogLoadSave.ReadEtsWhole(0) == 1 && g_CorrDlg.WriteCorFile(path) != 0;
                break;
            case StatusLineRead::Mac:
                ConnectFresh(kBatchReadMacro, kMacroThree, fault);
                written = g_Dialog3.ReadMacroToFile(path, 3);
                break;
        }
        if (lines != nullptr) *lines = Journal();
        g_DialogConnect.Disconnect();
        return written ? ReadFile(path) : std::string();
    }

    // "kelvane MAC3 127.0.0.1 three.mac": a macro file sent.
    BatchStore MacroStore() {
        std::string file;
        for (const std::string& line : kMacroThree) file += line + "\r\n";
        const std::string path = Path("three.mac");
        WriteFile(path, file);
        return {kBatchSendMacro,
                [path](CKelvaneDlg&) {
                    g_Dialog3.SendMacroFile(path);
                    return g_MacroStatus;
                },
                {"mend"}};
    }
};

TEST_F(StatusLineBatch, EveryReadWritesTheFileOfAReadAtRest) {
    for (StatusLineRead kind : {StatusLineRead::Ini, StatusLineRead::Ets, StatusLineRead::Cor, StatusLineRead::Mac}) {
        SCOPED_TRACE(static_cast<int>(kind));
        std::vector<std::string> lines;
        const std::string atRest = ReadInto(kind, {}, &lines);
        ASSERT_FALSE(atRest.empty());
        EXPECT_EQ(ReadInto(kind, "*:status"), atRest);
    }
}

TEST_F(StatusLineBatch, EveryStoreEndsAsAStoreAtRest) {
    for (const std::string which : {"ini", "ets", "cor", "mac"}) {
        SCOPED_TRACE(which);
        const BatchStore store = which == "mac" ? MacroStore() : Store(which);
        const StoreRun atRest = Run(store, "");
        ASSERT_EQ(BatchResultCode(atRest.status), 0) << std::hex << atRest.status;
        const StoreRun moving = Run(store, "*:status", true);
        EXPECT_EQ(moving.status, atRest.status) << std::hex << moving.status;
        EXPECT_EQ(moving.storedAfter, atRest.storedAfter);
        EXPECT_EQ(Missing(atRest.lines, moving.lines), std::vector<std::string>{});
    }
}

// Any reply fits a text, so a line of the controller's own in front of a text's reply, or
// another reply in its place, had no shape to tell it by: it was written as the text, and
// the true reply dropped unseen. Each read with such a line at one of its text questions
// writes the clean file or fails without one.
TEST_F(StatusLineBatch, ATextThatIsNoAnswerIsNeverWritten) {
    const std::vector<std::string> texts = {"?stagesn",  "?etsname",  "?etspartno", "?corrsn",
                                            "?corrname", "?corrdate", "?acsn",      "?acname",
                                            "?acdate",   "?acinfo",   "?mac"};
    for (StatusLineRead kind : {StatusLineRead::Ets, StatusLineRead::Cor, StatusLineRead::Mac}) {
        std::vector<std::string> lines;
        const std::string clean = ReadInto(kind, {}, &lines);
        ASSERT_FALSE(clean.empty());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (std::find(texts.begin(), texts.end(), lines[i].substr(0, lines[i].find(' '))) == texts.end())
                continue;
            for (const char* spoilt : {"garbage", "reply=abc"}) {
                const std::string fault = "*@" + std::to_string(i + 1) + ":" + spoilt + ":once";
                SCOPED_TRACE(fault + " (" + lines[i] + ")");
                const std::string file = ReadInto(kind, fault);
                if (!file.empty()) {
                    EXPECT_EQ(file, clean);
                }
            }
        }
    }
}

}  // namespace
