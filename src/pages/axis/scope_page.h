#pragma once
// The oscilloscope page: one controller signal of one axis sampled over a time or over a
// relative move of the axis, plotted while the run goes on and saved as CSV.
#include <QColor>
#include <QRect>
#include <atomic>
#include <string>

#include "app/page_base.h"
#include "pages/axis/scope_buffer.h"

class QPainter;

// Controls of the page.
enum ScopeControl : int {
    IDC_SCOPE_START = 1618,
    IDC_SCOPE_AXIS = 1619,
    IDC_SCOPE_SIGNAL = 1620,
    IDC_SCOPE_VALUE = 1621,
    IDC_SCOPE_VALUE_LABEL = 1634,
    IDC_SCOPE_DISTANCE = 1022,
    IDC_SCOPE_TIME = 1027,
    IDC_SCOPE_RET = 1818,
    IDC_SCOPE_SETTLING = 1820,
    IDC_SCOPE_DIST_TIME = 1821,
    IDC_SCOPE_MAX = 1628,
    IDC_SCOPE_MIN = 1632,
    IDC_SCOPE_AUTO = 1633,
    IDC_SCOPE_POINTS = 1622,
    IDC_SCOPE_RESULT_MAX = 1624,
    IDC_SCOPE_RESULT_MIN = 1623,
    IDC_SCOPE_PEAK_PEAK = 1625,
    IDC_SCOPE_LAST = 1630,
    IDC_SCOPE_TIME_RANGE = 1626,
    IDC_SCOPE_UNIT_MAX = 1982,  // 1982 ... 1985: units of Max, Min, P-P and Last
    IDC_SCOPE_DATE = 1979,
    IDC_SCOPE_WARNING = 1635,
    IDC_SCOPE_SAVE = 1627,
    IDC_SCOPE_LOAD = 1629,
    IDC_SCOPE_PLOT = 1400,
};

class CDialogScope : public PageBase {
  public:
    CDialogScope();

    void RefreshPage();
    void StorePage();
    std::vector<int> NumberFields() const override;
    void UpdateModeLabels();
    void UpdateUnitLabels();
    void ClearResults();

    // START pressed or released.
    void OnStart();
    void OnScopeProgress(int index, int stamp);
    void OnScopeData(int wParam, int lParam);
    void OnSave();
    // Writes the CSV file of the last run; 0 when written, else the errno of the failure.
    int WriteCsv(const std::string& path);
    // The file's content: Windows-1252 with CR LF.
    std::string CsvText() const;

    // Draws the whole plot on the page.
    void DrawPlot();
    // The picture of the plot into any painter over the rectangle area.
    void PaintPlot(QPainter& painter, const QRect& area);
    // The interval in milliseconds a run of t seconds samples at.
    static int IntervalForRunTime(double seconds);
    // The expected time of a distance run on the axis (seconds), or the fallback
    // interval's negative when the estimate cannot be made (no reply, no speed).
    double EstimateDistanceRun(int axis, double value);

    // The sample store the worker fills.
    ScopeBuffer m_Buffer;
    // Set while the plot is drawn: the worker posts no progress then.
    std::atomic<bool> m_bDrawing{false};

    // The run's results and scales.
    int m_nFirstStamp = 0;
    int m_nLastStamp = 0;
    double m_dTimeRange = 0.0;
    int m_nRunSignal = 0;
    int m_nRunAxis = 0;
    std::string m_sRunUnit;
    std::string m_sRunDate;
    std::string m_sRunTime;
    bool m_bDualScale = false;
    bool m_bSeparate2 = false;
    bool m_bSeparate3 = false;
    double m_dDualFactor = 0.0;
    double m_dSavedDualFactor = 0.0;
    double m_dSeparateOffset = 0.0;
    double m_dSeparateFactor = 0.0;
    double m_dTimeGridStep = -1.0;
    int m_nGridDivisions = 10;
    // Number of plot paints so far (tests and the benchmark watch it).
    int m_nPlotPaints = 0;

  protected:
    void OnInitDialog() override;
    void OnPageShown() override;
    void OnPageHidden() override;
    bool PreTranslateMessage(const ui::KeyMessage& message) override;

  private:
    void CreateControls();
    void ConnectNotifications();
    void OnModeButton();
    void EnableRunControls(bool enable);
    bool StartRun();
    void RequestStop();
    void ShowResults();
    void ComputeTimeGrid();
    void OnRunFinished();
    void OnDoubleClick();
    void Rescale();
    QRect PlotArea() const;

    std::string m_sDistanceText = "1.000";
    std::string m_sTimeText = "5.000";
    bool m_bDistanceMode = true;
    // Scales of the last paint and the spans they were made for.
    double m_dXScale = 0.0;
    double m_dXSpan = -1.0;
    double m_dYScale = 0.0;
    double m_dYRange = -1.0;
    QRect m_lastPlotArea;
};

extern CDialogScope g_DialogScope;

// The "%W.Dlf" format of the value grid's labels for the grid step dy.
std::string ScopeGridLabelFormat(double dy, double yMin);
