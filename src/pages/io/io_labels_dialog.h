#pragma once
// The label editor: the user's names of the digital inputs and outputs of one I/O port,
// shown on the card pages and the I/O monitor while they are typed.
#include "core/bounded_text.h"
#include "platform/ui/dialog.h"

enum EditLabelsControl : int {
    IDC_LABELS_OK = 1,
    IDC_LABELS_LIST = 1289,
    IDC_LABELS_TEXT = 1290,
    IDC_LABELS_LIST_CAPTION = 1291,
    IDC_LABELS_TEXT_CAPTION = 1292,
    IDC_LABELS_DELETE_ALL = 1954,
};

class CEditLabelsDialog : public ui::Dialog {
  public:
    CEditLabelsDialog();

    // Shows the editor until OK or its close box; 1 after OK.
    int DoModal();
    void OnInitDialog();
    void OnLabelSelected();
    void OnLabelTextChanged();
    void OnDeleteAllLabels();

    // The port the editor opened for: the Multi I/O port, else the I/O-1 port.
    bool Multi() const { return m_bMulti; }
    int InputCount() const { return m_nInputs; }

  private:
    void FillList();
    BoundedText<24>* SelectedSlot() const;
    void RefreshLabelViews() const;

    bool m_bMulti = false;
    int m_nInputs = 24;
    int m_nOutputs = 8;
};
