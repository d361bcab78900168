// The oscilloscope's CSV export: a header block of the run's settings and results, then
// one row per sample; decimal commas from the sixth line on, for spreadsheet programs.
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

#include "files/save_error.h"
#include "link/controller_identity.h"
#include "pages/axis/scope_page.h"
#include "pages/axis/scope_signals.h"
#include "platform/codepage.h"
#include "platform/safe_write.h"
#include "platform/ui/prompter.h"
#include "platform/ui/result_word.h"
#include "texts/text_tables.h"

namespace {

constexpr const char* kProgramName = "Kelvane";
constexpr const char* kProgramVersion = "2.24";
constexpr std::size_t kIdentityChars = 255;
constexpr int kOkWordMs = 500;

// Text longer than 511 characters is cut off by snprintf, so only short lines with bounded values
// should go through here; longer texts are joined as strings in CsvText.
std::string Format(const char* format, auto... values) {
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

}  // namespace

std::string CDialogScope::CsvText() const {
    const ui::Page* wnd = Window();
    std::string out;
    auto line = [&out](const std::string& text) { out += cp1252::lineToFile(text) + "\r\n"; };
    line("sep=;");
    line(Format("Program:   ;\"%s %s, %s, %s\";", kProgramName, kProgramVersion, __DATE__, __TIME__));
    line("Controller: ;\"" + cp1252::truncateChars(g_ControllerVersionText, kIdentityChars) + "\";");
    line("Date/Time:;\"" + m_sRunDate + "\";\"" + m_sRunTime + "\";");
    line(";;;");
    // Five lines are written by now. The comma replacement at the end starts from here, so the
    // dots in the program version and in a run date such as 05.03.2024 survive.
    const std::size_t dataStart = out.size();
    // The mask keeps the index within the four letters for any value of m_nRunAxis.
    line(Format("Measured Axis:  ;%c;", "XYZA"[m_nRunAxis & 3]));
    const int signal = std::clamp(m_nRunSignal, 0, kScopeSignalCount - 1);
    line(std::string("Measured Signal:;") + g_TextScopeSignals[static_cast<std::size_t>(signal)] + " [" +
         m_sRunUnit + "];");
    // These fields are read from the page when the export is made, not kept from the start of the
    // run: a value typed after the run appears in the file. Axis, signal, unit and date come from
    // the run's own members instead.
    line(wnd->itemText(IDC_SCOPE_VALUE_LABEL) + ";" + wnd->itemText(IDC_SCOPE_VALUE) + ";");
    line("Signal Range:   ;" + wnd->itemText(IDC_SCOPE_MIN) + ";" + wnd->itemText(IDC_SCOPE_MAX));
    line(Format("Time Range [s]: ;%.3lf;", m_dTimeRange));
    line("");
    line("Data Points:  ;" + wnd->itemText(IDC_SCOPE_POINTS) + ";");
    line("Value Max:    ;" + wnd->itemText(IDC_SCOPE_RESULT_MAX) + ";");
    line("Value Min:    ;" + wnd->itemText(IDC_SCOPE_RESULT_MIN) + ";");
    line("Peak-Peak:    ;" + wnd->itemText(IDC_SCOPE_PEAK_PEAK) + ";");
    line("State:;1 = Motor running / 0 = Motor not running / -1 = Data past pos reached;");
    line(";;;;");
    const int traces = m_Buffer.TraceCount.load();
    if (traces == 3)
        line("Index;Time [ms];Signal 1;Signal 2;Signal 3;State;");
    else if (traces == 2)
        line("Index;Time [ms];Signal 1;Signal 2;State;");
    else
        line("Index;Time [ms];Signal Value;State;");
    // The count is read once, with acquire order, so every row below it refers to entries the
    // worker had already written.
    const int n = m_Buffer.SampleCount.load(std::memory_order_acquire);
    const ScopeBuffer& b = m_Buffer;
    for (int j = 1; j <= n; ++j) {
        // Times count from the first sample, in milliseconds: stamps 12300 and 12345 give 4.5 for
        // the second row.
        const double ms = (b.Stamp[j - 1] - b.Stamp[0]) / 10.0;
        const int i = j - 1;
        if (traces == 3)
            line(Format("%5d;%4.1lf;%10.6lf;%10.6lf;%10.6lf;%d;", j, ms, b.Trace1[i], b.Trace2[i],
                        b.Trace3[i], b.State[i]));
        else if (traces == 2)
            line(Format("%5d;%4.1lf;%10.6lf;%10.6lf;%d;", j, ms, b.Trace1[i], b.Trace2[i], b.State[i]));
        else
            line(Format("%5d;%4.1lf;%10.6lf;%d;", j, ms, b.Trace1[i], b.State[i]));
    }
    // This works on the finished text, so it changes each dot from dataStart on, in labels and
    // units as well as in numbers.
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(dataStart), out.end(), '.', ',');
    return out;
}

int CDialogScope::WriteCsv(const std::string& path) {
    return files::safeWrite(path, CsvText());
}

void CDialogScope::OnSave() {
    ui::Page* wnd = Window();
    // The button is a push-like check box, so a click that releases it arrives here too and is
    // ignored.
    if (!wnd->isChecked(IDC_SCOPE_SAVE)) return;
    // The button stays disabled while the file dialog is open, so a second click cannot start
    // another save. Saved, failed and cancelled all reach the lines at the end that restore its
    // text and state.
    wnd->enableItem(IDC_SCOPE_SAVE, false);
    ui::FileRequest request;
    request.save = true;
    request.title = "Save Kelvane Oscilloscope Data: ";
    request.filter = "CSV files (*.csv) |*.csv|All files (*.*) |*.*||";
    request.initialName = "OscData.csv";
    request.promptOverwrite = true;
    if (std::optional<std::string> chosen = ui::prompter().fileDialog(request)) {
        std::string path = *chosen;
        if (QFileInfo(QString::fromStdString(path)).suffix().isEmpty()) path += ".csv";
        wnd->setItemText(IDC_SCOPE_SAVE, "...");
        if (const int error = WriteCsv(path); error != 0) {
            wnd->setItemText(IDC_SCOPE_SAVE, g_TextResult[1]);
            ShowSaveError(error, "");
        } else {
            ui::showResultWord(*wnd, IDC_SCOPE_SAVE, g_TextResult[0], kOkWordMs);
        }
    }
    wnd->setItemText(IDC_SCOPE_SAVE, "Save");
    wnd->check(IDC_SCOPE_SAVE, false);
    wnd->enableItem(IDC_SCOPE_SAVE, true);
}
